#pragma once

// What the resource lock gate needs of the two places where claims live. On the main register that is its
// own hub state store; on another register it is the main register's claim and release routes through the
// hub client. Both run on the event loop: an implementation called from a database job marshals the call
// there and waits with a time-out.

#include "core/hub/hub_claim_records.h"

#include <QString>

#include <optional>

namespace venquil {

// The lock side of the main register's hub state store.
class HubLockStore {
public:
    virtual ~HubLockStore() = default;
    virtual HubOrderClaimResponse claimResource(const QString& resourceType, const QString& resourceId,
                                                const QString& deviceId,
                                                const std::optional<QString>& actorUserId,
                                                const QString& commandId, bool takeover) = 0;
    // Whether a lock was released.
    virtual bool releaseResource(const QString& resourceId, const QString& resourceType,
                                 const QString& deviceId, bool force) = 0;
    // The operator text naming the holding register and whether it is still reachable.
    virtual QString lockConflictOperatorMessage(const QString& ownerDeviceId,
                                                const QString& resourceType) = 0;
    // "table.claimed" to every register.
    virtual void broadcastTableClaimed(bool granted, const QString& sourceDeviceId, const QString& tableId,
                                       const std::optional<QString>& ownerDeviceId) = 0;
    // "table.released" to every register.
    virtual void broadcastTableReleased(const QString& releasingDeviceId, const QString& tableId) = 0;
};

// The claim and release calls of a register's hub client. A claim answered with another status than 200
// comes back not granted with "hubRejected"; transport errors (time-out, no connection) throw.
class HubLockClient {
public:
    virtual ~HubLockClient() = default;
    virtual HubOrderClaimResponse claimTable(const std::optional<QString>& actorUserId,
                                             const QString& commandId, const QString& tableId) = 0;
    virtual HubOrderClaimResponse claimOrder(const std::optional<QString>& actorUserId,
                                             const QString& commandId, const QString& orderId) = 0;
    virtual bool releaseTable(const QString& tableId) = 0;
    virtual bool releaseOrder(const QString& orderId) = 0;
};

} // namespace venquil
