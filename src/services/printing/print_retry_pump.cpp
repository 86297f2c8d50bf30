#include "services/printing/print_retry_pump.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "services/printing/print_orchestrator.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

#include <exception>

namespace venquil {

QStringList PrintRetryPump::retriedTypes() {
    return {PrintDocumentTypes::orderTicket(), PrintDocumentTypes::onlineOrderTicket(),
            PrintDocumentTypes::orderNumberTicket()};
}

PrintRetryPump::PrintRetryPump(AppDatabase& database, PrintOrchestrator& orchestrator,
                               std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), _database(database), _orchestrator(orchestrator), _interval(interval) {
    _timer.setInterval(_interval);
    connect(&_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto pass = tick(); });
}

void PrintRetryPump::start() {
    if (!_timer.isActive())
        _timer.start();
}

QCoro::Task<void> PrintRetryPump::tick() {
    if (_busy)
        co_return;
    _busy = true;
    auto pass = asOutcome(runPass());
    const TaskOutcome<void> passed = co_await guard(this, pass);
    if (!passed && passed.holds<std::exception>())
        vlog(QStringLiteral("[print] retry pass stopped: ") + passed.errorMessage());
    else if (!passed)
        vlog(QStringLiteral("[print] retry pass stopped"));
    _busy = false;
}

QCoro::Task<void> PrintRetryPump::runPass() {
    const QStringList types = retriedTypes();
    auto listing = _database.run(
        [types](AppDatabase& d) { return PrintJournalRepository(d).listUnprintedOfTypes(types); });
    const std::vector<PrintJournalEntry> rows = co_await guard(this, listing);
    // The query joined each row with its document and kept only the retried types, so the rows go
    // straight to the orchestrator, which loads the document itself.
    for (const PrintJournalEntry& row : rows) {
        // A failed ticket is left alone: the next one follows; the journal row tells what went wrong
        // where it could.
        auto printing = asOutcome(_orchestrator.handlePrintDocument(row.documentId, false));
        co_await guard(this, printing);
    }
}

QCoro::Task<int> PrintRetryPump::recoverInterruptedTickets() {
    const QStringList types = retriedTypes();
    const QStringList inFlight = _orchestrator.documentsInFlight();
    // Posted before any print that starts after this call, so it never overrides such a print's row.
    auto resetting = _database.run([types, inFlight](AppDatabase& d) {
        PrintJournalRepository journal(d);
        int changed = 0;
        for (PrintJournalEntry row : journal.listPrintingOfTypes(types)) {
            if (inFlight.contains(row.documentId))
                continue;
            row.status = PrintJournalStatuses::failed();
            journal.upsert(row);
            ++changed;
        }
        return changed;
    });
    co_return co_await resetting;
}

} // namespace venquil
