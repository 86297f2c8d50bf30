/*
 * Pairs the two journal tables with the numbers 37 and 38, pointing at their shared descriptions.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/journal_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> journalSchemaTables() {
    return {
        {37, &fiscalJournalEntriesTable()},
        {38, &reportJournalTable()},
    };
}

} // namespace venquil::schema
