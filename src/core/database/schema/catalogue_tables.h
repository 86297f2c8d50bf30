#pragma once

// The product catalogue: products, their barcodes, prices, per-location availability deviations, and the
// allergen catalogue with its product links.

#include "core/database/table.h"

namespace venquil::schema {

// One article the register can sell. productType and productRole are free texts ("normal", "deposit", …).
struct Product {
    QString id;
    QString tenantId;
    std::optional<QString> locationId; // NULL: every location of the tenant
    QString name;
    std::optional<QString> sku;
    QString taxRateId;      // empty: no rate
    QString revenueGroupId; // empty: no group
    QString productType;
    std::optional<QString> imageUrl;
    std::optional<QString> descriptionShort;
    std::optional<QString> descriptionLong;
    bool isAvailableOnline = false;
    std::optional<qint64> onlinePriceCents; // replaces the resolved price on the webshop channel
    std::optional<qint64> kioskPriceCents;  // replaces the resolved price on the kiosk channel
    std::optional<qint64> accentColorArgb;
    QString productRole = QStringLiteral("normal");
    bool showOnMainGrid = true;
    bool allowOpenPrice = false;
    bool noDiscount = false;
    bool isWeightBased = false;
    std::optional<bool> shelfLabel;
    std::optional<qint64> contentAmount; // 1 to 1,000,000 of contentUnit
    std::optional<QString> contentUnit;  // "g", "ml" or "st"
    std::optional<QString> giftCardLinkedProductId;
    qint64 sortOrder = 0;
    bool isActive = false;
    qint64 recordNr = 0; // the portal's record number; 0 = none
    qint64 version = 0;
    QString source; // a MasterdataSource name
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const Product&) const = default;
};
using ProductsCompanion = db::Companion<Product>;
const db::Table<Product>& productsTable();

// One code that identifies a product. No version and no source column.
struct ProductBarcode {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString productId;
    QString barcode;
    QString barcodeType;
    bool isPrimary = false;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductBarcode&) const = default;
};
using ProductBarcodesCompanion = db::Companion<ProductBarcode>;
const db::Table<ProductBarcode>& productBarcodesTable();

// One price of a product: default, member, portal base or price-list price.
struct ProductPrice {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString productId;
    std::optional<QString> priceListId;
    QString priceType; // "default", "base", "member", "custom", "fixed", …
    qint64 priceCents = 0;
    QString currencyCode = QStringLiteral("EUR");
    std::optional<QDateTime> validFrom;
    std::optional<QDateTime> validTo;
    bool isDefault = false;
    bool isActive = false;
    qint64 version = 0;
    QString source; // a MasterdataSource name
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductPrice&) const = default;

    // Every column present (NULL columns as present NULLs).
    db::Companion<ProductPrice> toCompanion() const;
};
using ProductPricesCompanion = db::Companion<ProductPrice>;
const db::Table<ProductPrice>& productPricesTable();

// One catalogue allergen, seeded from the built-in catalogue; id "alg-" + code.
struct Allergen {
    QString id;
    QString tenantId;
    QString name;
    QString code;
    bool isActive = false;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const Allergen&) const = default;
};
using AllergensCompanion = db::Companion<Allergen>;
const db::Table<Allergen>& allergensTable();

// A product's link to one allergen.
struct ProductAllergen {
    QString productId;
    QString allergenId;
    QString tenantId;
    QDateTime createdAt;
    bool operator==(const ProductAllergen&) const = default;
};
using ProductAllergensCompanion = db::Companion<ProductAllergen>;
const db::Table<ProductAllergen>& productAllergensTable();

// A product's deviation from "in stock" at one location ("low" or "sold_out"); no row means in stock.
struct ProductAvailabilityData {
    QString id;
    QString tenantId;
    QString locationId;
    QString productId;
    QString status = QStringLiteral("in_stock");
    std::optional<qint64> remainingCount;
    std::optional<QString> updatedByUserId;
    std::optional<QString> updatedByName;
    QDateTime updatedAt;
    qint64 version = 0;
    bool operator==(const ProductAvailabilityData&) const = default;
};
using ProductAvailabilityCompanion = db::Companion<ProductAvailabilityData>;
const db::Table<ProductAvailabilityData>& productAvailabilityTable();

// The catalogue's indexes besides the primary keys. Each is idempotent (IF NOT EXISTS); the stores call the
// one for their table before relying on it.
void ensureProductBarcodeIndexes(
    sql::Connection& connection); // idx_product_barcodes_active_unique, _product_id
void ensureProductPriceIndexes(sql::Connection& connection);        // idx_product_prices_product_id
void ensureProductAvailabilityIndexes(sql::Connection& connection); // idx_product_availability_unique
void ensureCatalogueIndexes(sql::Connection& connection);           // all of the above

} // namespace venquil::schema
