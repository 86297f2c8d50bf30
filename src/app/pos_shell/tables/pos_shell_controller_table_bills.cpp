// Bills on a table: which orders make which bill (an order's bill is its table bill number, 1 when it has
// none), the bills of a table for the bill chooser, and the cleaning of a table's order list.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/tables/table_order_snapshot.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "services/runtime/task_outcome.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace venquil {

namespace pos_shell_controller_table_bills_detail {

// Bill number → bill, ascending.
using BillMap = std::map<qint64, PosTafelRekening>;

// Creates the bill when its number is first seen and adds to it after that. Two orders on bill 2
// of 1200 and 800 cents, with 500 paid on the second, add up to 2000 total and 500 paid. The first
// non-empty customer name stays; later ones are ignored.
void addToBill(BillMap& bills, qint64 number, qint64 totalCents, qint64 paidCents,
               const std::optional<QString>& customerName) {
    PosTafelRekening& bill = bills[number];
    bill.tableBillNumber = number;
    bill.totalCents += totalCents;
    bill.paidCents += paidCents;
    if (!bill.customerName && customerName && !customerName->isEmpty())
        bill.customerName = customerName;
}

// The map iterates by ascending key, so the list comes out ordered by bill number without a sort.
QList<PosTafelRekening> billList(const BillMap& bills) {
    QList<PosTafelRekening> list;
    for (const auto& [number, bill] : bills)
        list.append(bill);
    return list;
}

// The bills of the orders this register holds on the table; none when it holds none there.
std::optional<BillMap> localBills(AppDatabase& database, const QString& tableId) {
    const std::optional<OpenTableStateEntry> state =
        OpenTableStateRepository(database).findByTableId(tableId);
    // No value and an empty map mean different things to rekeningenVanTafel: without a value it
    // goes on to the published snapshots, while any map, even an empty one, is its final answer.
    if (!state || state->activeOrderIds.isEmpty())
        return std::nullopt;
    OrderFoundationRepository orders(database);
    OrderLineRepository lines(database);
    BillMap bills;
    for (const QString& orderId : state->activeOrderIds) {
        const std::optional<OrderFoundationEntry> order = orders.findById(orderId);
        // A listed order that is not stored here adds nothing to any bill, but it does not make
        // the whole result empty-handed either: the function still returns a map.
        if (!order)
            continue;
        // The total is worked out again from the order's lines, so it follows the lines as they
        // are stored now.
        const qint64 total =
            OrderTotalsCalculator::instance().calculate(lines.listAllByOrder(orderId)).totalCents;
        // An order without a number lands on bill 1, the same default as in _rekeningPerOrder. The
        // two must agree, or the chooser would show bills that the selection cannot find.
        addToBill(bills, order->tableBillNumber.value_or(1), total, betaaldOpOrder(database, orderId),
                  order->customerName);
    }
    return bills;
}

// A whole number of a peer's snapshot: an integer, a whole-valued number or a text of digits; none for
// anything else.
std::optional<qint64> snapshotWhole(const Json& snapshot, const char* key) {
    const auto it = snapshot.find(key);
    if (it == snapshot.end())
        return std::nullopt;
    if (it->is_number_integer()) {
        // Unsigned numbers also count as integers here. One above the signed 64-bit maximum does
        // not fit in a qint64, so it is refused before the conversion.
        if (it->is_number_unsigned() &&
            it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return it->get<qint64>();
    }
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // Not-a-number and infinity have no whole value. The limit of 9.0e15 lies just under 2^53,
        // up to which a double can hold each whole number exactly, and it keeps the rounding well
        // inside qint64.
        if (!std::isfinite(value) || std::abs(value) > 9.0e15)
            return std::nullopt;
        // Rounds to the nearest whole number, so 1250.0 is read as 1250.
        return qint64(std::llround(value));
    }
    if (it->is_string()) {
        bool ok = false;
        // Surrounding spaces are allowed, anything else must be a whole number: " 1250 " gives
        // 1250, while "12,50" and an empty text give none.
        const qint64 value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    return std::nullopt;
}

// A value of another type counts as missing, so a numeric table id in a snapshot matches no table.
std::optional<QString> snapshotText(const Json& snapshot, const char* key) {
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Adds the bills of the snapshots of the table; snapshots that are no object are passed over.
void addSnapshotBills(BillMap& bills, const std::vector<Json>& snapshots, const QString& tableId) {
    for (const Json& snapshot : snapshots) {
        // An absent table id is an empty optional, which never equals the table's id, so such a
        // snapshot is passed over as well.
        if (!snapshot.is_object() || snapshotText(snapshot, "tableId") != tableId)
            continue;
        // An unreadable field falls back on its own: the bill number to 1 and the amounts to 0.
        // The snapshot still counts towards its bill, so one bad field does not hide the order.
        addToBill(bills, snapshotWhole(snapshot, "tableBillNumber").value_or(1),
                  snapshotWhole(snapshot, "totalCents").value_or(0),
                  snapshotWhole(snapshot, "paidCents").value_or(0), snapshotText(snapshot, "customerName"));
    }
}

// What the active bill's orders are read from: the table's order list and the active order's bill.
struct ActiveBillSource {
    // Empty when the table has no stored open state.
    QStringList tableOrderIds;
    std::optional<qint64> activeBill; // none when the active order cannot be read
};

// What cleaning a table's order list did.
struct TafelbonnenOpgeschoond {
    // The given list without the closed orders, in the given order. Ids that are not stored here
    // remain in it.
    QStringList remaining;
    // Only orders with status cancelled or finalized. An order dropped for another reason, such as
    // a deleted one that is still "open", is not listed here.
    QStringList snapshotsToRemove;
};

// Sorts each given order into one of three cases: unknown here (left alone), closed (dropped from
// the list) or open (kept, and tied to this table if its record says otherwise). The stored list
// of the table is rewritten afterwards, and only if something was dropped.
TafelbonnenOpgeschoond cleanTableOrderList(AppDatabase& database, const QString& tableId,
                                           const QStringList& orderIds, const QDateTime& now) {
    // Starts as the full list, so each early return hands back what is known so far. With an
    // unknown table that is the list unchanged.
    TafelbonnenOpgeschoond result{orderIds, {}};
    try {
        const std::optional<TableFoundationEntry> table = TableRepository(database).findById(tableId);
        if (!table)
            return result;
        OrderFoundationRepository orders(database);
        QStringList dropped;
        for (const QString& orderId : orderIds) {
            std::optional<OrderFoundationEntry> order = orders.findById(orderId);
            // Without a record there is no status to judge by, so the id stays in the list.
            if (!order)
                continue;
            // Anything but a live order with status "open" leaves the list. A finalized order also
            // gets its snapshot removed; an order with an unfamiliar status is dropped, but its
            // snapshot is left.
            if (order->status != QLatin1String("open") || order->deletedAt) {
                result.remaining.removeAll(orderId);
                dropped.append(orderId);
                if (order->status == QLatin1String("cancelled") ||
                    order->status == QLatin1String("finalized"))
                    result.snapshotsToRemove.append(orderId);
                continue;
            }
            // The table's list decides where an order belongs: an open order in it takes over the
            // tenant, location and id of the table. It is written only when one of them differs,
            // so cleaning a table that is in order does not raise versions.
            if (order->tenantId != table->tenantId || order->locationId != table->locationId ||
                order->tableId != table->id) {
                order->tenantId = table->tenantId;
                order->locationId = table->locationId;
                order->tableId = table->id;
                order->version += 1;
                order->updatedAt = now;
                orders.update(*order);
            }
        }
        // The corrections above are already saved per order, so without dropped orders there is
        // nothing to change in the table's stored state.
        if (dropped.isEmpty())
            return result;
        OpenTableStateRepository states(database);
        // The stored state is read here and not derived from the given list, because the two can
        // hold different orders.
        std::optional<OpenTableStateEntry> state = states.findByTableId(tableId);
        if (!state)
            return result;
        // Only the closed orders leave the stored list; an order listed there but not given here stays.
        for (const QString& orderId : dropped)
            state->activeOrderIds.removeAll(orderId);
        // A table without orders keeps no state record at all. For example, a stored list [A, B]
        // with A closed is saved as [B]; with both closed the record is deleted.
        if (state->activeOrderIds.isEmpty()) {
            states.deleteByTableId(tableId);
        } else {
            state->updatedAt = now;
            states.upsert(*state);
        }
    } catch (const std::exception& error) {
        // The error ends here, and the caller gets the result as far as it was filled before the
        // failure. Cleaning therefore never stops the action that asked for it.
        vlog(QStringLiteral("[PosShellController] opschonen van tafel %1 afgebroken: %2")
                 .arg(tableId, QString::fromUtf8(error.what())));
    }
    return result;
}

} // namespace pos_shell_controller_table_bills_detail

// Returns an entry for each id asked for, with 1 for an order that has no number or cannot be
// found. Callers can thus read a missing key as "this id was not in the question".
QCoro::Task<QHash<QString, qint64>> PosShellController::_rekeningPerOrder(QStringList orderIdsArgument) {
    const QStringList orderIds = orderIdsArgument;
    auto reading = _deps.database.run([orderIds](AppDatabase& d) {
        OrderFoundationRepository orders(d);
        QHash<QString, qint64> bills;
        for (const QString& orderId : orderIds) {
            const std::optional<OrderFoundationEntry> order = orders.findById(orderId);
            bills.insert(orderId, order ? order->tableBillNumber.value_or(1) : 1);
        }
        return bills;
    });
    const QHash<QString, qint64> bills = co_await reading;
    co_return bills;
}

// Picks one bill out of the given orders: the requested number, or the lowest when none is
// requested. With A on bill 1 and B and C on bill 2, a request for 2 gives B and C, and a request
// for 5 falls back to A on bill 1.
QCoro::Task<PosRekeningKeuze> PosShellController::_kiesRekening(QStringList orderIdsArgument,
                                                                std::optional<qint64> rekeningArgument) {
    const QStringList orderIds = orderIdsArgument;
    const std::optional<qint64> rekening = rekeningArgument;
    auto reading = _rekeningPerOrder(orderIds);
    const QHash<QString, qint64> perOrder = co_await guard(this, reading);

    QList<qint64> numbers;
    // Each number is taken once; after the sort the first entry is the lowest bill, which serves
    // both as the default and as the fallback.
    for (const QString& orderId : orderIds) {
        const qint64 number = perOrder.value(orderId, 1);
        if (!numbers.contains(number))
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    // Keeps the order of the given ids, so "the first order of the bill" means the same to the
    // callers as it does in the table's list. It refers to locals and is used only before this
    // task ends.
    const auto chooseBill = [&](qint64 number) {
        PosRekeningKeuze choice{{}, number};
        for (const QString& orderId : orderIds)
            if (perOrder.value(orderId, 1) == number)
                choice.orderIds.append(orderId);
        return choice;
    };
    PosRekeningKeuze choice = chooseBill(rekening ? *rekening : (numbers.isEmpty() ? 1 : numbers.first()));
    // A bill can be gone by the time it is chosen. Only with no orders at all does the choice stay
    // empty, and its number is then the requested one or 1.
    if (choice.orderIds.isEmpty() && !numbers.isEmpty())
        choice = chooseBill(numbers.first());
    co_return choice;
}

// Gives an empty list without an active table or order, the active order alone when the table's
// stored list does not contain it, and otherwise all orders on the same bill as the active one.
QCoro::Task<QStringList> PosShellController::_ordersVanActieveRekening() {
    using namespace pos_shell_controller_table_bills_detail;
    const std::optional<QString> tableId = _state.activeTableId();
    const std::optional<QString> orderId = _state.activeOrderId();
    if (!tableId || tableId->isEmpty() || !orderId)
        co_return QStringList();
    // Copies are taken before the wait, because the database job runs apart from the controller's
    // state and that state may change meanwhile.
    const QString table = *tableId;
    const QString active = *orderId;
    auto reading = _deps.database.run([table, active](AppDatabase& d) {
        ActiveBillSource source;
        if (const auto state = OpenTableStateRepository(d).findByTableId(table))
            source.tableOrderIds = state->activeOrderIds;
        // The bill number is read only for an order on the table's list. If its record is missing,
        // activeBill stays empty and _kiesRekening takes the lowest bill.
        if (source.tableOrderIds.contains(active)) {
            if (const auto order = OrderFoundationRepository(d).findById(active))
                source.activeBill = order->tableBillNumber.value_or(1);
        }
        return source;
    });
    const ActiveBillSource source = co_await guard(this, reading);
    if (!source.tableOrderIds.contains(active))
        co_return QStringList{active};
    auto choosing = _kiesRekening(source.tableOrderIds, source.activeBill);
    const PosRekeningKeuze choice = co_await guard(this, choosing);
    co_return choice.orderIds;
}

// Asks two sources in turn: the orders stored here, and only when this register holds none on the
// table, the published snapshots.
QCoro::Task<QList<PosTafelRekening>> PosShellController::rekeningenVanTafel(QString tableIdArgument) {
    using namespace pos_shell_controller_table_bills_detail;
    const QString tableId = tableIdArgument;
    auto readingLocal = _deps.database.run([tableId](AppDatabase& d) { return localBills(d, tableId); });
    const std::optional<BillMap> local = co_await guard(this, readingLocal);
    if (local)
        co_return billList(*local);

    // Not held here: the bills the registers published, this register's own included.
    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    const QString locationId = _effectiveLocationId();
    auto listing = asOutcome([&]() -> QFuture<std::vector<Json>> {
        // The main register's store is used only when both its database and its store are present;
        // otherwise the snapshots come from this register's own database, for its location. Both
        // lists span more than one table, and addSnapshotBills filters them on the table id.
        if (hub && hub->database && hub->store)
            return hub->database->run(
                [store = hub->store](HubDatabase&) { return store->listTableOrderSnapshots(); });
        return _deps.database.run([locationId](AppDatabase& d) {
            return RemoteOrderSnapshotRepository(d).listTableOrders(locationId);
        });
    });
    const TaskOutcome<std::vector<Json>> snapshots = co_await guard(this, listing);
    BillMap bills;
    // Unreadable snapshots lead to a log line and an empty list, not to an error for the caller.
    if (snapshots)
        addSnapshotBills(bills, snapshots.value(), tableId);
    else
        vlog(QStringLiteral("[PosShellController] tafelsnapshots voor tafel %1 niet leesbaar: %2")
                 .arg(tableId, snapshots.errorMessage()));
    co_return billList(bills);
}

// Cleans in one database job and starts the snapshot removals only once that job has returned, so
// no snapshot goes for an order the job did not find closed.
QCoro::Task<QStringList> PosShellController::_normaliseerTafelbonnen(QString tableIdArgument,
                                                                     QStringList orderIdsArgument) {
    using namespace pos_shell_controller_table_bills_detail;
    const QString tableId = tableIdArgument;
    const QStringList orderIds = orderIdsArgument;
    // Read once before the job, so the order corrections and the table state of one cleaning carry
    // the same time.
    const QDateTime now = _now();
    auto cleaning = asOutcome(_deps.database.run(
        [tableId, orderIds, now](AppDatabase& d) { return cleanTableOrderList(d, tableId, orderIds, now); }));
    const TaskOutcome<TafelbonnenOpgeschoond> cleaned = co_await guard(this, cleaning);
    if (!cleaned) {
        // The job itself could not run (the database did not open): nothing was cleaned.
        vlog(QStringLiteral("[PosShellController] opschonen van tafel %1 mislukt: %2")
                 .arg(tableId, cleaned.errorMessage()));
        co_return orderIds;
    }
    for (const QString& orderId : cleaned->snapshotsToRemove) {
        // Nobody waits for the removal; it never throws.
        [[maybe_unused]] auto removing = _removeOrderSnapshot(orderId);
    }
    co_return cleaned->remaining;
}

} // namespace venquil
