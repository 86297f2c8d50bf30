#pragma once

// The checkpoint as a command: the export runs first (its database work in many short jobs), then one
// job runs the command through the command bus, which records it and appends the audit event
// "operator.checkpoint_export_completed" or, when the export or that append failed,
// "operator.checkpoint_export_failed" with the failure "export.checkpoint_failed".

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/export/export_checkpoint_service.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>

#include <optional>

namespace venquil {

class AppDatabase;

struct ExportRuntimeCheckpointCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QString deviceId;
    std::optional<QString> deviceCode;
    ExportCheckpointReason reason = ExportCheckpointReason::manualSupport;
};

class ExportRuntimeCheckpointCommandExecutor {
public:
    static constexpr const char* kFailedCode = "export.checkpoint_failed";
    static constexpr const char* kFailedMessage =
        "Checkpoint-export mislukt. Probeer opnieuw of neem contact op met support.";

    ExportRuntimeCheckpointCommandExecutor(AppDatabase& database, IdSource& ids,
                                           ExportProgress onProgress = {})
        : _database(database), _ids(ids), _onProgress(std::move(onProgress)) {}

    // Never throws for an export failure; a failing append of the failure event fails the task.
    QCoro::Task<CommandResult<ExportCheckpointResult>> execute(ExportRuntimeCheckpointCommand command);

private:
    AppDatabase& _database;
    IdSource& _ids;
    ExportProgress _onProgress;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
