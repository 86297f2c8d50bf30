/*
 * Reads and writes role records through the shared `local_pos_roles` table object, on the
 * connection of the AppDatabase handed in; the repository keeps no other state. A received
 * snapshot is first turned into a complete set of column values and then stored with a single
 * upsert. The other methods pass their filter, order or values straight to the table object.
 */
#include "core/repositories/device/local_pos_role_repository.h"

#include "core/database/app_database.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

namespace venquil {

using schema::LocalPosRole;

void LocalPosRoleRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    schema::LocalPosRolesCompanion values;
    values.set(&LocalPosRole::id, C::stringField(snapshot, "id"))
        .set(&LocalPosRole::tenantId, C::stringField(snapshot, "tenantId"))
        .set(&LocalPosRole::locationId, C::stringFieldOrNull(snapshot, "locationId"))
        .set(&LocalPosRole::name, C::stringField(snapshot, "name"))
        .set(&LocalPosRole::description, C::stringFieldOrNull(snapshot, "description"))
        .set(&LocalPosRole::permissionsJson, C::stringField(snapshot, "permissionsJson"))
        .set(&LocalPosRole::isActive, C::boolField(snapshot, "isActive"))
        .set(&LocalPosRole::isBuiltin, C::boolFieldOr(snapshot, "isBuiltin", false))
        .set(&LocalPosRole::sortOrder, C::intFieldOr(snapshot, "sortOrder", 0))
        .set(&LocalPosRole::createdAt, C::dateTimeField(snapshot, "createdAt"))
        .set(&LocalPosRole::updatedAt, C::dateTimeField(snapshot, "updatedAt"))
        .set(&LocalPosRole::updatedBy, C::stringFieldOrNull(snapshot, "updatedBy"))
        .set(&LocalPosRole::source, C::stringFieldOr(snapshot, "source", QStringLiteral("local")))
        .set(&LocalPosRole::syncStatus, C::stringFieldOr(snapshot, "syncStatus", QStringLiteral("synced")));
    // All fourteen columns are set, so a default replaces a stored value too: a snapshot without
    // sortOrder puts a role that had 5 back to 0.
    schema::localPosRolesTable().upsert(_database.connection(), values);
}

std::optional<LocalPosRole> LocalPosRoleRepository::findById(const QString& id) {
    return schema::localPosRolesTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
}

std::vector<LocalPosRole> LocalPosRoleRepository::all() {
    // The id breaks ties, so roles that share a sort order, such as the default 0, come back in a
    // fixed order.
    return schema::localPosRolesTable().select(_database.connection(), "ORDER BY \"sort_order\", \"id\"");
}

void LocalPosRoleRepository::insert(const schema::LocalPosRolesCompanion& values) {
    schema::localPosRolesTable().insert(_database.connection(), values);
}

int LocalPosRoleRepository::updateById(const QString& id, const schema::LocalPosRolesCompanion& values) {
    // A result of 0 means no role has this id; unlike the upsert, this adds no row.
    return schema::localPosRolesTable().update(_database.connection(), values, "\"id\" = ?", id);
}

} // namespace venquil
