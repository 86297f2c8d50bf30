#pragma once

// The reference data of the menu: VAT rates, revenue groups, payment methods, print categories and the
// per-product print routing.

#include "core/database/table.h"

namespace venquil::schema {

// One VAT rate; rateBps in basis points (2100 is 21 %).
struct TaxRate {
    QString id;
    QString tenantId;
    std::optional<QString> locationId; // NULL: every location of the tenant
    QString name;
    qint64 rateBps = 0;
    bool priceIncludesTax = true;
    bool isActive = false;
    qint64 recordNr = 0; // written only by the portal sync
    qint64 version = 0;
    QString source; // a MasterdataSource name
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const TaxRate&) const = default;
};
using TaxRatesCompanion = db::Companion<TaxRate>;
const db::Table<TaxRate>& taxRatesTable();

// One revenue group; every product belongs to one.
struct RevenueGroup {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    std::optional<qint64> tabColorArgb;
    qint64 sortOrder = 0; // written only by the portal sync
    bool isActive = false;
    qint64 recordNr = 0; // written only by the portal sync
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const RevenueGroup&) const = default;
};
using RevenueGroupsCompanion = db::Companion<RevenueGroup>;
const db::Table<RevenueGroup>& revenueGroupsTable();

// One payment method of the checkout.
struct PaymentMethod {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    bool isActive = false;
    QString behavior = QStringLiteral("electronic"); // a PaymentMethodBehavior name; any text is stored
    std::optional<QString> changeDrawerPaymentMethodId;
    bool isBuiltIn = false;
    std::optional<QString> drawerLabel;
    bool allowNegative = false;
    std::optional<QString> receiptDrawerPaymentMethodId;
    bool isQuickCheckout = false;
    bool opensCashDrawer = false;
    bool roundsToFiveCents = false;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const PaymentMethod&) const = default;
};
using PaymentMethodsCompanion = db::Companion<PaymentMethod>;
const db::Table<PaymentMethod>& paymentMethodsTable();

// One group of products on order tickets.
struct PrintCategory {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    qint64 sortOrder = 0;
    bool printEnabled = true;
    QString withinCategorySort = QStringLiteral("tap_order");
    std::optional<QString> printerRoleKeysJson; // compact JSON array of role keys, NULL for none
    std::optional<QString> kdsScreenKeysJson;   // the same form, kitchen display screen keys
    qint64 recordNr = 0;                        // written only by the portal sync
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const PrintCategory&) const = default;
};
using PrintCategoriesCompanion = db::Companion<PrintCategory>;
const db::Table<PrintCategory>& printCategoriesTable();

// The print routing of one product: its print category and printer roles for per-article tickets.
struct ProductPrintRoutingData {
    QString productId;
    std::optional<QString> printCategoryId;
    std::optional<QString> printerRoleKeysJson;
    QDateTime updatedAt;
    bool operator==(const ProductPrintRoutingData&) const = default;
};
using ProductPrintRoutingCompanion = db::Companion<ProductPrintRoutingData>;
const db::Table<ProductPrintRoutingData>& productPrintRoutingTable();

} // namespace venquil::schema
