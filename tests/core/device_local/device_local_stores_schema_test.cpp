/*
 * Checks the tables of three device-local stores in a freshly made application database: their
 * columns and order, their primary keys, and the defaults that fill a minimal insert. The layout
 * is read back from SQLite itself through columnsOf, so the test sees what was really created and
 * not what the definitions claim.
 */
#include "core/database/app_database.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace device_local_stores_schema_test {

using namespace venquil::testing;

namespace {

struct ColumnInfo {
    QString name;
    QString type;
    bool notNull;
    std::optional<QString> defaultSql;
    bool primaryKey;
};

std::vector<ColumnInfo> columnsOf(TempAppDatabase& db, const char* table) {
    return db.run([table](AppDatabase& d) {
        std::vector<ColumnInfo> out;
        auto st = d.connection().prepare(std::string("PRAGMA table_info(\"") + table + "\")");
        while (st.step())
            out.push_back({st.read<QString>(1), st.read<QString>(2), st.read<qint64>(3) != 0,
                           st.read<std::optional<QString>>(4), st.read<qint64>(5) != 0});
        return out;
    });
}

} // namespace

TEST(DeviceLocalStoresSchema, TablesHaveTheirColumnsInOrder) {
    struct Case {
        const char* table;
        std::vector<QString> columns;
        QString primaryKey;
    };
    const std::vector<Case> cases = {
        {"local_network_settings",
         {"device_id", "device_role", "hub_endpoint", "hub_protocol_version", "network_enabled",
          "last_hub_connection_at", "last_hub_latency_ms", "promote_to_hub_eligible", "standby_eligible",
          "emergency_mode_active", "paired_hub_device_id", "updated_at"},
         "device_id"},
        {"local_receipt_config",
         {"location_id", "tenant_id", "header_logo_path", "footer_logo_path", "header_lines_json",
          "footer_lines_json", "updated_at", "updated_by", "source", "sync_status"},
         "location_id"},
        {"support_module_preferences",
         {"device_id", "support_mode", "last_session_success_at", "last_session_tool",
          "support_id_server_host", "support_relay_host", "support_config_source",
          "support_imported_envelope_json", "updated_at"},
         "device_id"},
    };
    TempAppDatabase db;
    for (const auto& c : cases) {
        const auto columns = columnsOf(db, c.table);
        std::vector<QString> names;
        for (const auto& col : columns) {
            names.push_back(col.name);
            // Compared for each column, so an extra key column fails just as a missing one does.
            EXPECT_EQ(col.primaryKey, col.name == c.primaryKey) << c.table << " " << col.name.toStdString();
        }
        // Comparing whole vectors also catches a changed order or an added column.
        EXPECT_EQ(names, c.columns) << c.table;
    }
}

TEST(DeviceLocalStoresSchema, DefaultsFillAnInsertOfTheKeyAlone) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        auto& c = d.connection();
        c.execute("INSERT INTO local_network_settings (device_id) VALUES ('d')");
        // The last two characters are network_enabled and standby_eligible, both 0. A NULL in any
        // of the four columns would make the joined text NULL and fail the check.
        EXPECT_EQ(c.queryScalar<QString>("SELECT device_role || '|' || hub_protocol_version || '|' || "
                                         "network_enabled || standby_eligible FROM local_network_settings"),
                  QStringLiteral("hub|1.0.0|00"));
        c.execute("INSERT INTO support_module_preferences (device_id) VALUES ('d')");
        EXPECT_EQ(c.queryScalar<QString>("SELECT support_mode FROM support_module_preferences"),
                  QStringLiteral("onDemand"));
        c.execute("INSERT INTO local_receipt_config (location_id, tenant_id) VALUES ('l', 't')");
        EXPECT_EQ(c.queryScalar<QString>("SELECT source || '|' || sync_status FROM local_receipt_config"),
                  QStringLiteral("local|pending"));
        // The time is in seconds and must be filled by its default. A missing value turns into 0,
        // which fails the comparison.
        EXPECT_GT(c.queryScalar<qint64>("SELECT updated_at FROM local_receipt_config").value_or(0),
                  1700000000);
        // The key 'e' is new, so the refusal cannot come from a duplicate key; it is the flag
        // value 2 that breaks the rule.
        EXPECT_THROW(
            c.execute("INSERT INTO local_network_settings (device_id, network_enabled) VALUES ('e', 2)"),
            std::exception);
    });
}

} // namespace device_local_stores_schema_test
