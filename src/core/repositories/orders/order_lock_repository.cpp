/*
 * Keeps edit locks as rows that are marked released rather than deleted, so a lock counts as held
 * while released_at is null and its expiry, if it has one, is still ahead. Lookups and acquire go
 * through findActive, which first releases expired rows and then takes the newest one left;
 * isOwnedBy then decides whether the caller may act on it. The bulk releases skip the ownership
 * check and update matching rows in a single statement. Times come from the caller, or from the
 * clock where none is given. Each public operation makes sure the indexes exist before it touches
 * the table.
 */
#include "core/repositories/orders/order_lock_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/database/sql/sql_error.h"
#include "core/database/store_indexes.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

namespace venquil {

using schema::OrderLock;

namespace {

// Filled by position, so the order must match OrderLockEntry. The row's released_at has no place
// in the entry, so a caller cannot tell from an entry whether the lock has since been released.
OrderLockEntry orderLockToEntry(const OrderLock& r) {
    return OrderLockEntry{
        r.id,       r.tenantId,  r.locationId, r.orderId,   r.lockedByUserId, r.lockedByDeviceId,
        r.lockedAt, r.expiresAt, r.lockType,   r.createdAt, r.updatedAt};
}

// A missing operator on either side matches any operator of the same device. A lock of device D1
// without an operator is owned by D1 with operator U1, but a lock of D1 and U1 is not owned by D1
// with U2. Another device never owns it, even with the same operator.
bool isOwnedBy(const QString& lockDeviceId, const std::optional<QString>& lockUserId, const QString& deviceId,
               const std::optional<QString>& userId) {
    if (lockDeviceId != deviceId)
        return false;
    if (userId && lockUserId)
        return *userId == *lockUserId;
    return true;
}

} // namespace

OrderLockRepository::OrderLockRepository(AppDatabase& database)
    : OrderLockRepository(database, UuidIdSource::instance(), SystemClock::instance()) {}

OrderLockRepository::OrderLockRepository(AppDatabase& database, IdSource& ids, const Clock& clock)
    : _database(database), _ids(ids), _clock(clock) {}

void OrderLockRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "OrderLockRepository", schema::ensureOrderLocksIndexes);
}

// The boundary counts as expired: a lock that ends at 12:00:00 is released when now is 12:00:00.
// Locks without an expiry are left alone and last until they are released explicitly. Only locks
// of type kActiveEdit are touched.
void OrderLockRepository::releaseExpired(const QDateTime& now) {
    schema::OrderLocksCompanion c;
    c.set(&OrderLock::releasedAt, std::optional<QDateTime>(now)).set(&OrderLock::updatedAt, now);
    schema::orderLocksTable().update(_database.connection(), c,
                                     "lock_type = ? AND released_at IS NULL AND expires_at IS NOT NULL AND "
                                     "expires_at <= ?",
                                     QString::fromLatin1(kActiveEdit), now);
}

// Writes before it reads, so callers run it inside a transaction. The query tests the expiry again
// because releaseExpired handles one lock type only, while lockType may be another. If several
// locks qualify, the one with the latest locked_at wins.
std::optional<OrderLockEntry> OrderLockRepository::findActive(const QString& orderId, const QString& lockType,
                                                              const QDateTime& now) {
    releaseExpired(now);
    const auto row =
        schema::orderLocksTable().selectOne(_database.connection(),
                                            "WHERE order_id = ? AND lock_type = ? AND released_at IS NULL "
                                            "AND (expires_at IS NULL OR expires_at > ?) "
                                            "ORDER BY locked_at DESC",
                                            orderId, lockType, now);
    if (!row)
        return std::nullopt;
    return orderLockToEntry(*row);
}

std::optional<OrderLockEntry> OrderLockRepository::findActiveByOrderId(const QString& orderId,
                                                                       const QString& lockType,
                                                                       const std::optional<QDateTime>& now) {
    ensureIndexes();
    // The clock is read even when the caller passes a time, because the argument of value_or is
    // evaluated first; the value is then unused.
    const QDateTime at = now.value_or(_clock.nowUtc());
    return _database.connection().transaction([&] { return findActive(orderId, lockType, at); });
}

bool OrderLockRepository::isLockedByOther(const QString& orderId, const QString& deviceId,
                                          const QString& lockType, const std::optional<QString>& userId,
                                          const std::optional<QDateTime>& now) {
    const auto active = findActiveByOrderId(orderId, lockType, now);
    if (!active)
        return false;
    // Without a userId only the device ids are compared, so a lock held by another operator on the
    // same device is not reported as foreign.
    return !isOwnedBy(active->lockedByDeviceId, active->lockedByUserId, deviceId, userId);
}

