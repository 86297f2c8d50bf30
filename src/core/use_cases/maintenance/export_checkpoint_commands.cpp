/*
 * Runs a checkpoint export and records its outcome as an audit event. The coroutine awaits the
 * export first and captures either its result or its exception; a database job then passes both to
 * an executor behind the runtime command handler, which appends the completed or the failed event
 * and produces the command result. An export that throws therefore still ends in an audit record
 * and a failure result.
 */
#include "core/use_cases/maintenance/export_checkpoint_commands.h"
#include "core/runtime/owner_guard.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/runtime/id_source.h"
#include "core/runtime/task_outcome.h"

#include <QCoroFuture>

#include <exception>
#include <typeinfo>

namespace venquil {

namespace checkpoint_commands_detail {

constexpr const char* kCheckpointCompletedEvent = "operator.checkpoint_export_completed";
constexpr const char* kCheckpointFailedEvent = "operator.checkpoint_export_failed";

Json checkpointAuditPayload(const ExportRuntimeCheckpointCommand& command) {
    Json payload = Json::object();
    payload["commandId"] = command.metadata.commandId;
    payload["tenantId"] = command.tenantId;
    payload["locationId"] = command.locationId;
    payload["deviceId"] = command.deviceId;
    payload["reason"] = exportCheckpointReasonCode(command.reason);
    payload["source"] = "drawer_support_details";
    return payload;
}

// `error` must hold an exception, as rethrowing a null pointer is undefined. Catching by reference
// keeps the thrown type, so the name is that of the derived class; anything not derived from
// std::exception becomes "unknown". The message text is not recorded.
QString checkpointErrorTypeName(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return RuntimeCommandHandler::commandTypeName(typeid(e));
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

// Records the finished export: the completed event, or the failed event when the export (or that
// append) failed.
class CheckpointAuditExecutor final
    : public RuntimeCommandExecutor<ExportRuntimeCheckpointCommand, ExportCheckpointResult> {
public:
    CheckpointAuditExecutor(AppDatabase& database, IdSource& ids,
                            const std::optional<ExportCheckpointResult>& result, std::exception_ptr error)
        : _database(database), _ids(ids), _result(result), _error(std::move(error)) {}

    CommandResult<ExportCheckpointResult> execute(const ExportRuntimeCheckpointCommand& command) override {
        AuditRepository audit(_database);
        if (_result && !_error) {
            try {
                Json payload = checkpointAuditPayload(command);
                // Named: the range of items() refers to the object and must not outlive it.
                const Json exported = _result->toAuditPayload();
                // Keys from the result are written over command keys of the same name.
                for (const auto& [key, value] : exported.items())
                    payload[key] = value;
                // The event carries the creation time of the command, not the time at which the
                // export finished.
                audit.append(AuditEvent{_ids.newId(), QString::fromLatin1(kCheckpointCompletedEvent),
                                        command.metadata.createdAt, command.metadata.actorUserId,
                                        std::move(payload)});
                return CommandResult<ExportCheckpointResult>::success(*_result);
            } catch (...) {
                // Keeps the error of the append itself, so the code below records the failed event
                // with that type. The command then reports failure although the export had
                // succeeded.
                _error = std::current_exception();
            }
        }
        // Built afresh, so nothing of the exported result ends up in the failed event.
        Json payload = checkpointAuditPayload(command);
        payload["error"] = checkpointErrorTypeName(_error);
        audit.append(AuditEvent{_ids.newId(), QString::fromLatin1(kCheckpointFailedEvent),
                                command.metadata.createdAt, command.metadata.actorUserId,
                                std::move(payload)});
        // The caller gets a fixed code and message; the type of the error is found only in the
        // audit event.
        return CommandResult<ExportCheckpointResult>::failure(
            CommandError{QString::fromLatin1(ExportRuntimeCheckpointCommandExecutor::kFailedCode),
                         QString::fromUtf8(ExportRuntimeCheckpointCommandExecutor::kFailedMessage)});
    }

private:
    AppDatabase& _database;
    IdSource& _ids;
    std::optional<ExportCheckpointResult> _result;
    std::exception_ptr _error;
};

} // namespace checkpoint_commands_detail

using namespace checkpoint_commands_detail;

// The export comes before the command handler is involved, so a command that is sent again exports
// again, whatever the handler then answers.
QCoro::Task<CommandResult<ExportCheckpointResult>>
ExportRuntimeCheckpointCommandExecutor::execute(ExportRuntimeCheckpointCommand commandArgument) {
    // Copied first and every awaited task named: GCC 12 may destroy class-type coroutine parameters and
    // temporaries of an awaited expression twice.
    const ExportRuntimeCheckpointCommand command = commandArgument;
    ExportCheckpointService service(_database);
    const ExportCheckpointRequest request{command.tenantId,   command.locationId, command.deviceId,
                                          command.deviceCode, command.reason,     command.metadata.createdAt};
    // The lambda refers to `service` and `request`, which must therefore stay locals of this
    // coroutine until the await below is done. A failure arrives as an outcome instead of an
    // exception, which lets the audit step run in both cases.
    auto exporting = asOutcome([&] { return service.exportCheckpoint(_onProgress, request); });
    // The guard ends this wait when the owner goes, so the members used further down are reached
    // only while the object exists.
    TaskOutcome<ExportCheckpointResult> exported = co_await guard(_lifetime, exporting);
    std::optional<ExportCheckpointResult> result;
    if (exported)
        result = std::move(exported).value();
    const std::exception_ptr error = exported.error();
    // Taken as a pointer so that the job does not capture `this`; the id source itself must
    // outlive the job.
    IdSource* ids = &_ids;
    QFuture<CommandResult<ExportCheckpointResult>> auditing =
        _database.run([command, result, error, ids](AppDatabase& d) {
            RuntimeTransactionRepository transactions(d);
            CommandIdempotencyRepository idempotency(d);
            RuntimeCommandHandler handler(transactions, idempotency);
            CheckpointAuditExecutor executor(d, *ids, result, error);
            // Asks the handler for no transaction around the executor, whose own writes are the
            // audit appends.
            return handler.run(command, executor, {.runInTransaction = false});
        });
    // This wait is not tied to `_lifetime`; nothing after it touches a member.
    co_return co_await auditing;
}

} // namespace venquil
