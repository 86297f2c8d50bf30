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
#include <utility>

namespace venquil {

namespace hub_runtime_lock_ports_detail {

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

// A hub job its caller may give up on. The first of the two to take the mutex decides: the waiter that
// times out first marks the call abandoned, a job that ends first marks it settled. The mutex is never held
// across the store call (the hub worker may itself wait on the register database).
struct HubStoreLockAdapter::JobCall {
    std::mutex mutex;
    bool abandoned = false;
    bool settled = false;
};

// Runs `job(store)` as a hub database job and waits up to the adapter's wait. A call abandoned while still
// queued does not start; one that ends after its caller gave up hands its value to `undoLate(store, value)`
// in the same job, before any later job of the hub worker runs.
template <typename Job, typename UndoLate> auto HubStoreLockAdapter::inHubJob(Job job, UndoLate undoLate) {
    using T = decltype(job(std::declval<HubStateStore&>()));
    std::shared_ptr<HubStateStore> store = _access.store;
    auto call = std::make_shared<JobCall>();
    BoundedJob<T> waiting;
    [[maybe_unused]] auto queued = _access.database->run(waiting.job(
        [store, call, job = std::move(job), undo = std::move(undoLate)](HubDatabase&) mutable -> T {
            {
                std::lock_guard lock(call->mutex);
                if (call->abandoned)
                    throw HubTransportError(QStringLiteral("hub database job given up before it started"));
            }
            T value = job(*store);
            std::unique_lock lock(call->mutex);
            if (call->abandoned) {
                lock.unlock();
                undo(*store, value);
            } else {
                call->settled = true;
            }
            return value;
        }));
    if (!waiting.waitFor(_wait)) {
        std::lock_guard lock(call->mutex);
        if (!call->settled) {
            call->abandoned = true;
            throw HubTransportError(
                QStringLiteral("hub database job did not finish in %1 ms").arg(_wait.count()));
        }
    }
    return waiting.take(queued); // rethrows the job's exception; a settled job is about to end
}

namespace hub_runtime_lock_ports_detail {

// Nothing to undo: the call reads or tells, or (a release) frees what its caller meant to free.
constexpr auto keepLate = [](HubStateStore&, const auto&) {};

} // namespace hub_runtime_lock_ports_detail

HubOrderClaimResponse HubStoreLockAdapter::claimResource(const QString& resourceType,
                                                         const QString& resourceId, const QString& deviceId,
                                                         const std::optional<QString>& actorUserId,
                                                         const QString& commandId, bool takeover) {
    // Whether this device held the resource already: a late renewal leaves that earlier claim in place.
    auto heldBefore = std::make_shared<bool>(false);
    return inHubJob(
        [=](HubStateStore& store) {
            const std::optional<HubNetworkLock> held = store.activeLock(resourceType, resourceId);
            *heldBefore = held && held->lockedByDeviceId == deviceId;
            return store.claimResource(resourceType, resourceId, deviceId, actorUserId, commandId, takeover);
        },
        [=](HubStateStore& store, const HubOrderClaimResponse& answer) {
            if (!answer.granted || *heldBefore)
                return;
            store.releaseResource(resourceId, resourceType, deviceId, false);
            vlog(QStringLiteral("[hub] te laat toegekende eigen claim op %1 vrijgegeven").arg(resourceId));
        });
}

bool HubStoreLockAdapter::releaseResource(const QString& resourceId, const QString& resourceType,
                                          const QString& deviceId, bool force) {
    return inHubJob(
        [=](HubStateStore& store) {
            return store.releaseResource(resourceId, resourceType, deviceId, force);
        },
        keepLate);
}

QString HubStoreLockAdapter::lockConflictOperatorMessage(const QString& ownerDeviceId,
                                                         const QString& resourceType) {
    return inHubJob(
        [=](HubStateStore& store) { return store.lockConflictOperatorMessage(ownerDeviceId, resourceType); },
        keepLate);
}

void HubStoreLockAdapter::broadcastTableClaimed(bool granted, const QString& sourceDeviceId,
                                                const QString& tableId,
                                                const std::optional<QString>& ownerDeviceId) {
    inHubJob(
        [=](HubStateStore& store) {
            store.broadcastTableClaimed(granted, sourceDeviceId, tableId, ownerDeviceId);
            return true;
        },
        keepLate);
}

void HubStoreLockAdapter::broadcastTableReleased(const QString& releasingDeviceId, const QString& tableId) {
    inHubJob(
        [=](HubStateStore& store) {
            store.broadcastTableReleased(releasingDeviceId, tableId);
            return true;
        },
        keepLate);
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
