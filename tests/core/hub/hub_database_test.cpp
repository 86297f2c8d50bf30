/*
 * Opens hub databases in temporary folders and checks what the first job finds: a fresh file gets
 * the full current schema, and files of versions 1 to 6 are upgraded with their rows. Older files
 * are written by hand through a separate connection, which works because HubDatabase does not
 * touch the file until its first job. That job then compares the live tables and columns with the
 * declared ones. Further tests cover column defaults and constraints, the upserts, newer version
 * markers, a missing column and an upgrade that fails.
 */
#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_tables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <set>
#include <string>

using namespace venquil;

namespace hub_database_test {

using namespace venquil::schema;

namespace {

// A whole second, because the date columns keep no fraction and rows are compared for equality.
// The same number appears as plain text in olderFile, so rows inserted there equal the samples
// built here.
const QDateTime kHubFileAt = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

// A hub database in a fresh temporary documents folder.
class HubFolder {
public:
    HubFolder() {
        _database = HubDatabase::open([path = _dir.path()] { return path; });
    }

    QString filePath() const {
        return QDir(_dir.path()).filePath(QString::fromLatin1(HubDatabase::kFileName));
    }
    HubDatabase& database() { return *_database; }

    // Waits for the job and hands over its result or rethrows its exception. Because it blocks,
    // jobs may capture local variables by reference.
    template <typename Job> auto run(Job job) { return _database->run(std::move(job)).result(); }
    template <typename Job> void runVoid(Job job) { _database->run(std::move(job)).waitForFinished(); }

    // Closes this object; the next one opens the file again.
    void reopen() {
        // The old object goes first, so that two of them do not hold the same file at once.
        _database.reset();
        _database = HubDatabase::open([path = _dir.path()] { return path; });
    }

