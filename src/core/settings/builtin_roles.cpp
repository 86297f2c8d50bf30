/*
 * Hands out the built-in roles and their permission codes from function-local statics, each built
 * on its first use and returned by reference, with the role list copying its codes from the same
 * lists that serve the fallback.
 */
#include "core/settings/builtin_roles.h"

namespace venquil {

const QStringList& BuiltinRoles::managerCodes() {
    static const QStringList codes{
        QStringLiteral("sales.all"),          QStringLiteral("refunds.all"),
        QStringLiteral("discount.apply"),     QStringLiteral("reports.view"),
        QStringLiteral("reports.x_report"),   QStringLiteral("reports.z_report"),
        QStringLiteral("products.manage"),    QStringLiteral("users.manage"),
        QStringLiteral("settings.manage"),    QStringLiteral("devices.manage"),
        QStringLiteral("cash_drawer.manage"), QStringLiteral("cash_drawer.open"),
        QStringLiteral("support.access"),     QStringLiteral("sales.switch_price_list"),
    };
    return codes;
}

const QStringList& BuiltinRoles::cashierCodes() {
    static const QStringList codes{QStringLiteral("sales.basic")};
    return codes;
}

const QStringList& BuiltinRoles::basicCashierCodes() {
    static const QStringList codes{QStringLiteral("sales.basic"), QStringLiteral("refunds.all")};
    return codes;
}

// The nested calls build the code lists first. Each entry holds its own copy, so a code added to
// the manager list reaches both this list and fallbackCodes().
const std::vector<BuiltinRole>& BuiltinRoles::all() {
    static const std::vector<BuiltinRole> roles{
        {QString::fromLatin1(kManagerKey), QStringLiteral("Manager"), managerCodes(), 0},
        {QString::fromLatin1(kCashierKey), QStringLiteral("Kassier"), cashierCodes(), 10},
    };
    return roles;
}

// The match is exact and case-sensitive: "Manager" or " manager" gets the cashier codes, so the
// key has to arrive trimmed.
const QStringList& BuiltinRoles::fallbackCodes(const QString& roleKey) {
    return roleKey == QLatin1String(kManagerKey) ? managerCodes() : cashierCodes();
}

} // namespace venquil
