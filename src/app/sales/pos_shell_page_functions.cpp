/*
 * Accepts function-bar, actions-panel and parked-order requests without acting on them: no key is
 * matched and no guard or notice runs.
 */
#include "app/sales/pos_shell_page_state.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

void PosShellPageState::onFunctionAction(const QString& /*action*/) {}

void PosShellPageState::onActionsPanelTile(const QString& /*key*/) {}

void PosShellPageState::_guardedOpenParkedOrders() {}

void PosShellPageState::_guardedParkOrder() {}

} // namespace venquil
