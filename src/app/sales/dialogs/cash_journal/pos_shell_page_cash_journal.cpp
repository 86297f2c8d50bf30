/*
 * Runs the cash journal of the sales page as one coroutine: it loads four lists in turn, hands
 * them with a set of callbacks to a PosCashJournalModel, publishes that model through _cashJournal
 * and waits until it closes. The callbacks start free coroutines that hold the controller, and for
 * reprints also the page, through QPointer, so work begun from the journal notices when either is
 * gone. _cashJournal is the shared state: while it is set, a second journal is refused.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

// The cash journal and its detail views.

#include "app/pos_shell/pos_shell_controller.h"
#include "app/sales/dialogs/cash_journal/pos_cash_journal_model.h"
#include "app/sales/page/pos_side_dialog_hooks.h"
#include "services/runtime/task_outcome.h"

#include <QCoroSignal>
#include <QDebug>

namespace venquil {

namespace pos_shell_page_cash_journal_detail {

// Gives the hook a task that does nothing, so its caller can await the result even when the page
// is gone.
QCoro::Task<void> cashJournalNotShown() {
    co_return;
}

// One reprint of a receipt of this register, or of one from the network list.
QCoro::Task<std::optional<ReceiptPrintOutcome>> cashJournalReprintOnce(QPointer<PosShellController> shell,
                                                                       QString saleId, bool network) {
    const QString id = saleId;
    if (!shell)
        co_return std::nullopt;
    if (network) {
        auto printing = shell->reprintNetworkSale(id);
        const std::optional<ReceiptPrintOutcome> outcome = co_await printing;
        co_return outcome;
    }
    auto printing = shell->prepareCashJournalReceiptReprint(id);
    const std::optional<ReceiptPrintOutcome> outcome = co_await printing;
    co_return outcome;
}

// The reprint, then the printer error loop with the same reprint as its retry while the page is shown.
QCoro::Task<void> cashJournalReprint(QPointer<PosShellPageState> page, QPointer<PosShellController> shell,
                                     QString saleId, bool network) {
    const QString id = saleId;
    // Holds its values by copy, because the printer error loop may call it again long after the
    // first attempt.
    const PosShellPageState::ReceiptPrintRetry again = [shell, id, network] {
        return cashJournalReprintOnce(shell, id, network);
    };
    if (!page || !page->isAlive() || !shell)
        co_return;
    auto printing = again();
    const std::optional<ReceiptPrintOutcome> outcome = co_await printing;
    // The page can close while the receipt prints; the outcome is then dropped and no error dialog
    // opens.
    if (!page || !page->isAlive())
        co_return;
    auto handling = page->_showPrinterErrorDialogIfNeeded(outcome, again);
    co_await handling;
}

// Sales and orders come from different controller calls but share one detail type; none is also
// the answer when the controller is gone.
QCoro::Task<std::optional<PosCashJournalSaleDetailView>>
cashJournalLoadDetail(QPointer<PosShellController> shell, QString id, bool order) {
    const QString wanted = id;
    if (!shell)
        co_return std::nullopt;
    if (order) {
        auto loading = shell->loadCashJournalOrderDetail(wanted);
        std::optional<PosCashJournalSaleDetailView> detail = co_await loading;
        co_return detail;
    }
    auto loading = shell->loadCashJournalSaleDetail(wanted);
    std::optional<PosCashJournalSaleDetailView> detail = co_await loading;
    co_return detail;
}

// The task carries no value, so an exception from the controller call is the only sign of failure
// the awaiting side can get.
QCoro::Task<void> cashJournalSendEmail(QPointer<PosShellController> shell, QString saleId, QString address) {
    const QString id = saleId;
    const QString typed = address;
    if (!shell)
        co_return;
    auto sending = shell->prepareCashJournalReceiptEmail(id, typed);
    co_await sending;
}

} // namespace pos_shell_page_cash_journal_detail

using namespace pos_shell_page_cash_journal_detail;

void PosShellPageState::_installCashJournalStep(PosSideDialogHooks& hooks) {
    // The hook can be called after the page is destroyed, so it tests a QPointer at call time
    // instead of capturing this.
    const QPointer<PosShellPageState> self(this);
    hooks.cashJournal = [self](PosCashJournalRequest request) {
        return self ? self->showPosCashJournalDialog(std::move(request)) : cashJournalNotShown();
    };
}

QObject* PosShellPageState::cashJournalObject() const {
    return _cashJournal.data();
}

// Null while no journal shows, since qobject_cast passes a null pointer through.
PosCashJournalModel* PosShellPageState::cashJournal() const {
    return qobject_cast<PosCashJournalModel*>(_cashJournal.data());
}

QCoro::Task<void> PosShellPageState::showPosCashJournalDialog(PosCashJournalRequest requestArgument) {
    const PosCashJournalRequest request = requestArgument;
    const QPointer<PosShellPageState> self(this);
    const QPointer<PosShellController> shell = request.controller;
    if (!shell || !isAlive() || _cashJournal)
        co_return;

    // The four lists, one after the other, read once for the life of the journal.
    auto loadingSales = asOutcome(shell->loadCashJournalSales());
    const TaskOutcome<QList<PosCashJournalSaleView>> sales = co_await guard(this, loadingSales);
    // Page and controller can both be destroyed during an await, so each load is followed by this
    // check before either is used again.
    if (!self || !shell)
        co_return;
    auto loadingParked = asOutcome(shell->loadCashJournalParkedOrders());
    const TaskOutcome<QList<PosCashJournalOrderView>> parked = co_await guard(this, loadingParked);
    if (!self || !shell)
        co_return;
    auto loadingCancelled = asOutcome(shell->loadCashJournalCancelledOrders());
    const TaskOutcome<QList<PosCashJournalOrderView>> cancelled = co_await guard(this, loadingCancelled);
    if (!self || !shell)
        co_return;
    auto loadingNetwork = asOutcome(shell->loadNetworkSales());
    const TaskOutcome<std::optional<QList<PosNetworkSaleView>>> network =
        co_await guard(this, loadingNetwork);
    // Repeats the entry check, because two calls can both pass it while _cashJournal is still
    // null. The one that finishes loading second stops here.
    if (!self || !shell || !isAlive() || _cashJournal)
        co_return;
    // Failures are judged only after all four loads. If parked and cancelled both failed, the log
    // carries the message of parked, the first in this order.
    if (!sales || !parked || !cancelled) {
        qWarning().noquote() << "[kassajournaal] laden mislukt:"
                             << (!sales ? sales.errorMessage()
                                        : (!parked ? parked.errorMessage() : cancelled.errorMessage()));
        _toonMelding(
            PosPageNotice{QStringLiteral("Het kassajournaal kon niet worden geladen. Probeer het opnieuw."),
                          4000, QStringLiteral("error"), 112, QString(), false});
        co_return;
    }

    // The value() calls rely on the branch above having left on a failure. For the network list, a
    // load that succeeded with none stays none, while a failed load becomes an empty list.
    PosCashJournalLists lists;
    lists.sales = sales.value();
    lists.parked = parked.value();
    lists.cancelled = cancelled.value();
    // The network list never fails the journal: a register that asked and got nothing shows an empty tab.
    lists.network =
        network ? network.value() : std::optional<QList<PosNetworkSaleView>>(QList<PosNetworkSaleView>{});

    PosCashJournalActions actions;
    // This lambda and the ones below are not coroutines themselves: they pass their captures by
    // value to a free coroutine, whose frame keeps its own copies. A coroutine lambda would read
    // captures from the closure, which may be gone when it resumes.
    actions.reprint = [self, shell](QString saleId) {
        return cashJournalReprint(self, shell, std::move(saleId), false);
    };
    actions.reprintNetwork = [self, shell](QString saleId) {
        return cashJournalReprint(self, shell, std::move(saleId), true);
    };
    actions.loadSaleDetail = [shell](QString saleId) {
        return cashJournalLoadDetail(shell, std::move(saleId), false);
    };
    actions.loadOrderDetail = [shell](QString orderId) {
        return cashJournalLoadDetail(shell, std::move(orderId), true);
    };
    actions.sendEmail = [shell](QString saleId, QString address) {
        return cashJournalSendEmail(shell, std::move(saleId), std::move(address));
    };

    auto* journal = new PosCashJournalModel(std::move(lists), std::move(actions), this);
    // The model is a child of the page and can be destroyed during the wait, so the code after it
    // goes through this pointer and not through journal.
    const QPointer<PosCashJournalModel> shown(journal);
    // Set before the signal, so that a listener reading cashJournal() already gets the new model.
    _cashJournal = journal;
    Q_EMIT cashJournalChanged();
    // Completes when the journal closed, or went with the page.
    auto closing = qCoro(journal, &PosCashJournalModel::closed);
    co_await guard(this, closing);
    if (!self)
        co_return;
    // Clears the member only if it still refers to this call's model, and announces that before
    // the deletion so listeners can let go of it first.
    if (_cashJournal == shown.data()) {
        _cashJournal = nullptr;
        Q_EMIT cashJournalChanged();
    }
    // Deferred, because this coroutine may be resumed from within the model's own closed() signal,
    // and a direct delete would destroy the sender while it is still emitting.
    if (shown)
        shown->deleteLater();
}

} // namespace venquil
