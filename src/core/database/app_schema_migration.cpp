#include "core/database/app_schema_migration.h"

namespace venquil {

void AppSchemaMigration::onCreate() {
    createTables();
}

void AppSchemaMigration::onUpgrade(int /*from*/, int /*to*/) {
    // No numbered upgrade steps exist yet; tables registered since the file's version are added by
    // beforeOpen.
}

void AppSchemaMigration::beforeOpen() {
    createTables();
}

void AppSchemaMigration::createTables() {
    // CREATE TABLE IF NOT EXISTS: tables already there are left as they are.
    _connection.transaction([&] {
        for (const db::TableDef* table : _tables)
            _connection.exec(table->createTableSql());
    });
}

} // namespace venquil
