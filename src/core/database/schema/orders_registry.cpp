/*
 * Pairs each order table with its number and hands back pointers to the shared static
 * descriptions, not copies.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/orders_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> ordersSchemaTables() {
    return {
        {17, &ordersFoundationTable()}, {27, &orderLinesTable()},      {28, &orderLocksTable()},
        {29, &orderTotalsTable()},      {43, &paymentAttemptsTable()},
    };
}

} // namespace venquil::schema
