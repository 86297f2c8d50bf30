/*
 * Checks who may use a permission or open a navigation target, given an owner flag, a set of
 * permission flags and a role. Owner and admin get through without any flag; other roles need a
 * matching flag, unless the permission is absent or the target is open to everyone. Both larger
 * tests are tables that switch on one flag at a time, so a grant can be traced to that flag. Some
 * flags open more than their name suggests and some open less, and the tables fix both.
 */
#include "core/navigation/venquil_navigation_guard.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_navigation_guard_test {

namespace {
// Taking the flag as a pointer to member lets the tables below list flags as data. The result
// grants one thing only as long as a default PermissionSettings has its flags off.
PermissionSettings only(bool PermissionSettings::*flag) {
    PermissionSettings p;
    p.*flag = true;
    return p;
}
} // namespace

// Each passing call has just one reason to pass: the owner argument, the admin role or the absent
// permission. The last call has none of them and is refused, so being a manager grants nothing by
// itself.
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

// The expected value is part of each case because the refusals matter as much as the grants.
TEST(VenquilNavigationGuardTest, EachPermissionIsGrantedByItsFlags) {
    struct Case {
        VenquilPermission permission;
        bool PermissionSettings::*flag;
        bool expected;
    };
    // Grants are not symmetric. The X or the Z flag allows runCloseout, but the Z flag doesn't
    // allow runXReport. The tax flag allows manageProducts, but the products flag doesn't allow
    // manageTax. For manageSettings, canChangeSettings counts and canManageSettings does not.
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
    // The manager role and a false owner argument keep the two shortcuts out of play, so the flag
    // alone decides. A failure prints the permission as its number.
    for (const auto& c : cases)
        EXPECT_EQ(VenquilNavigationGuard::canAccessPermission(false, only(c.flag), c.permission,
                                                              VenquilUserRole::manager),
                  c.expected)
            << static_cast<int>(c.permission);
}

TEST(VenquilNavigationGuardTest, TargetsOpenForOwnerAndAdminAndByTheirFlagOtherwise) {
    using T = VenquilNavigationTarget;
    using F = bool PermissionSettings::*;
    struct Case {
        T target;
        std::vector<F> granting; // each flag alone opens the target; none: open to everyone
    };
    // The cash register and support targets have no flags and are open to everyone. Closing the
    // register lists two flags, and either is enough without the other. A new target needs its own
    // row here, as nothing in the loop notices one that is left out.
    const std::vector<Case> cases = {
        {T::kassa, {}},
        {T::rapportage, {&PermissionSettings::canOpenReports}},
        {T::kassaAfsluiting, {&PermissionSettings::canRunXReport, &PermissionSettings::canRunZReport}},
        {T::kasBeheer, {&PermissionSettings::canOpenReports}},
        {T::gebruikers, {&PermissionSettings::canManageUsers}},
        {T::klanten, {&PermissionSettings::canChangeSettings}},
        {T::facturen, {&PermissionSettings::canChangeSettings}},
        {T::artikelen, {&PermissionSettings::canManageArticles}},
        {T::groepen, {&PermissionSettings::canManageGroups}},
        {T::btw, {&PermissionSettings::canManageTax}},
        {T::schermIndeling, {&PermissionSettings::canManageScreenLayout}},
        {T::opties, {&PermissionSettings::canChangeSettings}},
        {T::instellingen, {&PermissionSettings::canChangeSettings}},
        {T::ondersteuning, {}},
        {T::printersEnApparaten, {&PermissionSettings::canManageDevices}},
    };
    const PermissionSettings none;
    for (const Case& c : cases) {
        const std::string name(valueName(c.target).toStdString());
        // The cashier role has no shortcut of its own, so this pass can only come from the owner
        // argument.
        EXPECT_TRUE(VenquilNavigationGuard::canAccess(true, none, VenquilUserRole::cashier, c.target))
            << name;
        EXPECT_TRUE(VenquilNavigationGuard::canAccess(false, none, VenquilUserRole::admin, c.target)) << name;
        // Both ordinary roles run through the same expectations, so a difference between cashier
        // and manager would fail here.
        for (const VenquilUserRole role : {VenquilUserRole::cashier, VenquilUserRole::manager}) {
            // Without flags, access must equal whether the list is empty: kassa has none and
            // opens, btw has one and stays shut.
            EXPECT_EQ(VenquilNavigationGuard::canAccess(false, none, role, c.target), c.granting.empty())
                << name;
            for (const F flag : c.granting)
                EXPECT_TRUE(VenquilNavigationGuard::canAccess(false, only(flag), role, c.target)) << name;
        }
    }
    // "cash_drawer.manage" is not what the cash page needs.
    EXPECT_FALSE(VenquilNavigationGuard::canAccess(false, only(&PermissionSettings::canManageCashDrawer),
                                                   VenquilUserRole::manager, T::kasBeheer));
    // The product pages need their own flag, not the general products one.
    EXPECT_FALSE(VenquilNavigationGuard::canAccess(false, only(&PermissionSettings::canManageProducts),
                                                   VenquilUserRole::manager, T::artikelen));
}

} // namespace venquil_navigation_guard_test
