/*
 * Builds SQLite files as they stood at older schema versions, opens them the way the register
 * does, and checks the layout, rows, recorded versions and log lines that result. Most tests
 * follow one path: buildOldFile makes the file, the test adds rows or damage, openLikeTheRegister
 * upgrades it, and queries inspect the outcome. Two tests call runUpgradeLadder directly to
 * isolate the steps, and others go through TempAppDatabase to cover the real database class. The
 * PilotDiag log is shared state, so tests that read it clear it just before the opening under
 * test.
 */
#include "schema_files.h"

#include "core/database/migration/schema_zelfherstel.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;

namespace schema_upgrade_test {

using namespace venquil::testing;

namespace {

QString filePathIn(const QTemporaryDir& dir, const char* name) {
    return QDir(dir.path()).filePath(QString::fromLatin1(name));
}

// The expected layout comes from an empty file opened through the same path as the old ones, so it
// follows the current table definitions without a list kept here. The connection is declared after
// the directory and is therefore destroyed first, which closes the file before its folder is
// removed.
Layout freshLayout() {
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "fresh.sqlite"));
    openLikeTheRegister(c, ladderRegistry());
    return layoutOf(c);
}

// Leaves out SQLite's own tables, such as sqlite_sequence. The names are collected into a vector
// first, so the caller can insert into these tables without the query on sqlite_master still being
// open.
std::vector<std::string> tablesIn(sql::Connection& c) {
    std::vector<std::string> names;
    auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (st.step())
        names.push_back(st.read<QString>(0).toStdString());
    return names;
}

// Columns whose ladder step gives a default that the current table definition does not carry; an
// upgraded file keeps that default, a new file has none.
const std::set<std::string> kLadderDefaultsMissingFromDefinitions = {"tax_rates.rate_bps"};

} // namespace

class SchemaUpgradeFromVersion : public ::testing::TestWithParam<int> {};

// An old file with a row in every table that takes one ends, after the upgrade, in the layout of a
// new file, with its rows.
TEST_P(SchemaUpgradeFromVersion, EndsInTheLayoutOfANewFileWithItsRows) {
    const int version = GetParam();
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "old.sqlite"));
    buildOldFile(c, version);

    // A table that refuses the filler row is not an error here. The count is taken after the
    // attempt, so such a table is recorded with 0 and the later comparison still holds.
    std::map<std::string, qint64> before;
    for (const auto& table : tablesIn(c)) {
        insertFillerRow(c, table, QStringLiteral("row-%1").arg(QString::fromStdString(table)));
        before[table] = rowCount(c, table);
    }

    openLikeTheRegister(c, ladderRegistry());

    const Layout upgraded = layoutOf(c);
    const Layout fresh = freshLayout();
    for (const auto& [table, columns] : fresh.tables) {
        // Stops the test on a missing table, because at() on the next line would throw for it.
        ASSERT_TRUE(upgraded.tables.count(table)) << table;
        // A copy, so that clearing a known default for the comparison leaves the upgraded layout
        // itself unchanged.
        auto live = upgraded.tables.at(table);
        for (auto& column : live)
            if (kLadderDefaultsMissingFromDefinitions.count(table + "." + column.name))
                column.defaultValue.clear();
        EXPECT_EQ(live, columns) << "table " << table << " from version " << version;
    }
    // The loop above finds tables that the upgrade failed to make; this one finds tables it should
    // have dropped.
    for (const auto& [table, columns] : upgraded.tables)
        EXPECT_TRUE(fresh.tables.count(table)) << "left over: " << table;
    EXPECT_EQ(upgraded.indexes, fresh.indexes);

    // Counts may grow, since a step can add rows of its own, but they may not shrink.
    for (const auto& [table, count] : before) {
        if (table == "product_modifiers")
            continue; // its rows became products
        EXPECT_GE(rowCount(c, table), count) << table << " from version " << version;
    }
    // The version is kept in two places, SQLite's user_version and the recorded highest version,
    // and a finished upgrade must leave both at 142.
    EXPECT_EQ(c.queryScalar<qint64>("PRAGMA user_version;"), 142);
    EXPECT_EQ(hoogsteBekendeSchemaversie(c, 0), 142);
}

