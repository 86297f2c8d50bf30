/*
 * Copies operator and role rows to JSON objects in a fixed key order, with optional columns left
 * out when unset. Neither row writes a "version", so masterdataSnapshotKey derives one from
 * "updatedAt".
 */
#include "core/masterdata/snapshots/user_snapshots.h"

#include "core/database/schema/users_tables.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"

namespace venquil {

Json localUserSnapshot(const schema::LocalUser& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    whenSet(s, "locationId", r.locationId);
    s["displayName"] = r.displayName;
    s["loginCode"] = r.loginCode;
    s["pinCode"] = r.pinCode;
    s["role"] = r.role;
    // Passed on as the column holds it; the permissions are not parsed or checked here.
    s["permissionsJson"] = r.permissionsJson;
    s["isActive"] = r.isActive;
    moment(s, "createdAt", r.createdAt);
    moment(s, "updatedAt", r.updatedAt);
    return s;
}

Json posRoleSnapshot(const schema::LocalPosRole& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    whenSet(s, "locationId", r.locationId);
    s["name"] = r.name;
    whenSet(s, "description", r.description);
    s["permissionsJson"] = r.permissionsJson;
    s["isActive"] = r.isActive;
    s["isBuiltin"] = r.isBuiltin;
    s["sortOrder"] = r.sortOrder;
    moment(s, "createdAt", r.createdAt);
    moment(s, "updatedAt", r.updatedAt);
    whenSet(s, "updatedBy", r.updatedBy);
    // Source and sync status are copied straight from the row, without the toString step that the
    // reference snapshots use for their source.
    s["source"] = r.source;
    s["syncStatus"] = r.syncStatus;
    return s;
}

} // namespace venquil
