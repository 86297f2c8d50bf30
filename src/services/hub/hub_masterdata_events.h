#pragma once

// Master-data changelog rows as the hub hands them to registers (the snapshot and changes routes).

#include "core/database/schema/masterdata_sync_tables.h"
#include "core/json/qt_json.h"

#include <vector>

namespace venquil {

// Whether a row belongs to the hub's business: no tenant, or the hub's own tenant.
bool isHubTenantRow(const schema::MasterdataChangelogData& row, const QString& tenantId);

// The rows of the hub's business as master-data events, in the given order: "eventId" (the row's event
// id, else its row id), "entityType", "entityId", "version", "changedAt", "changedBy" (when set), "source",
// "sourceDeviceId", "snapshot", "previous" (when set), "tenantId" and "locationId" (each when set).
Json hubMasterdataEvents(const std::vector<schema::MasterdataChangelogData>& rows, const QString& tenantId);

} // namespace venquil
