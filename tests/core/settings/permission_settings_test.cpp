/*
 * Checks the ready-made permission sets and what a copy does to them. A table links the name of
 * each flag to its member, so both tests can walk through the flags in a loop and name the one
 * that fails.
 */
#include "core/settings/permission_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace venquil;

namespace permission_settings_test {

namespace {

// The pointer to member lets one entry read its flag from any PermissionSettings, as in
// full.*flag.
struct NamedFlag {
    std::string name;
    bool PermissionSettings::*flag;
};

// The 27 flags in declared order.
const std::vector<NamedFlag>& allFlags() {
    using P = PermissionSettings;
    // Built once, on the first call, and handed out by reference. A flag added to
    // PermissionSettings is tested just when it is also listed here, because the list is kept by
    // hand.
    static const std::vector<NamedFlag> flags = {
        {"canChangeSettings", &P::canChangeSettings},
        {"canManageSettings", &P::canManageSettings},
        {"canSell", &P::canSell},
        {"canOpenReports", &P::canOpenReports},
        {"canRunXReport", &P::canRunXReport},
        {"canRunZReport", &P::canRunZReport},
        {"canManageProducts", &P::canManageProducts},
        {"canManageUsers", &P::canManageUsers},
        {"canManageDevices", &P::canManageDevices},
        {"canManageCashDrawer", &P::canManageCashDrawer},
        {"canApplyDiscount", &P::canApplyDiscount},
        {"canSalesBreakage", &P::canSalesBreakage},
        {"canSalesRepresentation", &P::canSalesRepresentation},
        {"canSalesOwnUse", &P::canSalesOwnUse},
        {"canOpenCashDrawer", &P::canOpenCashDrawer},
        {"canManageArticles", &P::canManageArticles},
        {"canManageGroups", &P::canManageGroups},
        {"canManageCondiments", &P::canManageCondiments},
        {"canManagePopup", &P::canManagePopup},
        {"canManagePrintCategories", &P::canManagePrintCategories},
        {"canManageScreenLayout", &P::canManageScreenLayout},
        {"canManageTax", &P::canManageTax},
        {"canManagePriceLevels", &P::canManagePriceLevels},
        {"canSwitchPriceList", &P::canSwitchPriceList},
        {"canCorrectReceipt", &P::canCorrectReceipt},
        {"canRefund", &P::canRefund},
        {"canReportStock", &P::canReportStock},
    };
    return flags;
}

} // namespace

TEST(PermissionSettings, FixedSets) {
    const PermissionSettings full = PermissionSettings::full();
    const PermissionSettings cashier = PermissionSettings::basicCashier();
    const PermissionSettings none;
    // Guards the length of the table above, so an entry that drops out does not silently go
    // untested.
    ASSERT_EQ(allFlags().size(), 27u);
    for (const auto& [name, flag] : allFlags()) {
        // The full set grants everything except canCorrectReceipt.
        EXPECT_EQ(full.*flag, name != "canCorrectReceipt") << name;
        // The cashier gets exactly two flags, canSell and canRefund; the loop also proves that the
        // others are off.
        EXPECT_EQ(cashier.*flag, name == "canSell" || name == "canRefund") << name;
        // A default-constructed object grants nothing.
        EXPECT_FALSE(none.*flag) << name;
    }
}

TEST(PermissionSettings, CopyNeverKeepsManageSettings) {
    struct Case {
        const char* name;
        std::optional<bool> canChangeSettings;
        bool expectedChange;
    };
    // Each case starts from the full set, where canChangeSettings is already true.
    const std::vector<Case> cases = {
        {"absent keeps the present value", std::nullopt, true},
        {"false clears it", false, false},
        {"true sets it", true, true},
    };
    for (const auto& c : cases) {
        const PermissionSettings copy = PermissionSettings::full().copyWith(c.canChangeSettings);
        EXPECT_EQ(copy.canChangeSettings, c.expectedChange) << c.name;
        // The full set does have canManageSettings, so a copy drops it even when no argument is
        // given. Code that copies a set cannot count on it afterwards.
        EXPECT_FALSE(copy.canManageSettings) << c.name;
        // Apart from those two, every flag must come through the copy unchanged, including
        // canCorrectReceipt, which is off.
        for (const auto& [name, flag] : allFlags()) {
            if (name != "canChangeSettings" && name != "canManageSettings") {
                EXPECT_EQ(copy.*flag, PermissionSettings::full().*flag) << c.name << " " << name;
            }
        }
    }
    // The cashier starts without this flag, so this shows that true really switches it on; in the
    // case above it was on already.
    EXPECT_TRUE(PermissionSettings::basicCashier().copyWith(true).canChangeSettings);
}

} // namespace permission_settings_test
