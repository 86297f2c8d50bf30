#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> outboxSchemaTables() {
    return {};
}

} // namespace venquil::schema
