/*
 * Guards the menu part of the database schema in two ways. Plain tests compare each table
 * definition with its expected CREATE statement and check its place in the menu registry and its
 * presence in the application's full list. Tests on a real database file then confirm that the
 * tables exist, that omitted columns receive their defaults and that bad flag values are refused.
 * One list of cases feeds the definition, registry and existence checks, so a new menu table has
 * to be added there first.
 */
#include "core/database/app_database.h"
#include "core/database/schema/app_schema.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/menu/menu_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace menu_schema_test {

using namespace venquil::menu_test;

namespace {

// One expected table: the definition under test, its registered position and the full text of its
// CREATE statement.
struct TableCase {
    // The address identifies the table when the registry is searched, so the schema functions must
    // hand out the same object on every call; a copy would never match.
    const db::TableDef* table;
    int position;
    // Compared as a whole string, so column order, spacing and the place of CHECK before DEFAULT
    // all count, not just the set of columns.
    std::string createSql;
};

// Each statement is split into raw literals that the compiler joins without adding anything, so
// the space at the end of a piece is part of the expected text. Flags are INTEGER columns limited
// to 0 and 1 by a CHECK. Most of the differences between similar tables are deliberate parts of
// the expectation: location_id may be null in tax_rates, for example, but not in
// pos_product_grid_layouts, and kiosk_screen_products names its category and product without
// REFERENCES.
std::vector<TableCase> tableCases() {
    return {
        {&schema::taxRatesTable(), 4,
         R"(CREATE TABLE IF NOT EXISTS "tax_rates" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("location_id" TEXT NULL, "name" TEXT NOT NULL, "rate_bps" INTEGER NOT NULL, )"
         R"("price_includes_tax" INTEGER NOT NULL CHECK ("price_includes_tax" IN (0, 1)) DEFAULT 1, )"
         R"("is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)), "record_nr" INTEGER NOT NULL DEFAULT 0, )"
         R"("version" INTEGER NOT NULL, "source" TEXT NOT NULL, "created_at" INTEGER NOT NULL, )"
         R"("updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id"));)"},
        {&schema::revenueGroupsTable(), 5,
         R"(CREATE TABLE IF NOT EXISTS "revenue_groups" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("location_id" TEXT NULL, "name" TEXT NOT NULL, "tab_color_argb" INTEGER NULL, )"
         R"("sort_order" INTEGER NOT NULL DEFAULT 0, "is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)), )"
         R"("record_nr" INTEGER NOT NULL DEFAULT 0, "version" INTEGER NOT NULL, "source" TEXT NOT NULL, )"
         R"("created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, )"
         R"(PRIMARY KEY ("id"));)"},
        {&schema::paymentMethodsTable(), 6,
         R"(CREATE TABLE IF NOT EXISTS "payment_methods" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("location_id" TEXT NULL, "name" TEXT NOT NULL, "is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)), )"
         R"("behavior" TEXT NOT NULL DEFAULT 'electronic', "change_drawer_payment_method_id" TEXT NULL, )"
         R"("is_built_in" INTEGER NOT NULL CHECK ("is_built_in" IN (0, 1)) DEFAULT 0, "drawer_label" TEXT NULL, )"
         R"("allow_negative" INTEGER NOT NULL CHECK ("allow_negative" IN (0, 1)) DEFAULT 0, )"
         R"("receipt_drawer_payment_method_id" TEXT NULL, )"
         R"("is_quick_checkout" INTEGER NOT NULL CHECK ("is_quick_checkout" IN (0, 1)) DEFAULT 0, )"
         R"("opens_cash_drawer" INTEGER NOT NULL CHECK ("opens_cash_drawer" IN (0, 1)) DEFAULT 0, )"
         R"("rounds_to_five_cents" INTEGER NOT NULL CHECK ("rounds_to_five_cents" IN (0, 1)) DEFAULT 0, )"
         R"("version" INTEGER NOT NULL, "source" TEXT NOT NULL, "created_at" INTEGER NOT NULL, )"
         R"("updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, PRIMARY KEY ("id"));)"},
        {&schema::productModifierLinksTable(), 23,
         R"(CREATE TABLE IF NOT EXISTS "product_modifier_links" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("parent_product_id" TEXT NOT NULL REFERENCES products (id), )"
         R"("modifier_product_id" TEXT NOT NULL REFERENCES products (id), "sort_order" INTEGER NOT NULL, )"
         R"("price_mode" TEXT NOT NULL, "override_price_cents" INTEGER NULL, )"
         R"("is_default" INTEGER NOT NULL CHECK ("is_default" IN (0, 1)) DEFAULT 0, "max_quantity" INTEGER NULL, )"
         R"("created_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)"},
        {&schema::productPromptGroupsTable(), 24,
         R"(CREATE TABLE IF NOT EXISTS "product_prompt_groups" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("name" TEXT NOT NULL, "prompt_type" TEXT NOT NULL, "min_choices" INTEGER NOT NULL, )"
         R"("max_choices" INTEGER NOT NULL, "is_required" INTEGER NOT NULL CHECK ("is_required" IN (0, 1)), )"
         R"("is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)), "channel" TEXT NOT NULL DEFAULT 'both', )"
         R"("record_nr" INTEGER NOT NULL DEFAULT 0, "version" INTEGER NOT NULL, "source" TEXT NOT NULL, )"
         R"("created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, )"
         R"(PRIMARY KEY ("id"));)"},
        {&schema::productPromptOptionsTable(), 25,
         R"(CREATE TABLE IF NOT EXISTS "product_prompt_options" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("prompt_group_id" TEXT NOT NULL REFERENCES product_prompt_groups (id), "name" TEXT NOT NULL, )"
         R"("price_delta_cents" INTEGER NOT NULL, "price_mode" TEXT NOT NULL DEFAULT 'override_price', )"
         R"("override_price_cents" INTEGER NULL, "online_price_cents" INTEGER NULL, )"
         R"("kiosk_price_cents" INTEGER NULL, "sort_order" INTEGER NOT NULL, )"
         R"("is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)), "created_at" INTEGER NOT NULL, )"
         R"("deleted_at" INTEGER NULL, "updated_at" INTEGER NULL, )"
         R"("linked_modifier_product_id" TEXT NULL REFERENCES products (id), PRIMARY KEY ("id"));)"},
        {&schema::productPromptLinksTable(), 26,
         R"(CREATE TABLE IF NOT EXISTS "product_prompt_links" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("product_id" TEXT NOT NULL REFERENCES products (id), )"
         R"("prompt_group_id" TEXT NOT NULL REFERENCES product_prompt_groups (id), "sort_order" INTEGER NOT NULL, )"
         R"("created_at" INTEGER NOT NULL, "channels" TEXT NULL, "updated_at" INTEGER NULL, )"
         R"("deleted_at" INTEGER NULL, PRIMARY KEY ("id"));)"},
        {&schema::screenCategoriesTable(), 45,
         R"(CREATE TABLE IF NOT EXISTS "screen_categories" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("location_id" TEXT NULL, "name" TEXT NOT NULL, "tab_color_argb" INTEGER NULL, )"
         R"("sort_order" INTEGER NOT NULL, "is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)), )"
         R"("is_active_compact" INTEGER NULL CHECK ("is_active_compact" IN (0, 1)), )"
         R"("is_active_standard" INTEGER NULL CHECK ("is_active_standard" IN (0, 1)), )"
         R"("is_active_wide" INTEGER NULL CHECK ("is_active_wide" IN (0, 1)), "parent_id" TEXT NULL, )"
         R"("record_nr" INTEGER NOT NULL DEFAULT 0, "created_at" INTEGER NOT NULL, )"
         R"("updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)"},
        {&schema::productScreenCategoryLinksTable(), 46,
         R"(CREATE TABLE IF NOT EXISTS "product_screen_category_links" )"
         R"(("product_id" TEXT NOT NULL REFERENCES products (id), )"
         R"("category_id" TEXT NOT NULL REFERENCES screen_categories (id), "sort_order" INTEGER NOT NULL, )"
         R"("created_at" INTEGER NOT NULL, PRIMARY KEY ("product_id"));)"},
        {&schema::kioskScreenCategoriesTable(), 47,
         R"(CREATE TABLE IF NOT EXISTS "kiosk_screen_categories" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("location_id" TEXT NULL, "name" TEXT NOT NULL, "image_url" TEXT NULL, "sort_order" INTEGER NOT NULL, )"
         R"("is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)), "created_at" INTEGER NOT NULL, )"
         R"("updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)"},
        {&schema::kioskScreenProductsTable(), 48,
         R"(CREATE TABLE IF NOT EXISTS "kiosk_screen_products" ("id" TEXT NOT NULL, )"
         R"("kiosk_category_id" TEXT NOT NULL, "product_id" TEXT NOT NULL, "sort_order" INTEGER NOT NULL, )"
         R"("created_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)"},
        {&schema::posProductGridLayoutsTable(), 49,
         R"(CREATE TABLE IF NOT EXISTS "pos_product_grid_layouts" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("location_id" TEXT NOT NULL, "category_id" TEXT NULL, "revenue_group_id" TEXT NULL, )"
         R"("viewport_profile" TEXT NOT NULL, "columns" INTEGER NOT NULL, "rows" INTEGER NOT NULL, )"
         R"("name" TEXT NULL, "is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)) DEFAULT 1, )"
         R"("created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)"},
        {&schema::posProductGridSlotsTable(), 50,
         R"(CREATE TABLE IF NOT EXISTS "pos_product_grid_slots" ("id" TEXT NOT NULL, )"
         R"("layout_id" TEXT NOT NULL REFERENCES pos_product_grid_layouts (id), "row_index" INTEGER NOT NULL, )"
         R"("column_index" INTEGER NOT NULL, "product_id" TEXT NULL REFERENCES products (id), )"
         R"("tile_color_argb" INTEGER NULL, "tile_kind" TEXT NOT NULL DEFAULT 'sale_product', )"
         R"("modifier_price_mode" TEXT NULL, "modifier_override_price_cents" INTEGER NULL, )"
         R"("created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)"},
        {&schema::printCategoriesTable(), 65,
         R"(CREATE TABLE IF NOT EXISTS "print_categories" ("id" TEXT NOT NULL, "tenant_id" TEXT NOT NULL, )"
         R"("location_id" TEXT NULL, "name" TEXT NOT NULL, "sort_order" INTEGER NOT NULL DEFAULT 0, )"
         R"("print_enabled" INTEGER NOT NULL CHECK ("print_enabled" IN (0, 1)) DEFAULT 1, )"
         R"("within_category_sort" TEXT NOT NULL DEFAULT 'tap_order', "printer_role_keys_json" TEXT NULL, )"
         R"("kds_screen_keys_json" TEXT NULL, "record_nr" INTEGER NOT NULL DEFAULT 0, )"
         R"("created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, )"
         R"(PRIMARY KEY ("id"));)"},
        {&schema::productPrintRoutingTable(), 66,
         R"(CREATE TABLE IF NOT EXISTS "product_print_routing" ("product_id" TEXT NOT NULL, )"
         R"("print_category_id" TEXT NULL, "printer_role_keys_json" TEXT NULL, "updated_at" INTEGER NOT NULL, )"
         R"(PRIMARY KEY ("product_id"));)"},
    };
}

} // namespace

