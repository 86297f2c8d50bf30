#pragma once

// The application's one owner of the LAN runtime. It starts the runtime from the stored LAN settings (starts
// are serialised: each waits for the one before it and first stops what that one made), hands it every
// callback and supplier, publishes its status and telemetry into the LAN providers, turns the main
// register's realtime events into local effects (in this order: the screen's callback, the register number,
// the stock state, the location settings, the master-data dispatcher), replaces the LAN settings through the
// command bus and restarts, and stops, reconnects, recovers and disposes the runtime. It owns the join run
// of an extra register and the main register's service wiring, and gives the values derived from the
// running runtime.
//
// Everything runs on the event loop.

#include "app/network/main_register_hub_wiring.h"
#include "app/network/satellite_join_run.h"
#include "app/network/venquil_network_providers.h"
#include "core/hub/hub_state_records.h"
#include "core/network/diagnostics/network_diagnostics.h"
#include "core/use_cases/network/joined_business.h"
#include "services/backoffice/hoofdkassa_factuur_route.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/network/hub_runtime/hub_network_runtime.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class Clock;
class HubFactuurClient;
class HubManagerRecoveryService;
class IdSource;
class KlantFactuurNaarHoofdkassa;
class MasterdataWiring;
class NetworkSetupService;
struct SignageServiceParts;
class SignageCutNotes;
class VenquilHubHttpClient;
struct PosShellDependencies;
struct PosHubReceiptPorts;

namespace platform {
class SecureKeyStore;
}

using Json = nlohmann::ordered_json;

// A refused LAN operation (a failed settings replacement); what() is the operator's text.
class HubNetworkStateError : public std::runtime_error {
public:
    explicit HubNetworkStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The screen's callbacks of a start. An empty one keeps the one an earlier start gave.
struct HubNetworkRuntimeCallbacks {
    std::function<void(const QString& revokedUserId, const QString& sourceDeviceId,
                       const std::optional<QString>& revokedDeviceId)>
        onSessionRevoked;
    std::function<void(const HubEventEnvelope&)> onRealtimeEvent;
    // Called each time the operator status becomes hubConnected.
    std::function<void()> onHubConnected;
};

struct HubNetworkRuntimeNotifierOptions {
    // Adjusts the runtime inputs of every start (tests: ports, intervals, folders, address lists).
    std::function<void(HubNetworkRuntimeInputs&)> customizeRuntimeInputs;
    // Where the device secret of the pairing is kept; none: the platform's secure key store.
    platform::SecureKeyStore* secureKeyStore = nullptr;
    // The signed-in user, as the acting user of a settings replacement; none: no user.
    std::function<std::optional<QString>()> actingUserId;
    // Whether this device signs operators in, read at every start; false (a kitchen display): it asks the
    // main register for no PIN verifiers. Unset: it does.
    std::function<bool()> signsOperatorsIn;
    // Takes over location settings the main register relayed; unset: they are ignored.
    std::function<void(const Json& locationSettings)> applyLocationSettingsFromHub;
    // Takes over the stock levels the main register broadcast (the "items" list); unset: ignored.
    std::function<QCoro::Task<void>(Json items, QString locationId, QString tenantId)> takeOverStockLevels;
    // The join run's take-over of the main register's stock state; unset: only fetched and logged.
    std::function<QCoro::Task<void>(HubStockRecord)> joinTakeOverStock;
    // Awaited after the hub server started (the changelog backfill); unset: nothing.
    std::function<QCoro::Task<void>()> onHubStarted;
    // This register's cash management mode by value name, which a satellite reports to the main register;
    // unset: not reported.
    std::function<std::optional<QString>()> kasbeheerModus;
    // The order-mode setting the main register passes on; unset: ignored.
    std::function<void(const QString& wijzen)> onBestelwijzen;
    std::function<void(bool aan)> onBestelwijze;
    // The join run's intervals and LAN fallback; none: the private /24 networks of this machine.
    SatelliteJoinRunIntervals joinIntervals = SatelliteJoinRunIntervals::pilotDefault();
    HubProbeAddressSource discoveryAddresses;
    quint16 discoveryPort = HubLanDiscovery::kHubPort;
    // Replaces the own time-out of the join run's and the setup service's hub calls (tests).
    std::optional<std::chrono::milliseconds> hubCallTimeout;
    MainRegisterHubWiringOptions hubWiring;
    // The folder of the signage design and its media; empty: "signage" in the application-support folder.
    QString signageFolder;
    const Clock* clock = nullptr; // none: the system clock
    IdSource* ids = nullptr;      // none: UUIDs
};

class HubNetworkRuntimeNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ hasRuntime NOTIFY runtimeChanged)
    Q_PROPERTY(bool hubBlocksSharedResources READ hubBlocksSharedResources NOTIFY derivedChanged)

