#pragma once

#include "core/database/table.h"

#include <vector>

namespace venquil {

// The three schema hooks of the register database, run by AppDatabase while it opens the file.
class AppSchemaMigration {
public:
    AppSchemaMigration(sql::Connection& connection, const std::vector<const db::TableDef*>& tables,
                       int schemaVersion)
        : _connection(connection), _tables(tables), _schemaVersion(schemaVersion) {}

    // A new file: every registered table in registry order, then the indexes.
    void onCreate();
    // A file of another version: a copy of the file, the upgrade steps above the effective version
    // (the larger of `from` and the recorded highest version), then the indexes. A newer file keeps
    // its layout.
    void onUpgrade(int from, int to);
    // Every opening, after create or upgrade: the self-repair, the lookup indexes of the paths that run
    // often and the record of the highest version.
    void beforeOpen();

private:
    sql::Connection& _connection;
    const std::vector<const db::TableDef*>& _tables;
    int _schemaVersion;
};

} // namespace venquil
