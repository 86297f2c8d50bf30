#include "core/database/schema/app_schema.h"

#include "core/database/schema/audit_tables.h"
#include "core/database/schema/runtime_tables.h"

namespace venquil::schema {

const std::vector<const db::TableDef*>& appSchemaTables() {
    // Each store adds its tables here at their registry position.
    static const std::vector<const db::TableDef*> tables = {
        &auditEventsTable(),       // 1
        &runtimeWritesTable(),     // 2
        &commandExecutionsTable(), // 3
    };
    return tables;
}

} // namespace venquil::schema
