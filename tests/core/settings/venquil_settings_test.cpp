/*
 * Covers the plain settings structs: their default values and their copyWith methods. Copies
 * replace what is passed and keep the rest, which lets layers of settings be applied one after
 * another without losing earlier choices.
 */
#include "core/settings/venquil_settings.h"
#include "core/settings/venquil_settings_sources.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_settings_test {

TEST(VenquilSettings, FixedDefaults) {
    const CheckoutSettings checkout;
    EXPECT_TRUE(checkout.quickCashEnabled && checkout.cashRoundingEnabled && checkout.splitPaymentEnabled &&
                checkout.partialPaymentEnabled && checkout.discountsEnabled &&
                checkout.changeCalculationEnabled);
    EXPECT_EQ(checkout.minimumCardAmountCents, 0);
    EXPECT_TRUE(UiSettings{}.touchLayoutEnabled);
    EXPECT_EQ(DeviceSettings{}.deviceType, "pos");
    EXPECT_EQ(ReportingSettings{}.dagStartUur, 0);

    // The signed-out context has a real role, cashier, so absence of a user shows in userId and
    // not in the role.
    const VenquilUserContext signedOut = VenquilUserContext::signedOut();
    EXPECT_EQ(signedOut.role, VenquilUserRole::cashier);
    EXPECT_EQ(signedOut.displayName, "Niet aangemeld");
    EXPECT_EQ(signedOut.userId, std::nullopt);
    EXPECT_FALSE(signedOut.isSystemOwner);
}

TEST(VenquilSettings, CopyOperationsKeepAbsentValues) {
    ReportingSettings reporting;
    reporting.dagStartUur = 4;
    reporting.orderNumberStartValue = 50;
    EXPECT_EQ(reporting.copyWith().dagStartUur, 4);
    EXPECT_EQ(reporting.copyWith(6).dagStartUur, 6);
    EXPECT_EQ(reporting.copyWith(6).orderNumberStartValue, 50);
    // The arguments are positional, so nullopt fills the first place to reach the second; it means
    // "keep", not "clear".
    EXPECT_EQ(reporting.copyWith(std::nullopt, 7).orderNumberStartValue, 7);

    ModuleSettings modules;
    modules.tablesEnabled = false;
    const ModuleSettings copied = modules.copyWith(true, true);
    EXPECT_TRUE(copied.cashManagementRequired);
    EXPECT_TRUE(copied.cashManagementEnabled);
    EXPECT_FALSE(copied.tablesEnabled);
    // The first parameter is not cashManagementEnabled: passing false there leaves that flag true.
    // Mind the order, since both parameters take a bool.
    EXPECT_EQ(copied.copyWith(false).cashManagementEnabled, true);

    DeviceSettings device;
    device.deviceSubType = QStringLiteral("x");
    EXPECT_EQ(device.copyWith("kiosk").deviceType, "kiosk");
    EXPECT_EQ(device.copyWith("kiosk").deviceSubType, "x");
    EXPECT_EQ(device.copyWith("kiosk", QStringLiteral("y")).deviceSubType, "y");

    DeviceSettingsPatch patch;
    patch.deviceSubType = QStringLiteral("x");
    // A patch copy keeps the subtype too, although its fields may be absent.
    EXPECT_EQ(patch.copyWith("kds"), (DeviceSettingsPatch{"kds", QStringLiteral("x")}));

    VenquilSettings settings;
    const VenquilSettings changed = settings.copyWith({.pinIntegrationEnabled = false});
    EXPECT_FALSE(changed.pinIntegrationEnabled);
    EXPECT_EQ(changed.copyWith({}), changed);
}

TEST(SystemLocationSettingsPatch, CopyReplacesGivenKeysOnly) {
    // The environment defaults set nothing, so they equal an empty patch.
    const SystemLocationSettingsPatch empty = defaultSystemLocationSettingsPatchFromEnvironment();
    EXPECT_EQ(empty, SystemLocationSettingsPatch{});
    EXPECT_EQ(empty.posLoginMode, std::nullopt);
    EXPECT_EQ(empty.posTableTileFields, std::nullopt);

    const SystemLocationSettingsPatch first = empty.copyWith({
        .buzzerMode = VenquilBuzzerMode::everyOrder,
        .buzzerRoleKeys = QStringList{"bar"},
        .kasbeheerModus = VenquilKasbeheerModus::verplicht,
    });
    // Second copy on top of the first: buzzerMode is overwritten, while the role keys and
    // kasbeheerModus come through from the first.
    const SystemLocationSettingsPatch second = first.copyWith({
        .posTableTileFields = std::vector<PosTableTileField>{},
        .buzzerMode = VenquilBuzzerMode::off,
    });
    EXPECT_EQ(second.buzzerMode, VenquilBuzzerMode::off);
    EXPECT_EQ(second.buzzerRoleKeys, QStringList{"bar"});
    EXPECT_EQ(second.kasbeheerModus, VenquilKasbeheerModus::verplicht);
    // An empty field list is a given value and must stay distinct from nullopt, which would mean
    // that no choice was made.
    EXPECT_EQ(second.posTableTileFields, std::vector<PosTableTileField>{});
    EXPECT_EQ(second.copyWith({}), second);
}

} // namespace venquil_settings_test
