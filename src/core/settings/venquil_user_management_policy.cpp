/*
 * Copies the users that the asking viewer may see into a new list, keeping their order and leaving
 * the given list as it was.
 */
#include "core/settings/venquil_user_management_policy.h"

namespace venquil {

std::vector<VenquilUserContext>
VenquilUserManagementPolicy::filterVisibleUsers(const std::vector<VenquilUserContext>& users,
                                                bool viewerIsSystemOwner) {
    std::vector<VenquilUserContext> visible;
    for (const auto& user : users)
        if (viewerIsSystemOwner || !user.isSystemOwner)
            visible.push_back(user);
    return visible;
}

} // namespace venquil
