/*
 * Builds the fixed permission sets and a restricted copy, each starting from a struct whose flags
 * are false unless set.
 */
#include "core/settings/permission_settings.h"

namespace venquil {

// Each right is granted by name. A flag newly added to the struct stays denied here until it gets
// its own line.
PermissionSettings PermissionSettings::full() {
    PermissionSettings p;
    p.canChangeSettings = true;
    p.canManageSettings = true;
    p.canSell = true;
    p.canOpenReports = true;
    p.canRunXReport = true;
    p.canRunZReport = true;
    p.canManageProducts = true;
    p.canManageUsers = true;
    p.canManageDevices = true;
    p.canManageCashDrawer = true;
    p.canApplyDiscount = true;
    p.canSalesBreakage = true;
    p.canSalesRepresentation = true;
    p.canSalesOwnUse = true;
    p.canOpenCashDrawer = true;
    p.canManageArticles = true;
    p.canManageGroups = true;
    p.canManageCondiments = true;
    p.canManagePopup = true;
    p.canManagePrintCategories = true;
    p.canManageScreenLayout = true;
    p.canManageTax = true;
    p.canManagePriceLevels = true;
    p.canSwitchPriceList = true;
    // Off even in the full set; the role resolver grants it through "sales.correct_receipt".
    p.canCorrectReceipt = false;
    p.canRefund = true;
    p.canReportStock = true;
    return p;
}

PermissionSettings PermissionSettings::basicCashier() {
    PermissionSettings p;
    p.canSell = true;
    p.canRefund = true;
    return p;
}

// Even without an argument this is no plain copy: full().copyWith() differs from full() because
// canManageSettings is cleared.
PermissionSettings PermissionSettings::copyWith(std::optional<bool> canChangeSettings) const {
    PermissionSettings copy = *this;
    if (canChangeSettings)
        copy.canChangeSettings = *canChangeSettings;
    copy.canManageSettings = false;
    return copy;
}

} // namespace venquil
