#pragma once

// The users and roles of the back office: lists the local users (without their PINs) and the POS roles,
// and runs the five user and role commands on the command bus (one transaction, idempotent, a fresh
// command id per press). The commands check the user-management right themselves. After a stored change
// the portal is asked to push the section ("user" / "role"), on the main register the change is recorded in
// the master-data changelog for the other registers (a PIN leaves only as its hash), and after a save the
// signed-in user's own rights and role name are read again. Runs on the event loop; the service must
// outlive its tasks.

#include "core/commands/command_result.h"
#include "core/database/schema/users_tables.h"
#include "core/runtime/owner_guard.h"
#include "services/backoffice/backoffice_access.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class MasterdataAuthorityGuard;
class MasterdataDistributionService;

// One listed user; the PIN itself never leaves the service.
struct VenquilManagedLocalUser {
    QString id;
    QString displayName;
    QString role;
    bool hasPin = false;
    bool isActive = false;
    bool operator==(const VenquilManagedLocalUser&) const = default;
};

// An active role a user can be given.
struct VenquilAssignableRole {
    QString id;
    QString name;
    bool operator==(const VenquilAssignableRole&) const = default;
};

// What the service tells the rest of the register after a stored change. Both may be empty.
struct VenquilUserAdminHooks {
    // Asks the portal sync to push the section of this entity type ("user", "role"); empty without one.
    std::function<void(const QString& entityType)> pushSection;
    // Reads the signed-in user's permissions and role name again.
    std::function<void()> reloadOwnRights;
};

class VenquilLocalPosUserAdminService {
public:
    // `authority` and `distribution` may be null (no LAN master data on this register).
    VenquilLocalPosUserAdminService(AppDatabase& database, BackofficeServiceContext context,
                                    VenquilUserAdminHooks hooks = {},
                                    MasterdataAuthorityGuard* authority = nullptr,
                                    MasterdataDistributionService* distribution = nullptr)
        : _database(database), _context(std::move(context)), _hooks(std::move(hooks)), _authority(authority),
          _distribution(distribution) {}

    // The tenant's users of this location or of no location, inactive ones too, by role id and then
    // display name (plain text order).
    QCoro::Task<std::vector<VenquilManagedLocalUser>> listManagedUsers();
    // Every role, by sort order and then name.
    QCoro::Task<std::vector<schema::LocalPosRole>> listRoles();
    // The active roles, by sort order and then name.
    QCoro::Task<std::vector<VenquilAssignableRole>> assignableRoles();

    // A new user (fresh id) of this tenant and location; name, PIN and role as passed. Succeeds with its id.
    QCoro::Task<CommandResult<QString>> createUser(QString displayName, QString pin, QString roleId);
    // An empty `pin` keeps the stored PIN.
    QCoro::Task<CommandResult<Nothing>> saveUser(QString userId, QString displayName, QString roleId,
                                                 QString pin, bool isActive);
    QCoro::Task<CommandResult<Nothing>> deactivateUser(QString userId);
    // A new role (fresh id) holding only "sales.basic", sort order 0, not built in; an empty description
    // is none. Succeeds with its id.
    QCoro::Task<CommandResult<QString>> createRole(QString name, QString description);
    // The description is trimmed; empty is none.
    QCoro::Task<CommandResult<Nothing>> saveRole(QString roleId, QString name, QString description,
                                                 QStringList permissionCodes, bool isActive);

private:
    template <typename R, typename Executor, typename Command>
    QCoro::Task<CommandResult<R>> run(Command command);
    CommandMetadata metadata() const;
    // After a stored change of the user or role `entityId`: the hooks, and the record for the other
    // registers.
    QCoro::Task<void> afterChange(QString entityType, QString entityId, bool ownRightsMayChange);
    QCoro::Task<void> recordLanChange(QString entityType, QString entityId);

    AppDatabase& _database;
    BackofficeServiceContext _context;
    VenquilUserAdminHooks _hooks;
    MasterdataAuthorityGuard* _authority;
    MasterdataDistributionService* _distribution;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
