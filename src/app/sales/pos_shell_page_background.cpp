/*
 * Gives the page's background operations bodies that do nothing: calling one changes no page
 * field, emits no signal and shows no notice, and _bedrijfsdagSleutel returns a null QString
 * whatever time it is given.
 */
#include "app/sales/pos_shell_page_state.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

void PosShellPageState::_koppelKdsPostbus() {}

void PosShellPageState::_volgKeukenbonnenDieWachten() {}

void PosShellPageState::_startKassaTelling() {}

QString PosShellPageState::_bedrijfsdagSleutel(const QDateTime& /*time*/) {
    return QString();
}

void PosShellPageState::_showCcvRecoveryNotification(int /*completed*/, int /*failed*/, int /*reconciled*/,
                                                     int /*finalized*/) {}

void PosShellPageState::_werkKlantendisplayBij(const PosShellState& /*state*/) {}

} // namespace venquil
