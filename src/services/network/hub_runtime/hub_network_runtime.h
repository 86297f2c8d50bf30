#pragma once

// The LAN runtime of one register. From its LAN settings it runs the register
// - with the network off: nothing runs (state disconnected, status disabled);
// - as the main register (role hub, and every role other than satellite): it opens the hub database once,
//   builds and restores the hub state store, runs its start-up recovery and starts the hub server;
// - as an extra register (role satellite): it keeps a hub client for the endpoint, checks the hub's health
//   (protocol and identity included), follows its event stream and keeps the connection alive with a
//   periodic health check, a recovery probe and a watchdog; a lost hub is looked for again on the LAN.
// It owns the connection state machine, the telemetry and the operator status, and the resource lock gate
// of the current mode, and tells its owner everything through the callbacks it was built with.
//
// Runs on the event loop; every callback is called on it. Every interval comes from the policy and the
// intervals in the inputs, the time from the injected clock.

#include "core/hub/hub_state_records.h"
#include "core/network/connection/network_connection_state.h"
#include "core/network/diagnostics/network_diagnostics.h"
#include "core/network/lan_addresses.h"
#include "core/network/ui/network_ui_status.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/network/venquil_network_settings.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "services/hub/hub_route_context.h"
#include "services/hub/lan_hub_discovery.h"
#include "services/network/hub_client/hub_sse_client.h"
#include "services/network/hub_runtime/hub_health_policy.h"
#include "services/network/hub_runtime/hub_identity.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHostAddress>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QTimer;

namespace venquil {

class AppDatabase;
class Clock;
class HubDatabase;
class HubRegisterDatabase;
class HubStateStore;
class LanHttpRouter;
class IdSource;
class LanHubResourceLockGate;
class VenquilHubHttpClient;
class VenquilHubServer;
struct HubHealthRecord;
struct HubRuntimeHubParts;
struct HubFirstHealthWait;

using Json = nlohmann::ordered_json;

// This register's outcome of a location-wide Z closeout.
struct HubCloseoutZRunResult {
    std::optional<QString> message;
    std::optional<Json> payload; // an object when set
    std::optional<QString> reportId;
    HubCloseoutZStatus status = HubCloseoutZStatus::failed;

    bool operator==(const HubCloseoutZRunResult&) const = default;
};

struct HubSessionLoginResult {
    bool ok = false;
    std::optional<QString> revokedDeviceId;
};

// What the owner hands the runtime: identity, settings, suppliers and sinks. Empty callbacks are skipped.
struct HubNetworkRuntimeInputs {
    QString deviceId;
    QString tenantId;
    QString locationId;
    VenquilNetworkSettings settings;
    HubHealthPolicy healthPolicy = HubHealthPolicy::pilotDefault();
    HubRuntimeIntervals intervals = HubRuntimeIntervals::pilotDefault();
    // None: the system clock / UUIDs.
    const Clock* clock = nullptr;
    IdSource* ids = nullptr;
    // Diagnostic lines; none: the diagnostics log, channel "net".
    std::function<void(const QString&)> log;

    // --- both modes ---
    std::function<std::optional<QString>()> kassaNaam;
    // A satellite's cash management mode by value name, reported to the main register; none: not reported.
    std::function<std::optional<QString>()> kasbeheerModus;
    std::function<std::optional<QString>()> tenantDisplayName;
    std::function<std::optional<QString>()> locationDisplayName;

