/*
 * Reads and writes the terminal settings as JSON. fromJson is strict and throws on a wrong type,
 * while tryParseJsonString builds on it and turns unusable text into none. The keys in toJson must
 * stay equal to those in fromJson, or a stored value falls back to its default when read again.
 */
#include "services/payments/ccv_its_config.h"
#include "core/json/peer_json.h"

namespace venquil {

namespace {

// Treats a missing key and a null value alike. The pointer refers into json and is valid only as
// long as that object is.
const Json* present(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Like the two readers below, leaves target untouched when the key is absent, which is how the
// defaults of the struct survive.
void readText(const Json& json, const char* key, QString& target) {
    if (const Json* value = present(json, key)) {
        if (!value->is_string())
            throw CcvItsConfigException(std::string("terminal configuration: ") + key + " is not a text");
        target = value->get<QString>();
    }
}

void readInteger(const Json& json, const char* key, qint64& target) {
    if (const Json* value = present(json, key)) {
        // Neither the text "4100" nor the fraction 4100.0 counts as an integer; both throw.
        if (!value->is_number_integer())
            throw CcvItsConfigException(std::string("terminal configuration: ") + key + " is not an integer");
        target = value->get<qint64>();
    }
}

void readFlag(const Json& json, const char* key, bool& target) {
    if (const Json* value = present(json, key)) {
        if (!value->is_boolean())
            throw CcvItsConfigException(std::string("terminal configuration: ") + key + " is not a boolean");
        target = value->get<bool>();
    }
}

} // namespace

CcvItsConfig CcvItsConfig::fromJson(const Json& json) {
    if (!json.is_object())
        throw CcvItsConfigException("terminal configuration: not a JSON object");
    CcvItsConfig config;
    readText(json, "terminalIp", config.terminalIp);
    readInteger(json, "payPort", config.payPort);
    readInteger(json, "adminPort", config.adminPort);
    readText(json, "workStationId", config.workStationId);
    readInteger(json, "posListenPort", config.posListenPort);
    readInteger(json, "adminDevicePort", config.adminDevicePort);
    readFlag(json, "refundEnabled", config.refundEnabled);
    return config;
}

std::optional<CcvItsConfig> CcvItsConfig::tryParseJsonString(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const Json json = parsePeerJson(*text);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    try {
        CcvItsConfig config = fromJson(json);
        // The text {"payPort":4200} parses without error but names no terminal, so it gives none.
        if (!config.isConfigured())
            return std::nullopt;
        return config;
    } catch (const CcvItsConfigException&) {
        return std::nullopt;
    }
}

Json CcvItsConfig::toJson() const {
    return Json{{"terminalIp", terminalIp},       {"payPort", payPort},
                {"adminPort", adminPort},         {"workStationId", workStationId},
                {"posListenPort", posListenPort}, {"adminDevicePort", adminDevicePort},
                {"refundEnabled", refundEnabled}};
}

QString CcvItsConfig::toJsonString() const {
    return jsonText(toJson());
}

} // namespace venquil
