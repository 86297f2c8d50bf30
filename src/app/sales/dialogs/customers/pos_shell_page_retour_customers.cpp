/*
 * Shows the linked return sheet, the customer picker and the customer editor as steps that a
 * caller can await. The install methods put a function for each step into the hooks; calling it
 * creates the model as a child of the page, keeps it in a member of the page and suspends until
 * the model emits closed. Closing first empties that member and then deletes the model in a later
 * event. There is one member per kind of dialog, so a request for a kind already on show ends at
 * once.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

// The return on a receipt and the customer picker and editor.

#include "app/sales/dialogs/customers/pos_customer_editor_model.h"
#include "app/sales/dialogs/customers/pos_customer_picker_model.h"
#include "app/sales/dialogs/returns/pos_linked_retour_sheet_model.h"
#include "app/sales/page/pos_side_dialog_hooks.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <memory>

namespace venquil {

namespace pos_shell_page_retour_customers_detail {

// Gives the caller of a hook a task to await when the page no longer exists.
QCoro::Task<void> retourCustomersNothing() {
    co_return;
}

// Resolved when the dialog closes; when the dialog or the page goes first, the promise is dropped with the
// connection, which ends the future as cancelled, so the step goes on either way.
template <typename Dialog>
QFuture<void> retourCustomersClosing(PosShellPageState& page, Dialog* dialog,
                                     std::function<void()> onClosed) {
    // A QPromise can only be moved, so the lambda shares it through a pointer. Once this function
    // returns, the connection holds the last reference.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> closing = done->future();
    QObject::connect(dialog, &Dialog::closed, &page, [done, onClosed = std::move(onClosed)] {
        // Runs before finish, so the page has released the dialog and taken its result by the time
        // the waiting step resumes.
        onClosed();
        done->finish();
    });
    return closing;
}

} // namespace pos_shell_page_retour_customers_detail

using pos_shell_page_retour_customers_detail::retourCustomersClosing;
using pos_shell_page_retour_customers_detail::retourCustomersNothing;

// Null while no sheet is shown, as qobject_cast passes a null pointer through.
PosLinkedRetourSheetModel* PosShellPageState::linkedRetourSheet() const {
    return qobject_cast<PosLinkedRetourSheetModel*>(_linkedRetourSheet.data());
}

PosCustomerPickerModel* PosShellPageState::customerPicker() const {
    return qobject_cast<PosCustomerPickerModel*>(_customerPicker.data());
}

PosCustomerEditorModel* PosShellPageState::customerEditor() const {
    return qobject_cast<PosCustomerEditorModel*>(_customerEditor.data());
}

void PosShellPageState::_installLinkedRetourStep(PosSideDialogHooks& hooks) {
    // The hooks can outlive the page, so the function holds a QPointer and tests it on each call.
    const QPointer<PosShellPageState> self(this);
    hooks.linkedRetour = [self](PosLinkedRetourRequest request) {
        return self ? self->_showLinkedRetourSheet(std::move(request)) : retourCustomersNothing();
    };
}

void PosShellPageState::_installCustomerSteps(PosSideDialogHooks& hooks) {
    const QPointer<PosShellPageState> self(this);
    hooks.customerPicker = [self](PosCustomerPickerRequest request) {
        return self ? self->_showCustomerPicker(std::move(request)) : retourCustomersNothing();
    };
    hooks.customerEditor = [self](PosCustomerEditorRequest request) {
        return self ? self->_showCustomerEditor(std::move(request)) : retourCustomersNothing();
    };
}

void PosShellPageState::_retourCustomersRelease(QPointer<QObject>& shown, QObject* dialog) {
    // Only the entry that still holds this dialog is emptied. That happens right away, so the next
    // dialog of the kind can open before this one is deleted.
    if (shown == dialog) {
        shown = nullptr;
        Q_EMIT retourCustomersChanged();
    }
    // Deleted after the current event: the dialog is still emitting.
    const QPointer<QObject> gone(dialog);
    // If the dialog was deleted by other means before this runs, the QPointer is null and the
    // delete does nothing.
    QMetaObject::invokeMethod(
        this, [gone] { delete gone.data(); }, Qt::QueuedConnection);
}

QCoro::Task<void> PosShellPageState::_showLinkedRetourSheet(PosLinkedRetourRequest requestArgument) {
    const PosLinkedRetourRequest request = requestArgument;
    const QPointer<PosShellPageState> self(this);
    // The sheet cannot work without its three functions, so a request lacking one ends without
    // showing anything.
    if (!isAlive() || _linkedRetourSheet || !request.lookup || !request.choose || !request.execute)
        co_return;
    const auto execute = request.execute;
    auto* sheet = new PosLinkedRetourSheetModel(
        request.lookup, request.choose,
        [execute](LinkedRetourSelection selection) {
            // Spreads the sheet's one selection over the separate arguments that execute takes.
            return execute(selection.sale, selection.paymentMethodId, selection.paymentProviderId,
                           QList<LinkedRetourLineInput>(selection.lines.begin(), selection.lines.end()),
                           selection.reason);
        },
        this);
    // The keys are the sheet's while nothing was opened over it.
    const int depth = modalDepth();
    // With a depth of 1 measured above, keys reach the sheet at depth 1, stop at 2 when another
    // dialog opens over it, and return once that one has closed.
    sheet->setKeyGate([self, depth] { return self && self->isAlive() && self->modalDepth() <= depth; });
    // Shared with the closing function, because the sheet may already be deleted when this
    // coroutine resumes and can no longer be asked for its result.
    auto refunded = std::make_shared<std::optional<qint64>>();
    QFuture<void> closing = retourCustomersClosing(*this, sheet, [this, sheet, refunded] {
        *refunded = sheet->resultCents();
        _retourCustomersRelease(_linkedRetourSheet, sheet);
    });
    _linkedRetourSheet = sheet;
    Q_EMIT retourCustomersChanged();
    co_await guard(this, closing);
    // Without a refunded amount there is nothing to tell, so a sheet closed without a result ends
    // the step here.
    if (!self || !isAlive() || !*refunded)
        co_return;
    auto telling = toonPinTeruggestortMelding(**refunded);
    co_await telling;
}

QCoro::Task<void> PosShellPageState::_showCustomerPicker(PosCustomerPickerRequest requestArgument) {
    const PosCustomerPickerRequest request = requestArgument;
    if (!isAlive() || _customerPicker)
        co_return;
    auto* picker = new PosCustomerPickerModel(request, this);
    QFuture<void> closing = retourCustomersClosing(
        *this, picker, [this, picker] { _retourCustomersRelease(_customerPicker, picker); });
    // Stored before the signal, so whoever reads customerPicker in response already gets the new
    // model.
    _customerPicker = picker;
    Q_EMIT retourCustomersChanged();
    // Nothing of the page is touched after this await, so no test for its existence follows.
    co_await closing;
}

QCoro::Task<void> PosShellPageState::_showCustomerEditor(PosCustomerEditorRequest requestArgument) {
    const PosCustomerEditorRequest request = requestArgument;
    // Only another editor blocks this one; an open picker does not, so the editor can be shown
    // over it.
    if (!isAlive() || _customerEditor)
        co_return;
    auto* editor = new PosCustomerEditorModel(request, this);
    QFuture<void> closing = retourCustomersClosing(
        *this, editor, [this, editor] { _retourCustomersRelease(_customerEditor, editor); });
    _customerEditor = editor;
    Q_EMIT retourCustomersChanged();
    co_await closing;
}

} // namespace venquil
