#include "app/sales/pos_shell_page_state.h"

// The parked orders panel, the floor plan view and the gift-card issue dialog.

#include "app/sales/pos_side_dialog_hooks.h"

namespace venquil {

void PosShellPageState::_installGiftCardIssueStep(PosSideDialogHooks& hooks) {
    Q_UNUSED(hooks);
}

} // namespace venquil
