#pragma once

// The master-data changelog (one row per version of a record, with its full state) and the conflicts
// a satellite noted when it refused a version regression of another origin.

#include "core/database/table.h"

namespace venquil::schema {

struct MasterdataChangelogData {
    QString id;
    QString entityType;
    QString entityId;
    qint64 version = 0;
    std::optional<QString> eventId;
    QString sourceDeviceId;
    std::optional<QString> changedBy;
    QString source;
    QDateTime changedAt;
    QDateTime appliedAt;
    QString snapshotJson;
    std::optional<QString> previousJson;
    QString status;
    std::optional<QString> tenantId;
    std::optional<QString> locationId;
    bool operator==(const MasterdataChangelogData&) const = default;
};
using MasterdataChangelogCompanion = db::Companion<MasterdataChangelogData>;
const db::Table<MasterdataChangelogData>& masterdataChangelogTable();

struct MasterdataConflict {
    QString id;
    QString entityType;
    QString entityId;
    std::optional<qint64> hubVersion;
    std::optional<qint64> cloudVersion;
    QString reason;
    std::optional<QString> detailJson;
    QDateTime detectedAt;
    QString status;
    std::optional<QDateTime> resolvedAt;
    bool operator==(const MasterdataConflict&) const = default;
};
using MasterdataConflictsCompanion = db::Companion<MasterdataConflict>;
const db::Table<MasterdataConflict>& masterdataConflictsTable();

// Per-record look-ups and the change feed by change moment.
void ensureMasterdataSyncIndexes(sql::Connection& connection);

} // namespace venquil::schema