OrderLockEntry OrderLockRepository::acquire(const QString& tenantId, const QString& locationId,
                                            const QString& orderId, const QString& lockedByDeviceId,
                                            const std::optional<QString>& lockedByUserId,
                                            const QDateTime& lockedAt, const QString& lockType,
                                            const std::optional<QDateTime>& expiresAt) {
    ensureIndexes();
    auto& connection = _database.connection();
    return connection.transaction([&]() -> OrderLockEntry {
        // The caller's lockedAt also serves as the current time for expiry. A lock that ended at
        // or before it no longer blocks the caller, whatever the clock says. The lookup and the
        // write that depends on it share one transaction.
        const auto active = findActive(orderId, lockType, lockedAt);
        if (!active) {
            const OrderLockEntry lock{_ids.newId(), tenantId,       locationId,
                                      orderId,      lockedByUserId, lockedByDeviceId,
                                      lockedAt,     expiresAt,      QString::fromLatin1(kActiveEdit),
                                      lockedAt,     lockedAt};
            // The row is filled by position; the nullopt between lockType and createdAt is
            // released_at, which marks the new lock as held.
            schema::orderLocksTable().insert(connection,
                                             OrderLock{lock.id, lock.tenantId, lock.locationId, lock.orderId,
                                                       lock.lockedByUserId, lock.lockedByDeviceId,
                                                       lock.lockedAt, lock.expiresAt, lock.lockType,
                                                       std::nullopt, lock.createdAt, lock.updatedAt});
            return lock;
        }
        if (!isOwnedBy(active->lockedByDeviceId, active->lockedByUserId, lockedByDeviceId, lockedByUserId))
            throw OrderLockedByOtherError();
        // Without a new expiry an owned lock is left as it is, so repeating the call writes
        // nothing to it and keeps its current expiry.
        if (!expiresAt)
            return *active;
        schema::OrderLocksCompanion c;
        // The new expiry replaces the old one without a comparison, so it can also shorten the
        // lock. The holder and locked_at stay as stored, even if the caller names an operator and
        // the lock has none.
        c.set(&OrderLock::expiresAt, expiresAt).set(&OrderLock::updatedAt, lockedAt);
        schema::orderLocksTable().update(connection, c, "id = ?", active->id);
        return orderLockToEntry(
            schema::orderLocksTable().selectOne(connection, "WHERE id = ?", active->id).value());
    });
}

void OrderLockRepository::release(const QString& orderId, const QString& lockedByDeviceId,
                                  const std::optional<QString>& lockedByUserId, const QDateTime& releasedAt) {
    ensureIndexes();
    auto& connection = _database.connection();
    connection.transaction([&] {
        // Looks for the newest held lock directly instead of through findActive, so expired locks
        // are not swept first and the type plays no part. If that newest lock belongs to someone
        // else, an older one of the caller's is not searched for.
        const auto held = schema::orderLocksTable().selectOne(
            connection, "WHERE order_id = ? AND released_at IS NULL ORDER BY locked_at DESC", orderId);
        if (!held ||
            !isOwnedBy(held->lockedByDeviceId, held->lockedByUserId, lockedByDeviceId, lockedByUserId))
            return;
        schema::OrderLocksCompanion c;
        c.set(&OrderLock::releasedAt, std::optional<QDateTime>(releasedAt))
            .set(&OrderLock::updatedAt, releasedAt);
        schema::orderLocksTable().update(connection, c, "id = ?", held->id);
    });
}

int OrderLockRepository::releaseAllForOrder(const QString& orderId, const QString& lockType,
                                            const std::optional<QDateTime>& releasedAt) {
    ensureIndexes();
    const QDateTime at = releasedAt.value_or(_clock.nowUtc());
    schema::OrderLocksCompanion c;
    c.set(&OrderLock::releasedAt, std::optional<QDateTime>(at)).set(&OrderLock::updatedAt, at);
    // Locks released earlier fall outside the condition, so they keep their original released_at
    // and are not counted. Expired locks that were not yet marked are released and counted too.
    return schema::orderLocksTable().update(_database.connection(), c,
                                            "order_id = ? AND lock_type = ? AND released_at IS NULL", orderId,
                                            lockType);
}

int OrderLockRepository::releaseAllForDevice(const QString& lockedByDeviceId, const QString& lockType) {
    ensureIndexes();
    const QDateTime at = _clock.nowUtc();
    schema::OrderLocksCompanion c;
    c.set(&OrderLock::releasedAt, std::optional<QDateTime>(at)).set(&OrderLock::updatedAt, at);
    // No operator is compared, so the locks of everyone who worked on this device are released
    // together.
    return schema::orderLocksTable().update(
        _database.connection(), c, "locked_by_device_id = ? AND lock_type = ? AND released_at IS NULL",
        lockedByDeviceId, lockType);
}

int OrderLockRepository::releaseTableOrdersOfUser(const QString& lockedByDeviceId, const QString& userId,
                                                  const QString& lockType, const QDateTime& releasedAt) {
    ensureIndexes();
    schema::OrderLocksCompanion c;
    c.set(&OrderLock::releasedAt, std::optional<QDateTime>(releasedAt))
        .set(&OrderLock::updatedAt, releasedAt);
    // A lock stored without an operator is not matched here, since comparing NULL with a value is
    // never true in SQL; this is stricter than isOwnedBy. The order type is looked up in orders
    // because the lock row does not carry it, and locks on other order types stay held.
    return schema::orderLocksTable().update(
        _database.connection(), c,
        "locked_by_device_id = ? AND locked_by_user_id = ? AND lock_type = ? AND released_at IS NULL AND "
        "order_id IN (SELECT id FROM orders WHERE order_type = 'table')",
        lockedByDeviceId, userId, lockType);
}

} // namespace venquil
