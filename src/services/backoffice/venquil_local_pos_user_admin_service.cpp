/*
 * Lists local users and roles, changes them through commands and announces the stored changes. An
 * edit fills a command, `run` executes it in one transaction, and on success `afterChange` calls
 * the hooks and then `recordLanChange`. That last step reads the row again through `lanChangeOf`,
 * because an edit holds only the command's fields and not the full snapshot that is sent. The
 * order matters: the row has to be committed before it is read for the other registers.
 */
#include "services/backoffice/venquil_local_pos_user_admin_service.h"
#include "core/runtime/owner_guard.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/use_cases/users/local_pos_role_commands.h"
#include "core/use_cases/users/local_pos_user_commands.h"
#include "core/use_cases/users/local_pos_user_update_commands.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

#include <algorithm>

namespace venquil {

namespace {

// Shared by both role listings so that they agree on the order; roles with the same `sort_order`
// follow by name.
const char* const kRolesOrder = "ORDER BY \"sort_order\", \"name\"";

// A user or role as the other registers receive it, with a version above every one recorded for it (two
// changes within one second would otherwise carry the same version, and the second would be refused).
struct LanChange {
    Json snapshot;
    std::optional<QString> locationId;
    QString tenantId;
    qint64 version = 0;
};

// Reads the row as it is stored now and makes a change of it. An entity type other than "user" is
// handled as a role, so a further type needs its own branch. A row that is not found gives
// nothing, and the caller then records nothing.
std::optional<LanChange> lanChangeOf(AppDatabase& database, const QString& entityType,
                                     const QString& entityId) {
    LanChange change;
    if (entityType == QLatin1String("user")) {
        const std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(entityId);
        if (!user)
            return std::nullopt;
        change.snapshot = localUserSnapshot(*user);
        change.locationId = user->locationId;
        change.tenantId = user->tenantId;
    } else {
        const std::optional<schema::LocalPosRole> role = LocalPosRoleRepository(database).findById(entityId);
        if (!role)
            return std::nullopt;
        change.snapshot = posRoleSnapshot(*role);
        change.locationId = role->locationId;
        change.tenantId = role->tenantId;
    }
    const std::optional<MasterdataSnapshotKey> key = masterdataSnapshotKey(entityType, change.snapshot);
    const std::optional<qint64> recorded =
        MasterdataChangelogRepository(database).latestVersionFor(entityId, entityType);
    // The snapshot's own version counts unless the changelog has already reached it. Own 500 with
    // 420 recorded gives 500, own 500 with 500 recorded gives 501, and with neither present the
    // result is 1.
    change.version = std::max(key ? key->version : 1, recorded.value_or(0) + 1);
    return change;
}

} // namespace

QCoro::Task<std::vector<VenquilManagedLocalUser>> VenquilLocalPosUserAdminService::listManagedUsers() {
    auto listing =
        _database.run([tenantId = _context.tenantId, locationId = _context.locationId](AppDatabase& d) {
            std::vector<VenquilManagedLocalUser> users;
            for (const schema::LocalUser& row :
                 schema::localUsersTable().select(d.connection(), "WHERE \"tenant_id\" = ?", tenantId)) {
                // An empty location id counts as none, just like a null one, so such a user is
                // listed at each location of the tenant.
                if (row.locationId && !row.locationId->isEmpty() && *row.locationId != locationId)
                    continue;
                // The PIN itself does not leave this lambda; the list only tells whether there is
                // one. A PIN of nothing but spaces counts as none.
                users.push_back(
                    {row.id, row.displayName, row.role, !row.pinCode.trimmed().isEmpty(), row.isActive});
            }
            // By role, then by name; users equal in both keep the order of the query because the
            // sort is stable. `QString` compares by character code, so "Zoe" comes before "anna".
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
    // Selects without a condition, so inactive roles are included, unlike in `assignableRoles`.
    auto listing = _database.run(
        [](AppDatabase& d) { return schema::localPosRolesTable().select(d.connection(), kRolesOrder); });
    co_return co_await listing;
}

QCoro::Task<std::vector<VenquilAssignableRole>> VenquilLocalPosUserAdminService::assignableRoles() {
    auto listing = _database.run([](AppDatabase& d) {
        std::vector<VenquilAssignableRole> roles;
        // The `std::string` is needed because two C strings cannot be added, and the space after
        // the 1 keeps it apart from ORDER BY.
        for (const schema::LocalPosRole& row : schema::localPosRolesTable().select(
                 d.connection(), std::string("WHERE \"is_active\" = 1 ") + kRolesOrder))
            roles.push_back({row.id, row.name});
        return roles;
    });
    co_return co_await listing;
}

// Takes the user signed in at the moment of the call. The edits call it before their first await,
// so a later change of user does not alter a command under way.
CommandMetadata VenquilLocalPosUserAdminService::metadata() const {
    return BackofficeAccess::metadataFor(_context, BackofficeAccess::currentUser(_context));
}

// Callers name `R` and `Executor`, and `Command` is deduced from the argument, hence this order.
// The lambda owns the command and does not use `this`; handler, repositories and executor are
// built inside it because they work on its `d`.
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

// To be called only after a successful command. The two hooks are plain calls made before the
// first await, each skipped when not set; the LAN record comes last. `saveUser` and `saveRole`
// pass true for `ownRightsMayChange`, creating and deactivating pass false.
QCoro::Task<void> VenquilLocalPosUserAdminService::afterChange(QString entityTypeArgument,
                                                               QString entityIdArgument,
                                                               bool ownRightsMayChange) {
    const QString entityType = entityTypeArgument;
    const QString entityId = entityIdArgument;
    if (ownRightsMayChange && _hooks.reloadOwnRights)
        _hooks.reloadOwnRights();
    if (_hooks.pushSection)
        _hooks.pushSection(entityType);
    auto recording = recordLanChange(entityType, entityId);
    co_await guard(_lifetime, recording);
}

// Only the main register records: the change reaches every joined register through the changelog (its
// event stream and a resync alike). Recorded after the commit; a failure here is only logged.
QCoro::Task<void> VenquilLocalPosUserAdminService::recordLanChange(QString entityTypeArgument,
                                                                   QString entityIdArgument) {
    const QString entityType = entityTypeArgument;
    const QString entityId = entityIdArgument;
    // Both ports are tested for null before the authority is asked, and a register that may not
    // write stops before reading the row.
    if (!_authority || !_distribution || !_authority->canWrite())
        co_return;
    // Read after the commit, so the snapshot holds the values as stored, not as they were entered.
    auto reading = asOutcome<std::exception>(_database.run(
        [entityType, entityId](AppDatabase& d) { return lanChangeOf(d, entityType, entityId); }));
    const TaskOutcome<std::optional<LanChange>> read = co_await guard(_lifetime, reading);
    if (!read || !read.value()) {
        vlog(QStringLiteral("[gebruikers] LAN-wijziging niet vastgelegd: %1").arg(read.errorMessage()));
        co_return;
    }
    const LanChange change = *read.value();
    // The port and the device id are copied into locals, so the lambda below refers to this
    // coroutine's frame and not to members.
    MasterdataDistributionService* distribution = _distribution;
    const QString deviceId = _context.deviceId;
    auto recording = asOutcome<std::exception>([&] {
        return distribution->recordHubChange(entityId, entityType, change.locationId, change.snapshot,
                                             deviceId, change.tenantId, change.version,
                                             MasterdataChangeSource::hub);
    });
    const TaskOutcome<void> recorded = co_await guard(_lifetime, recording);
    if (!recorded)
        vlog(QStringLiteral("[gebruikers] LAN-wijziging niet vastgelegd: %1").arg(recorded.errorMessage()));
}

QCoro::Task<CommandResult<QString>> VenquilLocalPosUserAdminService::createUser(QString displayName,
                                                                                QString pin, QString roleId) {
    // The command takes the role before the PIN, while this method receives the PIN before the
    // role. Both are `QString`, so a swap would still compile.
    CreateLocalPosUserCommand command{metadata(),          _context.ids->newId(),  _context.tenantId,
                                      _context.locationId, std::move(displayName), std::move(roleId),
                                      std::move(pin)};
    auto running = run<QString, CreateLocalPosUserCommandExecutor>(std::move(command));
    CommandResult<QString> result = co_await guard(_lifetime, running);
    if (result.isSuccess()) {
        // The id comes from the result, because the command that held it has been moved away.
        auto passing = afterChange(QStringLiteral("user"), result.value(), false);
        co_await guard(_lifetime, passing);
    }
    co_return result;
}

QCoro::Task<CommandResult<Nothing>> VenquilLocalPosUserAdminService::saveUser(QString userId,
                                                                              QString displayName,
                                                                              QString roleId, QString pin,
                                                                              bool isActive) {
    // Needed twice: the command gets a copy, and `afterChange` uses it once the command is gone.
    const QString id = userId;
    UpdateLocalPosUserCommand command{metadata(),     id,      std::move(displayName), std::move(roleId),
                                      std::move(pin), isActive};
    auto running = run<Nothing, UpdateLocalPosUserCommandExecutor>(std::move(command));
    CommandResult<Nothing> result = co_await guard(_lifetime, running);
    if (result.isSuccess()) {
        // True because the saved user may be the one signed in, whose role can have changed with
        // it.
        auto passing = afterChange(QStringLiteral("user"), id, true);
        co_await guard(_lifetime, passing);
    }
    co_return result;
}

QCoro::Task<CommandResult<Nothing>> VenquilLocalPosUserAdminService::deactivateUser(QString userId) {
    const QString id = userId;
    DeactivateLocalPosUserCommand command{metadata(), id};
    auto running = run<Nothing, DeactivateLocalPosUserCommandExecutor>(std::move(command));
    CommandResult<Nothing> result = co_await guard(_lifetime, running);
    if (result.isSuccess()) {
        // This relies on the row still being there: for a removed row `lanChangeOf` finds nothing
        // and no change would be recorded.
        auto passing = afterChange(QStringLiteral("user"), id, false);
        co_await guard(_lifetime, passing);
    }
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
    // A new role starts with this one permission; `saveRole` is where the caller hands over a list
    // of its own.
    command.permissionCodes = QStringList{QStringLiteral("sales.basic")};
    command.isBuiltin = false;
    auto running = run<QString, CreateLocalPosRoleCommandExecutor>(std::move(command));
    CommandResult<QString> result = co_await guard(_lifetime, running);
    if (result.isSuccess()) {
        auto passing = afterChange(QStringLiteral("role"), result.value(), false);
        co_await guard(_lifetime, passing);
    }
    co_return result;
}

QCoro::Task<CommandResult<Nothing>> VenquilLocalPosUserAdminService::saveRole(QString roleId, QString name,
                                                                              QString description,
                                                                              QStringList permissionCodes,
                                                                              bool isActive) {
    const QString id = roleId;
    UpdateLocalPosRoleCommand command;
    command.metadata = metadata();
    command.roleId = id;
    command.name = std::move(name);
    // A description of only spaces becomes empty and leaves the field unset; " bar " goes in as
    // "bar".
    const QString trimmed = description.trimmed();
    if (!trimmed.isEmpty())
        command.description = trimmed;
    command.permissionCodes = std::move(permissionCodes);
    command.isActive = isActive;
    auto running = run<Nothing, UpdateLocalPosRoleCommandExecutor>(std::move(command));
    CommandResult<Nothing> result = co_await guard(_lifetime, running);
    if (result.isSuccess()) {
        // True because the signed-in user may hold this role, so other permission codes can change
        // their own rights.
        auto passing = afterChange(QStringLiteral("role"), id, true);
        co_await guard(_lifetime, passing);
    }
    co_return result;
}

} // namespace venquil
