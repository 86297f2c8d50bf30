#include "app/sales/pos_shell_page_state.h"

// The online orders panel and the quick online controls.

#include "app/sales/pos_side_dialog_hooks.h"

namespace venquil {

void PosShellPageState::_installOnlineOrdersStep(PosSideDialogHooks& hooks) {
    Q_UNUSED(hooks);
}

} // namespace venquil
