#include "app/sales/pos_shell_page_state.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_sale_views.h"
#include "core/domain/payment_method_entry.h"

#include <QPointer>

// The checkout: opening it (guarded, quick), its frame, the result's receipt actions.

namespace venquil {

void PosShellPageState::_guardedOpenCheckout() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_guardedQuickCheckout(const PaymentMethodEntry& /*method*/) {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

QCoro::Task<void> PosShellPageState::_openCheckout(std::optional<QString> /*buzzerNumber*/,
                                                   std::optional<PaymentMethodEntry> /*quickPaymentMethod*/,
                                                   std::optional<QString> /*quickPaymentProvider*/) {
    _nogNietBeschikbaar();
    co_return;
}

void PosShellPageState::_promptEmailLastReceipt() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

QCoro::Task<void> PosShellPageState::_printReceiptAndHandleFailure() {
    const QPointer<PosShellPageState> self(this);
    auto printing = controller().printLastCustomerReceipt();
    const std::optional<ReceiptPrintOutcome> outcome = co_await printing;
    if (!self || !isAlive() || !outcome || outcome->printed)
        co_return;
    // Until the printer error dialog exists the failure names the printer in a notice; "Print bon" tries
    // again.
    const QString label = outcome->failedPrinterLabel.value_or(QString()).trimmed();
    _toonMelding(PosPageNotice{label.isEmpty() ? QStringLiteral("Bon kon niet worden afgedrukt.")
                                               : QStringLiteral("Bon kon niet worden afgedrukt op ") + label +
                                                     QLatin1Char('.'),
                               4000, QStringLiteral("error"), 112, QString(), false});
}

} // namespace venquil
