#pragma once

#include "core/domain/catalogue/product_price_entry.h"
#include "core/json/qt_json.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
namespace schema {
struct ProductPrice;
}

// The prices of `product_prices`. Synchronous; call inside a database job. Which price applies to a sale is
// decided by the callers from the list that listActive returns.
class ProductPriceRepository {
public:
    static constexpr int kDefaultListLimit = 100;

    explicit ProductPriceRepository(AppDatabase& database) : _database(database) {}

    // The product's active, not soft-deleted prices, default ones first, then by price type; no condition on
    // tenant, location, price list or validity window. A row whose stored source names no MasterdataSource
    // is skipped and logged.
    std::vector<ProductPriceEntry> listActive(const QString& productId, int limit = kDefaultListLimit);
    // listActive for each of `productIds` in one statement: product id → its list (a product without active
    // prices has no entry).
    QHash<QString, std::vector<ProductPriceEntry>> listActiveOf(const QStringList& productIds,
                                                                int limit = kDefaultListLimit);
    // Inactive and soft-deleted prices are found too; an unknown stored source throws std::invalid_argument.
    std::optional<ProductPriceEntry> findById(const QString& id);
    // Inserts all seventeen columns; an existing id fails with the constraint error.
    void create(const ProductPriceEntry& entry);
    // The row `create(entry)` or `update(entry)` stores, as a read gives it back: for a snapshot of what
    // was just written without reading it again.
    static schema::ProductPrice storedRow(const ProductPriceEntry& entry);
    // Rewrites every column but id; no version or time is stamped. An unknown id changes nothing.
    void update(const ProductPriceEntry& entry);
    // Sets is_active 0 and version, source, updated_at and deleted_at from the entry; the rest stays.
    void softDelete(const ProductPriceEntry& entry);
    // Inserts or overwrites all seventeen columns from one "product_price" master-data snapshot.
    void upsertFromSnapshot(const Json& snapshot);

private:
    void ensureIndexes();

    AppDatabase& _database;
};

} // namespace venquil
