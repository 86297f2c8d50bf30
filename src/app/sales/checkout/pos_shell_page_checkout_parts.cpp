/*
 * Runs the gift-card balance and redeem dialogs and the printer error dialog over the sales page.
 * The dialog models are made on first use and belong to the page. A flow that shows one of them
 * pushes a modal, waits for the answer and pops the modal if the page still exists, after which
 * the controller carries out the redeeming or the retry function prints again.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_checkout_blocks.h"
#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "app/sales/dialogs/gift_cards/pos_gift_card_dialog.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "services/runtime/task_outcome.h"

#include <stdexcept>

// The gift-card dialogs opened from the page and the checkout, and the printer error dialog.

namespace venquil {

namespace pos_shell_page_checkout_parts_detail {

// The function is stored in a dialog model and may be called after the controller has gone, so it
// holds a QPointer and throws in that case. It is no coroutine itself: the throw leaves the call
// directly, before there is a task to await.
PosGiftCardDialogModel::Lookup giftCardLookup(PosShellController& controller) {
    QPointer<PosShellController> target(&controller);
    return [target](QString code) -> QCoro::Task<GiftCardValidationResult> {
        if (!target)
            throw std::runtime_error("de verkoop is gesloten");
        return target->lookupGiftCard(std::move(code));
    };
}

} // namespace pos_shell_page_checkout_parts_detail

// Makes the model on the first call, also when the caller only wants to know whether it is open.
// The cast is needed because a const getter has to pass the page as a non-const parent.
PosGiftCardDialogModel& PosShellPageState::giftCardDialog() const {
    if (!_giftCardDialog)
        _giftCardDialog = new PosGiftCardDialogModel(const_cast<PosShellPageState*>(this));
    return *_giftCardDialog;
}

PosPrinterErrorDialogModel& PosShellPageState::printerErrorDialog() const {
    if (!_printerErrorDialog)
        _printerErrorDialog = new PosPrinterErrorDialogModel(const_cast<PosShellPageState*>(this));
    return *_printerErrorDialog;
}

QObject* PosShellPageState::giftCardDialogObject() const {
    return &giftCardDialog();
}

QObject* PosShellPageState::printerErrorDialogObject() const {
    return &printerErrorDialog();
}

void PosShellPageState::_showGiftCardBalanceDialog() {
    if (!_requirePosOperatorSession())
        return;
    if (!isAlive() || giftCardDialog().isOpen())
        return;
    [[maybe_unused]] auto showing = _giftCardBalanceFlow();
}

QCoro::Task<void> PosShellPageState::_giftCardBalanceFlow() {
    QPointer<PosShellPageState> self(this);
    // Pushed here and popped after the wait, so the modal count stays even however the dialog
    // ends.
    pushModal();
    auto showing =
        giftCardDialog().toonSaldo(pos_shell_page_checkout_parts_detail::giftCardLookup(controller()));
    co_await guard(this, showing);
    if (self)
        popModal();
}

void PosShellPageState::showGiftCardRedeemDialog(const QString& paymentMethodId) {
    [[maybe_unused]] auto showing = _showGiftCardRedeemDialog(paymentMethodId);
}

// Lets the operator pick a gift card and pays with it. It stops early when a gift-card dialog is
// already open, nothing remains to be paid or no card comes back.
QCoro::Task<void> PosShellPageState::_showGiftCardRedeemDialog(QString paymentMethodIdArgument) {
    const QString paymentMethodId = paymentMethodIdArgument;
    if (!isAlive() || giftCardDialog().isOpen())
        co_return;
    // What remains at opening decides the amount; with nothing left there is nothing to redeem.
    const qint64 remaining = shellState().checkoutRemainingCents();
    if (remaining <= 0) {
        _toonMelding(PosPageNotice{QStringLiteral("Er staat niets meer open om met een kadobon te betalen."),
                                   3000, QStringLiteral("warning"), 16, QString(), false});
        co_return;
    }
    QPointer<PosShellPageState> self(this);
    pushModal();
    auto showing =
        giftCardDialog().toonInwisselen(pos_shell_page_checkout_parts_detail::giftCardLookup(controller()));
    const std::optional<GiftCardEntry> card = co_await guard(this, showing);
    if (!self)
        co_return;
    // Popped before the other checks, so that leaving early for a page no longer alive or a
    // missing card does not keep the modal up.
    popModal();
    if (!isAlive() || !card)
        co_return;
    const std::optional<qint64> amount = kadobonInwisselBedrag(card->remainingValueCents, remaining);
    if (!amount) {
        _toonMelding(PosPageNotice{QStringLiteral("Er staat niets meer open om met een kadobon te betalen."),
                                   3000, QStringLiteral("warning"), 16, QString(), false});
        co_return;
    }
    // The controller reports the outcome ("Kadobon ingewisseld." or why not) through its feedback.
    auto redeeming = asOutcome(controller().processGiftCardPayment(*amount, card->code, paymentMethodId));
    const TaskOutcome<void> redeemed = co_await guard(this, redeeming);
    if (!self || !isAlive())
        co_return;
    // Covers a payment task that itself failed; a result the controller handled is left to its
    // feedback.
    if (!redeemed)
        _toonMelding(PosPageNotice{QStringLiteral("Kadobon kon niet worden ingewisseld."), 4000,
                                   QStringLiteral("error"), 16, QString(), false});
}

// Repeats question and retry until a receipt prints, the operator declines or no outcome is left.
// For example, an outcome with printed false asks, "Opnieuw proberen" runs the retry, and a new
// outcome with printed true ends the loop without a second question.
QCoro::Task<void>
PosShellPageState::_showPrinterErrorDialogIfNeeded(std::optional<ReceiptPrintOutcome> outcomeArgument,
                                                   ReceiptPrintRetry retryArgument) {
    std::optional<ReceiptPrintOutcome> outcome = outcomeArgument;
    const ReceiptPrintRetry retry = retryArgument;
    QPointer<PosShellPageState> self(this);
    while (self && isAlive() && outcome && !outcome->printed) {
        const bool canRetry = static_cast<bool>(retry);
        bool again = false;
        if (_printerErrorAsker) {
            // The copy lives in the coroutine frame, so the function being awaited stays alive
            // even if the member is replaced meanwhile.
            const PrinterErrorAsker asker = _printerErrorAsker;
            auto asking = asker(*outcome, canRetry);
            again = co_await guard(this, asking);
        } else {
            // The modal belongs to the page's own dialog; an asker that is set gets none from
            // here.
            pushModal();
            auto asking = printerErrorDialog().vraag(*outcome, canRetry);
            again = co_await guard(this, asking);
            if (self)
                popModal();
        }
        // Without a retry function a true answer also stops here, so the empty function is never
        // called.
        if (!self || !isAlive() || !again || !canRetry)
            co_return;
        // The lambda refers to `retry` in this coroutine's frame, which lives on through the wait.
        auto retrying = asOutcome([&retry] { return retry(); });
        const TaskOutcome<std::optional<ReceiptPrintOutcome>> next = co_await guard(this, retrying);
        // Only the page's existence is checked here; the loop condition tests isAlive before the
        // next question.
        if (!self)
            co_return;
        // A retry that failed outright has printed nothing either: the same printer is named again.
        if (next)
            outcome = next.value();
        else
            outcome = ReceiptPrintOutcome{false, outcome->failedPrinterLabel};
    }
}

} // namespace venquil
