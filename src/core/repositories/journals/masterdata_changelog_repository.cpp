/*
 * Stores the versions of master-data records as rows and answers which one is current and what
 * changed after a given moment. A change comes in by one of two paths: one skips what is already
 * recorded, the other accepts nothing but a higher version. Both end in the same insert, and the
 * second may also pass a refused change on to the conflicts store. The list reads that take a
 * limit either widen it to a whole second or page by moment and id, so that a follow-up read can
 * start where the last one stopped.
 */
#include "core/repositories/journals/masterdata_changelog_repository.h"

#include "core/database/app_database.h"
#include "core/database/store_indexes.h"
#include "core/repositories/journals/masterdata_conflict_repository.h"

namespace venquil {

using schema::MasterdataChangelogData;

namespace {

// Bound of the limit look-ups when fewer rows exist than the limit.
constexpr const char* kNoBound = "9223372036854775807";

} // namespace

// The private helpers do not call this, so a new public method has to call it before its first
// statement, as the present ones do.
void MasterdataChangelogRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "MasterdataChangelogRepository",
                          schema::ensureMasterdataSyncIndexes);
}

// Looks for exactly this version, not for a higher one: with version 7 stored, version 5 counts as
// not recorded.
bool MasterdataChangelogRepository::versionRecorded(const MasterdataChangeEvent& event) {
    return _database.connection()
        .queryScalar<qint64>("SELECT 1 FROM masterdata_changelog WHERE entity_type = ? AND entity_id = ? AND "
                             "version = ? LIMIT 1",
                             event.entityType, event.entityId, event.version)
        .has_value();
}

// Checks nothing itself; the callers have already decided that the row belongs in the table. An
// absent event id is stored as null, which an equality look-up by event id cannot match.
void MasterdataChangelogRepository::insertRow(const MasterdataChangeEvent& event,
                                              const std::optional<QString>& eventId, const QString& rowId) {
    using R = MasterdataChangelogData;
    // The source is stored as the text of toString, the same text appendIfNewer and
    // recordRegression compare later, so changing that text would make old rows look like rows of
    // another origin.
    schema::masterdataChangelogTable().insert(_database.connection(),
                                              schema::MasterdataChangelogCompanion()
                                                  .set(&R::id, rowId)
                                                  .set(&R::entityType, event.entityType)
                                                  .set(&R::entityId, event.entityId)
                                                  .set(&R::version, event.version)
                                                  .set(&R::eventId, eventId)
                                                  .set(&R::sourceDeviceId, event.sourceDeviceId)
                                                  .set(&R::changedBy, event.changedBy)
                                                  .set(&R::source, toString(event.source))
                                                  .set(&R::changedAt, event.changedAt)
                                                  .set(&R::snapshotJson, event.snapshotJson())
                                                  .set(&R::previousJson, event.previousJson())
                                                  .set(&R::status, QStringLiteral("applied"))
                                                  .set(&R::tenantId, event.tenantId)
                                                  .set(&R::locationId, event.locationId));
}

// Takes late arrivals too: if version 7 is stored and version 5 comes with a new event id, version
// 5 is written, and latestFor still answers 7 because it orders by version.
bool MasterdataChangelogRepository::appendApplied(const MasterdataChangeEvent& event, const QString& eventId,
                                                  const QString& rowId) {
    ensureIndexes();
    // An empty event id would otherwise match every other change that came without one.
    if (!eventId.isEmpty() && hasEventId(eventId))
        return false;
    // Catches the same change arriving again under another event id or under none.
    if (versionRecorded(event))
        return false;
    insertRow(event, eventId.isEmpty() ? std::nullopt : std::optional<QString>(eventId), rowId);
    return true;
}

