// The tables overview: every table of the location as one view, from this register's own orders, the
// snapshots other registers published to the main register and the main register's table sessions.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/tables/tables_overview_views.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "core/use_cases/sales/tables/tables_overview_query.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace venquil {

namespace pos_shell_controller_tables_overview_detail {

// Couples table rows to local facts by index. readOverviewRows fills both vectors in one database
// job, _loadTables then adds the bill numbers and hands both to buildTableViews together with the
// hub sessions and the foreign snapshots. rows[i] and facts[i] must describe the same table, so
// neither vector may be filtered or sorted on its own in between. Register names are put on the
// finished views as the last step, because they can arrive later than the tables.
struct OverviewRows {
    std::vector<TableOverviewDto> rows;
    // One per row; the bill numbers are filled in afterwards.
    std::vector<TableLocalFacts> facts;
};

// Builds one facts entry for every row, also for a table without orders, which keeps the equal
// length that the later index loop depends on.
OverviewRows readOverviewRows(AppDatabase& database, const QString& locationId, const QString& tenantId,
                              const QDateTime& now) {
    OverviewRows result;
    result.rows = TablesOverviewQuery(database).list(locationId, tenantId);
    OrderLockRepository locks(database);
    OrderFoundationRepository orders(database);
    result.facts.reserve(result.rows.size());
    for (const TableOverviewDto& row : result.rows) {
        TableLocalFacts facts;
        for (const QString& orderId : row.orderIds) {
            const std::optional<OrderLockEntry> lock = locks.findActiveByOrderId(
                orderId, QString::fromLatin1(OrderLockRepository::kActiveEdit), now);
            // The first order with an active edit lock decides for the whole table. With orders A
            // and B where only B is locked, B's holder is shown; with both locked, A's holder is
            // shown and B is not looked up.
            if (lock) {
                facts.editLock = TableLocalFacts::EditLock{lock->lockedByDeviceId, lock->lockedByUserId};
                break;
            }
        }
        // Only the first order of the table supplies the customer name; a name on a second bill
        // does not show here.
        if (!row.orderIds.isEmpty())
            if (const std::optional<OrderFoundationEntry> first = orders.findById(row.orderIds.first()))
                facts.customerName = first->customerName;
        result.facts.push_back(std::move(facts));
    }
    return result;
}

} // namespace pos_shell_controller_tables_overview_detail

// Reads the controller's own state before the first wait, then collects in steps: local rows, bill
// numbers, foreign snapshots, register names. A failure in the first two steps reaches the caller;
// the snapshots and the names are wrapped in asOutcome and only make the overview poorer.
QCoro::Task<QList<PosTableView>> PosShellController::_loadTables() {
    using namespace pos_shell_controller_tables_overview_detail;
    const QString tenant = _effectiveTenantId();
    const QString location = _effectiveLocationId();
    const QString deviceId = _deps.deviceId;
    const std::optional<QString> actor = _actorUserId();
    const QDateTime now = _now();
    const std::vector<HubTableSession> sessions =
        _readers.hubRemoteTableSessions ? _readers.hubRemoteTableSessions() : std::vector<HubTableSession>();
    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;

    const QPointer<PosShellController> self(this);
    auto readingRows = _deps.database.run(
        [location, tenant, now](AppDatabase& d) { return readOverviewRows(d, location, tenant, now); });
    OverviewRows overview = co_await guard(this, readingRows);
    if (!self)
        co_return QList<PosTableView>();

    // One flat list lets the bill numbers of the whole location be asked for once instead of per
    // table.
    QStringList orderIds;
    for (const TableOverviewDto& row : overview.rows)
        orderIds.append(row.orderIds);
    auto billing = _rekeningPerOrder(orderIds);
    const QHash<QString, qint64> bills = co_await guard(this, billing);
    if (!self)
        co_return QList<PosTableView>();
    // An order without an entry in the answer counts as bill 1. With orders A and B and only B
    // known as 2, the table gets the numbers 1 and 2, in the order of orderIds.
    for (std::size_t i = 0; i < overview.rows.size(); ++i)
        for (const QString& orderId : overview.rows[i].orderIds)
            overview.facts[i].billNumbers.append(bills.value(orderId, 1));

    // The other registers' tables; a failure leaves them out and the overview shows this register's own.
    auto listing = asOutcome([&]() -> QFuture<std::vector<Json>> {
        if (hub && hub->database && hub->store)
            return hub->database->run(
                [store = hub->store](HubDatabase&) { return store->listTableOrderSnapshots(); });
        return _deps.database.run([location](AppDatabase& d) {
            return RemoteOrderSnapshotRepository(d).listTableOrders(location);
        });
    });
    const TaskOutcome<std::vector<Json>> snapshots = co_await guard(this, listing);
    TableSnapshotGroups groups;
    if (snapshots)
        groups = groupForeignTableSnapshots(snapshots.value(), deviceId);
    else
        vlog(QStringLiteral("[PosShellController] tafelsnapshots voor het tafeloverzicht niet leesbaar: %1")
                 .arg(snapshots.errorMessage()));

    // On the main register a holding register is called by the name its registry gives it ("Kassa 2").
    QHash<QString, QString> deviceNames;
    if (hub && hub->database && hub->store) {
        auto naming = asOutcome(hub->database->run([store = hub->store, now](HubDatabase&) {
            QHash<QString, QString> names;
            for (const HubRegisteredDevice& device : store->listRegisteredDevices(now))
                names.insert(device.deviceId, device.displayName);
            return names;
        }));
        const TaskOutcome<QHash<QString, QString>> named = co_await guard(this, naming);
        if (!self)
            co_return QList<PosTableView>();
        if (named)
            deviceNames = named.value();
    }
    QList<PosTableView> views =
        buildTableViews(overview.rows, overview.facts, sessions, groups, deviceId, actor);
    // An extra register names the others as the main register's registry does, from what it learnt of it.
    if (!hub) {
        // The names are copied before the fetch is started, so this load shows what was known
        // already; newly learnt names reach the screen through _learnRegisterNames.
        deviceNames = _registerNames;
        _learnRegisterNamesFor(views);
    }
    // An owner without a known name keeps lockOwnerDeviceName unset, which is the mark
    // _nameHoldingRegisters later looks for.
    for (PosTableView& view : views)
        if (view.lockOwnerDeviceId && deviceNames.contains(*view.lockOwnerDeviceId))
            view.lockOwnerDeviceName = deviceNames.value(*view.lockOwnerDeviceId);
    co_return views;
}

