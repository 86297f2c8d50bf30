#pragma once

// What the signed-in user may do: 27 flags, set from the permission codes of the user's role.

#include <optional>

namespace venquil {

struct PermissionSettings {
    bool canChangeSettings = false;
    bool canManageSettings = false;
    bool canSell = false;
    bool canOpenReports = false;
    bool canRunXReport = false;
    bool canRunZReport = false;
    bool canManageProducts = false;
    bool canManageUsers = false;
    bool canManageDevices = false;
    bool canManageCashDrawer = false;
    bool canApplyDiscount = false;
    bool canSalesBreakage = false;
    bool canSalesRepresentation = false;
    bool canSalesOwnUse = false;
    bool canOpenCashDrawer = false;
    bool canManageArticles = false;
    bool canManageGroups = false;
    bool canManageCondiments = false;
    bool canManagePopup = false;
    bool canManagePrintCategories = false;
    bool canManageScreenLayout = false;
    bool canManageTax = false;
    bool canManagePriceLevels = false;
    bool canSwitchPriceList = false;
    bool canCorrectReceipt = false;
    bool canRefund = false;
    bool canReportStock = false;

    // Every flag but canCorrectReceipt: administrators, the system owner, and managers without a role store.
    static PermissionSettings full();
    // Only canSell and canRefund: cashiers without a role store.
    static PermissionSettings basicCashier();

    // A copy that can never manage settings: canManageSettings is always false afterwards; canChangeSettings
    // takes the given value or keeps the present one; every other flag is kept.
    PermissionSettings copyWith(std::optional<bool> canChangeSettings = std::nullopt) const;

    bool operator==(const PermissionSettings&) const = default;
};

} // namespace venquil
