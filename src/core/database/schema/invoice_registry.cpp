/*
 * Pairs each invoice table with a fixed number, storing the address of the shared description
 * rather than a copy.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/invoice_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> invoiceSchemaTables() {
    return {
        {33, &invoicesTable()},
        {34, &invoiceSalesTable()},
        {35, &invoiceLinesTable()},
        {36, &invoicePaymentsTable()},
    };
}

} // namespace venquil::schema
