#pragma once

// When an extra register joins its main register, and what happens around a join: the join run after every
// satellite start (single flight), with its two fallbacks — a LAN scan when the main register does not
// answer at the stored address, and one automatic wipe-and-resync when the critical master data stays
// incomplete —; the work after a run (the adopted location context, the main register's stock levels, the
// business ids, the parity check); the light resync after a reconnect; the periodic safety net; and the
// health bridge that moves the join state when the LAN status changes, with its degrade debounce.
//
// Owned and called by the LAN runtime holder; everything runs on the event loop. Every diagnostic line goes
// to the diagnostics log in the channel "join". Nothing a run meets escapes to the caller: every failure
// ends in a join state with a failure code.

#include "core/hub/hub_location_context.h"
#include "core/masterdata/parity/masterdata_parity_snapshot.h"
#include "core/network/ui/network_ui_status.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/network/venquil_network_settings.h"
#include "services/hub/lan_hub_discovery.h"
#include "services/network/join/satellite_bootstrap_orchestrator.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QTimer;

namespace venquil {

class HubNetworkRuntime;
class MasterdataParityDiagnostics;
class MasterdataReconnectResyncService;
class SatelliteJoinNotifier;
class VenquilHubHttpClient;
struct HubStockRecord;
struct PosShellDependencies;

struct SatelliteJoinRunIntervals {
    // The safety net's period.
    std::chrono::milliseconds retry{30'000};
    // How long a lost hub may stay away before a ready register counts as degraded.
    std::chrono::milliseconds degrade{8'000};
    // Per-host time-outs of the fallback's two LAN scans.
    std::chrono::milliseconds discoveryFast{300};
    std::chrono::milliseconds discoverySlow{900};

    static SatelliteJoinRunIntervals pilotDefault() { return {}; }
};

// What the holder hands the join run. Getters are asked at the moment of use, so they may give none (null)
// while nothing is built yet; the plain pointers must outlive the join run.
struct SatelliteJoinRunPorts {
    // The current LAN runtime; null while none runs.
    std::function<HubNetworkRuntime*()> runtime;
    // The dependency holder; null before the boot view provided it. Gives the register database, the
    // identity (tenant, location, device, device label), the stock sender and the satellite id translation.
    std::function<PosShellDependencies*()> dependencies;
    // The current LAN settings (the holder's settings value); none before they are loaded.
    std::function<std::optional<VenquilNetworkSettings>()> settings;
    // Stores settings with a new hub endpoint (repository save, then the holder's settings value); a failure
    // throws.
    std::function<QCoro::Task<void>(VenquilNetworkSettings)> saveSettings;

    SatelliteJoinNotifier* joinNotifier = nullptr;                   // required
    SatelliteLocationContextHolder* locationContextHolder = nullptr; // required
    // Receives the adopted location context (possibly none) after every join run.
    std::function<void(std::optional<HubLocationContext>)> setAdoptedContext;
    // The LAN status operators see now.
    std::function<NetworkUiStatus()> uiStatus;

    // Master data: the resync service (a run without one ends at once), the optional parity diagnostics and
    // in-memory hydrator, the parity health's recompute and its last snapshot.
    std::function<MasterdataReconnectResyncService*()> resyncService;
    std::function<MasterdataParityDiagnostics*()> parityDiagnostics;
    MasterdataInMemoryStoreHydrator hydrator;
    std::function<QCoro::Task<void>()> recomputeParity;
    std::function<std::optional<MasterdataParitySnapshot>()> lastParitySnapshot;
    std::function<void(const MasterdataParitySnapshot&)> setLastParitySnapshot;

    // Restarts the runtime from the current settings with a zero delay (after a run that found the hub at a
    // new address).
    std::function<void()> restartRuntimeSoon;
    // Takes over the main register's stock levels and sell-when-sold-out setting; none: only fetched and
    // logged.
    std::function<QCoro::Task<void>(HubStockRecord)> takeOverStock;
    // Hands the adopted business tenant and location id to the satellite id translation; none: skipped.
    std::function<void(const QString& tenantId, const QString& locationId)> adoptBusinessIds;

    // A client of the main register at `baseUrl` with this register's identity headers, device name and
    // device secret (as the runtime builds its own). Required for the LAN fallback: without the secret no
    // hub can prove it is the paired one.
    std::function<std::shared_ptr<VenquilHubHttpClient>(const QString& baseUrl)> makeHubClient;
    // Hosts the fallback probes, and the port it probes them on.
    HubProbeAddressSource discoveryAddresses;
    quint16 discoveryPort = HubLanDiscovery::kHubPort;

    SatelliteJoinRunIntervals intervals = SatelliteJoinRunIntervals::pilotDefault();
};

class SatelliteJoinRun {
public:
    // Throws std::invalid_argument without the join notifier or the location context holder.
    explicit SatelliteJoinRun(SatelliteJoinRunPorts ports);
    ~SatelliteJoinRun();
    SatelliteJoinRun(const SatelliteJoinRun&) = delete;
    SatelliteJoinRun& operator=(const SatelliteJoinRun&) = delete;

    // Starts a join run, or joins the one in flight (its wipe flag then counts, not this one's). Never fails.
    QCoro::Task<void> runJoin(bool wipeBeforeSync = false);
    // Waits for the join run in flight; returns at once when none runs.
    QCoro::Task<void> waitForJoinInFlight();
    bool joinInFlight() const;

    // After a reconnect: the light resync when the join was ready, degraded, or in emergency because of the
    // LAN status; a full join run otherwise. Never fails.
    QCoro::Task<void> maybeResyncAfterReconnect();

    // The safety net: (re)starts the periodic retry; cancelRetry stops it.
    void scheduleRetry();
    void cancelRetry();
    bool retryScheduled() const { return _retryTimer != nullptr; }

    // Every runtime start: the hub has not been seen connected since, and no degrade is pending.
    void noteRuntimeStart();
    // The health bridge: call on every change of the LAN status. A hub found again after a loss resyncs,
    // also when it came back before the degrade debounce ended (the join stayed ready).
    void onUiStatusChanged(NetworkUiStatus previous, NetworkUiStatus next);
    void cancelDegrade();
    bool degradePending() const { return _degradeTimer != nullptr; }

    // The end: cancels both timers; later calls do nothing and runs in flight stop at their next step.
    void dispose();

private:
    QCoro::Task<void> runJoinIntern(bool wipeBeforeSync);
    QCoro::Task<void> joinSteps(bool wipeBeforeSync, std::shared_ptr<VenquilHubHttpClient> client);
    QCoro::Task<SatelliteBootstrapResult> runOrchestrator(bool wipeBeforeSync,
                                                          std::shared_ptr<VenquilHubHttpClient> client);
    QCoro::Task<std::shared_ptr<VenquilHubHttpClient>> tryLanDiscoveryFallback();
    QCoro::Task<bool> hubProvesIdentity(HubDiscoverResult found, std::shared_ptr<VenquilHubHttpClient> probe);
    QCoro::Task<void> takeOverStockFromHub();
    QCoro::Task<void> recomputeParityAfterJoin();
    QCoro::Task<void> lightResync(bool recovering, std::shared_ptr<VenquilHubHttpClient> client);
    void safetyNetTick();
    void scheduleDegrade(NetworkUiStatus status);
    bool satelliteSettings() const;
    std::shared_ptr<VenquilHubHttpClient> runtimeClient() const;

    SatelliteJoinRunPorts _ports;
    std::unique_ptr<QObject> _context; // timers; its end silences every coroutine still running
    QFuture<void> _joinRun;
    QTimer* _retryTimer = nullptr;
    QTimer* _degradeTimer = nullptr;
    bool _hubSeenConnected = false;
    bool _emergencyFromHealth = false;
    bool _disposed = false;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
