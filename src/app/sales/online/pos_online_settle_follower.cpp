/*
 * Watches the register after an online order was loaded into a sale, and reports the online order
 * as complete once that sale is finalized. Changes of the shell state trigger a read of the local
 * sale's status; the outcome is emitted through finished, after which the object deletes itself.
 * One check runs at a time, and changes that arrive meanwhile are folded into one more read.
 */
#include "app/sales/online/pos_online_settle_follower.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

namespace venquil {

// The controller is also the parent, so the follower does not outlive the reference it holds. The
// starting values are stored before connecting, so that only later changes count.
PosOnlineSettleFollower::PosOnlineSettleFollower(PosShellController& controller, QString localOrderId,
                                                 QString onlineOrderId, OrderStatusReader readStatus,
                                                 CompleteOnline complete)
    : QObject(&controller), _controller(controller), _localOrderId(std::move(localOrderId)),
      _onlineOrderId(std::move(onlineOrderId)), _readStatus(std::move(readStatus)),
      _complete(std::move(complete)) {
    _lastActive = controller.state().activeOrderId();
    _lastResult = controller.state().checkoutResultVisible();
    connect(&controller, &PosShellController::stateChanged, this, &PosOnlineSettleFollower::onState);
}

PosOnlineSettleFollower::~PosOnlineSettleFollower() = default;

void PosOnlineSettleFollower::onState() {
    if (_done)
        return;
    const PosShellState& state = _controller.state();
    const std::optional<QString> active = state.activeOrderId();
    const bool result = state.checkoutResultVisible();
    // stateChanged also fires for changes that do not matter here; without this comparison each of
    // them could start a status read.
    if (active == _lastActive && result == _lastResult)
        return;
    _lastActive = active;
    _lastResult = result;
    // Only when the loaded sale is no longer the one being rung up, or its checkout ended.
    if (active == _localOrderId && !result)
        return;
    if (_checking) {
        _again = true;
        return;
    }
    [[maybe_unused]] auto checking = check();
}

QCoro::Task<void> PosOnlineSettleFollower::check() {
    // The object may be deleted while a read is awaited. The copies below live in the coroutine,
    // and self is tested after each await before any member is touched.
    const QPointer<PosOnlineSettleFollower> self(this);
    const OrderStatusReader readStatus = _readStatus;
    const CompleteOnline complete = _complete;
    const QString localId = _localOrderId;
    const QString onlineId = _onlineOrderId;
    _checking = true;
    bool repeat = true;
    while (repeat) {
        // Cleared before the read, so a change during it sets the flag again and forces another
        // round; clearing it afterwards would lose that change.
        _again = false;
        auto reading = asOutcome([&] { return readStatus(localId); });
        const TaskOutcome<std::optional<QString>> read = co_await guard(this, reading);
        if (!self)
            co_return;
        if (!read) {
            vlog(QStringLiteral("[OnlineAfrekenen] status van de verkoop niet te lezen: ") +
                 read.errorMessage());
            // A failed read does not end the follower: it reads again if something changed
            // meanwhile, otherwise it waits for the next change.
            repeat = _again;
            continue;
        }
        const std::optional<QString> status = read.value();
        if (status == QStringLiteral("finalized")) {
            // Set before the await, so state changes during the completion call cannot start a
            // second check and report the order twice.
            _done = true;
            auto marking = asOutcome([&] { return complete(onlineId); });
            const TaskOutcome<bool> marked = co_await guard(this, marking);
            if (!self)
                co_return;
            const bool ok = marked && marked.value();
            if (!ok)
                vlog(QStringLiteral("[OnlineAfrekenen] online bestelling ") + onlineId +
                     QStringLiteral(" niet als afgerond gemeld"));
            Q_EMIT finished(ok);
            deleteLater();
            co_return;
        }
        if (!status || status == QStringLiteral("cancelled")) {
            // Voided or gone: the online order stays open at the shop.
            _done = true;
            Q_EMIT finished(false);
            deleteLater();
            co_return;
        }
        repeat = _again;
    }
    _checking = false;
}

} // namespace venquil
