/*
 * Prints a stored document and keeps its journal row in step with what happened.
 * handlePrintDocument lets one print per document run at a time, and printUnguarded loads the
 * document, finds renderer, target and adapter, sends the bytes and records the outcome, with one
 * backup printer if sending fails. Database work runs as jobs through the database object, and the
 * coroutine carries copies between them. Callers get a status for journaled outcomes and an
 * exception when the journal could not be prepared or finally written.
 */
#include "services/printing/print_orchestrator.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/runtime/shared_mark.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace venquil {

namespace {

// What an error says, as it is recorded in the journal.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Something thrown that is not a std::exception has no text of its own, yet the journal
        // row still needs one.
        return QStringLiteral("print.unknown_error: Onbekende fout.");
    }
}

// Reads format.charsPerLine from the document's JSON and falls back to 40 when any level is
// missing or of the wrong type. Both bounds are exclusive: 17 to 63 are accepted, so 48 gives 48,
// while 64 or the string "48" gives 40.
int charsPerLineOf(const PrintDocumentEntry& document) {
    constexpr int kDefault = 40;
    const Json payload = parsePeerJson(document.payloadJson);
    if (payload.is_discarded() || !payload.is_object())
        return kDefault;
    const auto format = payload.find("format");
    if (format == payload.end() || !format->is_object())
        return kDefault;
    const auto chars = format->find("charsPerLine");
    if (chars == format->end() || !chars->is_number_integer())
        return kDefault;
    const auto n = chars->get<qint64>();
    return n > 16 && n < 64 ? int(n) : kDefault;
}

// What the first database job hands back to the coroutine: copies, so nothing points into the
// database after the job ends.
struct PreparedPrint {
    PrintDocumentEntry document;
    PrintJournalEntry row;
    // True when the row already said printed; the coroutine then stops without sending anything.
    bool alreadyPrinted = false;
};

// Turns the task's outcome into the future's. A journaled failure arrives as an ordinary status;
// only a thrown error becomes the future's exception. Either way finish() follows, without which a
// waiting caller would hang.
QCoro::Task<void> settleDirectPrint(PrintOrchestrator& orchestrator, QString documentId, bool isJournalCopy,
                                    std::shared_ptr<QPromise<QString>> promise) {
    auto printing = asOutcome(orchestrator.handlePrintDocument(documentId, isJournalCopy));
    const TaskOutcome<PrintOrchestratorResult> result = co_await printing;
    if (result)
        promise->addResult(result->status);
    else
        promise->setException(result.error());
    promise->finish();
}

} // namespace

// Puts a centred title and a dashed line in front of the rendered bytes. Payloads of another
// content type pass unchanged, since printer commands would corrupt them.
PrintRenderPayload prependJournalCopyHeader(const PrintDocumentEntry& document, PrintRenderPayload payload) {
    if (payload.contentType != QLatin1String(kEscPosContentType))
        return payload;
    const int n = charsPerLineOf(document);
    // The title is 21 characters long. For n = 40, (40 + 21) / 2 = 30 gives 9 spaces before it,
    // and padding to 40 adds 10 after it. Neither call truncates, so on a line shorter than 21 the
    // title stays whole.
    const QString title =
        QStringLiteral("** JOURNAAL AFDRUK **").rightJustified((n + 21) / 2).leftJustified(n);
    QByteArray header("\x1B\x40\x1B\x61\x01", 5);
    header += title.toUtf8();
    header += '\n';
    // The explicit length matters: the command ends in a zero byte, at which a plain C string
    // would stop. It returns to left alignment, so the centring does not carry over into the
    // document itself.
    header += QByteArray("\x1B\x61\x00", 3);
    header += QByteArray(n, '-');
    header += '\n';
    payload.bytes.prepend(header);
    return payload;
}

