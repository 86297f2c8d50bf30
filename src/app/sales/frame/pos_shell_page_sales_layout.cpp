/*
 * Requests from the layout and the bill panel are checked here for a live page, and mostly for an
 * operator session, before they reach the controller. Bill lines arrive as receipt keys and are
 * looked up in the current shell state on each call, so a key that has vanished does nothing.
 * Layout modes and scroll requests are put off to the event loop with zero timers, so they do not
 * act in the middle of the event that caused them. The panel methods change the page's own flags
 * and signal once per change.
 */
#include "app/sales/page/pos_shell_page_state.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "services/portal_sync/portal_sync_service.h"

#include <QPointer>
#include <QTimer>

#include <utility>

// Layout modes and the sales layout: the layout mode handed to the session, the slide-in panels, the bill
// panel's callbacks.

namespace venquil {

void PosShellPageState::_syncLayoutMode(const QString& resolvedMode) {
    const std::optional<PosLayoutMode> mode = parseEnum<PosLayoutMode>(resolvedMode);
    if (!mode || !isAlive())
        return;
    // The portal is told of each recognised mode right away, even when the returns below stop the
    // local change.
    if (PortalSyncService* portal = dependencies().portalSync.get())
        portal->setLayoutMode(valueName(*mode));
    // The shortcut holds only when nothing is pending. If the state is at mode A, B is pending and
    // A resolves again, the pending value must be overwritten with A, or the timer would still
    // apply B.
    if (!_pendingLayoutMode && *mode == shellState().layoutMode())
        return;
    const bool scheduled = _pendingLayoutMode.has_value();
    _pendingLayoutMode = *mode;
    if (scheduled)
        return;
    // Not during the layout that saw the new size: the state changes after the current event, and only
    // the last mode resolved until then reaches the controller.
    QTimer::singleShot(0, this, [this] {
        // The pending value is emptied before the controller is called, so a mode resolved during
        // that call schedules a timer of its own instead of being taken for part of this round.
        const std::optional<PosLayoutMode> pending = std::exchange(_pendingLayoutMode, std::nullopt);
        if (pending && isAlive())
            controller().setLayoutMode(*pending);
    });
}

void PosShellPageState::_toggleActionsPanel() {
    if (!isAlive())
        return;
    // Only opening asks for an operator session; an open panel can be closed without one.
    if (!_actionsPanelOpen && !_requirePosOperatorSession())
        return;
    _actionsPanelOpen = !_actionsPanelOpen;
    if (_actionsPanelOpen)
        _parkedOrdersPanelOpen = false;
    Q_EMIT pageChanged();
}

// Both flags drop before the one signal, so listeners never see one panel closed and the other
// still open.
void PosShellPageState::_dismissSlidePanels() {
    if (!_actionsPanelOpen && !_parkedOrdersPanelOpen)
        return;
    _actionsPanelOpen = false;
    _parkedOrdersPanelOpen = false;
    Q_EMIT pageChanged();
}

void PosShellPageState::_closeParkedOrdersPanel() {
    setParkedOrdersPanelOpen(false);
}

void PosShellPageState::_resumeParkedOrderFromPanel(const QString& orderId) {
    if (!isAlive() || orderId.isEmpty())
        return;
    setParkedOrdersPanelOpen(false);
    [[maybe_unused]] auto resuming = controller().resumeParkedOrder(orderId);
}

void PosShellPageState::_openVoorraadLijst() {
    [[maybe_unused]] auto showing = _openVoorraadLijstFlow();
}

void PosShellPageState::_closeVoorraadMeldModus() {
    setVoorraadMeldModus(false);
}

std::optional<PosReceiptLineView> PosShellPageState::_receiptLineByKey(const QString& key) const {
    if (!isAlive())
        return std::nullopt;
    for (const PosReceiptLineView& line : shellState().receiptLines())
        if (line.id == key)
            return line;
    return std::nullopt;
}

// An empty id clears the selection. The open actions row is closed first in either case.
void PosShellPageState::onSelectLine(const QString& lineId) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    setLineActionsLineId(std::nullopt);
    controller().selectLine(lineId.isEmpty() ? std::nullopt : std::optional<QString>(lineId));
}

// The receipt line names the order line to change through mutationLineId, and the controller gets
// the new absolute quantity, not the difference. An order line of 3 with delta -1 passes 2; a line
// of 1 passes 0, as no lower bound is applied here.
void PosShellPageState::_adjustReceiptLineBy(const QString& receiptLineKey, double delta) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    const std::optional<PosReceiptLineView> line = _receiptLineByKey(receiptLineKey);
    if (!line)
        return;
    const std::optional<PosOrderLineView> orderLine = _lineById(line->mutationLineId());
    if (!orderLine)
        return;
    [[maybe_unused]] auto adjusting =
        controller().adjustConsolidatedLineQuantity(orderLine->id, orderLine->quantity + delta);
}

void PosShellPageState::onIncrement(const QString& receiptLineKey) {
    _adjustReceiptLineBy(receiptLineKey, 1);
}

void PosShellPageState::onDecrement(const QString& receiptLineKey) {
    _adjustReceiptLineBy(receiptLineKey, -1);
}

void PosShellPageState::onRemove(const QString& receiptLineKey) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    const std::optional<PosReceiptLineView> line = _receiptLineByKey(receiptLineKey);
    if (!line)
        return;
    // The whole receipt line is handed over, not just the one order line that a quantity change
    // works on.
    [[maybe_unused]] auto removing = controller().removeConsolidatedReceiptLine(*line);
}

void PosShellPageState::onMultiplierKey(const QString& key) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    controller().handleMultiplierKeypadKey(key);
}

void PosShellPageState::onToggleLineActions(const QString& receiptLineKey) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    _toggleReceiptLineActionsRow(receiptLineKey);
}

void PosShellPageState::onQuickAction(const QString& action, const QString& receiptLineKey) {
    if (!isAlive() || !_requirePosOperatorSession())
        return;
    _handleReceiptQuickAction(action, receiptLineKey);
}

bool PosShellPageState::noteReceiptLineCount(int count) {
    // The first build only notes the count; afterwards only a growing bill scrolls.
    const bool grew = _lastReceiptLineCount && *_lastReceiptLineCount < count;
    // Stored whether the bill grew or shrank, so growth is measured against the latest count.
    // Calls with 3, 4, 2 and 3 return false, true, false and true.
    _lastReceiptLineCount = count;
    if (grew)
        QTimer::singleShot(0, this, [this] {
            if (isAlive())
                Q_EMIT receiptScrollToEndRequested();
        });
    return grew;
}

} // namespace venquil
