/*
 * Checks how opening an AppDatabase creates, upgrades and repairs its schema, and calls the repair
 * functions directly on bare connections. The tests through AppDatabase mostly follow one path:
 * damage the file in a first run, reopen it, then inspect the tables, the version record and the
 * log in a second run. What an opening does depends on user_version: at the current version it
 * restores tables and columns but not indexes, while an older version also brings indexes back.
 * PilotDiag is shared state, so tests that read the log clear it first.
 */
#include "schema_files.h"

#include "core/database/migration/schema_zelfherstel.h"
#include "support/temp_database.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;

namespace schema_repair_test {

using namespace venquil::testing;

namespace {

// A missing record reads as a placeholder text, so a failed comparison shows that the row was
// absent.
QString kv(AppDatabase& d) {
    return d.connection()
        .queryScalar<QString>("SELECT value FROM pos_local_kv WHERE key = 'schema_hoogste_versie'")
        .value_or(QStringLiteral("<none>"));
}

} // namespace

TEST(SchemaRepair, ANewFileGetsItsTablesIndexesVersionAndRecord) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        auto& c = d.connection();
        // The version is written out here and in later tests instead of taken from
        // AppDatabase::kSchemaVersion, so raising that constant means updating these numbers too.
        EXPECT_EQ(c.queryScalar<qint64>("PRAGMA user_version;"), 142);
        EXPECT_EQ(kv(d), QStringLiteral("142"));
        const std::vector<std::pair<const char*, const char*>> indexes = {
            {"idx_product_availability_unique", "product_availability"},
            {"idx_product_barcodes_active_unique", "product_barcodes"},
            {"idx_product_barcodes_product_id", "product_barcodes"},
            {"idx_product_prices_product_id", "product_prices"},
            {"idx_report_journal_z_period_unique", "report_journal"},
            {"idx_invoice_sales_sale_active_unique", "invoice_sales"},
            {"idx_order_locks_active_unique", "order_locks"},
            {"idx_print_journal_document_unique", "print_journal"},
            {"idx_payment_attempts_idempotency_unique", "payment_attempts"},
            {"idx_local_users_login_unique", "local_users"},
            {"idx_masterdata_changelog_entity", "masterdata_changelog"},
            {"idx_masterdata_changelog_changed_at", "masterdata_changelog"},
            {"idx_sync_event_outbox_idempotency", "sync_event_outbox"},
            {"idx_sync_event_outbox_status", "sync_event_outbox"},
            {"idx_cash_drawer_sessions_open", "cash_drawer_sessions"},
            {"idx_cash_drawer_tx_idempotency", "cash_drawer_transactions"},
            {"idx_pos_product_grid_slots_layout_cell_unique", "pos_product_grid_slots"},
            {"idx_pos_product_grid_layouts_lookup", "pos_product_grid_layouts"},
            {"idx_sales_receipt_number", "sales"},
            {"idx_sales_correction_origin", "sales"},
            {"idx_payment_attempts_order_id", "payment_attempts"},
            {"idx_kitchen_events_source_unique", "kitchen_events"},
            {"idx_kitchen_events_occurred", "kitchen_events"},
            {"idx_kitchen_lines_order", "kitchen_lines"},
            {"idx_kitchen_orders_status", "kitchen_orders"},
            {"idx_gift_cards_code", "gift_cards"},
        };
        for (const auto& [index, table] : indexes) {
            if (!isRegistered(table))
                continue; // made once the table is registered
            // One query covers both existence and owner: a missing index yields no value, which
            // differs from the expected table name just as a wrong table would.
            EXPECT_EQ(
                c.queryScalar<QString>("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?",
                                       QString::fromLatin1(index)),
                QString::fromLatin1(table))
                << index;
        }
    });
}

// Each case damages a current file by hand; the next opening repairs what it can and says so.
TEST(SchemaRepair, ReopeningRepairsWhatItCanAndLogsTheRest) {
    // An empty expectedLines is itself a check: the opening must then log no schema line at all.
    // An empty presentAfter checks nothing, which suits columns that cannot be put back.
    struct Case {
        const char* name;
        std::vector<const char*> damage;
        std::vector<QString> expectedLines;
        std::vector<std::pair<const char*, const char*>> presentAfter; // table, column ("" = the table)
    };
    // The expected lines are matched as substrings, so the created_at case can stop at the colon
    // before the reason. The last two cases expect silence: a bad version record is rewritten and
    // pos_local_kv is recreated without a log line, unlike runtime_writes.
    const std::vector<Case> cases = {
        {"dropped table",
         {"DROP TABLE runtime_writes"},
         {"[schema] aangevuld: runtime_writes (tabel)"},
         {{"runtime_writes", "payload_json"}}},
        {"dropped nullable column",
         {"ALTER TABLE orders DROP COLUMN invoice_number"},
         {"[schema] aangevuld: orders.invoice_number"},
         {{"orders", "invoice_number"}}},
        {"dropped required column without default",
         {"ALTER TABLE orders DROP COLUMN invoice_requested"},
         {"[schema] kolom orders.invoice_requested ontbreekt en is verplicht zonder standaardwaarde — vraagt "
          "een "
          "migratiestap"},
         {}},
        {"dropped column with a time default",
         {"INSERT INTO audit_events (id, type, occurred_at, payload_json) VALUES ('a1', 't', 1, '{}')",
          "ALTER TABLE audit_events DROP COLUMN created_at"}, // refused only when the table holds rows
         {"[schema] kolom audit_events.created_at niet aan te vullen: "},
         {}},
        {"record that is not a number",
         {"UPDATE pos_local_kv SET value = 'abc' WHERE key = 'schema_hoogste_versie'"},
         {},
         {}},
        {"no key-value table", {"DROP TABLE pos_local_kv"}, {}, {{"pos_local_kv", "value"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            for (const char* statement : k.damage)
                d.connection().exec(statement);
        });
        temp.reopen();
        // Drops lines logged while the file was first made. Clearing after the next run instead
        // would erase the very lines the case looks for.
        PilotDiag::clearForTests();
        temp.run([&](AppDatabase& d) {
            EXPECT_EQ(kv(d), QStringLiteral("142"));
            // kolommenVan gives an empty set for a missing table, so this fails for a lost table
            // as well as for a lost column.
            for (const auto& [table, column] : k.presentAfter)
                EXPECT_TRUE(kolommenVan(d.connection(), table).count(column)) << table << "." << column;
        });
        for (const auto& line : k.expectedLines) {
            EXPECT_TRUE(logHas(line)) << line.toStdString();
        }
        if (k.expectedLines.empty()) {
            EXPECT_FALSE(logHas(QStringLiteral("[schema] "))) << "no repair expected";
        }
    }
}

// Indexes belong to creation and upgrade, not to the repair at each opening. The file keeps its
// current user_version here, so the dropped index stays away; the next test lowers the version and
// gets the same index back.
TEST(SchemaRepair, AnOpeningAtTheCurrentVersionDoesNotMakeIndexesAgain) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) { d.connection().exec("DROP INDEX idx_sales_receipt_number"); });
    temp.reopen();
    temp.run([](AppDatabase& d) {
        EXPECT_EQ(d.connection().queryScalar<qint64>(
                      "SELECT count(*) FROM sqlite_master WHERE name = 'idx_sales_receipt_number'"),
                  0);
    });
}

