#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> kitchenSchemaTables() {
    return {};
}

} // namespace venquil::schema
