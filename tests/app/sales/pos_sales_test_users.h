#pragma once

// Signed-in users for the sales page's tests that the example shop does not have.

#include "core/settings/venquil_settings_sources.h"

namespace venquil::pos_sales_test_users {

// A cashier whose role has only "sales.basic" (a role key without a stored row falls back on that set).
inline VenquilUserContext salesOnlyCashier() {
    VenquilUserContext user;
    user.userId = QStringLiteral("kassa-basis");
    user.role = VenquilUserRole::cashier;
    user.displayName = QStringLiteral("Basis");
    user.roleKey = QStringLiteral("alleen-verkoop");
    return user;
}

// An administrator: every permission.
inline VenquilUserContext administrator() {
    VenquilUserContext user;
    user.userId = QStringLiteral("admin-1");
    user.role = VenquilUserRole::admin;
    user.displayName = QStringLiteral("Beheer");
    return user;
}

} // namespace venquil::pos_sales_test_users