    // Writes an older file by hand before any HubDatabase touches it.
    void writeRaw(const std::string& sql) {
        sql::Connection connection(filePath());
        connection.exec(sql);
    }

private:
    // Must stay above _database: members are destroyed in reverse order, so the database goes
    // before the folder with its file is deleted.
    QTemporaryDir _dir;
    std::unique_ptr<HubDatabase> _database;
};

// SQLite answers 0 for a file that never had a version set, so -1 can only mean that no value came
// back.
qint64 userVersion(sql::Connection& c) {
    return c.queryScalar<qint64>("PRAGMA user_version").value_or(-1);
}

// Field 1 of table_info is the column name. A set ignores position, which matters because a column
// added by ALTER TABLE comes last while its declaration may place it elsewhere.
std::set<std::string> liveColumns(sql::Connection& c, const std::string& table) {
    std::set<std::string> names;
    auto st = c.prepare("PRAGMA table_info(\"" + table + "\")");
    while (st.step())
        names.insert(st.read<QString>(1).toStdString());
    return names;
}

std::set<std::string> declaredColumns(const db::TableDef& table) {
    std::set<std::string> names;
    for (const db::ColumnDef* column : table.columnDefs())
        names.insert(column->sqlName);
    return names;
}

std::set<std::string> liveTables(sql::Connection& c) {
    std::set<std::string> names;
    auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (st.step())
        names.insert(st.read<QString>(0).toStdString());
    return names;
}

std::set<std::string> hubTableNames() {
    std::set<std::string> names;
    for (const db::TableDef* table : HubDatabase::allSchemaEntities())
        names.insert(table->sqlName());
    return names;
}

qint64 hubRowCount(sql::Connection& c, const std::string& table) {
    return c.queryScalar<qint64>("SELECT COUNT(*) FROM " + table).value_or(-1);
}

// Walks the indexes of the receipts table and then the columns of each, where field 2 of
// index_info is the column name. A column counts at any position in an index, and an index made by
// SQLite for the primary key is searched too.
bool hasIndexOn(sql::Connection& c, const std::string& column) {
    auto st = c.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'hub_sale_receipt_rows'");
    while (st.step()) {
        auto info = c.prepare("PRAGMA index_info(\"" + st.read<QString>(0).toStdString() + "\")");
        while (info.step()) {
            if (info.read<QString>(2).toStdString() == column)
                return true;
        }
    }
    return false;
}

// Must match the lock row in olderFile value by value: 1765790527 plus 300 seconds gives the
// 1765790827 written there.
HubNetworkOrderLock sampleLock() {
    return {"table:t-1", "lock-1", "table", "t-1", "dev-a", std::nullopt, kHubFileAt, kHubFileAt.addSecs(300),
            "cmd-1"};
}

HubSaleReceiptRow sampleHubReceipt() {
    return {"sale-1", "loc-1",      "dev-a",     1250, kHubFileAt, R"({"saleId":"sale-1"})",
            "{}",     std::nullopt, std::nullopt};
}

// The older layouts, from the schema history: what each version's file held.
const char* const kDevicesV1 =
    "CREATE TABLE hub_registered_device_rows (device_id TEXT NOT NULL, display_name TEXT NOT NULL, "
    "is_hub INTEGER NOT NULL CHECK (is_hub IN (0, 1)), paired_at INTEGER NOT NULL, last_seen_at INTEGER NOT "
    "NULL, "
    "connection_status TEXT NOT NULL, last_command_at INTEGER NULL, last_sse_ping_at INTEGER NULL, "
    "PRIMARY KEY (device_id));";
// Adds role, last known address, protocol version and emergency flag to the first layout. The
// required ones among them carry defaults, so the insert in olderFile can leave them out and fit
// both layouts.
const char* const kDevicesV2 =
    "CREATE TABLE hub_registered_device_rows (device_id TEXT NOT NULL, display_name TEXT NOT NULL, "
    "device_role TEXT NOT NULL DEFAULT 'satellite', is_hub INTEGER NOT NULL CHECK (is_hub IN (0, 1)), "
    "paired_at INTEGER NOT NULL, last_seen_at INTEGER NOT NULL, connection_status TEXT NOT NULL, "
    "last_command_at INTEGER NULL, last_sse_ping_at INTEGER NULL, last_known_ip TEXT NULL, "
    "protocol_version TEXT NOT NULL DEFAULT '1.0.0', emergency_mode_active INTEGER NOT NULL DEFAULT 0 "
    "CHECK (emergency_mode_active IN (0, 1)), PRIMARY KEY (device_id));";
// Has neither closed_at nor cloud_relayed_at; an upgrade from here has to add both.
const char* const kReceiptsV4 =
    "CREATE TABLE hub_sale_receipt_rows (sale_id TEXT NOT NULL, location_id TEXT NOT NULL, "
    "source_device_id TEXT NOT NULL, total_cents INTEGER NOT NULL, created_at INTEGER NOT NULL, "
    "summary_json TEXT NOT NULL, receipt_payload_json TEXT NOT NULL, PRIMARY KEY (sale_id));";
const char* const kReceiptsV5 =
    "CREATE TABLE hub_sale_receipt_rows (sale_id TEXT NOT NULL, location_id TEXT NOT NULL, "
    "source_device_id TEXT NOT NULL, total_cents INTEGER NOT NULL, created_at INTEGER NOT NULL, "
    "summary_json TEXT NOT NULL, receipt_payload_json TEXT NOT NULL, closed_at INTEGER NULL, "
    "PRIMARY KEY (sale_id));";

// Keeps the pairing code itself as text, which is why the upgrade drops the rows of this table.
const char* const kPairingV2 =
    "CREATE TABLE hub_active_pairing_rows (id TEXT NOT NULL, code TEXT NOT NULL, expires_at INTEGER NOT "
    "NULL, hub_device_id TEXT NOT NULL, hub_device_label TEXT NOT NULL, location_label TEXT NOT NULL, "
    "PRIMARY KEY (id));";

// Builds the SQL for a file as version 1 to 6 left it: tables first, then one row each, then the
// version marker. Tables written with createTableSql take the current definition, so if one of
// those changes, its old layout has to be frozen here as a constant like the others, or the
// upgrade of that table is no longer tested.
std::string olderFile(int version) {
    std::string sql =
        hubNetworkOrderLocksTable().createTableSql() + hubLocationUserSessionsTable().createTableSql() +
        hubPairingAuditRowsTable().createTableSql() + hubRuntimeMetadataRowsTable().createTableSql();
    sql += version == 1 ? kDevicesV1 : kDevicesV2;
    if (version >= 2)
        sql += hubNetworkTableSessionsTable().createTableSql() +
               hubNetworkDevicePresenceTable().createTableSql() + kPairingV2;
    if (version >= 3)
        sql += hubOrderSnapshotRowsTable().createTableSql();
    // Tested with equality, unlike the steps above, because versions 4, 5 and 6 each have their
    // own layout of the same table and only one may be created.
    if (version == 4)
        sql += kReceiptsV4;
    if (version == 5)
        sql += kReceiptsV5;
    if (version == 6)
        sql += hubSaleReceiptRowsTable().createTableSql();
    // One row in every table the version had.
    sql +=
        "INSERT INTO hub_network_order_locks VALUES ('table:t-1', 'lock-1', 'table', 't-1', 'dev-a', NULL, "
        "1765790527, 1765790827, 'cmd-1');"
        "INSERT INTO hub_location_user_sessions VALUES ('u-1', 's-1', 'dev-a', 'Anna', 1765790527);"
        "INSERT INTO hub_pairing_audit_rows VALUES ('a-1', 'network.device.paired', 'dev-a', NULL, NULL, "
        "NULL, "
        "NULL, '{}', 1765790527);"
        "INSERT INTO hub_runtime_metadata_rows VALUES ('seq:bon:loc-1', '41', 1765790527);"
        "INSERT INTO hub_registered_device_rows (device_id, display_name, is_hub, paired_at, last_seen_at, "
        "connection_status) VALUES ('dev-a', 'Kassa 2', 0, 1765790527, 1765790527, 'online');";
    if (version >= 2)
        sql += "INSERT INTO hub_active_pairing_rows VALUES ('active', '042042', 1765791127, 'hub-1', "
               "'Hoofdkassa', 'Centrum');";
    if (version >= 3)
        sql += "INSERT INTO hub_order_snapshot_rows VALUES ('o-1', 'table_order', 't-1', 'loc-1', 'dev-a', "
               "7, '{}', "
               "1765790527);";
    // Names its columns, since the three layouts of this table differ in length and a plain VALUES
    // list would fit only one.
    if (version >= 4)
        sql +=
            "INSERT INTO hub_sale_receipt_rows (sale_id, location_id, source_device_id, total_cents, "
            "created_at, "
            "summary_json, receipt_payload_json) VALUES ('sale-1', 'loc-1', 'dev-a', 1250, 1765790527, '{}', "
            "'{}');";
    sql += "PRAGMA user_version = " + std::to_string(version) + ";";
    return sql;
}

} // namespace

TEST(HubDatabaseTest, AFreshFileGetsItsTablesTheIndexesAndVersionTen) {
    HubFolder hub;
    EXPECT_FALSE(QFile::exists(hub.filePath())); // nothing before the first job
    hub.runVoid([&](HubDatabase& d) {
        sql::Connection& c = d.connection();
        EXPECT_EQ(userVersion(c), 10);
        // Equality works in both directions: a table too many fails as well as one too few.
        EXPECT_EQ(liveTables(c), hubTableNames());
        for (const db::TableDef* table : HubDatabase::allSchemaEntities())
            EXPECT_EQ(liveColumns(c, table->sqlName()), declaredColumns(*table)) << table->sqlName();
        EXPECT_TRUE(hasIndexOn(c, "created_at"));
        EXPECT_TRUE(hasIndexOn(c, "cloud_relayed_at"));
        // A write-ahead log at synchronous=NORMAL; durable writes sync their own commit.
        EXPECT_EQ(c.queryScalar<QString>("PRAGMA journal_mode"), QStringLiteral("wal"));
        EXPECT_EQ(c.queryScalar<int>("PRAGMA synchronous"), 1);
    });
    EXPECT_TRUE(QFile::exists(hub.filePath()));
    // The count and the two ends pin the list down, so adding a table means changing this test as
    // well.
    ASSERT_EQ(HubDatabase::allSchemaEntities().size(), 13u);
    EXPECT_EQ(HubDatabase::allSchemaEntities().front()->sqlName(), "hub_network_order_locks");
    EXPECT_EQ(HubDatabase::allSchemaEntities().back()->sqlName(), "hub_parked_finalized_rows");
}

TEST(HubDatabaseTest, RowsKeepTheirValuesDefaultsAndWholeSeconds) {
    HubFolder hub;
    hub.runVoid([&](HubDatabase& d) {
        sql::Connection& c = d.connection();
        // A device without role, protocol version and emergency flag gets their defaults.
        HubRegisteredDeviceRowsCompanion device;
        // The pairing time carries 999 ms to show that it is cut down, not rounded up to the next
        // second.
        device.set(&HubRegisteredDeviceRow::deviceId, QStringLiteral("dev-a"))
            .set(&HubRegisteredDeviceRow::displayName, QStringLiteral("Kassa 2"))
            .set(&HubRegisteredDeviceRow::isHub, false)
            .set(&HubRegisteredDeviceRow::pairedAt, kHubFileAt.addMSecs(999))
            .set(&HubRegisteredDeviceRow::lastSeenAt, kHubFileAt)
            .set(&HubRegisteredDeviceRow::connectionStatus, QStringLiteral("online"));
        // Only the columns that were set go into the INSERT, which is what lets the SQL defaults
        // apply.
        hubRegisteredDeviceRowsTable().insert(c, device);
        const auto stored =
            hubRegisteredDeviceRowsTable().selectOne(c, "WHERE device_id = ?", QStringLiteral("dev-a"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->deviceRole, "satellite");
        EXPECT_EQ(stored->protocolVersion, "1.0.0");
        EXPECT_FALSE(stored->emergencyModeActive);
        EXPECT_EQ(stored->pairedAt, kHubFileAt); // the fraction of a second is dropped
        EXPECT_EQ(stored->markedDefectiveAt, std::nullopt);

        // A lock without its command id is refused, naming the column.
        HubNetworkOrderLocksCompanion lock;
        lock.set(&HubNetworkOrderLock::lockKey, QStringLiteral("table:t-1"))
            .set(&HubNetworkOrderLock::id, QStringLiteral("lock-1"))
            .set(&HubNetworkOrderLock::resourceType, QStringLiteral("table"))
            .set(&HubNetworkOrderLock::resourceId, QStringLiteral("t-1"))
            .set(&HubNetworkOrderLock::lockedByDeviceId, QStringLiteral("dev-a"))
            .set(&HubNetworkOrderLock::lockedAt, kHubFileAt)
            .set(&HubNetworkOrderLock::expiresAt, kHubFileAt.addSecs(300));
        // EXPECT_THROW would not give access to the exception, and both its extended code and its
        // message are checked. FAIL leaves the job if the insert goes through.
        try {
            hubNetworkOrderLocksTable().insert(c, lock);
            FAIL() << "expected a NOT NULL refusal";
        } catch (const sql::SqlError& e) {
            EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_NOTNULL);
            EXPECT_NE(std::string(e.what()).find("command_id"), std::string::npos);
        }
        // A flag takes only 0 and 1.
        EXPECT_THROW(c.execute("UPDATE hub_registered_device_rows SET is_hub = 2"), sql::SqlError);

        // The refused insert left no row behind: the same key goes in now and is the only one.
        hubNetworkOrderLocksTable().insert(c, sampleLock());
        EXPECT_EQ(hubNetworkOrderLocksTable().select(c), std::vector<HubNetworkOrderLock>{sampleLock()});
    });
}

TEST(HubDatabaseTest, ReceiptUpsertKeepsCloseAndRelayTimesAndMetadataKeepsOneRowPerKey) {
    HubFolder hub;
    hub.runVoid([&](HubDatabase& d) {
        sql::Connection& c = d.connection();
        upsertHubSaleReceipt(c, sampleHubReceipt());
        // The times are set by SQL because sampleHubReceipt leaves both empty; the second upsert
        // then brings empty values again, and these must not erase the stored ones.
        c.execute("UPDATE hub_sale_receipt_rows SET closed_at = ?, cloud_relayed_at = ?",
                  kHubFileAt.addSecs(60), kHubFileAt.addSecs(120));
        HubSaleReceiptRow changed = sampleHubReceipt();
        changed.totalCents = 990;
        changed.receiptPayloadJson = QStringLiteral(R"({"v":2})");
        upsertHubSaleReceipt(c, changed);
        const auto rows = hubSaleReceiptRowsTable().select(c);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].totalCents, 990);
        EXPECT_EQ(rows[0].receiptPayloadJson, R"({"v":2})");
        EXPECT_EQ(rows[0].closedAt, kHubFileAt.addSecs(60));
        EXPECT_EQ(rows[0].cloudRelayedAt, kHubFileAt.addSecs(120));

        putHubMetadata(c, QStringLiteral("seq:bon:loc-1"), QStringLiteral("41"), kHubFileAt);
        putHubMetadata(c, QStringLiteral("seq:bon:loc-1"), QStringLiteral("42"), kHubFileAt.addSecs(5));
        const auto metadata = hubRuntimeMetadataRowsTable().select(c);
        ASSERT_EQ(metadata.size(), 1u);
        EXPECT_EQ(metadata[0].value, "42");
        EXPECT_EQ(metadata[0].updatedAt, kHubFileAt.addSecs(5));
    });
}

