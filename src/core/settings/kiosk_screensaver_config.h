#pragma once

// The kiosk screensaver's configuration as stored in the location's presentation preferences: on/off, the
// idle times, the slide time and the slides. Reading never fails: any fault gives the default configuration.

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace venquil {

struct KioskScreensaverItem {
    QString type = QStringLiteral("image");
    QString url;

    // "type" and "url" each a text or absent/null; throws std::invalid_argument for another type.
    static KioskScreensaverItem fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const;
    bool operator==(const KioskScreensaverItem&) const = default;
};

struct KioskScreensaverConfig {
    bool enabled = true;
    int inactivitySeconds = 60;
    int afterOrderSeconds = 10;
    int slideDurationSeconds = 5;
    QList<KioskScreensaverItem> items;

    // Absent or null keys keep their defaults, numbers are cut to whole seconds; invalid JSON, a top level
    // that is not an object, a value of another type or an item that is not an object give all defaults.
    static KioskScreensaverConfig fromJson(const QString& json);
    // Keys "enabled", "inactivitySeconds", "afterOrderSeconds", "slideDurationSeconds", "items" in this
    // order.
    QString toJson() const;
    // A missing argument keeps the current value; the items are always kept.
    KioskScreensaverConfig copyWith(std::optional<bool> enabled, std::optional<int> inactivitySeconds = {},
                                    std::optional<int> afterOrderSeconds = {},
                                    std::optional<int> slideDurationSeconds = {}) const;
    bool operator==(const KioskScreensaverConfig&) const = default;
};

} // namespace venquil
