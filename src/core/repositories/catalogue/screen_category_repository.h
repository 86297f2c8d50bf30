#pragma once

// The sales screen's category tabs and each product's tab: the master-data snapshot apply and the back
// office's edits of the categories.

#include "core/database/schema/menu_screen_tables.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

class ScreenCategoryRepository {
public:
    explicit ScreenCategoryRepository(AppDatabase& database) : _database(database) {}

    // Inserts or overwrites one "screen_category" snapshot; the per-layout switches and record_nr that
    // only the portal writes keep their stored values.
    void upsertFromSnapshot(const Json& snapshot);

    // The tenant's categories of the location and of every location, active or not, by sort order.
    std::vector<schema::ScreenCategory> listForLocation(const QString& tenantId,
                                                        const std::optional<QString>& locationId);
    std::optional<schema::ScreenCategory> findById(const QString& id);
    // Whether a category of the tenant names `id` as its parent.
    bool hasChildren(const QString& tenantId, const QString& id);
    void insert(const schema::ScreenCategory& row);
    void setActive(const QString& id, bool active, const QDateTime& at);
    void setTabColor(const QString& id, const std::optional<qint64>& color, const QDateTime& at);
    void setParent(const QString& id, const std::optional<QString>& parentId, const QDateTime& at);
    // Swaps the sort orders of two categories in one transaction; the update times stay.
    void swapSortOrders(const schema::ScreenCategory& a, const schema::ScreenCategory& b);

private:
    AppDatabase& _database;
};

class ProductScreenCategoryLinkRepository {
public:
    explicit ProductScreenCategoryLinkRepository(AppDatabase& database) : _database(database) {}

    // Stores one "product_screen_category_link" snapshot; it replaces the product's former link.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
