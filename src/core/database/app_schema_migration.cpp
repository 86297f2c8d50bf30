/*
 * Creates or upgrades the register's tables and indexes while AppDatabase opens the file. A stored
 * version of 0 leads to onCreate, another differing version to onUpgrade, and a matching one to
 * neither. beforeOpen follows in each case, before AppDatabase stamps user_version.
 */
#include "core/database/app_schema_migration.h"

#include "core/database/migration/database_backup.h"
#include "core/database/migration/schema_indexes.h"
#include "core/database/migration/schema_zelfherstel.h"
#include "core/database/migration/upgrade_ladder.h"
#include "core/diagnostics/pilot_diag.h"

namespace venquil {

void AppSchemaMigration::onCreate() {
    _connection.transaction([&] {
        for (const db::TableDef* table : _tables)
            _connection.exec(table->createTableSql());
    });
    createIndexes(_connection, _tables);
}

void AppSchemaMigration::onUpgrade(int from, int to) {
    // A file stamped 130 with 142 on record counts as 142: with `to` at 142 there is no copy and
    // no step, only the indexes.
    const int effective = hoogsteBekendeSchemaversie(_connection, from);
    if (from > to || effective > to)
        vlog(QStringLiteral("[schema] databaseversie %1 is nieuwer dan deze versie (%2): geen upgradestappen")
                 .arg(std::max(from, effective))
                 .arg(to));
    if (effective < to) {
        const QString copy = backupBeforeUpgrade(_connection, from);
        runUpgradeLadder(_connection, _tables, effective, to);
        if (effective < kTypedPinsHashedVersion && to >= kTypedPinsHashedVersion) {
            // The step wrote with secure delete; what the log still held of the typed PINs goes too.
            _connection.exec("PRAGMA wal_checkpoint(TRUNCATE);");
            // The copy was made before the steps ran, so the hashing step did not touch it.
            forgetTypedPinsInCopy(_connection, copy);
        }
    }
    createIndexes(_connection, _tables);
}

void AppSchemaMigration::beforeOpen() {
    vulOntbrekendeKolommenAan(_connection, _tables);
    createHotPathIndexes(_connection, _tables);
    legHoogsteSchemaversieVast(_connection, _schemaVersion);
}

} // namespace venquil
