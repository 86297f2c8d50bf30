#include "core/hub/hub_location_context.h"

namespace venquil {

namespace hub_location_context_detail {

enum class ContextKeyRead { absent, present, wrongType };

ContextKeyRead readContextText(const Json& json, const char* key, QString& target) {
    auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return ContextKeyRead::absent;
    if (!found->is_string())
        return ContextKeyRead::wrongType;
    target = QString::fromStdString(found->get<std::string>());
    return ContextKeyRead::present;
}

ContextKeyRead readContextObject(const Json& json, const char* key, Json& target) {
    auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return ContextKeyRead::absent;
    if (!found->is_object())
        return ContextKeyRead::wrongType;
    target = *found;
    return ContextKeyRead::present;
}

} // namespace hub_location_context_detail

namespace hlc = hub_location_context_detail;

Json HubLocationContext::toJson() const {
    Json json = Json::object();
    json["tenantId"] = tenantId;
    json["locationId"] = locationId;
    json["locationDisplayName"] = locationDisplayName;
    json["hubDeviceId"] = hubDeviceId;
    json["protocolVersion"] = protocolVersion;
    json["runtimeCapabilities"] = runtimeCapabilities.is_object() ? runtimeCapabilities : Json::object();
    json["serverTime"] = jsonUtcTime(serverTime);
    if (printRouting)
        json["printRouting"] = *printRouting;
    return json;
}

std::optional<HubLocationContext> HubLocationContext::fromJson(const Json& json, const QDateTime& nowUtc) {
    if (!json.is_object())
        return std::nullopt;
    HubLocationContext context;
    for (auto [key, target] :
         {std::pair{"tenantId", &context.tenantId}, std::pair{"locationId", &context.locationId},
          std::pair{"locationDisplayName", &context.locationDisplayName},
          std::pair{"hubDeviceId", &context.hubDeviceId},
          std::pair{"protocolVersion", &context.protocolVersion}})
        if (hlc::readContextText(json, key, *target) == hlc::ContextKeyRead::wrongType)
            return std::nullopt;
    if (hlc::readContextObject(json, "runtimeCapabilities", context.runtimeCapabilities) ==
        hlc::ContextKeyRead::wrongType)
        return std::nullopt;
    QString serverTimeText;
    const hlc::ContextKeyRead serverTimeRead = hlc::readContextText(json, "serverTime", serverTimeText);
    if (serverTimeRead == hlc::ContextKeyRead::wrongType)
        return std::nullopt;
    const QDateTime parsed = serverTimeRead == hlc::ContextKeyRead::present
                                 ? QDateTime::fromString(serverTimeText, Qt::ISODateWithMs)
                                 : QDateTime();
    context.serverTime = parsed.isValid() ? parsed.toUTC() : nowUtc.toUTC();
    Json routing;
    const hlc::ContextKeyRead routingRead = hlc::readContextObject(json, "printRouting", routing);
    if (routingRead == hlc::ContextKeyRead::wrongType)
        return std::nullopt;
    if (routingRead == hlc::ContextKeyRead::present)
        context.printRouting = routing;
    return context;
}

Json HubLocationContext::toSupportJson() const {
    Json json = Json::object();
    json["tenantId"] = tenantId;
    json["locationId"] = locationId;
    json["locationDisplayName"] = locationDisplayName;
    json["hubDeviceId"] = hubDeviceId;
    json["protocolVersion"] = protocolVersion;
    json["serverTimeUtc"] = jsonUtcTime(serverTime);
    return json;
}

} // namespace venquil
