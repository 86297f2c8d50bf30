/*
 * Stores the links between a parent product and its modifier products. Links are inserted from an
 * entry or written over by id from a JSON snapshot, and are read back as entries by parent or by
 * id. Each method is a single statement on the shared connection, so none opens a transaction.
 */
#include "core/repositories/catalogue/product_modifier_link_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

namespace venquil {

namespace {

using schema::ProductModifierLink;

// Positional on both sides: this list follows the entry's field order, and the one in create the
// row's. The parent and modifier ids are both texts, so swapping them would compile and reverse
// the link.
ProductModifierLinkEntry productModifierLinkToEntry(const ProductModifierLink& row) {
    return {row.id,        row.tenantId,           row.parentProductId, row.modifierProductId, row.sortOrder,
            row.priceMode, row.overridePriceCents, row.isDefault,       row.maxQuantity,       row.createdAt};
}

} // namespace

void ProductModifierLinkRepository::create(const ProductModifierLinkEntry& link) {
    const ProductModifierLink row{
        link.id,          link.tenantId,  link.parentProductId,    link.modifierProductId,
        link.sortOrder,   link.priceMode, link.overridePriceCents, link.isDefault,
        link.maxQuantity, link.createdAt};
    schema::productModifierLinksTable().insert(_database.connection(), row);
}

std::vector<ProductModifierLinkEntry>
ProductModifierLinkRepository::listByParentProduct(const QString& parentProductId) {
    // Links with the same sort_order come oldest first. The limit applies after sorting, so a
    // parent with more links than that loses those with the highest sort_order, without any sign
    // to the caller.
    const auto rows = schema::productModifierLinksTable().select(
        _database.connection(),
        "WHERE \"parent_product_id\" = ? ORDER BY \"sort_order\" ASC, \"created_at\" ASC LIMIT " +
            std::to_string(kListLimit),
        parentProductId);
    std::vector<ProductModifierLinkEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        entries.push_back(productModifierLinkToEntry(row));
    return entries;
}

std::optional<ProductModifierLinkEntry> ProductModifierLinkRepository::findById(const QString& id) {
    const auto row =
        schema::productModifierLinksTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return productModifierLinkToEntry(*row);
}

void ProductModifierLinkRepository::deleteById(const QString& id) {
    // Removes the row itself, with no deletion date kept. An unknown id matches nothing and is not
    // reported, as the number of deleted rows is ignored.
    schema::productModifierLinksTable().deleteWhere(_database.connection(), "\"id\" = ?", id);
}

void ProductModifierLinkRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    // The values fill the row by position, so their order matters and not just their keys. A
    // snapshot without isDefault gives a link that is not a default, and the price override and
    // maximum quantity may be left empty.
    const ProductModifierLink row{
        C::stringField(snapshot, "id"),
        C::stringField(snapshot, "tenantId"),
        C::stringField(snapshot, "parentProductId"),
        C::stringField(snapshot, "modifierProductId"),
        C::intField(snapshot, "sortOrder"),
        C::stringField(snapshot, "priceMode"),
        C::intFieldOrNull(snapshot, "overridePriceCents"),
        C::boolFieldOr(snapshot, "isDefault", false),
        C::intFieldOrNull(snapshot, "maxQuantity"),
        C::dateTimeField(snapshot, "createdAt"),
    };
    schema::productModifierLinksTable().upsert(_database.connection(), row);
}

} // namespace venquil
