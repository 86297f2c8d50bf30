#include "core/database/schema/app_schema.h"
#include "core/database/schema/device_local_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> deviceLocalSchemaTables() {
    return {
        {57, &localPosPresentationPrefsTable()},
    };
}

} // namespace venquil::schema
