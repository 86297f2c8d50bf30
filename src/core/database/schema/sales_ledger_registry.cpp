#include "core/database/schema/app_schema.h"

namespace venquil::schema {

std::vector<RegisteredTable> salesLedgerSchemaTables() {
    return {};
}

} // namespace venquil::schema
