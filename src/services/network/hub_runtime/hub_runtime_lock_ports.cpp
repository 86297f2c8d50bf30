#include "services/network/hub_runtime/hub_runtime_lock_ports.h"

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/bounded_future_wait.h"
#include "services/runtime/event_loop_call.h"

#include <QFuture>

#include <condition_variable>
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
    : _client(std::move(client)), _wait(wait) {}

HubOrderClaimResponse HubClientLockAdapter::claimTable(const std::optional<QString>& actorUserId,
                                                       const QString& commandId, const QString& tableId) {
    return callOnEventLoop<HubOrderClaimResponse>(
        clientCall<HubOrderClaimResponse>(_client,
                                          [=](const std::shared_ptr<VenquilHubHttpClient>& c) {
                                              return c->claimTable(actorUserId, commandId, tableId);
                                          }),
        _wait);
}

HubOrderClaimResponse HubClientLockAdapter::claimOrder(const std::optional<QString>& actorUserId,
                                                       const QString& commandId, const QString& orderId) {
    return callOnEventLoop<HubOrderClaimResponse>(
        clientCall<HubOrderClaimResponse>(_client,
                                          [=](const std::shared_ptr<VenquilHubHttpClient>& c) {
                                              return c->claimOrder(actorUserId, commandId, orderId);
                                          }),
        _wait);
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
