/*
 * Decides from a user's role and permission flags whether an action or a page is open to them.
 * Both checks first let the system owner and admins through, then map the request to one or more
 * flags. They hold no state and do not call each other, so a rule that exists in both, such as the
 * one for closing the till, has to be changed in both places.
 */
#include "core/navigation/venquil_navigation_guard.h"

namespace venquil {

bool VenquilNavigationGuard::canAccessPermission(bool isSystemOwner, const PermissionSettings& p,
                                                 std::optional<VenquilPermission> permission,
                                                 VenquilUserRole role) {
    // The test for an absent permission must come before the switch, which dereferences it.
    if (isSystemOwner || role == VenquilUserRole::admin || !permission)
        return true;
    using P = VenquilPermission;
    switch (*permission) {
    case P::openReports:
        return p.canOpenReports;
    case P::runCloseout:
        // Either report right is enough to enter the closeout; the two cases below then separate
        // the X report from the Z report.
        return p.canRunXReport || p.canRunZReport;
    case P::runXReport:
        return p.canRunXReport;
    case P::runZReport:
        return p.canRunZReport;
    case P::manageUsers:
        return p.canManageUsers;
    case P::manageProducts:
        // The umbrella right for product management: any one of these nine flags grants it. A user
        // with just canManageTax passes manageProducts and manageTax, but not manageArticles.
        return p.canManageProducts || p.canManageArticles || p.canManageGroups || p.canManageCondiments ||
               p.canManagePopup || p.canManagePrintCategories || p.canManageScreenLayout || p.canManageTax ||
               p.canManagePriceLevels;
    case P::manageArticles:
        return p.canManageArticles;
    case P::manageGroups:
        return p.canManageGroups;
    case P::manageTax:
        return p.canManageTax;
    case P::manageScreenLayout:
        return p.canManageScreenLayout;
    // Settings and options share one flag, so neither can be granted without the other.
    case P::manageSettings:
    case P::manageOptions:
        return p.canChangeSettings;
    case P::manageDevices:
        return p.canManageDevices;
    case P::salesRepresentation:
        return p.canSalesRepresentation;
    case P::salesOwnUse:
        return p.canSalesOwnUse;
    case P::salesBreakage:
        return p.canSalesBreakage;
    case P::applyDiscount:
        return p.canApplyDiscount;
    case P::openCashDrawer:
        return p.canOpenCashDrawer;
    case P::manageCondiments:
        return p.canManageCondiments;
    case P::managePopup:
        return p.canManagePopup;
    case P::managePrintCategories:
        return p.canManagePrintCategories;
    case P::managePriceLevels:
        return p.canManagePriceLevels;
    case P::switchPriceList:
        return p.canSwitchPriceList;
    case P::correctReceipt:
        return p.canCorrectReceipt;
    case P::refund:
        return p.canRefund;
    case P::reportStock:
        return p.canReportStock;
    }
    // Each enumerator returns above, so this is reached only by a value outside the enum, which is
    // refused. Without a default label, compilers can warn when a new permission has no case.
    return false;
}

// Same shortcuts as the permission check, except that a target is a plain value, so there is no
// "nothing asked" case.
bool VenquilNavigationGuard::canAccess(bool isSystemOwner, const PermissionSettings& p, VenquilUserRole role,
                                       VenquilNavigationTarget target) {
    if (isSystemOwner || role == VenquilUserRole::admin)
        return true;
    using T = VenquilNavigationTarget;
    switch (target) {
    case T::kassa:
    case T::ondersteuning:
        return true;
    // Cash management opens with the reports right; it has no flag of its own here.
    case T::rapportage:
    case T::kasBeheer:
        return p.canOpenReports;
    case T::kassaAfsluiting:
        return p.canRunXReport || p.canRunZReport;
    case T::gebruikers:
        return p.canManageUsers;
    // Customers, invoices, options and settings open or close together, as all four depend on the
    // one settings flag.
    case T::klanten:
    case T::facturen:
    case T::opties:
    case T::instellingen:
        return p.canChangeSettings;
    case T::artikelen:
        return p.canManageArticles;
    case T::groepen:
        return p.canManageGroups;
    case T::btw:
        return p.canManageTax;
    case T::schermIndeling:
        return p.canManageScreenLayout;
    case T::printersEnApparaten:
        return p.canManageDevices;
    }
    // Refuses a value that matches no target, as in the permission check.
    return false;
}

} // namespace venquil
