/*
 * Checks how a table definition made of field pointers turns into SQL, and how rows travel through
 * it and back. The Widget table serves the read and write tests, while three real schema tables
 * pin down the exact CREATE text. Whole rows write their fields as they are; a Companion carries a
 * chosen set of columns, and the rest keep their default or stored value. Each TableTest starts
 * with an empty widgets table in a database of its own.
 */
#include "core/database/schema/audit_tables.h"
#include "core/database/schema/runtime_tables.h"
#include "core/database/table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;

namespace table_test {

namespace {

// Covers text, integer, real, flag, optional and time fields. The defaulted comparison takes in
// each field, so one wrong column makes a round trip fail.
struct Widget {
    QString id;
    QString name;
    qint64 priceCents = 0;
    double quantity = 0;
    bool isWeightBased = false;
    std::optional<QString> note;
    QDateTime updatedAt;
    bool operator==(const Widget&) const = default;
};

// Built on the first call and then shared, so the returned reference stays valid for the whole
// run. The column order matters: tests below pick columns by position and compare the text and
// JSON forms field by field.
const db::Table<Widget>& widgetsTable() {
    using R = Widget;
    static const db::Table<R> table(
        "widgets", "widgets", "Widget",
        {
            db::col("id", &R::id),
            db::col("name", &R::name),
            db::col("priceCents", &R::priceCents, {.defaultSql = "0"}),
            db::col("quantity", &R::quantity),
            db::col("isWeightBased", &R::isWeightBased),
            db::col("note", &R::note, {.references = "notes (id)"}),
            db::col("updatedAt", &R::updatedAt, {.defaultSql = db::kCurrentUnixSeconds}),
        },
        {"id"});
    return table;
}

// Whole seconds, because the database stores no fractions. A sample with milliseconds would not
// equal the row read back.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

class TableTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    sql::Connection db{dir.filePath(QStringLiteral("t.sqlite"))};
    void SetUp() override { db.exec(widgetsTable().createTableSql()); }
    Widget sample() const { return {"w1", "Bitterballen", 650, 1.5, true, std::nullopt, at(1765790527)}; }
};

} // namespace

TEST(TableDefinition, SnakeCaseOfFieldNames) {
    // An underscore comes before each capital, while a digit stays with the word in front of it:
    // App2App becomes app2_app.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"createdAt", "created_at"},
        {"pinMspApp2AppPackage", "pin_msp_app2_app_package"},
        {"id", "id"},
        {"isWeightBased", "is_weight_based"},
    };
    for (const auto& [camel, snake] : cases)
        EXPECT_EQ(db::snakeCase(camel), snake) << camel;
}

TEST(TableDefinition, RegisteredTablesHaveTheirExactCreateText) {
    // The default for creation times, shared by the three expected texts. It is compared as
    // literal text, so a change in spacing or quoting fails as well.
    const std::string now = "DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";
    const std::vector<std::pair<const db::TableDef*, std::string>> cases = {
        {&schema::auditEventsTable(),
         "CREATE TABLE IF NOT EXISTS \"audit_events\" (\"id\" TEXT NOT NULL, \"type\" TEXT NOT NULL, "
         "\"occurred_at\" INTEGER NOT NULL, \"actor_id\" TEXT NULL, \"payload_json\" TEXT NOT NULL, "
         "\"created_at\" INTEGER NOT NULL " +
             now + ", PRIMARY KEY (\"id\"));"},
        {&schema::runtimeWritesTable(),
         "CREATE TABLE IF NOT EXISTS \"runtime_writes\" (\"id\" TEXT NOT NULL, \"aggregate_type\" TEXT NOT "
         "NULL, "
         "\"aggregate_id\" TEXT NOT NULL, \"payload_json\" TEXT NOT NULL, \"created_at\" INTEGER NOT NULL " +
             now + ", PRIMARY KEY (\"id\"));"},
        {&schema::commandExecutionsTable(),
         "CREATE TABLE IF NOT EXISTS \"command_executions\" (\"command_id\" TEXT NOT NULL, "
         "\"source_device_id\" TEXT NOT NULL, \"command_created_at\" INTEGER NOT NULL, \"status\" TEXT NOT "
         "NULL, "
         "\"error_code\" TEXT NULL, \"processed_at\" INTEGER NOT NULL " +
             now + ", PRIMARY KEY (\"command_id\"));"},
    };
    for (const auto& [table, expected] : cases)
        EXPECT_EQ(table->createTableSql(), expected) << table->sqlName();
}

TEST(TableDefinition, FlagsGetTheirCheckAndOptionsRenderInOrder) {
    // Positions follow the list in widgetsTable, counted from 0: 2 is priceCents, 3 quantity, 4
    // isWeightBased and 5 note. An optional field becomes NULL, the other types NOT NULL, and just
    // the bool gets a CHECK.
    const auto defs = widgetsTable().columnDefs();
    EXPECT_EQ(defs[4]->sqlDefinition(),
              "\"is_weight_based\" INTEGER NOT NULL CHECK (\"is_weight_based\" IN (0, 1))");
    EXPECT_EQ(defs[2]->sqlDefinition(), "\"price_cents\" INTEGER NOT NULL DEFAULT 0");
    EXPECT_EQ(defs[3]->sqlDefinition(), "\"quantity\" REAL NOT NULL");
    EXPECT_EQ(defs[5]->sqlDefinition(), "\"note\" TEXT NULL REFERENCES notes (id)");
}

