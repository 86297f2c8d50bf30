#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> catalogueSchemaTables() {
    return {};
}

} // namespace venquil::schema
