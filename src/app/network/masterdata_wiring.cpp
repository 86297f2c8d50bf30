/*
 * Builds the master-data services over one shared apply registry and ties them to the LAN settings
 * and the apply tick. An incoming event goes through dispatchMasterdataRealtimeEvent() to the
 * distribution service, whose applied notifier raises the tick that the parity health listens to.
 * Each settings change refreshes an atomic role flag, which the holder's guard reads once its
 * reader is installed. dispose() takes that reader out again, because it points into this object.
 */
#include "app/network/masterdata_wiring.h"
#include "core/runtime/owner_guard.h"

#include "app/network/lan_hub_adapters.h"
#include "app/network/masterdata_parity_health_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/masterdata_apply_handlers.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/masterdata_apply_targets.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"

#include <QCoroFuture>

namespace venquil {

MasterdataWiring::MasterdataWiring(PosShellDependencies& deps, VenquilNetworkProviders& providers,
                                   MasterdataWiringOptions options)
    : _deps(deps), _providers(providers), _registry(std::make_unique<MasterdataApplyRegistry>()) {
    if (deps.masterdataApplyTargets)
        MasterdataApplyHandlers::install(*_registry, *deps.masterdataApplyTargets);

    // The registry and the guard go in as raw pointers. _registry is declared before the services
    // that use it, so it is destroyed after them; keep that member order.
    MasterdataDistributionParts parts;
    parts.database = &deps.database;
    parts.guard = deps.masterdataGuard.get();
    parts.applyRegistry = _registry.get();
    // Resolved at call time, so a resolver set after construction is still found; until then the
    // answer is none.
    parts.hubStore = [this] { return resolveHubStore(); };
    VenquilNetworkProviders* watched = &providers;
    // Captures the providers, which outlive the wiring, and not this object.
    parts.appliedNotifier = [watched](const QString&) { watched->raiseMasterdataApplyTick(); };
    parts.clock = options.clock;
    parts.ids = options.ids;
    _distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(parts));
    _hubDistribution = std::make_unique<RuntimeMasterdataHubDistribution>(*_distribution);
    _resync = std::make_unique<MasterdataReconnectResyncService>(
        deps.database, *_distribution, MasterdataJoinApplyParts{_registry.get(), options.clock, options.ids});
    _parityDiagnostics = std::make_unique<MasterdataParityDiagnostics>(deps.database);

    MasterdataParityHealthNotifier::Compute compute = options.parityCompute;
    if (!compute) {
        AppDatabase* database = &deps.database;
        // The captured pointer sits in the closure, not in the coroutine frame, so whoever calls
        // this must keep the closure alive until the task ends.
        compute = [database]() -> QCoro::Task<MasterdataParitySnapshot> {
            QFuture<MasterdataParitySnapshot> computing =
                database->run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).compute(); });
            const MasterdataParitySnapshot snapshot = co_await computing;
            co_return snapshot;
        };
    }
    _parityHealth = std::make_unique<MasterdataParityHealthNotifier>(providers, std::move(compute),
                                                                     options.parityDebounce);

    // The signal reports later changes only, so settings that are already loaded are taken over
    // here.
    followSettings();
    // The wiring is no QObject, so the parity health serves as context: the connection ends when
    // that member is destroyed, and no settings change reaches a destroyed wiring.
    QObject::connect(&providers, &VenquilNetworkProviders::settingsChanged, _parityHealth.get(),
                     [this] { followSettings(); });
}

MasterdataWiring::~MasterdataWiring() {
    dispose();
}

void MasterdataWiring::followSettings() {
    _replica.store(runtimeMasterdataAuthorityFor(_providers.settings()) ==
                   RuntimeMasterdataAuthority::replica);
    // The holder's guard answers replica until the role is known; from the first loaded settings on it
    // follows them (commands ask it on the database worker, hence the atomic).
    if (_guardReaderInstalled || !_providers.settings() || !_deps.masterdataGuard)
        return;
    // Installed once; later settings changes only store a new value in the atomic. The reader
    // holds the address of _replica, so it must be removed before this object goes.
    _guardReaderInstalled = true;
    std::atomic<bool>* replica = &_replica;
    _deps.masterdataGuard->setAuthorityReader([replica] {
        return replica->load() ? RuntimeMasterdataAuthority::replica : RuntimeMasterdataAuthority::authority;
    });
}

RuntimeMasterdataAuthority MasterdataWiring::authority() const {
    return runtimeMasterdataAuthorityFor(_providers.settings());
}

std::optional<MasterdataHubAccess> MasterdataWiring::resolveHubStore() const {
    return _hubStore ? _hubStore() : std::nullopt;
}

QCoro::Task<void> MasterdataWiring::dispatchMasterdataRealtimeEvent(HubEventEnvelope envelope) {
    // The dot is part of the prefix: "masterdata.x" passes, "masterdatax" is dropped without an
    // error.
    if (!envelope.eventType.startsWith(QStringLiteral("masterdata.")))
        co_return;
    auto applying = _distribution->applyIncomingEvent(std::move(envelope));
    co_await applying;
}

// May run twice, as the destructor calls it again: the second time the flag is already false and
// the guard is left alone.
void MasterdataWiring::dispose() {
    _parityHealth->dispose();
    // The guard may outlive this wiring: it falls back to answering replica.
    if (_guardReaderInstalled && _deps.masterdataGuard)
        _deps.masterdataGuard->setAuthorityReader({});
    _guardReaderInstalled = false;
}

} // namespace venquil
