#pragma once

#include "core/domain/catalogue/product_entry.h"
#include "core/json/qt_json.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

enum class ProductListOrdering {
    updatedAtDescending, // updated_at DESC (the default)
    createdAtAscending,  // created_at ASC, name ASC
    sortOrderAscending,  // sort_order ASC, name ASC
};

// The articles of `products`. Synchronous; call inside a database job. Product rules (roles, prices,
// versions) are the callers'.
class ProductRepository {
public:
    explicit ProductRepository(AppDatabase& database) : _database(database) {}

    // Inactive and soft-deleted products are found too. A stored source that names no MasterdataSource
    // throws std::invalid_argument.
    std::optional<ProductEntry> findById(const QString& id);

    // The tenant's products of the location and those without location (a location of none: only those
    // without), at most `limit`. Unless `includeInactive`, only active, not soft-deleted rows. A row whose
    // stored source names no MasterdataSource is skipped and logged.
    std::vector<ProductEntry>
    listActive(const QString& tenantId, const std::optional<QString>& locationId, int limit,
               bool includeInactive = false,
               ProductListOrdering ordering = ProductListOrdering::updatedAtDescending);

    // listActive in sortOrderAscending order, keeping the products whose name, sku, live barcode or revenue
    // group name holds `query` (trimmed; case-insensitive for ASCII letters; wildcards match themselves).
    std::vector<ProductEntry> search(const QString& tenantId, const std::optional<QString>& locationId,
                                     const QString& query, int limit, bool includeInactive = false);

    // The active, not soft-deleted products of the tenant marked for the sales screen's grid, of the location
    // and those without location, newest change first (the order of listActive). Served by the
    // (tenant_id, show_on_main_grid) index, so a large catalogue sold mostly by scan stays cheap. A row whose
    // stored source names no MasterdataSource is skipped and logged.
    std::vector<ProductEntry> listShownOnMainGrid(const QString& tenantId, const QString& locationId);

    // Inserts every column but gift_card_linked_product_id, sort_order and record_nr (they take NULL, 0, 0).
    void create(const ProductEntry& entry);
    // Rewrites every column but id, gift_card_linked_product_id, sort_order and record_nr; no version or time
    // is stamped. An id without a row changes nothing.
    void update(const ProductEntry& entry);
    // Gives the product the record number `recordNr` (1 or more) when it has none (0) and no other product
    // of its tenant holds that number; true when it was written.
    bool assignRecordNrIfFree(const QString& id, qint64 recordNr);

    // Inserts or overwrites the product of one "product" master-data snapshot with the columns it carries.
    // A reader error throws before anything is written.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