public:
    static constexpr const char* kSaveFailedMessage = "Netwerkinstellingen opslaan mislukt.";
    static constexpr const char* kCommandIdPrefix = "network-settings-replace-";

    // `dependencies` gives the dependency holder, null before it exists; `providers` and `masterdata` must
    // outlive the notifier.
    HubNetworkRuntimeNotifier(std::function<PosShellDependencies*()> dependencies,
                              VenquilNetworkProviders& providers, MasterdataWiring& masterdata,
                              HubNetworkRuntimeNotifierOptions options = {}, QObject* parent = nullptr);
    ~HubNetworkRuntimeNotifier() override;

    // The options of later starts (tests adjust them before the first start).
    HubNetworkRuntimeNotifierOptions& options() { return _options; }

    // The state: the running runtime, or null.
    HubNetworkRuntime* runtime() const { return _runtime.get(); }
    // The running runtime is a main register's and its hub server listens.
    bool servesAsMainRegister() const;
    // A satellite checks the main register's health now, which tells it this register's name and cash
    // management mode at once; nothing in another role.
    void reportToMainRegisterNow();
    bool hasRuntime() const { return _runtime != nullptr; }

    // Appends a start to the chain and completes when it is done; only its caller sees its error.
    QCoro::Task<void> startFromCurrentSettings(HubNetworkRuntimeCallbacks callbacks = {});
    // Stores the settings through the command bus and restarts; in the satellite role returns after the
    // first join run. A refusal throws HubNetworkStateError and leaves settings and runtime as they were.
    QCoro::Task<void> applySettings(VenquilNetworkSettings settings);
    // A fresh register that paired with a main register of another business takes that business before it
    // joins: the holder's ids (which the runtime and the join read), the shown names, and the stored
    // registration for every later start. Throws when the registration cannot be stored (nothing changed).
    void adoptBusiness(const JoinedBusiness& business);
    QCoro::Task<void> stop();
    // Closes the signage's read-only connection to the register file once its jobs so far have run (a
    // later bundle opens it again); ready at once without one.
    QFuture<void> closeSignageReader();
    // The same for the hub's readers of the master data and the PINs (HubRegisterDatabase).
    std::vector<QFuture<void>> closeHubReaders();
    // What the shop's screens say they leave out of product slides, kept across restarts of the hub server
    // (shown in the signage part of the settings page).
    const std::shared_ptr<SignageCutNotes>& signageCuts() const { return _signageCuts; }
    QCoro::Task<void> reconnect();
    QCoro::Task<void> recoverAfterAppLifecycle();
    // The end: no start runs afterwards.
    void dispose();

    // Applies a "device.slot_assigned" payload meant for this device (label and register number); gives
    // whether the stored register number was written.
    QCoro::Task<bool> applyAssignedSlot(Json payload);

    // --- derived values ---
    bool hubBlocksSharedResources() const;
    TableOrderOperationContext hubTableOperationContext() const;
    // Built once over the dependency holder; null without it.
    NetworkSetupService* networkSetupService();
    // None without a runtime or with the network off; over the hub's store (hub role, server running) or
    // the main register's client (other roles).
    std::shared_ptr<HubManagerRecoveryService> hubManagerRecoveryService() const;
    // The hub's registry now (hub role), the main register's device list (extra register), else empty.
    QCoro::Task<std::vector<HubRegisteredDevice>> hubRegisteredDevices();
    std::optional<NetworkDiagnosticsSnapshot> venquilNetworkDiagnostics() const;
    // The "lanRuntime" member of the support export, read once from the current values (the hub
    // endpoint without user info).
    Json lanRuntimeSupportPayload();
    ViaHoofdkassa viaHoofdkassa() const;
    // Null while viaHoofdkassa is empty; else a sender over the register database with the adopted
    // location's ids (this register's own without an adopted context). Use inside a database job.
    std::unique_ptr<KlantFactuurNaarHoofdkassa> klantFactuurNaarHoofdkassa() const;
    // The route of the back office to the main register's invoices: it exists while viaHoofdkassa is not
    // empty and gives a client while the runtime has one. Lives as long as this holder.
    HoofdkassaRoute hoofdkassaRoute();
    // The hub receipt outbox's ports: whether this register is the main register, and a pusher over the
    // current client of the main register.
    PosHubReceiptPorts hubReceiptPorts() const;
    // The running hub for the distribution service: only in the hub role with its server built.
    std::optional<MasterdataHubAccess> hubStoreAccess() const;

    // The join run and the main register's wiring, built at first use from the options of that moment.
    SatelliteJoinRun& joinRun();
    MainRegisterHubWiring& hubWiring();

