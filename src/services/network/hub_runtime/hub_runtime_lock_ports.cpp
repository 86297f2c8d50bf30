#include "services/network/hub_runtime/hub_runtime_lock_ports.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/runtime/task_outcome.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/bounded_future_wait.h"
#include "services/runtime/event_loop_call.h"

#include <QFuture>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace venquil {

namespace hub_runtime_lock_ports_detail {

// Waits for a hub database job from a worker; a job not finished after `wait` counts as an unreachable hub
// (the hub worker may itself be waiting on the register database).
template <typename T> T awaitHubJob(QFuture<T> future, std::chrono::milliseconds wait) {
    if (!waitForFinishedWithin(future, wait))
        throw HubTransportError(QStringLiteral("hub database job did not finish in %1 ms").arg(wait.count()));
    if constexpr (std::is_void_v<T>)
        future.waitForFinished(); // rethrows the job's exception
    else
        return future.result();
}

using UndoLateClaim = std::function<void(const HubOrderClaimResponse&)>;

// The client's coroutine for a call, or a transport error when the runtime dropped the client.
template <typename T, typename Call>
std::function<QCoro::Task<T>()> clientCall(std::weak_ptr<VenquilHubHttpClient> client, Call call) {
    return [client, call]() -> QCoro::Task<T> {
        // Held across the call: the runtime may drop its client meanwhile.
        std::shared_ptr<VenquilHubHttpClient> live = client.lock();
        if (!live)
            throw HubTransportError(QStringLiteral("hub client closed"));
        auto running = call(live);
        T value = co_await running;
        co_return value;
    };
}

// A claim the main register granted after the worker stopped waiting for it: the command went on as if it
// was refused, so the claim is given back (on the event loop, unawaited).
QCoro::Task<void> giveBackLateClaim(std::weak_ptr<VenquilHubHttpClient> clientArgument, bool isTable,
                                    QString idArgument) {
    const std::weak_ptr<VenquilHubHttpClient> client = clientArgument;
    const QString id = idArgument;
    const std::shared_ptr<VenquilHubHttpClient> live = client.lock();
    if (!live)
        co_return;
    auto releasing = isTable ? live->releaseTable(id) : live->releaseOrder(id);
    co_await releasing;
}

} // namespace hub_runtime_lock_ports_detail

// The latest claim started per table or order: a late grant is given back only while no newer claim of the
// same resource was started, which the give-back would otherwise undo as well.
struct HubClientLockAdapter::ClaimCounts {
    std::mutex mutex;
    std::map<QString, quint64> latest;
    quint64 next = 0;

    quint64 started(const QString& key) {
        std::lock_guard lock(mutex);
        return latest[key] = ++next;
    }
    bool isLatest(const QString& key, quint64 claim) {
        std::lock_guard lock(mutex);
        return latest[key] == claim;
    }
};

namespace hub_runtime_lock_ports_detail {

UndoLateClaim undoLateClaim(std::weak_ptr<VenquilHubHttpClient> client,
                            std::shared_ptr<HubClientLockAdapter::ClaimCounts> counts, bool isTable,
                            QString id) {
    const QString key = (isTable ? QStringLiteral("table:") : QStringLiteral("order:")) + id;
    const quint64 claim = counts->started(key);
    return [client, counts, key, claim, isTable, id](const HubOrderClaimResponse& response) {
        if (!response.granted || !counts->isLatest(key, claim))
            return;
        runUnawaited<void>(giveBackLateClaim(client, isTable, id), [id](const QString& message) {
            vlog(
                QStringLiteral("[hub] te laat toegekende claim op %1 niet vrijgegeven: %2").arg(id, message));
        });
    };
}

} // namespace hub_runtime_lock_ports_detail

using namespace hub_runtime_lock_ports_detail;

HubStoreLockAdapter::HubStoreLockAdapter(HubStoreAccess access, std::chrono::milliseconds wait)
    : _access(std::move(access)), _wait(wait) {}

