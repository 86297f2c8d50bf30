/*
 * Brings a hub database to the expected schema on opening, steered by the version number SQLite
 * keeps in user_version. openHubSchema either creates all tables or runs the missing ladder steps,
 * each in one transaction, then fills in missing columns, makes the indexes and only then raises
 * the version. That order lets an interrupted opening start over from the old version, which is
 * why ladder steps must tolerate work already done.
 */
#include "core/hub/hub_schema_migration.h"

#include "core/database/migration/schema_zelfherstel.h"
#include "core/database/sql/connection.h"
#include "core/database/table.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_tables.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace venquil {

namespace hub_schema_migration_detail {

void createIfMissing(sql::Connection& connection, const db::TableDef& table) {
    connection.exec(table.createTableSql());
}

// A name absent from the table definition is a programming error and throws; inside the ladder
// that rolls back the whole upgrade.
const db::ColumnDef& columnOf(const db::TableDef& table, const std::string& sqlName) {
    for (const db::ColumnDef* column : table.columnDefs()) {
        if (column->sqlName == sqlName)
            return *column;
    }
    throw std::logic_error("hub table " + table.sqlName() + " has no column " + sqlName);
}

// Needed even right after a table was created. For a file at version 1, step 2 makes the pairing
// table from the current definition, which already has `wrong_codes` and `code_hash`, so steps 7
// and 8 meet existing columns.
void addIfMissing(sql::Connection& connection, const db::TableDef& table, const std::string& column) {
    voegKolomToeIndienNodig(connection, table, columnOf(table, column));
}

// The finalized marks an earlier version kept as one metadata value ({"<order id>": "<ISO time>"}) become
// rows (who made them is not known: the device stays empty), and the value goes.
void moveFinalizedMarksToRows(sql::Connection& connection) {
    // The metadata table must exist already, as no ladder step creates it.
    const std::optional<QString> stored = connection.queryScalar<QString>(
        "SELECT value FROM hub_runtime_metadata_rows WHERE key = ?", QStringLiteral("parked:finalized"));
    if (stored) {
        // Parsing without exceptions turns broken text into a value that is not an object. No rows
        // are made then, but the value is still deleted, so bad data cannot block the upgrade.
        const nlohmann::json marks = nlohmann::json::parse(stored->toStdString(), nullptr, false);
        if (marks.is_object()) {
            for (const auto& [orderId, time] : marks.items()) {
                if (!time.is_string())
                    continue;
                const QDateTime at =
                    QDateTime::fromString(QString::fromStdString(time.get<std::string>()), Qt::ISODateWithMs);
                // A single unreadable time costs only its own mark. A valid one is stored in Unix
                // milliseconds: one minute after the epoch becomes 60000.
                if (!at.isValid())
                    continue;
                schema::hubParkedFinalizedRowsTable().upsert(
                    connection, schema::HubParkedFinalizedRow{QString::fromStdString(orderId), QString(),
                                                              at.toMSecsSinceEpoch()});
            }
        }
    }
    // Runs in the transaction opened by openHubSchema, so the old value disappears only if the new
    // rows are committed with it.
    connection.execute("DELETE FROM hub_runtime_metadata_rows WHERE key = ?",
                       QStringLiteral("parked:finalized"));
}

} // namespace hub_schema_migration_detail

