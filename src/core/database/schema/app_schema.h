#pragma once

#include <vector>

namespace venquil::db {
class TableDef;
}

namespace venquil::schema {

// A table with its position (1-based) in the register's table registry.
struct RegisteredTable {
    int position;
    const db::TableDef* table;
};

// The register's table registry: every table of the register database, in registry order. This is
// the order in which a new file gets its tables and in which the schema checks walk them.
const std::vector<const db::TableDef*>& appSchemaTables();

// Each table family lists its own tables with their registry positions, in a file of its own.
std::vector<RegisteredTable> foundationSchemaTables();
std::vector<RegisteredTable> catalogueSchemaTables();
std::vector<RegisteredTable> menuSchemaTables();
std::vector<RegisteredTable> kitchenSchemaTables();
std::vector<RegisteredTable> deviceLocalSchemaTables();
std::vector<RegisteredTable> usersSchemaTables();
std::vector<RegisteredTable> ordersSchemaTables();
std::vector<RegisteredTable> floorSchemaTables();
std::vector<RegisteredTable> salesLedgerSchemaTables();
std::vector<RegisteredTable> cashDrawerSchemaTables();
std::vector<RegisteredTable> invoiceSchemaTables();
std::vector<RegisteredTable> printSchemaTables();
std::vector<RegisteredTable> outboxSchemaTables();
std::vector<RegisteredTable> journalSchemaTables();
std::vector<RegisteredTable> masterdataSyncSchemaTables();

} // namespace venquil::schema
