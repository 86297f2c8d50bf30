/*
 * Carries out a manager's recovery actions through one of two backends and records the successful
 * ones in the local audit trail. A public service call runs the backend action and hands its
 * result to a shared audit step, which gives that same result back. The store backend proves the
 * PIN first and then queues a job on the hub database; the client backend passes PIN and ids to
 * the HTTP client. A refusal comes back as an ordinary result and skips the audit, while an
 * exception from the action or the audit write reaches whoever awaits the call.
 */
#include "services/network/hub_recovery/hub_manager_recovery_service.h"
#include "core/runtime/owner_guard.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/runtime/clock.h"
#include "services/hub/hub_manager_check.h"
#include "services/hub/hub_register_database.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>

namespace venquil {

namespace hub_manager_recovery_service_detail {

// The lock and session actions check the manager in the store itself; marking a device defective does not
// (its route checks), so the main register checks it here with the same permission.
bool storeManagerMayManageDevices(const HubStateStore& store, const QString& managerUserId) {
    // The tests run left to right: a blank id is refused before the store is asked, and an unset
    // `isManagerAllowed` refuses instead of being called. For example, "  " gives false, and " m1
    // " is looked up as "m1".
    return !managerUserId.trimmed().isEmpty() && store.isManagerAllowed &&
           store.isManagerAllowed(managerUserId.trimmed(), HubStateStore::kManagerLockPermission());
}

// The action methods only build a closure around one store call; `proveThen` decides whether that
// closure ever runs. The databases, store and clock are held by reference and must outlive this
// object.
class StoreRecoveryBackend final : public HubManagerRecoveryBackend {
public:
    StoreRecoveryBackend(HubDatabase& hubDatabase, HubStateStore& store, AppDatabase& registerDatabase,
                         QString managerDeviceId, const Clock& clock)
        : _hubDatabase(hubDatabase), _store(store), _registerDatabase(registerDatabase),
          _managerDeviceId(std::move(managerDeviceId)), _clock(clock) {}

    QCoro::Task<HubManagerRecoveryResult> forceRelease(QString commandId, QString managerUserId,
                                                       QString managerPin, QString resourceId,
                                                       QString resourceType) override {
        // `device` is copied by its own capture, because naming the member inside the closure
        // would capture `this` instead. The closure does not use `managerPin`, so `[=]` leaves it
        // out and the PIN does not travel into the store job.
        return proveThen(managerUserId, managerPin, [=, device = _managerDeviceId](HubStateStore& store) {
            return store.managerForceReleaseLock(commandId, device, managerUserId, resourceId, resourceType);
        });
    }
    QCoro::Task<HubManagerRecoveryResult> takeover(QString commandId, QString managerUserId,
                                                   QString managerPin, QString resourceId,
                                                   QString resourceType) override {
        // Only the store call differs from `forceRelease`, so a PIN refusal looks the same for
        // both actions.
        return proveThen(managerUserId, managerPin, [=, device = _managerDeviceId](HubStateStore& store) {
            return store.managerTakeoverLock(commandId, device, managerUserId, resourceId, resourceType);
        });
    }
    QCoro::Task<HubManagerRecoveryResult> markDeviceDefective(QString commandId, QString managerUserId,
                                                              QString managerPin, QString deviceId) override {
        return proveThen(managerUserId, managerPin, [=, device = _managerDeviceId](HubStateStore& store) {
            // This check reads the store, so it has to sit inside the job and not before
            // `proveThen`. Returning here skips `markDeviceDefective`, so a manager without the
            // permission changes nothing through this call.
            if (!storeManagerMayManageDevices(store, managerUserId))
                return HubManagerRecoveryResult::failure(QStringLiteral("Actie mislukt."));
            return store.markDeviceDefective(commandId, device, managerUserId, deviceId,
                                             HubStateStore::DeviceActionOrigin::mainRegister);
        });
    }
    QCoro::Task<HubManagerRecoveryResult> forceLogout(QString commandId, QString managerUserId,
                                                      QString managerPin, QString userId) override {
        // Two user ids are in play: `managerUserId` is the one who acts and whose PIN is proven,
        // `userId` the one who is logged out. Both are strings, so the compiler would accept them
        // swapped.
        return proveThen(managerUserId, managerPin, [=, device = _managerDeviceId](HubStateStore& store) {
            return store.managerForceLogoutUser(commandId, device, managerUserId, userId);
        });
    }

private:
    using StoreJob = std::function<HubManagerRecoveryResult(HubStateStore&)>;

