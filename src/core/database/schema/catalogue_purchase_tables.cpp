/*
 * Builds the table descriptions for the purchasing side of the catalogue by pairing column names
 * with the struct members that hold their values. Each accessor constructs its description on the
 * first call, keeps it in a function-local static and returns that same object afterwards, so an
 * address taken from it stays valid while the program runs. Column names are given in camel case,
 * whereas the SQL fragments for references use the snake case table names. A member without a col
 * entry is not part of its description, so struct and list have to change together.
 */
#include "core/database/schema/catalogue_purchase_tables.h"

namespace venquil::schema {

using db::col;

// Suppliers refer to no other table, so they can be filled before the supplier items that point to
// them. The key is the id alone; neither name nor supplierNumber is declared unique here.
const db::Table<Supplier>& suppliersTable() {
    using R = Supplier;
    // The second text is the SQL table name, the one that references such as "suppliers (id)" have
    // to use. Here it equals the first, but productUnits and product_units show that the two can
    // differ.
    static const db::Table<R> table("suppliers", "suppliers", "Supplier",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("name", &R::name),
                                        col("supplierNumber", &R::supplierNumber),
                                        col("email", &R::email),
                                        col("phone", &R::phone),
                                        col("isActive", &R::isActive),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// baseUnitId is declared without a reference, so the schema does not check that such a unit exists
// and units can be stored in any order. It is also optional, while the conversion factor is a
// plain double that a row always carries.
const db::Table<ProductUnit>& productUnitsTable() {
    using R = ProductUnit;
    static const db::Table<R> table("productUnits", "product_units", "ProductUnit",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("code", &R::code),
                                        col("name", &R::name),
                                        col("baseUnitId", &R::baseUnitId),
                                        col("conversionFactorToBase", &R::conversionFactorToBase),
                                        col("isActive", &R::isActive),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// Where foreign keys are enforced, both the product and the supplier must be stored before this
// row. The unit and tax rate ids are plain columns that get no such check. Since only the id is
// the key, one product can have several items from the same supplier, for instance with different
// validFrom and validTo ranges, and isPreferred is not limited to one of them.
const db::Table<ProductSupplierItem>& productSupplierItemsTable() {
    using R = ProductSupplierItem;
    static const db::Table<R> table("productSupplierItems", "product_supplier_items", "ProductSupplierItem",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("productId", &R::productId, {.references = "products (id)"}),
                                        col("supplierId", &R::supplierId, {.references = "suppliers (id)"}),
                                        col("supplierSku", &R::supplierSku),
                                        col("purchaseUnitId", &R::purchaseUnitId),
                                        col("baseUnitId", &R::baseUnitId),
                                        col("quantityPerPurchaseUnit", &R::quantityPerPurchaseUnit),
                                        col("purchasePriceExclCents", &R::purchasePriceExclCents),
                                        col("currencyCode", &R::currencyCode),
                                        col("taxRateId", &R::taxRateId),
                                        col("isPreferred", &R::isPreferred),
                                        col("validFrom", &R::validFrom),
                                        col("validTo", &R::validTo),
                                        col("isActive", &R::isActive),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// The three value columns are optional and independent: the table does not tie valueType to the
// one that is filled, so code that writes a row has to keep them consistent. The product must
// exist first, and since the key is the id, a second row for the same product and location is not
// refused by this description.
const db::Table<ProductValueSetting>& productValueSettingsTable() {
    using R = ProductValueSetting;
    static const db::Table<R> table("productValueSettings", "product_value_settings", "ProductValueSetting",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("productId", &R::productId, {.references = "products (id)"}),
                                        col("valueType", &R::valueType),
                                        col("pointsValue", &R::pointsValue),
                                        col("tokenValue", &R::tokenValue),
                                        col("depositValueCents", &R::depositValueCents),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// Unlike products and deposit links, these settings have no SQL defaults, so an insert gets no
// fallback for trackStock or allowNegativeStock and should name both. The optional unitId is not
// declared as a reference to product_units.
const db::Table<ProductInventorySetting>& productInventorySettingsTable() {
    using R = ProductInventorySetting;
    static const db::Table<R> table("productInventorySettings", "product_inventory_settings",
                                    "ProductInventorySetting",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("productId", &R::productId, {.references = "products (id)"}),
                                        col("trackStock", &R::trackStock),
                                        col("allowNegativeStock", &R::allowNegativeStock),
                                        col("unitId", &R::unitId),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// Both ends of a link are rows of the products table, so the two products have to be stored before
// the link when foreign keys are enforced. The key is the link's own id, not the pair of products.
const db::Table<ProductDepositLink>& productDepositLinksTable() {
    using R = ProductDepositLink;
    // Defaults are SQL text, which is why 'local' carries its own single quotes while 0 and 1 do
    // not. The database applies them only when an insert leaves the column out, and they repeat
    // the initial values of the struct; change both together or rows will differ by the way they
    // were created.
    static const db::Table<R> table(
        "productDepositLinks", "product_deposit_links", "ProductDepositLink",
        {
            col("id", &R::id),
            col("tenantId", &R::tenantId),
            col("parentProductId", &R::parentProductId, {.references = "products (id)"}),
            col("depositProductId", &R::depositProductId, {.references = "products (id)"}),
            col("sortOrder", &R::sortOrder, {.defaultSql = "0"}),
            col("version", &R::version, {.defaultSql = "1"}),
            col("source", &R::source, {.defaultSql = "'local'"}),
            col("createdAt", &R::createdAt),
            col("updatedAt", &R::updatedAt),
            col("deletedAt", &R::deletedAt),
        },
        {"id"});
    return table;
}

} // namespace venquil::schema
