#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> floorSchemaTables() {
    return {};
}

} // namespace venquil::schema
