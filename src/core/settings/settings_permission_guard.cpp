/*
 * Gates setting changes on the canChangeSettings flag alone: the user context only supplies the
 * name for the error text, and a refusal leaves as an exception.
 */
#include "core/settings/settings_permission_guard.h"

namespace venquil {

void SettingsPermissionGuard::ensureCanChangeSystemSettings(const VenquilUserContext& context,
                                                            const PermissionSettings& permissions) const {
    if (permissions.canChangeSettings)
        return;
    const QString user = context.userId.value_or(QStringLiteral("unknown"));
    throw SettingsPermissionException(QStringLiteral("permission.denied: user \"") + user +
                                      QStringLiteral("\" cannot change system settings."));
}

// The guard holds no state, so one function-local static, built on first use, serves all callers.
const SettingsPermissionGuard& SettingsPermissionGuard::shared() {
    static const SettingsPermissionGuard guard;
    return guard;
}

} // namespace venquil
