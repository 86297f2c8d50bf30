// User sessions and event-stream presence of the hub state store.

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_session_records.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/network_operator_messages.h"

#include <nlohmann/json.hpp>

namespace venquil {

// Keeps at most one session per user, keyed by user id in `_userSessions`, and describes a session
// that is cut short as a revoke event. A login from another device returns that event to its
// caller, while a forced logout wraps it in an envelope and broadcasts it itself. A session change
// is made in memory first and then followed by `schedulePersist`. The remaining methods record
// event-stream pings and announce a pending closeout to a device that starts listening. In the
// event's JSON an unset optional is left out, not written as null.
Json HubSessionRevokeEvent::toJson() const {
    Json json = Json::object();
    json["eventId"] = eventId;
    json["sourceDeviceId"] = sourceDeviceId;
    json["actorUserId"] = actorUserId;
    json["revokedUserId"] = revokedUserId;
    if (revokedDeviceId)
        json["revokedDeviceId"] = *revokedDeviceId;
    json["revokeReason"] = revokeReason;
    if (replacementSessionId)
        json["replacementSessionId"] = *replacementSessionId;
    json["occurredAt"] = jsonUtcTime(occurredAt);
    return json;
}

// A user logged in on device A who logs in on B gets an outcome with A as revoked device, B as
// source and the new session id as replacement. A repeat login on A yields an outcome without a
// revoke, though the session id and start time are still replaced. Sending the revoke is left to
// the caller.
HubSessionLoginOutcome HubStateStore::registerSessionLogin(const std::optional<QString>& displayName,
                                                           const QString& sessionId, const QString& deviceId,
                                                           const QString& userId) {
    const QDateTime at = now();
    recordDeviceCommand(deviceId, at);
    HubSessionLoginOutcome outcome;
    // This lookup has to come before the `put` below, which overwrites the user's entry and with
    // it the old device id.
    if (const HubLocationSession* previous = _userSessions.find(userId);
        previous && previous->deviceId != deviceId) {
        HubSessionRevokeEvent revoke;
        revoke.eventId = nextEventId();
        revoke.sourceDeviceId = deviceId;
        revoke.actorUserId = userId;
        revoke.revokedUserId = userId;
        revoke.revokedDeviceId = previous->deviceId;
        revoke.revokeReason = QStringLiteral("loginOnOtherDevice");
        revoke.replacementSessionId = sessionId;
        revoke.occurredAt = at;
        outcome.revokedDeviceId = previous->deviceId;
        outcome.revoke = std::move(revoke);
    }
    _userSessions.put(userId, HubLocationSession{sessionId, userId, deviceId, displayName, at});
    markDeviceOnline(deviceId, at);
    schedulePersist();
    return outcome;
}

// Only the device that holds the session can end it here. If the user has moved from A to B, a
// late logout from A finds B in the entry and changes nothing.
void HubStateStore::registerSessionLogout(const QString& deviceId, const QString& userId) {
    const HubLocationSession* session = _userSessions.find(userId);
    if (!session || session->deviceId != deviceId)
        return;
    _userSessions.erase(userId);
    schedulePersist();
}

HubManagerRecoveryResult HubStateStore::managerForceLogoutUser(const QString& commandId,
                                                               const QString& managerDeviceId,
                                                               const QString& managerUserId,
                                                               const QString& userId) {
    if (userId.trimmed().isEmpty())
        return HubManagerRecoveryResult::failure(NetworkOperatorMessages::sourceNotFound());
    if (!managerMayActOnLocks(managerUserId)) {
        vlog(QStringLiteral("[hub] geforceerd afmelden van %1 geweigerd: gebruiker %2 mag dit niet")
                 .arg(userId, managerUserId));
        return HubManagerRecoveryResult::failure(QStringLiteral("Afmelden mislukt."));
    }
    const HubLocationSession* session = _userSessions.find(userId);
    if (!session)
        return HubManagerRecoveryResult::failure(NetworkOperatorMessages::sourceNotFound());
    // Copied because `session` points at the entry that is erased next, while the payload and the
    // audit still need the id.
    const QString previousDeviceId = session->deviceId;
    _userSessions.erase(userId);
    schedulePersist();

    const QDateTime at = now();
    HubSessionRevokeEvent revoke;
    revoke.eventId = nextEventId();
    revoke.sourceDeviceId = managerDeviceId;
    revoke.actorUserId = managerUserId;
    revoke.revokedUserId = userId;
    revoke.revokeReason = QStringLiteral("managerForcedLogout");
    revoke.occurredAt = at;
    // `revokedDeviceId` is unset on this event, so the JSON has no such key and the device travels
    // as `previousDeviceId`.
    Json payload = revoke.toJson();
    payload["forcedLogout"] = true;
    payload["previousDeviceId"] = previousDeviceId;
    HubEventEnvelope envelope;
    envelope.eventId = revoke.eventId;
    envelope.sourceDeviceId = managerDeviceId;
    envelope.eventType = QStringLiteral("user.session.revoked");
    envelope.occurredAt = at;
    envelope.payload = std::move(payload);
    broadcastEvent(envelope);

    _appendHubAudit(QStringLiteral("network.hub.session_forced_logout"), at,
                    Json{{"revokedUserId", userId}, {"previousDeviceId", previousDeviceId}}, managerDeviceId,
                    HubAuditRefs{commandId, managerUserId, previousDeviceId, std::nullopt, std::nullopt});
    HubManagerRecoveryResult result = HubManagerRecoveryResult::success(commandId);
    // Envelope, payload and result carry the same event id, so the caller can match the broadcast
    // to its command.
    result.sseEventId = revoke.eventId;
    return result;
}

// The ping time is kept in `_lastSsePingAt` even for a device that has no record in `_devices`.
void HubStateStore::recordDeviceSsePing(const QString& deviceId, const QDateTime& time) {
    const QDateTime at = time.toUTC();
    _lastSsePingAt[deviceId] = at;
    if (HubRegisteredDevice* device = _devices.find(deviceId))
        device->lastSsePingAt = at;
    markDeviceOnline(deviceId, at);
}

void HubStateStore::broadcastLocationCloseoutZ(const std::optional<QString>& actorUserId,
                                               const QString& commandId, const QString& sourceDeviceId) {
    HubEventEnvelope envelope;
    envelope.eventId = nextEventId();
    envelope.sourceDeviceId = sourceDeviceId;
    envelope.actorUserId = actorUserId;
    envelope.eventType = QStringLiteral("location.closeout.z");
    envelope.occurredAt = now();
    envelope.payload = Json{{"commandId", commandId}};
    broadcastEvent(envelope);
}

void HubStateStore::notifyDeviceListening(const QString& deviceId) {
    const std::optional<HubPendingCloseoutZ> pending = pendingCloseoutZ(deviceId);
    // Without a hub device id there is no source to send under, so nothing goes out and the
    // delivered callback does not run either.
    if (!pending || !hubDeviceId || hubDeviceId->isEmpty())
        return;
    broadcastLocationCloseoutZ(pending->actorUserId, pending->commandId, *hubDeviceId);
    if (onPendingCloseoutZDelivered)
        onPendingCloseoutZDelivered(*pending);
}

} // namespace venquil
