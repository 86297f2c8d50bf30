#include "app/sales/pos_shell_page_state.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

void PosShellPageState::_syncLayoutMode(const QString& /*resolvedMode*/) {}

void PosShellPageState::_toggleActionsPanel() {}

QCoro::Task<void>
PosShellPageState::_handleProductTap(PosProductView /*product*/,
                                     std::optional<PosProductGridCellView> /*manualGridCell*/) {
    co_return;
}

void PosShellPageState::onSelectLine(const QString& /*lineId*/) {}

void PosShellPageState::onIncrement(const QString& /*receiptLineKey*/) {}

void PosShellPageState::onDecrement(const QString& /*receiptLineKey*/) {}

void PosShellPageState::onRemove(const QString& /*receiptLineKey*/) {}

void PosShellPageState::onMultiplierKey(const QString& /*key*/) {}

void PosShellPageState::onToggleLineActions(const QString& /*receiptLineKey*/) {}

void PosShellPageState::onQuickAction(const QString& /*action*/, const QString& /*receiptLineKey*/) {}

bool PosShellPageState::noteReceiptLineCount(int /*count*/) {
    return false;
}

} // namespace venquil
