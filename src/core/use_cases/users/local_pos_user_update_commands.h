#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

namespace venquil {

class AppDatabase;

struct UpdateLocalPosUserCommand {
    CommandMetadata metadata;
    QString userId;
    QString displayName;
    QString role;
    QString pin; // empty keeps the stored PIN
    bool isActive = true;
};

// Rewrites a user's name, role, PIN and active flag; login code and permission codes stay. Needs a
// user who may manage users.
class UpdateLocalPosUserCommandExecutor final
    : public RuntimeCommandExecutor<UpdateLocalPosUserCommand, Nothing> {
public:
    explicit UpdateLocalPosUserCommandExecutor(AppDatabase& database,
                                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<Nothing> execute(const UpdateLocalPosUserCommand& command) override;

private:
    CommandResult<Nothing> executeImpl(const UpdateLocalPosUserCommand& command);

    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
