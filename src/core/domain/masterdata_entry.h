#pragma once

#include "core/domain/masterdata_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// The fields MasterdataEntry::copyWith may replace; an absent value keeps the record's own, and
// clearTabColorArgb empties the colour even when one is given.
struct MasterdataEntryChanges {
    std::optional<QString> name;
    std::optional<bool> isActive;
    std::optional<qint64> version;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<MasterdataSource> source;
    std::optional<qint64> tabColorArgb;
    bool clearTabColorArgb = false;
};

// A revenue group.
struct MasterdataEntry {
    QString id;
    QString tenantId;
    std::optional<QString> locationId; // none: every location of the tenant
    QString name;
    bool isActive = false;
    qint64 version = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    MasterdataSource source = MasterdataSource::local;
    std::optional<qint64> tabColorArgb; // 32-bit ARGB colour of its tab on the sales screen

    MasterdataEntry copyWith(const MasterdataEntryChanges& changes) const;

    bool operator==(const MasterdataEntry&) const = default;
};

} // namespace venquil
