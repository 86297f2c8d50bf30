#pragma once

// Puts a stored print document back in the queue ("pending", attempts kept), optionally as a journal
// copy, and prints it after the commit: directly through the print pipeline when the caller wants to
// report the outcome, otherwise through a print request.

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>
#include <utility>

namespace venquil {

class AppDatabase;
class DirectDocumentPrinter;
class PrintRequestPublisher;

struct ReprintDocumentCommand {
    CommandMetadata metadata;
    QString documentId;
    bool isJournalCopy = false;
};

// Result: the document id. One executor serves one command.
class ReprintDocumentCommandExecutor : public RuntimeCommandExecutor<ReprintDocumentCommand, QString>,
                                       public RuntimeCommandPostCommitHook<ReprintDocumentCommand, QString> {
public:
    // With `directPrinter` the document is printed directly after the commit; without one a print
    // request goes to `publisher`. Both must outlive the executor.
    ReprintDocumentCommandExecutor(AppDatabase& database, PrintRequestPublisher& publisher,
                                   DirectDocumentPrinter* directPrinter = nullptr,
                                   IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const ReprintDocumentCommand& command) override;
    void onCommitted(const ReprintDocumentCommand& command, const CommandResult<QString>& result) override;

    // The direct print started after the commit, or none (no direct printer, or the command failed).
    // Await it on the event loop once the command's database job has finished.
    std::optional<QFuture<QString>> directPrint() const { return _directPrint; }
    // The status of that print once it has ended ("printed", "failed" or "printing"); none before,
    // without a direct print, or when it ended with an error.
    std::optional<QString> lastResultStatus() const;

private:
    AppDatabase& _database;
    PrintRequestPublisher& _publisher;
    DirectDocumentPrinter* _directPrinter;
    IdSource& _ids;
    std::optional<std::pair<QString, QDateTime>> _pending;
    std::optional<QFuture<QString>> _directPrint;
};

} // namespace venquil
