/*
 * Turns parked direct sales into panel rows and into JSON payloads, and reads such payloads back.
 * Local data goes through readLocal, which gathers an order's lines, customer name and, on
 * request, its edit lock; localRow makes a row of that, while listAsHubPayload and parkPushPayload
 * pass it to ParkedOrderPayload::build. Received payloads become rows in fromHubPayloads or stored
 * orders in importFromHubPayload. list joins local and received rows by order id, so an order
 * already present from one source is not added again from the other. Repositories are made per
 * call on the one database reference; the object itself holds only that and the clock.
 */
#include "core/use_cases/sales/parked/parked_orders_query.h"

#include "core/diagnostics/once_per_change_log.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/parked_order_hub_pending_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"

#include <QSet>

#include <iterator>

namespace venquil {

namespace {

// The text is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QString& kParkedStatus() {
    static const QString value = QStringLiteral("parked");
    return value;
}
const QString& kTableOrderType() {
    static const QString value = QStringLiteral("table");
    return value;
}

// The owner replaces the maker instead of joining it: with owner B and maker A, only B matches.
// The maker counts only when no owner is set. Without a user, or with neither owner nor maker, the
// answer is false, so two absent values never match each other.
bool parkedOrdersIsOwnedBy(const OrderFoundationEntry& order, const std::optional<QString>& userId) {
    const std::optional<QString>& owner = order.ownerUserId ? order.ownerUserId : order.createdByUserId;
    return userId && owner && *owner == *userId;
}

} // namespace

// Shared by the rows and the payloads, so both take lines and customer name from the same place.
// Without withLock the lock stays empty because it was not looked up, which does not mean that the
// order is free.
ParkedOrdersQuery::LocalOrder ParkedOrdersQuery::readLocal(const OrderFoundationEntry& order, bool withLock) {
    LocalOrder local;
    // The whole order counts for units and total, never a truncated list.
    local.lines = OrderLineRepository(_database).listAllByOrder(order.id);
    local.customerName = order.customerName;
    // A name on the order itself wins; the customer record is read only when there is none. If
    // that record is not found either, the name stays empty and the order is still returned.
    if (!local.customerName && order.customerId) {
        if (std::optional<CustomerEntry> customer = CustomerRepository(_database).findById(*order.customerId))
            local.customerName = customer->name;
    }
    if (withLock) {
        OrderLockRepository locks(_database, UuidIdSource::instance(), _clock);
        local.lock =
            locks.findActiveByOrderId(order.id, QString::fromLatin1(OrderLockRepository::kActiveEdit));
    }
    return local;
}

std::vector<ParkedOrderDto> ParkedOrdersQuery::localRows(const QString& deviceId,
                                                         const std::optional<QString>& userId,
                                                         const QString& locationId, const QString& tenantId) {
    std::vector<ParkedOrderDto> rows;
    if (!userId)
        return rows;
    const std::vector<OrderFoundationEntry> orders =
        OrderFoundationRepository(_database).listByStatus(tenantId, locationId, kParkedStatus(), kListLimit);
    for (const OrderFoundationEntry& order : orders) {
        // The store is asked by status alone, which a table order can have too, so the order type
        // has to be checked per order.
        if (order.orderType == kTableOrderType())
            continue;
        rows.push_back(localRow(order, deviceId, userId));
    }
    return rows;
}

// Also used by list for pending bills, where userId may be absent. Such a row is then not owned by
// the current user, and a lock that names a user is not this session's.
ParkedOrderDto ParkedOrdersQuery::localRow(const OrderFoundationEntry& order, const QString& deviceId,
                                           const std::optional<QString>& userId) {
    const LocalOrder local = readLocal(order, true);
    ParkedOrderDto row;
    row.orderId = order.id;
    row.customerName = local.customerName;
    row.articleUnits = ParkedOrderPayload::parkedOrderArticleUnits(local.lines);
    row.totalCents = OrderTotalsCalculator::instance().calculate(local.lines).totalCents;
    row.createdAt = order.createdAt;
    row.updatedAt = order.updatedAt;
    if (local.lock) {
        row.lockedByUserId = local.lock->lockedByUserId;
        row.lockedByDeviceId = local.lock->lockedByDeviceId;
        row.isLocked = true;
        // The device must match in every case. For device R1 and user A, a lock by R1 without a
        // user or by R1 and A is this session's; one by R1 and B is not.
        row.isLockedByThisSession = local.lock->lockedByDeviceId == deviceId &&
                                    (!local.lock->lockedByUserId || local.lock->lockedByUserId == userId);
    }
    row.isOwnedByCurrentUser = parkedOrdersIsOwnedBy(order, userId);
    row.ownerUserId = order.ownerUserId ? order.ownerUserId : order.createdByUserId;
    return row;
}

