/*
 * Returns the sales tables and the receipt sequence table, each with its number and a pointer to
 * its static description.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/sales_ledger_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> salesLedgerSchemaTables() {
    return {
        {30, &salesTable()},
        {31, &saleLinesTable()},
        {32, &salePaymentsTable()},
        {59, &deviceReceiptSequencesTable()},
    };
}

} // namespace venquil::schema
