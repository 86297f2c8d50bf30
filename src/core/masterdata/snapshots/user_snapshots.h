#pragma once

// Snapshots of operators and their roles: "user" and "role".

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

namespace schema {
struct LocalPosRole;
struct LocalUser;
} // namespace schema

// A stored local_users row; the PIN code travels as the users table holds it.
Json localUserSnapshot(const schema::LocalUser& row);
// A stored local_pos_roles row; source and sync status as stored.
Json posRoleSnapshot(const schema::LocalPosRole& row);

} // namespace venquil