std::vector<ParkedOrderDto>
ParkedOrdersQuery::list(bool actorIsSystemOwner, const QString& deviceId,
                        const std::optional<QString>& userId, ParkedOrderHubClient* hubClient,
                        const std::function<std::vector<Json>()>& hubStatePayloads, const QString& locationId,
                        const QString& tenantId) {
    // An entry that cannot be read is skipped (and logged once), never the whole list.
    if (hubClient) {
        std::vector<ParkedOrderDto> rows =
            fromHubPayloads(hubClient->listParkedOrders(), actorIsSystemOwner, deviceId, userId,
                            QStringLiteral("[ParkedOrdersQuery] hoofdkassa-lijst:"));
        // Holds only the ids of entries that could be read. A pending bill whose entry in the main
        // register's list was skipped as unreadable therefore still appears, as a local row.
        QSet<QString> listed;
        for (const ParkedOrderDto& row : rows)
            listed.insert(row.orderId);
        // This register's own bills that only it holds come first: the cashier must not miss them.
        std::vector<ParkedOrderDto> onlyHere;
        OrderFoundationRepository orders(_database);
        for (const ParkedOrderHubPending& pending : ParkedOrderHubPendingRepository(_database).list()) {
            if (listed.contains(pending.orderId))
                continue;
            const std::optional<OrderFoundationEntry> order = orders.findById(pending.orderId);
            // A pending record only points to an order, so the order's present state decides: one
            // that is gone, no longer parked, a table order or from another tenant or location
            // gives no row. The pending record itself is left as it is.
            if (!order || order->status != kParkedStatus() || order->orderType == kTableOrderType() ||
                order->tenantId != tenantId || order->locationId != locationId)
                continue;
            ParkedOrderDto row = localRow(*order, deviceId, userId);
            row.notAtHubReason = pending.reason;
            onlyHere.push_back(std::move(row));
        }
        onlyHere.insert(onlyHere.end(), std::make_move_iterator(rows.begin()),
                        std::make_move_iterator(rows.end()));
        return onlyHere;
    }
    std::vector<ParkedOrderDto> rows = localRows(deviceId, userId, locationId, tenantId);
    // An empty function means there is no hub state to add. Calling it would throw, so this test
    // must come before the call.
    if (!hubStatePayloads)
        return rows;
    const std::vector<Json> held = hubStatePayloads();
    std::vector<ParkedOrderDto> heldRows =
        fromHubPayloads(held, actorIsSystemOwner, deviceId, userId,
                        QStringLiteral("[ParkedOrdersQuery] geparkeerde bonnen van satellieten:"));
    // Starts with the local ids, so the local row wins over a held payload of the same order. It
    // grows in the loop, which also drops repeats among the held rows: local A, B and held B, C, C
    // give A, B, C.
    QSet<QString> known;
    for (const ParkedOrderDto& row : rows)
        known.insert(row.orderId);
    for (ParkedOrderDto& row : heldRows) {
        if (known.contains(row.orderId))
            continue;
        // The id must be noted before the row is moved into the result, because the move may leave
        // its orderId empty.
        known.insert(row.orderId);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Json> ParkedOrdersQuery::listAsHubPayload(const QString& deviceId, const QString& locationId,
                                                      const QString& tenantId) {
    std::vector<Json> payloads;
    const std::vector<OrderFoundationEntry> orders = OrderFoundationRepository(_database).listByStatus(
        tenantId, locationId, kParkedStatus(), kHubPayloadLimit);
    for (const OrderFoundationEntry& order : orders) {
        if (order.orderType == kTableOrderType())
            continue;
        const LocalOrder local = readLocal(order, true);
        ParkedOrderPayloadHeader header;
        header.customerName = local.customerName;
        // Without an active edit lock both holder fields stay empty in the header.
        if (local.lock) {
            header.lockedByDeviceId = local.lock->lockedByDeviceId;
            header.lockedByUserId = local.lock->lockedByUserId;
        }
        header.sourceDeviceId = deviceId;
        payloads.push_back(ParkedOrderPayload::build(order, local.lines, header));
    }
    return payloads;
}

Json ParkedOrdersQuery::parkPushPayload(const OrderFoundationEntry& order, const QString& deviceId,
                                        bool isSessionTransfer, const std::optional<QString>& ownerUserId) {
    // The lock is not read, so the header names no holder even if the order is locked at this
    // moment.
    const LocalOrder local = readLocal(order, false);
    ParkedOrderPayloadHeader header;
    header.customerName = local.customerName;
    header.sourceDeviceId = deviceId;
    header.isSessionTransfer = isSessionTransfer;
    header.ownerUserId = ownerUserId;
    return ParkedOrderPayload::build(order, local.lines, header);
}

std::vector<ParkedOrderDto> ParkedOrdersQuery::fromHubPayloads(const std::vector<Json>& payloads,
                                                               bool actorIsSystemOwner,
                                                               const QString& deviceId,
                                                               const std::optional<QString>& userId,
                                                               const QString& logTag) {
    // Has three outcomes for a payload: a row, no value for an entry that is to be left out, or an
    // exception for one that cannot be read.
    const std::function<std::optional<ParkedOrderDto>(const Json&)> read =
        [&](const Json& payload) -> std::optional<ParkedOrderDto> {
        // Must come before the search for "orderId": on a text or number that search finds
        // nothing, and the entry would be left out as one without an id instead of counting as
        // unreadable.
        if (!payload.is_object())
            throw ParkedOrderPayloadError(QStringLiteral("a parked order is not an object"));
        // An entry without a text "orderId" is no parked order of the list.
        const auto id = payload.find("orderId");
        if (id == payload.end() || !id->is_string())
            return std::nullopt;
        ParkedOrderDto row;
        row.orderId = payload.at("orderId").get<QString>();
        row.lockedByDeviceId = ParkedOrderPayload::optionalText(payload, "lockedByDeviceId");
        row.lockedByUserId = ParkedOrderPayload::optionalText(payload, "lockedByUserId");
        // The device alone decides. A payload that names a locking user but no device gives an
        // unlocked row.
        row.isLocked = row.lockedByDeviceId.has_value();
        row.isLockedByThisSession =
            row.lockedByDeviceId == deviceId && (!row.lockedByUserId || row.lockedByUserId == userId);
        row.customerName = ParkedOrderPayload::optionalText(payload, "customerName");
        // Missing units or total count as 0, but a value of the wrong type still throws. The two
        // times below have no such default, so a payload lacking either gives no row.
        row.articleUnits = ParkedOrderPayload::optionalNumber(payload, "articleUnits").value_or(0.0);
        row.totalCents = ParkedOrderPayload::optionalWholeNumber(payload, "totalCents").value_or(0);
        row.createdAt = ParkedOrderPayload::requiredTime(payload, "createdAt");
        row.updatedAt = ParkedOrderPayload::requiredTime(payload, "updatedAt");
        // A payload without "sourceDeviceId" yields no value, which equals no device id, so its
        // row is owned only for the system owner.
        row.isOwnedByCurrentUser =
            actorIsSystemOwner || ParkedOrderPayload::optionalText(payload, "sourceDeviceId") == deviceId;
        // The order map is needed only for the owner. If it is missing or not an object, the row
        // is kept with no owner; otherwise the owner comes before the maker, as in localRow.
        if (const auto foundation = payload.find("foundation");
            foundation != payload.end() && foundation->is_object()) {
            row.ownerUserId = ParkedOrderPayload::optionalText(*foundation, "ownerUserId");
            if (!row.ownerUserId)
                row.ownerUserId = ParkedOrderPayload::optionalText(*foundation, "createdByUserId");
        }
        return row;
    };
    return readEachEntry(payloads, read, logTag, logTag);
}

void ParkedOrdersQuery::importFromHubPayload(const Json& payload) {
    OrderLineRepository lines(_database);
    OrderFoundationRepository orders(_database);
    ParkedOrderPayload::importFromHubPayload(payload, lines, orders, _clock);
}

} // namespace venquil
