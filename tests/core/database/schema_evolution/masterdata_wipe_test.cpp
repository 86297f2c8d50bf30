/*
 * Runs the master data wipe and the table section listing of AppDatabase against temporary
 * databases. Both wipe tests call fill first, because only a table that holds a row can show that
 * it was emptied, kept or restored. One test then compares the two table lists after a successful
 * wipe, and the other makes a delete fail and expects the first list untouched. The section test
 * inserts its own rows and checks filter and order together.
 */
#include "schema_files.h"

#include "core/database/migration/schema_zelfherstel.h"
#include "core/database/schema/floor_tables.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace masterdata_wipe_test {

using namespace venquil::testing;

namespace {

// Both wipe tests walk this list, so a table that joins the wipe belongs here. print_categories is
// the twentieth entry, the one the failure test blocks.
const std::vector<std::string> kWiped = {
    "masterdata_changelog",
    "masterdata_conflicts",
    "runtime_writes",
    "tax_rates",
    "revenue_groups",
    "payment_methods",
    "products",
    "product_prices",
    "product_barcodes",
    "product_modifier_links",
    "product_prompt_groups",
    "product_prompt_options",
    "product_prompt_links",
    "screen_categories",
    "product_screen_category_links",
    "pos_product_grid_layouts",
    "pos_product_grid_slots",
    "local_users",
    "local_pos_roles",
    "print_categories",
    "product_print_routing",
    "print_targets",
    "tables",
    "table_sections",
    "local_receipt_config",
};

const std::vector<std::string> kKept = {
    "allergens",
    "product_allergens",
    "product_availability",
    "suppliers",
    "kiosk_screen_categories",
    "kiosk_screen_products",
    "customers",
    "print_routing_settings",
    "sales",
    "orders",
    "cash_drawer_sessions",
    "kitchen_orders",
    "pos_local_kv",
    "audit_events",
};

// Every table of both lists holds a row; a table this build does not register yet gets a stand-in.
void fill(AppDatabase& d) {
    auto& c = d.connection();
    for (const auto& list : {kWiped, kKept})
        for (const auto& table : list) {
            // No columns means the file has no such table.
            if (kolommenVan(c, table).empty())
                c.exec(standInTable(table).createTableSql());
            ASSERT_TRUE(insertFillerRow(c, table, QString::fromStdString("w-" + table))) << table;
        }
}

} // namespace

TEST(MasterdataWipe, EmptiesTheMasterDataTablesOnlyInOneTransaction) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        fill(d);
        d.wipeMasterdataForSatelliteJoin();
        for (const auto& table : kWiped)
            EXPECT_EQ(rowCount(d.connection(), table), 0) << table;
        // At least one rather than exactly one: pos_local_kv, for instance, already holds the
        // schema version record before fill adds its row.
        for (const auto& table : kKept)
            EXPECT_GE(rowCount(d.connection(), table), 1) << table;
    });
}

TEST(MasterdataWipe, AFailureOnTheTwentiethTableLeavesAllAsTheyWere) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        fill(d);
        // A SQLite delete trigger fires per row, so it needs the row from fill to refuse anything.
        // RAISE(ABORT) undoes only the failing statement; rows deleted earlier come back only if
        // the wipe rolls back its whole transaction.
        d.connection().exec("CREATE TRIGGER refuse BEFORE DELETE ON print_categories BEGIN SELECT "
                            "RAISE(ABORT, 'refused'); END");
        EXPECT_THROW(d.wipeMasterdataForSatelliteJoin(), sql::SqlError);
        for (const auto& table : kWiped)
            EXPECT_EQ(rowCount(d.connection(), table), 1) << table;
    });
}

TEST(TableSections, ListsTheTenantsLiveSectionsBySortOrderThenName) {
    TempAppDatabase temp;
    const auto sections = temp.run([](AppDatabase& d) {
        struct Row {
            const char* id;
            const char* tenant;
            const char* name;
            qint64 sortOrder;
            bool active;
            bool deleted;
        };
        // The three rows that must be left out have sort order 0, so a missing filter would put
        // them in front. A and C tie on 1 and are inserted in reverse, which leaves the name to
        // decide.
        const std::vector<Row> rows = {
            {"b", "t1", "B", 2, true, false},     {"c", "t1", "C", 1, true, false},
            {"a", "t1", "A", 1, true, false},     {"gone", "t1", "0", 0, true, true},
            {"idle", "t1", "0", 0, false, false}, {"other", "t2", "0", 0, true, false},
        };
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);
        for (const auto& r : rows) {
            schema::FloorTableSection s;
            s.id = r.id;
            s.tenantId = r.tenant;
            s.name = r.name;
            s.sortOrder = r.sortOrder;
            s.isActive = r.active;
            s.isDefault = std::string(r.id) == "a";
            s.planWidth = 1000;
            s.createdAt = at;
            s.updatedAt = at;
            if (r.deleted)
                s.deletedAt = at;
            schema::floorTableSectionsTable().insert(d.connection(), s);
        }
        return d.listTableSections("t1");
    });
    // No row above sets 800, so it comes from a default, while 1000 is the planWidth that was
    // stored.
    const std::vector<TableSectionListing> expected = {
        {"a", true, "A", 800, 1000, 1}, {"c", false, "C", 800, 1000, 1}, {"b", false, "B", 800, 1000, 2}};
    EXPECT_EQ(sections, expected);
    EXPECT_TRUE(temp.run([](AppDatabase& d) { return d.listTableSections("t9"); }).empty());
}

} // namespace masterdata_wipe_test
