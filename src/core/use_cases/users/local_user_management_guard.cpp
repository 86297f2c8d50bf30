#include "core/use_cases/users/local_user_management_guard.h"

#include "core/repositories/local_user_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/venquil_settings_enums.h"
#include "core/settings/venquil_settings_sources.h"

namespace venquil {

std::optional<CommandError> LocalUserManagementGuard::check(AppDatabase& database,
                                                            const CommandMetadata& metadata,
                                                            const QString& codeFamily) {
    if (const auto issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return CommandError::fromIssue(*issue);
    if (metadata.actorIsSystemOwner)
        return std::nullopt;

    const CommandError denied{codeFamily + QStringLiteral(".permission_denied"),
                              QString::fromUtf8(kDeniedMessage)};
    const auto actor = LocalUserRepository(database).findById(*metadata.actorUserId);
    if (!actor || !actor->isActive)
        return denied;
    VenquilUserContext context;
    context.userId = actor->id;
    context.role = parseVenquilUserRole(actor->role);
    context.displayName = actor->displayName;
    context.roleKey = actor->role;
    if (!LocalRolePermissionResolver(database).resolveSettings(context).canManageUsers)
        return denied;
    return std::nullopt;
}

} // namespace venquil