// Each number runs as a separate test. Versions 9, 42, 43, 120, 139 and 140 are also the starting
// points of more specific tests below.
INSTANTIATE_TEST_SUITE_P(Versions, SchemaUpgradeFromVersion,
                         ::testing::Values(1, 7, 9, 38, 42, 43, 88, 120, 139, 140));

// The file says user_version 120 but has 135 recorded as its highest version. The ladder must go
// on from 135, not from 120, and the columns it thereby passes over have to come from the
// self-repair.
TEST(SchemaUpgrade, RecordedHighestVersionIsTheStartingPoint) {
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "old.sqlite"));
    buildOldFile(c, 120);
    // The file was at 135 once: it has the tables of those steps.
    for (const auto& step : upgradeLadder())
        if (step.version > 120 && step.version <= 135)
            for (const auto& statement : step.statements)
                if (statement.op == LadderOp::CreateTable)
                    runLadderStatement(c, ladderRegistry(), statement, 120);
    hoogsteBekendeSchemaversie(c, 0); // makes pos_local_kv
    c.execute("INSERT INTO pos_local_kv (key, value) VALUES ('schema_hoogste_versie', '135')");
    // Drops what the set-up logged, so the checks below see the lines of this opening alone.
    PilotDiag::clearForTests();

    openLikeTheRegister(c, ladderRegistry());

    // Steps 121 to 135 did not run, so the self-repair adds their columns; the ladder adds 136 on.
    EXPECT_TRUE(logHas(QStringLiteral("local_pos_presentation_prefs.order_number_start_value")));
    // A column the ladder adds leaves no repair line in the log. This one being absent shows that
    // the steps after 135 ran before the self-repair looked.
    EXPECT_FALSE(logHas(QStringLiteral("kds_local_settings.sound_volume")));
    EXPECT_EQ(hoogsteBekendeSchemaversie(c, 0), 142);
}

TEST(SchemaUpgrade, PromptOptionsGetTheirPriceModeFromTheModifierLinkAndDelta) {
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "old.sqlite"));
    buildOldFile(c, 43);
    // The link and delta are pieces of SQL text, not plain values: 'p1' carries its own quotes and
    // NULL is the keyword.
    struct Case {
        const char* id;
        const char* link;
        const char* delta;
        const char* mode;
        std::optional<qint64> override;
    };
    // The link is decided first: the linked option also has a delta of 50, yet it gets
    // product_price and no override. Without a link, a delta of 0 gives free, and a delta of 50
    // gives override_price with 50 cents.
    const std::vector<Case> cases = {
        {"linked", "'p1'", "50", "product_price", std::nullopt},
        {"free", "NULL", "0", "free", std::nullopt},
        {"priced", "NULL", "50", "override_price", 50},
    };
    for (const auto& k : cases)
        ASSERT_TRUE(
            insertFillerRow(c, "product_prompt_options", k.id,
                            {{"linked_modifier_product_id", k.link}, {"price_delta_cents", k.delta}}));
    openLikeTheRegister(c, ladderRegistry());
    for (const auto& k : cases) {
        EXPECT_EQ(c.queryScalar<QString>("SELECT price_mode FROM product_prompt_options WHERE id = ?",
                                         QString::fromLatin1(k.id)),
                  QString::fromLatin1(k.mode))
            << k.id;
        // An empty optional stands for a NULL column here. The price_mode check just before has
        // already shown that the row exists, so a missing row cannot pass as NULL.
        EXPECT_EQ(
            c.queryScalar<qint64>("SELECT override_price_cents FROM product_prompt_options WHERE id = ?",
                                  QString::fromLatin1(k.id)),
            k.override)
            << k.id;
    }
}

