#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QStringList>

#include <optional>

namespace venquil {

class AppDatabase;

// True when the key, trimmed and lower-cased, is "cashier".
bool isCashierUserRoleKey(const QString& roleKey);
// "cashier" and "manager" (trimmed, any case) always; otherwise the trimmed key must be the id of an
// active role (exact case).
bool isAssignableUserRole(AppDatabase& database, const QString& roleKey);

struct CreateLocalPosRoleCommand {
    CommandMetadata metadata;
    QString roleId;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    std::optional<QString> description;
    QStringList permissionCodes;
    bool isBuiltin = false; // recorded in the audit event only: a role made by hand is never built-in
};

struct UpdateLocalPosRoleCommand {
    CommandMetadata metadata;
    QString roleId;
    QString name;
    std::optional<QString> description;
    QStringList permissionCodes;
    bool isActive = true;
};

// Creates a role; succeeds with its id. Needs a user who may manage users (or the system owner).
class CreateLocalPosRoleCommandExecutor final
    : public RuntimeCommandExecutor<CreateLocalPosRoleCommand, QString> {
public:
    static constexpr int kMaxNameLength = 80;

    explicit CreateLocalPosRoleCommandExecutor(AppDatabase& database,
                                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const CreateLocalPosRoleCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

// Rewrites a role's name, description, codes and active flag. Needs a user who may manage users.
class UpdateLocalPosRoleCommandExecutor final
    : public RuntimeCommandExecutor<UpdateLocalPosRoleCommand, Nothing> {
public:
    explicit UpdateLocalPosRoleCommandExecutor(AppDatabase& database,
                                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<Nothing> execute(const UpdateLocalPosRoleCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
