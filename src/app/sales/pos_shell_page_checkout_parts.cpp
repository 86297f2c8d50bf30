/*
 * Answers the gift-card requests with the not-yet-available notice and turns a failed receipt
 * print into an error notice. The balance request passes the operator guard first; the redeem
 * coroutine shows its notice without asking for an operator.
 */
#include "app/sales/pos_shell_page_state.h"

#include "app/pos_shell/pos_shell_sale_views.h"

// The gift-card dialogs opened from the page and the checkout.

namespace venquil {

void PosShellPageState::_showGiftCardBalanceDialog() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

QCoro::Task<void> PosShellPageState::_showGiftCardRedeemDialog(QString /*paymentMethodId*/) {
    _nogNietBeschikbaar();
    co_return;
}

QCoro::Task<void>
PosShellPageState::_showPrinterErrorDialogIfNeeded(std::optional<ReceiptPrintOutcome> outcome,
                                                   ReceiptPrintRetry /*retry*/) {
    // An absent outcome ends here just like a printed one: there is no failure to report.
    if (!isAlive() || !outcome || outcome->printed)
        co_return;
    // A missing label and one of only spaces both become empty, which picks the sentence without a
    // printer; " Bar " gives "Bon kon niet worden afgedrukt op Bar."
    const QString label = outcome->failedPrinterLabel.value_or(QString()).trimmed();
    _toonMelding(PosPageNotice{label.isEmpty() ? QStringLiteral("Bon kon niet worden afgedrukt.")
                                               : QStringLiteral("Bon kon niet worden afgedrukt op ") + label +
                                                     QLatin1Char('.'),
                               4000, QStringLiteral("error"), 112, QString(), false});
}
} // namespace venquil