TEST(MenuSchema, EveryTableHasItsExactColumnsDefaultsAndChecks) {
    // The table name is added to the failure text because the loop goes on after a mismatch and
    // can report several tables in one run.
    for (const auto& c : tableCases())
        EXPECT_EQ(c.table->createTableSql(), c.createSql) << c.table->sqlName();
}

TEST(MenuSchema, TablesSitAtTheirRegistryPositions) {
    const auto registered = schema::menuSchemaTables();
    const auto cases = tableCases();
    // Equal sizes close the gap left by the loop below, which only looks up the expected tables: a
    // table registered without a case here would otherwise go unnoticed. Both lists must therefore
    // grow together.
    ASSERT_EQ(registered.size(), cases.size());
    for (const auto& c : cases) {
        // The search goes by address and not by index, because the expected positions have gaps,
        // such as 6 followed by 23, and are not indexes into this list.
        const auto it = std::find_if(registered.begin(), registered.end(),
                                     [&](const auto& r) { return r.table == c.table; });
        // Has to stop the test on failure, since the next line dereferences the iterator.
        ASSERT_NE(it, registered.end()) << c.table->sqlName();
        EXPECT_EQ(it->position, c.position) << c.table->sqlName();
    }
    // Being in the menu list is not enough for a table; it must also appear among the
    // application's schema entities. Presence alone is checked here, not the index.
    const auto& registry = AppDatabase::allSchemaEntities();
    for (const auto& c : cases)
        EXPECT_NE(std::find(registry.begin(), registry.end(), c.table), registry.end()) << c.table->sqlName();
}

