/*
 * Returns the print tables, each paired with its number and held by pointer to its static
 * description.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/print_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> printSchemaTables() {
    return {
        {39, &printDocumentsTable()},
        {40, &printJournalTable()},
        {41, &printTargetsTable()},
        {42, &printRoutingSettingsTable()},
    };
}

} // namespace venquil::schema
