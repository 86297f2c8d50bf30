#include "app/sales/pos_shell_page_state.h"

// The cash journal and its detail views.

#include "app/sales/pos_side_dialog_hooks.h"

namespace venquil {

void PosShellPageState::_installCashJournalStep(PosSideDialogHooks& hooks) {
    Q_UNUSED(hooks);
}

} // namespace venquil
