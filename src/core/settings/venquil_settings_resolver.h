#pragma once

// Computes the resolved settings from the device source, the location source, the user's permission flags
// (when known) and the user context. Pure: no state, no input or output.

#include "core/settings/venquil_settings.h"
#include "core/settings/venquil_settings_sources.h"

#include <optional>

namespace venquil {

class VenquilSettingsResolver {
public:
    VenquilSettings resolveFromSnapshots(const DeviceSettingsPatch& device,
                                         const SystemLocationSettingsPatch& location,
                                         const std::optional<PermissionSettings>& permissions,
                                         const VenquilUserContext& context) const;

    // Nobody signed in (no user id, or a blank one): settings may not be changed. A role without
    // canChangeSettings never keeps canManageSettings either.
    static PermissionSettings applyRuntimePermissionConstraints(const PermissionSettings& permissions,
                                                                const VenquilUserContext& context);

    // Module switches for a cash-management mode; an absent mode means cash management off.
    static ModuleSettings metKasbeheer(std::optional<VenquilKasbeheerModus> modus);
};

} // namespace venquil
