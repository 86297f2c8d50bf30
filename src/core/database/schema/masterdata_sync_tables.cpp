/*
 * Describes the table of master data changes and the table of version conflicts, and creates the
 * indexes used to read the changes. Both descriptions are built on first use and shared by
 * reference. The indexes cover only the changelog; the conflict table gets none here beyond its
 * key. ensureMasterdataSyncIndexes can be repeated without effect, but the changelog table must
 * exist first.
 */
#include "core/database/schema/masterdata_sync_tables.h"

#include "core/database/sql/connection.h"

namespace venquil::schema {

using db::col;

const db::Table<MasterdataChangelogData>& masterdataChangelogTable() {
    using R = MasterdataChangelogData;
    // changedAt and appliedAt are separate moments: the writer supplies the first, while the
    // database fills in the second with its current time when an insert omits it. A row inserted
    // without a status counts as 'applied', so any other outcome has to be written explicitly.
    static const db::Table<R> table(
        "masterdataChangelog", "masterdata_changelog", "MasterdataChangelogData",
        {
            col("id", &R::id),
            col("entityType", &R::entityType),
            col("entityId", &R::entityId),
            col("version", &R::version),
            col("eventId", &R::eventId),
            col("sourceDeviceId", &R::sourceDeviceId),
            col("changedBy", &R::changedBy),
            col("source", &R::source),
            col("changedAt", &R::changedAt),
            col("appliedAt", &R::appliedAt, {.defaultSql = db::kCurrentUnixSeconds}),
            col("snapshotJson", &R::snapshotJson),
            col("previousJson", &R::previousJson),
            col("status", &R::status, {.defaultSql = "'applied'"}),
            col("tenantId", &R::tenantId),
            col("locationId", &R::locationId),
        },
        {"id"});
    return table;
}

const db::Table<MasterdataConflict>& masterdataConflictsTable() {
    using R = MasterdataConflict;
    // Both versions are stored side by side, so the row records what disagreed even after the
    // entity moves on. A new conflict starts as 'open' by default; resolvedAt has no default and
    // is set separately from status.
    static const db::Table<R> table("masterdataConflicts", "masterdata_conflicts", "MasterdataConflict",
                                    {
                                        col("id", &R::id),
                                        col("entityType", &R::entityType),
                                        col("entityId", &R::entityId),
                                        col("hubVersion", &R::hubVersion),
                                        col("cloudVersion", &R::cloudVersion),
                                        col("reason", &R::reason),
                                        col("detailJson", &R::detailJson),
                                        col("detectedAt", &R::detectedAt),
                                        col("status", &R::status, {.defaultSql = "'open'"}),
                                        col("resolvedAt", &R::resolvedAt),
                                    },
                                    {"id"});
    return table;
}

// None of these indexes is unique, so they speed up the search for a known event id but do not
// refuse a repeated one. In the feed index the id breaks ties: with changes (100, a) and (100, b),
// a page ending at the first resumes at the second instead of skipping or repeating it.
void ensureMasterdataSyncIndexes(sql::Connection& connection) {
    // The column order gives one entity's history in version order. A search by entity_id without
    // entity_type cannot seek in it.
    connection.execute("create index if not exists idx_masterdata_changelog_entity on "
                       "masterdata_changelog(entity_type, entity_id, version)");
    connection.execute("create index if not exists idx_masterdata_changelog_changed_at on "
                       "masterdata_changelog(changed_at)");
    // The change feed's keyset: pages by (change moment, id).
    connection.execute("create index if not exists idx_masterdata_changelog_feed on "
                       "masterdata_changelog(changed_at, id)");
    // Every applied change asks whether its event id is known: without this a join of many changes is
    // quadratic.
    connection.execute("create index if not exists idx_masterdata_changelog_event_id on "
                       "masterdata_changelog(event_id)");
}

} // namespace venquil::schema