TEST_F(TableTest, InsertAndSelectRoundTripTheRow) {
    widgetsTable().insert(db, sample());
    const auto rows = widgetsTable().select(db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front(), sample());
    EXPECT_EQ(widgetsTable().selectOne(db, "WHERE id = ?", QStringLiteral("nope")), std::nullopt);
}

TEST_F(TableTest, FlagCheckRefusesOtherValues) {
    // The two omitted columns that are NOT NULL have defaults, so the flag value 2 is the one
    // thing that can be refused here.
    EXPECT_THROW(db.exec("INSERT INTO widgets (id, name, quantity, is_weight_based) VALUES ('x', 'x', 1, 2)"),
                 sql::SqlError);
}

TEST_F(TableTest, CompanionInsertLeavesAbsentColumnsToTheirDefaults) {
    // priceCents, note and updatedAt are left unset. Name, quantity and the flag must be set, as
    // they are NOT NULL and have no default.
    db::Companion<Widget> c;
    c.set(&Widget::id, QStringLiteral("w2"))
        .set(&Widget::name, QStringLiteral("Friet"))
        .set(&Widget::quantity, 2.0);
    c.set(&Widget::isWeightBased, false);
    widgetsTable().insert(db, c);
    const auto row = widgetsTable().selectOne(db, "WHERE id = ?", QStringLiteral("w2"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->priceCents, 0);
    // The time comes from SQLite's clock and is cut to whole seconds, so it is compared with a
    // margin of 5 seconds in either direction.
    EXPECT_LE(std::abs(row->updatedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(TableTest, CompanionUpsertOverwritesOnlyPresentColumns) {
    widgetsTable().insert(db, sample());
    db::Companion<Widget> c;
    c.set(&Widget::id, QStringLiteral("w1")).set(&Widget::priceCents, qint64(700));
    // Quantity and the flag repeat the stored values, since a row without them could not be
    // inserted. note and updatedAt are absent and must keep what the first insert wrote; the
    // default time must not replace the stored one.
    c.set(&Widget::name, QStringLiteral("Bitterballen (8)")).set(&Widget::quantity, 1.5);
    c.set(&Widget::isWeightBased, true);
    widgetsTable().upsert(db, c);
    Widget expected = sample();
    expected.priceCents = 700;
    expected.name = QStringLiteral("Bitterballen (8)");
    EXPECT_EQ(widgetsTable().select(db), std::vector<Widget>{expected});
}

TEST_F(TableTest, RowUpsertAndUpdate) {
    widgetsTable().insert(db, sample());
    Widget changed = sample();
    changed.note = QStringLiteral("extra mosterd");
    widgetsTable().upsert(db, changed);
    EXPECT_EQ(widgetsTable().select(db), std::vector<Widget>{changed});

    db::Companion<Widget> patch;
    // Setting an empty optional is not the same as leaving the column out: it writes NULL and so
    // removes the note. The row then equals the sample again.
    patch.set(&Widget::note, std::optional<QString>());
    // update and deleteWhere return the number of rows they touched.
    EXPECT_EQ(widgetsTable().update(db, patch, "id = ?", QStringLiteral("w1")), 1);
    EXPECT_EQ(widgetsTable().select(db).front(), sample());
    EXPECT_EQ(widgetsTable().deleteWhere(db, "id = ?", QStringLiteral("w1")), 1);
    EXPECT_TRUE(widgetsTable().select(db).empty());
}

TEST_F(TableTest, TextAndJsonForms) {
    const Widget w = sample();
    EXPECT_EQ(widgetsTable().toText(w),
              QStringLiteral(
                  "Widget(id: w1, name: Bitterballen, priceCents: 650, quantity: 1.5, isWeightBased: true, "
                  "note: null, updatedAt: ") +
                  w.updatedAt.toString(Qt::ISODateWithMs) + QLatin1Char(')'));
    // JSON gives times in milliseconds, so the stored 1765790527 seconds appear as 1765790527000.
    // Both forms use the field names and not the snake case column names.
    EXPECT_EQ(widgetsTable().toJson(w).dump(),
              R"({"id":"w1","name":"Bitterballen","priceCents":650,"quantity":1.5,"isWeightBased":true,)"
              R"("note":null,"updatedAt":1765790527000})");
}

TEST_F(TableTest, TypedWritesNoteTheirTable) {
    widgetsTable().insert(db, sample());
    // The table reports its own name to the connection on a write; the test never calls noteWrite.
    EXPECT_TRUE(db.takeCommittedWrites() == std::set<QString>{QStringLiteral("widgets")});
}

} // namespace table_test
