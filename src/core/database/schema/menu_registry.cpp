#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> menuSchemaTables() {
    return {};
}

} // namespace venquil::schema