TEST(HubDatabaseTest, OlderFilesOpenAtVersionTenWithTheirRows) {
    for (int version = 1; version <= 6; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        HubFolder hub;
        hub.writeRaw(olderFile(version));
        hub.runVoid([&](HubDatabase& d) {
            sql::Connection& c = d.connection();
            EXPECT_EQ(userVersion(c), 10);
            EXPECT_EQ(liveTables(c), hubTableNames());
            for (const db::TableDef* table : HubDatabase::allSchemaEntities())
                EXPECT_EQ(liveColumns(c, table->sqlName()), declaredColumns(*table)) << table->sqlName();
            EXPECT_TRUE(hasIndexOn(c, "created_at"));
            EXPECT_TRUE(hasIndexOn(c, "cloud_relayed_at"));

            // Compared as a whole row, so a value shifted into another column during the upgrade
            // would show.
            EXPECT_EQ(hubNetworkOrderLocksTable().select(c), std::vector<HubNetworkOrderLock>{sampleLock()});
            EXPECT_EQ(hubRowCount(c, "hub_location_user_sessions"), 1);
            EXPECT_EQ(hubRowCount(c, "hub_pairing_audit_rows"), 1);
            EXPECT_EQ(c.queryScalar<QString>(
                          "SELECT value FROM hub_runtime_metadata_rows WHERE key = 'seq:bon:loc-1'"),
                      QStringLiteral("41"));
            const auto devices = hubRegisteredDeviceRowsTable().select(c);
            ASSERT_EQ(devices.size(), 1u);
            EXPECT_EQ(devices[0].displayName, "Kassa 2");
            // Version 1 had no such columns, and the later files left them out of the insert, so
            // in both cases the declared defaults must be there.
            EXPECT_EQ(devices[0].deviceRole, "satellite");
            EXPECT_EQ(devices[0].protocolVersion, "1.0.0");
            EXPECT_FALSE(devices[0].emergencyModeActive);
            EXPECT_EQ(devices[0].markedDefectiveAt, std::nullopt);
            EXPECT_EQ(hubRowCount(c, "hub_order_snapshot_rows"), version >= 3 ? 1 : 0);
            // An open offer stored with its code as text is dropped: the hub keeps only a code's hash, and
            // the main register draws a new code when it shows one.
            EXPECT_EQ(hubRowCount(c, "hub_active_pairing_rows"), 0);
            EXPECT_EQ(hubRowCount(c, "hub_pairing_wrong_code_rows"), 0);
            const auto receipts = hubSaleReceiptRowsTable().select(c);
            ASSERT_EQ(receipts.size(), version >= 4 ? 1u : 0u);
            if (!receipts.empty()) {
                EXPECT_EQ(receipts[0].totalCents, 1250);
                EXPECT_EQ(receipts[0].closedAt, std::nullopt);
                EXPECT_EQ(receipts[0].cloudRelayedAt, std::nullopt);
            }
        });
        // A second opening finds nothing to do and keeps everything.
        hub.reopen();
        EXPECT_EQ(
            hub.run([](HubDatabase& d) { return hubRowCount(d.connection(), "hub_network_order_locks"); }),
            1);
    }
}

