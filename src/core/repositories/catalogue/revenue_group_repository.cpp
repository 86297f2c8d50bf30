/*
 * Stores and loads revenue groups, using `MasterdataEntry` as the form callers see. Reads pass
 * through `revenueGroupToEntry`, entry writes through `revenueGroupValuesOf`, and snapshots are
 * written straight from JSON without becoming an entry. None of the write paths sets the sort
 * order or the record number, so existing rows keep theirs. The class adds no transaction of its
 * own; each method issues a single statement.
 */
#include "core/repositories/catalogue/revenue_group_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/menu_row_readers.h"

namespace venquil {

namespace {

using schema::RevenueGroup;
constexpr const char* kRevenueGroupTable = "revenue_groups";

// Sort order and record number are not copied, so callers cannot see them in the entry. The table
// name and row id go to `storedSource` along with the text to be converted.
MasterdataEntry revenueGroupToEntry(const RevenueGroup& row) {
    MasterdataEntry entry;
    entry.id = row.id;
    entry.tenantId = row.tenantId;
    entry.locationId = row.locationId;
    entry.name = row.name;
    entry.isActive = row.isActive;
    entry.version = row.version;
    entry.createdAt = row.createdAt;
    entry.updatedAt = row.updatedAt;
    entry.deletedAt = row.deletedAt;
    entry.source = menu_rows::storedSource(row.source, kRevenueGroupTable, row.id);
    entry.tabColorArgb = row.tabColorArgb;
    return entry;
}

// Every column but id, sort_order and record_nr.
schema::RevenueGroupsCompanion revenueGroupValuesOf(const MasterdataEntry& entry) {
    // Holds the columns shared by `create` and `update`. Version and all three times are taken
    // from the entry as they are, so the caller has to raise the version and set `updatedAt`
    // before an update.
    schema::RevenueGroupsCompanion values;
    values.set(&RevenueGroup::tenantId, entry.tenantId)
        .set(&RevenueGroup::locationId, entry.locationId)
        .set(&RevenueGroup::name, entry.name)
        .set(&RevenueGroup::tabColorArgb, entry.tabColorArgb)
        .set(&RevenueGroup::isActive, entry.isActive)
        .set(&RevenueGroup::version, entry.version)
        .set(&RevenueGroup::source, toString(entry.source))
        .set(&RevenueGroup::createdAt, entry.createdAt)
        .set(&RevenueGroup::updatedAt, entry.updatedAt)
        .set(&RevenueGroup::deletedAt, entry.deletedAt);
    return values;
}

} // namespace

std::optional<MasterdataEntry> RevenueGroupRepository::findById(const QString& id) {
    const auto row = schema::revenueGroupsTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return revenueGroupToEntry(*row);
}

std::vector<MasterdataEntry> RevenueGroupRepository::listActive() {
    // Nothing is bound because the query is not limited to a tenant; a caller serving one tenant
    // has to filter on the entry's `tenantId`.
    const auto rows = schema::revenueGroupsTable().select(
        _database.connection(), "WHERE \"is_active\" = 1 AND \"deleted_at\" IS NULL ORDER BY \"name\" ASC");
    return menu_rows::mapSkippingUnreadable(rows, kRevenueGroupTable,
                                            [](const auto& row) { return revenueGroupToEntry(row); });
}

void RevenueGroupRepository::create(const MasterdataEntry& entry) {
    auto values = revenueGroupValuesOf(entry);
    // Added only for the insert, since `update` uses the id to find the row and leaves it
    // unchanged.
    values.set(&RevenueGroup::id, entry.id);
    schema::revenueGroupsTable().insert(_database.connection(), values);
}

void RevenueGroupRepository::update(const MasterdataEntry& entry) {
    schema::revenueGroupsTable().update(_database.connection(), revenueGroupValuesOf(entry), "\"id\" = ?",
                                        entry.id);
}

void RevenueGroupRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    schema::RevenueGroupsCompanion values;
    // Location, tab colour and deletion time are set on every call, with no test for the key. A
    // null read for one of them therefore clears the stored value; a null `deletedAt`, for
    // instance, makes a soft-deleted group live again.
    values.set(&RevenueGroup::id, C::stringField(snapshot, "id"))
        .set(&RevenueGroup::tenantId, C::stringField(snapshot, "tenantId"))
        .set(&RevenueGroup::locationId, C::stringFieldOrNull(snapshot, "locationId"))
        .set(&RevenueGroup::name, C::stringField(snapshot, "name"))
        .set(&RevenueGroup::tabColorArgb, C::intFieldOrNull(snapshot, "tabColorArgb"))
        .set(&RevenueGroup::isActive, C::boolField(snapshot, "isActive"))
        .set(&RevenueGroup::version, C::intField(snapshot, "version"))
        .set(&RevenueGroup::source, C::sourceNameFieldOr(snapshot, "source"))
        .set(&RevenueGroup::createdAt, C::dateTimeField(snapshot, "createdAt"))
        .set(&RevenueGroup::updatedAt, C::dateTimeField(snapshot, "updatedAt"))
        .set(&RevenueGroup::deletedAt, C::dateTimeFieldOrNull(snapshot, "deletedAt"));
    // Runs after all fields are read, so a snapshot that a reader rejects changes nothing.
    schema::revenueGroupsTable().upsert(_database.connection(), values);
}

} // namespace venquil