// With version 7 stored from the hub, version 8 is written, version 7 is refused without a trace,
// version 5 from the hub is refused as well, and version 5 from the cloud is refused and leaves a
// conflict row.
bool MasterdataChangelogRepository::appendIfNewer(const MasterdataChangeEvent& event, const QString& rowId) {
    ensureIndexes();
    // latestFor takes the entity id first and the type second. Both are QString, so swapped
    // arguments would compile, find no row and let an old version through.
    if (const auto stored = latestFor(event.entityId, event.entityType);
        stored && stored->version >= event.version) {
        // An equal version is a plain repeat and a lower one from the same origin is merely late;
        // neither counts as a divergence between origins.
        if (stored->version > event.version && stored->source != toString(event.source))
            recordRegression(event, *stored);
        return false;
    }
    insertRow(event, std::nullopt, rowId);
    return true;
}

// Sorts the two versions by origin instead of by age. Stored hub 7 against incoming cloud 5 gives
// hub 7 and cloud 5; stored cloud 9 against incoming hub 4 gives hub 4 and cloud 9.
void MasterdataChangelogRepository::recordRegression(const MasterdataChangeEvent& event,
                                                     const MasterdataChangelogData& stored) {
    const QString incomingSource = toString(event.source);
    const qint64 hubVersion = stored.source == QLatin1String("hub") ? stored.version : event.version;
    const qint64 cloudVersion = stored.source == QLatin1String("cloud") ? stored.version : event.version;
    Json detail = Json::object();
    // The detail repeats both versions as incoming and stored, which the two version columns alone
    // do not tell.
    detail["incomingSource"] = incomingSource;
    detail["storedSource"] = stored.source;
    detail["incomingVersion"] = event.version;
    detail["storedVersion"] = stored.version;
    detail["eventId"] = "";
    MasterdataConflictsRepository(_database).record(_ids.newId(), event.entityType, event.entityId,
                                                    hubVersion, cloudVersion, detail, _clock.nowUtc());
}

// The version decides before the change moment, so a higher version with an earlier moment still
// wins; rowid settles rows that are equal in both.
std::optional<MasterdataChangelogData> MasterdataChangelogRepository::latestFor(const QString& entityId,
                                                                                const QString& entityType) {
    ensureIndexes();
    return schema::masterdataChangelogTable().selectOne(
        _database.connection(),
        "WHERE entity_type = ? AND entity_id = ? ORDER BY version DESC, changed_at DESC, rowid DESC",
        entityType, entityId);
}

// Ordering by version is enough here, because rows tied on the highest version give the same
// number.
std::optional<qint64> MasterdataChangelogRepository::latestVersionFor(const QString& entityId,
                                                                      const QString& entityType) {
    ensureIndexes();
    return _database.connection().queryScalar<qint64>(
        "SELECT version FROM masterdata_changelog WHERE entity_type = ? AND entity_id = ? "
        "ORDER BY version DESC LIMIT 1",
        entityType, entityId);
}

bool MasterdataChangelogRepository::hasEventId(const QString& eventId) {
    ensureIndexes();
    return _database.connection()
        .queryScalar<qint64>("SELECT 1 FROM masterdata_changelog WHERE event_id = ? LIMIT 1", eventId)
        .has_value();
}

// Deletes id by id and adds up the rows. An id listed twice adds nothing the second time, and an
// empty list returns 0. If a delete throws midway, the earlier ones are undone only by a rollback
// of the caller's transaction.
int MasterdataChangelogRepository::forgetEntities(const QString& entityType, const QStringList& entityIds) {
    ensureIndexes();
    auto& connection = _database.connection();
    int removed = 0;
    for (const QString& id : entityIds)
        removed += connection.execute(
            "DELETE FROM masterdata_changelog WHERE entity_type = ? AND entity_id = ?", entityType, id);
    // The write is noted once for the whole batch, and not at all when no row was removed.
    if (removed > 0)
        connection.noteWrite(QStringLiteral("masterdata_changelog"));
    return removed;
}

std::vector<MasterdataChangelogData> MasterdataChangelogRepository::listLatestPerEntity() {
    ensureIndexes();
    return schema::masterdataChangelogTable().select(
        _database.connection(), "ORDER BY changed_at DESC, version DESC, rowid DESC LIMIT 1");
}

