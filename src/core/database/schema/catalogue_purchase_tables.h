/*
 * Pairs each row struct with an accessor for its table description, whose address the catalogue
 * registry collects. Optional members are values a row may lack; plain members always hold
 * something, starting from the initial value given here. The defaulted comparison covers every
 * member, so two rows that differ only in version or a timestamp are unequal.
 */
#pragma once

// Purchasing and per-product settings kept by the schema: suppliers, units, supplier items, value and
// inventory settings, deposit links. Created and kept empty; nothing reads or writes them.

#include "core/database/table.h"

namespace venquil::schema {

struct Supplier {
    QString id;
    QString tenantId;
    QString name;
    std::optional<QString> supplierNumber;
    std::optional<QString> email;
    std::optional<QString> phone;
    // A freshly built row is inactive until this is set, and the table description has no SQL
    // default for it either.
    bool isActive = false;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const Supplier&) const = default;
};
const db::Table<Supplier>& suppliersTable();

struct ProductUnit {
    QString id;
    QString tenantId;
    QString code;
    QString name;
    std::optional<QString> baseUnitId;
    // The initial 0 is only a placeholder: multiplying by it would turn any quantity into 0, so a
    // real factor has to be set.
    double conversionFactorToBase = 0;
    bool isActive = false;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductUnit&) const = default;
};
const db::Table<ProductUnit>& productUnitsTable();

struct ProductSupplierItem {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString productId;
    QString supplierId;
    std::optional<QString> supplierSku;
    QString purchaseUnitId;
    QString baseUnitId;
    double quantityPerPurchaseUnit = 0;
    // Whole cents, unlike the quantity above, which is a double and can hold fractions.
    qint64 purchasePriceExclCents = 0;
    QString currencyCode;
    std::optional<QString> taxRateId;
    bool isPreferred = false;
    std::optional<QDateTime> validFrom;
    std::optional<QDateTime> validTo;
    bool isActive = false;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductSupplierItem&) const = default;
};
const db::Table<ProductSupplierItem>& productSupplierItemsTable();

struct ProductValueSetting {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString productId;
    // Free text; neither the struct nor the table enforces which of the three optional values
    // below goes with it.
    QString valueType;
    std::optional<qint64> pointsValue;
    std::optional<qint64> tokenValue;
    std::optional<qint64> depositValueCents;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductValueSetting&) const = default;
};
const db::Table<ProductValueSetting>& productValueSettingsTable();

struct ProductInventorySetting {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString productId;
    bool trackStock = false;
    bool allowNegativeStock = false;
    std::optional<QString> unitId;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductInventorySetting&) const = default;
};
const db::Table<ProductInventorySetting>& productInventorySettingsTable();

struct ProductDepositLink {
    QString id;
    QString tenantId;
    QString parentProductId;
    QString depositProductId;
    qint64 sortOrder = 0;
    // The version starts at 1 here but at 0 in the other structs of this header. This and the
    // source below match the SQL defaults of the table.
    qint64 version = 1;
    QString source = QStringLiteral("local");
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductDepositLink&) const = default;
};
const db::Table<ProductDepositLink>& productDepositLinksTable();

} // namespace venquil::schema
