#pragma once

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
struct CommandMetadata;

// The execution records of the command bus (`command_executions`).
class CommandIdempotencyRepository {
public:
    explicit CommandIdempotencyRepository(AppDatabase& database) : _database(database) {}

    // True when the command id is recorded as "success".
    bool isAlreadyExecuted(const QString& commandId);
    void markSuccess(const CommandMetadata& metadata);
    void markFailed(const CommandMetadata& metadata, const QString& errorCode);

private:
    void mark(const CommandMetadata& metadata, const QString& status,
              const std::optional<QString>& errorCode);
    AppDatabase& _database;
};

} // namespace venquil
