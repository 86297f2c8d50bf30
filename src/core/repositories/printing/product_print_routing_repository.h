#pragma once

#include "core/domain/print_entries.h"

#include <optional>

namespace venquil {

class AppDatabase;

// The per-product print routing of `product_print_routing`: at most one row per product. Synchronous;
// call inside a database job.
class ProductPrintRoutingRepository {
public:
    explicit ProductPrintRoutingRepository(AppDatabase& database) : _database(database) {}

    std::optional<ProductPrintRoutingEntry> findByProductId(const QString& productId);
    // Writes category, roles and time together: no category or no roles clear the stored ones.
    void upsert(const ProductPrintRoutingEntry& entry);
    void deleteByProductId(const QString& productId);

private:
    AppDatabase& _database;
};

} // namespace venquil
