/*
 * Pairs the changelog and conflict tables with the numbers 63 and 64 for registration.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/masterdata_sync_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> masterdataSyncSchemaTables() {
    return {{63, &masterdataChangelogTable()}, {64, &masterdataConflictsTable()}};
}

} // namespace venquil::schema
