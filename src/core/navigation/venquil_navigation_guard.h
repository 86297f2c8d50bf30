#pragma once

#include "core/navigation/venquil_navigation_target.h"
#include "core/settings/permission_settings.h"
#include "core/settings/venquil_settings_enums.h"

#include <optional>

namespace venquil {

// The permissions that screens ask about.
enum class VenquilPermission {
    openReports,
    runCloseout,
    runXReport,
    runZReport,
    manageUsers,
    manageProducts,
    manageArticles,
    manageGroups,
    manageTax,
    manageScreenLayout,
    manageSettings,
    manageDevices,
    manageOptions,
    salesRepresentation,
    salesOwnUse,
    salesBreakage,
    applyDiscount,
    openCashDrawer,
    manageCondiments,
    managePopup,
    managePrintCategories,
    managePriceLevels,
    switchPriceList,
    correctReceipt,
    refund,
    reportStock,
};

class VenquilNavigationGuard {
public:
    // True for the system owner, for the role admin and when no permission is asked; otherwise the flag
    // (or flags) that stand for the permission.
    static bool canAccessPermission(bool isSystemOwner, const PermissionSettings& permissions,
                                    std::optional<VenquilPermission> permission, VenquilUserRole role);

    // Whether the user may open the target: always for the system owner and the role admin; cashiers and
    // managers by the flag the target needs (the till itself and the support page need none).
    static bool canAccess(bool isSystemOwner, const PermissionSettings& permissions, VenquilUserRole role,
                          VenquilNavigationTarget target);
};

} // namespace venquil
