#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace venquil {

// The roles every register has, and the code sets the resolver falls back on when a role has no row.
struct BuiltinRole {
    QString id;
    QString name;
    QStringList permissionCodes; // in this order when the role is first written
    qint64 sortOrder = 0;
};

class BuiltinRoles {
public:
    BuiltinRoles() = delete;

    static constexpr const char* kManagerKey = "manager";
    static constexpr const char* kCashierKey = "cashier";
    static constexpr const char* kRefundsCode = "refunds.all";

    // "manager" ("Manager", 14 codes, sort order 0), then "cashier" ("Kassier", "sales.basic", 10).
    static const std::vector<BuiltinRole>& all();
    static const QStringList& managerCodes();
    static const QStringList& cashierCodes();
    // The codes of the basic cashier set ("sales.basic", "refunds.all"): what a user gets when the role
    // cannot be trusted (inactive, unreadable, unreadable database).
    static const QStringList& basicCashierCodes();
    // The manager codes for exactly "manager"; "sales.basic" for every other key.
    static const QStringList& fallbackCodes(const QString& roleKey);
};

} // namespace venquil
