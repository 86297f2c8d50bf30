/*
 * Exercises the resolver that merges a device patch, a location patch, optional permissions and
 * the user context into one settings object. Each test varies one of these inputs and reads the
 * matching part of the result. Permissions depend on both the role and whether a user is signed
 * in, modules follow the cash management mode, and unset patch values end in defaults.
 */
#include "core/settings/venquil_settings_resolver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace venquil_settings_resolver_test {

namespace {

// Builds a context with a fixed display name. Passing nullopt or a blank userId is how the cases
// below express that nobody is signed in, whatever the role says.
VenquilUserContext userContext(VenquilUserRole role, std::optional<QString> userId,
                               bool isSystemOwner = false) {
    VenquilUserContext context;
    context.role = role;
    context.userId = std::move(userId);
    context.displayName = QStringLiteral("Sanne");
    context.isSystemOwner = isSystemOwner;
    return context;
}

// Takes its argument by value, so the caller's set is untouched. It describes the expected result
// when no user is signed in: selling rights and the like stay, both settings flags go.
PermissionSettings withoutSettingsFlags(PermissionSettings p) {
    p.canChangeSettings = false;
    p.canManageSettings = false;
    return p;
}

// A set that matches no role preset, so a result equal to it can only have come from the given
// flags.
PermissionSettings stockOnly() {
    PermissionSettings p;
    p.canSell = true;
    p.canReportStock = true;
    return p;
}

} // namespace

TEST(VenquilSettingsResolver, PermissionsPerRoleAndContext) {
    struct Case {
        const char* name;
        std::optional<PermissionSettings> given;
        VenquilUserContext context;
        PermissionSettings expected;
    };
    // Two steps show in these rows. First the base set is picked: the given flags if present,
    // otherwise the preset of the role, full for manager and admin. Then a missing or blank user
    // id strips the settings flags, even from a given full set. The cashier "u2" keeps the full
    // set, because the role does not limit given flags.
    const std::vector<Case> cases = {
        {"manager without role store", std::nullopt, userContext(VenquilUserRole::manager, "u1"),
         PermissionSettings::full()},
        {"admin without role store", std::nullopt, userContext(VenquilUserRole::admin, "u1"),
         PermissionSettings::full()},
        {"cashier without role store", std::nullopt, userContext(VenquilUserRole::cashier, "u1"),
         PermissionSettings::basicCashier()},
        {"admin with blank user id", std::nullopt, userContext(VenquilUserRole::admin, "  "),
         withoutSettingsFlags(PermissionSettings::full())},
        {"manager nobody signed in", std::nullopt, userContext(VenquilUserRole::manager, std::nullopt),
         withoutSettingsFlags(PermissionSettings::full())},
        {"signed-out context", std::nullopt, VenquilUserContext::signedOut(),
         PermissionSettings::basicCashier()},
        {"given flags win over the role", stockOnly(), userContext(VenquilUserRole::manager, "u1"),
         stockOnly()},
        {"given full set for a cashier", PermissionSettings::full(),
         userContext(VenquilUserRole::cashier, "u2"), PermissionSettings::full()},
        {"given flags, nobody signed in", PermissionSettings::full(),
         userContext(VenquilUserRole::admin, std::nullopt), withoutSettingsFlags(PermissionSettings::full())},
    };
    // A role that may not change settings never keeps the manage flag either.
    PermissionSettings manageOnly;
    // The user "u3" is signed in, so it is not the sign-in rule that removes the manage flag here;
    // canSell has to survive to show that nothing else is cleared.
    manageOnly.canManageSettings = true;
    manageOnly.canSell = true;
    PermissionSettings manageOnlyExpected;
    manageOnlyExpected.canSell = true;

    const VenquilSettingsResolver resolver;
    for (const auto& c : cases) {
        const VenquilSettings settings = resolver.resolveFromSnapshots(
            DeviceSettingsPatch{}, defaultSystemLocationSettingsPatchFromEnvironment(), c.given, c.context);
        EXPECT_EQ(settings.permissions, c.expected) << c.name;
    }
    EXPECT_EQ(resolver
                  .resolveFromSnapshots(DeviceSettingsPatch{}, {}, manageOnly,
                                        userContext(VenquilUserRole::cashier, "u3"))
                  .permissions,
              manageOnlyExpected);
}

TEST(VenquilSettingsResolver, ModulesFollowCashManagementMode) {
    struct Case {
        std::optional<VenquilKasbeheerModus> modus;
        bool enabled;
        bool required;
    };
    // The mode is split into two flags: optioneel enables without requiring, verplicht does both.
    // An absent mode counts as uit.
    const std::vector<Case> cases = {
        {std::nullopt, false, false},
        {VenquilKasbeheerModus::uit, false, false},
        {VenquilKasbeheerModus::optioneel, true, false},
        {VenquilKasbeheerModus::verplicht, true, true},
    };
    for (const auto& c : cases) {
        SystemLocationSettingsPatch location;
        location.kasbeheerModus = c.modus;
        const ModuleSettings modules =
            VenquilSettingsResolver()
                .resolveFromSnapshots({}, location, std::nullopt, VenquilUserContext::signedOut())
                .modules;
        // Used only to label a failing case; -1 stands for the absent mode.
        const int index = c.modus ? static_cast<int>(*c.modus) : -1;
        EXPECT_EQ(modules.cashManagementEnabled, c.enabled) << index;
        EXPECT_EQ(modules.cashManagementRequired, c.required) << index;
        // The other modules stay on for every mode, so cash management is the only part this input
        // changes.
        EXPECT_TRUE(modules.tablesEnabled && modules.parkedOrdersEnabled && modules.customersEnabled &&
                    modules.invoicesEnabled && modules.depositsEnabled)
            << index;
    }
}

TEST(VenquilSettingsResolver, ReportingDeviceAndFixedParts) {
    SystemLocationSettingsPatch location;
    location.dagStartUur = 5;
    DeviceSettingsPatch device;
    device.deviceType = QStringLiteral("kds");
    // Values from both patches must arrive in the result, while the fields left unset in them stay
    // nullopt.
    const VenquilSettings settings = VenquilSettingsResolver().resolveFromSnapshots(
        device, location, std::nullopt, userContext(VenquilUserRole::manager, "u1"));
    EXPECT_EQ(settings.reporting.dagStartUur, 5);
    EXPECT_EQ(settings.reporting.orderNumberStartValue, std::nullopt);
    EXPECT_EQ(settings.device.deviceType, "kds");
    EXPECT_EQ(settings.device.deviceSubType, std::nullopt);
    EXPECT_TRUE(settings.pinIntegrationEnabled);
    EXPECT_EQ(settings.checkout, CheckoutSettings{});
    EXPECT_EQ(settings.ui, UiSettings{});

    // Adds to the location used above, but the device patch is now empty, so the device type goes
    // back to "pos" instead of remembering "kds".
    location = location.copyWith({.orderNumberStartValue = 100});
    const VenquilSettings numbered = VenquilSettingsResolver().resolveFromSnapshots(
        DeviceSettingsPatch{}, location, std::nullopt, VenquilUserContext::signedOut());
    EXPECT_EQ(numbered.reporting.orderNumberStartValue, 100);
    EXPECT_EQ(numbered.device.deviceType, "pos");

    // With no location values at all the day start resolves to 0, not to an absent value.
    const VenquilSettings unset = VenquilSettingsResolver().resolveFromSnapshots(
        DeviceSettingsPatch{}, {}, std::nullopt, VenquilUserContext::signedOut());
    EXPECT_EQ(unset.reporting.dagStartUur, 0);
}

} // namespace venquil_settings_resolver_test