// GoogleTest does not allow TEST and TEST_F under one suite name, so the tests that need a
// database get a fixture name of their own next to the plain MenuSchema suite.
class MenuSchemaFile : public MenuStoreTest {};

TEST_F(MenuSchemaFile, ANewDatabaseFileHasEveryMenuTable) {
    for (const auto& c : tableCases()) {
        // SQLite lists its tables in sqlite_master, so a missing table gives no row and an empty
        // optional. This looks at the file itself, where the tests above look only at the
        // definitions in memory.
        const auto found = textAt("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?",
                                  QString::fromStdString(c.table->sqlName()));
        EXPECT_TRUE(found.has_value()) << c.table->sqlName();
    }
}

TEST_F(MenuSchemaFile, DefaultsApplyAndFlagChecksRefuseOtherValues) {
    // The inserts in this test name the required columns and leave out those with a default, so
    // the reads after them show what the database filled in. The rows also have to stay for the
    // refused updates at the end.
    exec("INSERT INTO tax_rates (id, tenant_id, name, rate_bps, is_active, version, source, created_at, "
         "updated_at) VALUES ('t', 'ten', 'Hoog', 2100, 1, 1, 'local', 1, 1)");
    EXPECT_EQ(intAt("SELECT price_includes_tax FROM tax_rates WHERE id = ?", "t"), 1);
    EXPECT_EQ(intAt("SELECT record_nr FROM tax_rates WHERE id = ?", "t"), 0);

    exec("INSERT INTO payment_methods (id, tenant_id, name, is_active, version, source, created_at, "
         "updated_at) VALUES ('p', 'ten', 'Pin', 1, 1, 'local', 1, 1)");
    EXPECT_EQ(textAt("SELECT behavior FROM payment_methods WHERE id = ?", "p"), QStringLiteral("electronic"));
    // Adding the flags is a full check: the CHECK limits each one to 0 or 1, so none can be
    // negative and offset another, and a sum of 0 means that all five are 0.
    EXPECT_EQ(intAt("SELECT is_built_in + allow_negative + is_quick_checkout + opens_cash_drawer + "
                    "rounds_to_five_cents FROM payment_methods WHERE id = ?",
                    "p"),
              0);

    exec("INSERT INTO print_categories (id, tenant_id, name, created_at, updated_at) VALUES ('c', 'ten', "
         "'Keuken', 1, 1)");
    // Three defaults in one read: tap_order, then sort order 0, then print_enabled 1, joined to
    // tap_order01.
    EXPECT_EQ(textAt("SELECT within_category_sort || sort_order || print_enabled FROM print_categories "
                     "WHERE id = ?",
                     "c"),
              QStringLiteral("tap_order01"));

    exec("INSERT INTO product_prompt_groups (id, tenant_id, name, prompt_type, min_choices, max_choices, "
         "is_required, is_active, version, source, created_at, updated_at) VALUES ('g', 'ten', 'Saus', "
         "'single_choice', 0, 1, 0, 1, 1, 'local', 1, 1)");
    EXPECT_EQ(textAt("SELECT channel || record_nr FROM product_prompt_groups WHERE id = ?", "g"),
              QStringLiteral("both0"));

    // location_id is given as an empty text because the column is NOT NULL and has no default;
    // leaving it out would fail. The same insert with NULL is among the refused statements below.
    exec("INSERT INTO pos_product_grid_layouts (id, tenant_id, location_id, viewport_profile, columns, rows, "
         "created_at, updated_at) VALUES ('l', 'ten', '', 'phone', 4, 5, 1, 1)");
    EXPECT_EQ(intAt("SELECT is_active FROM pos_product_grid_layouts WHERE id = ?", "l"), 1);
    // No layout has this id, and the insert still succeeds: the REFERENCES clause is declared but
    // not enforced on this connection. Code that deletes or replaces layouts cannot count on the
    // database to catch orphaned slots.
    exec("INSERT INTO pos_product_grid_slots (id, layout_id, row_index, column_index, created_at, "
         "updated_at) VALUES ('s', 'missing-layout', 0, 0, 1, 1)");
    EXPECT_EQ(textAt("SELECT tile_kind FROM pos_product_grid_slots WHERE id = ?", "s"),
              QStringLiteral("sale_product"));

    // The updates depend on the rows inserted above, since SQLite evaluates a CHECK per changed
    // row and an UPDATE on an empty table would succeed without testing anything. The values lie
    // on both sides of the allowed pair, from -1 to 5. The last insert covers a nullable flag:
    // is_active_wide may be null, but 2 is refused.
    const std::vector<std::string> refused = {
        "UPDATE tax_rates SET is_active = 2",
        "UPDATE tax_rates SET price_includes_tax = -1",
        "UPDATE payment_methods SET rounds_to_five_cents = 5",
        "UPDATE print_categories SET print_enabled = 3",
        "UPDATE product_prompt_groups SET is_required = 2",
        "INSERT INTO pos_product_grid_layouts (id, tenant_id, location_id, viewport_profile, columns, rows, "
        "created_at, updated_at) VALUES ('l2', 'ten', NULL, 'phone', 4, 5, 1, 1)",
        "INSERT INTO screen_categories (id, tenant_id, name, sort_order, is_active, is_active_wide, "
        "created_at, "
        "updated_at) VALUES ('sc', 'ten', 'Bier', 0, 1, 2, 1, 1)",
    };
    // Each statement runs as a job of its own, and a refused one changes no row, so the later
    // statements still find the data they need.
    for (const auto& statement : refused)
        EXPECT_THROW(exec(statement), sql::SqlError) << statement;
}

} // namespace menu_schema_test