template <typename Job> auto HubStoreLockAdapter::inHubJob(Job job) {
    std::shared_ptr<HubStateStore> store = _access.store;
    return awaitHubJob(
        _access.database->run([store, job = std::move(job)](HubDatabase&) mutable { return job(*store); }),
        _wait);
}

HubOrderClaimResponse HubStoreLockAdapter::claimResource(const QString& resourceType,
                                                         const QString& resourceId, const QString& deviceId,
                                                         const std::optional<QString>& actorUserId,
                                                         const QString& commandId, bool takeover) {
    return inHubJob([=](HubStateStore& store) {
        return store.claimResource(resourceType, resourceId, deviceId, actorUserId, commandId, takeover);
    });
}

bool HubStoreLockAdapter::releaseResource(const QString& resourceId, const QString& resourceType,
                                          const QString& deviceId, bool force) {
    return inHubJob([=](HubStateStore& store) {
        return store.releaseResource(resourceId, resourceType, deviceId, force);
    });
}

QString HubStoreLockAdapter::lockConflictOperatorMessage(const QString& ownerDeviceId,
                                                         const QString& resourceType) {
    return inHubJob(
        [=](HubStateStore& store) { return store.lockConflictOperatorMessage(ownerDeviceId, resourceType); });
}

void HubStoreLockAdapter::broadcastTableClaimed(bool granted, const QString& sourceDeviceId,
                                                const QString& tableId,
                                                const std::optional<QString>& ownerDeviceId) {
    inHubJob([=](HubStateStore& store) {
        store.broadcastTableClaimed(granted, sourceDeviceId, tableId, ownerDeviceId);
    });
}

void HubStoreLockAdapter::broadcastTableReleased(const QString& releasingDeviceId, const QString& tableId) {
    inHubJob([=](HubStateStore& store) { store.broadcastTableReleased(releasingDeviceId, tableId); });
}

HubClientLockAdapter::HubClientLockAdapter(std::weak_ptr<VenquilHubHttpClient> client,
                                           std::chrono::milliseconds wait)
    : _client(std::move(client)), _wait(wait), _claims(std::make_shared<ClaimCounts>()) {}

HubOrderClaimResponse HubClientLockAdapter::claimTable(const std::optional<QString>& actorUserId,
                                                       const QString& commandId, const QString& tableId) {
    return callOnEventLoop<HubOrderClaimResponse>(
        clientCall<HubOrderClaimResponse>(_client,
                                          [=](const std::shared_ptr<VenquilHubHttpClient>& c) {
                                              return c->claimTable(actorUserId, commandId, tableId);
                                          }),
        _wait, nullptr, undoLateClaim(_client, _claims, true, tableId));
}

HubOrderClaimResponse HubClientLockAdapter::claimOrder(const std::optional<QString>& actorUserId,
                                                       const QString& commandId, const QString& orderId) {
    return callOnEventLoop<HubOrderClaimResponse>(
        clientCall<HubOrderClaimResponse>(_client,
                                          [=](const std::shared_ptr<VenquilHubHttpClient>& c) {
                                              return c->claimOrder(actorUserId, commandId, orderId);
                                          }),
        _wait, nullptr, undoLateClaim(_client, _claims, false, orderId));
}

bool HubClientLockAdapter::releaseTable(const QString& tableId) {
    return callOnEventLoop<bool>(clientCall<bool>(_client,
                                                  [=](const std::shared_ptr<VenquilHubHttpClient>& c) {
                                                      return c->releaseTable(tableId);
                                                  }),
                                 _wait);
}

bool HubClientLockAdapter::releaseOrder(const QString& orderId) {
    return callOnEventLoop<bool>(clientCall<bool>(_client,
                                                  [=](const std::shared_ptr<VenquilHubHttpClient>& c) {
                                                      return c->releaseOrder(orderId);
                                                  }),
                                 _wait);
}

} // namespace venquil
