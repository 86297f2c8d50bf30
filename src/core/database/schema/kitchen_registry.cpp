/*
 * Pairs the six kitchen tables with the numbers 71 to 76, running left to right across each row of
 * the list.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/kitchen_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> kitchenSchemaTables() {
    return {
        {71, &kitchenOrdersTable()},    {72, &kitchenLinesTable()}, {73, &kitchenEventsTable()},
        {74, &kdsLocalSettingsTable()}, {75, &kdsStationsTable()},  {76, &kdsRoutingRulesTable()},
    };
}

} // namespace venquil::schema
