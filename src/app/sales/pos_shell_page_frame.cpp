/*
 * Leaves the frame's feedback, exit and user-menu calls without effect: no signal is emitted.
 */
#include "app/sales/pos_shell_page_state.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

void PosShellPageState::_showFeedbackIfNeeded(const PosShellState& /*state*/) {}

void PosShellPageState::_handleExit() {}

void PosShellPageState::_openUserMenu() {}

} // namespace venquil
