// Table-order snapshots: this register's open table orders published to the main register, straight into
// the hub's store when this register is the main register, over the LAN otherwise.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/tables/table_order_snapshot.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

namespace venquil {

namespace pos_shell_controller_snapshots_detail {

// What a push does with an order as it is stored now.
struct SnapshotPlan {
    // The default is nothing. A remove plan fills in only the table id; a publish plan also holds
    // the snapshot.
    enum class Kind { nothing, remove, publish };
    Kind kind = Kind::nothing;
    QString tableId;
    Json snapshot;
};

// Decides from the stored order, not from the screen's state. An open order on table "T4" is
// published; the same order with another status, or open but with deletedAt set, is removed; an
// order without a table gives nothing.
SnapshotPlan planOrderSnapshot(AppDatabase& database, const QString& orderId, const QString& deviceId,
                               const QDateTime& now, const std::optional<QString>& overdrachtNaarDeviceId) {
    SnapshotPlan plan;
    const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(database).findById(orderId);
    if (!order || !order->tableId || order->tableId->isEmpty())
        return plan;
    plan.tableId = *order->tableId;
    // Both tests are needed, because a deleted order can still have the status "open".
    if (order->status != QLatin1String("open") || order->deletedAt) {
        plan.kind = SnapshotPlan::Kind::remove;
        return plan;
    }
    TableOrderSnapshotInput input;
    input.order = *order;
    // Every line: the packed order must be whole for a takeover, and the total must count them all.
    input.lines = OrderLineRepository(database).listAllByOrder(orderId);
    // Read in the same database job as the order and its lines.
    input.payments = betalingenOpOrder(database, orderId);
    input.sourceDeviceId = deviceId;
    input.updatedAt = now;
    input.overdrachtNaarDeviceId = overdrachtNaarDeviceId;
    plan.kind = SnapshotPlan::Kind::publish;
    plan.snapshot = buildTableOrderSnapshot(input);
    return plan;
}

// Both pointers are used by the callers, so access with either one missing counts as none and the
// LAN path is taken.
bool usableHubAccess(const std::optional<HubStoreAccess>& access) {
    return access && access->database && access->store;
}

} // namespace pos_shell_controller_snapshots_detail

// The wrapper for callers that cannot handle an error: a failed push is logged with its order id
// and not thrown on. The sale goes on without the snapshot.
QCoro::Task<void> PosShellController::_pushOrderSnapshot(QString orderIdArgument,
                                                         std::optional<QString> overdrachtArgument) {
    const QString orderId = orderIdArgument;
    const std::optional<QString> overdracht = overdrachtArgument;
    auto pushing = asOutcome([&] { return _pushOrderSnapshotIntern(orderId, overdracht); });
    const TaskOutcome<void> pushed = co_await guard(this, pushing);
    if (!pushed)
        vlog(QStringLiteral("[PosShellController] tafelsnapshot van order %1 niet gepubliceerd: %2")
                 .arg(orderId, pushed.errorMessage()));
}

// Plans in the register's own database, then takes one of three ways: remove, store in the local
// hub, or send over the LAN. Errors from planning, storing or sending leave this method, so call
// it through _pushOrderSnapshot.
QCoro::Task<void>
PosShellController::_pushOrderSnapshotIntern(QString orderIdArgument,
                                             std::optional<QString> overdrachtNaarDeviceIdArgument) {
    using namespace pos_shell_controller_snapshots_detail;
    const QString orderId = orderIdArgument;
    const std::optional<QString> overdracht = overdrachtNaarDeviceIdArgument;
    const QString deviceId = _deps.deviceId;
    // Taken before the job is queued, so the snapshot's updatedAt is the moment the push began,
    // not when the order was read.
    const QDateTime now = _now();
    // The controller can be destroyed during any await below; self is tested before its members
    // are used again.
    const QPointer<PosShellController> self(this);

    auto planning = _deps.database.run(
        [=](AppDatabase& d) { return planOrderSnapshot(d, orderId, deviceId, now, overdracht); });
    const SnapshotPlan plan = co_await guard(this, planning);
    if (!self || plan.kind == SnapshotPlan::Kind::nothing)
        co_return;
    if (plan.kind == SnapshotPlan::Kind::remove) {
        auto removing = _removeOrderSnapshot(orderId);
        co_await removing;
        co_return;
    }

    // The reader may be unset, which counts the same as having no hub on this register.
    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    // This branch ends the push whether or not the store accepts, so a register with its own hub
    // does not also send over the LAN.
    if (usableHubAccess(hub)) {
        // On the main register itself; a refusal (another register's snapshot is stored) needs no answer.
        auto storing =
            hub->database->run([store = hub->store, orderId, snapshot = plan.snapshot](HubDatabase&) {
                return store->upsertTableOrderSnapshot(orderId, snapshot);
            });
        const bool stored = co_await guard(this, storing);
        // Only an accepted snapshot is noted as last published; after a refusal the earlier entry
        // stays.
        if (self && stored)
            _laatstGepubliceerd.insert(orderId, tableOrderSnapshotIds(plan.snapshot));
        co_return;
    }

    const std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    // Without a connection the push ends quietly and nothing is noted as published.
    if (!client)
        co_return;
    auto sending = client->pushOrderSnapshot(plan.snapshot);
    const SnapshotPushResultaat result = co_await guard(this, sending);
    if (!self)
        co_return;
    if (result == SnapshotPushResultaat::aangenomen)
        _laatstGepubliceerd.insert(orderId, tableOrderSnapshotIds(plan.snapshot));
    // Only a takeover by another register needs more work; every other result, accepted or not,
    // ends here.
    if (result != SnapshotPushResultaat::overgenomenDoorAnder)
        co_return;
    // Passes on the table id from the plan, which is the table stored with the order and not the
    // one open on the screen.
    auto marking = markTafelOvergenomen(QStringList{orderId}, plan.tableId);
    co_await marking;
}

// Catches its own errors, so a failed removal does not reach the push that called it.
QCoro::Task<void> PosShellController::_removeOrderSnapshot(QString orderIdArgument) {
    using namespace pos_shell_controller_snapshots_detail;
    const QString orderId = orderIdArgument;
    const QString deviceId = _deps.deviceId;
    // Forgotten before the removal is tried, so the order no longer counts as published even when
    // the removal fails.
    _laatstGepubliceerd.remove(orderId);
    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    if (usableHubAccess(hub)) {
        // The store gets this register's device id along with the order; the LAN call below passes
        // only the order id.
        auto removing = asOutcome(hub->database->run([store = hub->store, orderId, deviceId](HubDatabase&) {
            store->removeTableOrderSnapshot(orderId, deviceId);
        }));
        const TaskOutcome<void> removed = co_await guard(this, removing);
        if (!removed)
            vlog(QStringLiteral("[PosShellController] tafelsnapshot van order %1 niet verwijderd: %2")
                     .arg(orderId, removed.errorMessage()));
        co_return;
    }
    const std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    if (!client)
        co_return;
    // The client answers false on any failure and throws nothing; the next push or republication mends it.
    auto removing = asOutcome([&] { return client->removeOrderSnapshot(orderId); });
    co_await removing;
}

// Returns as soon as the push has been started, so awaiting it does not mean the snapshot has
// arrived.
QCoro::Task<void> PosShellController::_maybePushTableSnapshot(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    // Only tests that some table is active; which table the order belongs to is read from the
    // database when the push is planned.
    if (!_state.activeTableId() || _state.activeTableId()->isEmpty())
        co_return;
    // Nobody waits for the push; it ends on its own and never throws.
    [[maybe_unused]] auto pushing = _pushOrderSnapshot(orderId);
    co_return;
}

} // namespace venquil
