/*
 * Records the outcome of each command under its id, so that a caller can ask whether it has
 * already succeeded.
 */
#include "core/commands/command_idempotency_repository.h"

#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/database/schema/runtime_tables.h"

namespace venquil {

using schema::CommandExecution;

// Only a success counts: a command marked failed, or never marked, gives false and may run again.
// The selected 1 is a mere marker; what matters is whether a row came back.
bool CommandIdempotencyRepository::isAlreadyExecuted(const QString& commandId) {
    return _database.connection()
        .queryScalar<qint64>("SELECT 1 FROM command_executions WHERE command_id = ? AND status = 'success'",
                             commandId)
        .has_value();
}

// The status text must match the literal in the query above. Passing nullopt explicitly puts an
// empty error code in the row, also when the command had failed before.
void CommandIdempotencyRepository::markSuccess(const CommandMetadata& metadata) {
    mark(metadata, QStringLiteral("success"), std::nullopt);
}

void CommandIdempotencyRepository::markFailed(const CommandMetadata& metadata, const QString& errorCode) {
    mark(metadata, QStringLiteral("failed"), errorCode);
}

void CommandIdempotencyRepository::mark(const CommandMetadata& metadata, const QString& status,
                                        const std::optional<QString>& errorCode) {
    // One insert-or-update: a new row takes processed_at from its default, an existing one keeps it.
    schema::CommandExecutionsCompanion row;
    row.set(&CommandExecution::commandId, metadata.commandId)
        .set(&CommandExecution::sourceDeviceId, metadata.sourceDeviceId)
        .set(&CommandExecution::commandCreatedAt, metadata.createdAt)
        .set(&CommandExecution::status, status)
        .set(&CommandExecution::errorCode, errorCode);
    schema::commandExecutionsTable().upsert(_database.connection(), row);
}

} // namespace venquil
