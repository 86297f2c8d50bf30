/*
 * Finds candidate orders with one query, then loads each through the repository, checks its age,
 * cancels it and releases its edit locks. Query and updates share one write transaction, so no
 * other writer can add a line or payment between the test and the cancel. The transaction's result
 * is the number of orders cancelled.
 */
#include "core/use_cases/sales/orders/empty_leftover_orders.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/database/sql/statement.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"

#include <QStringList>

#include <optional>

namespace venquil {

int cancelEmptyLeftoverOrders(AppDatabase& database, const QString& deviceId, const QDateTime& before) {
    auto& connection = database.connection();
    return connection.writeTransaction([&] {
        // Ids are collected first and the statement's scope ends before the loop, so the select is
        // no longer open while the rows it reads are updated.
        QStringList candidates;
        {
            // The order_lines test has no deleted_at condition, so a removed line also keeps its
            // order. The table state test searches the stored JSON as plain text: the id appearing
            // anywhere in it is enough to keep the order.
            auto statement = connection.prepare(
                "SELECT o.id FROM orders o WHERE o.status = 'open' AND o.order_type = 'direct_sale' "
                "AND o.deleted_at IS NULL AND o.table_id IS NULL AND o.table_bill_number IS NULL "
                "AND o.customer_id IS NULL AND o.customer_name IS NULL AND o.is_external = 0 "
                "AND o.external_order_id IS NULL AND o.invoice_requested = 0 AND o.invoice_number IS NULL "
                "AND o.service_mode IS NULL AND o.bill_printed_at IS NULL "
                "AND NOT EXISTS (SELECT 1 FROM order_lines l WHERE l.order_id = o.id) "
                "AND NOT EXISTS (SELECT 1 FROM payment_attempts p WHERE p.order_id = o.id) "
                "AND NOT EXISTS (SELECT 1 FROM sales s WHERE s.order_id = o.id) "
                "AND NOT EXISTS (SELECT 1 FROM order_locks k WHERE k.order_id = o.id "
                "AND k.locked_by_device_id <> ?) "
                "AND NOT EXISTS (SELECT 1 FROM open_table_states t "
                "WHERE instr(t.active_order_ids_json, o.id) > 0)");
            statement.bind(1, deviceId);
            while (statement.step())
                candidates << statement.readText(0);
        }
        OrderFoundationRepository orders(database);
        OrderLockRepository locks(database);
        // The cancel is stamped with the cutoff itself, not with the current time.
        const QDateTime now = before.toUTC();
        int cancelled = 0;
        for (const QString& id : candidates) {
            // Age is compared here, on date-times, not in the SQL; an order created exactly at the
            // cutoff stays.
            std::optional<OrderFoundationEntry> order = orders.findById(id);
            // An order of this run (a tap during the start) is never a leftover.
            if (!order || !(order->createdAt < before))
                continue;
            order->status = QStringLiteral("cancelled");
            order->version += 1;
            order->updatedAt = now;
            orders.update(*order);
            locks.releaseAllForOrder(id, QString::fromLatin1(OrderLockRepository::kActiveEdit), now);
            ++cancelled;
        }
        return cancelled;
    });
}

} // namespace venquil
