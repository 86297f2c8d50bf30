#include "services/hub/hub_manager_check.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/local_user_repository.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/venquil_settings_enums.h"
#include "services/runtime/bounded_future_wait.h"

#include <chrono>
#include <exception>

namespace venquil {

bool hubUserHoldsPermission(AppDatabase& registerDatabase, const QString& userId, const QString& permission) {
    const QString id = userId.trimmed();
    if (id.isEmpty())
        return false;
    auto checking = registerDatabase.run([id, permission](AppDatabase& database) {
        const std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(id);
        if (!user || !user->isActive)
            return false;
        if (parseVenquilUserRole(user->role) == VenquilUserRole::admin)
            return true;
        return LocalRolePermissionResolver(database).resolvePermissionCodes(user->role).count(permission) > 0;
    });
    // The hub worker waits for the register worker here, while a command on the register worker may be
    // waiting for a hub job (a table claim on the main register). The wait is bounded so the two workers
    // can never hold each other: past the bound the manager is refused and the operator tries again.
    static constexpr auto kWaitLimit = std::chrono::seconds(3);
    if (!waitForFinishedWithin(checking, kWaitLimit)) {
        vlog(QStringLiteral("[hub] rechtencontrole van %1 duurde te lang; geweigerd").arg(id));
        return false;
    }
    try {
        return checking.result();
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[hub] rechtencontrole van %1 mislukt: %2")
                 .arg(id, QString::fromUtf8(error.what())));
        return false;
    }
}

} // namespace venquil
