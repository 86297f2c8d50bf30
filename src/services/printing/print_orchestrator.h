#pragma once

// Prints one stored document: checks it against its journal row, renders it, resolves target and adapter,
// sends (with one fallback printer), and records the outcome in the journal row.

#include "core/domain/print_entries.h"
#include "core/printing/print_document_renderer.h"
#include "core/printing/print_targets.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/printing/direct_document_printer.h"
#include "services/printing/print_adapter.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace venquil {

class AppDatabase;

struct PrintOrchestratorResult {
    // "printed" or "failed"; "printing" when the document was already being printed by another call and
    // this one did nothing.
    QString status;

    bool operator==(const PrintOrchestratorResult&) const = default;
};

// The journal-copy header before ESC/POS receipt bytes ("application/vnd.escpos"); any other payload is
// returned as it is. The width is the payload's "format"."charsPerLine" when 17 to 63, else 40.
PrintRenderPayload prependJournalCopyHeader(const PrintDocumentEntry& document, PrintRenderPayload payload);

// Lives on the event loop (created there; every call but printDocumentNow is made there). A document is
// never printed by two calls at once: print requests, the retry pump and direct reprints all come through
// here, and a call for a document whose print is under way returns "printing" at once without touching
// its journal row.
class PrintOrchestrator : public DirectDocumentPrinter {
public:
    // Renderers and adapters are tried in this order; the first match wins.
    PrintOrchestrator(AppDatabase& database,
                      std::vector<std::shared_ptr<const PrintDocumentRenderer>> renderers,
                      std::vector<std::shared_ptr<PrintAdapter>> adapters);
    ~PrintOrchestrator() override;

    // Throws PrintStateError "print.document_not_found" and "print.hash_mismatch" (no row touched), and
    // database errors of the journal writes before and after the attempt; every other failure is a
    // "failed" row with the error's text.
    QCoro::Task<PrintOrchestratorResult> handlePrintDocument(QString documentId, bool isJournalCopy = false);

    // handlePrintDocument started on the event loop, from any thread; the future carries its status or
    // its error.
    QFuture<QString> printDocumentNow(const QString& documentId, bool isJournalCopy) override;

    // The documents whose print is under way.
    QStringList documentsInFlight() const;

private:
    const PrintDocumentRenderer* rendererFor(const QString& documentType) const;
    std::shared_ptr<PrintAdapter> adapterFor(const QString& documentType,
                                             const PrintTargetConfig& target) const;
    PrintRenderPayload render(const PrintDocumentEntry& document, const PrintTargetConfig& target,
                              bool isJournalCopy) const;
    QCoro::Task<void> writeRow(PrintJournalEntry row);
    QCoro::Task<PrintOrchestratorResult> printUnguarded(QString documentId, bool isJournalCopy);

    AppDatabase& _database;
    std::vector<std::shared_ptr<const PrintDocumentRenderer>> _renderers;
    std::vector<std::shared_ptr<PrintAdapter>> _adapters;
    // Shared with the marks of the prints under way: a print that ends after this object went (its awaits
    // fail with OwnerGone) still takes its document off the set without reaching into this object.
    std::shared_ptr<QSet<QString>> _inFlight = std::make_shared<QSet<QString>>();
    // Receives the direct prints asked from other threads, on the thread that created the orchestrator.
    std::unique_ptr<QObject> _eventLoop;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
