#include "app/sales/pos_shell_page_state.h"

// The kiosk: staff sign-in, screensaver, thank-you screen and checkout.

namespace venquil {

void PosShellPageState::_showKioskAdminPinDialog() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_verbergKioskBedankt() {
    if (!_kioskBedanktZichtbaar)
        return;
    _kioskBedanktZichtbaar = false;
    _kioskBedanktBonnummer.reset();
    Q_EMIT pageChanged();
}

void PosShellPageState::_zorgKioskAangemeld() {}

} // namespace venquil