TEST(HubDatabaseTest, ANewerFileKeepsItsMarkerAndADroppedTableComesBackEmpty) {
    struct Case {
        int stored;
        qint64 expectedVersion;
    };
    // A marker equal to the current 10 and one above it. Neither may be lowered or raised, yet the
    // missing table has to be created, so that repair cannot depend on an upgrade step.
    for (const Case& k : {Case{10, 10}, Case{11, 11}}) {
        SCOPED_TRACE("stored " + std::to_string(k.stored));
        HubFolder hub;
        hub.runVoid([](HubDatabase& d) { hubNetworkOrderLocksTable().insert(d.connection(), sampleLock()); });
        // Lets go of the file so that the raw connection can change it; the next job then opens it
        // anew and meets the missing table.
        hub.reopen();
        hub.writeRaw("DROP TABLE hub_order_snapshot_rows; PRAGMA user_version = " + std::to_string(k.stored) +
                     ";");
        hub.runVoid([&](HubDatabase& d) {
            sql::Connection& c = d.connection();
            EXPECT_EQ(userVersion(c), k.expectedVersion);
            EXPECT_EQ(liveTables(c), hubTableNames());
            EXPECT_EQ(hubRowCount(c, "hub_order_snapshot_rows"), 0);
            EXPECT_EQ(hubRowCount(c, "hub_network_order_locks"), 1);
        });
    }
}

