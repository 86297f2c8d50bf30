#pragma once

#include "core/domain/sales/order_entries.h"

#include <optional>

namespace venquil {

class AppDatabase;

// Reads the cached figures of `order_totals`; nothing in the system writes that table. Synchronous; call
// inside a database job.
class OrderTotalsRepository {
public:
    explicit OrderTotalsRepository(AppDatabase& database) : _database(database) {}

    // None when the order has no row, which is the normal case.
    std::optional<OrderTotalsEntry> findByOrderId(const QString& orderId);

private:
    AppDatabase& _database;
};

} // namespace venquil
