/*
 * Carries print requests from whoever stores a document to the orchestrator, and announces when
 * each has been dealt with. A request becomes a queued signal, so the subscriber starts the print
 * on its own thread; printAndComplete then awaits the result, logs an exception and emits the
 * completion. Nothing is subscribed until start() is called.
 */
#include "services/printing/print_event_publisher.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/printing/print_orchestrator.h"
#include "services/runtime/task_outcome.h"

#include <QCoroTask>

#include <exception>

namespace venquil {

namespace {

// A free coroutine that uses no subscriber state, so it can outlast the subscriber; the
// orchestrator and publisher are held by reference and must still exist when it resumes.
QCoro::Task<void> printAndComplete(PrintOrchestrator& orchestrator, PrintEventPublisher& publisher,
                                   QString documentId, bool isJournalCopy) {
    auto printing = asOutcome(orchestrator.handlePrintDocument(documentId, isJournalCopy));
    const TaskOutcome<PrintOrchestratorResult> printed = co_await printing;
    // Only exceptions are logged here. A print that ended with the status "failed" is an ordinary
    // result, and its error stands in the journal.
    if (!printed && printed.holds<std::exception>())
        vlog(QStringLiteral("[print] %1: %2").arg(documentId, printed.errorMessage()));
    else if (!printed)
        vlog(QStringLiteral("[print] %1: unknown error").arg(documentId));
    publisher.emitPrintCompleted();
}

} // namespace

void PrintEventPublisher::emitPrintRequested(const QString& documentId, bool isJournalCopy) {
    Q_EMIT events(documentId, isJournalCopy);
}

void PrintEventPublisher::emitPrintCompleted() {
    Q_EMIT completedEvents();
}

PrintRequestedEventSubscriber::PrintRequestedEventSubscriber(PrintEventPublisher& publisher,
                                                             PrintOrchestrator& orchestrator, QObject* parent)
    : QObject(parent), _publisher(publisher), _orchestrator(orchestrator) {}

void PrintRequestedEventSubscriber::start() {
    // A second connection would handle each request twice and emit two completions for it.
    if (_started)
        return;
    _started = true;
    // Queued: the publisher (possibly a database worker after a commit) never runs a print inline.
    connect(&_publisher, &PrintEventPublisher::events, this, &PrintRequestedEventSubscriber::handle,
            Qt::QueuedConnection);
}

void PrintRequestedEventSubscriber::handle(const QString& documentId, bool isJournalCopy) {
    // Runs on by itself; the coroutine frees itself when done.
    [[maybe_unused]] auto task = printAndComplete(_orchestrator, _publisher, documentId, isJournalCopy);
}

} // namespace venquil
