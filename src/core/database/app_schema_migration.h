#pragma once

#include "core/database/table.h"

#include <vector>

namespace venquil {

// The three schema hooks of the register database, run by AppDatabase while it opens the file.
class AppSchemaMigration {
public:
    AppSchemaMigration(sql::Connection& connection, const std::vector<const db::TableDef*>& tables)
        : _connection(connection), _tables(tables) {}

    // A new file: every registered table, in registry order.
    void onCreate();
    // A file of another version: the upgrade steps between `from` and `to`.
    void onUpgrade(int from, int to);
    // Every opening, after create or upgrade: makes sure each registered table exists.
    void beforeOpen();

private:
    void createTables();

    sql::Connection& _connection;
    const std::vector<const db::TableDef*>& _tables;
};

} // namespace venquil
