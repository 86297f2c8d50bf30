#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> invoiceSchemaTables() {
    return {};
}

} // namespace venquil::schema
