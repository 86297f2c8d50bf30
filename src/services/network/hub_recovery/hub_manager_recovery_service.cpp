#include "services/network/hub_recovery/hub_manager_recovery_service.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/runtime/clock.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

namespace hub_manager_recovery_service_detail {

// The lock and session actions check the manager in the store itself; marking a device defective does not
// (its route checks), so the main register checks it here with the same permission.
bool storeManagerMayManageDevices(const HubStateStore& store, const QString& managerUserId) {
    return !managerUserId.trimmed().isEmpty() && store.isManagerAllowed &&
           store.isManagerAllowed(managerUserId.trimmed(), HubStateStore::kManagerLockPermission());
}

class StoreRecoveryBackend final : public HubManagerRecoveryBackend {
public:
    StoreRecoveryBackend(HubDatabase& hubDatabase, HubStateStore& store, QString managerDeviceId)
        : _hubDatabase(hubDatabase), _store(store), _managerDeviceId(std::move(managerDeviceId)) {}

    QCoro::Task<HubManagerRecoveryResult> forceRelease(QString commandId, QString managerUserId,
                                                       QString resourceId, QString resourceType) override {
        return inStore([=, device = _managerDeviceId](HubStateStore& store) {
            return store.managerForceReleaseLock(commandId, device, managerUserId, resourceId, resourceType);
        });
    }
    QCoro::Task<HubManagerRecoveryResult> takeover(QString commandId, QString managerUserId,
                                                   QString resourceId, QString resourceType) override {
        return inStore([=, device = _managerDeviceId](HubStateStore& store) {
            return store.managerTakeoverLock(commandId, device, managerUserId, resourceId, resourceType);
        });
    }
    QCoro::Task<HubManagerRecoveryResult> markDeviceDefective(QString commandId, QString managerUserId,
                                                              QString deviceId) override {
        return inStore([=, device = _managerDeviceId](HubStateStore& store) {
            if (!storeManagerMayManageDevices(store, managerUserId))
                return HubManagerRecoveryResult::failure(QStringLiteral("Actie mislukt."));
            return store.markDeviceDefective(commandId, device, managerUserId, deviceId,
                                             HubStateStore::DeviceActionOrigin::mainRegister);
        });
    }
    QCoro::Task<HubManagerRecoveryResult> forceLogout(QString commandId, QString managerUserId,
                                                      QString userId) override {
        return inStore([=, device = _managerDeviceId](HubStateStore& store) {
            return store.managerForceLogoutUser(commandId, device, managerUserId, userId);
        });
    }

private:
    // The store is touched only inside a hub database job; its failure reaches the caller.
    template <typename Job> QCoro::Task<HubManagerRecoveryResult> inStore(Job job) {
        auto future = _hubDatabase.run(
            [store = &_store, job = std::move(job)](HubDatabase&) mutable { return job(*store); });
        return awaitStoreResult(std::move(future));
    }
    static QCoro::Task<HubManagerRecoveryResult> awaitStoreResult(QFuture<HubManagerRecoveryResult> job) {
        auto running = asOutcome(std::move(job));
        TaskOutcome<HubManagerRecoveryResult> outcome = co_await running;
        if (!outcome)
            std::rethrow_exception(outcome.error());
        HubManagerRecoveryResult result = std::move(outcome).value();
        co_return result;
    }

    HubDatabase& _hubDatabase;
    HubStateStore& _store;
    QString _managerDeviceId;
};

class ClientRecoveryBackend final : public HubManagerRecoveryBackend {
public:
    explicit ClientRecoveryBackend(std::shared_ptr<VenquilHubHttpClient> client)
        : _client(std::move(client)) {}

