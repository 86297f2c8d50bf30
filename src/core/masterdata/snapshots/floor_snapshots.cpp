/*
 * Writes stored floor tables and floor sections as ordered JSON objects, with the keys in
 * statement order. The two differ in how they are versioned: a table carries its own version,
 * while a section's is derived from its change time.
 */
#include "core/masterdata/snapshots/floor_snapshots.h"

#include "core/database/schema/floor_tables.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"

namespace venquil {

Json bouwTafelSnapshot(const schema::FloorTable& t) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = t.id;
    s["tenantId"] = t.tenantId;
    s["locationId"] = t.locationId;
    s["name"] = t.name;
    whenSet(s, "label", t.label);
    whenSet(s, "floor", t.floor);
    whenSet(s, "sectionId", t.sectionId);
    whenSet(s, "capacity", t.capacity);
    whenSet(s, "planX", t.planX);
    whenSet(s, "planY", t.planY);
    whenSet(s, "planWidth", t.planWidth);
    whenSet(s, "planHeight", t.planHeight);
    s["planRotation"] = t.planRotation;
    s["planShape"] = t.planShape;
    s["sortOrder"] = t.sortOrder;
    s["isActive"] = t.isActive;
    // Required with "updatedAt" by the floor_table rule of masterdataSnapshotKey.
    s["version"] = t.version;
    s["source"] = t.source;
    moment(s, "createdAt", t.createdAt);
    moment(s, "updatedAt", t.updatedAt);
    whenSet(s, "deletedAt", t.deletedAt);
    return s;
}

Json bouwSectieSnapshot(const schema::FloorTableSection& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    whenSet(s, "locationId", r.locationId);
    s["name"] = r.name;
    s["isDefault"] = r.isDefault;
    s["planWidth"] = r.planWidth;
    s["planHeight"] = r.planHeight;
    s["sortOrder"] = r.sortOrder;
    s["isActive"] = r.isActive;
    moment(s, "createdAt", r.createdAt);
    // The only source of a section's version: an updatedAt of 1700000005000 ms gives version
    // 1700000005, so an edit must move this time forward to get a higher one.
    moment(s, "updatedAt", r.updatedAt);
    whenSet(s, "deletedAt", r.deletedAt);
    return s;
}

} // namespace venquil
