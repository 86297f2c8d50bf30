/*
 * Lists the catalogue and purchasing tables with their registration numbers. Tables that others
 * refer to come first: products before its barcodes and prices, suppliers before supplier items,
 * allergens before the product links.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/catalogue_purchase_tables.h"
#include "core/database/schema/catalogue_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> catalogueSchemaTables() {
    return {
        {7, &productsTable()},
        {8, &productBarcodesTable()},
        {9, &productPricesTable()},
        {10, &suppliersTable()},
        {11, &productUnitsTable()},
        {12, &productSupplierItemsTable()},
        {13, &allergensTable()},
        {14, &productAllergensTable()},
        {15, &productInventorySettingsTable()},
        {16, &productValueSettingsTable()},
        {19, &productAvailabilityTable()},
        {22, &productDepositLinksTable()},
    };
}

} // namespace venquil::schema
