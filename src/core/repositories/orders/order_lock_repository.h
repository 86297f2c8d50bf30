#pragma once

#include "core/domain/sales/order_entries.h"

#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;

// Thrown by OrderLockRepository::acquire when another device or operator holds the order.
class OrderLockedByOtherError : public std::logic_error {
public:
    OrderLockedByOtherError() : std::logic_error("order.locked_by_other") {}
};

// The edit locks of `order_locks`: which device, and which operator on it, works on an order. Synchronous;
// call inside a database job. Operations of more than one statement run in one transaction (a savepoint
// inside the caller's). Every lookup first releases the locks whose expiry has come, for all orders.
//
// Ownership: a lock is owned by a device and optional operator when the device ids are equal and, where both
// the caller and the lock name an operator, the operator ids are equal too.
class OrderLockRepository {
public:
    static constexpr const char* kActiveEdit = "active_edit";

    explicit OrderLockRepository(AppDatabase& database);
    OrderLockRepository(AppDatabase& database, IdSource& ids, const Clock& clock);

    // The lock now held. No active lock: a new one (fresh id, all times `lockedAt`), returned as built.
    // An owned lock: returned as found when no expiry is given, else its expiry and updated_at are moved and
    // it is returned as stored. Another owner's lock: OrderLockedByOtherError, nothing written but the
    // release of expired locks.
    OrderLockEntry acquire(const QString& tenantId, const QString& locationId, const QString& orderId,
                           const QString& lockedByDeviceId, const std::optional<QString>& lockedByUserId,
                           const QDateTime& lockedAt, const QString& lockType,
                           const std::optional<QDateTime>& expiresAt = std::nullopt);
    // The newest unreleased, unexpired lock of the order and type; `now` defaults to the clock.
    std::optional<OrderLockEntry> findActiveByOrderId(const QString& orderId, const QString& lockType,
                                                      const std::optional<QDateTime>& now = std::nullopt);
    // Whether an active lock exists that the device and operator do not own.
    bool isLockedByOther(const QString& orderId, const QString& deviceId, const QString& lockType,
                         const std::optional<QString>& userId,
                         const std::optional<QDateTime>& now = std::nullopt);
    // Releases the newest unreleased lock of the order (any type, expired or not) when the caller owns it;
    // otherwise does nothing.
    void release(const QString& orderId, const QString& lockedByDeviceId,
                 const std::optional<QString>& lockedByUserId, const QDateTime& releasedAt);
    // Releases every unreleased lock of the order and type, whoever holds it; the number released.
    int releaseAllForOrder(const QString& orderId, const QString& lockType,
                           const std::optional<QDateTime>& releasedAt = std::nullopt);
    // Releases every unreleased lock of the device and type, on every order, at the clock's time.
    int releaseAllForDevice(const QString& lockedByDeviceId, const QString& lockType);
    // Releases every unreleased lock of the type that the device holds for `userId` on a table order (an
    // order of type "table"), at `releasedAt`: the operator left the device's tables.
    int releaseTableOrdersOfUser(const QString& lockedByDeviceId, const QString& userId,
                                 const QString& lockType, const QDateTime& releasedAt);

private:
    void ensureIndexes();
    void releaseExpired(const QDateTime& now);
    std::optional<OrderLockEntry> findActive(const QString& orderId, const QString& lockType,
                                             const QDateTime& now);

    AppDatabase& _database;
    IdSource& _ids;
    const Clock& _clock;
};

} // namespace venquil
