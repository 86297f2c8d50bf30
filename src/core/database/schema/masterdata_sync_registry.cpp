#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> masterdataSyncSchemaTables() {
    return {};
}

} // namespace venquil::schema
