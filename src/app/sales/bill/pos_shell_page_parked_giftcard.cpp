#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "services/runtime/signal_or_gone.h"

// The parked orders panel, the floor plan view and the gift-card issue dialog.

#include "app/sales/dialogs/gift_cards/pos_gift_card_issue_dialog.h"
#include "app/sales/page/pos_side_dialog_hooks.h"

#include <QCoroSignal>

namespace venquil {

namespace pos_shell_page_parked_giftcard_detail {

QCoro::Task<void> parkedGiftCardNothing() {
    co_return;
}

} // namespace pos_shell_page_parked_giftcard_detail

void PosShellPageState::_installGiftCardIssueStep(PosSideDialogHooks& hooks) {
    const QPointer<PosShellPageState> self(this);
    hooks.giftCardIssue = [self](PosGiftCardIssueRequest request) -> QCoro::Task<void> {
        if (!self)
            return pos_shell_page_parked_giftcard_detail::parkedGiftCardNothing();
        return self->_showGiftCardIssueDialog(std::move(request));
    };
}

QObject* PosShellPageState::giftCardIssueDialogObject() const {
    return _giftCardIssueDialog.data();
}

PosGiftCardIssueDialogModel* PosShellPageState::giftCardIssueDialog() const {
    return qobject_cast<PosGiftCardIssueDialogModel*>(_giftCardIssueDialog.data());
}

QCoro::Task<void> PosShellPageState::_showGiftCardIssueDialog(PosGiftCardIssueRequest requestArgument) {
    const PosGiftCardIssueRequest request = requestArgument;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive() || _giftCardIssueDialog)
        co_return;
    auto* dialog = new PosGiftCardIssueDialogModel(request.products, request.issue, this);
    _giftCardIssueDialog = dialog;
    Q_EMIT giftCardIssueDialogChanged();
    // Also ends when the dialog goes with the page.
    auto closing = signalOrGone(dialog, &PosGiftCardIssueDialogModel::closed);
    const bool closed = co_await guard(this, closing);
    if (!self || !closed)
        co_return;
    if (_giftCardIssueDialog == dialog) {
        _giftCardIssueDialog = nullptr;
        Q_EMIT giftCardIssueDialogChanged();
    }
    // Not at once: the dialog is still inside the call that closed it.
    dialog->deleteLater();
}

} // namespace venquil
