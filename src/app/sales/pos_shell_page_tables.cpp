#include "app/sales/pos_shell_page_state.h"

// The tables sheet, the floor plan and the table operations of the page.

namespace venquil {

void PosShellPageState::_guardedOpenTables() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openTables(bool /*startInTransfer*/) {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_wisselRekening() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

} // namespace venquil
