/*
 * Checks the kitchen tables against a real SQLite database: column layout, defaults, a boolean
 * constraint, repeatable index creation, and the text and JSON forms of rows. Each test that needs
 * a database makes its own TempAppDatabase and does its SQL inside the function passed to run,
 * which can also hand a row back for checks afterwards. Rows go in through a companion or raw SQL
 * and come back through the typed table objects, so the checks cover both the schema and the row
 * mapping.
 */
#include "core/database/app_database.h"
#include "core/database/schema/kitchen_tables.h"
#include "core/database/sql/sql_error.h"
#include "support/temp_database.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kitchen_tables_test {

using namespace venquil::schema;
using venquil::testing::TempAppDatabase;

namespace {

std::vector<std::string> columnsOf(sql::Connection& c, const std::string& table) {
    sql::Statement st = c.prepare("PRAGMA table_info(" + table + ")");
    std::vector<std::string> names;
    while (st.step())
        names.push_back(st.readText(1).toStdString());
    return names;
}

} // namespace

TEST(KitchenTablesTest, TablesHaveTheirColumnsInOrder) {
    TempAppDatabase db;
    struct Case {
        std::string table;
        std::size_t count;
        std::string first;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"kitchen_orders", 15, "kitchen_order_id", "served_at"},
        {"kitchen_lines", 23, "kitchen_line_id", "updated_at"},
        {"kitchen_events", 12, "event_id", "occurred_at"},
        {"kds_local_settings", 26, "id", "icr_kp_categories_json"},
        {"kds_stations", 5, "id", "is_active"},
        {"kds_routing_rules", 7, "id", "display_name"},
    };
    db.run([&](AppDatabase& d) {
        for (const auto& c : cases) {
            const auto names = columnsOf(d.connection(), c.table);
            // This must be an ASSERT, since front() and back() on an empty vector are undefined.
            // It leaves only the lambda, so a wrong count also skips the remaining tables and the
            // kitchen_lines checks below.
            ASSERT_EQ(names.size(), c.count) << c.table;
            EXPECT_EQ(names.front(), c.first) << c.table;
            EXPECT_EQ(names.back(), c.last) << c.table;
        }
        const auto lines = columnsOf(d.connection(), "kitchen_lines");
        // Positions count from zero, so these pin the ninth and eleventh columns. Swapping columns
        // in the middle would pass the count, first and last checks above.
        EXPECT_EQ(lines[8], "modifiers_json");
        EXPECT_EQ(lines[10], "split_origin");
    });
}

TEST(KitchenTablesTest, LineWithoutModifiersHoldsEmptyArrayAndTimesDropMilliseconds) {
    TempAppDatabase db;
    // The value is 12:00:00.789, and the row must read back as 12:00:00.000, because the table
    // keeps whole seconds.
    const QDateTime at = kitchen_testing::baseTime().addMSecs(789);
    const auto row = db.run([&](AppDatabase& d) {
        KitchenLinesCompanion c;
        c.set(&KitchenLineRow::kitchenLineId, QStringLiteral("l1"))
            .set(&KitchenLineRow::kitchenOrderId, QStringLiteral("o1"))
            .set(&KitchenLineRow::productName, QStringLiteral("Friet"))
            .set(&KitchenLineRow::quantity, 2)
            .set(&KitchenLineRow::stationId, QStringLiteral("default"))
            .set(&KitchenLineRow::courseNumber, 0)
            .set(&KitchenLineRow::status, QStringLiteral("pending"))
            .set(&KitchenLineRow::createdAt, at)
            .set(&KitchenLineRow::updatedAt, at);
        // The companion leaves modifiersJson, cancelled and preparedQuantity unset, so the values
        // checked below come from defaults and not from this test.
        kitchenLinesTable().insert(d.connection(), c);
        return kitchenLinesTable().selectOne(d.connection(), "WHERE kitchen_line_id = ?",
                                             QStringLiteral("l1"));
    });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->modifiersJson, "[]");
    EXPECT_FALSE(row->cancelled);
    EXPECT_EQ(row->preparedQuantity, 0);
    EXPECT_EQ(row->createdAt, kitchen_testing::baseTime());
    // QDateTime equality compares the instant only, so a UTC value would pass the line above. The
    // time spec needs its own check.
    EXPECT_EQ(row->createdAt.timeSpec(), Qt::LocalTime);
}

