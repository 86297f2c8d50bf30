// Locks on tables and orders at the main register: claims, releases, the table sessions that mirror table
// locks, adoption of a table's orders, the manager's takeover and forced release, and their events.

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/network_operator_messages.h"

#include <QUuid>

#include <algorithm>

namespace venquil {

namespace hub_locks_detail {

const QString& tableType() {
    static const QString value = QStringLiteral("table");
    return value;
}

QString lockKey(const QString& resourceType, const QString& resourceId) {
    return resourceType + QLatin1Char(':') + resourceId;
}

QString freshRecordId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<QString> textAt(const Json& json, const char* key) {
    if (!json.is_object())
        return std::nullopt;
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> wholeAt(const Json& json, const char* key) {
    if (!json.is_object())
        return std::nullopt;
    auto it = json.find(key);
    if (it == json.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (value == static_cast<double>(static_cast<qint64>(value)))
            return static_cast<qint64>(value);
    }
    return std::nullopt;
}

void logLockWriteFailure(const QString& what, const std::exception& error) {
    vlog(QStringLiteral("[hub] %1 niet vastgelegd: %2").arg(what, QString::fromUtf8(error.what())));
}

// The refusal texts of the manager actions when the manager check says no.
const QString& takeoverFailedText() {
    static const QString value = QStringLiteral("Overnemen mislukt.");
    return value;
}
const QString& forceReleaseRefusedText() {
    static const QString value = QStringLiteral("Vrijgeven mislukt.");
    return value;
}

} // namespace hub_locks_detail

HubOrderClaimResponse HubStateStore::claimResource(const QString& resourceType, const QString& resourceId,
                                                   const QString& deviceId,
                                                   const std::optional<QString>& actorUserId,
                                                   const QString& commandId, bool takeover) {
    return claimAt(resourceType, resourceId, deviceId, actorUserId, commandId, takeover, now(), std::nullopt);
}

HubOrderClaimResponse HubStateStore::claimResource(const QString& resourceType, const QString& resourceId,
                                                   const QString& deviceId,
                                                   const std::optional<QString>& actorUserId,
                                                   const QString& commandId, bool takeover,
                                                   const QDateTime& at) {
    return claimAt(resourceType, resourceId, deviceId, actorUserId, commandId, takeover, at.toUTC(),
                   std::nullopt);
}

HubOrderClaimResponse HubStateStore::claimAt(const QString& resourceType, const QString& resourceId,
                                             const QString& deviceId,
                                             const std::optional<QString>& actorUserId,
                                             const QString& commandId, bool takeover, const QDateTime& at,
                                             const std::optional<QString>& auditRecordId) {
    recordDeviceCommand(deviceId, at);
    purgeExpiredLocks(at);
    const QString key = hub_locks_detail::lockKey(resourceType, resourceId);
    const QDateTime expiresAt = at.addSecs(lockTtl.count());

    HubOrderClaimResponse answer;
    answer.commandId = commandId;
    answer.respondedAt = at;

    std::optional<QString> previousOwner;
    if (HubNetworkLock* held = _locks.find(key)) {
        if (held->lockedByDeviceId == deviceId) {
            // A renewal keeps the lock's identity; it is saved with the next save of another change.
            *held = held->copyWith(expiresAt);
            answer.granted = true;
            answer.ownerDeviceId = deviceId;
            answer.lockExpiresAt = expiresAt;
            return answer;
        }
        if (!takeover) {
            answer.granted = false;
            answer.ownerDeviceId = held->lockedByDeviceId;
            answer.conflictReason = QStringLiteral("heldByOtherDevice");
            answer.lockExpiresAt = held->expiresAt;
            return answer;
        }
        previousOwner = held->lockedByDeviceId;
        _locks.erase(key);
    }

    _locks.put(key, HubNetworkLock{hub_locks_detail::freshRecordId(), resourceType, resourceId, deviceId,
                                   actorUserId, at, expiresAt, commandId});
    if (resourceType == hub_locks_detail::tableType()) {
        _tableSessions.put(
            resourceId, HubTableSession{resourceId, QStringLiteral("occupied"), deviceId, actorUserId, at});
    }

    // Only the lock row and the table's session row are written, not the whole state.
    HubLockRowChange rows;
    rows.putLocks.push_back(*_locks.find(key));
    if (const HubTableSession* session = _tableSessions.find(resourceId);
        session && resourceType == hub_locks_detail::tableType())
        rows.putTableSessions.push_back(*session);
    persistLockRows(rows);

    Json details = Json::object();
    details["takeover"] = takeover;
    if (previousOwner)
        details["previousOwnerDeviceId"] = *previousOwner;
    appendHubAuditLogged(
        QStringLiteral("network.lock.acquired"), at, details, deviceId,
        HubAuditRefs{auditRecordId.value_or(commandId), actorUserId, std::nullopt, resourceType, resourceId});

    answer.granted = true;
    answer.ownerDeviceId = deviceId;
    answer.lockExpiresAt = expiresAt;
    return answer;
}

bool HubStateStore::releaseResource(const QString& resourceId, const QString& resourceType,
                                    const QString& deviceId, bool force) {
    const QDateTime at = now();
    recordDeviceCommand(deviceId, at);
    purgeExpiredLocks(at);
    const QString key = hub_locks_detail::lockKey(resourceType, resourceId);
    if (const HubNetworkLock* held = _locks.find(key); held && !force && held->lockedByDeviceId != deviceId)
        return false;
    HubLockRowChange rows;
    if (_locks.erase(key))
        rows.dropLockKeys.push_back(key);
    if (resourceType == hub_locks_detail::tableType() && _tableSessions.erase(resourceId))
        rows.dropTableSessions.push_back(resourceId);
    persistLockRows(rows);
    return true;
}

void HubStateStore::persistLockRows(const HubLockRowChange& rows) {
    if (rows.empty())
        return;
    try {
        _persistence.writeLockRows(rows);
    } catch (const std::exception& error) {
        // The whole state carries the change with the next save.
        hub_locks_detail::logLockWriteFailure(QStringLiteral("slotwijziging"), error);
        schedulePersist();
    }
}

std::optional<HubNetworkLock> HubStateStore::activeLock(const QString& resourceType,
                                                        const QString& resourceId) const {
    const HubNetworkLock* held = _locks.find(hub_locks_detail::lockKey(resourceType, resourceId));
    if (!held || held->isExpired(now()))
        return std::nullopt;
    return *held;
}

std::vector<HubTableSession> HubStateStore::listTableSessions() {
    purgeExpiredLocks(now());
    std::vector<HubTableSession> sessions;
    for (const auto& [tableId, session] : _tableSessions.entries()) {
        if (_locks.contains(hub_locks_detail::lockKey(hub_locks_detail::tableType(), tableId)))
            sessions.push_back(session);
    }
    return sessions;
}

std::pair<std::vector<Json>, std::optional<QString>> HubStateStore::adoptTableOrders(const QString& deviceId,
                                                                                     const QString& tableId) {
    const QDateTime at = now();
    purgeExpiredLocks(at);
    const HubNetworkLock* tableLock =
        _locks.find(hub_locks_detail::lockKey(hub_locks_detail::tableType(), tableId));
    if (!tableLock || tableLock->lockedByDeviceId != deviceId)
        return {{}, QStringLiteral("lock_not_held")};
    const std::optional<QString> lockUser = tableLock->lockedByUserId;

    std::vector<QString> selectedKeys;
    for (const auto& [key, snapshot] : _tableOrderSnapshots.entries()) {
        if (hub_locks_detail::textAt(snapshot, "tableId") == tableId)
            selectedKeys.push_back(key);
    }
    if (selectedKeys.empty())
        return {{}, std::nullopt};

    std::vector<Json> selected;
    Json adoptedIds = Json::array();
    Json previousOwners = Json::array();
    for (const auto& key : selectedKeys) {
        Json* snapshot = _tableOrderSnapshots.find(key);
        const auto orderId = hub_locks_detail::textAt(*snapshot, "orderId");
        if (!orderId) {
            selected.push_back(*snapshot);
            continue;
        }
        const auto previous = hub_locks_detail::textAt(*snapshot, "sourceDeviceId");
        if (previous && *previous != deviceId &&
            std::find(previousOwners.begin(), previousOwners.end(), Json(*previous)) == previousOwners.end())
            previousOwners.push_back(*previous);
        adoptedIds.push_back(*orderId);
        (*snapshot)["sourceDeviceId"] = deviceId;
        Json adopted = *snapshot;
        // Now counted in the adopting register's share.
        keepTableOrderSnapshot(*orderId, adopted);
        try {
            _persistence.upsertOrderSnapshot(
                hub_locks_detail::textAt(adopted, "locationId").value_or(QString()), *orderId, adopted,
                QStringLiteral("table_order"), deviceId, tableId,
                hub_locks_detail::wholeAt(adopted, "orderNumber"));
        } catch (const std::exception& error) {
            hub_locks_detail::logLockWriteFailure(QStringLiteral("overgenomen tafelorder ") + *orderId,
                                                  error);
        }
        selected.push_back(std::move(adopted));
    }

    appendHubAuditLogged(QStringLiteral("table.order_adopted"), at,
                         Json{{"orderIds", adoptedIds}, {"previousOwnerDeviceIds", previousOwners}}, deviceId,
                         HubAuditRefs{hub_locks_detail::freshRecordId(), lockUser, std::nullopt,
                                      hub_locks_detail::tableType(), tableId});
    broadcastStoreEvent(QStringLiteral("table.adopted"), deviceId,
                        Json{{"tableId", tableId}, {"orderIds", adoptedIds}, {"newOwnerDeviceId", deviceId}});
    schedulePersist();
    return {std::move(selected), std::nullopt};
}

bool HubStateStore::managerMayActOnLocks(const QString& managerUserId) const {
    return !managerUserId.trimmed().isEmpty() && isManagerAllowed &&
           isManagerAllowed(managerUserId, kManagerLockPermission());
}

HubManagerRecoveryResult HubStateStore::managerTakeoverLock(const QString& commandId,
                                                            const QString& managerDeviceId,
                                                            const QString& managerUserId,
                                                            const QString& resourceId,
                                                            const QString& resourceType) {
    if (!managerMayActOnLocks(managerUserId)) {
        vlog(QStringLiteral("[hub] overname van %1 geweigerd: gebruiker %2 mag dit niet")
                 .arg(hub_locks_detail::lockKey(resourceType, resourceId), managerUserId));
        return HubManagerRecoveryResult::failure(hub_locks_detail::takeoverFailedText());
    }
    const QDateTime at = now();
    const std::optional<HubNetworkLock> previous = activeLock(resourceType, resourceId);
    const HubOrderClaimResponse claim = claimAt(resourceType, resourceId, managerDeviceId, managerUserId,
                                                commandId, true, at, hub_locks_detail::freshRecordId());
    if (!claim.granted)
        return HubManagerRecoveryResult::failure(hub_locks_detail::takeoverFailedText());
    const std::optional<QString> previousOwner =
        previous ? std::optional<QString>(previous->lockedByDeviceId) : std::nullopt;
    broadcastLockTakeover(managerUserId, commandId, managerDeviceId, previousOwner, resourceId, resourceType,
                          managerUserId);
    _appendHubAudit(QStringLiteral("network.hub.lock_takeover"), at,
                    Json{{"previousOwnerDeviceId", jsonOrNull(previousOwner)}, {"managerAction", "takeover"}},
                    managerDeviceId,
                    HubAuditRefs{commandId, managerUserId, std::nullopt, resourceType, resourceId});
    return HubManagerRecoveryResult::success(commandId);
}

HubManagerRecoveryResult HubStateStore::managerForceReleaseLock(const QString& commandId,
                                                                const QString& managerDeviceId,
                                                                const QString& managerUserId,
                                                                const QString& resourceId,
                                                                const QString& resourceType) {
    if (!managerMayActOnLocks(managerUserId)) {
        vlog(QStringLiteral("[hub] vrijgeven van %1 geweigerd: gebruiker %2 mag dit niet")
                 .arg(hub_locks_detail::lockKey(resourceType, resourceId), managerUserId));
        return HubManagerRecoveryResult::failure(hub_locks_detail::forceReleaseRefusedText());
    }
    const QDateTime at = now();
    recordDeviceCommand(managerDeviceId, at);
    purgeExpiredLocks(at);
    const QString key = hub_locks_detail::lockKey(resourceType, resourceId);
    const HubNetworkLock* held = _locks.find(key);
    if (!held)
        return HubManagerRecoveryResult::failure(NetworkOperatorMessages::sourceNotFound());
    const QString previousOwner = held->lockedByDeviceId;
    // The table session stays stored; the listing hides it without a lock.
    _locks.erase(key);
    schedulePersist();
    const QString eventId =
        broadcastManagerLockReleased(managerDeviceId, managerUserId, previousOwner, resourceId, resourceType);
    _appendHubAudit(QStringLiteral("network.hub.lock_released"), at,
                    Json{{"previousOwnerDeviceId", previousOwner}, {"managerAction", "force_release"}},
                    managerDeviceId,
                    HubAuditRefs{commandId, managerUserId, std::nullopt, resourceType, resourceId});
    HubManagerRecoveryResult result = HubManagerRecoveryResult::success(commandId);
    result.sseEventId = eventId;
    return result;
}

QString HubStateStore::lockConflictOperatorMessage(const QString& ownerDeviceId,
                                                   const QString& resourceType) {
    const HubRegisteredDevice* owner = _devices.find(ownerDeviceId);
    const QString label = NetworkOperatorMessages::deviceLabelForId(
        ownerDeviceId, owner ? std::optional<QString>(owner->displayName) : std::nullopt);
    const bool isTable = resourceType == hub_locks_detail::tableType();
    switch (resolveConnectionStatus(ownerDeviceId, now())) {
    case HubDeviceConnectionStatus::stale:
    case HubDeviceConnectionStatus::offline:
    case HubDeviceConnectionStatus::markedDefective:
        return isTable ? NetworkOperatorMessages::tableLockedByOfflineKassa(label)
                       : NetworkOperatorMessages::orderLockedByOfflineKassa(label);
    case HubDeviceConnectionStatus::online:
    case HubDeviceConnectionStatus::reconnecting:
        break;
    }
    return isTable ? NetworkOperatorMessages::tableLockedOnOtherKassa(label)
                   : NetworkOperatorMessages::orderLockedOnOtherKassa(label);
}

bool HubStateStore::isExternallyClaimed(const QString& orderId) const {
    return _externallyClaimedParkedOrders.count(orderId) > 0;
}

void HubStateStore::broadcastTableClaimed(bool granted, const QString& sourceDeviceId, const QString& tableId,
                                          const std::optional<QString>& ownerDeviceId) {
    Json payload{{"tableId", tableId}, {"granted", granted}};
    if (ownerDeviceId)
        payload["ownerDeviceId"] = *ownerDeviceId;
    broadcastStoreEvent(granted ? QStringLiteral("table.claimed") : QStringLiteral("table.claim_denied"),
                        sourceDeviceId, std::move(payload));
}

void HubStateStore::broadcastOrderClaimed(bool granted, const QString& orderId,
                                          const std::optional<QString>& ownerDeviceId,
                                          const QString& sourceDeviceId) {
    Json payload{{"orderId", orderId}, {"granted", granted}};
    if (ownerDeviceId)
        payload["ownerDeviceId"] = *ownerDeviceId;
    broadcastStoreEvent(granted ? QStringLiteral("parked.claimed") : QStringLiteral("parked.claim_denied"),
                        sourceDeviceId, std::move(payload));
}

void HubStateStore::broadcastTableReleased(const QString& releasingDeviceId, const QString& tableId) {
    broadcastStoreEvent(QStringLiteral("table.released"), releasingDeviceId,
                        Json{{"tableId", tableId}, {"releasedByDeviceId", releasingDeviceId}});
}

void HubStateStore::broadcastLockTakeover(const std::optional<QString>& actorUserId,
                                          const std::optional<QString>& commandId,
                                          const QString& newOwnerDeviceId,
                                          const std::optional<QString>& previousOwnerDeviceId,
                                          const QString& resourceId, const QString& resourceType,
                                          const std::optional<QString>& managerUserId) {
    Json payload{{"resourceType", resourceType},
                 {"resourceId", resourceId},
                 {"previousOwnerDeviceId", jsonOrNull(previousOwnerDeviceId)},
                 {"newOwnerDeviceId", newOwnerDeviceId}};
    if (actorUserId)
        payload["actorUserId"] = *actorUserId;
    if (commandId)
        payload["commandId"] = *commandId;
    if (managerUserId)
        payload["managerUserId"] = *managerUserId;
    payload["auditRequired"] = true;
    broadcastStoreEvent(QStringLiteral("lock.takeover"), newOwnerDeviceId, std::move(payload));
}

QString HubStateStore::broadcastManagerLockReleased(const QString& managerDeviceId,
                                                    const QString& managerUserId,
                                                    const QString& previousOwnerDeviceId,
                                                    const QString& resourceId, const QString& resourceType) {
    broadcastStoreEvent(QStringLiteral("lock.released"), managerDeviceId,
                        Json{{"resourceType", resourceType},
                             {"resourceId", resourceId},
                             {"previousOwnerDeviceId", previousOwnerDeviceId},
                             {"managerUserId", managerUserId},
                             {"auditRequired", true}});
    return QStringLiteral("hub-evt-") + QString::number(_eventSequence);
}

} // namespace venquil
