#pragma once

// The master-data services of a running register, one set for both LAN roles: the apply registry with the
// handler of every entity type, the distribution service (records and broadcasts on the main register,
// applies incoming changes on an extra register), the resync service, the parity diagnostics and the parity
// health. The authority follows the LAN settings: replica in the satellite role, else authority.

#include "core/masterdata/parity/masterdata_parity_snapshot.h"
#include "core/runtime/owner_guard.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace venquil {

class MasterdataApplyRegistry;
class MasterdataHubDistribution;
class MasterdataParityDiagnostics;
class MasterdataParityHealthNotifier;
class MasterdataReconnectResyncService;
class VenquilNetworkProviders;
struct HubEventEnvelope;
struct PosShellDependencies;

struct MasterdataWiringOptions {
    std::chrono::milliseconds parityDebounce{250};
    // Replaces the parity computation (tests); none: MasterdataParityDiagnostics on the database worker.
    std::function<QCoro::Task<MasterdataParitySnapshot>()> parityCompute;
    const Clock* clock = nullptr; // none: the system clock
    IdSource* ids = nullptr;      // none: UUID version 4 texts
};

class MasterdataWiring {
public:
    static constexpr const char* kProtocolVersion = "1.0.0";

    // `deps` and `providers` must outlive the wiring. Installs the apply handlers at once.
    MasterdataWiring(PosShellDependencies& deps, VenquilNetworkProviders& providers,
                     MasterdataWiringOptions options = {});
    ~MasterdataWiring();
    MasterdataWiring(const MasterdataWiring&) = delete;
    MasterdataWiring& operator=(const MasterdataWiring&) = delete;

    // Where the distribution service finds the running hub (none: no broadcast). Asked at each broadcast.
    void setHubStoreResolver(MasterdataHubStoreResolver resolver) { _hubStore = std::move(resolver); }
    std::optional<MasterdataHubAccess> resolveHubStore() const;

    RuntimeMasterdataAuthority authority() const;

    MasterdataApplyRegistry& applyRegistry() { return *_registry; }
    RuntimeMasterdataDistributionService& distribution() { return *_distribution; }
    // The distribution service as the session start's rebroadcast sees it.
    MasterdataHubDistribution& hubDistribution() { return *_hubDistribution; }
    MasterdataReconnectResyncService& resync() { return *_resync; }
    MasterdataParityDiagnostics& parityDiagnostics() { return *_parityDiagnostics; }
    MasterdataParityHealthNotifier& parityHealth() { return *_parityHealth; }

    // Applies an event of the "masterdata." family through the distribution service; every other event is
    // ignored. An error of the apply reaches the caller.
    QCoro::Task<void> dispatchMasterdataRealtimeEvent(HubEventEnvelope envelope);

    // Ends the parity health (no recompute after this).
    void dispose();

private:
    void followSettings();

    PosShellDependencies& _deps;
    VenquilNetworkProviders& _providers;
    MasterdataHubStoreResolver _hubStore;
    std::atomic<bool> _replica{false};
    bool _guardReaderInstalled = false;
    std::unique_ptr<MasterdataApplyRegistry> _registry;
    std::unique_ptr<RuntimeMasterdataDistributionService> _distribution;
    std::unique_ptr<MasterdataHubDistribution> _hubDistribution;
    std::unique_ptr<MasterdataReconnectResyncService> _resync;
    std::unique_ptr<MasterdataParityDiagnostics> _parityDiagnostics;
    std::unique_ptr<MasterdataParityHealthNotifier> _parityHealth;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
