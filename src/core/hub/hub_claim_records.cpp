/*
 * Turns claim requests and claim answers into JSON and back. Both fromJson methods read their
 * members through claimMember, mostly by way of optionalText and optionalTime, so a missing key
 * and a null mean the same and a value of the wrong type throws. The toJson methods leave out
 * unset options instead of writing null, which fromJson reads back as unset. Unknown keys are
 * ignored.
 */
#include "core/hub/hub_claim_records.h"

#include "core/json/qt_json.h"

namespace venquil {

namespace hub_claim_records_detail {

// The pointer leads into `object` and is valid only as long as that record lives unchanged. Any
// record that is not a JSON object, such as an array, fails at the first member read.
const Json* claimMember(const Json& object, const char* key) {
    if (!object.is_object())
        throw HubProtocolError(QStringLiteral("the record is not an object"));
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* value = claimMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw HubProtocolError(QString::fromLatin1(key) + QStringLiteral(" is not a text"));
    return value->get<QString>();
}

std::optional<QDateTime> optionalTime(const Json& object, const char* key) {
    const std::optional<QString> text = optionalText(object, key);
    if (!text)
        return std::nullopt;
    // A time with an offset is converted: 12:00:00+02:00 becomes 10:00:00 UTC. A time without one
    // is read as local time.
    const QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw HubProtocolError(QString::fromLatin1(key) + QStringLiteral(" is not an ISO 8601 time: ") +
                               *text);
    return parsed.toUTC();
}

} // namespace hub_claim_records_detail

Json HubOrderClaimRequest::toJson() const {
    Json json = Json::object();
    json["commandId"] = commandId;
    json["sourceDeviceId"] = sourceDeviceId;
    if (actorUserId)
        json["actorUserId"] = *actorUserId;
    json["orderId"] = orderId;
    if (tableId)
        json["tableId"] = *tableId;
    if (lockScope)
        json["lockScope"] = *lockScope;
    json["requestedAt"] = jsonUtcTime(requestedAt);
    return json;
}

// An empty commandId or orderId is not refused here; the caller has to check for it.
HubOrderClaimRequest HubOrderClaimRequest::fromJson(const Json& json, const QDateTime& now) {
    using namespace hub_claim_records_detail;
    HubOrderClaimRequest request;
    request.commandId = optionalText(json, "commandId").value_or(QString());
    request.sourceDeviceId = optionalText(json, "sourceDeviceId").value_or(QString());
    request.actorUserId = optionalText(json, "actorUserId");
    request.orderId = optionalText(json, "orderId").value_or(QString());
    request.tableId = optionalText(json, "tableId");
    request.lockScope = optionalText(json, "lockScope");
    request.requestedAt = optionalTime(json, "requestedAt").value_or(now.toUTC());
    return request;
}

Json HubOrderClaimResponse::toJson() const {
    Json json = Json::object();
    json["commandId"] = commandId;
    json["granted"] = granted;
    if (ownerDeviceId)
        json["ownerDeviceId"] = *ownerDeviceId;
    if (conflictReason)
        json["conflictReason"] = *conflictReason;
    if (lockExpiresAt)
        json["lockExpiresAt"] = jsonUtcTime(*lockExpiresAt);
    json["respondedAt"] = jsonUtcTime(respondedAt);
    return json;
}

HubOrderClaimResponse HubOrderClaimResponse::fromJson(const Json& json, const QDateTime& now) {
    using namespace hub_claim_records_detail;
    HubOrderClaimResponse response;
    response.commandId = optionalText(json, "commandId").value_or(QString());
    if (const Json* granted = claimMember(json, "granted")) {
        // No conversion takes place: the number 1 or the text "true" throws and does not grant the
        // claim.
        if (!granted->is_boolean())
            throw HubProtocolError(QStringLiteral("granted is not a boolean"));
        response.granted = granted->get<bool>();
    }
    response.ownerDeviceId = optionalText(json, "ownerDeviceId");
    response.conflictReason = optionalText(json, "conflictReason");
    response.lockExpiresAt = optionalTime(json, "lockExpiresAt");
    response.respondedAt = optionalTime(json, "respondedAt").value_or(now.toUTC());
    return response;
}

} // namespace venquil
