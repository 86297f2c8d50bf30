// Receipts after the sale: the reprint of the last customer receipt (by hand or automatically), its e-mail,
// and the label of the printer that should have printed a document.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/print_routing_view.h"
#include "app/pos_shell/receipts/queue_email_receipt.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "services/printing/print_adapter.h"
#include "services/runtime/task_outcome.h"

namespace venquil {

// Does nothing unless the automatic-receipt setting reads true and the state holds a receipt
// document id. The last-receipt memory for the sale must therefore be updated first: for a sale
// without a document it clears the id, so the previous customer's receipt is not printed here.
QCoro::Task<void> PosShellController::_maybePrintAutoReceipt(std::optional<qint64> saleNoticeArgument) {
    const std::optional<qint64> saleNotice = saleNoticeArgument;
    const bool automatic = _readers.autoReceiptPrint && _readers.autoReceiptPrint();
    if (!automatic || !_state.lastReceiptPrintDocumentId())
        co_return;
    // Copied before the first suspension, because a following sale may replace the id in the state
    // while this receipt is printing; the signal below must name this document.
    const QString documentId = *_state.lastReceiptPrintDocumentId();
    // As an outcome, a print that throws ends in the log here and does not reach the flow that
    // finished the sale.
    auto printing = asOutcome(_printCustomerReceipt(documentId, saleNotice));
    const TaskOutcome<std::optional<ReceiptPrintOutcome>> printed = co_await guard(this, printing);
    if (!printed) {
        vlog(QStringLiteral("[PosShellController] automatische bon mislukt: ") + printed.errorMessage());
        co_return;
    }
    const std::optional<ReceiptPrintOutcome> outcome = printed.value();
    // An empty outcome means the reprint itself threw; its text was already told, so no signal
    // follows. The signal is for a reprint that ended without printing, with an empty label when
    // no printer could be named.
    if (outcome && !outcome->printed)
        Q_EMIT automaticReceiptNotPrinted(documentId, outcome->failedPrinterLabel.value_or(QString()));
}

// The result is empty both when there is no document to print and when the reprint threw; in both
// cases the operator has been given a text.
QCoro::Task<std::optional<ReceiptPrintOutcome>> PosShellController::printLastCustomerReceipt() {
    const std::optional<QString> documentId = _state.lastReceiptPrintDocumentId();
    if (!documentId) {
        _setFeedback(QStringLiteral("Geen bon-snapshot voor de laatste verkoop. Controleer of printen is "
                                    "geconfigureerd of open Printbeheer."),
                     true);
        co_return std::nullopt;
    }
    auto printing = printCustomerReceipt(*documentId);
    const std::optional<ReceiptPrintOutcome> outcome = co_await guard(this, printing);
    co_return outcome;
}

QCoro::Task<std::optional<ReceiptPrintOutcome>>
PosShellController::printCustomerReceipt(QString documentIdArgument) {
    const QString id = documentIdArgument;
    auto printing = _printCustomerReceipt(id, std::nullopt);
    const std::optional<ReceiptPrintOutcome> outcome = co_await guard(this, printing);
    co_return outcome;
}

// Shared path of the automatic and the manual print; they differ only in whether a sale notice is
// passed. Returns empty when the reprint threw, otherwise whether the receipt counts as printed
// and, if not, the label of the printer concerned.
QCoro::Task<std::optional<ReceiptPrintOutcome>>
PosShellController::_printCustomerReceipt(QString documentIdArgument,
                                          std::optional<qint64> saleNoticeArgument) {
    const QString id = documentIdArgument;
    const std::optional<qint64> saleNotice = saleNoticeArgument;
    // With a sale notice, texts go to the notice of that sale. Without one, a warning has its own
    // channel, and info and failure share the feedback line, told apart by the error flag.
    const auto tell = [this, saleNotice](const QString& text, SaleNoticeKind kind) {
        if (saleNotice)
            _tellSaleNotice(*saleNotice, text, kind);
        else if (kind == SaleNoticeKind::warning)
            _setWarning(text);
        else
            _setFeedback(text, kind == SaleNoticeKind::failure);
    };
    // No busy mark: a spooler may take its whole bound, and the operator sells on meanwhile.
    update({.clearError = true});
    tell(receiptPrintingFeedback(), SaleNoticeKind::info);
    auto reprinting = asOutcome(reprintStoredDocument(_deps, _metadata(), id));
    const TaskOutcome<std::optional<QString>> reprinted = co_await guard(this, reprinting);
    if (!reprinted) {
        const QString text = posShellFriendlyErrorMessage(reprinted.errorMessage());
        update({.errorMessage = text});
        tell(text, SaleNoticeKind::failure);
        co_return std::nullopt;
    }
    const std::optional<QString> status = reprinted.value();
    // An empty status equals neither printed nor printing, so it ends up as a failure.
    const bool printed = status == PrintJournalStatuses::printed();
    // A press while the same receipt is still on its way to the printer: that print goes on and reports
    // its own end; this one is no failure, and offering it again would print the receipt twice.
    const bool underWay = status == PrintJournalStatuses::printing();
    QString feedback =
        underWay ? reprintUnderWayFeedback() : QStringLiteral("Bon kon niet worden afgedrukt.");
    bool held = false;
    // A printed status can still mean that the spooler holds the job. The held case is recognised
    // by comparing the text, so _printedFeedbackFor must return exactly
    // receiptHeldInQueueFeedback() for it.
    if (printed) {
        auto describing = _printedFeedbackFor(id);
        feedback = co_await guard(this, describing);
        held = feedback == receiptHeldInQueueFeedback();
    }
    // Held gives a warning; printed, or still printing from an earlier press, gives info; any
    // other status gives a failure.
    tell(feedback, held                    ? SaleNoticeKind::warning
                   : !printed && !underWay ? SaleNoticeKind::failure
                                           : SaleNoticeKind::info);
    auto refreshing = _refreshPrintJournalOnly();
    co_await guard(this, refreshing);
    // A receipt under way or held in the queue counts as printed, so neither leads to
    // automaticReceiptNotPrinted.
    ReceiptPrintOutcome result{printed || underWay, std::nullopt};
    if (!result.printed) {
        auto labelling = _failedPrinterLabelForDocumentId(id);
        result.failedPrinterLabel = co_await guard(this, labelling);
    }
    co_return result;
}

// Works from the sale id, not the document id, so a last sale without a stored receipt document
// still reaches the executor.
QCoro::Task<void> PosShellController::emailLastCustomerReceipt(QString emailAddressArgument) {
    const QString emailAddress = emailAddressArgument;
    const std::optional<QString> saleId = _state.lastReceiptSaleId();
    if (!saleId) {
        _setFeedback(QStringLiteral("Geen recente verkoop om te mailen."), true);
        co_return;
    }
    const QString sale = *saleId;
    // The sale id is captured by value: a newer sale finishing during the mailing does not change
    // which receipt is sent.
    auto running = _withBusy([this, sale, emailAddress]() -> QCoro::Task<void> {
        QueueEmailReceiptCommandExecutor executor(_effectiveTenantId(), _effectiveLocationId(),
                                                  _deps.deviceId, _deps.database, _deps.emailConfig,
                                                  _deps.emailProvider.get());
        auto mailing = executor.execute(QueueEmailReceiptCommand{_metadata(), sale, emailAddress});
        co_await guard(this, mailing);
        // Reached only when the executor did not throw; the text covers both sending and queueing,
        // as the two are not told apart here.
        _setFeedback(QStringLiteral("E-mail met bon verstuurd of in wachtrij gezet."), false);
    });
    co_await running;
}

// Chooses the text from the journal row of the document. If the row is absent or cannot be read,
// the plain "printed" text is used, since the caller already knows the print succeeded.
QCoro::Task<QString> PosShellController::_printedFeedbackFor(QString documentIdArgument) {
    const QString documentId = documentIdArgument;
    auto reading = asOutcome(_deps.database.run(
        [documentId](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(documentId); }));
    const TaskOutcome<std::optional<PrintJournalEntry>> row = co_await guard(this, reading);
    // The outcome is tested before its value, and the value before its fields. The code is matched
    // as a prefix, so further detail may follow it in lastError.
    const bool held = row && row.value() && row.value()->lastError &&
                      row.value()->lastError->startsWith(QLatin1String(kQueuedInSpoolerCode));
    const QString text = held ? receiptHeldInQueueFeedback() : QStringLiteral("Bon afgedrukt.");
    co_return text;
}

// Empty when the document has no route; otherwise the label comes from the print targets in the
// state, by target id if the route has one and by target type if not.
QCoro::Task<std::optional<QString>>
PosShellController::_failedPrinterLabelForDocumentId(QString documentIdArgument) {
    const QString documentId = documentIdArgument;
    auto reading =
        _deps.database.run([documentId](AppDatabase& d) { return loadPosDocumentRoute(d, documentId); });
    const std::optional<PosDocumentRoute> route = co_await guard(this, reading);
    if (!route)
        co_return std::nullopt;
    // The printer the document was routed to: the first printer of its type may be another, working one.
    // Only a document the pipeline could not route is given the first printer of its type.
    if (!route->targetId)
        co_return _failedPrinterLabel(route->targetType);
    co_return printerLabelOfTarget(_state.printTargets(), *route->targetId, route->targetType);
}

// Looks only at the targets currently in the state, without a database read, so it needs no await.
std::optional<QString> PosShellController::_failedPrinterLabel(const QString& documentType) const {
    return failedPrinterLabelAmong(_state.printTargets(), documentType);
}

} // namespace venquil