TEST(HubDatabaseTest, AMissingRequiredColumnIsLoggedNotAddedAndTheOpenSucceeds) {
    HubFolder hub;
    hub.writeRaw(olderFile(5));
    // The same lock table without command_id. That column is required and has no default, and
    // SQLite refuses to add such a column with ALTER TABLE.
    hub.writeRaw(
        "DROP TABLE hub_network_order_locks; CREATE TABLE hub_network_order_locks (lock_key TEXT NOT NULL, "
        "id TEXT NOT NULL, resource_type TEXT NOT NULL, resource_id TEXT NOT NULL, locked_by_device_id TEXT "
        "NOT NULL, locked_by_user_id TEXT NULL, locked_at INTEGER NOT NULL, expires_at INTEGER NOT NULL, "
        "PRIMARY KEY (lock_key));");
    // The diagnostics are shared by the whole process, so entries from earlier tests must go
    // before this opening.
    PilotDiag::clearForTests();
    hub.runVoid([](HubDatabase& d) {
        sql::Connection& c = d.connection();
        // The version still moves from 5 to 10: the gap is reported, but it does not stop the
        // opening.
        EXPECT_EQ(userVersion(c), 10);
        EXPECT_EQ(liveColumns(c, "hub_network_order_locks").count("command_id"), 0u);
        EXPECT_THROW(hubNetworkOrderLocksTable().insert(c, sampleLock()), sql::SqlError);
    });
    bool logged = false;
    // Looks through all recent entries and for part of the text, so other messages and their order
    // do not matter.
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        logged = logged ||
                 entry.message.contains(QStringLiteral(
                     "[schema] kolom hub_network_order_locks.command_id ontbreekt en is verplicht zonder "
                     "standaardwaarde — vraagt een migratiestap"));
    EXPECT_TRUE(logged);
}

