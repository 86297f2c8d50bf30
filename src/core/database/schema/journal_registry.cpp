#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> journalSchemaTables() {
    return {};
}

} // namespace venquil::schema
