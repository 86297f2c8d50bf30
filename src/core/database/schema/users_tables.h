#pragma once

#include "core/database/table.h"

namespace venquil::schema {

// An operator who can sign in on this register. `role` is a role key: the id of a `local_pos_roles` row
// ("manager", "cashier", a back-office role) or "admin". An empty `pinCode` means no PIN is set.
struct LocalUser {
    QString id;
    QString tenantId;
    std::optional<QString> locationId; // null: every location of the tenant
    QString displayName;
    QString loginCode;
    QString pinCode;
    QString role;
    QString permissionsJson; // kept with the user; permissions come from the role
    bool isActive = false;
    qint64 recordNr = 0; // the portal's record number; 0 when not set
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const LocalUser&) const = default;
};
using LocalUsersCompanion = db::Companion<LocalUser>;
const db::Table<LocalUser>& localUsersTable();

// A named set of permission codes; its id is the role key users carry.
struct LocalPosRole {
    QString id;
    QString tenantId;
    std::optional<QString> locationId; // null: a role of the whole tenant
    QString name;
    std::optional<QString> description;
    QString permissionsJson; // JSON array of permission code texts
    bool isActive = false;
    bool isBuiltin = false;
    qint64 sortOrder = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> updatedBy;
    QString source = QStringLiteral("local");
    QString syncStatus = QStringLiteral("pending");
    bool operator==(const LocalPosRole&) const = default;
};
using LocalPosRolesCompanion = db::Companion<LocalPosRole>;
const db::Table<LocalPosRole>& localPosRolesTable();

// Name of the unique index on (tenant_id, ifnull(location_id, ''), login_code) of `local_users`.
inline constexpr const char* kLocalUsersLoginUniqueIndex = "idx_local_users_login_unique";

// Creates idx_local_users_login_unique when it is missing: within one tenant and one location (no
// location counting as '') no two users share a login code, the empty code included.
void ensureLocalUsersIndexes(sql::Connection& connection);

} // namespace venquil::schema
