#pragma once

// The master-data changelog: one row per version of a master-data record, with its full new state. The
// store allocates nothing: changes are ordered by their change moment (whole seconds), and within one
// record by the version its writer supplies.
//
// "Latest" of a record is the same everywhere: the highest version, then the later change moment, then
// the row written last.

#include "core/database/schema/masterdata_sync_tables.h"
#include "core/domain/masterdata_sync_entries.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// Synchronous; call inside a database job. Opens no transaction and catches nothing: a look-up and the
// insert that follows it are one step only inside the caller's transaction.
class MasterdataChangelogRepository {
public:
    // The clock and id source date and name the conflict rows appendIfNewer leaves.
    explicit MasterdataChangelogRepository(AppDatabase& database,
                                           const Clock& clock = SystemClock::instance(),
                                           IdSource& ids = UuidIdSource::instance())
        : _database(database), _clock(clock), _ids(ids) {}

    // Writes the change unless its event id or its type, id and version is already recorded; true when
    // written. An empty event id means none: it is stored as null and not looked up.
    bool appendApplied(const MasterdataChangeEvent& event, const QString& eventId, const QString& rowId);

    // Writes the change, without event id, only when its version is above every stored version of the
    // record; true when written. A lower version against a latest row of another origin also leaves a
    // conflict row.
    bool appendIfNewer(const MasterdataChangeEvent& event, const QString& rowId);

    std::optional<schema::MasterdataChangelogData> latestFor(const QString& entityId,
                                                             const QString& entityType);
    // The version of latestFor alone, read from the record's index without its row.
    std::optional<qint64> latestVersionFor(const QString& entityId, const QString& entityType);
    bool hasEventId(const QString& eventId);

    // Removes every row of these records of one type (records this register no longer holds and will
    // not receive again); the number of rows removed.
    int forgetEntities(const QString& entityType, const QStringList& entityIds);

    // The most recently changed row of the whole table, or nothing.
    std::vector<schema::MasterdataChangelogData> listLatestPerEntity();

    // The latest row of every record whose latest row belongs to the tenant or to no tenant, ordered by
    // change moment, then version. The limit never splits a second: rows sharing the last second
    // returned all come along, so a follow-up from that second misses nothing.
    std::vector<schema::MasterdataChangelogData> listSnapshotForTenant(int limit, const QString& tenantId);

    // Rows changed in a later second than `since`, ordered by change moment, then version; the limit is
    // applied as in the snapshot.
    std::vector<schema::MasterdataChangelogData> listChangedSince(int limit, const QDateTime& since);

    // One page of the change feed of the tenant (rows of no tenant included), ordered by change moment,
    // then id: the rows after `since`, or with `afterId` the rows after the pair (since, afterId). Read
    // by keyset on the (changed_at, id) index, so a deep page costs what the first one costs.
    std::vector<schema::MasterdataChangelogData> listFeedPage(const QString& tenantId, const QDateTime& since,
                                                              const std::optional<QString>& afterId,
                                                              int limit);

private:
    void ensureIndexes();
    bool versionRecorded(const MasterdataChangeEvent& event);
    void insertRow(const MasterdataChangeEvent& event, const std::optional<QString>& eventId,
                   const QString& rowId);
    void recordRegression(const MasterdataChangeEvent& event, const schema::MasterdataChangelogData& stored);

    AppDatabase& _database;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
