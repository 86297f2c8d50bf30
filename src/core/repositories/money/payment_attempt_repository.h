#pragma once

#include "core/domain/sales/order_entries.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace venquil {

class AppDatabase;

// The payment and refund attempts of `payment_attempts`. Synchronous; call inside a database job (inside a
// command's transaction the statements belong to it). The store checks no status step, amount or text: the
// payment commands validate before they write. Every list is ordered by created_at and has no limit, so the
// completed total of an order or sale is always taken over all its attempts.
class PaymentAttemptRepository {
public:
    explicit PaymentAttemptRepository(AppDatabase& database) : _database(database) {}

    // Plain insert of every field; a taken id or idempotency key throws the constraint error.
    void create(const PaymentAttemptEntry& entry);
    // Overwrites every column but id of the attempt with the entry's id, created_at included; an unknown
    // id changes nothing.
    void update(const PaymentAttemptEntry& entry);
    std::optional<PaymentAttemptEntry> findById(const QString& id);
    std::optional<PaymentAttemptEntry> findByIdempotencyKey(const QString& idempotencyKey);
    std::vector<PaymentAttemptEntry> listByOrderId(const QString& orderId);
    std::vector<PaymentAttemptEntry> listByOrderIdAndStatus(const QString& orderId, const QString& status);
    std::vector<PaymentAttemptEntry> listBySaleIdAndStatus(const QString& saleId, const QString& status);
    // The attempts of that status of every listed sale in one query, per sale id oldest first.
    std::unordered_map<QString, std::vector<PaymentAttemptEntry>>
    listBySaleIdsAndStatus(const std::vector<QString>& saleIds, const QString& status);
    // Stamps the sale on every attempt of the order that has none yet, whatever its status; only sale_id
    // and updated_at change. The number of attempts stamped.
    int assignSaleIdForOrder(const QString& orderId, const QString& saleId, const QDateTime& updatedAt);
    // The order's completed attempts of one provider.
    std::vector<PaymentAttemptEntry> findCompletedByOrderId(const QString& orderId, const QString& provider);
    // The provider's running attempts across all orders.
    std::vector<PaymentAttemptEntry> listInProgressByProvider(const QString& provider);
    // The attempts of that method and status, oldest first.
    std::vector<PaymentAttemptEntry> listByMethodAndStatus(const QString& method, const QString& status);
    // The completed attempts of an order that no sale holds yet (paid, never finalized), oldest first.
    std::vector<PaymentAttemptEntry> listCompletedWithoutSale();

private:
    void ensureIndexes();

    AppDatabase& _database;
};

} // namespace venquil
