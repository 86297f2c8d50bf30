#include "services/backoffice/venquil_local_pos_user_admin_service.h"
#include "core/runtime/owner_guard.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/use_cases/users/local_pos_role_commands.h"
#include "core/use_cases/users/local_pos_user_commands.h"
#include "core/use_cases/users/local_pos_user_update_commands.h"

#include <QCoroFuture>

#include <algorithm>

namespace venquil {

namespace {

const char* const kRolesOrder = "ORDER BY \"sort_order\", \"name\"";

} // namespace

QCoro::Task<std::vector<VenquilManagedLocalUser>> VenquilLocalPosUserAdminService::listManagedUsers() {
    auto listing =
        _database.run([tenantId = _context.tenantId, locationId = _context.locationId](AppDatabase& d) {
            std::vector<VenquilManagedLocalUser> users;
            for (const schema::LocalUser& row :
                 schema::localUsersTable().select(d.connection(), "WHERE \"tenant_id\" = ?", tenantId)) {
                if (row.locationId && !row.locationId->isEmpty() && *row.locationId != locationId)
                    continue;
                users.push_back(
                    {row.id, row.displayName, row.role, !row.pinCode.trimmed().isEmpty(), row.isActive});
            }
            std::stable_sort(users.begin(), users.end(), [](const auto& a, const auto& b) {
                if (a.role != b.role)
                    return a.role < b.role;
                return a.displayName < b.displayName;
            });
            return users;
        });
    co_return co_await listing;
}

QCoro::Task<std::vector<schema::LocalPosRole>> VenquilLocalPosUserAdminService::listRoles() {
    auto listing = _database.run(
        [](AppDatabase& d) { return schema::localPosRolesTable().select(d.connection(), kRolesOrder); });
    co_return co_await listing;
}

QCoro::Task<std::vector<VenquilAssignableRole>> VenquilLocalPosUserAdminService::assignableRoles() {
    auto listing = _database.run([](AppDatabase& d) {
        std::vector<VenquilAssignableRole> roles;
        for (const schema::LocalPosRole& row : schema::localPosRolesTable().select(
                 d.connection(), std::string("WHERE \"is_active\" = 1 ") + kRolesOrder))
            roles.push_back({row.id, row.name});
        return roles;
    });
    co_return co_await listing;
}

CommandMetadata VenquilLocalPosUserAdminService::metadata() const {
    return BackofficeAccess::metadataFor(_context, BackofficeAccess::currentUser(_context));
}

template <typename R, typename Executor, typename Command>
QCoro::Task<CommandResult<R>> VenquilLocalPosUserAdminService::run(Command command) {
    auto running = _database.run([command = std::move(command), ids = _context.ids](AppDatabase& d) {
        RuntimeTransactionRepository transactions(d);
        CommandIdempotencyRepository idempotency(d);
        RuntimeCommandHandler bus(transactions, idempotency);
        Executor executor(d, *ids);
        return bus.run(command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
    });
    co_return co_await running;
}

void VenquilLocalPosUserAdminService::afterChange(const QString& entityType, bool ownRightsMayChange) {
    if (ownRightsMayChange && _hooks.reloadOwnRights)
        _hooks.reloadOwnRights();
    if (_hooks.pushSection)
        _hooks.pushSection(entityType);
}

QCoro::Task<CommandResult<QString>> VenquilLocalPosUserAdminService::createUser(QString displayName,
                                                                                QString pin, QString roleId) {
    CreateLocalPosUserCommand command{metadata(),          _context.ids->newId(),  _context.tenantId,
                                      _context.locationId, std::move(displayName), std::move(roleId),
                                      std::move(pin)};
    auto running = run<QString, CreateLocalPosUserCommandExecutor>(std::move(command));
    CommandResult<QString> result = co_await guard(_lifetime, running);
    if (result.isSuccess())
        afterChange(QStringLiteral("user"), false);
    co_return result;
}

QCoro::Task<CommandResult<Nothing>> VenquilLocalPosUserAdminService::saveUser(QString userId,
                                                                              QString displayName,
                                                                              QString roleId, QString pin,
                                                                              bool isActive) {
    UpdateLocalPosUserCommand command{metadata(),        std::move(userId), std::move(displayName),
                                      std::move(roleId), std::move(pin),    isActive};
    auto running = run<Nothing, UpdateLocalPosUserCommandExecutor>(std::move(command));
    CommandResult<Nothing> result = co_await guard(_lifetime, running);
    if (result.isSuccess())
        afterChange(QStringLiteral("user"), true);
    co_return result;
}

QCoro::Task<CommandResult<Nothing>> VenquilLocalPosUserAdminService::deactivateUser(QString userId) {
    DeactivateLocalPosUserCommand command{metadata(), std::move(userId)};
    auto running = run<Nothing, DeactivateLocalPosUserCommandExecutor>(std::move(command));
    CommandResult<Nothing> result = co_await guard(_lifetime, running);
    if (result.isSuccess())
        afterChange(QStringLiteral("user"), false);
    co_return result;
}

QCoro::Task<CommandResult<QString>> VenquilLocalPosUserAdminService::createRole(QString name,
                                                                                QString description) {
    CreateLocalPosRoleCommand command;
    command.metadata = metadata();
    command.roleId = _context.ids->newId();
    command.tenantId = _context.tenantId;
    command.locationId = _context.locationId;
    command.name = std::move(name);
    if (!description.isEmpty())
        command.description = std::move(description);
    command.permissionCodes = QStringList{QStringLiteral("sales.basic")};
    command.isBuiltin = false;
    auto running = run<QString, CreateLocalPosRoleCommandExecutor>(std::move(command));
    CommandResult<QString> result = co_await guard(_lifetime, running);
    if (result.isSuccess())
        afterChange(QStringLiteral("role"), false);
    co_return result;
}

QCoro::Task<CommandResult<Nothing>> VenquilLocalPosUserAdminService::saveRole(QString roleId, QString name,
                                                                              QString description,
                                                                              QStringList permissionCodes,
                                                                              bool isActive) {
    UpdateLocalPosRoleCommand command;
    command.metadata = metadata();
    command.roleId = std::move(roleId);
    command.name = std::move(name);
    const QString trimmed = description.trimmed();
    if (!trimmed.isEmpty())
        command.description = trimmed;
    command.permissionCodes = std::move(permissionCodes);
    command.isActive = isActive;
    auto running = run<Nothing, UpdateLocalPosRoleCommandExecutor>(std::move(command));
    CommandResult<Nothing> result = co_await guard(_lifetime, running);
    if (result.isSuccess())
        afterChange(QStringLiteral("role"), true);
    co_return result;
}

} // namespace venquil
