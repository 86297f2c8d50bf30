/*
 * Builds one complete settings value from the device, location, permission and user inputs.
 * Resolution starts from the defaults, fills in what the sources supply, and passes the
 * permissions through the sign-in constraints last, so these apply to explicit flags and
 * role-derived flags alike.
 */
#include "core/settings/venquil_settings_resolver.h"

namespace venquil {

namespace {

PermissionSettings permissionsForRole(VenquilUserRole role) {
    // Manager and admin get the same full set; only cashier differs.
    return role == VenquilUserRole::cashier ? PermissionSettings::basicCashier() : PermissionSettings::full();
}

} // namespace

VenquilSettings VenquilSettingsResolver::resolveFromSnapshots(
    const DeviceSettingsPatch& device, const SystemLocationSettingsPatch& location,
    const std::optional<PermissionSettings>& permissions, const VenquilUserContext& context) const {
    VenquilSettings settings;
    settings.checkout = CheckoutSettings{};
    settings.ui = UiSettings{};
    settings.reporting.dagStartUur = location.dagStartUur.value_or(0);
    // The start value stays optional, unlike the day-start hour above, which becomes 0 when
    // absent.
    settings.reporting.orderNumberStartValue = location.orderNumberStartValue;
    settings.modules = metKasbeheer(location.kasbeheerModus);
    settings.device.deviceType = device.deviceType;
    settings.device.deviceSubType = device.deviceSubType;
    // Permission flags that are given replace the role's set entirely; the role counts only when
    // they are absent.
    settings.permissions =
        applyRuntimePermissionConstraints(permissions.value_or(permissionsForRole(context.role)), context);
    settings.pinIntegrationEnabled = true;
    return settings;
}

PermissionSettings
VenquilSettingsResolver::applyRuntimePermissionConstraints(const PermissionSettings& permissions,
                                                           const VenquilUserContext& context) {
    // An id of only blanks counts as nobody signed in, whatever role the context carries.
    const bool signedIn = context.userId && !context.userId->trimmed().isEmpty();
    if (!signedIn)
        return permissions.copyWith(false);
    if (permissions.canChangeSettings)
        return permissions;
    return permissions.copyWith();
}

ModuleSettings VenquilSettingsResolver::metKasbeheer(std::optional<VenquilKasbeheerModus> modus) {
    ModuleSettings modules;
    modules.tablesEnabled = true;
    modules.parkedOrdersEnabled = true;
    modules.customersEnabled = true;
    modules.invoicesEnabled = true;
    modules.depositsEnabled = true;
    // The has_value test is needed because an absent optional compares unequal to uit and would
    // otherwise switch the module on.
    modules.cashManagementEnabled = modus.has_value() && *modus != VenquilKasbeheerModus::uit;
    // An absent mode is unequal to verplicht, so no extra test is needed. Thus optioneel gives
    // enabled only, verplicht gives both, and uit or absent gives neither.
    modules.cashManagementRequired = modus == VenquilKasbeheerModus::verplicht;
    return modules;
}

} // namespace venquil