// The plain QObject belongs to the thread that runs this constructor, and printDocumentNow queues
// its work there, so construct the orchestrator on the event loop's thread.
PrintOrchestrator::PrintOrchestrator(AppDatabase& database,
                                     std::vector<std::shared_ptr<const PrintDocumentRenderer>> renderers,
                                     std::vector<std::shared_ptr<PrintAdapter>> adapters)
    : _database(database), _renderers(std::move(renderers)), _adapters(std::move(adapters)),
      _eventLoop(std::make_unique<QObject>()) {}

PrintOrchestrator::~PrintOrchestrator() = default;

QFuture<QString> PrintOrchestrator::printDocumentNow(const QString& documentId, bool isJournalCopy) {
    // Shared between this call and the queued lambda. If the orchestrator goes before the lambda
    // runs, the queued call is dropped and the unfinished promise cancels the future.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> future = promise->future();
    // Queued also on the event loop itself, so the caller always gets the future before the print starts.
    QMetaObject::invokeMethod(
        _eventLoop.get(),
        [this, documentId, isJournalCopy, promise] {
            [[maybe_unused]] auto settling = settleDirectPrint(*this, documentId, isJournalCopy, promise);
        },
        Qt::QueuedConnection);
    return future;
}

QStringList PrintOrchestrator::documentsInFlight() const {
    return QStringList(_inFlight->cbegin(), _inFlight->cend());
}

// The first match wins, so the order of the list decides when several renderers accept a type. The
// pointer stays owned by the list; null means that none fits.
const PrintDocumentRenderer* PrintOrchestrator::rendererFor(const QString& documentType) const {
    for (const auto& renderer : _renderers) {
        if (renderer->canRenderType(documentType))
            return renderer.get();
    }
    return nullptr;
}

// An adapter must accept both the document type and the target's transport; the first such one is
// taken. Returning shared ownership lets a print hold on to its adapter across awaits.
std::shared_ptr<PrintAdapter> PrintOrchestrator::adapterFor(const QString& documentType,
                                                            const PrintTargetConfig& target) const {
    for (const auto& adapter : _adapters) {
        if (adapter->canSendType(documentType) && adapter->canHandleTarget(target))
            return adapter;
    }
    return nullptr;
}

// The transport is passed along, so the bytes belong to one target: a backup printer needs its own
// render and cannot reuse the first payload.
PrintRenderPayload PrintOrchestrator::render(const PrintDocumentEntry& document,
                                             const PrintTargetConfig& target, bool isJournalCopy) const {
    const PrintDocumentRenderer* renderer = rendererFor(document.type);
    if (!renderer)
        throw PrintStateError(QStringLiteral("print.renderer_not_found: No renderer for ") + document.type +
                              QStringLiteral("."));
    PrintRenderPayload payload = renderer->render(document, printTransportOf(target));
    return isJournalCopy ? prependJournalCopyHeader(document, std::move(payload)) : payload;
}

QCoro::Task<void> PrintOrchestrator::writeRow(PrintJournalEntry row) {
    // The row is captured by value, so the job writes this snapshot whatever the caller does with
    // its own row.
    auto written = _database.run([row](AppDatabase& d) { PrintJournalRepository(d).upsert(row); });
    co_await written;
}

QCoro::Task<PrintOrchestratorResult> PrintOrchestrator::handlePrintDocument(QString documentId,
                                                                            bool isJournalCopy) {
    // The task starts at once, so the check and the mark happen before this call returns.
    if (_inFlight->contains(documentId))
        co_return PrintOrchestratorResult{PrintJournalStatuses::printing()};
    // Stays in scope until the inner task has finished, on success and on an exception alike, so a
    // second request for this document during that time is answered with "printing" and leaves the
    // journal alone.
    const SharedSetMark mark(_inFlight, documentId);
    auto printing = printUnguarded(documentId, isJournalCopy);
    co_return co_await printing;
}

