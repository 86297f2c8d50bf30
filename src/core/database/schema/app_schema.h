#pragma once

#include <vector>

namespace venquil::db {
class TableDef;
}

namespace venquil::schema {

// The register's table registry: every table of the register database, in registry order. This is
// the order in which a new file gets its tables.
const std::vector<const db::TableDef*>& appSchemaTables();

} // namespace venquil::schema
