/*
 * Turns one JSON snapshot of a product grid into a layout row and its slot rows, and stores them.
 * Both are first built in memory, so a snapshot that cannot be read throws before the database is
 * touched. The write then runs in one transaction that overwrites the layout and swaps its whole
 * set of slots.
 */
#include "core/repositories/catalogue/pos_product_grid_apply_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

#include <vector>

namespace venquil {

namespace {

using C = MasterdataSnapshotCodec;

// Takes the layout id from the caller and not from the element, so a slot belongs to the layout
// being applied whatever the element itself says.
schema::PosProductGridSlot readSlot(const Json& element, const QString& layoutId) {
    if (!element.is_object())
        throw MasterdataSnapshotStateError(QStringLiteral("screen_layout snapshot slot must be a Map, got ") +
                                           masterdataJsonKindName(element));
    schema::PosProductGridSlot slot;
    slot.id = C::stringField(element, "id");
    slot.layoutId = layoutId;
    slot.rowIndex = C::intField(element, "rowIndex");
    slot.columnIndex = C::intField(element, "columnIndex");
    slot.productId = C::stringFieldOrNull(element, "productId");
    slot.tileColorArgb = C::intFieldOrNull(element, "tileColorArgb");
    // A slot that names no tileKind is stored as "sale_product".
    slot.tileKind = C::stringFieldOr(element, "tileKind", QStringLiteral("sale_product"));
    slot.modifierPriceMode = C::stringFieldOrNull(element, "modifierPriceMode");
    slot.modifierOverridePriceCents = C::intFieldOrNull(element, "modifierOverridePriceCents");
    slot.createdAt = C::dateTimeField(element, "createdAt");
    slot.updatedAt = C::dateTimeField(element, "updatedAt");
    return slot;
}

} // namespace

void ScreenLayoutApplyRepository::upsertFromSnapshot(const Json& snapshot) {
    schema::PosProductGridLayout layout;
    layout.id = C::stringField(snapshot, "id");
    layout.tenantId = C::stringField(snapshot, "tenantId");
    layout.locationId = C::stringField(snapshot, "locationId");
    layout.categoryId = C::stringFieldOrNull(snapshot, "categoryId");
    layout.revenueGroupId = C::stringFieldOrNull(snapshot, "revenueGroupId");
    layout.viewportProfile = C::stringField(snapshot, "viewportProfile");
    layout.columns = C::intField(snapshot, "columns");
    layout.rows = C::intField(snapshot, "rows");
    layout.name = C::stringFieldOrNull(snapshot, "name");
    // Falls back to true, so a snapshot lacking isActive yields a layout that findActiveLayout can
    // pick.
    layout.isActive = C::boolFieldOr(snapshot, "isActive", true);
    layout.createdAt = C::dateTimeField(snapshot, "createdAt");
    layout.updatedAt = C::dateTimeField(snapshot, "updatedAt");

    std::vector<schema::PosProductGridSlot> slots;
    if (snapshot.is_object()) {
        const auto it = snapshot.find("slots");
        if (it != snapshot.end() && it->is_array()) {
            for (const auto& element : *it)
                slots.push_back(readSlot(element, layout.id));
        }
    }

    auto& connection = _database.connection();
    schema::ensurePosProductGridIndexes(connection);
    connection.transaction([&] {
        schema::posProductGridLayoutsTable().upsert(connection, layout);
        // Clearing the old slots first removes cells the snapshot no longer has: with 12 stored
        // and 10 in the snapshot, 10 remain. A snapshot without slots therefore leaves the grid
        // empty.
        schema::posProductGridSlotsTable().deleteWhere(connection, "\"layout_id\" = ?", layout.id);
        for (const auto& slot : slots)
            schema::posProductGridSlotsTable().insert(connection, slot);
    });
}

} // namespace venquil