// The steps are separate ifs rather than a chain, so a file at version 7 runs the steps for 8, 9
// and 10 in turn. This function opens no transaction and leaves the version marker to its caller.
void runHubUpgradeLadder(sql::Connection& connection, int from) {
    using namespace hub_schema_migration_detail;
    if (from < 2) {
        createIfMissing(connection, schema::hubNetworkTableSessionsTable());
        createIfMissing(connection, schema::hubNetworkDevicePresenceTable());
        createIfMissing(connection, schema::hubActivePairingRowsTable());
        const db::TableDef& devices = schema::hubRegisteredDeviceRowsTable();
        for (const char* column :
             {"device_role", "last_known_ip", "protocol_version", "emergency_mode_active"})
            addIfMissing(connection, devices, column);
    }
    if (from < 3)
        createIfMissing(connection, schema::hubOrderSnapshotRowsTable());
    if (from < 4)
        createIfMissing(connection, schema::hubSaleReceiptRowsTable());
    if (from < 5)
        addIfMissing(connection, schema::hubSaleReceiptRowsTable(), "closed_at");
    if (from < 6)
        addIfMissing(connection, schema::hubSaleReceiptRowsTable(), "cloud_relayed_at");
    if (from < 7) {
        createIfMissing(connection, schema::hubPairingWrongCodeRowsTable());
        addIfMissing(connection, schema::hubActivePairingRowsTable(), "wrong_codes");
    }
    if (from < 8) {
        // The pairing code is kept only as its hash: an offer stored as text is dropped (the main register
        // draws a new code when it shows one).
        addIfMissing(connection, schema::hubActivePairingRowsTable(), "code_hash");
        // Rows whose code is already empty stay.
        connection.exec("DELETE FROM hub_active_pairing_rows WHERE code <> ''");
    }
    if (from < 9)
        createIfMissing(connection, schema::hubSeenNonceRowsTable());
    // The table has to exist before the marks are moved into it.
    if (from < 10) {
        createIfMissing(connection, schema::hubParkedFinalizedRowsTable());
        moveFinalizedMarksToRows(connection);
    }
}

// Runs after the column repair, because an index on a column the table lacks fails.
void createHubIndexes(sql::Connection& connection) {
    static const char* const statements[] = {
        "CREATE INDEX IF NOT EXISTS idx_hub_sale_receipt_rows_created_at ON hub_sale_receipt_rows "
        "(created_at)",
        "CREATE INDEX IF NOT EXISTS idx_hub_sale_receipt_rows_cloud_relayed_at ON hub_sale_receipt_rows "
        "(cloud_relayed_at)",
        "CREATE INDEX IF NOT EXISTS idx_hub_seen_nonce_rows_forget_at_ms ON hub_seen_nonce_rows "
        "(forget_at_ms)",
        "CREATE INDEX IF NOT EXISTS idx_hub_parked_finalized_rows_at ON hub_parked_finalized_rows "
        "(finalized_at_ms)",
    };
    for (const char* statement : statements) {
        // Caught per statement, so one failing index stops neither the others nor the opening; the
        // next opening tries it again.
        try {
            connection.exec(statement);
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[schema] hub-index niet aan te maken: ") + QString::fromUtf8(error.what()));
        }
    }
}

void openHubSchema(sql::Connection& connection, const std::vector<const db::TableDef*>& tables,
                   int schemaVersion) {
    // SQLite reports 0 for a file whose version was never set, which selects creation instead of
    // the ladder.
    const qint64 stored = connection.queryScalar<qint64>("PRAGMA user_version;").value_or(0);
    if (stored == 0) {
        connection.transaction([&] {
            for (const db::TableDef* table : tables)
                connection.exec(table->createTableSql());
        });
    } else if (stored < schemaVersion) {
        // user_version is a 32-bit number in SQLite, so the cast loses nothing.
        connection.transaction([&] { runHubUpgradeLadder(connection, static_cast<int>(stored)); });
    } else if (stored > schemaVersion) {
        vlog(QStringLiteral(
                 "[schema] hubdatabase versie %1 is nieuwer dan deze versie (%2): geen upgradestappen")
                 .arg(stored)
                 .arg(schemaVersion));
    }
    // Also runs for a file that was just created or is marked newer, outside the transactions
    // above.
    vulOntbrekendeKolommenAan(connection, tables);
    createHubIndexes(connection);
    if (stored < schemaVersion)
        connection.exec("PRAGMA user_version = " + std::to_string(schemaVersion) + ";");
}

} // namespace venquil
