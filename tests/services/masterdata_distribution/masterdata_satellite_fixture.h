#pragma once

// An extra register for master-data distribution tests: its own database and stores, the apply path as
// the LAN wiring builds it, and the resync service; plus a client of a loopback hub for a paired device.

#include "core/database/app_database.h"
#include "core/masterdata/masterdata_apply_handlers.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata_distribution/masterdata_distribution_fixture.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/hub_test_server.h"

#include <chrono>
#include <memory>

namespace venquil::testing {

inline QString masterdataHubUrl(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// An extra register: its own database and stores, the apply path as the LAN wiring builds it, and the
// resync service.
struct MasterdataSatellite {
    MasterdataSatellite()
        : stores(db.database(), db.folder()), guard([] { return RuntimeMasterdataAuthority::replica; }) {
        MasterdataApplyHandlers::install(registry, stores.targets());
        MasterdataDistributionParts parts;
        parts.database = &db.database();
        parts.guard = &guard;
        parts.applyRegistry = &registry;
        distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(parts));
        resync = std::make_unique<MasterdataReconnectResyncService>(db.database(), *distribution);
    }

    std::unique_ptr<VenquilHubHttpClient> clientFor(const QString& baseUrl, const HubTestDevice& device) {
        VenquilHubHttpClientOptions options;
        options.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
        options.timeoutOverride = std::chrono::seconds(5);
        return std::make_unique<VenquilHubHttpClient>(baseUrl, device.id, QStringLiteral("loc-1"),
                                                      QStringLiteral("tenant-1"), options);
    }

    std::optional<QString> taxRateName(const QString& id) {
        return db.run([&](AppDatabase& d) {
            return d.connection().queryScalar<QString>("SELECT name FROM tax_rates WHERE id = ?", id);
        });
    }

    TempAppDatabase db;
    MasterdataTestStores stores;
    MasterdataApplyRegistry registry;
    RuntimeMasterdataAuthorityGuard guard;
    std::unique_ptr<RuntimeMasterdataDistributionService> distribution;
    std::unique_ptr<MasterdataReconnectResyncService> resync;
};

} // namespace venquil::testing
