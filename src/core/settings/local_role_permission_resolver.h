#pragma once

#include "core/settings/permission_settings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace venquil {

class AppDatabase;
struct VenquilUserContext;

// Turns a user's role into the 27 permission flags, from the permission codes of the role's row in
// `local_pos_roles`. Synchronous; call inside a database job. Keeps nothing between calls.
//
// Fails closed: a role row that is inactive or whose codes cannot be read, and a database error, give
// the basic cashier set. Only a role key without any row falls back on the built-in codes ("manager":
// the manager codes; any other key: "sales.basic"), so a fresh register works before its roles exist.
class LocalRolePermissionResolver {
public:
    explicit LocalRolePermissionResolver(AppDatabase& database) : _database(database) {}

    // Administrators and the system owner get the full set without a read; everyone else the flags of
    // their role key (the trimmed roleKey when given, else the name of the role).
    PermissionSettings resolveSettings(const VenquilUserContext& context);
    std::set<QString> resolvePermissionCodes(const QString& roleKey);
    // The role's trimmed name, active or not; nothing for no row, a blank name or any error.
    std::optional<QString> rolNaam(const QString& roleKey);

    // The codes of a JSON array of texts; nothing when the text is not such an array.
    static std::optional<std::set<QString>> parsePermissions(const QString& json);
    // A compact JSON array of the codes in the given order: ["sales.all","refunds.all"].
    static QString encodePermissions(const QStringList& codes);
    static PermissionSettings codesToSettings(const std::set<QString>& codes);
    static std::set<QString> builtinCodesFallback(const QString& roleKey);
    static std::set<QString> basicCashierCodes();

private:
    AppDatabase& _database;
};

} // namespace venquil
