#pragma once

// Prints one stored document: checks it against its journal row, renders it, resolves target and adapter,
// sends (with one fallback printer), and records the outcome in the journal row.

#include "core/domain/print_entries.h"
#include "core/printing/print_document_renderer.h"
#include "core/printing/print_targets.h"
#include "services/printing/print_adapter.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace venquil {

class AppDatabase;

struct PrintOrchestratorResult {
    QString status; // "printed" or "failed"

    bool operator==(const PrintOrchestratorResult&) const = default;
};

// The journal-copy header before ESC/POS receipt bytes ("application/vnd.escpos"); any other payload is
// returned as it is. The width is the payload's "format"."charsPerLine" when 17 to 63, else 40.
PrintRenderPayload prependJournalCopyHeader(const PrintDocumentEntry& document, PrintRenderPayload payload);

class PrintOrchestrator {
public:
    // Renderers and adapters are tried in this order; the first match wins.
    PrintOrchestrator(AppDatabase& database,
                      std::vector<std::shared_ptr<const PrintDocumentRenderer>> renderers,
                      std::vector<std::shared_ptr<PrintAdapter>> adapters);

    // Throws PrintStateError "print.document_not_found" and "print.hash_mismatch" (no row touched), and
    // database errors of the journal writes before and after the attempt; every other failure is a
    // "failed" row with the error's text.
    QCoro::Task<PrintOrchestratorResult> handlePrintDocument(QString documentId, bool isJournalCopy = false);

private:
    const PrintDocumentRenderer* rendererFor(const QString& documentType) const;
    std::shared_ptr<PrintAdapter> adapterFor(const QString& documentType,
                                             const PrintTargetConfig& target) const;
    PrintRenderPayload render(const PrintDocumentEntry& document, const PrintTargetConfig& target,
                              bool isJournalCopy) const;
    QCoro::Task<void> writeRow(PrintJournalEntry row);

    AppDatabase& _database;
    std::vector<std::shared_ptr<const PrintDocumentRenderer>> _renderers;
    std::vector<std::shared_ptr<PrintAdapter>> _adapters;
};

} // namespace venquil
