/*
 * Decides who may manage users and roles, and keeps a change from removing the last person who
 * can. Both halves rest on mayManageUsers, which resolves a user's role to its settings: check
 * applies it to the acting user, writeKeepingAUserManager to the active users before and after a
 * write.
 */
#include "core/use_cases/users/local_user_management_guard.h"

#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/venquil_settings_enums.h"
#include "core/settings/venquil_settings_sources.h"

#include <set>

namespace venquil {

namespace {

// The tenants that have at least one active user who may manage users.
std::set<QString> tenantsWithAUserManager(AppDatabase& database) {
    // Once a tenant has its first manager, its other users skip the role lookup.
    std::set<QString> tenants;
    for (const auto& user :
         schema::localUsersTable().select(database.connection(), "WHERE \"is_active\" = 1"))
        if (!tenants.contains(user.tenantId) && LocalUserManagementGuard::mayManageUsers(database, user))
            tenants.insert(user.tenantId);
    return tenants;
}

// Thrown to leave the transaction with a rollback; its own type keeps it apart from errors of the
// write itself, which pass through to the caller.
struct LastUserManagerWouldGo {};

} // namespace

bool LocalUserManagementGuard::mayManageUsers(AppDatabase& database, const schema::LocalUser& user) {
    if (!user.isActive)
        return false;
    VenquilUserContext context;
    context.userId = user.id;
    context.role = parseVenquilUserRole(user.role);
    context.displayName = user.displayName;
    context.roleKey = user.role;
    return LocalRolePermissionResolver(database).resolveSettings(context).canManageUsers;
}

std::optional<CommandError> LocalUserManagementGuard::check(AppDatabase& database,
                                                            const CommandMetadata& metadata,
                                                            const QString& codeFamily) {
    if (const auto issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return CommandError::fromIssue(*issue);
    if (metadata.actorIsSystemOwner)
        return std::nullopt;

    // An unknown actor and one without the right get the same refusal.
    const CommandError denied{codeFamily + QStringLiteral(".permission_denied"),
                              QString::fromUtf8(kDeniedMessage)};
    // This needs an actor id, so the seller check has to stay ahead of it.
    const auto actor = LocalUserRepository(database).findById(*metadata.actorUserId);
    if (!actor || !mayManageUsers(database, *actor))
        return denied;
    return std::nullopt;
}

std::optional<CommandError>
LocalUserManagementGuard::writeKeepingAUserManager(AppDatabase& database, const QString& codeFamily,
                                                   const std::function<void()>& write) {
    // Only tenants in this set can cause a refusal: before {A, B} and after {A} is refused, while
    // a tenant that had no manager to begin with blocks nothing.
    const std::set<QString> before = tenantsWithAUserManager(database);
    try {
        database.connection().transaction([&] {
            write();
            // Read inside the transaction, so it sees the write just made.
            const std::set<QString> after = tenantsWithAUserManager(database);
            for (const QString& tenant : before)
                if (!after.contains(tenant))
                    throw LastUserManagerWouldGo{};
        });
    } catch (const LastUserManagerWouldGo&) {
        return CommandError{codeFamily + QStringLiteral(".last_user_manager"),
                            QString::fromUtf8(kLastUserManagerMessage)};
    }
    return std::nullopt;
}

} // namespace venquil
