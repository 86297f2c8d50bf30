/*
 * Supplies the bill operations the sales layout calls: the quick action, row toggle and full
 * receipt have empty bodies, and the line lookup finds nothing.
 */
#include "app/sales/pos_shell_page_state.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

void PosShellPageState::_handleReceiptQuickAction(const QString& /*action*/,
                                                  const QString& /*receiptLineKey*/) {}

void PosShellPageState::_toggleReceiptLineActionsRow(const QString& /*receiptLineKey*/) {}

// Callers must handle nullopt: _adjustReceiptLineBy returns on it before it reaches the
// controller, so the bill quantity stays as it was.
std::optional<PosOrderLineView> PosShellPageState::_lineById(const QString& /*lineId*/) const {
    return std::nullopt;
}

void PosShellPageState::_toonVolledigeBon() {}

} // namespace venquil
