/*
 * Turns changelog rows into the JSON events that registers receive, leaving out rows of other
 * tenants. hubMasterdataEvents builds a JSON array, hubMasterdataEventsAnswer writes the same
 * events straight into text, and both go through isHubTenantRow and eventOf, so a change there
 * reaches both. The text form can also note where each event ends, which lets a page be cut later
 * and closed again with hubMasterdataAnswerEnd.
 */
#include "services/hub/hub_masterdata_events.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace hub_masterdata_events_detail {

// Stored JSON text decoded; null when it cannot be read.
Json decodedStoredJson(const QString& text) {
    // With exceptions off, broken text gives a discarded value, which must not end up inside an
    // event; it becomes null, so one bad row does not fail the whole page.
    Json decoded = Json::parse(text.toStdString(), nullptr, false);
    return decoded.is_discarded() ? Json(nullptr) : decoded;
}

} // namespace hub_masterdata_events_detail

bool isHubTenantRow(const schema::MasterdataChangelogData& row, const QString& tenantId) {
    // For tenant A, rows with no tenant, an empty tenant or A pass; a row of B does not.
    return !row.tenantId || row.tenantId->isEmpty() || *row.tenantId == tenantId;
}

namespace hub_masterdata_events_detail {

Json eventOf(const schema::MasterdataChangelogData& row) {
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
    return event;
}

} // namespace hub_masterdata_events_detail

Json hubMasterdataEvents(const std::vector<schema::MasterdataChangelogData>& rows, const QString& tenantId) {
    Json events = Json::array();
    for (const auto& row : rows)
        if (isHubTenantRow(row, tenantId))
            events.push_back(hub_masterdata_events_detail::eventOf(row));
    return events;
}

QByteArray hubMasterdataEventsAnswer(const std::vector<schema::MasterdataChangelogData>& rows,
                                     const QString& tenantId, const Json& tail,
                                     const std::function<bool()>& stop, HubEventMarks* marks) {
    std::string text = "{\"events\":[";
    bool first = true;
    for (const auto& row : rows) {
        if (stop && stop())
            throw HubAnswerStopped();
        if (!isHubTenantRow(row, tenantId))
            continue;
        if (!first)
            text += ',';
        first = false;
        text += hub_masterdata_events_detail::eventOf(row).dump();
        if (marks) {
            // The end lies after the event and before the next comma, so text cut there can be
            // closed directly. The opening is 11 bytes: events of 20 and 30 bytes end at 31 and
            // 62. The three lists are appended to in step, so one index means the same event in
            // each.
            marks->ends.push_back(static_cast<qsizetype>(text.size()));
            marks->changedAtMs.push_back(row.changedAt.toMSecsSinceEpoch());
            marks->ids.push_back(row.id);
        }
    }
    text += hubMasterdataAnswerEnd(tail).toStdString();
    return QByteArray::fromStdString(text);
}

QByteArray hubMasterdataAnswerEnd(const Json& tail) {
    std::string text = "]";
    // A tail {"a":1} gives ],"a":1} and a tail that is no object gives ]}.
    if (tail.is_object())
        for (auto member = tail.begin(); member != tail.end(); ++member) {
            text += ',';
            text += Json(member.key()).dump();
            text += ':';
            text += member.value().dump();
        }
    text += '}';
    return QByteArray::fromStdString(text);
}

} // namespace venquil
