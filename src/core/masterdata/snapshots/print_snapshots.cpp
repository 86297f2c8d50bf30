/*
 * Copies a stored print row field by field into an ordered JSON object, which keeps its keys in
 * the order of the assignments. The print category passes its two stored key texts through one
 * shared helper, so both come out as arrays.
 */
#include "core/masterdata/snapshots/print_snapshots.h"

#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/print_tables.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"
#include "core/printing/printer_role_keys.h"

namespace venquil {

namespace print_snapshots_detail {

// Printer role keys and KDS screen keys share this one coercion. The array is created before the
// loop, so a text without usable keys gives [] and not null.
Json keyArray(const std::optional<QString>& stored) {
    Json keys = Json::array();
    for (const auto& key : coercePrinterRoleKeys(stored))
        keys.push_back(key);
    return keys;
}

} // namespace print_snapshots_detail

Json printCategorySnapshot(const schema::PrintCategory& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    whenSet(s, "locationId", r.locationId);
    s["name"] = r.name;
    s["sortOrder"] = r.sortOrder;
    s["printEnabled"] = r.printEnabled;
    s["withinCategorySort"] = r.withinCategorySort;
    s["printerRoleKeys"] = print_snapshots_detail::keyArray(r.printerRoleKeysJson);
    s["kdsScreenKeys"] = print_snapshots_detail::keyArray(r.kdsScreenKeysJson);
    moment(s, "createdAt", r.createdAt);
    moment(s, "updatedAt", r.updatedAt);
    whenSet(s, "deletedAt", r.deletedAt);
    return s;
}

Json networkPrinterSnapshot(const schema::PrintTarget& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    // Written under "targetId" because masterdataSnapshotKey reads a network printer's entity id
    // from that key and not from "id".
    s["targetId"] = r.targetId;
    s["documentType"] = r.documentType;
    s["host"] = r.host;
    s["port"] = r.port;
    whenSet(s, "windowsPrinterName", r.windowsPrinterName);
    moment(s, "updatedAt", r.updatedAt);
    return s;
}

} // namespace venquil
