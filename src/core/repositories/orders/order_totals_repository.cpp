/*
 * Looks up one order's row by its id and hands back its subtotal, tax and total in cents, or an
 * empty optional when no row matches.
 */
#include "core/repositories/orders/order_totals_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"

namespace venquil {

std::optional<OrderTotalsEntry> OrderTotalsRepository::findByOrderId(const QString& orderId) {
    const auto row =
        schema::orderTotalsTable().selectOne(_database.connection(), "WHERE order_id = ?", orderId);
    if (!row)
        return std::nullopt;
    return OrderTotalsEntry{row->subtotalCents, row->taxCents, row->totalCents};
}

} // namespace venquil