Q_SIGNALS:
    void runtimeChanged();
    // A runtime finished its start (as main or extra register).
    void runtimeStarted();
    // A value derived from the runtime may have changed (status, telemetry, runtime).
    void derivedChanged();

private:
    QCoro::Task<void> chainedStart(QFuture<void> previous, HubNetworkRuntimeCallbacks callbacks);
    QCoro::Task<void> startIntern(HubNetworkRuntimeCallbacks callbacks);
    HubNetworkRuntimeInputs runtimeInputs(PosShellDependencies& deps, const VenquilNetworkSettings& settings);
    std::function<void(const HubEventEnvelope&)> composeRealtimeHandler();
    void handleRealtimeEvent(const std::function<void(const HubEventEnvelope&)>& screen,
                             const HubEventEnvelope& envelope);
    void publishRuntimeState();
    // Every start of the runtime builds a new hub server and store: its hooks are set again after each one
    // (a start, a reconnect, a return to the foreground).
    void wireAfterRuntimeStart(HubNetworkRuntime& runtime, PosShellDependencies& deps);
    void restartSoon();
    QCoro::Task<void> saveSettingsDirect(VenquilNetworkSettings settings);
    std::optional<QString> readDeviceSecret() const;
    std::shared_ptr<VenquilHubHttpClient> makeHubClient(const QString& baseUrl) const;
    bool signsOperatorsIn() const;
    const Clock& clock() const;
    IdSource& ids() const;

    std::function<PosShellDependencies*()> _dependencies;
    VenquilNetworkProviders& _providers;
    MasterdataWiring& _masterdata;
    HubNetworkRuntimeNotifierOptions _options;
    // The platform's store, made at the first read when the options name none.
    mutable std::unique_ptr<platform::SecureKeyStore> _ownKeyStore;

    HubNetworkRuntimeCallbacks _callbacks;
    std::shared_ptr<HubNetworkRuntime> _runtime;
    std::unique_ptr<SatelliteJoinRun> _joinRun;
    std::unique_ptr<MainRegisterHubWiring> _hubWiring;
    // The signage routes of the running hub server, with their design pull (one per process).
    std::shared_ptr<SignageServiceParts> _signage;
    std::shared_ptr<SignageCutNotes> _signageCuts;
    std::unique_ptr<NetworkSetupService> _setupService;
    std::unique_ptr<HubFactuurClient> _hubInvoices;
    QFuture<void> _startChain;
    QFuture<void> _joinInFlight;
    bool _wipeBeforeNextJoin = false;
    bool _disposed = false;
};

} // namespace venquil