// Works in stages that share the optional failure: each later stage runs only while it is empty,
// and a filled one leads to the "failed" row at the end. Errors in the first database job are the
// exception: they leave through the task, because no attempt has been recorded yet.
QCoro::Task<PrintOrchestratorResult> PrintOrchestrator::printUnguarded(QString documentId,
                                                                       bool isJournalCopy) {
    // Futures and tasks are held in named variables before they are awaited: temporaries with
    // destructors inside an awaited expression are not safe with this compiler.
    auto preparing = _database.run([documentId](AppDatabase& d) {
        const auto document = PrintDocumentRepository(d).findById(documentId);
        if (!document)
            throw PrintStateError(QStringLiteral("print.document_not_found: PrintDocument not found."));
        // Compared with the hash stored at the first print, so a document whose payload has
        // changed since is refused rather than printed under the old row.
        const QString hash = printPayloadHash(document->payloadJson);
        PrintJournalRepository journal(d);
        auto row = journal.findByDocumentId(documentId);
        if (!row) {
            // The id is derived from the document's, and attempts starts at 0 because the
            // increment below counts this try as the first.
            row = PrintJournalEntry{QStringLiteral("journal-") + documentId,
                                    documentId,
                                    hash,
                                    PrintJournalStatuses::pending(),
                                    0,
                                    std::nullopt,
                                    document->createdAt};
            journal.create(*row);
        }
        if (row->hash != hash)
            throw PrintStateError(QStringLiteral("print.hash_mismatch: Print journal hash mismatch."));
        // Returns before the attempt is counted, so asking again for a printed document leaves its
        // row as it was.
        if (row->status == PrintJournalStatuses::printed())
            return PreparedPrint{*document, *row, true};
        // Recorded before anything is sent, so an interrupted print stays visible as "printing"
        // with its attempt counted. The previous try's error is cleared.
        row->status = PrintJournalStatuses::printing();
        row->attempts += 1;
        row->lastError = std::nullopt;
        journal.upsert(*row);
        return PreparedPrint{*document, *row, false};
    });
    const PreparedPrint prepared = co_await guard(_lifetime, preparing);
    if (prepared.alreadyPrinted)
        co_return PrintOrchestratorResult{PrintJournalStatuses::printed()};

    const PrintDocumentEntry& document = prepared.document;
    PrintJournalEntry row = prepared.row;
    std::optional<QString> failure;

    PrintTargetConfig target;
    std::shared_ptr<PrintAdapter> adapter;
    PrintRenderPayload payload;
    // Every step hands its error back as a value (no try/catch around co_await in a coroutine).
    const TaskOutcome<void> renderable = outcomeOf([&] {
        if (!rendererFor(document.type))
            throw PrintStateError(QStringLiteral("print.renderer_not_found: No renderer for ") +
                                  document.type + QStringLiteral("."));
    });
    if (!renderable)
        failure = errorText(renderable.error());
    if (!failure) {
        auto resolving = asOutcome(_database.run(
            [document](AppDatabase& d) { return RepositoryPrintTargetResolver(d).resolveTarget(document); }));
        const TaskOutcome<PrintTargetConfig> resolved = co_await guard(_lifetime, resolving);
        if (!resolved) {
            failure = errorText(resolved.error());
        } else {
            target = resolved.value();
            const TaskOutcome<void> rendered = outcomeOf([&] {
                adapter = adapterFor(document.type, target);
                if (!adapter)
                    throw PrintStateError(QStringLiteral("print.adapter_not_found: No adapter for ") +
                                          document.type + QStringLiteral("."));
                // A test document may go to any target; another type must match the role its
                // target was set up for.
                if (document.type != PrintDocumentTypes::test() &&
                    target.documentType != PrintDocumentTypes::doelTypeVoor(document.type))
                    throw PrintStateError(QStringLiteral("print.target_mismatch: Target ") + target.targetId +
                                          QStringLiteral(" does not support ") + document.type +
                                          QStringLiteral("."));
                payload = render(document, target, isJournalCopy);
            });
            if (!rendered)
                failure = errorText(rendered.error());
        }
    }

    if (!failure) {
        std::optional<QString> sendError;
        // Given as a lambda so that the call to deliver is itself made inside asOutcome; adapter,
        // document, payload and target live in this coroutine until the await ends.
        auto sending = asOutcome([&] { return adapter->deliver(document, payload, target); });
        const TaskOutcome<PrintDelivery> sent = co_await guard(_lifetime, sending);
        if (!sent)
            sendError = errorText(sent.error());

        if (!sendError) {
            row.status = PrintJournalStatuses::printed();
            // Accepted counts as printed; a job the printer's queue holds says so in the journal.
            row.lastError = sent.value().note;
            auto writing = asOutcome(writeRow(row));
            const TaskOutcome<void> written = co_await guard(_lifetime, writing);
            if (written)
                co_return PrintOrchestratorResult{PrintJournalStatuses::printed()};
            // The printer has already accepted the job, so a failed journal write does not lead to
            // the backup printer, which would print it twice.
            failure = errorText(written.error());
        } else {
            // One fallback printer: the routed printer's backup for the same role, without the target-type
            // check and without consulting the backup's own fallback.
            std::optional<PrintTargetConfig> fallback;
            auto resolvingFallback = asOutcome(_database.run([target](AppDatabase& d) {
                return RepositoryPrintTargetResolver(d).resolveFallbackTarget(target);
            }));
            const TaskOutcome<std::optional<PrintTargetConfig>> resolvedFallback =
                co_await guard(_lifetime, resolvingFallback);
            // Three cases: an error while looking up the backup replaces the send error, no backup
            // keeps the send error, and a backup is tried.
            if (!resolvedFallback) {
                failure = errorText(resolvedFallback.error());
            } else if (!resolvedFallback.value()) {
                failure = sendError;
            } else {
                fallback = resolvedFallback.value();
                std::shared_ptr<PrintAdapter> fallbackAdapter;
                PrintRenderPayload fallbackPayload;
                const TaskOutcome<void> renderedFallback = outcomeOf([&] {
                    fallbackAdapter = adapterFor(document.type, *fallback);
                    if (!fallbackAdapter)
                        throw PrintStateError(QStringLiteral("print.adapter_not_found: No adapter for ") +
                                              document.type + QStringLiteral("."));
                    fallbackPayload = render(document, *fallback, isJournalCopy);
                });
                if (!renderedFallback) {
                    failure = errorText(renderedFallback.error());
                } else {
                    auto sendingFallback = asOutcome(
                        [&] { return fallbackAdapter->send(document, fallbackPayload, *fallback); });
                    const TaskOutcome<void> sentFallback = co_await guard(_lifetime, sendingFallback);
                    if (!sentFallback)
                        failure = errorText(sentFallback.error());
                }
            }
            if (!failure) {
                row.status = PrintJournalStatuses::printed();
                // Counts as printed, but lastError keeps the reason, for example
                // "print.fallback_used: primaire printer A faalde (SocketException: …), afgedrukt
                // op back-up B."
                row.lastError = QStringLiteral("print.fallback_used: primaire printer ") + target.targetId +
                                QStringLiteral(" faalde (") + *sendError +
                                QStringLiteral("), afgedrukt op back-up ") + fallback->targetId +
                                QStringLiteral(".");
                auto writing = asOutcome(writeRow(row));
                const TaskOutcome<void> written = co_await guard(_lifetime, writing);
                if (written)
                    co_return PrintOrchestratorResult{PrintJournalStatuses::printed()};
                failure = errorText(written.error());
            }
        }
    }

    // Reached only with failure filled in, from any stage above. If this last write fails too, its
    // error goes to the caller instead of a status.
    row.status = PrintJournalStatuses::failed();
    row.lastError = failure;
    auto writing = writeRow(row);
    co_await guard(_lifetime, writing);
    co_return PrintOrchestratorResult{PrintJournalStatuses::failed()};
}

} // namespace venquil
