/*
 * Turns the hub's records into JSON and reads some of them back, with the enum spellings and
 * pairing code checks that go with them. Writers leave out an optional field that is unset, and
 * readers take their text through `hubOptionalText`, which treats a missing key and a null alike
 * but throws on a value of another type. Status names are spelled once, in the functions that
 * write them, and the readers compare against those. Unknown status names fall back to a fixed
 * status instead of failing, so a misspelt name is not reported. Times are written through
 * `jsonUtcTime`.
 */
#include "core/hub/hub_state_records.h"

#include "core/hub/hub_claim_records.h"
#include "core/settings/pin_hash.h"

namespace venquil {

// Gives none for a missing key or a null, and the text otherwise, an empty one included. A number,
// boolean, array or object under the key throws `HubProtocolError` with the key in its message, so
// callers that add `value_or` cover absence only, not a wrong type.
std::optional<QString> hubOptionalText(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw HubProtocolError(QStringLiteral("%1 is geen tekst").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

QString hubDeviceConnectionStatusWireName(HubDeviceConnectionStatus status) {
    switch (status) {
    case HubDeviceConnectionStatus::online:
        return QStringLiteral("online");
    case HubDeviceConnectionStatus::reconnecting:
        return QStringLiteral("reconnecting");
    case HubDeviceConnectionStatus::offline:
        return QStringLiteral("offline");
    case HubDeviceConnectionStatus::stale:
        return QStringLiteral("stale");
    case HubDeviceConnectionStatus::markedDefective:
        return QStringLiteral("marked_defective");
    }
    // Reached only by a value outside the enumerators above, such as one cast from an integer.
    return QStringLiteral("offline");
}

// Finds the status by writing each candidate's name and comparing it exactly, case included:
// "marked_defective" matches, "Online" does not. A status missing from this list would be written
// under its own name but read back as offline, so a new one belongs here as well as in the switch.
HubDeviceConnectionStatus hubDeviceConnectionStatusFromWire(const std::optional<QString>& wire) {
    for (auto status : {HubDeviceConnectionStatus::online, HubDeviceConnectionStatus::reconnecting,
                        HubDeviceConnectionStatus::offline, HubDeviceConnectionStatus::stale,
                        HubDeviceConnectionStatus::markedDefective}) {
        if (wire && *wire == hubDeviceConnectionStatusWireName(status))
            return status;
    }
    return HubDeviceConnectionStatus::offline;
}

// Gives a full copy that differs in its expiry alone; the lock it is called on stays as it was.
HubNetworkLock HubNetworkLock::copyWith(const QDateTime& newExpiresAt) const {
    HubNetworkLock copy = *this;
    copy.expiresAt = newExpiresAt;
    return copy;
}

Json HubDeviceOpenLockSummary::toJson() const {
    return Json{
        {"resourceType", resourceType}, {"resourceId", resourceId}, {"expiresAt", jsonUtcTime(expiresAt)}};
}

Json HubRegisteredDevice::toJson() const {
    Json json = Json::object();
    json["deviceId"] = deviceId;
    json["displayName"] = displayName;
    json["deviceRole"] = deviceRole;
    json["isHub"] = isHub;
    // Unset optionals leave their key out instead of writing null, so a reader must expect the key
    // to be absent.
    if (lastKnownIp)
        json["lastKnownIp"] = *lastKnownIp;
    json["protocolVersion"] = protocolVersion;
    json["emergencyModeActive"] = emergencyModeActive;
    json["pairedAt"] = jsonUtcTime(pairedAt);
    json["lastSeenAt"] = jsonUtcTime(lastSeenAt);
    if (activeUserId)
        json["activeUserId"] = *activeUserId;
    if (activeUserDisplayName)
        json["activeUserDisplayName"] = *activeUserDisplayName;
    json["connectionStatus"] = hubDeviceConnectionStatusWireName(connectionStatus);
    if (lastCommandAt)
        json["lastCommandAt"] = jsonUtcTime(*lastCommandAt);
    if (lastSsePingAt)
        json["lastSsePingAt"] = jsonUtcTime(*lastSsePingAt);
    if (markedDefectiveAt)
        json["markedDefectiveAt"] = jsonUtcTime(*markedDefectiveAt);
    // Written even when the device holds no locks, as an empty array, unlike the optional fields
    // above.
    Json locks = Json::array();
    for (const auto& lock : openLocks)
        locks.push_back(lock.toJson());
    json["openLocks"] = std::move(locks);
    return json;
}

// Carries the code as plain text and leaves `codeHash` out, so this JSON alone does not bring back
// an offer that is checked by its hash.
Json HubPairingOffer::toJson() const {
    return Json{{"code", code},
                {"expiresAt", jsonUtcTime(expiresAt)},
                {"hubDeviceId", hubDeviceId},
                {"hubDeviceLabel", hubDeviceLabel},
                {"locationLabel", locationLabel}};
}

// Compares the code alone; `expiresAt` plays no part in the answer. Spaces around the typed code
// are ignored, and a blank entry is refused before any comparison.
bool HubPairingOffer::admits(const QString& given) const {
    const QString trimmed = given.trimmed();
    if (trimmed.isEmpty())
        return false;
    // A stored hash takes precedence over the plain code. When it cannot be parsed the answer is
    // no, without falling back to `code`.
    if (!codeHash.isEmpty()) {
        const std::optional<PinHash> hash = PinHash::parse(codeHash);
        return hash && pinMatchesHash(*hash, trimmed);
    }
    // An offer with neither hash nor code admits nothing.
    return !code.trimmed().isEmpty() && code.trimmed() == trimmed;
}

QString formatHubPairingCode(quint32 value) {
    // Keeps the last six decimal digits and pads with zeros on the left: 42 gives "000042" and
    // 1234567 gives "234567". The result must stay text, since as a number it would lose its
    // leading zeros.
    return QStringLiteral("%1").arg(value % 1000000u, 6, 10, QLatin1Char('0'));
}

Json HubPendingCloseoutZ::toJson() const {
    Json json = Json::object();
    json["commandId"] = commandId;
    json["deviceId"] = deviceId;
    if (actorUserId)
        json["actorUserId"] = *actorUserId;
    json["requestedAt"] = jsonUtcTime(requestedAt);
    return json;
}

// Missing ids become empty strings, so a damaged mark is still returned and the caller has to cope
// with a blank id. A field that holds something other than text throws.
HubPendingCloseoutZ HubPendingCloseoutZ::fromJson(const Json& json, const QDateTime& now) {
    HubPendingCloseoutZ mark;
    mark.commandId = hubOptionalText(json, "commandId").value_or(QString());
    mark.deviceId = hubOptionalText(json, "deviceId").value_or(QString());
    mark.actorUserId = hubOptionalText(json, "actorUserId");
    const auto requested = hubOptionalText(json, "requestedAt");
    const QDateTime parsed = requested ? QDateTime::fromString(*requested, Qt::ISODateWithMs) : QDateTime();
    // A missing or unreadable time becomes `now`, so the mark always has a valid time if `now` is
    // valid. A time with an offset is converted: 12:00+02:00 is kept as 10:00 UTC.
    mark.requestedAt = parsed.isValid() ? parsed.toUTC() : now.toUTC();
    return mark;
}

QString hubCloseoutZStatusWireName(HubCloseoutZStatus status) {
    switch (status) {
    case HubCloseoutZStatus::pending:
        return QStringLiteral("pending");
    case HubCloseoutZStatus::running:
        return QStringLiteral("running");
    case HubCloseoutZStatus::closed:
        return QStringLiteral("closed");
    case HubCloseoutZStatus::offline:
        return QStringLiteral("offline");
    case HubCloseoutZStatus::refused:
        return QStringLiteral("refused");
    case HubCloseoutZStatus::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("failed");
}

// `failed` is absent from the list because it is the fallback: the name "failed", an unknown name
// and no name at all end there alike. Any other new status must be added to the list, or it reads
// back as failed.
HubCloseoutZStatus hubCloseoutZStatusFromWire(const std::optional<QString>& wire) {
    for (auto status : {HubCloseoutZStatus::pending, HubCloseoutZStatus::running, HubCloseoutZStatus::closed,
                        HubCloseoutZStatus::offline, HubCloseoutZStatus::refused}) {
        if (wire && *wire == hubCloseoutZStatusWireName(status))
            return status;
    }
    return HubCloseoutZStatus::failed;
}

Json HubCloseoutZDeviceResult::toJson() const {
    Json json = Json::object();
    json["commandId"] = commandId;
    json["deviceId"] = deviceId;
    json["status"] = hubCloseoutZStatusWireName(status);
    if (reportId)
        json["reportId"] = *reportId;
    if (message)
        json["message"] = *message;
    if (payload)
        json["payload"] = *payload;
    return json;
}

// Stricter about the outer value than about its fields: anything but an object throws, while
// missing ids become empty strings and a missing status becomes failed.
HubCloseoutZDeviceResult HubCloseoutZDeviceResult::fromJson(const Json& json) {
    if (!json.is_object())
        throw HubProtocolError(QStringLiteral("closeout-resultaat is geen object"));
    HubCloseoutZDeviceResult result;
    result.commandId = hubOptionalText(json, "commandId").value_or(QString());
    result.deviceId = hubOptionalText(json, "deviceId").value_or(QString());
    result.status = hubCloseoutZStatusFromWire(hubOptionalText(json, "status"));
    result.reportId = hubOptionalText(json, "reportId");
    result.message = hubOptionalText(json, "message");
    auto payload = json.find("payload");
    // A payload of another type, such as an array or text, is dropped without an error and leaves
    // `payload` unset.
    if (payload != json.end() && payload->is_object())
        result.payload = *payload;
    return result;
}

Json HubEventEnvelope::toJson() const {
    Json json = Json::object();
    json["eventId"] = eventId;
    json["protocolVersion"] = protocolVersion;
    json["sourceDeviceId"] = sourceDeviceId;
    if (actorUserId)
        json["actorUserId"] = *actorUserId;
    if (tenantId)
        json["tenantId"] = *tenantId;
    if (locationId)
        json["locationId"] = *locationId;
    json["eventType"] = eventType;
    json["occurredAt"] = jsonUtcTime(occurredAt);
    json["payload"] = payload;
    return json;
}

} // namespace venquil
