/*
 * Lists the drawer tables and both gift card tables with their registration numbers; the stored
 * addresses stay valid because the drawer accessors return function-local statics.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/schema/gift_card_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> cashDrawerSchemaTables() {
    return {
        {51, &cashDrawerStatesTable()},       {52, &cashDrawerSessionsTable()},
        {53, &cashDrawerTransactionsTable()}, {68, &giftCardsTable()},
        {69, &giftCardTransactionsTable()},
    };
}

} // namespace venquil::schema
