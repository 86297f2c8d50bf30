/*
 * Reports a failed print and waits for the operator's choice: vraag opens the dialog and suspends
 * until antwoord emits beantwoord.
 */
#include "app/sales/pos_printer_error_dialog.h"

#include <QCoroSignal>

namespace venquil {

QString printerFoutTekst(const ReceiptPrintOutcome& outcome) {
    const QString printer = outcome.failedPrinterLabel.value_or(QString()).trimmed();
    // A missing or blank label gives the sentence without a printer name.
    if (printer.isEmpty())
        return QStringLiteral("De bon kon niet worden afgedrukt.");
    return QStringLiteral("De bon kon niet worden afgedrukt op ") + printer + QLatin1Char('.');
}

QCoro::Task<bool> PosPrinterErrorDialogModel::vraag(ReceiptPrintOutcome outcomeArgument, bool kanOpnieuw) {
    const ReceiptPrintOutcome outcome = outcomeArgument;
    // Ends an earlier question as no, before this call starts listening for the signal.
    if (_open)
        antwoord(false);
    _tekst = printerFoutTekst(outcome);
    _kanOpnieuw = kanOpnieuw;
    _open = true;
    Q_EMIT changed();
    const bool opnieuw = co_await qCoro(this, &PosPrinterErrorDialogModel::beantwoord);
    // A yes counts only when retrying was offered.
    co_return opnieuw&& kanOpnieuw;
}

void PosPrinterErrorDialogModel::antwoord(bool opnieuw) {
    if (!_open)
        return;
    _open = false;
    Q_EMIT changed();
    Q_EMIT beantwoord(opnieuw);
}

} // namespace venquil
