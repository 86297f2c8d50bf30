#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/database/table.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace venquil;

namespace outbox_tables_test {

using venquil::testing::TempAppDatabase;

namespace {

// One column as SQLite reports it. The default is kept as the SQL text of its expression, so a
// numeric default of zero is the string "0", and a column without a default has an empty optional.
struct ColumnInfo {
    std::string name;
    std::string type;
    bool notNull = false;
    std::optional<std::string> defaultValue;
    // Zero for a column outside the primary key, otherwise its place in the key counted from 1.
    int primaryKey = 0;
    bool operator==(const ColumnInfo&) const = default;
};

// GoogleTest picks this operator up to print a mismatch readably, for example "attempts INTEGER
// NOT NULL default 0 pk 0", where it would otherwise dump raw bytes.
std::ostream& operator<<(std::ostream& out, const ColumnInfo& c) {
    return out << c.name << " " << c.type << (c.notNull ? " NOT NULL" : " NULL") << " default "
               << c.defaultValue.value_or("-") << " pk " << c.primaryKey;
}

std::vector<ColumnInfo> columnsOf(TempAppDatabase& db, const QString& table) {
    return db.run([table](AppDatabase& d) {
        auto st = d.connection().prepare(
            "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
        st.bindAll(table);
        std::vector<ColumnInfo> columns;
        while (st.step())
            columns.push_back({st.readText(0).toStdString(), st.readText(1).toStdString(),
                               st.readInt64(2) != 0,
                               st.isNull(3) ? std::nullopt : std::optional(st.readText(3).toStdString()),
                               static_cast<int>(st.readInt64(4))});
        return columns;
    });
}

} // namespace

TEST(OutboxStoreTablesTest, NewDatabaseHasTheTablesWithTheirColumns) {
    struct Case {
        QString table;
        std::vector<ColumnInfo> columns;
    };
    // The vectors are compared element by element, so columns must be listed in table order, not
    // just be present. The fields are name, type, not-null, default and key position.
    const std::vector<Case> cases = {
        {QStringLiteral("email_delivery_journal"),
         {{"id", "TEXT", true, {}, 1},
          {"provider", "TEXT", true, {}, 0},
          {"purpose", "TEXT", true, {}, 0},
          {"reference_id", "TEXT", true, {}, 0},
          {"print_document_id", "TEXT", false, {}, 0},
          {"to_address", "TEXT", true, {}, 0},
          {"subject", "TEXT", true, {}, 0},
          {"status", "TEXT", true, {}, 0},
          {"attempts", "INTEGER", true, {}, 0},
          {"last_error", "TEXT", false, {}, 0},
          {"external_message_id", "TEXT", false, {}, 0},
          {"created_at", "INTEGER", true, {}, 0},
          {"updated_at", "INTEGER", true, {}, 0}}},
        {QStringLiteral("sync_event_outbox"),
         {{"id", "TEXT", true, {}, 1},
          {"event_id", "TEXT", true, {}, 0},
          {"idempotency_key", "TEXT", true, {}, 0},
          {"tenant_id", "TEXT", true, {}, 0},
          {"location_id", "TEXT", true, {}, 0},
          {"device_id", "TEXT", true, {}, 0},
          {"event_type", "TEXT", true, {}, 0},
          {"event_version", "INTEGER", true, {}, 0},
          {"payload_json", "TEXT", true, {}, 0},
          {"occurred_at", "INTEGER", true, {}, 0},
          {"sync_status", "TEXT", true, {}, 0},
          {"retry_count", "INTEGER", true, "0", 0},
          {"last_attempt_at", "INTEGER", false, {}, 0},
          {"last_error", "TEXT", false, {}, 0}}},
        {QStringLiteral("hub_receipt_outbox"),
         {{"sale_id", "TEXT", true, {}, 1},
          {"payload_json", "TEXT", true, {}, 0},
          {"created_at", "INTEGER", true, {}, 0},
          {"attempts", "INTEGER", true, "0", 0},
          {"last_error", "TEXT", false, {}, 0}}},
    };
    TempAppDatabase db;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_EQ(columnsOf(db, c.table), c.columns);
    }
}

TEST(OutboxStoreTablesTest, TablesStandAtTheirRegistryPositions) {
    const auto& tables = AppDatabase::allSchemaEntities();
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {54, "email_delivery_journal"}, {55, "sync_event_outbox"}, {56, "hub_receipt_outbox"}};
    // Positions count from 1, so 54 is read at index 53. The size check before it has to stop the
    // test, as the index would otherwise run past the end.
    for (const auto& [position, name] : cases) {
        ASSERT_GE(tables.size(), position);
        EXPECT_EQ(tables[position - 1]->sqlName(), name);
    }
}

TEST(OutboxStoreTablesTest, OutboxStoreCreatesItsIndexes) {
    TempAppDatabase db;
    // The answer is not used. The call puts the repository to work on this database before its
    // indexes are listed.
    db.run([](AppDatabase& d) { SyncEventOutboxRepository(d).existsForIdempotencyKey(QStringLiteral("k")); });
    const auto indexes = db.run([](AppDatabase& d) {
        // Origin 'c' keeps the indexes made by CREATE INDEX and leaves out those SQLite adds
        // itself for primary keys and unique constraints. The word unique is a keyword and is
        // quoted for that reason.
        auto st = d.connection().prepare(
            "SELECT name, \"unique\" FROM pragma_index_list('sync_event_outbox') WHERE origin = 'c'");
        std::map<std::string, bool> found;
        while (st.step())
            found[st.readText(0).toStdString()] = st.readInt64(1) != 0;
        return found;
    });
    // With the two of the diagnostics' reads (the last delivery, the last error).
    const std::map<std::string, bool> expected = {{"idx_sync_event_outbox_idempotency", true},
                                                  {"idx_sync_event_outbox_status", false},
                                                  {"idx_sync_event_outbox_attempt", false},
                                                  {"idx_sync_event_outbox_last_error", false}};
    EXPECT_EQ(indexes, expected);
    const auto statusColumns = db.run([](AppDatabase& d) {
        auto st = d.connection().prepare("SELECT name FROM pragma_index_info('idx_sync_event_outbox_status') "
                                         "ORDER BY seqno");
        QStringList names;
        while (st.step())
            names << st.readText(0);
        return names;
    });
    // The order matters: with the status first, a query for one status can walk the index by event
    // time without a separate sort. The reverse order would not give that.
    EXPECT_EQ(statusColumns, QStringList({QStringLiteral("sync_status"), QStringLiteral("occurred_at")}));
}

} // namespace outbox_tables_test
