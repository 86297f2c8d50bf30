/*
 * Stores prompt groups and reads them back as entries. Reads turn full rows into entries, while
 * writes go through a companion that holds only the columns set on it; that is how columns this
 * code must not touch stay out of each statement. Versions and times come from the caller or the
 * snapshot, and no clock is read here. The tenant list skips rows with an unreadable source,
 * whereas findById hands the failure on.
 */
#include "core/repositories/catalogue/product_prompt_group_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/menu_row_readers.h"

namespace venquil {

namespace {

using schema::ProductPromptGroup;
// Shared by the mapper and the list read, so both report a bad row under the same table name.
constexpr const char* kProductPromptGroupTable = "product_prompt_groups";

// recordNr travels in this direction only: it is read into the entry, but none of the writes below
// sets it. A changed recordNr in an entry is therefore never stored.
ProductPromptGroupEntry productPromptGroupToEntry(const ProductPromptGroup& row) {
    ProductPromptGroupEntry entry;
    entry.id = row.id;
    entry.tenantId = row.tenantId;
    entry.name = row.name;
    entry.promptType = row.promptType;
    entry.minChoices = row.minChoices;
    entry.maxChoices = row.maxChoices;
    entry.isRequired = row.isRequired;
    entry.isActive = row.isActive;
    entry.recordNr = row.recordNr;
    entry.version = row.version;
    // Turns the stored text into the enum and is the step that can fail for a row; listForTenant
    // relies on that failure to skip the row.
    entry.source = menu_rows::storedSource(row.source, kProductPromptGroupTable, row.id);
    entry.createdAt = row.createdAt;
    entry.updatedAt = row.updatedAt;
    entry.deletedAt = row.deletedAt;
    return entry;
}

} // namespace

std::vector<ProductPromptGroupEntry> ProductPromptGroupRepository::listForTenant(const QString& tenantId,
                                                                                 bool includeInactive) {
    // The limit is a compile-time constant, so it is put into the text and the tenant id remains
    // the only bound value.
    const std::string limit = " ORDER BY \"name\" ASC LIMIT " + std::to_string(kListLimit);
    const auto rows = schema::productPromptGroupsTable().select(
        _database.connection(),
        (includeInactive ? "WHERE \"tenant_id\" = ?"
                         : "WHERE \"tenant_id\" = ? AND \"is_active\" = 1 AND \"deleted_at\" IS NULL") +
            limit,
        tenantId);
    // Rows are skipped after the LIMIT has been applied, so an unreadable group still takes one of
    // the 200 places.
    return menu_rows::mapSkippingUnreadable(rows, kProductPromptGroupTable,
                                            [](const auto& row) { return productPromptGroupToEntry(row); });
}

// No condition on is_active or deleted_at, so the caller has to check those fields in the entry
// before offering the group.
std::optional<ProductPromptGroupEntry> ProductPromptGroupRepository::findById(const QString& id) {
    const auto row =
        schema::productPromptGroupsTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return productPromptGroupToEntry(*row);
}

void ProductPromptGroupRepository::create(const ProductPromptGroupEntry& entry) {
    using R = ProductPromptGroup;
    // A companion and not a full row, because a full row would also write the entry's recordNr.
    // Columns left unset here get their value from the table.
    schema::ProductPromptGroupsCompanion values;
    values.set(&R::id, entry.id)
        .set(&R::tenantId, entry.tenantId)
        .set(&R::name, entry.name)
        .set(&R::promptType, entry.promptType)
        .set(&R::minChoices, entry.minChoices)
        .set(&R::maxChoices, entry.maxChoices)
        .set(&R::isRequired, entry.isRequired)
        .set(&R::isActive, entry.isActive)
        .set(&R::version, entry.version)
        .set(&R::source, toString(entry.source))
        .set(&R::createdAt, entry.createdAt)
        .set(&R::updatedAt, entry.updatedAt)
        .set(&R::deletedAt, entry.deletedAt);
    schema::productPromptGroupsTable().insert(_database.connection(), values);
}

// Leaves out id, tenant_id and created_at, so an entry with another tenant or creation time can't
// move the group or rewrite its history. deleted_at is written from the entry: an empty value
// together with isActive true brings a deleted group back into the list.
void ProductPromptGroupRepository::update(const ProductPromptGroupEntry& entry) {
    using R = ProductPromptGroup;
    schema::ProductPromptGroupsCompanion values;
    values.set(&R::name, entry.name)
        .set(&R::promptType, entry.promptType)
        .set(&R::minChoices, entry.minChoices)
        .set(&R::maxChoices, entry.maxChoices)
        .set(&R::isRequired, entry.isRequired)
        .set(&R::isActive, entry.isActive)
        .set(&R::version, entry.version)
        .set(&R::source, toString(entry.source))
        .set(&R::updatedAt, entry.updatedAt)
        .set(&R::deletedAt, entry.deletedAt);
    schema::productPromptGroupsTable().update(_database.connection(), values, "\"id\" = ?", entry.id);
}

void ProductPromptGroupRepository::softDelete(const ProductPromptGroupEntry& entry) {
    using R = ProductPromptGroup;
    schema::ProductPromptGroupsCompanion values;
    // The flag is fixed to false, while the deletion time is the entry's own. The caller sets
    // deletedAt, updatedAt and version beforehand; other edits in the entry, such as a new name,
    // are not saved here.
    values.set(&R::isActive, false)
        .set(&R::version, entry.version)
        .set(&R::source, toString(entry.source))
        .set(&R::updatedAt, entry.updatedAt)
        .set(&R::deletedAt, entry.deletedAt);
    schema::productPromptGroupsTable().update(_database.connection(), values, "\"id\" = ?", entry.id);
}

// Unlike update, this also writes tenant_id and created_at, since the snapshot may have to create
// the group. The snapshot's version is stored without comparing it to the stored one, so the
// snapshot applied last wins.
void ProductPromptGroupRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    using R = ProductPromptGroup;
    schema::ProductPromptGroupsCompanion values;
    values.set(&R::id, C::stringField(snapshot, "id"))
        .set(&R::tenantId, C::stringField(snapshot, "tenantId"))
        .set(&R::name, C::stringField(snapshot, "name"))
        .set(&R::promptType, C::stringField(snapshot, "promptType"))
        .set(&R::minChoices, C::intField(snapshot, "minChoices"))
        .set(&R::maxChoices, C::intField(snapshot, "maxChoices"))
        .set(&R::isRequired, C::boolField(snapshot, "isRequired"))
        .set(&R::isActive, C::boolField(snapshot, "isActive"))
        .set(&R::version, C::intField(snapshot, "version"))
        .set(&R::source, C::sourceNameFieldOr(snapshot, "source"))
        .set(&R::createdAt, C::dateTimeField(snapshot, "createdAt"))
        .set(&R::updatedAt, C::dateTimeField(snapshot, "updatedAt"))
        .set(&R::deletedAt, C::dateTimeFieldOrNull(snapshot, "deletedAt"));
    schema::productPromptGroupsTable().upsert(_database.connection(), values);
}

} // namespace venquil
