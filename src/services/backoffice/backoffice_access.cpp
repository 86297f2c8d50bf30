/*
 * Turns the signed-in user into a permission answer, a refusal or a command stamp; the functions
 * are static and keep no state, so each answer rests on the arguments given.
 */
#include "services/backoffice/backoffice_access.h"

#include "core/navigation/venquil_navigation_guard.h"

namespace venquil {

bool BackofficeAccess::mayManage(const BackofficeUser& user) {
    return VenquilNavigationGuard::canAccessPermission(user.user.isSystemOwner, user.permissions,
                                                       VenquilPermission::manageSettings, user.user.role);
}

CommandError BackofficeAccess::denied(const QString& codeFamily) {
    return CommandError{codeFamily + QStringLiteral(".permission_denied"), QString::fromUtf8(kDeniedMessage)};
}

CommandMetadata BackofficeAccess::metadataFor(const BackofficeServiceContext& context,
                                              const BackofficeUser& user) {
    std::optional<QString> actor = user.user.userId;
    // A blank id such as "  " becomes none, while " u1 " goes through with its spaces: the trim
    // only serves the test.
    if (actor && actor->trimmed().isEmpty())
        actor.reset();
    return CommandMetadata::fresh(*context.clock, *context.ids, context.deviceId, actor,
                                  user.user.isSystemOwner);
}

BackofficeUser BackofficeAccess::currentUser(const BackofficeServiceContext& context) {
    // Calling an empty std::function throws, so without a source the default signed-out user is
    // returned.
    return context.signedInUser ? context.signedInUser() : BackofficeUser{};
}

} // namespace venquil