    // The PIN is checked as the hub checks it for the other registers (the same throttle); a refusal gives
    // "Actie mislukt." as it does on an extra register. The store is touched only inside a hub database
    // job; its failure reaches the caller.
    QCoro::Task<HubManagerRecoveryResult> proveThen(QString userArgument, QString pinArgument, StoreJob job) {
        const QString managerUserId = userArgument;
        const QString managerPin = pinArgument;
        const StoreJob act = std::move(job);
        HubPinEvidence typed;
        typed.typedPin = managerPin;
        // The PIN check needs the same permission that the device check above asks of the store.
        // The time is read once, when the check starts.
        auto checking = checkHubUserPin(_registerDatabase, _managerDeviceId, managerUserId, typed,
                                        HubStateStore::kManagerLockPermission(), _clock.nowUtc());
        const HubPinCheck check = co_await checking;
        // Comparing with `proven` alone makes every other verdict a refusal, including one that is
        // added to the enum later. The caller gets one text for all of them, and no store job is
        // queued.
        if (check.verdict != HubPinVerdict::proven)
            co_return HubManagerRecoveryResult::failure(QStringLiteral("Actie mislukt."));
        // The job holds its own copy of the action and a plain pointer to the store, so it uses
        // nothing from this coroutine's frame. The store itself must live until the job has run.
        auto running =
            asOutcome(_hubDatabase.run([store = &_store, act](HubDatabase&) { return act(*store); }));
        TaskOutcome<HubManagerRecoveryResult> outcome = co_await running;
        // An exception thrown in the job arrives here as an outcome without a value, so this test
        // must come before `value()`. Rethrowing keeps a broken database apart from a refusal,
        // which is a normal result.
        if (!outcome)
            std::rethrow_exception(outcome.error());
        HubManagerRecoveryResult result = std::move(outcome).value();
        co_return result;
    }

    HubDatabase& _hubDatabase;
    HubStateStore& _store;
    HubRegisterDatabase _registerDatabase; // the owner's database, which outlives this backend
    // Goes into the PIN check and, as `device`, into the store call of each action.
    QString _managerDeviceId;
    const Clock& _clock;
};

// Passes each action on as one client call, with no PIN or permission check on this side. The
// pointer is used without a test, so the client must not be null.
class ClientRecoveryBackend final : public HubManagerRecoveryBackend {
public:
    explicit ClientRecoveryBackend(std::shared_ptr<VenquilHubHttpClient> client)
        : _client(std::move(client)) {}

    QCoro::Task<HubManagerRecoveryResult> forceRelease(QString commandId, QString managerUserId,
                                                       QString managerPin, QString resourceId,
                                                       QString resourceType) override {
        // The client call is made first, as the argument, and `keepClient` then awaits its task.
        // The strings can be moved because nothing here reads them again.
        return keepClient(_client->managerForceRelease(std::move(commandId), std::move(managerUserId),
                                                       std::move(managerPin), std::move(resourceId),
                                                       std::move(resourceType)));
    }
    QCoro::Task<HubManagerRecoveryResult> takeover(QString commandId, QString managerUserId,
                                                   QString managerPin, QString resourceId,
                                                   QString resourceType) override {
        return keepClient(_client->managerTakeover(std::move(commandId), std::move(managerUserId),
                                                   std::move(managerPin), std::move(resourceId),
                                                   std::move(resourceType)));
    }
    QCoro::Task<HubManagerRecoveryResult> markDeviceDefective(QString commandId, QString managerUserId,
                                                              QString managerPin, QString deviceId) override {
        // No permission test stands here, unlike in the store backend, because the main register's
        // route makes that check.
        return keepClient(_client->markDeviceDefective(std::move(commandId), std::move(managerUserId),
                                                       std::move(managerPin), std::move(deviceId)));
    }
    QCoro::Task<HubManagerRecoveryResult> forceLogout(QString commandId, QString managerUserId,
                                                      QString managerPin, QString userId) override {
        return keepClient(_client->managerForceLogout(std::move(commandId), std::move(managerUserId),
                                                      std::move(managerPin), std::move(userId)));
    }

private:
    // Holds the client while its request runs, even when the runtime drops it meanwhile.
    QCoro::Task<HubManagerRecoveryResult> keepClient(QCoro::Task<HubManagerRecoveryResult> call) {
        // The pointer is copied before the first await, and no member is read after it. The copy
        // in the coroutine frame therefore keeps the client alive even if this backend is
        // destroyed while the request is under way.
        const std::shared_ptr<VenquilHubHttpClient> client = _client;
        auto running = std::move(call);
        HubManagerRecoveryResult result = co_await running;
        co_return result;
    }