    QCoro::Task<HubManagerRecoveryResult> forceRelease(QString commandId, QString managerUserId,
                                                       QString resourceId, QString resourceType) override {
        return keepClient(_client->managerForceRelease(std::move(commandId), std::move(managerUserId),
                                                       std::move(resourceId), std::move(resourceType)));
    }
    QCoro::Task<HubManagerRecoveryResult> takeover(QString commandId, QString managerUserId,
                                                   QString resourceId, QString resourceType) override {
        return keepClient(_client->managerTakeover(std::move(commandId), std::move(managerUserId),
                                                   std::move(resourceId), std::move(resourceType)));
    }
    QCoro::Task<HubManagerRecoveryResult> markDeviceDefective(QString commandId, QString managerUserId,
                                                              QString deviceId) override {
        return keepClient(_client->markDeviceDefective(std::move(commandId), std::move(managerUserId),
                                                       std::move(deviceId)));
    }
    QCoro::Task<HubManagerRecoveryResult> forceLogout(QString commandId, QString managerUserId,
                                                      QString userId) override {
        return keepClient(
            _client->managerForceLogout(std::move(commandId), std::move(managerUserId), std::move(userId)));
    }

private:
    // Holds the client while its request runs, even when the runtime drops it meanwhile.
    QCoro::Task<HubManagerRecoveryResult> keepClient(QCoro::Task<HubManagerRecoveryResult> call) {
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
makeHubStoreRecoveryBackend(HubDatabase& hubDatabase, HubStateStore& store, QString managerDeviceId) {
    return std::make_unique<hmrs::StoreRecoveryBackend>(hubDatabase, store, std::move(managerDeviceId));
}

std::unique_ptr<HubManagerRecoveryBackend>
makeHubClientRecoveryBackend(std::shared_ptr<VenquilHubHttpClient> client) {
    return std::make_unique<hmrs::ClientRecoveryBackend>(std::move(client));
}

HubManagerRecoveryService::HubManagerRecoveryService(std::unique_ptr<HubManagerRecoveryBackend> backend,
                                                     AppDatabase& registerDatabase,
                                                     HubManagerRecoveryIdentity identity, const Clock& clock)
    : _backend(std::move(backend)), _registerDatabase(registerDatabase), _identity(std::move(identity)),
      _clock(clock) {}

HubManagerRecoveryService::~HubManagerRecoveryService() = default;

QCoro::Task<HubManagerRecoveryResult>
HubManagerRecoveryService::audited(HubManagerRecoveryResult resultArgument, QString commandArgument,
                                   QString managerArgument, QString typeArgument, Json detailsArgument) {
    const HubManagerRecoveryResult result = resultArgument;
    if (!result.ok)
        co_return result;
    AuditEvent event;
    event.id = commandArgument;
    event.type = typeArgument;
    event.occurredAt = _clock.nowUtc();
    event.actorId = managerArgument;
    event.payload = Json::object();
    event.payload["tenantId"] = _identity.tenantId;
    event.payload["locationId"] = _identity.locationId;
    event.payload["managerDeviceId"] = _identity.managerDeviceId;
    for (const auto& [key, value] : detailsArgument.items())
        event.payload[key] = value;
    auto writing = asOutcome(_registerDatabase.run([event](AppDatabase& database) {
        AuditRepository(database).append(event);
        return true;
    }));
    const TaskOutcome<bool> written = co_await writing;
    if (!written)
        std::rethrow_exception(written.error());
    co_return result;
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::release(QString commandArgument,
                                                                         QString managerArgument,
                                                                         QString resourceArgument,
                                                                         QString typeArgument) {
    const QString commandId = commandArgument;
    const QString managerUserId = managerArgument;
    const QString resourceId = resourceArgument;
    const QString resourceType = typeArgument;
    auto releasing = _backend->forceRelease(commandId, managerUserId, resourceId, resourceType);
    const HubManagerRecoveryResult result = co_await releasing;
    auto auditing = audited(result, commandId, managerUserId, QStringLiteral("network.hub.lock_released"),
                            Json{{"resourceType", resourceType}, {"resourceId", resourceId}});
    const HubManagerRecoveryResult given = co_await auditing;
    co_return given;
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::takeover(QString commandArgument,
                                                                          QString managerArgument,
                                                                          QString resourceArgument,
                                                                          QString typeArgument) {
    const QString commandId = commandArgument;
    const QString managerUserId = managerArgument;
    const QString resourceId = resourceArgument;
    const QString resourceType = typeArgument;
    auto taking = _backend->takeover(commandId, managerUserId, resourceId, resourceType);
    const HubManagerRecoveryResult result = co_await taking;
    auto auditing = audited(result, commandId, managerUserId, QStringLiteral("network.hub.lock_takeover"),
                            Json{{"resourceType", resourceType}, {"resourceId", resourceId}});
    const HubManagerRecoveryResult given = co_await auditing;
    co_return given;
}

QCoro::Task<HubManagerRecoveryResult>
HubManagerRecoveryService::releaseTable(QString commandId, QString managerUserId, QString tableId) {
    return release(std::move(commandId), std::move(managerUserId), std::move(tableId),
                   QStringLiteral("table"));
}

QCoro::Task<HubManagerRecoveryResult>
HubManagerRecoveryService::releaseParkedOrder(QString commandId, QString managerUserId, QString orderId) {
    return release(std::move(commandId), std::move(managerUserId), std::move(orderId),
                   QStringLiteral("order"));
}

QCoro::Task<HubManagerRecoveryResult>
HubManagerRecoveryService::takeoverTable(QString commandId, QString managerUserId, QString tableId) {
    return takeover(std::move(commandId), std::move(managerUserId), std::move(tableId),
                    QStringLiteral("table"));
}

QCoro::Task<HubManagerRecoveryResult>
HubManagerRecoveryService::takeoverParkedOrder(QString commandId, QString managerUserId, QString orderId) {
    return takeover(std::move(commandId), std::move(managerUserId), std::move(orderId),
                    QStringLiteral("order"));
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::markDeviceDefective(QString commandArgument,
                                                                                     QString managerArgument,
                                                                                     QString deviceArgument) {
    const QString commandId = commandArgument;
    const QString managerUserId = managerArgument;
    const QString deviceId = deviceArgument;
    auto marking = _backend->markDeviceDefective(commandId, managerUserId, deviceId);
    const HubManagerRecoveryResult result = co_await marking;
    auto auditing =
        audited(result, commandId, managerUserId, QStringLiteral("network.hub.device_marked_defective"),
                Json{{"targetDeviceId", deviceId}});
    const HubManagerRecoveryResult given = co_await auditing;
    co_return given;
}

QCoro::Task<HubManagerRecoveryResult> HubManagerRecoveryService::forceLogoutUser(QString commandArgument,
                                                                                 QString managerArgument,
                                                                                 QString userArgument) {
    const QString commandId = commandArgument;
    const QString managerUserId = managerArgument;
    const QString userId = userArgument;
    auto forcing = _backend->forceLogout(commandId, managerUserId, userId);
    const HubManagerRecoveryResult result = co_await forcing;
    auto auditing =
        audited(result, commandId, managerUserId, QStringLiteral("network.hub.session_forced_logout"),
                Json{{"revokedUserId", userId}});
    const HubManagerRecoveryResult given = co_await auditing;
    co_return given;
}

} // namespace venquil