TEST(KitchenTablesTest, BooleanCheckRefusesOtherValues) {
    TempAppDatabase db;
    EXPECT_THROW(db.run([](AppDatabase& d) {
        // The 2 is the value for cancelled. SQLite has no boolean type and would store 2 in an
        // integer column, so only a constraint in the table can refuse it.
        d.connection().execute(
            "INSERT INTO kitchen_lines (kitchen_line_id, kitchen_order_id, product_name, quantity, "
            "station_id, course_number, status, cancelled, created_at, updated_at) "
            "VALUES ('l1', 'o1', 'x', 1, 'default', 0, 'pending', 2, 0, 0)");
    }),
                 sql::SqlError);
}

TEST(KitchenTablesTest, IndexCreationTwiceLeavesTheSchemaUnchanged) {
    TempAppDatabase db;
    auto schemaText = [](sql::Connection& c) {
        // SQLite keeps a NULL sql text for the indexes it makes itself, hence the IFNULL. Sorting
        // by name keeps the comparison free of creation order.
        sql::Statement st = c.prepare("SELECT type, name, IFNULL(sql, '') FROM sqlite_master ORDER BY name");
        QStringList rows;
        while (st.step())
            rows.push_back(st.readText(0) + "|" + st.readText(1) + "|" + st.readText(2));
        return rows;
    };
    db.run([&](AppDatabase& d) {
        for (const auto& statement : kitchenIndexStatements())
            d.connection().exec(statement);
        // The snapshot is taken after a first full pass, so the test holds whether or not the
        // database already had these indexes. The second pass must neither fail nor change an
        // entry.
        const QStringList once = schemaText(d.connection());
        for (const auto& statement : kitchenIndexStatements())
            d.connection().exec(statement);
        EXPECT_EQ(schemaText(d.connection()), once);
        EXPECT_TRUE(once.join("\n").contains("idx_kitchen_events_source_unique"));
    });
}

TEST(KitchenTablesTest, SettingsRowDefaultsAndMaskedSocketCode) {
    TempAppDatabase db;
    const auto row = db.run([](AppDatabase& d) {
        d.connection().exec("INSERT INTO kds_local_settings DEFAULT VALUES");
        return kdsLocalSettingsTable().selectOne(d.connection(), "WHERE id = 1");
    });
    ASSERT_TRUE(row);
    // Defaults live in two places, the table definition and the KdsLocalSetting struct. This
    // comparison keeps them equal, so a default changed in one must be changed in the other.
    EXPECT_EQ(*row, KdsLocalSetting{});

    KdsLocalSetting secret;
    secret.icrSocketCode = QStringLiteral("geheim123");
    const QString text = kdsLocalSettingsTable().toText(secret);
    EXPECT_TRUE(text.startsWith("KdsLocalSetting(id: 1, listenPort: 9100, "));
    EXPECT_FALSE(text.contains("geheim123"));
    EXPECT_TRUE(text.contains("icrSocketCode: ***"));
    const Json json = kdsLocalSettingsTable().toJson(secret);
    EXPECT_EQ(json["icrSocketCode"], "***");
    EXPECT_EQ(json["soundEnabled"], true);
    // An unset code stays null and is not masked, so a reader of the JSON can tell "not set" from
    // "set but hidden".
    EXPECT_TRUE(kdsLocalSettingsTable().toJson(KdsLocalSetting{})["icrSocketCode"].is_null());
}

TEST(KitchenTablesTest, RowTextAndJsonForms) {
    KdsStationRow station{
        .id = "s1", .name = "Grill", .colorArgb = 0xFFFF0000, .sortOrder = 2, .isActive = true};
    // 0xFFFF0000 is 4294901760, above the signed 32-bit maximum of 2147483647. A narrower colour
    // field would print a negative number here.
    EXPECT_EQ(kdsStationsTable().toText(station),
              "KdsStationRow(id: s1, name: Grill, colorArgb: 4294901760, sortOrder: 2, isActive: true)");
    KitchenEventRow event;
    event.eventId = "e1";
    event.occurredAt = QDateTime::fromSecsSinceEpoch(1700000000);
    const Json json = kitchenEventsTable().toJson(event);
    // JSON times are in milliseconds: 1700000000 seconds becomes 1700000000000.
    EXPECT_EQ(json["occurredAt"], 1700000000000LL);
    EXPECT_TRUE(json["kitchenOrderId"].is_null());
}

} // namespace kitchen_tables_test
