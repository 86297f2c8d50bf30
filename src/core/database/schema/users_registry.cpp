#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> usersSchemaTables() {
    return {};
}

} // namespace venquil::schema