TEST(HubDatabaseTest, AFailedUpgradeFailsEveryLaterJobAndKeepsTheOldVersion) {
    HubFolder hub;
    // A version-4 file whose receipt table is a view: the step below 5 cannot add its column.
    hub.writeRaw(olderFile(3));
    // Lifts the marker from 3 to 4, so the upgrade expects a receipts table, but SQLite cannot add
    // a column to a view.
    hub.writeRaw("CREATE VIEW hub_sale_receipt_rows AS SELECT 'sale-1' AS sale_id; PRAGMA user_version = 4;");
    std::string firstError;
    try {
        // The job itself would succeed on this file; the exception comes from the opening before
        // it and reaches the caller through the job's result.
        hub.run([](HubDatabase& d) { return hubRowCount(d.connection(), "hub_network_order_locks"); });
        FAIL() << "expected the upgrade to fail";
    } catch (const std::exception& e) {
        firstError = e.what();
    }
    EXPECT_FALSE(firstError.empty());
    try {
        // An equal text shows that the first failure is kept and given to this job too.
        hub.run([](HubDatabase& d) { return hubRowCount(d.connection(), "hub_network_order_locks"); });
        FAIL() << "expected the same failure again";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), firstError);
    }
    hub.reopen();
    hub.database().close().waitForFinished();
    sql::Connection raw(hub.filePath());
    // Still 4, so a failed upgrade leaves no half-raised marker and the next opening starts from
    // the same point.
    EXPECT_EQ(userVersion(raw), 4);
    EXPECT_EQ(liveTables(raw).count("hub_network_table_sessions"), 1u); // earlier layout untouched
}

} // namespace hub_database_test
