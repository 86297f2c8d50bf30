/*
 * Lists the floor tables by number; open_table_states, at 20, refers to tables, which has the
 * lower number 18.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/floor_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> floorSchemaTables() {
    return {
        {18, &floorTablesTable()},        {20, &openTableStatesTable()},      {21, &customersTable()},
        {67, &floorTableSectionsTable()}, {70, &remoteOrderSnapshotsTable()},
    };
}

} // namespace venquil::schema
