#pragma once

#include "core/domain/sales/order_entries.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The lines of `order_lines`. Synchronous; call inside a database job (inside a command's transaction the
// statements belong to it). Callers hand over finished records: the store makes no ids, stamps no times and
// neither raises nor compares versions; the last writer wins.
class OrderLineRepository {
public:
    // What the screens read at most by default.
    static constexpr qint64 kDefaultListLimit = 200;

    explicit OrderLineRepository(AppDatabase& database) : _database(database) {}

    // Plain insert of every column; a taken id throws the constraint error.
    void create(const OrderLineEntry& line);
    // Writes the changeable columns of the line with the record's id, null values included (so a record
    // without deletedAt makes the line live again). kitchen_announced_at is written only when the record has
    // a time; identity, product, type, name, weight flag, booked stock and created_at are never written.
    void update(const OrderLineEntry& line);
    // Deleted or not.
    std::optional<OrderLineEntry> findById(const QString& id);
    // Writes version, source, updated_at and deleted_at from the record, nothing else.
    void softDelete(const OrderLineEntry& line);
    // Only stock_booked_qty changes; version and updated_at stay.
    void setStockBookedQty(const QString& id, qint64 stockBookedQty);
    // Every live line of `fromOrderId` moves to `toOrderId` as it is (id, parent links, kitchen stamp and
    // booked stock kept), version + 1 and updated_at = `at`; the ids of the lines moved, oldest first.
    QStringList moveToOrder(const QString& fromOrderId, const QString& toOrderId, const QDateTime& at);

    // The oldest `limit` lines of the order by created_at (live ones unless includeDeleted): for screens and
    // quick checks. Never use it where the whole order counts.
    std::vector<OrderLineEntry> listByOrder(const QString& orderId, bool includeDeleted = false,
                                            qint64 limit = kDefaultListLimit);
    // Every line of the order by created_at, without a limit. Finalization, totals, payment checks, kitchen
    // tickets and stock booking use this one, so they never work on a truncated order.
    std::vector<OrderLineEntry> listAllByOrder(const QString& orderId, bool includeDeleted = false);

private:
    AppDatabase& _database;
};

} // namespace venquil
