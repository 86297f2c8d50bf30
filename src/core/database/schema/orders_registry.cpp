#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> ordersSchemaTables() {
    return {};
}

} // namespace venquil::schema
