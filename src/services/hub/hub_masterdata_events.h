#pragma once

// Master-data changelog rows as the hub hands them to registers (the snapshot and changes routes).

#include "core/database/schema/masterdata_sync_tables.h"
#include "core/json/qt_json.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

// Where each event of an answer's text ends, with its row's time and id: what a shorter page cut from the
// answer needs (the first events of a longer page are the events of the shorter one).
struct HubEventMarks {
    std::vector<qsizetype> ends;
    std::vector<qint64> changedAtMs;
    std::vector<QString> ids;
};

// The answer {"events": [...], <the members of `tail`>} as compact JSON text, the same bytes as that object
// dumped whole, built one event at a time (a large answer never exists as one JSON tree). For a worker:
// `stop` is asked between events, and once it says so the build ends with HubAnswerStopped. `marks`, when
// given, receives where each event ends.
QByteArray hubMasterdataEventsAnswer(const std::vector<schema::MasterdataChangelogData>& rows,
                                     const QString& tenantId, const Json& tail,
                                     const std::function<bool()>& stop = {}, HubEventMarks* marks = nullptr);

// What follows the events in an answer with the members of `tail`: "]", the members, "}".
QByteArray hubMasterdataAnswerEnd(const Json& tail);

class HubAnswerStopped : public std::runtime_error {
public:
    HubAnswerStopped() : std::runtime_error("nobody waits for the answer any more") {}
};

} // namespace venquil
