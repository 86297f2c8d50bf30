/*
 * Queues a test document for one print target and asks for it to be printed after the commit.
 * execute() looks up the target, stores the document and leaves its id in _pending; onCommitted()
 * takes the id from there and emits the request, so a failed command emits nothing.
 */
#include "core/use_cases/printing/test_print_command.h"

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_target_repository.h"

namespace venquil {

TestPrintCommandExecutor::TestPrintCommandExecutor(AppDatabase& database, PrintRequestPublisher& publisher,
                                                   IdSource& ids)
    : _database(database), _publisher(publisher), _ids(ids) {}

CommandResult<QString> TestPrintCommandExecutor::execute(const TestPrintCommand& command) {
    _pending.reset();
    const auto target = PrintTargetRepository(_database).findById(command.targetId);
    // Checked before anything is queued, so an unknown target leaves no document behind.
    if (!target)
        return CommandResult<QString>::failure(
            CommandError{QString::fromLatin1(kTargetNotConfiguredCode),
                         QStringLiteral("Target not configured for test print.")});

    Json payload = Json::object();
    payload["targetId"] = command.targetId;
    payload["targetDocumentType"] = target->documentType;
    payload["message"] = command.message;
    // Written in UTC with milliseconds: 14:05:00.250 at +02:00 is stored as 12:05:00.250Z.
    payload["createdAt"] = command.metadata.createdAt.toUTC().toString(Qt::ISODateWithMs);
    const QString documentId =
        enqueuePrintDocument(_database, _ids,
                             {PrintDocumentTypes::test(), command.targetId,
                              QString::fromStdString(payload.dump()), command.metadata.createdAt});
    // Set only after queueing has succeeded; onCommitted() takes a filled value as its sign to
    // print.
    _pending = std::pair(documentId, command.metadata.createdAt);
    return CommandResult<QString>::success(documentId);
}

void TestPrintCommandExecutor::onCommitted(const TestPrintCommand& /*command*/,
                                           const CommandResult<QString>& /*result*/) {
    if (!_pending)
        return;
    const QString documentId = _pending->first;
    // Emptied before the request goes out, so one execute() leads to at most one request.
    _pending.reset();
    _publisher.emitPrintRequested(documentId, false);
}

} // namespace venquil
