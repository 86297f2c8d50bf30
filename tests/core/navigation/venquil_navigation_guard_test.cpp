#include "core/navigation/venquil_navigation_guard.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_navigation_guard_test {

namespace {
PermissionSettings only(bool PermissionSettings::*flag) {
    PermissionSettings p;
    p.*flag = true;
    return p;
}
} // namespace

TEST(VenquilNavigationGuardTest, OwnerAdminAndNoPermissionAlwaysPass) {
    const PermissionSettings none;
    EXPECT_TRUE(VenquilNavigationGuard::canAccessPermission(true, none, VenquilPermission::runZReport,
                                                            VenquilUserRole::cashier));
    EXPECT_TRUE(VenquilNavigationGuard::canAccessPermission(false, none, VenquilPermission::manageUsers,
                                                            VenquilUserRole::admin));
    EXPECT_TRUE(
        VenquilNavigationGuard::canAccessPermission(false, none, std::nullopt, VenquilUserRole::cashier));
    EXPECT_FALSE(VenquilNavigationGuard::canAccessPermission(false, none, VenquilPermission::refund,
                                                             VenquilUserRole::manager));
}

TEST(VenquilNavigationGuardTest, EachPermissionIsGrantedByItsFlags) {
    struct Case {
        VenquilPermission permission;
        bool PermissionSettings::*flag;
        bool expected;
    };
    const std::vector<Case> cases = {
        {VenquilPermission::openReports, &PermissionSettings::canOpenReports, true},
        {VenquilPermission::runCloseout, &PermissionSettings::canRunXReport, true},
        {VenquilPermission::runCloseout, &PermissionSettings::canRunZReport, true},
        {VenquilPermission::runXReport, &PermissionSettings::canRunZReport, false},
        {VenquilPermission::manageProducts, &PermissionSettings::canManageTax, true},
        {VenquilPermission::manageProducts, &PermissionSettings::canManagePriceLevels, true},
        {VenquilPermission::manageProducts, &PermissionSettings::canManageUsers, false},
        {VenquilPermission::manageTax, &PermissionSettings::canManageProducts, false},
        {VenquilPermission::manageSettings, &PermissionSettings::canChangeSettings, true},
        {VenquilPermission::manageOptions, &PermissionSettings::canChangeSettings, true},
        {VenquilPermission::manageSettings, &PermissionSettings::canManageSettings, false},
        {VenquilPermission::manageDevices, &PermissionSettings::canManageDevices, true},
        {VenquilPermission::salesBreakage, &PermissionSettings::canSalesBreakage, true},
        {VenquilPermission::correctReceipt, &PermissionSettings::canCorrectReceipt, true},
        {VenquilPermission::refund, &PermissionSettings::canRefund, true},
        {VenquilPermission::reportStock, &PermissionSettings::canReportStock, true},
        {VenquilPermission::switchPriceList, &PermissionSettings::canSwitchPriceList, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VenquilNavigationGuard::canAccessPermission(false, only(c.flag), c.permission,
                                                              VenquilUserRole::manager),
                  c.expected)
            << static_cast<int>(c.permission);
}

} // namespace venquil_navigation_guard_test