    std::shared_ptr<VenquilHubHttpClient> _client;
};

} // namespace hub_manager_recovery_service_detail

namespace hmrs = hub_manager_recovery_service_detail;

std::unique_ptr<HubManagerRecoveryBackend>
makeHubStoreRecoveryBackend(HubDatabase& hubDatabase, HubStateStore& store, AppDatabase& registerDatabase,
                            QString managerDeviceId, const Clock& clock) {
    // The references are stored as they are, so their owners must outlive the returned backend;
    // only the device id becomes its own.
    return std::make_unique<hmrs::StoreRecoveryBackend>(hubDatabase, store, registerDatabase,
                                                        std::move(managerDeviceId), clock);
}

std::unique_ptr<HubManagerRecoveryBackend>
makeHubClientRecoveryBackend(std::shared_ptr<VenquilHubHttpClient> client) {
    return std::make_unique<hmrs::ClientRecoveryBackend>(std::move(client));
}

// The service becomes the only owner of the backend and does not care which of the two kinds it
// got. The backend must not be null, since the actions call it without a test. The database and
// the clock stay with the caller.
HubManagerRecoveryService::HubManagerRecoveryService(std::unique_ptr<HubManagerRecoveryBackend> backend,
                                                     AppDatabase& registerDatabase,
                                                     HubManagerRecoveryIdentity identity, const Clock& clock)
    : _backend(std::move(backend)), _registerDatabase(registerDatabase), _identity(std::move(identity)),
      _clock(clock) {}

// Members are destroyed in reverse order of declaration, so `_lifetime`, declared last, goes first
// and ends the waits while `_backend` still exists. A member added after it would be destroyed
// before the waits end.
HubManagerRecoveryService::~HubManagerRecoveryService() = default;

QCoro::Task<HubManagerRecoveryResult>
HubManagerRecoveryService::audited(HubManagerRecoveryResult resultArgument, QString commandArgument,
                                   QString managerArgument, QString typeArgument, Json detailsArgument) {
    const HubManagerRecoveryResult result = resultArgument;
    // A refusal leaves before an event is built, so it costs no database job and leaves no row in
    // this trail.
    if (!result.ok)
        co_return result;
    AuditEvent event;
    // The audit row carries the same id as the command given to the backend, so the two can be
    // matched.
    event.id = commandArgument;
    event.type = typeArgument;
    // This is the time after the backend answered, not the time the manager asked.
    event.occurredAt = _clock.nowUtc();
    event.actorId = managerArgument;
    event.payload = Json::object();
    event.payload["tenantId"] = _identity.tenantId;
    event.payload["locationId"] = _identity.locationId;
    event.payload["managerDeviceId"] = _identity.managerDeviceId;
    // The details go in last, so a key that equals one of the three identity keys would overwrite
    // it. That is why the device action uses `targetDeviceId` beside `managerDeviceId`. Logging
    // out user "u7", for example, adds `revokedUserId` "u7" after the tenant, location and manager
    // device.
    for (const auto& [key, value] : detailsArgument.items())
        event.payload[key] = value;
    // The job takes its own copy of the event. The `true` only gives the task a value to carry;
    // afterwards just the presence of an error is looked at.
    auto writing = asOutcome(_registerDatabase.run([event](AppDatabase& database) {
        AuditRepository(database).append(event);
        return true;
    }));
    const TaskOutcome<bool> written = co_await guard(_lifetime, writing);
    if (!written)
        std::rethrow_exception(written.error());
    co_return result;
}

QCoro::Task<HubManagerRecoveryResult>
HubManagerRecoveryService::release(QString commandArgument, QString managerArgument, QString pinArgument,
                                   QString resourceArgument, QString typeArgument) {
    const QString commandId = commandArgument;
    const QString managerUserId = managerArgument;
    const QString managerPin = pinArgument;
    const QString resourceId = resourceArgument;
    const QString resourceType = typeArgument;
    // The ids are passed as copies, not moved, because the audit event below needs them again
    // after the await.
    auto releasing = _backend->forceRelease(commandId, managerUserId, managerPin, resourceId, resourceType);
    // If the backend throws, the exception leaves the coroutine here and the audit step is not
    // reached.
    const HubManagerRecoveryResult result = co_await guard(_lifetime, releasing);
    // Tables and parked orders share this event type, and `resourceType` tells them apart.
    // Releasing table "T4" records `resourceType` "table" and `resourceId` "T4".
    auto auditing = audited(result, commandId, managerUserId, QStringLiteral("network.hub.lock_released"),
                            Json{{"resourceType", resourceType}, {"resourceId", resourceId}});
    // This await needs no guard of its own, because `audited` already guards its wait for the
    // database.
    const HubManagerRecoveryResult given = co_await auditing;
    co_return given;
}

QCoro::Task<HubManagerRecoveryResult>
HubManagerRecoveryService::takeover(QString commandArgument, QString managerArgument, QString pinArgument,
                                    QString resourceArgument, QString typeArgument) {
    const QString commandId = commandArgument;
    const QString managerUserId = managerArgument;
    const QString managerPin = pinArgument;
    const QString resourceId = resourceArgument;
    const QString resourceType = typeArgument;
    // Follows the same steps as `release`; the backend action and the event type must change
    // together, or the trail would name the wrong action.
    auto taking = _backend->takeover(commandId, managerUserId, managerPin, resourceId, resourceType);
    const HubManagerRecoveryResult result = co_await guard(_lifetime, taking);
    auto auditing = audited(result, commandId, managerUserId, QStringLiteral("network.hub.lock_takeover"),
                            Json{{"resourceType", resourceType}, {"resourceId", resourceId}});
    const HubManagerRecoveryResult given = co_await auditing;
    co_return given;
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::releaseTable(QString commandId,
                                                                              QString managerUserId,
                                                                              QString managerPin,
                                                                              QString tableId) {
    // Not a coroutine itself: it moves the strings into `release` and returns that task, so the
    // caller awaits `release` directly.
    return release(std::move(commandId), std::move(managerUserId), std::move(managerPin), std::move(tableId),
                   QStringLiteral("table"));
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::releaseParkedOrder(QString commandId,
                                                                                    QString managerUserId,
                                                                                    QString managerPin,
                                                                                    QString orderId) {
    // Differs from `releaseTable` only in the type string, which reaches both the backend and the
    // audit payload.
    return release(std::move(commandId), std::move(managerUserId), std::move(managerPin), std::move(orderId),
                   QStringLiteral("order"));
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::takeoverTable(QString commandId,
                                                                               QString managerUserId,
                                                                               QString managerPin,
                                                                               QString tableId) {
    return takeover(std::move(commandId), std::move(managerUserId), std::move(managerPin), std::move(tableId),
                    QStringLiteral("table"));
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::takeoverParkedOrder(QString commandId,
                                                                                     QString managerUserId,
                                                                                     QString managerPin,
                                                                                     QString orderId) {
    // The type string has to be "order" here; with "table" the order id would be treated as a
    // table id.
    return takeover(std::move(commandId), std::move(managerUserId), std::move(managerPin), std::move(orderId),
                    QStringLiteral("order"));
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::markDeviceDefective(QString commandArgument,
                                                                                     QString managerArgument,
                                                                                     QString pinArgument,
                                                                                     QString deviceArgument) {
    const QString commandId = commandArgument;
    const QString managerUserId = managerArgument;
    const QString managerPin = pinArgument;
    const QString deviceId = deviceArgument;
    // `deviceId` is the register being marked; the acting register's id is not passed, since each
    // backend supplies it.
    auto marking = _backend->markDeviceDefective(commandId, managerUserId, managerPin, deviceId);
    const HubManagerRecoveryResult result = co_await guard(_lifetime, marking);
    auto auditing =
        audited(result, commandId, managerUserId, QStringLiteral("network.hub.device_marked_defective"),
                Json{{"targetDeviceId", deviceId}});
    const HubManagerRecoveryResult given = co_await auditing;
    co_return given;
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::forceLogoutUser(QString commandArgument,
                                                                                 QString managerArgument,
                                                                                 QString pinArgument,
                                                                                 QString userArgument) {
    const QString commandId = commandArgument;
    const QString managerUserId = managerArgument;
    const QString managerPin = pinArgument;
    const QString userId = userArgument;
    auto forcing = _backend->forceLogout(commandId, managerUserId, managerPin, userId);
    const HubManagerRecoveryResult result = co_await guard(_lifetime, forcing);
    // The event's actor is the manager, and the user who lost the session stands only in the
    // payload. The PIN goes to the backend call above and not to `audited`, so it cannot end up in
    // the event.
    auto auditing =
        audited(result, commandId, managerUserId, QStringLiteral("network.hub.session_forced_logout"),
                Json{{"revokedUserId", userId}});
    const HubManagerRecoveryResult given = co_await auditing;
    co_return given;
}

} // namespace venquil
