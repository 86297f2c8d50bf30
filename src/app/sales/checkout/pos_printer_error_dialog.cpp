/*
 * Puts a failed receipt print to the operator and lets a coroutine wait for the answer. vraag
 * publishes the dialog's state and suspends on the future of a shared promise; antwoord, or else
 * the destructor, finishes that promise and so resumes the waiter.
 */
#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "core/runtime/owner_guard.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

namespace venquil {

QString printerFoutTitel(const ReceiptPrintOutcome& outcome) {
    // A blank name names nothing.
    const QString printer = outcome.failedPrinterLabel.value_or(QString()).trimmed();
    if (printer.isEmpty())
        return QStringLiteral("Printerfout");
    return QStringLiteral("Printerfout — ") + printer;
}

QCoro::Task<bool> PosPrinterErrorDialogModel::vraag(ReceiptPrintOutcome outcomeArgument, bool kanOpnieuw) {
    const ReceiptPrintOutcome outcome = outcomeArgument;
    // A question that is still open is answered false first, so its waiter resumes before _answer
    // is replaced.
    if (_open)
        antwoord(false);
    const bool retryOffered = kanOpnieuw;
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    _answer = answer;
    _titel = printerFoutTitel(outcome);
    _kanOpnieuw = retryOffered;
    _open = true;
    Q_EMIT changed();
    // Only the future is awaited: a dialog that goes while it is shown answers "Sluiten".
    QFuture<bool> answering = answer->future();
    const bool opnieuw = co_await guard(this, answering);
    co_return opnieuw&& retryOffered;
}

PosPrinterErrorDialogModel::~PosPrinterErrorDialogModel() {
    if (_answer && !_answer->future().isFinished()) {
        _answer->addResult(false);
        _answer->finish();
    }
}

void PosPrinterErrorDialogModel::antwoord(bool opnieuw) {
    if (!_open)
        return;
    // The promise leaves the member before the signals go out: a slot that asks again stores a new
    // promise, and this call still finishes the old one.
    const std::shared_ptr<QPromise<bool>> answer = std::move(_answer);
    _answer.reset();
    _open = false;
    Q_EMIT changed();
    Q_EMIT beantwoord(opnieuw);
    if (answer) {
        answer->addResult(opnieuw);
        answer->finish();
    }
}

} // namespace venquil
