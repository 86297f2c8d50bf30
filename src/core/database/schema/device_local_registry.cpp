#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> deviceLocalSchemaTables() {
    return {};
}

} // namespace venquil::schema