// Finds the moment of the row at position `limit` and returns everything up to it. With limit 3
// and moments 10, 20, 30, 30, 40 the offset is 2, the bound is 30, and four rows come back.
std::vector<MasterdataChangelogData>
MasterdataChangelogRepository::listSnapshotForTenant(int limit, const QString& tenantId) {
    ensureIndexes();
    // SQLite reads a negative offset as zero, so without this guard a limit of 0 would still
    // return the rows of the first second.
    if (limit <= 0)
        return {};
    // A record whose latest row belongs to another tenant drops out altogether, even if an older
    // row of it carries this tenant. The rowid is carried along as row_key because a common table
    // expression has no rowid of its own.
    const auto& table = schema::masterdataChangelogTable();
    // The latest row of each record is chosen over all its rows, whatever their tenant; the tenant
    // filter applies to the chosen row only.
    const std::string sql = "WITH chosen AS (SELECT c.rowid AS row_key, c.* FROM masterdata_changelog c "
                            "WHERE c.rowid = (SELECT l.rowid FROM masterdata_changelog l "
                            "WHERE l.entity_type = c.entity_type AND l.entity_id = c.entity_id "
                            "ORDER BY l.version DESC, l.changed_at DESC, l.rowid DESC LIMIT 1) "
                            "AND (c.tenant_id = ? OR c.tenant_id IS NULL)) "
                            "SELECT " +
                            table.selectList() +
                            " FROM chosen WHERE changed_at <= COALESCE((SELECT changed_at FROM chosen "
                            "ORDER BY changed_at LIMIT 1 OFFSET ?), " +
                            kNoBound + ") ORDER BY changed_at, version, row_key";
    auto st = _database.connection().prepareCached(sql);
    // Bound in the order of the text: the tenant inside the expression, then the offset.
    st->bindAll(tenantId, static_cast<qint64>(limit) - 1);
    std::vector<MasterdataChangelogData> rows;
    while (st->step())
        rows.push_back(table.readRow(*st));
    return rows;
}

// `since` is bound twice so that the limit counts later rows alone. With since 100, limit 2 and
// moments 100, 101, 102, 102 the bound is 102 and three rows come back.
std::vector<MasterdataChangelogData> MasterdataChangelogRepository::listChangedSince(int limit,
                                                                                     const QDateTime& since) {
    ensureIndexes();
    if (limit <= 0)
        return {};
    return schema::masterdataChangelogTable().select(
        _database.connection(),
        std::string("WHERE changed_at > ? AND changed_at <= COALESCE((SELECT changed_at FROM "
                    "masterdata_changelog WHERE changed_at > ? ORDER BY changed_at LIMIT 1 OFFSET ?), ") +
            kNoBound + ") ORDER BY changed_at, version, rowid",
        since, since, static_cast<qint64>(limit) - 1);
}

// Here the limit is exact and may cut through a second, which is why the next page needs the id as
// well. After a page ending at (100, "b"), since 100 with afterId "b" continues at (100, "c") and
// then at later seconds.
std::vector<MasterdataChangelogData>
MasterdataChangelogRepository::listFeedPage(const QString& tenantId, const QDateTime& since,
                                            const std::optional<QString>& afterId, int limit) {
    ensureIndexes();
    if (limit <= 0)
        return {};
    // A row-value bound is a seek on the index; an OR of two bounds would scan from the feed's start.
    const std::string tenantClause = "WHERE (tenant_id IS NULL OR tenant_id = '' OR tenant_id = ?) AND ";
    // The brackets around the tenant conditions matter: AND binds tighter than OR, so without them
    // the bound on the moment would apply to the last condition alone.
    const auto& table = schema::masterdataChangelogTable();
    if (afterId && !afterId->isEmpty())
        return table.select(_database.connection(),
                            tenantClause + "(changed_at, id) > (?, ?) ORDER BY changed_at, id LIMIT ?",
                            tenantId, since, *afterId, static_cast<qint64>(limit));
    // Without an id the whole second of `since` is left out, so this form suits a first page, not
    // a continuation within a second.
    return table.select(_database.connection(),
                        tenantClause + "changed_at > ? ORDER BY changed_at, id LIMIT ?", tenantId, since,
                        static_cast<qint64>(limit));
}

} // namespace venquil
