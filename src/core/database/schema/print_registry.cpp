#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> printSchemaTables() {
    return {};
}

} // namespace venquil::schema
