#pragma once

// Small adapters through which the session start reaches the LAN services: the distribution service as a
// rebroadcast sees it, the changelog backfill, and the main register's client as the hub receipt outbox
// pushes to it.

#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/runtime/owner_guard.h"

#include <memory>

namespace venquil {

class RuntimeMasterdataDistributionService;
class VenquilHubHttpClient;

class RuntimeMasterdataHubDistribution final : public MasterdataHubDistribution {
public:
    // `service` must outlive the adapter.
    explicit RuntimeMasterdataHubDistribution(RuntimeMasterdataDistributionService& service)
        : _service(service) {}

    bool heeftHub() const override;
    RuntimeMasterdataDistributionService& service() const { return _service; }
    QCoro::Task<void> recordHubChange(QString entityId, QString entityType, std::optional<QString> locationId,
                                      Json payload, QString sourceDeviceId, QString tenantId, qint64 version,
                                      MasterdataChangeSource source) override;

private:
    RuntimeMasterdataDistributionService& _service;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// The changelog backfill the session start builds after a portal pull. Handed the adapter above, the
// re-broadcast records through the distribution service itself (all recorded first, then broadcast).
MasterdataChangelogBackfillFactory masterdataChangelogBackfillFactory();

// Pushes sale receipt reports through one client of the main register (kept alive by the pusher).
class VenquilHubSaleReceiptPusher final : public HubSaleReceiptPusher {
public:
    explicit VenquilHubSaleReceiptPusher(std::shared_ptr<VenquilHubHttpClient> client)
        : _client(std::move(client)) {}

    QCoro::Task<bool> pushSaleReceipt(Json report) override;

private:
    std::shared_ptr<VenquilHubHttpClient> _client;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
