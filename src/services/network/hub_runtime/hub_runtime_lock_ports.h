#pragma once

// The two places the resource lock gate claims through, as the LAN runtime gives them to it. The gate is
// called by commands on the register's database worker:
// - on the main register every store call runs as a hub database job (the store lives only there) and the
//   worker waits for it with a time-out;
// - on another register every call goes to the event loop, runs the hub client's coroutine there and the
//   worker waits with a time-out.
// A time-out or a client that is gone throws, which the gate's callers treat as the hub being unreachable.
// A call its caller gave up on does not go on to act: one still queued does not start, and a claim granted
// after the time-out is given back (on the main register within the same hub job, so before any later
// claim of the same resource; a renewal of a claim this register already held stays).

#include "core/hub/hub_lock_ports.h"

#include <chrono>
#include <memory>

namespace venquil {

class HubDatabase;
class HubStateStore;
class VenquilHubHttpClient;

// What a hub-mode gate keeps alive: the hub database and the store of one hub start.
struct HubStoreAccess {
    std::shared_ptr<HubDatabase> database;
    // Owned by whoever made the access; valid while `database` and this object live.
    std::shared_ptr<HubStateStore> store;
};

class HubStoreLockAdapter final : public HubLockStore {
public:
    HubStoreLockAdapter(HubStoreAccess access, std::chrono::milliseconds wait);

    HubOrderClaimResponse claimResource(const QString& resourceType, const QString& resourceId,
                                        const QString& deviceId, const std::optional<QString>& actorUserId,
                                        const QString& commandId, bool takeover) override;
    bool releaseResource(const QString& resourceId, const QString& resourceType, const QString& deviceId,
                         bool force) override;
    QString lockConflictOperatorMessage(const QString& ownerDeviceId, const QString& resourceType) override;
    void broadcastTableClaimed(bool granted, const QString& sourceDeviceId, const QString& tableId,
                               const std::optional<QString>& ownerDeviceId) override;
    void broadcastTableReleased(const QString& releasingDeviceId, const QString& tableId) override;

private:
    // A call its caller gave up on does not go on to act: see inHubJob.
    struct JobCall;
    template <typename Job, typename UndoLate> auto inHubJob(Job job, UndoLate undoLate);

    HubStoreAccess _access;
    std::chrono::milliseconds _wait;
};

class HubClientLockAdapter final : public HubLockClient {
public:
    // The client may be closed and dropped by the runtime at any time; calls then throw.
    HubClientLockAdapter(std::weak_ptr<VenquilHubHttpClient> client, std::chrono::milliseconds wait);

    HubOrderClaimResponse claimTable(const std::optional<QString>& actorUserId, const QString& commandId,
                                     const QString& tableId) override;
    HubOrderClaimResponse claimOrder(const std::optional<QString>& actorUserId, const QString& commandId,
                                     const QString& orderId) override;
    bool releaseTable(const QString& tableId) override;
    bool releaseOrder(const QString& orderId) override;

    // A claim granted after its wait ran out is released again (the command went on as if refused).
    struct ClaimCounts;

private:
    std::weak_ptr<VenquilHubHttpClient> _client;
    std::chrono::milliseconds _wait;
    std::shared_ptr<ClaimCounts> _claims;
};

} // namespace venquil
