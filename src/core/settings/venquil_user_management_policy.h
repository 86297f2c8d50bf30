#pragma once

#include "core/settings/venquil_settings_sources.h"

#include <vector>

namespace venquil {

// Who may see which users in user lists and on the login tiles.
class VenquilUserManagementPolicy {
public:
    // A viewer with the system-owner flag sees every given user; any other viewer only those without it.
    static std::vector<VenquilUserContext> filterVisibleUsers(const std::vector<VenquilUserContext>& users,
                                                              bool viewerIsSystemOwner);
};

} // namespace venquil
