/*
 * Describes the product catalogue tables, converts a price row into a companion for writing, and
 * creates the indexes that go beyond the primary keys. The accessors build their descriptions
 * once, on first use, and return the same static object afterwards. Uniqueness rules that span
 * several columns are held in two places: the allergen link has a composite primary key, while
 * barcodes and availability rely on unique indexes. Those two rules therefore hold only after the
 * matching ensure function has run, and each of these functions needs its table to exist already.
 */
#include "core/database/schema/catalogue_tables.h"

namespace venquil::schema {

using db::col;

// Only the id is the key; sku is not declared unique. The tax rate, revenue group and linked gift
// card product are plain columns without references, so the schema does not check them and
// products can be stored in any order. shelfLabel is an optional bool and thus has three states:
// yes, no and not set.
const db::Table<Product>& productsTable() {
    using R = Product;
    // The SQL defaults repeat the initial values in the struct, for example 1 for showOnMainGrid
    // and 'normal' for productRole, so a row inserted without those columns equals a default-built
    // one there. isActive, version and source have no SQL default, so inserts should name them.
    static const db::Table<R> table("products", "products", "Product",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("sku", &R::sku),
                                        col("taxRateId", &R::taxRateId),
                                        col("revenueGroupId", &R::revenueGroupId),
                                        col("productType", &R::productType),
                                        col("imageUrl", &R::imageUrl),
                                        col("descriptionShort", &R::descriptionShort),
                                        col("descriptionLong", &R::descriptionLong),
                                        col("isAvailableOnline", &R::isAvailableOnline, {.defaultSql = "0"}),
                                        col("onlinePriceCents", &R::onlinePriceCents),
                                        col("kioskPriceCents", &R::kioskPriceCents),
                                        col("accentColorArgb", &R::accentColorArgb),
                                        col("productRole", &R::productRole, {.defaultSql = "'normal'"}),
                                        col("showOnMainGrid", &R::showOnMainGrid, {.defaultSql = "1"}),
                                        col("allowOpenPrice", &R::allowOpenPrice, {.defaultSql = "0"}),
                                        col("noDiscount", &R::noDiscount, {.defaultSql = "0"}),
                                        col("isWeightBased", &R::isWeightBased, {.defaultSql = "0"}),
                                        col("shelfLabel", &R::shelfLabel),
                                        col("contentAmount", &R::contentAmount),
                                        col("contentUnit", &R::contentUnit),
                                        col("giftCardLinkedProductId", &R::giftCardLinkedProductId),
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

// The key is the id, so this description alone would accept the same code twice;
// ensureProductBarcodeIndexes adds the rule against it. isPrimary is not constrained by either, so
// keeping a single primary code per product is up to the writer.
const db::Table<ProductBarcode>& productBarcodesTable() {
    using R = ProductBarcode;
    static const db::Table<R> table("productBarcodes", "product_barcodes", "ProductBarcode",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("productId", &R::productId, {.references = "products (id)"}),
                                        col("barcode", &R::barcode),
                                        col("barcodeType", &R::barcodeType),
                                        col("isPrimary", &R::isPrimary),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// A product can have many prices side by side, told apart by priceType, priceListId, location and
// validity range, and no unique rule limits them. Amounts are whole cents, so 1250 with currency
// EUR means 12.50 euros. An insert that leaves the currency out gets 'EUR', as the struct does.
const db::Table<ProductPrice>& productPricesTable() {
    using R = ProductPrice;
    static const db::Table<R> table("productPrices", "product_prices", "ProductPrice",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("productId", &R::productId, {.references = "products (id)"}),
                                        col("priceListId", &R::priceListId),
                                        col("priceType", &R::priceType),
                                        col("priceCents", &R::priceCents),
                                        col("currencyCode", &R::currencyCode, {.defaultSql = "'EUR'"}),
                                        col("validFrom", &R::validFrom),
                                        col("validTo", &R::validTo),
                                        col("isDefault", &R::isDefault),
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

// Copies the row column by column, in the order of the table description above. A new price column
// has to be added to the struct, the description and this chain; if it is missing here, the code
// still compiles but the companion lacks the column.
db::Companion<ProductPrice> ProductPrice::toCompanion() const {
    using R = ProductPrice;
    db::Companion<R> c;
    // The optionals are passed on even when empty, so a price without validTo carries that column
    // as NULL instead of leaving it out.
    c.set(&R::id, id)
        .set(&R::tenantId, tenantId)
        .set(&R::locationId, locationId)
        .set(&R::productId, productId)
        .set(&R::priceListId, priceListId)
        .set(&R::priceType, priceType)
        .set(&R::priceCents, priceCents)
        .set(&R::currencyCode, currencyCode)
        .set(&R::validFrom, validFrom)
        .set(&R::validTo, validTo)
        .set(&R::isDefault, isDefault)
        .set(&R::isActive, isActive)
        .set(&R::version, version)
        .set(&R::source, source)
        .set(&R::createdAt, createdAt)
        .set(&R::updatedAt, updatedAt)
        .set(&R::deletedAt, deletedAt);
    return c;
}

// Has to be stored before the product links that refer to it. The code is not declared unique;
// only the id is.
const db::Table<Allergen>& allergensTable() {
    using R = Allergen;
    static const db::Table<R> table("allergens", "allergens", "Allergen",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("name", &R::name),
                                        col("code", &R::code),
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

// The pair of product and allergen is the key, so linking the same allergen to a product twice
// collides. The tenant is not part of it: one pair exists once in the whole table. There is no
// deletedAt column, so a link is removed by deleting its row.
const db::Table<ProductAllergen>& productAllergensTable() {
    using R = ProductAllergen;
    // The key list uses the SQL names product_id and allergen_id, while col takes productId and
    // allergenId.
    static const db::Table<R> table("productAllergens", "product_allergens", "ProductAllergen",
                                    {
                                        col("productId", &R::productId, {.references = "products (id)"}),
                                        col("allergenId", &R::allergenId, {.references = "allergens (id)"}),
                                        col("tenantId", &R::tenantId),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"product_id", "allergen_id"});
    return table;
}

// The key is the id, so the rule of one row per tenant, location and product comes from
// ensureProductAvailabilityIndexes. The version starts at 0 both in SQL and in the struct, and
// remainingCount may be missing when no count is known.
const db::Table<ProductAvailabilityData>& productAvailabilityTable() {
    using R = ProductAvailabilityData;
    static const db::Table<R> table("productAvailability", "product_availability", "ProductAvailabilityData",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("productId", &R::productId, {.references = "products (id)"}),
                                        col("status", &R::status, {.defaultSql = "'in_stock'"}),
                                        col("remainingCount", &R::remainingCount),
                                        col("updatedByUserId", &R::updatedByUserId),
                                        col("updatedByName", &R::updatedByName),
                                        col("updatedAt", &R::updatedAt),
                                        col("version", &R::version, {.defaultSql = "0"}),
                                    },
                                    {"id"});
    return table;
}

// SQL unique indexes treat NULLs as different from each other, so without ifnull two live rows
// with the same code and no location would both be accepted. Marking a row as deleted takes it out
// of the index and frees its code: the same barcode can then be stored again. A code without a
// location and the same code at a named location are different entries and may coexist.
void ensureProductBarcodeIndexes(sql::Connection& connection) {
    // Among live rows a code occurs once per tenant and location; NULL and '' are the same location.
    connection.execute("CREATE UNIQUE INDEX IF NOT EXISTS \"idx_product_barcodes_active_unique\" ON "
                       "\"product_barcodes\" (\"tenant_id\", ifnull(\"location_id\", ''), \"barcode\") "
                       "WHERE \"deleted_at\" IS NULL");
    // The sales screen reads the live codes of its shown products by product id.
    connection.execute(
        "CREATE INDEX IF NOT EXISTS \"idx_product_barcodes_product_id\" ON \"product_barcodes\" "
        "(\"product_id\") WHERE \"deleted_at\" IS NULL");
}

// Not unique, because one product has several prices. It also covers deleted rows, so a lookup
// through it still has to filter on deleted_at.
void ensureProductPriceIndexes(sql::Connection& connection) {
    // The sales screen lists the prices of each shown product; without it every lookup scans the table.
    connection.execute("CREATE INDEX IF NOT EXISTS \"idx_product_prices_product_id\" ON \"product_prices\" "
                       "(\"product_id\")");
}

// Needs neither ifnull nor a condition on deleted rows, unlike the barcode index: locationId is a
// plain member and the table has no deletedAt column.
void ensureProductAvailabilityIndexes(sql::Connection& connection) {
    // A second row for the same tenant, location and product is refused, so a changed status has
    // to update the existing row.
    connection.execute("CREATE UNIQUE INDEX IF NOT EXISTS \"idx_product_availability_unique\" ON "
                       "\"product_availability\" (\"tenant_id\", \"location_id\", \"product_id\")");
}

// Repeated calls are harmless because IF NOT EXISTS skips an index whose name is already there.
// Only the name is compared, so editing a definition above does not alter an index that already
// exists in a database. The three calls do not depend on each other's order.
void ensureCatalogueIndexes(sql::Connection& connection) {
    ensureProductBarcodeIndexes(connection);
    ensureProductPriceIndexes(connection);
    ensureProductAvailabilityIndexes(connection);
}

} // namespace venquil::schema