    // --- hub mode ---
    // The register database (the hub's routes read users, roles and master data from it); required there.
    AppDatabase* registerDatabase = nullptr;
    // Folder of the hub database file; none: the platform's documents folder.
    std::function<QString()> hubDocumentsFolder;
    // The register's network interfaces, for the default base address; none: the machine's.
    LanInterfaceSource lanInterfaces;
    // Hub-side suppliers (print routing, local parked orders, print relay, register numbers and the
    // operation hooks); the display names above are filled in by the runtime.
    HubServerHooks hubHooks;
    QHostAddress hubBindAddress = QHostAddress(QHostAddress::AnyIPv4);
    // Listens here instead of the endpoint's port (tests pass 0).
    std::optional<quint16> hubListenPort;
    std::chrono::milliseconds hubPingInterval{20'000};
    // How long a stop waits for the hub's requests under way; a request still waiting afterwards keeps its
    // server and store until it ended.
    std::chrono::milliseconds hubStopSettle{5'000};
    // Routes of other services added to the hub server at every start (the signage for shop screens).
    std::function<void(LanHttpRouter&)> hubExtraRoutes;
    // Awaited after the hub server started; a failure is ignored.
    std::function<QCoro::Task<void>()> onHubStarted;

    // --- satellite mode ---
    // The device secret of the pairing (the secure key store); sent on every request and event stream.
    std::function<std::optional<QString>()> deviceSecret;
    // Replaces every hub call's own time-out (tests).
    std::optional<std::chrono::milliseconds> hubCallTimeout;
    // Event-stream back-off, stale limit and caps; its secret and log are filled in by the runtime.
    HubSseClientOptions sseOptions;
    // False on a device that signs no operators in (a kitchen display): its master-data pulls and its
    // event stream ask the main register for no PIN verifiers.
    bool signsOperatorsIn = true;
    // Hosts probed when the hub is looked for again; none: the private /24 networks of `lanInterfaces`.
    HubProbeAddressSource discoveryAddresses;
    quint16 discoveryPort = HubLanDiscovery::kHubPort;
    std::chrono::milliseconds discoveryPerHostTimeout = HubLanDiscovery::kDefaultPerHostTimeout;
    // Runs this register's Z closeout when the hub asks for a location-wide one.
    std::function<QCoro::Task<HubCloseoutZRunResult>(QString commandId)> closeoutZRunner;

    // --- sinks ---
    std::function<void(NetworkUiStatus)> onStatus;
    std::function<void(const NetworkRuntimeTelemetry&)> onTelemetry;
    std::function<void(const HubEventEnvelope&)> onRealtimeEvent;
    std::function<void(const QString& revokedUserId, const QString& sourceDeviceId,
                       const std::optional<QString>& revokedDeviceId)>
        onSessionRevoked;
    // Settings with a rediscovered hub endpoint; the owner stores them.
    std::function<void(const VenquilNetworkSettings&)> onSettingsChanged;
    std::function<void(const QString&)> onHubDeviceLabel;
    std::function<void(const QString&)> onBestelwijzen;
    std::function<void(bool)> onBestelwijze;
};

class HubNetworkRuntime {
public:
    static constexpr quint16 kDefaultHubPort = 8765;
    // Event-stream reconnect attempts in a row after which the link counts as degraded.
    static constexpr int kSseDegradedAttempts = 8;

    explicit HubNetworkRuntime(HubNetworkRuntimeInputs inputs);
    ~HubNetworkRuntime();
    HubNetworkRuntime(const HubNetworkRuntime&) = delete;
    HubNetworkRuntime& operator=(const HubNetworkRuntime&) = delete;

    // Starts (or restarts) from the current settings. Starts are serialised: each waits for the one before
    // it (ignoring its failure) and first stops what it made. A hub-mode failure (database, restore,
    // recovery, port) fails this start only.
    QCoro::Task<void> start();
    // Stops everything, the watchdog included, and closes the hub client.
    QCoro::Task<void> stop();
    // The end: mutes the status and telemetry sinks and stops. Once only.
    void dispose();
    // Mutes the status and telemetry sinks for good, so an owner at its end can await a last stop that
    // tells listeners (perhaps gone already) nothing.
    void muteSinks() { _sinksMuted = true; }
    // Records a reconnect, clears the emergency and restarts.
    QCoro::Task<void> recoverAfterAppLifecycle(QString reason);
    QCoro::Task<void> reconnect() { return recoverAfterAppLifecycle(QStringLiteral("manual_reconnect")); }

    // Registers a user's login on this register with the hub; while the coordination mode is local only
    // nothing is sent and the answer is ok. A satellite's transport failure fails the task. A satellite
    // sends `pin` (the user's, when the sign-in had one) so the main register may end the user's session on
    // another register.
    QCoro::Task<HubSessionLoginResult> registerSessionLogin(QString displayName, QString userId,
                                                            std::optional<QString> pin = {});
    // Hub mode: removes an offline device from the running hub's registry; false without a hub server.
    QCoro::Task<bool> removeOfflineDevice(QString deviceId, std::optional<QString> managerUserId);

    // The default base URL of a hub on port 8765 of this machine's LAN address.
    static QString defaultHubEndpointForNewHub(const LanInterfaceSource& interfaces);
    // The endpoint's port, the scheme's default when it names none; none without a readable endpoint.
    static std::optional<int> endpointPort(const std::optional<QString>& endpoint);
    // "good" below 100 ms, "fair" below 500 ms, else "poor".
    static QString connectionQualityFor(qint64 latencyMs);

    // The periodic work, run now (what the timers run).
    QCoro::Task<bool> checkHealthNow();
    QCoro::Task<void> probeNow();
    void watchdogCheckNow();

    // --- what the owner and the diagnostics read ---
    NetworkConnectionState connectionState() const { return _connection.state(); }
    NetworkUiStatus uiStatus() const { return _uiStatus; }
    const NetworkRuntimeTelemetry& telemetry() const { return _telemetry; }
    const VenquilNetworkSettings& settings() const { return _settings; }
    bool inEmergency() const { return _inEmergency; }
    const std::optional<QString>& emergencyMessage() const { return _emergencyMessage; }
    const HubIdentitySnapshot& knownHubIdentity() const { return _knownHubIdentity; }
    // Failed health checks in a row since the last healthy one or the last satellite start.
    int healthFailures() const { return _healthFailures; }
    // Connected or degraded, or the register is the hub.
    bool isHubConnected() const;
    // Emergency mode, disconnected, protocol mismatch or a stale stream (the emergency flag is not part).
    bool blocksSharedResources() const;
    // hubValidated when the network is on, nothing blocks shared resources and the hub is connected.
    SharedOrderCoordinationMode coordinationMode() const;
    TableOrderOperationContext operationContext() const { return {coordinationMode()}; }
    NetworkRuntimeFacts facts() const;
    bool disposed() const { return _disposed; }

    // Hub mode only: the running server, its store (touch it only inside hub database jobs) and the
    // database (kept from the first hub start for the runtime's life).
    VenquilHubServer* hubServer() const { return _hubServer.get(); }
    std::shared_ptr<HubStateStore> hubStore() const;
    std::shared_ptr<HubDatabase> hubDatabase() const { return _hubDatabase; }
    // Closes the hub's read-only connections to the register file once their jobs so far have run (before
    // the file is removed); a later read opens them again.
    std::vector<QFuture<void>> closeRegisterReaders();
    // Satellite mode only; kept across restarts with the same endpoint.
    std::shared_ptr<VenquilHubHttpClient> httpClient() const { return _httpClient; }
    const HubSseClient* sseClient() const { return _sseClient.get(); }
    // The gate of the current mode (none while stopped or disabled); shared so a command holding it
    // outlives a restart safely.
    std::shared_ptr<LanHubResourceLockGate> lockGate() const { return _lockGate; }

private:
    QCoro::Task<void> chainedStart(QFuture<void> previous);
    QCoro::Task<void> startIntern();
    QCoro::Task<void> stopIntern(bool keepClient);
    QCoro::Task<void> startHub();
    QCoro::Task<void> startSatellite();
    QCoro::Task<void> firstHealthCheck(std::shared_ptr<HubFirstHealthWait> wait);

    void applyConnection(NetworkConnectionState state, const QString& reason);
    void setStatus(NetworkUiStatus status);
    void patchTelemetry(const NetworkRuntimeTelemetryPatch& patch);
    void writeLog(const QString& line) const;
    QDateTime now() const;
    bool networkEnabled() const { return _settings.networkEnabled; }
    bool satelliteRole() const { return _settings.role == VenquilDeviceRole::satellite; }

    // Health and resilience.
    QCoro::Task<bool> evaluateHealth(std::optional<HubHealthRecord> vooraf);
    QCoro::Task<bool> handleHealthFailure();
    bool isWithinGracePeriod() const;
    QCoro::Task<bool> tryRediscoverHub();
    QCoro::Task<bool> hubProvesIdentity(HubDiscoverResult found);
    void enterEmergency(const QString& reason);
    void startWatchdog();
    void stopWatchdog();
    void handleSseConnectionChanged(const HubSseConnectionReport& report);
    // The identity every answer must match beside the known one: the paired hub, this business and location.
    HubIdentitySnapshot expectedIdentity() const;

    // Events. A stream that (re)opened proves nothing about who answers: its events are held until a health
    // answer from the same address matched the trusted hub, and dropped when it did not.
    void handleSseEvent(const HubEventEnvelope& envelope);
    void deliverSseEvent(const HubEventEnvelope& envelope);
    void markStreamProven();
    void forgetUnprovenEvents();
    void handleHubEvent(const HubEventEnvelope& envelope);
    void reportSessionRevoked(const HubEventEnvelope& envelope);
    QCoro::Task<void> handleLocationCloseoutZ(HubEventEnvelope envelope);
    QCoro::Task<HubCloseoutZRunResult> runCloseoutZ(QString commandId);

    void dropSseClient();
    void closeHttpClient();
    std::unique_ptr<VenquilHubHttpClient> makeHttpClient(const QString& baseUrl) const;

    HubNetworkRuntimeInputs _in;
    const Clock& _clock;
    IdSource& _ids;
    std::unique_ptr<QObject> _context; // timers and queued work; its end silences every coroutine
    NetworkConnectionStateMachine _connection;
    VenquilNetworkSettings _settings;
    NetworkRuntimeTelemetry _telemetry;
    NetworkUiStatus _uiStatus = NetworkUiStatus::disabled;
    HubIdentitySnapshot _knownHubIdentity;
    bool _inEmergency = false;
    std::optional<QString> _emergencyMessage;

    std::shared_ptr<HubDatabase> _hubDatabase;
    std::shared_ptr<HubRuntimeHubParts> _hubParts;
    // The register database as every hub server of this runtime reaches it; cut when the runtime goes.
    std::shared_ptr<HubRegisterDatabase> _registerDatabase;
    std::unique_ptr<VenquilHubServer> _hubServer;
    // Servers a stop retired while their requests still waited; their hooks are cleared when the runtime
    // goes.
    std::vector<QPointer<VenquilHubServer>> _retiredHubServers;
    std::shared_ptr<VenquilHubHttpClient> _httpClient;
    std::unique_ptr<HubSseClient> _sseClient;
    std::shared_ptr<LanHubResourceLockGate> _lockGate;
    bool _lockGateIsHub = false;
    std::unique_ptr<HubLanDiscovery> _lanDiscovery;

    int _healthFailures = 0;
    std::optional<QDateTime> _lastHealthyAt;
    std::optional<QDateTime> _satelliteStartedAt;
    std::optional<QDateTime> _connectingSince;
    std::optional<QDateTime> _lastWatchdogRestartAt;
    QTimer* _healthTimer = nullptr;
    QTimer* _probeTimer = nullptr;
    QTimer* _watchdogTimer = nullptr;
    bool _probeBusy = false;
    QFuture<void> _startChain;
    bool _hasStartChain = false;
    bool _disposed = false;
    bool _sinksMuted = false;
    std::map<QString, HubCloseoutZRunResult> _closeoutResults;
    std::map<QString, QFuture<HubCloseoutZRunResult>> _closeoutInFlight;
    bool _streamProven = false;
    std::vector<HubEventEnvelope> _unprovenEvents;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
