/*
 * Ties the page to the session controller and runs the exit dialog, the user menu, the drawer and
 * sign-out. _bindFrame connects once, and from then on each state change is checked for new
 * feedback and for the end of busy work. _handleExit opens the exit dialog and _answerExitDialog
 * closes it, with one flag that keeps the modal push and pop paired. Sign-out first waits for the
 * controller's preparation and tests that the page still exists before going on.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "app/sales/frame/pos_page_frame.h"
#include "core/database/sql/sql_error.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>
#include <QTimer>

namespace venquil {

namespace pos_shell_page_frame_detail {

// The stock check of a page that is gone: the slot counts as empty, so the product is sold.
QCoro::Task<bool> frameStockCheckWithoutPage() {
    co_return true;
}

} // namespace pos_shell_page_frame_detail

// Only the first call on a live page binds. A second connection would handle every state change
// twice.
void PosShellPageState::_bindFrame() {
    if (_frameBound || !isAlive())
        return;
    _frameBound = true;
    PosShellController& sessionController = controller();
    _lastController = &sessionController;
    QPointer<PosShellPageState> self(this);
    // The callback sits in the controller and may be called after the page is gone, hence the weak
    // pointer. The lambda is no coroutine itself but only hands one back, so its capture is not
    // read after a suspension.
    sessionController.setStockCheck([self](PosProductView product) -> QCoro::Task<bool> {
        if (!self || !self->isAlive())
            return pos_shell_page_frame_detail::frameStockCheckWithoutPage();
        return self->_voorraadStaatAanslaanToe(std::move(product));
    });
    connect(&sessionController, &PosShellController::stateChanged, this, [this] {
        if (!isAlive())
            return;
        const PosShellState& state = shellState();
        _werkKlantendisplayBij(state);
        _showFeedbackIfNeeded(state);
        // Work that ends without an error wrote again: the busy database's notice is no longer true.
        const bool busy = state.isBusy();
        // Only the step from busy to idle counts, so the flag from the previous change is compared
        // before it is overwritten below. An error that is still set leaves the notice standing.
        if (_controllerWasBusy && !busy && !state.errorMessage())
            _trekMeldingIn(QString::fromUtf8(sql::kDatabaseBusyText));
        _controllerWasBusy = busy;
    });
    // A message already waiting when the frame first shows.
    _showFeedbackIfNeeded(shellState());
}

// The version tells a new message from one already handled: the same text under a new version
// shows again, while other state changes with an unchanged version pass by.
void PosShellPageState::_showFeedbackIfNeeded(const PosShellState& state) {
    const std::optional<QString>& message = state.feedbackMessage();
    if (!message || message->isEmpty() || state.feedbackVersion() == _lastShownFeedbackVersion)
        return;
    // Counts as shown at once, also when the page is gone before the notice is due.
    _lastShownFeedbackVersion = state.feedbackVersion();
    const QString text = *message;
    const QString kind = posFeedbackNoticeKind(state.feedbackKind().value_or(QString()));
    // The notice waits for the next turn of the event loop, outside the handling of the state
    // change. Text and kind are captured as copies because the state may have moved on by then.
    QTimer::singleShot(0, this, [this, text, kind] {
        if (!isAlive())
            return;
        _toonMelding(
            PosPageNotice{text, posFeedbackNoticeDurationMs(text, kind), kind, 112, QString(), false});
    });
}

// A second request while the dialog is open is ignored, so one popModal answers one pushModal.
void PosShellPageState::_handleExit() {
    if (!isAlive() || _exitDialogOpen)
        return;
    _exitDialogOpen = true;
    pushModal();
}

// The dialog closes and the modal is popped even when the page is no longer alive; only the exit
// signal needs a live page. A repeated answer finds the flag cleared and does nothing.
void PosShellPageState::_answerExitDialog(bool confirmed) {
    if (!_exitDialogOpen)
        return;
    _exitDialogOpen = false;
    popModal();
    if (confirmed && isAlive())
        Q_EMIT exitRequested();
}

// On a kiosk the dialog opens only after the operator check passes; other devices go straight to
// it.
void PosShellPageState::_exitFromLoginGate(bool kiosk) {
    if (kiosk && !_requirePosOperatorSession())
        return;
    _handleExit();
}

void PosShellPageState::_openUserMenu() {
    if (!isAlive())
        return;
    controller().clearSearchOverlay();
    Q_EMIT focusReleaseRequested();
    setUserMenuOpen(true);
}

void PosShellPageState::_openDrawerFromMenu() {
    if (!isAlive())
        return;
    if (!operatorPresent()) {
        _showPosOperatorRequiredSnack();
        return;
    }
    setDrawerOpen(true);
}

void PosShellPageState::_onDrawerClosed() {
    setDrawerOpen(false);
    if (isAlive())
        _session->supportOwnerAdmin().lockSupportDetailsAdminTools();
}

// The preparation has three ends: a failed task gives its error text, an accepted one logs out,
// and a refused one gives its own message. In the first and last case the operator stays signed in
// and the text shows for 4 seconds.
QCoro::Task<void> PosShellPageState::_signOutFromUserMenu() {
    QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return;
    setUserMenuOpen(false);
    PosShellSession* session = _session;
    auto preparing = asOutcome([session] { return session->controller().prepareSessionBeforePosLogout(); });
    const TaskOutcome<PosLogoutPreparationResult> prepared = co_await guard(this, preparing);
    // The weak pointer is tested first, since calling isAlive on a page destroyed during the wait
    // would read freed memory.
    if (!self || !self->isAlive())
        co_return;
    QString refusal;
    if (!prepared)
        refusal = prepared.errorMessage();
    else if (prepared.value().isOk())
        session->auth().logout();
    else
        refusal = prepared.value().message;
    if (!refusal.isEmpty())
        _toonMelding(PosPageNotice{refusal, 4000, QStringLiteral("default"), 16, QString(), false});
}

// The closing is remembered even when the checklist is not showing; pageChanged goes out only when
// the shown flag really flips.
void PosShellPageState::_closeSatellietChecklist() {
    _satellietChecklistGesloten = true;
    if (!_toonSatellietChecklist)
        return;
    _toonSatellietChecklist = false;
    Q_EMIT pageChanged();
}

// The reconnect is started and not waited for, and without a LAN runtime there is nothing to
// start.
void PosShellPageState::_retrySatellietChecklist() {
    if (!isAlive() || !dependencies().hubNetworkRuntime)
        return;
    [[maybe_unused]] auto reconnecting = dependencies().hubNetworkRuntime->reconnect();
}

} // namespace venquil
