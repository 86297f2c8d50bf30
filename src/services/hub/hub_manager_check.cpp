#include "services/hub/hub_manager_check.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/local_user_repository.h"
#include "core/settings/local_role_permission_resolver.h"
#include "core/settings/venquil_settings_enums.h"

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
    try {
        return checking.result();
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[hub] rechtencontrole van %1 mislukt: %2")
                 .arg(id, QString::fromUtf8(error.what())));
        return false;
    }
}

} // namespace venquil
