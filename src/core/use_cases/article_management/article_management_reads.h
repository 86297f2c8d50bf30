#pragma once

// The read side of the article management page: the snapshot of its tabs and the small lists the tabs
// load on demand, for one tenant and location. Prices, barcodes and link counts of the listed products are
// read in batched statements. Only reads. Synchronous; call inside a database job.

#include "core/use_cases/article_management/article_management_rows.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

struct ArticleSnapshotFlags {
    bool includeInactiveGroups = false;
    bool includeInactiveModifiers = false;
    bool includeInactiveProducts = false;
    bool includeInactivePrompts = false;
    bool includeInactiveScreenCategories = false;
    bool includeInactiveTaxes = false;
    // A non-blank text filters the product list over every product of the location: name, barcode or
    // sku, revenue-group name, case-insensitive (still at most kProductLimit).
    QString productSearch;

    bool operator==(const ArticleSnapshotFlags&) const = default;
};

class ArticleManagementReads {
public:
    static constexpr int kProductLimit = 400;
    static constexpr int kPricesPerProduct = 10;
    static constexpr int kKioskPricesPerProduct = 5;

    ArticleManagementReads(AppDatabase& database, QString tenantId, QString locationId)
        : _database(database), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)) {}

    ArticleManagementSnapshot loadSnapshot(const ArticleSnapshotFlags& flags);
    std::vector<AdminKioskCategoryRow> loadKioskCategories();
    std::vector<AdminKioskLinkedProductRow> loadKioskLinkedProducts(const QString& kioskCategoryId);
    std::vector<AdminScreenLinkedProductRow> loadLinkedProductsForCategory(const QString& screenCategoryId);
    std::vector<AdminPromptGroupProductLinkRow> listProductsLinkedToPromptGroup(const QString& promptGroupId);
    std::vector<AdminProductModifierLinkRow> listModifierLinksForProduct(const QString& productId);
    std::vector<AdminProductPromptLinkRow> listPromptLinksForProduct(const QString& productId);

private:
    std::optional<QString> location() const;

    AppDatabase& _database;
    QString _tenantId;
    QString _locationId;
};

} // namespace venquil