TEST(SchemaRepair, DuplicateGiftCardCodesLeaveOutOnlyThatIndexAndSayWhy) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        auto& c = d.connection();
        // This index has to go first, or it would refuse the second card with the same code. The
        // receipt index is dropped as a control: it must return although the other one cannot.
        c.exec("DROP INDEX idx_gift_cards_code");
        c.exec("DROP INDEX idx_sales_receipt_number");
        // Overrides are pasted into the SQL as they are, so text values carry their own single
        // quotes.
        ASSERT_TRUE(insertFillerRow(c, "gift_cards", "g1", {{"tenant_id", "'t1'"}, {"code", "'ABC'"}}));
        ASSERT_TRUE(insertFillerRow(c, "gift_cards", "g2", {{"tenant_id", "'t1'"}, {"code", "'ABC'"}}));
        // An older version number sends the next opening through the upgrade, where indexes are
        // made.
        c.exec("PRAGMA user_version = 139;");
    });
    temp.reopen();
    PilotDiag::clearForTests();
    temp.run([](AppDatabase& d) {
        auto& c = d.connection();
        EXPECT_EQ(c.queryScalar<qint64>("PRAGMA user_version;"), 142);
        // Two indexes were dropped and one is back. The count alone does not tell which; the log
        // line checked below names the one left out.
        EXPECT_EQ(
            c.queryScalar<qint64>("SELECT count(*) FROM sqlite_master WHERE name IN ('idx_gift_cards_code', "
                                  "'idx_sales_receipt_number')"),
            1);
    });
    // Cards g1 and g2 share the code ABC, and that is reported as 1 duplicate, not as 2 rows.
    EXPECT_TRUE(
        logHas(QStringLiteral("[schema] idx_gift_cards_code niet aangemaakt (1 cadeaukaartcodes dubbel")));
}

TEST(SchemaRepair, AddingAColumnWhenMissingSkipsPresentOnesAndPassesFailuresOn) {
    // Declared before the connection so that it is destroyed after it: the database file is closed
    // before its directory is removed.
    QTemporaryDir dir;
    sql::Connection c(QDir(dir.path()).filePath("hub.sqlite"));
    const db::TableDef& table = *ladderRegistry().at(1); // runtime_writes
    const auto columns = table.columnDefs();
    const db::ColumnDef& last = *columns.back();

    // The calls go through three states in order: no table, column present, column dropped. In the
    // second, a plain ALTER TABLE would fail on the duplicate name, so not throwing shows that the
    // column was looked up first.
    EXPECT_THROW(voegKolomToeIndienNodig(c, table, last), sql::SqlError) << "no table to add it to";
    c.exec(table.createTableSql());
    EXPECT_NO_THROW(voegKolomToeIndienNodig(c, table, last)) << "present: skipped";
    c.exec("ALTER TABLE \"" + table.sqlName() + "\" DROP COLUMN \"" + last.sqlName + "\"");
    voegKolomToeIndienNodig(c, table, last);
    EXPECT_TRUE(kolommenVan(c, table.sqlName()).count(last.sqlName));
}

TEST(SchemaRepair, SelfRepairWalksAnyTableListSuchAsTheHubs) {
    QTemporaryDir dir;
    sql::Connection c(QDir(dir.path()).filePath("hub.sqlite"));
    const std::vector<const db::TableDef*> tables = {ladderRegistry().at(0), ladderRegistry().at(1)};
    // On an empty file each missing table gives one entry, in the order of the list passed in, and
    // no separate entries for its columns. The second call finds nothing left to add.
    EXPECT_EQ(vulOntbrekendeKolommenAan(c, tables),
              (std::vector<QString>{QString::fromStdString(tables[0]->sqlName()) + " (tabel)",
                                    QString::fromStdString(tables[1]->sqlName()) + " (tabel)"}));
    EXPECT_TRUE(vulOntbrekendeKolommenAan(c, tables).empty());
}

} // namespace schema_repair_test
