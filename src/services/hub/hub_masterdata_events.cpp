#include "services/hub/hub_masterdata_events.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace hub_masterdata_events_detail {

// Stored JSON text decoded; null when it cannot be read.
Json decodedStoredJson(const QString& text) {
    Json decoded = Json::parse(text.toStdString(), nullptr, false);
    return decoded.is_discarded() ? Json(nullptr) : decoded;
}

} // namespace hub_masterdata_events_detail

bool isHubTenantRow(const schema::MasterdataChangelogData& row, const QString& tenantId) {
    return !row.tenantId || row.tenantId->isEmpty() || *row.tenantId == tenantId;
}

Json hubMasterdataEvents(const std::vector<schema::MasterdataChangelogData>& rows, const QString& tenantId) {
    using hub_masterdata_events_detail::decodedStoredJson;
    Json events = Json::array();
    for (const auto& row : rows) {
        if (!isHubTenantRow(row, tenantId))
            continue;
        Json event = Json::object();
        event["eventId"] = row.eventId && !row.eventId->isEmpty() ? *row.eventId : row.id;
        event["entityType"] = row.entityType;
        event["entityId"] = row.entityId;
        event["version"] = row.version;
        event["changedAt"] = jsonUtcTime(row.changedAt);
        if (row.changedBy)
            event["changedBy"] = *row.changedBy;
        event["source"] = row.source;
        event["sourceDeviceId"] = row.sourceDeviceId;
        event["snapshot"] = decodedStoredJson(row.snapshotJson);
        if (row.previousJson)
            event["previous"] = decodedStoredJson(*row.previousJson);
        if (row.tenantId)
            event["tenantId"] = *row.tenantId;
        if (row.locationId)
            event["locationId"] = *row.locationId;
        events.push_back(std::move(event));
    }
    return events;
}

} // namespace venquil
