/*
 * Keeps at most one row per order id in a side table that the public methods first create when
 * needed, so no caller has to set it up. Noting inserts or overwrites that row, clearing deletes
 * it, and the two reads return one row or a bounded list. The writers call noteWrite for the table
 * after their statement has run; the reads do not.
 */
#include "core/repositories/orders/parked_order_hub_pending_repository.h"

#include "core/database/app_database.h"

namespace venquil {

void ParkedOrderHubPendingRepository::ensureTable() {
    _database.connection().once("parked_order_hub_pending",
                                [this] { _database.connection().exec(kCreateTableSql); });
}

void ParkedOrderHubPendingRepository::note(const QString& orderId, const QString& reason,
                                           const QDateTime& at) {
    ensureTable();
    auto& connection = _database.connection();
    // A second note for the same order replaces reason and time: noted at 10:00 and again at
    // 10:05, the order keeps one row with 10:05 and moves back in list().
    connection.execute(
        "INSERT INTO parked_order_hub_pending (order_id, reason, noted_at) VALUES (?, ?, ?) "
        "ON CONFLICT(order_id) DO UPDATE SET reason = excluded.reason, noted_at = excluded.noted_at",
        orderId, reason, at);
    connection.noteWrite(QStringLiteral("parked_order_hub_pending"));
}

void ParkedOrderHubPendingRepository::clear(const QString& orderId) {
    ensureTable();
    auto& connection = _database.connection();
    // Clearing an order without a row deletes 0 rows, so no write is reported.
    if (connection.execute("DELETE FROM parked_order_hub_pending WHERE order_id = ?", orderId) > 0)
        connection.noteWrite(QStringLiteral("parked_order_hub_pending"));
}

std::optional<ParkedOrderHubPending> ParkedOrderHubPendingRepository::find(const QString& orderId) {
    ensureTable();
    auto statement = _database.connection().prepareCached(
        "SELECT order_id, reason, noted_at FROM parked_order_hub_pending WHERE order_id = ?");
    statement->bindAll(orderId);
    if (!statement->step())
        return std::nullopt;
    return ParkedOrderHubPending{statement->read<QString>(0), statement->read<QString>(1),
                                 statement->read<QDateTime>(2)};
}

std::vector<ParkedOrderHubPending> ParkedOrderHubPendingRepository::list() {
    ensureTable();
    auto statement =
        _database.connection().prepareCached("SELECT order_id, reason, noted_at FROM "
                                             "parked_order_hub_pending ORDER BY noted_at, order_id LIMIT ?");
    // With more than 500 rows the newest are left out until older ones are cleared.
    statement->bindAll(kListLimit);
    std::vector<ParkedOrderHubPending> rows;
    while (statement->step())
        rows.push_back(
            {statement->read<QString>(0), statement->read<QString>(1), statement->read<QDateTime>(2)});
    return rows;
}

} // namespace venquil
