#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/json/qt_json.h"
#include "core/runtime/id_source.h"

#include <optional>

namespace venquil {

class AppDatabase;

struct CreateLocalPosUserCommand {
    CommandMetadata metadata;
    QString userId;
    QString tenantId;
    std::optional<QString> locationId;
    QString displayName;
    QString role; // a role key
    QString pin;  // empty for none
};

struct DeactivateLocalPosUserCommand {
    CommandMetadata metadata;
    QString userId;
};

// Rules and audit shared by the user commands.
class LocalPosUserRules {
public:
    LocalPosUserRules() = delete;

    static constexpr int kMaxDisplayNameLength = 80;
    static constexpr int kMinPinLength = 4;

    // Refusal of a display name (trimmed): empty or longer than 80.
    static std::optional<CommandError> checkDisplayName(const QString& trimmedName);
    static CommandError failure(const char* code, const char* message);
    // One "local_user.*" audit event; the payload never holds a PIN.
    static void appendEvent(AppDatabase& database, IdSource& ids, const CommandMetadata& metadata,
                            const char* type, const QString& userId, std::optional<Json> snapshot);
};

// Creates a user with login code = its id; succeeds with the id. Needs a user who may manage users.
class CreateLocalPosUserCommandExecutor final
    : public RuntimeCommandExecutor<CreateLocalPosUserCommand, QString> {
public:
    explicit CreateLocalPosUserCommandExecutor(AppDatabase& database,
                                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const CreateLocalPosUserCommand& command) override;

private:
    CommandResult<QString> executeImpl(const CreateLocalPosUserCommand& command);

    AppDatabase& _database;
    IdSource& _ids;
};

// Sets a user inactive; deactivating an inactive user again is allowed. Needs a user who may manage users.
class DeactivateLocalPosUserCommandExecutor final
    : public RuntimeCommandExecutor<DeactivateLocalPosUserCommand, Nothing> {
public:
    explicit DeactivateLocalPosUserCommandExecutor(AppDatabase& database,
                                                   IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<Nothing> execute(const DeactivateLocalPosUserCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