TEST(SchemaUpgrade, OldModifiersBecomeCondimentProductsAndKeepTheirLinks) {
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "old.sqlite"));
    buildOldFile(c, 42);
    // One modifier costs nothing and one costs 75 cents, so that the two price modes can be told
    // apart after the upgrade. The 'local' source of the second must survive the move to products.
    c.exec("INSERT INTO product_modifiers VALUES ('m-free', 't1', 'Zonder ui', 'remove', 0, 1, 3, 'cloud', "
           "10, 20, "
           "NULL), ('m-extra', 't1', 'Extra kaas', 'add', 75, 1, 1, 'local', 10, 20, NULL)");
    // The third link points to a modifier that does not exist, so there is no price to derive its
    // mode from.
    c.exec("INSERT INTO product_modifier_links VALUES ('l1', 't1', 'burger', 'm-free', 1, 10), ('l2', 't1', "
           "'burger', 'm-extra', 2, 10), ('l3', 't1', 'burger', 'm-gone', 3, 10)");

    openLikeTheRegister(c, ladderRegistry());

    EXPECT_EQ(c.queryScalar<qint64>("SELECT count(*) FROM sqlite_master WHERE name = 'product_modifiers'"),
              0);
    // Joining the four columns checks them in one query. In SQLite, joining with NULL gives NULL,
    // so an unset column fails the comparison too. The product keeps the id of the modifier, which
    // is what keeps the links valid.
    EXPECT_EQ(
        c.queryScalar<QString>("SELECT name || '/' || product_role || '/' || show_on_main_grid || '/' || "
                               "source FROM products WHERE id = 'm-extra'"),
        QStringLiteral("Extra kaas/condiment/0/local"));
    struct Case {
        const char* id;
        const char* modifier;
        const char* mode;
        std::optional<qint64> override;
    };
    // l1 follows the price 0 of m-free and becomes free; l2 takes the 75 of m-extra as its
    // override. l3 has no modifier to read, so it falls back to product_price without an override,
    // and the link itself is kept.
    for (const auto& k : std::vector<Case>{{"l1", "m-free", "free", std::nullopt},
                                           {"l2", "m-extra", "override_price", 75},
                                           {"l3", "m-gone", "product_price", std::nullopt}}) {
        auto st =
            c.prepare("SELECT parent_product_id, modifier_product_id, price_mode, override_price_cents FROM "
                      "product_modifier_links WHERE id = ?");
        st.bindAll(QString::fromLatin1(k.id));
        ASSERT_TRUE(st.step()) << k.id;
        EXPECT_EQ(st.read<QString>(0), QStringLiteral("burger"));
        EXPECT_EQ(st.read<QString>(1), QString::fromLatin1(k.modifier));
        EXPECT_EQ(st.read<QString>(2), QString::fromLatin1(k.mode)) << k.id;
        EXPECT_EQ(st.read<std::optional<qint64>>(3), k.override) << k.id;
    }
}

TEST(SchemaUpgrade, OrderLinesOfAnOlderLayoutAreRebuiltKeepingTheirRows) {
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "old.sqlite"));
    buildOldFile(c, 9);
    // An order-lines layout of its own time: no constraints, and a column since dropped.
    ASSERT_TRUE(insertFillerRow(c, "order_lines", "line-1"));
    // CREATE TABLE AS SELECT copies names and values but no keys, defaults or NOT NULL rules. That
    // is why the insert of a bare id below succeeds in this table.
    c.exec("CREATE TABLE old_lines AS SELECT *, 'weg' AS legacy_note FROM order_lines");
    c.exec("DROP TABLE order_lines");
    c.exec("ALTER TABLE old_lines RENAME TO order_lines");
    c.exec("INSERT INTO order_lines (id) VALUES ('line-without-order')"); // the new layout refuses it
    PilotDiag::clearForTests();

    openLikeTheRegister(c, ladderRegistry());

    EXPECT_EQ(c.queryScalar<qint64>("SELECT count(*) FROM order_lines WHERE id = 'line-1'"), 1);
    EXPECT_FALSE(kolommenVan(c, "order_lines").count("legacy_note"));
    // The table holds line-1 and line-without-order, so the message counts 2 rows and 1 that could
    // not be carried over. The loss is logged and does not stop the opening.
    EXPECT_TRUE(
        logHas(QStringLiteral("[schema] order_lines opnieuw opgebouwd: 1 van 2 rijen niet over te nemen")));
}

