/*
 * Lists the two user tables, each with its registration number and its table description.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/users_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> usersSchemaTables() {
    return {
        {44, &localUsersTable()},
        {60, &localPosRolesTable()},
    };
}

} // namespace venquil::schema
