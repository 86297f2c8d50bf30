#pragma once

// The synchronous steps of the changelog backfill on the main register, each run inside a database job:
// the bootstrap of one entity type (a "system" changelog entry for every record that has none yet) and the
// changes a cloud re-broadcast of one type records (records from the cloud, or of any source for the types
// whose snapshot carries none, whose version is above what the changelog holds for them).

#include "core/masterdata/masterdata_change_recorder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;

// Who writes the entries: the main register's device id and its tenant and location.
struct MasterdataBackfillIdentity {
    QString hubDeviceId;
    QString tenantId;
    QString locationId;
};

class MasterdataChangelogBackfillWalk {
public:
    MasterdataChangelogBackfillWalk(AppDatabase& database, MasterdataBackfillIdentity identity,
                                    const Clock& clock, IdSource& ids)
        : _database(database), _identity(std::move(identity)), _clock(clock), _ids(ids) {}

    // The 21 entity types in the order a run visits them ("tax_rate", "customer", ... "receipt_config").
    static const QStringList& entityTypeOrder();

    // The change moment of the newest changelog row, or none for an empty changelog.
    std::optional<QDateTime> latestChangelogMoment();
    // `moment` in UTC, or `latest` plus one millisecond when the moment lies before it; the changelog
    // keeps whole seconds, and a resync reads the second of its newest change again, so it reaches it.
    static QDateTime liftedMoment(const QDateTime& moment, const std::optional<QDateTime>& latest);

    // Appends a bootstrap entry for every record of the type that has no changelog entry (and repairs a
    // receipt configuration whose newest entry lacks its tenant); gives the number written.
    qint64 bootstrap(const QString& entityType, const std::optional<QDateTime>& latestMoment);

    // The changes a re-broadcast records for the type: source system, the version the greater of the
    // record's and the seconds version of its change moment, only above the changelog's highest version of
    // the record; the change moment is the record's own (lift it against the changelog when recording).
    std::vector<MasterdataRecordRequest> rebroadcastRequests(const QString& entityType);

private:
    struct Record {
        QString entityId;
        Json snapshot;
        QDateTime changedAt;
        qint64 version = 0;
    };
    // Every record of the type's table whose entity id `wanted` accepts, with its snapshot; inactive and
    // soft-deleted rows included.
    std::vector<Record> records(const QString& entityType, const std::function<bool(const QString&)>& wanted);
    std::vector<Record> receiptConfigRecords(const std::function<bool(const QString&)>& wanted);

    AppDatabase& _database;
    MasterdataBackfillIdentity _identity;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
