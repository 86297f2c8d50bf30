#pragma once

// The parked-orders panel of the sales screen: the parked direct sales of this register and, through the
// main register, of every register of the location. Also serves the main register's own parked orders as
// payloads to satellites. Synchronous; call inside a database job.

#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/use_cases/sales/parked/parked_order_payload.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class ParkedOrderHubClient;

// One row of the parked-orders panel.
struct ParkedOrderDto {
    QString orderId;
    std::optional<QString> customerName;
    double articleUnits = 0.0;
    qint64 totalCents = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> lockedByUserId;
    std::optional<QString> lockedByDeviceId;
    bool isLocked = false;
    // Locked by this device and by the current user or by no user.
    bool isLockedByThisSession = false;
    bool isOwnedByCurrentUser = false;
    // Who parked it (its owner, else its maker), when the order names one.
    std::optional<QString> ownerUserId;
    // A bill of this register that the main register does not hold: why (for the operator).
    std::optional<QString> notAtHubReason;

    bool operator==(const ParkedOrderDto&) const = default;
};

class ParkedOrdersQuery {
public:
    static constexpr qint64 kListLimit = 100;
    static constexpr qint64 kHubPayloadLimit = 200;

    explicit ParkedOrdersQuery(AppDatabase& database, const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // The panel rows. With a hub client (a satellite) the main register's list (an unreadable entry in it
    // is skipped, the others shown), after this register's parked bills the main register does not hold
    // (refused, or not answered yet), with the reason; else the local parked orders (none without a
    // signed-in user) followed by the rows of this register's own hub state whose order is not among them.
    std::vector<ParkedOrderDto> list(bool actorIsSystemOwner, const QString& deviceId,
                                     const std::optional<QString>& userId, ParkedOrderHubClient* hubClient,
                                     const std::function<std::vector<Json>()>& hubStatePayloads,
                                     const QString& locationId, const QString& tenantId);

    // This register's parked direct sales as payloads, with their lock holders, newest change first.
    std::vector<Json> listAsHubPayload(const QString& deviceId, const QString& locationId,
                                       const QString& tenantId);

    // The payload of one order as pushed after a park: no lock holder, optionally marked as a session
    // transfer to the given user.
    Json parkPushPayload(const OrderFoundationEntry& order, const QString& deviceId, bool isSessionTransfer,
                         const std::optional<QString>& ownerUserId);

    // Payloads to rows, in order; payloads without a text "orderId" are left out. A payload with another
    // unreadable value is skipped and the rest kept; the skipped ones are logged under `logTag`, once per
    // change. A payload pushed by this device counts as the current user's; one of another device only
    // for the built-in owner.
    static std::vector<ParkedOrderDto>
    fromHubPayloads(const std::vector<Json>& payloads, bool actorIsSystemOwner, const QString& deviceId,
                    const std::optional<QString>& userId,
                    const QString& logTag = QStringLiteral("[ParkedOrdersQuery] geparkeerde bonnen:"));

    static Json foundationToMap(const OrderFoundationEntry& order) {
        return ParkedOrderPayload::foundationToMap(order);
    }
    static Json lineToMap(const OrderLineEntry& line) { return ParkedOrderPayload::lineToMap(line); }
    static double parkedOrderArticleUnits(const std::vector<OrderLineEntry>& lines) {
        return ParkedOrderPayload::parkedOrderArticleUnits(lines);
    }
    void importFromHubPayload(const Json& payload);

private:
    struct LocalOrder {
        std::vector<OrderLineEntry> lines;
        std::optional<QString> customerName;
        std::optional<OrderLockEntry> lock;
    };
    LocalOrder readLocal(const OrderFoundationEntry& order, bool withLock);
    std::vector<ParkedOrderDto> localRows(const QString& deviceId, const std::optional<QString>& userId,
                                          const QString& locationId, const QString& tenantId);
    ParkedOrderDto localRow(const OrderFoundationEntry& order, const QString& deviceId,
                            const std::optional<QString>& userId);

    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
