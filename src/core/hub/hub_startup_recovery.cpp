// The hub's start-up recovery after the restore, and which devices the clean-ups count as silent.

#include "core/hub/hub_state_store.h"

namespace venquil {

// The time limit is exclusive: if the timeout were 30 seconds, a device seen 30,000 ms before `at`
// would not be silent, and one seen 30,001 ms before would be. A last-seen time later than `at`
// gives a negative distance and so never counts.
std::vector<QString> HubStateStore::silentDeviceIds(const QDateTime& at) const {
    const qint64 limitMs = std::chrono::duration_cast<std::chrono::milliseconds>(presenceTimeout).count();
    std::vector<QString> silent;
    for (const auto& [deviceId, seen] : _lastSeenAt) {
        if (seen.msecsTo(at) > limitMs && !isHubDeviceId(deviceId))
            silent.push_back(deviceId);
    }
    return silent;
}

void HubStateStore::performStartupRecovery(const QString& hubDevice) {
    const QDateTime at = now();

    // The expired locks are copied and audited before the purge, because their audit rows need the
    // owner and resource that the purge takes away. Both steps use the same `at`, so they judge
    // expiry at one moment.
    std::vector<HubNetworkLock> expired;
    for (const auto& [key, lock] : _locks.entries()) {
        if (lock.isExpired(at))
            expired.push_back(lock);
    }
    for (const auto& lock : expired) {
        _appendHubAudit(
            QStringLiteral("network.lock.expired_cleanup"), at,
            Json{{"previousOwnerDeviceId", lock.lockedByDeviceId}, {"reason", "ttl_expired_on_startup"}},
            hubDevice,
            HubAuditRefs{std::nullopt, std::nullopt, std::nullopt, lock.resourceType, lock.resourceId});
    }
    purgeExpiredLocks(at);

    for (const auto& deviceId : silentDeviceIds(at)) {
        // The main register was down itself; its own sessions stay.
        if (deviceId == hubDevice)
            continue;
        // The predicate only notes whose session goes; the audit rows follow once the erase has
        // finished, so nothing else runs while the sessions are being walked.
        std::vector<QString> revoked;
        _userSessions.eraseIf([&](const QString& userId, const HubLocationSession& session) {
            if (session.deviceId != deviceId)
                return false;
            revoked.push_back(userId);
            return true;
        });
        for (const auto& userId : revoked) {
            _appendHubAudit(QStringLiteral("network.session.stale_cleanup"), at,
                            Json{{"revokedUserId", userId}, {"reason", "device_stale_on_startup"}}, hubDevice,
                            HubAuditRefs{std::nullopt, std::nullopt, deviceId, std::nullopt, std::nullopt});
        }
    }

    // A pairing offer that is still current survives the restart; a new code is made only when
    // there is none.
    if (!currentPairingOffer(at))
        refreshPairingCode(hubDevice, at);

    HubEventEnvelope restarted;
    restarted.eventId = nextEventId();
    restarted.sourceDeviceId = hubDevice;
    restarted.eventType = QStringLiteral("hub.restarted");
    restarted.occurredAt = at;
    restarted.payload = Json{{"hubInstanceId", hubInstanceId}, {"auditRequired", true}};
    broadcastEvent(restarted);

    // Counted after the purge, so the audit shows the locks that remain.
    _appendHubAudit(QStringLiteral("network.hub.startup_recovery"), at,
                    Json{{"locksAfterCleanup", _locks.size()}, {"devicesRegistered", _devices.size()}},
                    hubDevice);
    flushPersistence();
}

} // namespace venquil
