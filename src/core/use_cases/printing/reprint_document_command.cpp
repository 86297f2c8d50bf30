/*
 * Puts an existing print document back in the queue and prints it once the database work is
 * committed, in two phases that share _pending. execute() runs first: it compares the stored
 * payload with the journal, writes the pending row and leaves the document id in _pending.
 * onCommitted() then takes that id and starts either a direct print or a print request, so nothing
 * is printed for a command that failed.
 */
#include "core/use_cases/printing/reprint_document_command.h"

#include "core/database/app_database.h"
#include "core/printing/print_document_types.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/use_cases/printing/direct_document_printer.h"

namespace venquil {

ReprintDocumentCommandExecutor::ReprintDocumentCommandExecutor(AppDatabase& database,
                                                               PrintRequestPublisher& publisher,
                                                               DirectDocumentPrinter* directPrinter,
                                                               IdSource& ids)
    : _database(database), _publisher(publisher), _directPrinter(directPrinter), _ids(ids) {}

CommandResult<QString> ReprintDocumentCommandExecutor::execute(const ReprintDocumentCommand& command) {
    _pending.reset();
    const auto document = PrintDocumentRepository(_database).findById(command.documentId);
    if (!document)
        return CommandResult<QString>::failure(
            CommandError{QStringLiteral("validation.related_record_not_found"),
                         QStringLiteral("PrintDocument does not exist."), Json{{"field", "documentId"}}});
    const QString hash = printPayloadHash(document->payloadJson);
    PrintJournalRepository journal(_database);
    const auto existing = journal.findByDocumentId(document->id);
    // The journal row holds the hash of the payload it was written for. A differing hash stops the
    // reprint before anything is written; without a row there is nothing to compare and one is
    // created below.
    if (existing && existing->hash != hash)
        return CommandResult<QString>::failure(
            CommandError{QStringLiteral("print.hash_mismatch"),
                         QStringLiteral("Stored print payload hash does not match current snapshot.")});

    // An existing row keeps its id, creation time and attempts: a row with 3 attempts goes back to
    // pending with 3, while a new row starts at 0.
    journal.upsert(PrintJournalEntry{existing ? existing->id : _ids.newId(), document->id, hash,
                                     PrintJournalStatuses::pending(), existing ? existing->attempts : 0,
                                     std::nullopt,
                                     existing ? existing->createdAt : command.metadata.createdAt});
    _pending = std::pair(document->id, command.metadata.createdAt);
    return CommandResult<QString>::success(document->id);
}

void ReprintDocumentCommandExecutor::onCommitted(const ReprintDocumentCommand& command,
                                                 const CommandResult<QString>& /*result*/) {
    if (!_pending)
        return;
    const QString documentId = _pending->first;
    // Cleared before printing starts, so a second call of the hook finds nothing and prints
    // nothing.
    _pending.reset();
    if (_directPrinter)
        _directPrint = _directPrinter->printDocumentNow(documentId, command.isJournalCopy);
    else
        _publisher.emitPrintRequested(documentId, command.isJournalCopy);
}

std::optional<QString> ReprintDocumentCommandExecutor::lastResultStatus() const {
    // result() waits on an unfinished future and needs a stored result, so these cases are sorted
    // out first to keep this call from blocking.
    if (!_directPrint || !_directPrint->isFinished() || _directPrint->isCanceled() ||
        _directPrint->resultCount() == 0)
        return std::nullopt;
    try {
        return _directPrint->result();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace venquil
