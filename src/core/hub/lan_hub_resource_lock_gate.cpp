/*
 * Claims and releases locks on tables and orders for one device, by one of two routes. The main
 * register works directly on the hub's lock store, while any other device asks the hub through its
 * client. Both routes report a claim in the same way: an empty result means the lock was granted,
 * and a `ValidationIssue` carries a reason code and a text for the operator. Table claims and
 * releases on the main register are also broadcast, order locks are not.
 */
#include "core/hub/lan_hub_resource_lock_gate.h"

#include "core/hub/hub_lock_ports.h"
#include "core/runtime/id_source.h"

namespace venquil {

LanHubResourceLockGate::LanHubResourceLockGate(VenquilDeviceRole role, QString deviceId,
                                               HubLockClient* client, HubLockStore* store, IdSource& ids)
    : _role(role), _deviceId(std::move(deviceId)), _client(client), _store(store), _ids(ids) {}

// An absent reason compares unequal to both strings, so it ends in the general conflict code, just
// as an unknown reason does.
QString LanHubResourceLockGate::reasonCodeFor(const std::optional<QString>& conflictReason) {
    if (conflictReason == QLatin1String("heldByOtherDevice"))
        return QStringLiteral("network.locked_by_other_device");
    if (conflictReason == QLatin1String("hubRejected"))
        return QStringLiteral("network.hub_rejected");
    return QStringLiteral("network.lock_conflict");
}

std::optional<ValidationIssue> LanHubResourceLockGate::acquireTable(const std::optional<QString>& actorUserId,
                                                                    const QString& tableId) {
    return acquire(actorUserId, kTableInUseText(), tableId, QStringLiteral("table"));
}

std::optional<ValidationIssue> LanHubResourceLockGate::acquireOrder(const std::optional<QString>& actorUserId,
                                                                    const QString& orderId) {
    return acquire(actorUserId, kOrderInUseText(), orderId, QStringLiteral("order"));
}

// Every attempt gets a fresh command id, also when the same resource is claimed again.
// `resourceType` must be exactly "table" or "order", because anything other than "table" takes the
// order route on the client.
std::optional<ValidationIssue> LanHubResourceLockGate::acquire(const std::optional<QString>& actorUserId,
                                                               const QString& defaultText,
                                                               const QString& resourceId,
                                                               const QString& resourceType) {
    const QString commandId = _ids.newId();
    const bool isTable = resourceType == QLatin1String("table");
    if (onMainRegister()) {
        const HubOrderClaimResponse answer =
            _store->claimResource(resourceType, resourceId, _deviceId, actorUserId, commandId, false);
        if (!answer.granted) {
            QString text = defaultText;
            // The text that names the owner needs a device id. With a missing or empty one, the
            // default text stays.
            if (answer.ownerDeviceId && !answer.ownerDeviceId->isEmpty())
                text = _store->lockConflictOperatorMessage(*answer.ownerDeviceId, resourceType);
            return ValidationIssue{reasonCodeFor(answer.conflictReason), text};
        }
        if (isTable)
            _store->broadcastTableClaimed(true, _deviceId, resourceId, std::nullopt);
        return std::nullopt;
    }
    // Without a client the hub cannot be asked, so the claim is refused and not silently granted.
    if (_client == nullptr)
        return ValidationIssue{QStringLiteral("network.hub_unavailable"), kHubUnavailableText()};
    const HubOrderClaimResponse answer = isTable ? _client->claimTable(actorUserId, commandId, resourceId)
                                                 : _client->claimOrder(actorUserId, commandId, resourceId);
    if (!answer.granted) {
        QString text = defaultText;
        // On this route the store may be null, and the operator then gets the default text even if
        // the owner is known.
        if (_store != nullptr && answer.ownerDeviceId && !answer.ownerDeviceId->isEmpty())
            text = _store->lockConflictOperatorMessage(*answer.ownerDeviceId, resourceType);
        return ValidationIssue{reasonCodeFor(answer.conflictReason), text};
    }
    return std::nullopt;
}

// The lock is released in the store before the broadcast, so the event does not run ahead of the
// release.
void LanHubResourceLockGate::releaseTable(const QString& tableId) {
    if (onMainRegister()) {
        _store->releaseResource(tableId, QStringLiteral("table"), _deviceId, false);
        _store->broadcastTableReleased(_deviceId, tableId);
        return;
    }
    if (_client != nullptr)
        _client->releaseTable(tableId);
}

void LanHubResourceLockGate::releaseOrder(const QString& orderId) {
    if (onMainRegister()) {
        _store->releaseResource(orderId, QStringLiteral("order"), _deviceId, false);
        return;
    }
    // Without a client the release is skipped silently; the caller gets no sign of it.
    if (_client != nullptr)
        _client->releaseOrder(orderId);
}

} // namespace venquil
