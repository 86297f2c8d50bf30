/*
 * Keeps the LAN values and signals their changes, and derives a few answers from the settings and
 * the runtime. Every setter stores its value before it emits, so a slot that reads the holder
 * finds the new one. The settings, status, telemetry and entry flag stay silent when set to an
 * equal value; the adopted context, table sessions, parity snapshot and both ticks signal on every
 * call. The derived answers keep no state here and allow for a null runtime or absent settings.
 */
#include "app/network/venquil_network_providers.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/runtime/clock.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_network_runtime.h"

#include <QCoroFuture>

namespace venquil {

// The join notifier is made here and lives as long as the holder, which is why joinNotifier() can
// hand out a reference without a check.
VenquilNetworkProviders::VenquilNetworkProviders(const Clock* clock, QObject* parent)
    : QObject(parent),
      _joinNotifier(std::make_unique<SatelliteJoinNotifier>(clock ? *clock : SystemClock::instance())) {}

VenquilNetworkProviders::~VenquilNetworkProviders() = default;

void VenquilNetworkProviders::setSettings(std::optional<VenquilNetworkSettings> settings) {
    // Two empty values are equal too, so clearing settings that were never loaded signals nothing,
    // while going from loaded back to none does.
    if (settings == _settings)
        return;
    _settings = std::move(settings);
    Q_EMIT settingsChanged();
}

void VenquilNetworkProviders::setUiStatus(NetworkUiStatus status) {
    if (status == _uiStatus)
        return;
    // Kept aside before the overwrite because the signal carries both ends of the change, the same
    // pair the join run's health bridge takes.
    const NetworkUiStatus previous = _uiStatus;
    _uiStatus = status;
    Q_EMIT uiStatusChanged(previous, status);
}

void VenquilNetworkProviders::setTelemetry(const NetworkRuntimeTelemetry& telemetry) {
    if (telemetry == _telemetry)
        return;
    _telemetry = telemetry;
    Q_EMIT telemetryChanged();
}

void VenquilNetworkProviders::setAdoptedHubLocationContext(std::optional<HubLocationContext> context) {
    // Not compared with the old value: a join run that adopts the same context again still
    // signals.
    _adoptedContext = std::move(context);
    Q_EMIT adoptedHubLocationContextChanged();
}

void VenquilNetworkProviders::raiseSatelliteCloseoutZClosedTick() {
    // A counter rather than a flag, so two closings in a row give two different values and a
    // watcher notices both.
    ++_closeoutZClosedTick;
    Q_EMIT satelliteCloseoutZClosedTickChanged();
}

void VenquilNetworkProviders::setPendingNetworkSetupOnEntry(bool pending) {
    if (pending == _pendingNetworkSetupOnEntry)
        return;
    _pendingNetworkSetupOnEntry = pending;
    Q_EMIT pendingNetworkSetupOnEntryChanged();
}

void VenquilNetworkProviders::setHubRemoteTableSessions(std::vector<HubTableSession> sessions) {
    _remoteTableSessions = std::move(sessions);
    Q_EMIT hubRemoteTableSessionsChanged();
}

void VenquilNetworkProviders::raiseMasterdataApplyTick() {
    ++_applyTick;
    // The signal carries the value after the increment, so the first applied change sends 1.
    Q_EMIT masterdataApplyTickChanged(_applyTick);
}

void VenquilNetworkProviders::setLastMasterdataParitySnapshot(
    std::optional<MasterdataParitySnapshot> snapshot) {
    _lastParity = std::move(snapshot);
    Q_EMIT lastMasterdataParitySnapshotChanged();
}

QCoro::Task<void> hydrateVenquilNetworkSettings(const PosShellDependenciesProvider& dependencies,
                                                VenquilNetworkProviders& providers) {
    // Leaving here keeps the settings at none, so settingsLoaded stays false.
    if (!dependencies.isProvided())
        co_return;
    PosShellDependencies& deps = dependencies.read();
    const QString deviceId = deps.deviceId;
    QFuture<VenquilNetworkSettings> loading = deps.database.run(
        [deviceId](AppDatabase& d) { return NetworkSettingsRepository(d).loadForDevice(deviceId); });
    // `providers` is used again after this await, so it must outlive the task. When the load
    // throws, setSettings is not reached and the earlier settings stay.
    const VenquilNetworkSettings loaded = co_await loading;
    providers.setSettings(loaded);
}

RuntimeMasterdataAuthority
runtimeMasterdataAuthorityFor(const std::optional<VenquilNetworkSettings>& settings) {
    return settings && settings->role == VenquilDeviceRole::satellite ? RuntimeMasterdataAuthority::replica
                                                                      : RuntimeMasterdataAuthority::authority;
}

bool hubBlocksSharedResourcesFor(const HubNetworkRuntime* runtime) {
    // Comes before the emergency check, so a runtime with its network off blocks nothing, even in
    // emergency.
    if (!runtime || !runtime->settings().networkEnabled)
        return false;
    if (runtime->inEmergency())
        return true;
    return runtime->blocksSharedResources();
}

TableOrderOperationContext hubTableOperationContextFor(const HubNetworkRuntime* runtime) {
    if (runtime && runtime->coordinationMode() == SharedOrderCoordinationMode::hubValidated)
        return {SharedOrderCoordinationMode::hubValidated};
    return {SharedOrderCoordinationMode::localOnly};
}

std::optional<NetworkDiagnosticsSnapshot>
venquilNetworkDiagnosticsFor(const std::optional<VenquilNetworkSettings>& settings,
                             const HubNetworkRuntime* runtime, const NetworkRuntimeTelemetry& telemetry,
                             const QDateTime& now) {
    if (!settings)
        return std::nullopt;
    // Works on a copy: the contact time set below appears in the snapshot only and does not reach
    // the stored settings.
    VenquilNetworkSettings shown = *settings;
    if (runtime && runtime->isHubConnected())
        shown.lastHubConnectionAt = now.toUTC();
    if (!runtime)
        return NetworkDiagnosticsAssembler::assemble(nullptr, shown, telemetry);
    // Held in a local because the assembler gets a pointer to it, which must stay valid during the
    // call.
    const NetworkRuntimeFacts facts = runtime->facts();
    return NetworkDiagnosticsAssembler::assemble(&facts, shown, telemetry);
}

ViaHoofdkassa viaHoofdkassaFor(const std::optional<VenquilNetworkSettings>& settings,
                               std::function<const HubNetworkRuntime*()> runtime) {
    // Role and address are looked at once, when the function is made; a later settings change
    // needs a new call. An address of only spaces trims to empty and gives the empty function.
    if (!settings || settings->role != VenquilDeviceRole::satellite || !settings->hubEndpoint ||
        settings->hubEndpoint->trimmed().isEmpty())
        return {};
    return [runtime = std::move(runtime)]() -> std::shared_ptr<VenquilHubHttpClient> {
        // Asked again at each call, so a restarted runtime is followed without making a new
        // function. An empty getter counts as no runtime and gives null.
        const HubNetworkRuntime* current = runtime ? runtime() : nullptr;
        return current ? current->httpClient() : nullptr;
    };
}

} // namespace venquil
