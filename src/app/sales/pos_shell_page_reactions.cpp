/*
 * Connects nothing: registering the reactions has an empty body.
 */
#include "app/sales/pos_shell_page_state.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

void PosShellPageState::_registerReactions() {}

} // namespace venquil
