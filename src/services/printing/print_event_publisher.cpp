#include "services/printing/print_event_publisher.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/printing/print_orchestrator.h"

#include <QCoroTask>

#include <exception>

namespace venquil {

namespace {

QCoro::Task<void> printAndComplete(PrintOrchestrator& orchestrator, PrintEventPublisher& publisher,
                                   QString documentId, bool isJournalCopy) {
    try {
        auto printing = orchestrator.handlePrintDocument(documentId, isJournalCopy);
        co_await printing;
    } catch (const std::exception& e) {
        vlog(QStringLiteral("[print] %1: %2").arg(documentId, QString::fromUtf8(e.what())));
    } catch (...) {
        vlog(QStringLiteral("[print] %1: unknown error").arg(documentId));
    }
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
