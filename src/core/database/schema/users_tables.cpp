/*
 * Describes how the user and role structs map to their SQLite tables, and creates the unique login
 * index. Each description is built on the first call and then shared by reference. The index is
 * written as plain SQL with its own spelling of table and columns, so a rename in the column list
 * has to be repeated there.
 */
#include "core/database/schema/users_tables.h"

namespace venquil::schema {

using db::col;

const db::Table<LocalUser>& localUsersTable() {
    using R = LocalUser;
    // A function-local static keeps one address until the process ends, which the schema registry
    // needs because it stores a pointer to this table.
    static const db::Table<R> table("localUsers", "local_users", "LocalUser",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("displayName", &R::displayName),
                                        col("loginCode", &R::loginCode),
                                        col("pinCode", &R::pinCode),
                                        col("role", &R::role),
                                        col("permissionsJson", &R::permissionsJson),
                                        col("isActive", &R::isActive),
                                        col("recordNr", &R::recordNr, {.defaultSql = "0"}),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

const db::Table<LocalPosRole>& localPosRolesTable() {
    using R = LocalPosRole;
    // Each defaultSql is SQL text, so a string default carries its own single quotes: 'local' is a
    // literal, while 0 stands bare. The defaults given here agree with the struct's initial
    // values, so change both together.
    static const db::Table<R> table("localPosRoles", "local_pos_roles", "LocalPosRole",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("description", &R::description),
                                        col("permissionsJson", &R::permissionsJson),
                                        col("isActive", &R::isActive),
                                        col("isBuiltin", &R::isBuiltin, {.defaultSql = "0"}),
                                        col("sortOrder", &R::sortOrder, {.defaultSql = "0"}),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("updatedBy", &R::updatedBy),
                                        col("source", &R::source, {.defaultSql = "'local'"}),
                                        col("syncStatus", &R::syncStatus, {.defaultSql = "'pending'"}),
                                    },
                                    {"id"});
    return table;
}

void ensureLocalUsersIndexes(sql::Connection& connection) {
    // SQLite treats NULLs in a unique index as different from each other, so without ifnull two
    // tenant-wide users could both hold code 12; with it both become (tenant, '', 12) and the
    // second is refused. Creation throws SqlError if stored rows already clash, and IF NOT EXISTS
    // keeps an index of this name even when its definition differs.
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS \"idx_local_users_login_unique\" ON \"local_users\" "
        "(\"tenant_id\", ifnull(\"location_id\", ''), \"login_code\")");
}

} // namespace venquil::schema
