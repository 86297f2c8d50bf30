#include "app/sales/pos_shell_page_state.h"

// The return on a receipt and the customer picker and editor.

#include "app/sales/pos_side_dialog_hooks.h"

namespace venquil {

void PosShellPageState::_installLinkedRetourStep(PosSideDialogHooks& hooks) {
    Q_UNUSED(hooks);
}

void PosShellPageState::_installCustomerSteps(PosSideDialogHooks& hooks) {
    Q_UNUSED(hooks);
}

} // namespace venquil
