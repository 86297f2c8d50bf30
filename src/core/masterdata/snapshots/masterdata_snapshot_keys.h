#pragma once

// What every master-data snapshot shares: the entity type keys, the moment form, the seconds version of a
// moment, which record a snapshot names and the version a change of it gets, and the id check for ids that
// end up in file names.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

// The 21 entity type keys, in their fixed order: "product", "product_price", … "customer".
const QStringList& masterdataSnapshotEntityTypes();

// A moment as snapshots write it: UTC, ISO 8601 with milliseconds and "Z" (2025-03-01T09:30:00.000Z).
QString snapshotMoment(const QDateTime& moment);
// The moment, or JSON null when absent.
Json snapshotMomentOrNull(const std::optional<QDateTime>& moment);

// Whole seconds since 1970-01-01T00:00:00Z (milliseconds rounded down, then divided by 1000 rounded down);
// 1 when the milliseconds are 0 or fewer.
qint64 syntheticVersion(const QDateTime& moment);
// The moment a prompt option or link changed: its updatedAt, else its createdAt.
QDateTime promptSnapshotMoment(const QDateTime& createdAt, const std::optional<QDateTime>& updatedAt);
// syntheticVersion of promptSnapshotMoment.
qint64 promptSnapshotVersie(const QDateTime& createdAt, const std::optional<QDateTime>& updatedAt);

// The record a snapshot names, the version a change of it carries and the moment of that change.
struct MasterdataSnapshotKey {
    QString entityId;
    qint64 version = 0;
    QDateTime changedAt; // UTC

    bool operator==(const MasterdataSnapshotKey&) const = default;
};

// The key of `snapshot` of `entityType`: the entity id ("id"; "productId" of a screen-category link,
// "locationId" of a receipt configuration, "targetId" of a network printer) and the version: the record's
// "version" where it has one, the seconds version of the prompt's change moment for prompt options and
// links, else the seconds version of its change time — "updatedAt", or for screen-category and modifier
// links, which hold only "createdAt", `changedAt` when given (the moment an edit is recorded) and their
// "createdAt" otherwise. None for an unknown entity type; a missing or mistyped key throws the codec's error.
std::optional<MasterdataSnapshotKey> masterdataSnapshotKey(const QString& entityType, const Json& snapshot,
                                                           const std::optional<QDateTime>& changedAt = {});

// An id that may become one file-name component on any platform: 1 to 128 characters, no control character,
// none of / \ : * ? " < > |, not "." or "..", no leading or trailing space and no trailing ".". Ids
// received from another machine pass this check before any path is built from them.
bool isSafeMasterdataId(const QString& id);

} // namespace venquil
