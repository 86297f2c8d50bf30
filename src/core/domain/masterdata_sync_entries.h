#pragma once

// One master-data change as it travels between registers, and where it came from.

#include "core/domain/enum_names.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

// Origin of a master-data change; the value's name is the text stored for it.
enum class MasterdataChangeSource { hub, cloud, system };

template <> struct EnumNames<MasterdataChangeSource> {
    static constexpr std::string_view typeName = "MasterdataChangeSource";
    static constexpr std::array<std::string_view, 3> names{"hub", "cloud", "system"};
};

// "cloud" and "system" in any letter case give those values; every other text gives hub.
MasterdataChangeSource parseMasterdataChangeSource(const QString& text);

struct MasterdataChangeEvent {
    QString entityType;
    QString entityId;
    qint64 version = 0; // the record's own version counter
    QDateTime changedAt;
    std::optional<QString> changedBy; // acting user id
    MasterdataChangeSource source = MasterdataChangeSource::hub;
    QString sourceDeviceId;         // empty when an incoming event names none
    Json snapshot = Json::object(); // the record's new state
    std::optional<Json> previous;   // the state before, when the writer knew it
    std::optional<QString> tenantId;
    std::optional<QString> locationId;

    // Compact JSON text, keys in the map's order; a null map is written as "{}".
    QString snapshotJson() const;
    std::optional<QString> previousJson() const;
};

} // namespace venquil
