#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> cashDrawerSchemaTables() {
    return {};
}

} // namespace venquil::schema
