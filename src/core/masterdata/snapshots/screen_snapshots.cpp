/*
 * Writes screen categories, product links and grid layouts as JSON objects, with the slots of a
 * layout nested inside it. A layout can be built from rows the caller already holds, or loaded by
 * id, which fetches the rows and then goes through the same builder. Both paths therefore give the
 * same shape and slot order.
 */
#include "core/masterdata/snapshots/screen_snapshots.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"

#include <algorithm>

namespace venquil {

namespace screen_snapshots_detail {

// One cell of the grid, nested under its layout's "slots". It names no layout id, since the
// enclosing object already does.
Json slotSnapshot(const schema::PosProductGridSlot& slot) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = slot.id;
    s["rowIndex"] = slot.rowIndex;
    s["columnIndex"] = slot.columnIndex;
    // A slot may stand without a product, and its key is then absent.
    whenSet(s, "productId", slot.productId);
    whenSet(s, "tileColorArgb", slot.tileColorArgb);
    s["tileKind"] = slot.tileKind;
    whenSet(s, "modifierPriceMode", slot.modifierPriceMode);
    whenSet(s, "modifierOverridePriceCents", slot.modifierOverridePriceCents);
    moment(s, "createdAt", slot.createdAt);
    moment(s, "updatedAt", slot.updatedAt);
    return s;
}

} // namespace screen_snapshots_detail

Json screenCategorySnapshot(const schema::ScreenCategory& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    whenSet(s, "locationId", r.locationId);
    s["name"] = r.name;
    whenSet(s, "tabColorArgb", r.tabColorArgb);
    s["sortOrder"] = r.sortOrder;
    s["isActive"] = r.isActive;
    whenSet(s, "parentId", r.parentId);
    moment(s, "createdAt", r.createdAt);
    moment(s, "updatedAt", r.updatedAt);
    return s;
}

Json productScreenCategoryLinkSnapshot(const schema::ProductScreenCategoryLink& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    // The link has no "id" key; masterdataSnapshotKey takes its entity id from here.
    s["productId"] = r.productId;
    s["categoryId"] = r.categoryId;
    s["sortOrder"] = r.sortOrder;
    moment(s, "createdAt", r.createdAt);
    return s;
}

// Takes the slots by value, so sorting them leaves the caller's own list untouched when it passes
// a copy.
Json screenLayoutSnapshot(const schema::PosProductGridLayout& l,
                          std::vector<schema::PosProductGridSlot> slots) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = l.id;
    s["tenantId"] = l.tenantId;
    s["locationId"] = l.locationId;
    whenSet(s, "categoryId", l.categoryId);
    whenSet(s, "revenueGroupId", l.revenueGroupId);
    s["viewportProfile"] = l.viewportProfile;
    s["columns"] = l.columns;
    s["rows"] = l.rows;
    whenSet(s, "name", l.name);
    s["isActive"] = l.isActive;
    moment(s, "createdAt", l.createdAt);
    moment(s, "updatedAt", l.updatedAt);
    // Slots at (1,0), (0,2) and (0,1) come out as (0,1), (0,2), (1,0). Being stable, the sort
    // keeps slots with an equal position in the order they came in.
    std::stable_sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) {
        return a.rowIndex != b.rowIndex ? a.rowIndex < b.rowIndex : a.columnIndex < b.columnIndex;
    });
    // Starting from an array makes a layout without slots write [] rather than null.
    Json list = Json::array();
    for (const auto& slot : slots)
        list.push_back(screen_snapshots_detail::slotSnapshot(slot));
    s["slots"] = std::move(list);
    return s;
}

// Runs two queries on the database's connection, the layout first, so an unknown id returns before
// any slot is read.
std::optional<Json> loadScreenLayoutSnapshot(AppDatabase& database, const QString& layoutId) {
    auto& connection = database.connection();
    const auto layout =
        schema::posProductGridLayoutsTable().selectOne(connection, "WHERE \"id\" = ?", layoutId);
    if (!layout)
        return std::nullopt;
    // The query already orders by row and column; the builder sorts again because it also accepts
    // slots from other callers.
    auto slots = schema::posProductGridSlotsTable().select(
        connection, "WHERE \"layout_id\" = ? ORDER BY \"row_index\" ASC, \"column_index\" ASC", layoutId);
    return screenLayoutSnapshot(*layout, std::move(slots));
}

} // namespace venquil
