/*
 * Converts a register's kitchen screens between KdsScherm values and stored JSON text, and loads a
 * location's forwarding settings with those screens decoded. Reading runs from leesKdsSchermen,
 * which parses the list, to kdsSchermUitMap, which accepts or refuses one entry.
 * schrijfKdsSchermen writes the member names that kdsSchermUitMap looks up, so the two must change
 * together.
 */
#include "core/use_cases/printing/kds_schermen_json.h"

#include "core/json/peer_json.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

namespace venquil {

std::optional<KdsScherm> kdsSchermUitMap(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    // A member of the wrong type counts as missing, so a number under "host" gives an empty text.
    // The contains check must come first, because operator[] on a const Json needs an existing
    // key.
    const auto text = [&](const char* name) -> QString {
        if (!value.contains(name) || !value[name].is_string())
            return QString();
        return value[name].get<QString>().trimmed();
    };
    KdsScherm screen;
    screen.key = text("key");
    if (screen.key.isEmpty())
        return std::nullopt;
    screen.viaHub = value.contains("viaHub") && value["viaHub"].is_boolean() && value["viaHub"].get<bool>();
    screen.host = text("host");
    if (!screen.viaHub && screen.host.isEmpty())
        return std::nullopt;
    const QString name = text("name");
    screen.name = name.isEmpty() ? screen.key : name;
    screen.port = 9100;
    if (value.contains("port") && value["port"].is_number()) {
        // Range-checked before it is converted: a port that is no TCP port (1 to 65535) becomes 0, which
        // keeps the screen in the list under its name but never sends to it.
        const Json& port = value["port"];
        std::optional<double> number;
        if (port.is_number_float())
            number = port.get<double>();
        else if (const auto whole = peerJsonInt64(port))
            number = static_cast<double>(*whole);
        // The value 9100.7 becomes 9100, while 0.5 and 70000 both end as 0. An integer for which
        // peerJsonInt64 gives nothing, or a float that is not finite, also ends as 0.
        const double cut = number && std::isfinite(*number) ? std::trunc(*number) : 0.0;
        screen.port = cut >= 1.0 && cut <= 65535.0 ? static_cast<qint64>(cut) : 0;
    }
    return screen;
}

QString schrijfKdsSchermen(const std::vector<KdsScherm>& screens) {
    Json list = Json::array();
    for (const KdsScherm& screen : screens) {
        Json entry = Json::object();
        entry["key"] = screen.key;
        entry["name"] = screen.name;
        entry["host"] = screen.host;
        entry["port"] = screen.port;
        // Left out when false, because kdsSchermUitMap reads a missing "viaHub" as false.
        if (screen.viaHub)
            entry["viaHub"] = true;
        list.push_back(std::move(entry));
    }
    return jsonText(list);
}

std::vector<KdsScherm> leesKdsSchermen(const QString& text) {
    if (text.trimmed().isEmpty())
        return {};
    try {
        // The list may come from the portal: parsed with the nesting and size limits of peer data.
        const Json decoded = parsePeerJson(text);
        if (!decoded.is_array())
            return {};
        std::vector<KdsScherm> screens;
        for (const Json& element : decoded) {
            if (std::optional<KdsScherm> screen = kdsSchermUitMap(element))
                screens.push_back(*screen);
        }
        return screens;
    } catch (const std::exception&) {
        // One refused entry costs that screen; a parse error costs the whole list.
        return {};
    }
}

KdsForwardConfig loadKdsForwardConfig(AppDatabase& database, const QString& locationId) {
    const KdsForwardValues stored = LocalPosPresentationPrefsRepository(database).readKdsForward(locationId);
    KdsForwardConfig config;
    config.enabled = stored.enabled;
    config.host = stored.host;
    config.port = stored.port;
    config.schermen = leesKdsSchermen(stored.schermenJson);
    return config;
}

} // namespace venquil
