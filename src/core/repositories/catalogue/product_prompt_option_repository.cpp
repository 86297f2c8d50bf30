/*
 * Stores the options of prompt groups and defines the rule for change times that the link
 * repository uses as well. Reads map rows to entries, which leave out updated_at, so an update has
 * to fetch the stored row to work out the next time. That fetch and the write run in one
 * transaction. Snapshots go straight into a companion with their own times, and columns not set
 * there keep their stored value.
 */
#include "core/repositories/catalogue/product_prompt_option_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

namespace venquil {

namespace {

using schema::ProductPromptOption;

// updated_at is deliberately absent from the entry's fields here; update reads it from the table
// instead of trusting a caller's older copy.
ProductPromptOptionEntry productPromptOptionToEntry(const ProductPromptOption& row) {
    ProductPromptOptionEntry entry;
    entry.id = row.id;
    entry.tenantId = row.tenantId;
    entry.promptGroupId = row.promptGroupId;
    entry.name = row.name;
    entry.priceDeltaCents = row.priceDeltaCents;
    entry.priceMode = row.priceMode;
    entry.overridePriceCents = row.overridePriceCents;
    entry.onlinePriceCents = row.onlinePriceCents;
    entry.kioskPriceCents = row.kioskPriceCents;
    entry.sortOrder = row.sortOrder;
    entry.isActive = row.isActive;
    entry.createdAt = row.createdAt;
    entry.deletedAt = row.deletedAt;
    entry.linkedModifierProductId = row.linkedModifierProductId;
    return entry;
}

std::vector<ProductPromptOptionEntry>
productPromptOptionToEntries(const std::vector<ProductPromptOption>& rows) {
    std::vector<ProductPromptOptionEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        entries.push_back(productPromptOptionToEntry(row));
    return entries;
}

} // namespace

// Gives a time whose second is later than the stored one, even when two changes fall within a
// second or the clock runs behind. Stored second 1000 with the clock at 1005 gives 1005; stored
// 1000 with the clock still in second 1000 gives 1001; stored 1010 with the clock at 1005 gives
// 1011.
QDateTime nextPromptChangeTime(const std::optional<QDateTime>& stored, const QDateTime& nowUtc) {
    const QDateTime now = nowUtc.toUTC();
    // No earlier change is known, so there is nothing to stay ahead of.
    if (!stored)
        return now;
    // Compared in whole seconds: a change 400 ms after the last one would look newer in
    // milliseconds but fall in the same second.
    const qint64 storedSecond = sql::toUnixSeconds(*stored);
    if (storedSecond < sql::toUnixSeconds(now))
        return now;
    // Counts on from the stored time and not from the clock, so a run of quick changes gets ahead
    // of real time by a second each until the clock catches up.
    return QDateTime::fromSecsSinceEpoch(storedSecond + 1, Qt::UTC);
}

std::vector<ProductPromptOptionEntry>
ProductPromptOptionRepository::listByPromptGroup(const QString& promptGroupId) {
    // No condition on is_active or deleted_at: inactive and deleted options are returned too and
    // count towards the limit. Callers that want only usable ones must check isActive and
    // deletedAt in the entries.
    return productPromptOptionToEntries(schema::productPromptOptionsTable().select(
        _database.connection(),
        "WHERE \"prompt_group_id\" = ? ORDER BY \"sort_order\" ASC, \"created_at\" ASC LIMIT " +
            std::to_string(kGroupListLimit),
        promptGroupId));
}

std::vector<ProductPromptOptionEntry> ProductPromptOptionRepository::listForTenant(const QString& tenantId,
                                                                                   bool includeInactive) {
    const std::string where =
        includeInactive ? "WHERE \"tenant_id\" = ?"
                        : "WHERE \"tenant_id\" = ? AND \"is_active\" = 1 AND \"deleted_at\" IS NULL";
    // The order and limit are added after the choice, so they hold for both conditions. Options
    // with equal sort_order have no fixed order among themselves, as there is no second sort key
    // here.
    return productPromptOptionToEntries(schema::productPromptOptionsTable().select(
        _database.connection(),
        where + " ORDER BY \"sort_order\" ASC LIMIT " + std::to_string(kTenantListLimit), tenantId));
}

std::optional<ProductPromptOptionEntry> ProductPromptOptionRepository::findById(const QString& id) {
    const auto row =
        schema::productPromptOptionsTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return productPromptOptionToEntry(*row);
}

void ProductPromptOptionRepository::create(const ProductPromptOptionEntry& entry) {
    // Filled by position, so the order must follow the row type. Take care with the neighbouring
    // override, online and kiosk prices, where a swap would compile unnoticed. The clock's time is
    // updated_at and sits between deletedAt and the linked product.
    const ProductPromptOption row{entry.id,
                                  entry.tenantId,
                                  entry.promptGroupId,
                                  entry.name,
                                  entry.priceDeltaCents,
                                  entry.priceMode,
                                  entry.overridePriceCents,
                                  entry.onlinePriceCents,
                                  entry.kioskPriceCents,
                                  entry.sortOrder,
                                  entry.isActive,
                                  entry.createdAt,
                                  entry.deletedAt,
                                  _clock.nowUtc(),
                                  entry.linkedModifierProductId};
    schema::productPromptOptionsTable().insert(_database.connection(), row);
}

void ProductPromptOptionRepository::update(const ProductPromptOptionEntry& entry) {
    using R = ProductPromptOption;
    auto& connection = _database.connection();
    // Keeps the stored updated_at from changing between the read and the write, since the new time
    // is derived from it.
    connection.transaction([&] {
        const auto stored =
            schema::productPromptOptionsTable().selectOne(connection, "WHERE \"id\" = ?", entry.id);
        if (!stored)
            return; // nothing to change
        schema::ProductPromptOptionsCompanion values;
        // id, tenant, group and created_at are not written, so an update can't move an option to
        // another group. deleted_at comes from the entry: setting it deletes the option, and
        // leaving it empty lifts a deletion.
        values.set(&R::name, entry.name)
            .set(&R::priceDeltaCents, entry.priceDeltaCents)
            .set(&R::priceMode, entry.priceMode)
            .set(&R::overridePriceCents, entry.overridePriceCents)
            .set(&R::onlinePriceCents, entry.onlinePriceCents)
            .set(&R::kioskPriceCents, entry.kioskPriceCents)
            .set(&R::sortOrder, entry.sortOrder)
            .set(&R::isActive, entry.isActive)
            .set(&R::deletedAt, entry.deletedAt)
            .set(&R::linkedModifierProductId, entry.linkedModifierProductId)
            .set(&R::updatedAt, nextPromptChangeTime(stored->updatedAt, _clock.nowUtc()));
        schema::productPromptOptionsTable().update(connection, values, "\"id\" = ?", entry.id);
    });
}

void ProductPromptOptionRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    using R = ProductPromptOption;
    schema::ProductPromptOptionsCompanion values;
    values.set(&R::id, C::stringField(snapshot, "id"))
        .set(&R::tenantId, C::stringField(snapshot, "tenantId"))
        .set(&R::promptGroupId, C::stringField(snapshot, "promptGroupId"))
        .set(&R::name, C::stringField(snapshot, "name"))
        .set(&R::priceDeltaCents, C::intField(snapshot, "priceDeltaCents"))
        .set(&R::priceMode, C::stringFieldOr(snapshot, "priceMode", QStringLiteral("override_price")))
        .set(&R::overridePriceCents, C::intFieldOrNull(snapshot, "overridePriceCents"))
        .set(&R::sortOrder, C::intField(snapshot, "sortOrder"))
        .set(&R::isActive, C::boolField(snapshot, "isActive"))
        .set(&R::createdAt, C::dateTimeField(snapshot, "createdAt"))
        .set(&R::deletedAt, C::dateTimeFieldOrNull(snapshot, "deletedAt"))
        .set(&R::linkedModifierProductId, C::stringFieldOrNull(snapshot, "linkedModifierProductId"));
    // The channel prices are written only when their keys are present, null included.
    const bool isMap = snapshot.is_object();
    // With a stored online price of 350, a snapshot without the key leaves 350, one with null
    // clears it and one with 400 replaces it.
    if (isMap && snapshot.contains("onlinePriceCents"))
        values.set(&R::onlinePriceCents, C::intFieldOrNull(snapshot, "onlinePriceCents"));
    if (isMap && snapshot.contains("kioskPriceCents"))
        values.set(&R::kioskPriceCents, C::intFieldOrNull(snapshot, "kioskPriceCents"));
    // The sender's time is kept as it is, even if it lies before the stored one; the step forward
    // applies only to local updates.
    values.set(&R::updatedAt, C::dateTimeFieldOrNull(snapshot, "updatedAt"));
    schema::productPromptOptionsTable().upsert(_database.connection(), values);
}

} // namespace venquil
