#pragma once

// The process's one channel of print requests and print completions. Publishing returns at once; a
// listener sees only what is published after it connected.

#include "core/printing/print_request_publisher.h"

#include <QObject>
#include <QString>

namespace venquil {

class PrintOrchestrator;

class PrintEventPublisher : public QObject, public PrintRequestPublisher {
    Q_OBJECT
public:
    explicit PrintEventPublisher(QObject* parent = nullptr) : QObject(parent) {}

    // Safe from any thread: listeners on the event loop receive the request there.
    void emitPrintRequested(const QString& documentId, bool isJournalCopy = false) override;
    void emitPrintCompleted();

Q_SIGNALS:
    // A print request for a stored document.
    void events(const QString& documentId, bool isJournalCopy);
    // One per handled request, whatever its outcome.
    void completedEvents();
};

// Hands every request to the orchestrator and publishes its completion, also when it throws. Requests are
// not serialised: the next one starts while the previous is still printing.
class PrintRequestedEventSubscriber : public QObject {
    Q_OBJECT
public:
    PrintRequestedEventSubscriber(PrintEventPublisher& publisher, PrintOrchestrator& orchestrator,
                                  QObject* parent = nullptr);

    // Subscribes once; later calls do nothing.
    void start();

private:
    void handle(const QString& documentId, bool isJournalCopy);

    PrintEventPublisher& _publisher;
    PrintOrchestrator& _orchestrator;
    bool _started = false;
};

} // namespace venquil
