#pragma once

// The menu structure of the screens: screen categories and each product's tab, fixed product grids with
// their cells, and the kiosk's own categories and product lists.

#include "core/database/table.h"

namespace venquil::schema {

// One category tab of the sales screen; parentId makes it a sub-category of a main tab.
struct ScreenCategory {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    std::optional<qint64> tabColorArgb;
    qint64 sortOrder = 0;
    bool isActive = false;
    std::optional<bool> isActiveCompact; // 0 hides an active category in that layout
    std::optional<bool> isActiveStandard;
    std::optional<bool> isActiveWide;
    std::optional<QString> parentId;
    qint64 recordNr = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const ScreenCategory&) const = default;
};
using ScreenCategoriesCompanion = db::Companion<ScreenCategory>;
const db::Table<ScreenCategory>& screenCategoriesTable();

// The one screen category of a product, with its position in it.
struct ProductScreenCategoryLink {
    QString productId;
    QString categoryId;
    qint64 sortOrder = 0;
    QDateTime createdAt;
    bool operator==(const ProductScreenCategoryLink&) const = default;
};
using ProductScreenCategoryLinksCompanion = db::Companion<ProductScreenCategoryLink>;
const db::Table<ProductScreenCategoryLink>& productScreenCategoryLinksTable();

// One fixed product grid of a tab and screen format; locationId "" for every location of the tenant.
struct PosProductGridLayout {
    QString id;
    QString tenantId;
    QString locationId;
    std::optional<QString> categoryId;
    std::optional<QString> revenueGroupId;
    QString viewportProfile;
    qint64 columns = 0;
    qint64 rows = 0;
    std::optional<QString> name;
    bool isActive = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const PosProductGridLayout&) const = default;
};
using PosProductGridLayoutsCompanion = db::Companion<PosProductGridLayout>;
const db::Table<PosProductGridLayout>& posProductGridLayoutsTable();

// One cell of a fixed product grid.
struct PosProductGridSlot {
    QString id;
    QString layoutId;
    qint64 rowIndex = 0;
    qint64 columnIndex = 0;
    std::optional<QString> productId;
    std::optional<qint64> tileColorArgb;
    QString tileKind = QStringLiteral("sale_product");
    std::optional<QString> modifierPriceMode;
    std::optional<qint64> modifierOverridePriceCents;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const PosProductGridSlot&) const = default;
};
using PosProductGridSlotsCompanion = db::Companion<PosProductGridSlot>;
const db::Table<PosProductGridSlot>& posProductGridSlotsTable();

// One category of the kiosk's menu.
struct KioskScreenCategory {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    std::optional<QString> imageUrl;
    qint64 sortOrder = 0;
    bool isActive = false;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const KioskScreenCategory&) const = default;
};
using KioskScreenCategoriesCompanion = db::Companion<KioskScreenCategory>;
const db::Table<KioskScreenCategory>& kioskScreenCategoriesTable();

// One product listed under a kiosk category.
struct KioskScreenProduct {
    QString id;
    QString kioskCategoryId;
    QString productId;
    qint64 sortOrder = 0;
    QDateTime createdAt;
    bool operator==(const KioskScreenProduct&) const = default;
};
using KioskScreenProductsCompanion = db::Companion<KioskScreenProduct>;
const db::Table<KioskScreenProduct>& kioskScreenProductsTable();

// The two indexes of the grid tables: the lookup index of the layouts and the unique cell index of the
// slots (a grid holds at most one slot per cell). Safe to run at every opening.
void ensurePosProductGridIndexes(sql::Connection& connection);

} // namespace venquil::schema
