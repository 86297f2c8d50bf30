/*
 * Describes the tables of the menu's reference data by pairing each field of a record with a
 * column. The descriptors are function-local statics, so each is built at its first use and the
 * same object is returned from then on, which lets the registry keep plain pointers to them.
 * Primary keys are given in the SQL spelling, while columns are given by their C++ field name. No
 * column here declares a reference to another table, so ids that point elsewhere are plain values
 * as far as these definitions go.
 */
#include "core/database/schema/menu_reference_tables.h"

namespace venquil::schema {

using db::col;

// The rate is a whole number of basis points, so a fraction of a percent stays exact: 5.5 % is
// stored as 550. The default "1" for priceIncludesTax matches the record's initial true; a row
// that leaves the column out counts as a price with tax included.
const db::Table<TaxRate>& taxRatesTable() {
    using R = TaxRate;
    static const db::Table<R> table("taxRates", "tax_rates", "TaxRate",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("rateBps", &R::rateBps),
                                        col("priceIncludesTax", &R::priceIncludesTax, {.defaultSql = "1"}),
                                        col("isActive", &R::isActive),
                                        col("recordNr", &R::recordNr, {.defaultSql = "0"}),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// sortOrder and recordNr fall back to 0 both in SQL and in the record, so groups that never
// received a position share the same one, and a sort by sortOrder alone does not settle their
// order.
const db::Table<RevenueGroup>& revenueGroupsTable() {
    using R = RevenueGroup;
    static const db::Table<R> table("revenueGroups", "revenue_groups", "RevenueGroup",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("tabColorArgb", &R::tabColorArgb),
                                        col("sortOrder", &R::sortOrder, {.defaultSql = "0"}),
                                        col("isActive", &R::isActive),
                                        col("recordNr", &R::recordNr, {.defaultSql = "0"}),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// The SQL defaults describe a plain method: 'electronic', not built in, no negative amounts, no
// quick checkout, no opening of the cash drawer and no rounding. They equal the record's initial
// values, so a row inserted with those columns left out reads back like a fresh PaymentMethod.
// Unlike tax rates and revenue groups, this table has no recordNr.
const db::Table<PaymentMethod>& paymentMethodsTable() {
    using R = PaymentMethod;
    // changeDrawerPaymentMethodId and receiptDrawerPaymentMethodId are optional ids without a
    // declared reference, so code that follows one has to handle both an empty value and an id
    // that finds no row.
    static const db::Table<R> table("paymentMethods", "payment_methods", "PaymentMethod",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("isActive", &R::isActive),
                                        col("behavior", &R::behavior, {.defaultSql = "'electronic'"}),
                                        col("changeDrawerPaymentMethodId", &R::changeDrawerPaymentMethodId),
                                        col("isBuiltIn", &R::isBuiltIn, {.defaultSql = "0"}),
                                        col("drawerLabel", &R::drawerLabel),
                                        col("allowNegative", &R::allowNegative, {.defaultSql = "0"}),
                                        col("receiptDrawerPaymentMethodId", &R::receiptDrawerPaymentMethodId),
                                        col("isQuickCheckout", &R::isQuickCheckout, {.defaultSql = "0"}),
                                        col("opensCashDrawer", &R::opensCashDrawer, {.defaultSql = "0"}),
                                        col("roundsToFiveCents", &R::roundsToFiveCents, {.defaultSql = "0"}),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// A print category carries neither isActive nor version or source, unlike the three tables above;
// printEnabled, on by default, is its only switch. The two key lists are stored as JSON text in
// one column each, so this definition does not check the keys in them against any table.
const db::Table<PrintCategory>& printCategoriesTable() {
    using R = PrintCategory;
    static const db::Table<R> table(
        "printCategories", "print_categories", "PrintCategory",
        {
            col("id", &R::id),
            col("tenantId", &R::tenantId),
            col("locationId", &R::locationId),
            col("name", &R::name),
            col("sortOrder", &R::sortOrder, {.defaultSql = "0"}),
            col("printEnabled", &R::printEnabled, {.defaultSql = "1"}),
            col("withinCategorySort", &R::withinCategorySort, {.defaultSql = "'tap_order'"}),
            col("printerRoleKeysJson", &R::printerRoleKeysJson),
            col("kdsScreenKeysJson", &R::kdsScreenKeysJson),
            col("recordNr", &R::recordNr, {.defaultSql = "0"}),
            col("createdAt", &R::createdAt),
            col("updatedAt", &R::updatedAt),
            col("deletedAt", &R::deletedAt),
        },
        {"id"});
    return table;
}

// The product's id is itself the primary key, so a product has at most one routing row and a
// change of routing has to update or replace that row; a second insert for the same product breaks
// the key.
const db::Table<ProductPrintRoutingData>& productPrintRoutingTable() {
    using R = ProductPrintRoutingData;
    // The key is written product_id, the column's SQL name, although the column is declared
    // through the field name productId.
    static const db::Table<R> table("productPrintRouting", "product_print_routing", "ProductPrintRoutingData",
                                    {
                                        col("productId", &R::productId),
                                        col("printCategoryId", &R::printCategoryId),
                                        col("printerRoleKeysJson", &R::printerRoleKeysJson),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"product_id"});
    return table;
}

} // namespace venquil::schema