// A file of the build before step 141 gets the indexes of the reads that walked the whole history from
// that step alone.
TEST(SchemaUpgrade, StepOneFortyOneGivesAnOlderFileTheHistoryIndexes) {
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "old.sqlite"));
    buildOldFile(c, 140);
    // Counts how many of the five indexes exist. The fallback of -1 keeps a query without a result
    // from passing as a count of 0.
    const auto present = [&c] {
        return c
            .queryScalar<qint64>("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                 "('idx_print_documents_created', 'idx_cash_drawer_tx_occurred', "
                                 "'idx_sync_event_outbox_attempt', 'idx_sync_event_outbox_last_error', "
                                 "'idx_sales_receipt_created')")
            .value_or(-1);
    };
    ASSERT_EQ(present(), 0);
    // Runs the ladder by itself from 140 to 141. Going through openLikeTheRegister would let the
    // rest of the opening supply the indexes and hide a gap in the step.
    runUpgradeLadder(c, ladderRegistry(), 140, 141);
    EXPECT_EQ(present(), 5);
}

TEST(SchemaUpgrade, AStepNamingAnUnregisteredTableIsALogicError) {
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "old.sqlite"));
    // The same table definitions without orders. The file itself is built with the full registry,
    // so the error can come only from the ladder's lookup, not from a file that lacks the table.
    const TableRegistry withoutOrders = [] {
        TableRegistry tables;
        for (const auto* table : ladderRegistry())
            if (table->sqlName() != "orders")
                tables.push_back(table);
        return tables;
    }();
    buildOldFile(c, 5, ladderRegistry());
    EXPECT_THROW(runUpgradeLadder(c, withoutOrders, 5, 141), std::logic_error);
}

TEST(SchemaUpgrade, AFileOfANewerVersionKeepsItsLayoutAndIsLogged) {
    TempAppDatabase temp;
    // The first run makes a current database, which is then altered to look as if a newer version
    // had used it: an extra table, a missing index, and 143 in both version places.
    temp.run([](AppDatabase& d) {
        d.connection().exec("CREATE TABLE newer_feature (x INTEGER)");
        d.connection().exec("DROP INDEX idx_sales_receipt_number");
        d.connection().exec("PRAGMA user_version = 143;");
        d.connection().exec("UPDATE pos_local_kv SET value = '143' WHERE key = 'schema_hoogste_versie'");
    });
    temp.reopen();
    PilotDiag::clearForTests();
    temp.run([](AppDatabase& d) {
        auto& c = d.connection();
        // user_version goes back to 142, while the recorded highest version stays at 143. The file
        // thus still tells that a newer version has been at it.
        EXPECT_EQ(c.queryScalar<qint64>("PRAGMA user_version;"), 142);
        EXPECT_EQ(c.queryScalar<qint64>("SELECT count(*) FROM sqlite_master WHERE name IN ('newer_feature', "
                                        "'idx_sales_receipt_number')"),
                  2)
            << "the newer table stays, the missing index is made";
        EXPECT_EQ(hoogsteBekendeSchemaversie(c, 0), 143);
    });
    EXPECT_TRUE(logHas(QStringLiteral("[schema] databaseversie 143 is nieuwer dan deze versie (142)")));
    // No ladder step applies to such a file, so no copy is made either.
    EXPECT_TRUE(QDir(temp.folder()).entryList({"*.bak"}).isEmpty());
}

