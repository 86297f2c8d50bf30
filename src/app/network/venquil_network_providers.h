#pragma once

// The LAN values screens and services watch: the LAN settings, the operator status and telemetry of the LAN
// runtime, the location context adopted from the main register, the join state, the master-data apply tick
// and the last parity snapshot, and a few flags the sales screen and the boot view share. One holder per
// process (the dependency holder owns it); every value lives on the event loop and signals its changes.
//
// Beside the holder: the start-up load of the settings and the values derived from the running runtime.

#include "core/hub/hub_location_context.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/parity/masterdata_parity_snapshot.h"
#include "core/network/connection/network_connection_state.h"
#include "core/network/diagnostics/network_diagnostics.h"
#include "core/network/join/satellite_join_state.h"
#include "core/network/ui/network_ui_status.h"
#include "core/use_cases/network/venquil_network_settings.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/network/join/satellite_bootstrap_orchestrator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class Clock;
class HubNetworkRuntime;
class PosShellDependenciesProvider;
class VenquilHubHttpClient;

class VenquilNetworkProviders : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool settingsLoaded READ settingsLoaded NOTIFY settingsChanged)
    Q_PROPERTY(bool pendingNetworkSetupOnEntry READ pendingNetworkSetupOnEntry WRITE
                   setPendingNetworkSetupOnEntry NOTIFY pendingNetworkSetupOnEntryChanged)
    Q_PROPERTY(int satelliteCloseoutZClosedTick READ satelliteCloseoutZClosedTick NOTIFY
                   satelliteCloseoutZClosedTickChanged)
    Q_PROPERTY(int masterdataApplyTick READ masterdataApplyTick NOTIFY masterdataApplyTickChanged)

public:
    // `clock` stamps the join transitions; none: the system clock. It must outlive the holder.
    explicit VenquilNetworkProviders(const Clock* clock = nullptr, QObject* parent = nullptr);
    ~VenquilNetworkProviders() override;

    // The LAN settings; none until the start-up load put them in. Nothing LAN-related starts while none.
    const std::optional<VenquilNetworkSettings>& settings() const { return _settings; }
    bool settingsLoaded() const { return _settings.has_value(); }
    void setSettings(std::optional<VenquilNetworkSettings> settings);

    // The operator status; disabled at first.
    NetworkUiStatus uiStatus() const { return _uiStatus; }
    void setUiStatus(NetworkUiStatus status);

    // The runtime's telemetry; empty at first (no reconnects, attempt 0).
    const NetworkRuntimeTelemetry& telemetry() const { return _telemetry; }
    void setTelemetry(const NetworkRuntimeTelemetry& telemetry);

    // The location context the bootstrap adopted (filled by the join; read by the join run and the resync).
    SatelliteLocationContextHolder& satelliteLocationContextHolder() { return _locationContextHolder; }
    // The context adopted after the last join run; none at first.
    const std::optional<HubLocationContext>& adoptedHubLocationContext() const { return _adoptedContext; }
    void setAdoptedHubLocationContext(std::optional<HubLocationContext> context);

    // The join state machine of this register.
    SatelliteJoinNotifier& joinNotifier() { return *_joinNotifier; }

    // Raised by one each time this register closed its Z report at the main register's request.
    int satelliteCloseoutZClosedTick() const { return _closeoutZClosedTick; }
    void raiseSatelliteCloseoutZClosedTick();

    // Set by the boot view to have the sales screen open the network setup on entry.
    bool pendingNetworkSetupOnEntry() const { return _pendingNetworkSetupOnEntry; }
    void setPendingNetworkSetupOnEntry(bool pending);

    // The other registers' occupied tables, as the sales screen's event handling keeps them.
    const std::vector<HubTableSession>& hubRemoteTableSessions() const { return _remoteTableSessions; }
    void setHubRemoteTableSessions(std::vector<HubTableSession> sessions);

    // Grows by one for every incoming master-data change that was applied; starts at 0.
    int masterdataApplyTick() const { return _applyTick; }
    void raiseMasterdataApplyTick();

    // The result of the last parity recompute; none at first.
    const std::optional<MasterdataParitySnapshot>& lastMasterdataParitySnapshot() const {
        return _lastParity;
    }
    void setLastMasterdataParitySnapshot(std::optional<MasterdataParitySnapshot> snapshot);

Q_SIGNALS:
    void settingsChanged();
    void uiStatusChanged(NetworkUiStatus previous, NetworkUiStatus next);
    void telemetryChanged();
    void adoptedHubLocationContextChanged();
    void satelliteCloseoutZClosedTickChanged();
    void pendingNetworkSetupOnEntryChanged();
    void hubRemoteTableSessionsChanged();
    void masterdataApplyTickChanged(int tick);
    void lastMasterdataParitySnapshotChanged();

private:
    std::optional<VenquilNetworkSettings> _settings;
    NetworkUiStatus _uiStatus = NetworkUiStatus::disabled;
    NetworkRuntimeTelemetry _telemetry;
    SatelliteLocationContextHolder _locationContextHolder;
    std::optional<HubLocationContext> _adoptedContext;
    std::unique_ptr<SatelliteJoinNotifier> _joinNotifier;
    int _closeoutZClosedTick = 0;
    bool _pendingNetworkSetupOnEntry = false;
    std::vector<HubTableSession> _remoteTableSessions;
    int _applyTick = 0;
    std::optional<MasterdataParitySnapshot> _lastParity;
};

// The start-up load: with the dependency holder provided, loads this device's LAN settings from the register
// database and puts them into `providers`; without it, does nothing. A failed load reaches the caller.
QCoro::Task<void> hydrateVenquilNetworkSettings(const PosShellDependenciesProvider& dependencies,
                                                VenquilNetworkProviders& providers);

// Replica in the satellite role; authority in every other role and while no settings are loaded.
RuntimeMasterdataAuthority
runtimeMasterdataAuthorityFor(const std::optional<VenquilNetworkSettings>& settings);

// False without a runtime or with the network off; true in the emergency mode; else whether the runtime's
// state blocks shared resources.
bool hubBlocksSharedResourcesFor(const HubNetworkRuntime* runtime);

// Hub-validated while a runtime runs in that coordination mode, else local only.
TableOrderOperationContext hubTableOperationContextFor(const HubNetworkRuntime* runtime);

// The support rows: none without settings; else over the runtime (may be null), the settings with the last
// hub contact set to `now` while the runtime reports the hub connected, and the telemetry.
std::optional<NetworkDiagnosticsSnapshot>
venquilNetworkDiagnosticsFor(const std::optional<VenquilNetworkSettings>& settings,
                             const HubNetworkRuntime* runtime, const NetworkRuntimeTelemetry& telemetry,
                             const QDateTime& now);

// How other parts reach the main register: the current client, or null while no runtime runs or it has
// none. An empty function means this register works on its local data.
using ViaHoofdkassa = std::function<std::shared_ptr<VenquilHubHttpClient>()>;

// Empty unless the settings exist, name the satellite role and a non-empty hub address (the network switch
// is not looked at); then a function that asks `runtime` at each call.
ViaHoofdkassa viaHoofdkassaFor(const std::optional<VenquilNetworkSettings>& settings,
                               std::function<const HubNetworkRuntime*()> runtime);

} // namespace venquil
