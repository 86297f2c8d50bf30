/*
 * Ignores typed search text and tapped results: no page field or focus changes.
 */
#include "app/sales/pos_shell_page_state.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

void PosShellPageState::_onSearchInputChanged(const QString& /*text*/) {}

void PosShellPageState::_onSearchResultTap(const QString& /*productId*/) {}

} // namespace venquil
