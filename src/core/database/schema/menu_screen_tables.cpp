/*
 * Describes the tables behind the menu's screens and creates the indexes of the product grids.
 * Each table function returns one static descriptor, built at its first call, which pairs record
 * fields with columns, defaults and references. The index function works on the database itself
 * through the connection and needs the two grid tables to exist already. None of these records has
 * a deletedAt, so a row is either present or gone, with isActive as the softer switch where a
 * record has one.
 */
#include "core/database/schema/menu_screen_tables.h"

#include "core/diagnostics/pilot_diag.h"

namespace venquil::schema {

using db::col;

// isActive is a plain flag, while the three layout flags are optional and so have a third state,
// not set, that differs from 0; reading them as plain booleans would lose it. parentId points to
// another row of this same table but declares no reference, so a parent may turn out not to exist.
const db::Table<ScreenCategory>& screenCategoriesTable() {
    using R = ScreenCategory;
    static const db::Table<R> table("screenCategories", "screen_categories", "ScreenCategory",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("tabColorArgb", &R::tabColorArgb),
                                        col("sortOrder", &R::sortOrder),
                                        col("isActive", &R::isActive),
                                        col("isActiveCompact", &R::isActiveCompact),
                                        col("isActiveStandard", &R::isActiveStandard),
                                        col("isActiveWide", &R::isActiveWide),
                                        col("parentId", &R::parentId),
                                        col("recordNr", &R::recordNr, {.defaultSql = "0"}),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

// The key is product_id rather than an id of its own, which is what limits a product to one
// category. With a row for product P in category A, inserting P for category B breaks the key;
// moving P means updating or replacing its row.
const db::Table<ProductScreenCategoryLink>& productScreenCategoryLinksTable() {
    using R = ProductScreenCategoryLink;
    static const db::Table<R> table(
        "productScreenCategoryLinks", "product_screen_category_links", "ProductScreenCategoryLink",
        {
            col("productId", &R::productId, {.references = "products (id)"}),
            col("categoryId", &R::categoryId, {.references = "screen_categories (id)"}),
            col("sortOrder", &R::sortOrder),
            col("createdAt", &R::createdAt),
        },
        {"product_id"});
    return table;
}

// categoryId and revenueGroupId are both optional and declare no reference, so this definition
// accepts a layout with either, both or neither. A layout is active unless told otherwise, in SQL
// ("1") as in the record (true).
const db::Table<PosProductGridLayout>& posProductGridLayoutsTable() {
    using R = PosProductGridLayout;
    static const db::Table<R> table("posProductGridLayouts", "pos_product_grid_layouts",
                                    "PosProductGridLayout",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("categoryId", &R::categoryId),
                                        col("revenueGroupId", &R::revenueGroupId),
                                        col("viewportProfile", &R::viewportProfile),
                                        col("columns", &R::columns),
                                        col("rows", &R::rows),
                                        col("name", &R::name),
                                        col("isActive", &R::isActive, {.defaultSql = "1"}),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

// A slot needs its layout to exist, but productId is optional, so a cell can be stored without a
// product. The key is id; that a cell occurs once per layout is not expressed here but by the
// unique index created in ensurePosProductGridIndexes.
const db::Table<PosProductGridSlot>& posProductGridSlotsTable() {
    using R = PosProductGridSlot;
    static const db::Table<R> table(
        "posProductGridSlots", "pos_product_grid_slots", "PosProductGridSlot",
        {
            col("id", &R::id),
            col("layoutId", &R::layoutId, {.references = "pos_product_grid_layouts (id)"}),
            col("rowIndex", &R::rowIndex),
            col("columnIndex", &R::columnIndex),
            col("productId", &R::productId, {.references = "products (id)"}),
            col("tileColorArgb", &R::tileColorArgb),
            col("tileKind", &R::tileKind, {.defaultSql = "'sale_product'"}),
            col("modifierPriceMode", &R::modifierPriceMode),
            col("modifierOverridePriceCents", &R::modifierOverridePriceCents),
            col("createdAt", &R::createdAt),
            col("updatedAt", &R::updatedAt),
        },
        {"id"});
    return table;
}

// The kiosk's categories are a table of their own with no link to screen_categories, so a change
// to a sales screen tab does not reach them through this schema.
const db::Table<KioskScreenCategory>& kioskScreenCategoriesTable() {
    using R = KioskScreenCategory;
    static const db::Table<R> table("kioskScreenCategories", "kiosk_screen_categories", "KioskScreenCategory",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("imageUrl", &R::imageUrl),
                                        col("sortOrder", &R::sortOrder),
                                        col("isActive", &R::isActive),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

// Unlike the product links of the sales screen, the key is a separate id, so one product can be
// listed under several kiosk categories, each time with its own sortOrder. Neither id declares a
// reference, so a reader has to expect entries whose product or category is gone.
const db::Table<KioskScreenProduct>& kioskScreenProductsTable() {
    using R = KioskScreenProduct;
    static const db::Table<R> table("kioskScreenProducts", "kiosk_screen_products", "KioskScreenProduct",
                                    {
                                        col("id", &R::id),
                                        col("kioskCategoryId", &R::kioskCategoryId),
                                        col("productId", &R::productId),
                                        col("sortOrder", &R::sortOrder),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"id"});
    return table;
}

// IF NOT EXISTS makes a repeated call leave an existing index as it is. That also means a changed
// column list under the same name would not reach a database that already has the index.
void ensurePosProductGridIndexes(sql::Connection& connection) {
    // The column order suits look-ups that fix the tenant first, then location, screen format and
    // active state. This statement stands outside the try, so an error here goes to the caller and
    // the unique index is not attempted.
    connection.execute("CREATE INDEX IF NOT EXISTS \"idx_pos_product_grid_layouts_lookup\" ON "
                       "\"pos_product_grid_layouts\" (\"tenant_id\", \"location_id\", \"viewport_profile\", "
                       "\"is_active\")");
    // Creating a unique index fails when the table already breaks it, for instance with two slots
    // at row 0, column 1 of one layout. The error is logged and the function returns normally, so
    // until a later call succeeds the database does not refuse a second slot in a cell. The catch
    // takes every SqlError of this statement, not just duplicates; the logged text tells which it
    // was.
    try {
        connection.execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS \"idx_pos_product_grid_slots_layout_cell_unique\" ON "
            "\"pos_product_grid_slots\" (\"layout_id\", \"row_index\", \"column_index\")");
    } catch (const sql::SqlError& error) {
        // Cells stored twice by an older writer: the grids stay usable, the index waits for a clean table.
        vlog(QStringLiteral("[schema] idx_pos_product_grid_slots_layout_cell_unique not created: ") +
             QString::fromUtf8(error.what()));
    }
}

} // namespace venquil::schema
