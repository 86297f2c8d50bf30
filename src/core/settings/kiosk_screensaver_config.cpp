/*
 * Reads the screensaver configuration from JSON text and writes it back. fromJson() starts from a
 * default object and fills it key by key through two typed readers that throw on a wrong type. It
 * catches those exceptions itself, so its caller gets either a complete configuration or the
 * defaults. toJson() writes the keys that fromJson() reads, and each slide converts itself through
 * its own map functions.
 */
#include "core/settings/kiosk_screensaver_config.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace venquil {

namespace {

// The exception carries just the key name. fromJson() turns it into the default configuration, but
// a direct caller of KioskScreensaverItem::fromMap() has to catch it.
QString tekst(const Json& map, const char* key, const QString& standaard) {
    const Json* value = peerJsonField(map, key);
    if (!value)
        return standaard;
    if (!value->is_string())
        throw std::invalid_argument(key);
    return QString::fromStdString(value->get<std::string>());
}

int seconden(const Json& map, const char* key, int standaard) {
    const Json* value = peerJsonField(map, key);
    if (!value)
        return standaard;
    if (!value->is_number())
        throw std::invalid_argument(key);
    // Cut to whole seconds, and to a year either way so that any number fits.
    constexpr double kJaar = 86'400.0 * 365;
    // Clamping comes before the cast, because converting a double that int cannot hold is
    // undefined. 7.9 becomes 7, -7.9 becomes -7 and 1e300 becomes 31536000. Negative times pass
    // through as they are.
    return static_cast<int>(std::clamp(std::trunc(value->get<double>()), -kJaar, kJaar));
}

} // namespace

KioskScreensaverItem KioskScreensaverItem::fromMap(const Json& map) {
    return {tekst(map, "type", QStringLiteral("image")), tekst(map, "url", QString())};
}

Json KioskScreensaverItem::toMap() const {
    Json map = Json::object();
    map["type"] = type;
    map["url"] = url;
    return map;
}

KioskScreensaverConfig KioskScreensaverConfig::fromJson(const QString& json) {
    const Json parsed = parsePeerJson(json);
    if (parsed.is_discarded() || !parsed.is_object())
        return {};
    try {
        // Filled as a local object, so values already read are dropped when a later key turns out
        // to be faulty: a good "enabled": false is lost if "items" is a text.
        KioskScreensaverConfig config;
        if (const Json* enabled = peerJsonField(parsed, "enabled")) {
            if (!enabled->is_boolean())
                return {};
            config.enabled = enabled->get<bool>();
        }
        config.inactivitySeconds = seconden(parsed, "inactivitySeconds", 60);
        config.afterOrderSeconds = seconden(parsed, "afterOrderSeconds", 10);
        config.slideDurationSeconds = seconden(parsed, "slideDurationSeconds", 5);
        if (const Json* items = peerJsonField(parsed, "items")) {
            if (!items->is_array())
                return {};
            for (const Json& item : *items) {
                if (!item.is_object())
                    return {};
                // A slide with neither key is still added, as type "image" with an empty url.
                config.items.append(KioskScreensaverItem::fromMap(item));
            }
        }
        return config;
    } catch (const std::exception&) {
        return {};
    }
}

QString KioskScreensaverConfig::toJson() const {
    Json map = Json::object();
    map["enabled"] = enabled;
    map["inactivitySeconds"] = inactivitySeconds;
    map["afterOrderSeconds"] = afterOrderSeconds;
    map["slideDurationSeconds"] = slideDurationSeconds;
    Json array = Json::array();
    for (const KioskScreensaverItem& item : items)
        array.push_back(item.toMap());
    map["items"] = std::move(array);
    return jsonText(map);
}

// The parameters hide the members of the same name, hence this-> for the present value. An
// explicit false or 0 counts as given and replaces that value.
KioskScreensaverConfig KioskScreensaverConfig::copyWith(std::optional<bool> enabled,
                                                        std::optional<int> inactivitySeconds,
                                                        std::optional<int> afterOrderSeconds,
                                                        std::optional<int> slideDurationSeconds) const {
    KioskScreensaverConfig copy = *this;
    copy.enabled = enabled.value_or(this->enabled);
    copy.inactivitySeconds = inactivitySeconds.value_or(this->inactivitySeconds);
    copy.afterOrderSeconds = afterOrderSeconds.value_or(this->afterOrderSeconds);
    copy.slideDurationSeconds = slideDurationSeconds.value_or(this->slideDurationSeconds);
    return copy;
}

} // namespace venquil
