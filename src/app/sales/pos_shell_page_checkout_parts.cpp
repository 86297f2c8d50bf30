#include "app/sales/pos_shell_page_state.h"

// The gift-card dialogs opened from the page and the checkout.

namespace venquil {

void PosShellPageState::_showGiftCardBalanceDialog() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

} // namespace venquil