TEST(SchemaUpgrade, TheFileIsCopiedBeforeTheLadderRunsAndOnlyTheNewestCopyIsKept) {
    TempAppDatabase temp;
    {
        sql::Connection c(temp.filePath());
        buildOldFile(c, 139);
        ASSERT_TRUE(insertFillerRow(c, "products", "p1"));
    }
    // Leaves an empty file under the name of an earlier copy; the temporary QFile closes it at the
    // end of the statement. The opening must remove it once the copy of version 139 is there.
    QFile(temp.filePath() + ".v120.bak").open(QIODevice::WriteOnly);

    temp.run(
        [](AppDatabase& d) { EXPECT_EQ(d.connection().queryScalar<qint64>("PRAGMA user_version;"), 142); });

    EXPECT_EQ(QDir(temp.folder()).entryList({"*.bak"}), QStringList{"venquil_runtime.sqlite.v139.bak"});
    // The copy must show the state before the first step: version 139, the one product, and no
    // shelf_label column.
    sql::Connection copy(temp.filePath() + ".v139.bak");
    EXPECT_EQ(copy.queryScalar<qint64>("PRAGMA user_version;"), 139);
    EXPECT_EQ(rowCount(copy, "products"), 1);
    EXPECT_FALSE(kolommenVan(copy, "products").count("shelf_label"));
}

TEST(SchemaUpgrade, AnOldFileOpensThroughTheRegisterDatabase) {
    // The first table that is not registered ends the test as skipped. From here the file is built
    // and opened with the application's own table list instead of ladderRegistry.
    for (const char* table :
         {"fiscal_journal_entries", "report_journal", "masterdata_changelog", "masterdata_conflicts"})
        if (!isRegistered(table))
            GTEST_SKIP() << table << " is not registered yet; the ladder needs it from its own step on";
    TempAppDatabase temp;
    {
        sql::Connection c(temp.filePath());
        buildOldFile(c, 20, schema::appSchemaTables());
        ASSERT_TRUE(insertFillerRow(c, "orders", "o1"));
    }
    temp.run([](AppDatabase& d) {
        EXPECT_EQ(d.connection().queryScalar<qint64>("PRAGMA user_version;"), 142);
        EXPECT_EQ(rowCount(d.connection(), "orders"), 1);
        EXPECT_EQ(d.connection().queryScalar<QString>("SELECT sales_channel FROM orders"),
                  QStringLiteral("pos"));
    });
}

TEST(SchemaUpgrade, AnUpgradeThatFailedMidStepIsResumedAtTheNextOpening) {
    QTemporaryDir dir;
    sql::Connection c(filePathIn(dir, "old.sqlite"));
    buildOldFile(c, 49);
    ASSERT_TRUE(insertFillerRow(c, "payment_methods", "cash", {{"id", "'cash'"}}));
    // Step 50 fails on its first data update, after its columns were added.
    c.exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON payment_methods BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_THROW(openLikeTheRegister(c, ladderRegistry()), sql::SqlError);
    // The version stays at 49 although part of step 50 is already in place. The next opening
    // therefore starts step 50 again and has to cope with columns that exist.
    EXPECT_EQ(c.queryScalar<qint64>("PRAGMA user_version;"), 49);
    EXPECT_TRUE(kolommenVan(c, "payment_methods").count("behavior"));

    c.exec("DROP TRIGGER refuse");
    openLikeTheRegister(c, ladderRegistry());
    EXPECT_EQ(c.queryScalar<qint64>("PRAGMA user_version;"), 142);
    // These values come from the data updates of step 50 that the trigger had blocked, so they
    // show that the repeated step ran to its end and did not stop at the existing columns.
    EXPECT_EQ(
        c.queryScalar<QString>("SELECT behavior || '/' || drawer_label || '/' || opens_cash_drawer || '/' || "
                               "rounds_to_five_cents FROM payment_methods WHERE id = 'cash'"),
        QStringLiteral("cash/Contant in lade/1/1"));
}

} // namespace schema_upgrade_test
