/*
 * Lists three tables by number, as pointers to what their accessor functions return, so those
 * objects must outlive the returned vector.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/audit_tables.h"
#include "core/database/schema/runtime_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> foundationSchemaTables() {
    return {
        {1, &auditEventsTable()},
        {2, &runtimeWritesTable()},
        {3, &commandExecutionsTable()},
    };
}

} // namespace venquil::schema
