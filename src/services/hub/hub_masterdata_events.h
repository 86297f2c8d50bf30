#pragma once

// Master-data changelog rows as the hub hands them to registers (the snapshot and changes routes).

#include "core/database/schema/masterdata_sync_tables.h"
#include "core/json/qt_json.h"

#include <QByteArray>

#include <functional>
#include <stdexcept>
#include <vector>

namespace venquil {

// Whether a row belongs to the hub's business: no tenant, or the hub's own tenant.
bool isHubTenantRow(const schema::MasterdataChangelogData& row, const QString& tenantId);

// The rows of the hub's business as master-data events, in the given order: "eventId" (the row's event
// id, else its row id), "entityType", "entityId", "version", "changedAt", "changedBy" (when set), "source",
// "sourceDeviceId", "snapshot", "previous" (when set), "tenantId" and "locationId" (each when set).
Json hubMasterdataEvents(const std::vector<schema::MasterdataChangelogData>& rows, const QString& tenantId);

// The answer {"events": [...], <the members of `tail`>} as compact JSON text, the same bytes as that object
// dumped whole, built one event at a time (a large answer never exists as one JSON tree). For a worker:
// `stop` is asked between events, and once it says so the build ends with HubAnswerStopped.
QByteArray hubMasterdataEventsAnswer(const std::vector<schema::MasterdataChangelogData>& rows,
                                     const QString& tenantId, const Json& tail,
                                     const std::function<bool()>& stop = {});

class HubAnswerStopped : public std::runtime_error {
public:
    HubAnswerStopped() : std::runtime_error("nobody waits for the answer any more") {}
};

} // namespace venquil