// Collects the holders that are still nameless and starts at most one fetch for them. Ids already
// named or already asked are left out, so a register the hub has no name for does not cause a
// request at every refresh.
void PosShellController::_learnRegisterNamesFor(const QList<PosTableView>& views) {
    QStringList unknown;
    for (const PosTableView& view : views)
        if (view.isLocked && !view.isLockedByThisRegister && view.lockOwnerDeviceId &&
            !view.lockOwnerDeviceId->isEmpty() && !_registerNames.contains(*view.lockOwnerDeviceId) &&
            !_registerNamesAsked.contains(*view.lockOwnerDeviceId))
            unknown.append(*view.lockOwnerDeviceId);
    // While a fetch runs, new unknown ids are dropped here; they are not yet marked as asked, so a
    // later load picks them up again.
    if (unknown.isEmpty() || _registerNamesFetching)
        return;
    const std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    if (!client)
        return;
    // In the background: the tables show at once, the names follow.
    [[maybe_unused]] auto learning = _learnRegisterNames(client, unknown);
}

QCoro::Task<void>
PosShellController::_learnRegisterNames(std::shared_ptr<VenquilHubHttpClient> clientArgument,
                                        QStringList unknownArgument) {
    const std::shared_ptr<VenquilHubHttpClient> client = clientArgument;
    const QStringList unknown = unknownArgument;
    // Set before the first wait, so a tables load that comes in meanwhile does not start a second
    // fetch.
    _registerNamesFetching = true;
    auto listing = asOutcome(client->listDevices());
    const TaskOutcome<std::vector<HubRegisteredDevice>> listed = co_await guard(this, listing);
    // Cleared before the outcome is looked at. After a failed request the ids are also not marked
    // as asked, so the next load may try again.
    _registerNamesFetching = false;
    if (!listed) {
        vlog(QStringLiteral("[PosShellController] kassanamen van de hoofdkassa niet te lezen: ") +
             listed.errorMessage());
        co_return;
    }
    for (const HubRegisteredDevice& device : listed.value()) {
        const QString name = device.displayName.trimmed();
        // A blank name is not stored, because a stored name would replace the label of the id with
        // nothing.
        if (!name.isEmpty())
            _registerNames.insert(device.deviceId, name);
    }
    // Asked once: an id the main register does not know keeps the label of its id until the next start.
    for (const QString& id : unknown)
        _registerNamesAsked.insert(id);
    // A refresh still running applies them as it lands (the callers name the tables they set).
    QList<PosTableView> tables = _state.tables();
    // The state is only updated when a name was really filled in, which avoids a redraw without a
    // change.
    if (_nameHoldingRegisters(tables))
        update({.tables = tables});
}

// Changes the given list in place and reports whether it did. Names that are already set are kept,
// so a second call on the same list returns false.
bool PosShellController::_nameHoldingRegisters(QList<PosTableView>& views) const {
    bool named = false;
    for (PosTableView& view : views)
        if (view.lockOwnerDeviceId && !view.lockOwnerDeviceName &&
            _registerNames.contains(*view.lockOwnerDeviceId)) {
            view.lockOwnerDeviceName = _registerNames.value(*view.lockOwnerDeviceId);
            named = true;
        }
    return named;
}

} // namespace venquil
