/*
 * Runs the register's LAN runtime: starts it from the current settings, stops it, and restarts it
 * when settings or a join ask for that. Starts are chained so that they follow one another; a
 * start ends the old runtime, builds the inputs for a new one, wires the hub hooks and, on a
 * satellite, sets off the join. Status, telemetry and realtime events come back through callbacks
 * that update the shared providers and signal listeners. Much of this outlives a single call, so
 * callbacks hold a QPointer to the notifier and code after a wait checks it before using members.
 */
#include "app/network/hub_network_runtime_notifier.h"
#include "core/runtime/owner_guard.h"

#include "app/network/lan_hub_adapters.h"
#include "app/network/masterdata_parity_health_notifier.h"
#include "app/network/masterdata_wiring.h"
#include "app/network/register_number_assigner.h"
#include "app/network/satellite_stock_takeover.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "core/use_cases/network/network_settings_commands.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "platform/secure_key_store.h"
#include "services/backoffice/hub_factuur_client.h"
#include "services/customer_api/satelliet_slot_service.h"
#include "services/hub/venquil_hub_server.h"
#include "services/masterdata/masterdata_changelog_backfill_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_recovery/hub_manager_recovery_service.h"
#include "services/network/lan_interfaces.h"
#include "services/network/setup/network_setup_service.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"
#include "services/signage/signage_cut_notes.h"
#include "services/signage/signage_design_sync_service.h"
#include "services/signage/signage_http_service.h"
#include "services/sync/sync_event_outbox_processor.h"

#include <nlohmann/json.hpp>

#include <QCoroFuture>
#include <QPointer>
#include <QTimer>

namespace venquil {

namespace hub_network_runtime_notifier_detail {

const QString& joinChannel() {
    static const QString channel = QStringLiteral("join");
    return channel;
}

// Runs a task nobody waits for; a failure is written to the join channel with `failurePrefix` before it.
template <typename T> void runUnawaited(QCoro::Task<T> task, const QString& failurePrefix) {
    venquil::runUnawaited<T>(std::move(task), [failurePrefix](const QString& message) {
        PilotDiag::log(joinChannel(), failurePrefix + message);
    });
}

// Gives nothing for a payload that is no object, a missing key or a value of another type, so a
// malformed event cannot throw here. For example {"deviceId": 7} read with "deviceId" gives an
// empty result, not "7".
std::optional<QString> textMember(const Json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace hub_network_runtime_notifier_detail

using namespace hub_network_runtime_notifier_detail;

namespace hub_network_runtime_notifier_detail {

// An empty task for the stock lambdas to return, so that they need not be coroutines themselves. A
// coroutine lambda reads its captures from the lambda object, which may be gone once the coroutine
// resumes; a plain lambda that hands on another function's task has no such tie.
QCoro::Task<void> noStockTakeOver() {
    co_return;
}

} // namespace hub_network_runtime_notifier_detail

HubNetworkRuntimeNotifier::HubNetworkRuntimeNotifier(std::function<PosShellDependencies*()> dependencies,
                                                     VenquilNetworkProviders& providers,
                                                     MasterdataWiring& masterdata,
                                                     HubNetworkRuntimeNotifierOptions options,
                                                     QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)), _providers(providers), _masterdata(masterdata),
      _options(std::move(options)), _signageCuts(std::make_shared<SignageCutNotes>()) {
    // The stock state of the main register replaces this register's local copy unless a test says otherwise.
    if (!_options.takeOverStockLevels)
        _options.takeOverStockLevels = [source = _dependencies](Json items, QString locationId,
                                                                QString tenantId) -> QCoro::Task<void> {
            // The dependencies are asked for at the moment of use, not when the notifier is built.
            // The lambda copies the member, because the constructor parameter has already been
            // moved from.
            PosShellDependencies* deps = source ? source() : nullptr;
            if (deps == nullptr)
                return noStockTakeOver();
            return neemVoorraadVanHoofdkassaOver(*deps, std::move(items), std::move(locationId),
                                                 std::move(tenantId));
        };
    if (!_options.joinTakeOverStock)
        _options.joinTakeOverStock = [source = _dependencies](HubStockRecord record) -> QCoro::Task<void> {
            PosShellDependencies* deps = source ? source() : nullptr;
            if (deps == nullptr)
                return noStockTakeOver();
            return neemJoinVoorraadOver(*deps, std::move(record));
        };
    // The wiring is held by reference and keeps this function, so it has to outlive the notifier.
    // The QPointer covers a notifier that is gone, and dispose() takes the function out again.
    _masterdata.setHubStoreResolver([self = QPointer<HubNetworkRuntimeNotifier>(this)] {
        return self ? self->hubStoreAccess() : std::nullopt;
    });
    // The health bridge, for the holder's whole life.
    connect(&_providers, &VenquilNetworkProviders::uiStatusChanged, this,
            [this](NetworkUiStatus previous, NetworkUiStatus next) {
                // joinRun() builds the run on first use, so without this test a status change
                // after dispose() could create or wake a join run nobody ends.
                if (!_disposed)
                    joinRun().onUiStatusChanged(previous, next);
            });
}

// dispose() does its work once, so an owner may call it earlier and the destructor then adds
// nothing.
HubNetworkRuntimeNotifier::~HubNetworkRuntimeNotifier() {
    dispose();
}

const Clock& HubNetworkRuntimeNotifier::clock() const {
    return _options.clock ? *_options.clock : SystemClock::instance();
}

IdSource& HubNetworkRuntimeNotifier::ids() const {
    return _options.ids ? *_options.ids : UuidIdSource::instance();
}

// Built on first use and then kept, across restarts of the runtime. Its ports therefore look up
// the runtime, settings and status through the notifier at each call; a runtime captured here
// would be the wrong one after the next restart.
SatelliteJoinRun& HubNetworkRuntimeNotifier::joinRun() {
    if (_joinRun)
        return *_joinRun;
    QPointer<HubNetworkRuntimeNotifier> self(this);
    SatelliteJoinRunPorts ports;
    ports.runtime = [self]() -> HubNetworkRuntime* { return self ? self->runtime() : nullptr; };
    ports.dependencies = _dependencies;
    ports.settings = [self]() -> std::optional<VenquilNetworkSettings> {
        return self ? self->_providers.settings() : std::nullopt;
    };
    ports.saveSettings = [self](VenquilNetworkSettings settings) -> QCoro::Task<void> {
        // With the notifier gone the caller still gets a task it can await. The inner lambda
        // captures nothing, so its coroutine depends on no object that could disappear.
        if (!self)
            return [](VenquilNetworkSettings) -> QCoro::Task<void> { co_return; }(std::move(settings));
        return self->saveSettingsDirect(std::move(settings));
    };
    ports.joinNotifier = &_providers.joinNotifier();
    ports.locationContextHolder = &_providers.satelliteLocationContextHolder();
    ports.setAdoptedContext = [self](std::optional<HubLocationContext> context) {
        if (self)
            self->_providers.setAdoptedHubLocationContext(std::move(context));
    };
    ports.uiStatus = [self] { return self ? self->_providers.uiStatus() : NetworkUiStatus::disabled; };
    // Plain pointers, unlike self: the masterdata wiring and the providers come in by reference
    // and must live longer than the notifier and its join run.
    MasterdataWiring* masterdata = &_masterdata;
    ports.resyncService = [masterdata] { return &masterdata->resync(); };
    ports.parityDiagnostics = [masterdata] { return &masterdata->parityDiagnostics(); };
    ports.recomputeParity = [masterdata] { return masterdata->parityHealth().recompute(); };
    VenquilNetworkProviders* providers = &_providers;
    ports.lastParitySnapshot = [providers] { return providers->lastMasterdataParitySnapshot(); };
    ports.setLastParitySnapshot = [providers](const MasterdataParitySnapshot& snapshot) {
        providers->setLastMasterdataParitySnapshot(snapshot);
    };
    ports.restartRuntimeSoon = [self] {
        if (self)
            self->restartSoon();
    };
    ports.takeOverStock = _options.joinTakeOverStock;
    const auto dependencies = _dependencies;
    // Mind the argument order: this port receives the tenant first, while zet takes the location
    // first. Both are QString, so the compiler would not notice a swap.
    ports.adoptBusinessIds = [dependencies](const QString& tenantId, const QString& locationId) {
        PosShellDependencies* deps = dependencies ? dependencies() : nullptr;
        // In memory at once; the store of the ids runs on by itself.
        if (deps && deps->satelliteIds) {
            [[maybe_unused]] auto storing = deps->satelliteIds->zet(locationId, tenantId);
        }
    };
    ports.makeHubClient = [self](const QString& baseUrl) -> std::shared_ptr<VenquilHubHttpClient> {
        return self ? self->makeHubClient(baseUrl) : nullptr;
    };
    ports.discoveryAddresses = _options.discoveryAddresses ? _options.discoveryAddresses
                                                           : lanHubProbeAddresses(systemLanInterfaces());
    ports.discoveryPort = _options.discoveryPort;
    ports.intervals = _options.joinIntervals;
    _joinRun = std::make_unique<SatelliteJoinRun>(std::move(ports));
    return *_joinRun;
}

// Made once, at the first call, and reused for later runtimes. Options given from outside win; the
// code below fills in the ones left empty. Whether a slot request exists is decided in that first
// call too, from the dependencies as they are then.
MainRegisterHubWiring& HubNetworkRuntimeNotifier::hubWiring() {
    if (!_hubWiring) {
        MainRegisterHubWiringOptions wiringOptions = _options.hubWiring;
        if (!wiringOptions.distribution) {
            MasterdataWiring* masterdata = &_masterdata;
            wiringOptions.distribution = [masterdata]() -> MasterdataDistributionService* {
                return &masterdata->distribution();
            };
        }
        PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
        if (!wiringOptions.slotRequest && deps) {
            // The catch-up of register numbers runs only for a business with a portal.
            if (std::shared_ptr<SatellietSlotService> slots = portalSlotServiceFor(*deps))
                wiringOptions.slotRequest = portalSlotRequest(std::move(slots));
        }
        if (!wiringOptions.clock)
            wiringOptions.clock = _options.clock;
        if (!wiringOptions.ids)
            wiringOptions.ids = _options.ids;
        _hubWiring = std::make_unique<MainRegisterHubWiring>(std::move(wiringOptions));
    }
    return *_hubWiring;
}

// ---- starts ----

QCoro::Task<void> HubNetworkRuntimeNotifier::startFromCurrentSettings(HubNetworkRuntimeCallbacks callbacks) {
    // Each call puts its own start at the end of the chain before it waits. With A running, a call
    // B waits for A, and a call C made in the meantime waits for B, so two starts never work on
    // _runtime at once.
    QFuture<void> previous = _startChain;
    QFuture<void> mine = futureFromTask(chainedStart(previous, std::move(callbacks)));
    _startChain = mine;
    auto waiting = asOutcome(mine);
    // The failure is kept as a value and thrown again to this caller. No member is touched after
    // the wait, since the notifier may be gone by then.
    const TaskOutcome<void> outcome = co_await guard(this, waiting);
    outcome.rethrow();
}

QCoro::Task<void> HubNetworkRuntimeNotifier::chainedStart(QFuture<void> previousArgument,
                                                          HubNetworkRuntimeCallbacks callbacksArgument) {
    QFuture<void> previous = previousArgument;
    HubNetworkRuntimeCallbacks callbacks = std::move(callbacksArgument);
    QPointer<HubNetworkRuntimeNotifier> self(this);
    // The first start has an invalid future to look at and a finished one needs no wait; both go
    // straight on.
    if (previous.isValid() && !previous.isFinished()) {
        auto waiting = asOutcome(previous);
        co_await guard(this, waiting); // that start's failure belongs to its caller
    }
    // Starts still queued when the notifier is disposed end here, so none of them opens a new
    // runtime afterwards.
    if (!self || _disposed)
        co_return;
    auto starting = startIntern(std::move(callbacks));
    co_await starting;
}

QCoro::Task<void> HubNetworkRuntimeNotifier::startIntern(HubNetworkRuntimeCallbacks callbacks) {
    // An empty callback leaves the stored one alone. Restarts from applySettings, restartSoon and
    // recoverAfterAppLifecycle pass {} and rely on this: the handlers given at an earlier start
    // stay in force.
    if (callbacks.onSessionRevoked)
        _callbacks.onSessionRevoked = std::move(callbacks.onSessionRevoked);
    if (callbacks.onRealtimeEvent)
        _callbacks.onRealtimeEvent = std::move(callbacks.onRealtimeEvent);
    if (callbacks.onHubConnected)
        _callbacks.onHubConnected = std::move(callbacks.onHubConnected);

    // Taken as a copy before the first wait, so the whole start works with one set of settings
    // even if the providers get new ones meanwhile. Missing settings or dependencies end the start
    // before stop() is called, which leaves a running runtime as it is.
    const std::optional<VenquilNetworkSettings> settings = _providers.settings();
    if (!settings)
        co_return;
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    if (!deps)
        co_return;

    QPointer<HubNetworkRuntimeNotifier> self(this);
    // The old runtime has to be ended first: stop() also waits for the work queued on its hub
    // database, and the new runtime may open the same file.
    auto stopping = stop();
    co_await guard(this, stopping);
    if (!self || _disposed)
        co_return;
    joinRun().noteRuntimeStart();

    // The role is fixed for this start and captured by value. It is handed over before the runtime
    // starts, because realtime events ask isSatelliet() and can arrive as soon as the runtime is
    // up.
    const bool satellite = settings->role == VenquilDeviceRole::satellite;
    if (deps->voorraadNaarHoofdkassa)
        deps->voorraadNaarHoofdkassa->setIsSatelliet([satellite] { return satellite; });

    auto runtime = std::make_shared<HubNetworkRuntime>(runtimeInputs(*deps, *settings));
    // Stored before start() is awaited, so that callbacks and client lookups during the start find
    // this runtime and a stop() in that time can end it.
    _runtime = runtime;
    Q_EMIT runtimeChanged();
    auto starting = asOutcome(runtime->start());
    const TaskOutcome<void> started = co_await guard(this, starting);
    if (!self || _disposed)
        co_return;
    // Thrown after the check on the notifier. The failed runtime stays in _runtime, where the next
    // start or stop() picks it up and ends it.
    started.rethrow();
    if (_runtime != runtime)
        co_return; // stopped while it started

    // Looks up the runtime at each call instead of holding a client, so after a restart the relay
    // uses the new connection, and it gets null while no runtime is there.
    if (deps->hubPrintRelayBinding)
        deps->hubPrintRelayBinding->hubClient = [self]() -> std::shared_ptr<HubHttpClient> {
            return self && self->_runtime ? self->_runtime->httpClient() : nullptr;
        };
    wireAfterRuntimeStart(*runtime, *deps);
    // The processor lasts longer than one runtime. When a register changes from satellite to
    // another role, the empty resolver is what takes the earlier hub route away; leaving out the
    // else branch would keep the outbox pointed at a hub.
    if (deps->syncOutboxProcessor) {
        if (satellite)
            deps->syncOutboxProcessor->setHubEndpointResolver(
                [self]() -> std::shared_ptr<VenquilHubHttpClient> {
                    return self && self->_runtime ? self->_runtime->httpClient() : nullptr;
                });
        else
            deps->syncOutboxProcessor->setHubEndpointResolver({});
    }
    // Status and telemetry are published before runtimeStarted goes out, so a listener to that
    // signal already reads the values of the new runtime.
    publishRuntimeState();
    Q_EMIT runtimeStarted();

    if (satellite) {
        // The endpoint goes through stripHubEndpointSecrets before it enters the log text; an
        // empty result is logged as an empty string.
        PilotDiag::log(joinChannel(),
                       QStringLiteral("startFromCurrentSettings -> trigger join bootstrap (deviceId=") +
                           deps->deviceId + QStringLiteral(" hubEndpoint=") +
                           stripHubEndpointSecrets(settings->hubEndpoint).value_or(QString()) +
                           QStringLiteral(")"));
        // The mark is used up by one join. applySettings sets it; clearing it before the join
        // begins means a later restart, such as one after the app resumes, joins without a wipe.
        const bool wipe = _wipeBeforeNextJoin;
        _wipeBeforeNextJoin = false;
        // The join is not awaited here, so the start is finished while the join may still run. The
        // future is kept for applySettings, which does wait for it.
        _joinInFlight = futureFromTask(joinRun().runJoin(wipe));
        joinRun().scheduleRetry();
    } else {
        // A retry planned while this register was a satellite must not fire once it has another
        // role.
        joinRun().cancelRetry();
    }
}

// Gathers what one runtime needs. The device, tenant and location ids are handed over as they are
// now, so ids changed later, as adoptBusiness does, reach a runtime at its next start. The label
// and the display names are functions, read when they are needed. The plain pointer to the
// dependencies means these must outlive the runtime.
HubNetworkRuntimeInputs HubNetworkRuntimeNotifier::runtimeInputs(PosShellDependencies& deps,
                                                                 const VenquilNetworkSettings& settings) {
    QPointer<HubNetworkRuntimeNotifier> self(this);
    PosShellDependencies* holder = &deps;
    HubNetworkRuntimeInputs in;
    in.deviceId = deps.deviceId;
    in.tenantId = deps.tenantId;
    in.locationId = deps.locationId;
    in.settings = settings;
    in.healthPolicy = HubHealthPolicy::pilotDefault();
    in.clock = _options.clock;
    in.ids = _options.ids;
    in.kassaNaam = [holder] { return holder->deviceLabel; };
    // Read at every request, so a mode the session hands over after this start is reported as well.
    in.kasbeheerModus = [self]() -> std::optional<QString> {
        return self && self->_options.kasbeheerModus ? self->_options.kasbeheerModus() : std::nullopt;
    };
    in.tenantDisplayName = [] { return locationInfoProvider().value().companyName; };
    in.locationDisplayName = [] { return locationInfoProvider().value().locationName; };
    in.registerDatabase = &deps.database;

    HubRuntimeSuppliers suppliers = MainRegisterHubWiring::suppliersFor(deps);
    in.hubHooks = std::move(suppliers.hubHooks);
    in.closeoutZRunner = std::move(suppliers.closeoutZRunner);
    in.onHubStarted = _options.onHubStarted;
    if (!in.onHubStarted) {
        // Records without a changelog entry reach the extra registers through their resync only once
        // the main register has backfilled them.
        in.onHubStarted = [holder]() -> QCoro::Task<void> {
            // The captured pointer is read before the first suspension, while the lambda object is
            // certainly there. The service itself is a local of the coroutine and so lives until
            // the backfill has ended.
            MasterdataChangelogBackfillService backfill(
                holder->database,
                MasterdataBackfillIdentity{holder->deviceId, holder->tenantId, holder->locationId});
            auto running = backfill.backfillIfNeeded();
            co_await running;
        };
    }
    // Signage for the shop's screens on the hub server's port; at every start the previous design pull stops
    // before a new one begins.
    in.hubExtraRoutes = [self, holder](LanHttpRouter& router) {
        if (!self)
            return;
        if (self->_signage && self->_signage->sync)
            self->_signage->sync->stop();
        // The parts are built anew at each start, but _signageCuts was made in the constructor and
        // is passed in again, so what it holds survives the rebuild.
        self->_signage = std::make_shared<SignageServiceParts>(
            buildSignageService(holder->customerApi.get(), holder->database, holder->locationId,
                                holder->tenantId, self->_options.signageFolder, self->_signageCuts));
        self->_signage->service->registerRoutes(router);
    };
    in.deviceSecret = [self] { return self ? self->readDeviceSecret() : std::nullopt; };
    in.hubCallTimeout = _options.hubCallTimeout;
    in.signsOperatorsIn = signsOperatorsIn();

    in.onTelemetry = [self](const NetworkRuntimeTelemetry& telemetry) {
        if (!self)
            return;
        // The value is stored before the signal goes out; listeners read the providers again on
        // derivedChanged and would otherwise see the old telemetry.
        self->_providers.setTelemetry(telemetry);
        Q_EMIT self->derivedChanged();
    };
    in.onStatus = [self](NetworkUiStatus status) {
        if (!self)
            return;
        self->_providers.setUiStatus(status);
        Q_EMIT self->derivedChanged();
        // self is tested a second time because setUiStatus and derivedChanged run listeners, and
        // one of them may have deleted the notifier. The connected callback comes last, so it
        // finds the status already updated.
        if (self && status == NetworkUiStatus::hubConnected && self->_callbacks.onHubConnected)
            self->_callbacks.onHubConnected();
    };
    // Changes the runtime makes itself are saved directly and not through applySettings, which
    // would restart the very runtime that reports them. Nobody waits for the save; a failure goes
    // to the join log.
    in.onSettingsChanged = [self](const VenquilNetworkSettings& changed) {
        if (self)
            runUnawaited(self->saveSettingsDirect(changed),
                         QStringLiteral("netwerkinstellingen opslaan mislukt: "));
    };
    // Handed over as it is at this start. A handler given to a later start works from the runtime
    // built then.
    in.onSessionRevoked = _callbacks.onSessionRevoked;
    in.onRealtimeEvent = composeRealtimeHandler();
    in.onHubDeviceLabel = [holder](const QString& label) {
        // Fills a gap only: with the label "Bar" the hub's label is ignored, while a missing label
        // or one of blanks is replaced.
        if (!holder->deviceLabel || holder->deviceLabel->trimmed().isEmpty())
            holder->deviceLabel = label;
    };
    in.onBestelwijzen = _options.onBestelwijzen;
    in.onBestelwijze = _options.onBestelwijze;
    // Runs last, so it can see and replace everything set above.
    if (_options.customizeRuntimeInputs)
        _options.customizeRuntimeInputs(in);
    return in;
}

// Gives a finished future when there is no reader, so the caller can wait on the result without
// first asking whether signage runs.
QFuture<void> HubNetworkRuntimeNotifier::closeSignageReader() {
    if (_signage && _signage->reader)
        return _signage->reader->close();
    return QtFuture::makeReadyFuture();
}

std::vector<QFuture<void>> HubNetworkRuntimeNotifier::closeHubReaders() {
    return _runtime ? _runtime->closeRegisterReaders() : std::vector<QFuture<void>>{};
}

// ---- realtime events ----

std::function<void(const HubEventEnvelope&)> HubNetworkRuntimeNotifier::composeRealtimeHandler() {
    QPointer<HubNetworkRuntimeNotifier> self(this);
    // The screen's callback is copied here, so a handler keeps the one that was current when its
    // runtime was built.
    std::function<void(const HubEventEnvelope&)> screen = _callbacks.onRealtimeEvent;
    return [self, screen](const HubEventEnvelope& envelope) {
        if (self)
            self->handleRealtimeEvent(screen, envelope);
    };
}

void HubNetworkRuntimeNotifier::handleRealtimeEvent(
    const std::function<void(const HubEventEnvelope&)>& screen, const HubEventEnvelope& envelope) {
    // The screen comes first, and whatever it throws stops here. Otherwise an error in the user
    // interface would keep a register number, stock state or masterdata change in the same event
    // from being applied.
    if (screen) {
        try {
            screen(envelope);
        } catch (const std::exception& error) {
            PilotDiag::log(joinChannel(), QStringLiteral("onRealtimeEvent van het scherm mislukt: ") +
                                              QString::fromUtf8(error.what()));
        } catch (...) {
            PilotDiag::log(joinChannel(), QStringLiteral("onRealtimeEvent van het scherm mislukt"));
        }
    }
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    if (envelope.eventType == QStringLiteral("device.slot_assigned")) {
        runUnawaited(applyAssignedSlot(envelope.payload), QStringLiteral("kassanummer toepassen mislukt: "));
    } else if (envelope.eventType == QLatin1String(MainRegisterHubWiring::kStockStateEvent)) {
        const bool satellite =
            deps && deps->voorraadNaarHoofdkassa && deps->voorraadNaarHoofdkassa->isSatelliet();
        // For a payload that is no object, end() stands for "not found", so one comparison below
        // covers both cases. The stock is taken over on a satellite only, and satellite being true
        // also proves that deps is not null.
        const auto items =
            envelope.payload.is_object() ? envelope.payload.find("items") : envelope.payload.end();
        if (satellite && items != envelope.payload.end() && items->is_array() && _options.takeOverStockLevels)
            runUnawaited(_options.takeOverStockLevels(*items, deps->locationId, deps->tenantId),
                         QStringLiteral("voorraad overnemen (rondgestuurd) mislukt: "));
    } else if (envelope.eventType == QLatin1String(MainRegisterHubWiring::kLocationSettingsEvent)) {
        if (_options.applyLocationSettingsFromHub)
            _options.applyLocationSettingsFromHub(envelope.payload);
    }
    // Reached by every event type, also those handled above; this is no else branch.
    runUnawaited(_masterdata.dispatchMasterdataRealtimeEvent(envelope),
                 QStringLiteral("masterdata toepassen mislukt: "));
}

QCoro::Task<bool> HubNetworkRuntimeNotifier::applyAssignedSlot(Json payloadArgument) {
    const Json payload = std::move(payloadArgument);
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    // The event names the device it is for. An event for another register, or one without a text
    // deviceId, changes nothing: an empty optional is unequal to any id.
    if (!deps || !payload.is_object() || textMember(payload, "deviceId") != deps->deviceId)
        co_return false;
    const std::optional<QString> label = textMember(payload, "deviceLabel");
    // Taken before the number is looked at, so an event with a label and no usable slotNumber
    // still renames the register, though the result is false.
    if (label && !label->trimmed().isEmpty())
        deps->deviceLabel = label->trimmed();
    const auto slot = payload.find("slotNumber");
    if (slot == payload.end() || !slot->is_number_integer())
        co_return false;
    const qint64 slotNumber = slot->get<qint64>();
    const QString locationId = deps->locationId;
    // Read before the wait: the holder may be gone when the write has finished.
    const std::function<void(const RegistrationChange&)> updateRegistration = deps->updateRegistration;
    // Fetched here so that the database job works with captured values and does not reach into the
    // notifier, which may be gone while the job runs.
    const Clock* clockPointer = &clock();
    QFuture<bool> writing = deps->database.run([slotNumber, locationId, clockPointer](AppDatabase& d) {
        DeviceReceiptSequenceRepository sequences(d, *clockPointer);
        // With 3 stored and 3 assigned nothing is written and the job gives false; with 4 assigned
        // the number is configured and it gives true.
        if (sequences.getDeviceNumber(locationId) == slotNumber)
            return false;
        sequences.configureDeviceNumber(slotNumber, locationId);
        return true;
    });
    const bool written = co_await guard(this, writing);
    // The next start takes the number from the registration; it must be this one.
    if (updateRegistration) {
        // Done also when the database already held the number, since the registration may still
        // have another one. A failure here is logged and leaves the result alone, which tells only
        // whether the database changed.
        RegistrationChange change;
        change.kassanummer = static_cast<int>(slotNumber);
        const auto stored = outcomeOf<std::exception>([&] { updateRegistration(change); });
        if (!stored)
            PilotDiag::log(joinChannel(), QStringLiteral("kassanummer in registratie opslaan mislukt: ") +
                                              stored.errorMessage());
    }
    co_return written;
}

// A server object is not enough: port 0 means it is not listening, and then the register does not
// count as main register.
bool HubNetworkRuntimeNotifier::servesAsMainRegister() const {
    const HubNetworkRuntime* running = _runtime.get();
    return running && running->settings().role != VenquilDeviceRole::satellite && running->hubServer() &&
           running->hubServer()->port() != 0;
}

void HubNetworkRuntimeNotifier::reportToMainRegisterNow() {
    const std::shared_ptr<HubNetworkRuntime> running = _runtime;
    if (!running || running->settings().role != VenquilDeviceRole::satellite)
        return;
    // The runtime guards its own check; a failed one counts as the timer's would.
    [[maybe_unused]] auto checking = running->checkHealthNow();
}

// Moves this register to the business of its main register. The stored registration goes first: if
// that throws, the ids in memory are still the old ones and the two do not drift apart. Blank ids
// are refused, so a half-filled answer cannot wipe the current business.
void HubNetworkRuntimeNotifier::adoptBusiness(const JoinedBusiness& business) {
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    if (!deps || business.tenantId.trimmed().isEmpty() || business.locationId.trimmed().isEmpty())
        return;
    if (deps->updateRegistration) {
        RegistrationChange change;
        change.tenantId = business.tenantId;
        change.locationId = business.locationId;
        change.companyName = business.companyName;
        change.locationName = business.locationName;
        deps->updateRegistration(change);
    }
    // Logged before the assignments below, because the text also shows the ids being replaced.
    PilotDiag::log(joinChannel(),
                   QStringLiteral("zaak van de hoofdkassa overgenomen: tenantId=%1 locationId=%2 "
                                  "(was %3 / %4)")
                       .arg(business.tenantId, business.locationId, deps->tenantId, deps->locationId));
    deps->tenantId = business.tenantId;
    deps->locationId = business.locationId;
    // A name that was not given keeps its shown value: with only a company name, the location name
    // stays as it is.
    if (business.companyName || business.locationName) {
        const LocationInfo shown = locationInfoProvider().value();
        locationInfoProvider().setValue(
            LocationInfo{business.companyName ? business.companyName : shown.companyName,
                         business.locationName ? business.locationName : shown.locationName});
    }
}

// ---- settings ----

QCoro::Task<void> HubNetworkRuntimeNotifier::applySettings(VenquilNetworkSettings settingsArgument) {
    // Saves settings as a command, then restarts the runtime with them; on a satellite it also
    // waits for the join that follows. Without dependencies it throws, where saveSettingsDirect
    // returns quietly, because here a user's change would be lost unnoticed.
    const VenquilNetworkSettings settings = std::move(settingsArgument);
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    if (!deps)
        throw PosShellDependenciesNotProvidedError();

    CommandMetadata metadata;
    // The id follows from the time of the change: the same settings sent twice carry the same id,
    // and a change one millisecond later gets another.
    metadata.commandId =
        QString::fromLatin1(kCommandIdPrefix) + QString::number(settings.updatedAt.toMSecsSinceEpoch());
    metadata.sourceDeviceId = deps->deviceId;
    metadata.createdAt = settings.updatedAt.toUTC();
    metadata.actorUserId = _options.actingUserId ? _options.actingUserId() : std::nullopt;
    metadata.actorIsSystemOwner = false;
    const ReplaceVenquilNetworkSettingsCommand command{metadata, settings};
    QPointer<HubNetworkRuntimeNotifier> self(this);
    IdSource* idSource = &ids();
    const Clock* clockPointer = &clock();
    QFuture<std::optional<CommandError>> replacing = deps->database.run(
        [deps, command, idSource, clockPointer](AppDatabase& d) -> std::optional<CommandError> {
            NetworkSettingsRepository repository(d, *clockPointer);
            ReplaceVenquilNetworkSettingsCommandExecutor executor(repository, *deps->audit, *idSource);
            const CommandResult<Nothing> result = deps->commandHandler->run(
                command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
            // The error leaves the database job as a value and is thrown after the wait as a
            // HubNetworkStateError. An error with a blank message gets the fixed text, so the
            // screen has something to show.
            if (result.isFailure())
                return result.error();
            return std::nullopt;
        });
    const std::optional<CommandError> failure = co_await guard(this, replacing);
    if (!self)
        co_return;
    if (failure)
        throw HubNetworkStateError(failure->message.trimmed().isEmpty()
                                       ? QString::fromLatin1(kSaveFailedMessage)
                                       : failure->message);

    const bool satellite = settings.role == VenquilDeviceRole::satellite;
    // Must come before the restart, which reads its settings from the providers. The providers are
    // reached only after a successful save, so a refused change leaves the running network as it
    // was.
    _providers.setSettings(settings);
    // Set for a satellite and cleared for other roles, so a mark left from earlier settings cannot
    // cause a wipe later.
    _wipeBeforeNextJoin = satellite;
    auto restarting = startFromCurrentSettings({});
    co_await guard(this, restarting);
    if (!self)
        co_return;
    if (satellite) {
        // A copy, because another start may replace the member during the wait. The outcome is not
        // thrown on: a join that fails does not undo settings that were saved, and its retry is
        // already planned.
        const QFuture<void> join = _joinInFlight;
        if (join.isValid() && !join.isFinished()) {
            auto waiting = asOutcome(join);
            co_await guard(this, waiting);
        }
    } else {
        // Other roles have no join to wait for, so the state goes straight to ready instead of
        // keeping what an earlier satellite role left.
        _providers.joinNotifier().transitionTo(SatelliteJoinState::runtimeReady);
    }
}

// The short way for changes that come from the runtime and the join run: no command, no audit
// executor and no restart. The providers follow after the write, so they never show settings the
// database refused.
QCoro::Task<void> HubNetworkRuntimeNotifier::saveSettingsDirect(VenquilNetworkSettings settingsArgument) {
    const VenquilNetworkSettings settings = std::move(settingsArgument);
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    if (!deps)
        co_return;
    QPointer<HubNetworkRuntimeNotifier> self(this);
    const Clock* clockPointer = &clock();
    QFuture<void> saving = deps->database.run([settings, clockPointer](AppDatabase& d) {
        NetworkSettingsRepository(d, *clockPointer).save(settings);
    });
    co_await guard(this, saving);
    if (self)
        _providers.setSettings(settings);
}

// ---- stop, reconnect, recover, dispose ----

QCoro::Task<void> HubNetworkRuntimeNotifier::stop() {
    // Retry and wiring end even when there is no runtime, so a planned join cannot fire after a
    // stop.
    if (_joinRun)
        _joinRun->cancelRetry();
    if (_hubWiring)
        _hubWiring->stop();
    // This share keeps the runtime alive through the waits below, also when _runtime is replaced
    // meanwhile.
    const std::shared_ptr<HubNetworkRuntime> runtime = _runtime;
    if (!runtime)
        co_return;
    QPointer<HubNetworkRuntimeNotifier> self(this);
    // A failure is held back until the end. Thrown at once, it would skip the wait for the hub
    // database and leave the stopped runtime in _runtime.
    auto stopping = asOutcome(runtime->stop());
    const TaskOutcome<void> stopped = co_await guard(this, stopping);
    if (!self)
        co_return;
    // The next start opens the hub database file again: let the work still queued on this runtime's hub
    // database (a last save, cleared hooks) end first, so the two connections never write at once.
    if (const std::shared_ptr<HubDatabase> hubDatabase = runtime->hubDatabase()) {
        auto draining = asOutcome(hubDatabase->run([](HubDatabase&) {}));
        co_await guard(this, draining);
        if (!self)
            co_return;
    }
    // Another runtime may have taken its place during the waits; that one must not be cleared.
    if (_runtime == runtime) {
        _runtime.reset();
        Q_EMIT runtimeChanged();
        Q_EMIT derivedChanged();
    }
    stopped.rethrow();
}

QCoro::Task<void> HubNetworkRuntimeNotifier::reconnect() {
    const std::shared_ptr<HubNetworkRuntime> runtime = _runtime;
    if (!runtime)
        co_return;
    QPointer<HubNetworkRuntimeNotifier> self(this);
    auto reconnecting = runtime->reconnect();
    co_await guard(this, reconnecting);
    // An empty _runtime means a stop() came in during the reconnect, and then there is nothing
    // left to wire or publish.
    if (!self || !_runtime)
        co_return;
    // Wired again because a hub server may have come or gone. If a different runtime is current by
    // now, its own start does the wiring.
    if (PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr; deps && _runtime == runtime)
        wireAfterRuntimeStart(*runtime, *deps);
    publishRuntimeState();
    // Last, when the new connection is wired and its status published. recoverAfterAppLifecycle
    // follows the same steps without this resync.
    auto resyncing = joinRun().maybeResyncAfterReconnect();
    co_await resyncing;
}

QCoro::Task<void> HubNetworkRuntimeNotifier::recoverAfterAppLifecycle() {
    const std::shared_ptr<HubNetworkRuntime> runtime = _runtime;
    // With no runtime to recover, resuming becomes an ordinary start, with empty callbacks so that
    // the stored ones stay.
    if (!runtime) {
        auto starting = startFromCurrentSettings({});
        co_await starting;
        co_return;
    }
    QPointer<HubNetworkRuntimeNotifier> self(this);
    auto recovering = runtime->recoverAfterAppLifecycle(QStringLiteral("app_resumed"));
    co_await guard(this, recovering);
    if (!self || !_runtime)
        co_return;
    if (PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr; deps && _runtime == runtime)
        wireAfterRuntimeStart(*runtime, *deps);
    publishRuntimeState();
}

void HubNetworkRuntimeNotifier::wireAfterRuntimeStart(HubNetworkRuntime& runtime,
                                                      PosShellDependencies& deps) {
    // Called after a start, a reconnect and a recovery, so both calls have to bear being repeated
    // on the same runtime.
    hubWiring().wirePortalHooks(runtime, deps);
    // Ends the previous wiring; sets the hooks only while a hub server runs.
    hubWiring().wire(runtime, deps);
}

void HubNetworkRuntimeNotifier::dispose() {
    if (_disposed)
        return;
    // Set before anything is ended, so that status changes raised by the steps below, and starts
    // still waiting in the chain, find it and do nothing. Unlike stop() nothing here waits, which
    // is why the destructor can use it.
    _disposed = true;
    if (_joinRun)
        _joinRun->dispose();
    if (_hubWiring)
        _hubWiring->stop();
    if (_runtime)
        _runtime->dispose();
    _masterdata.setHubStoreResolver({});
}

void HubNetworkRuntimeNotifier::restartSoon() {
    // The zero timer runs the restart from the event loop, after the calling join run has
    // returned; a direct call would cancel and restart that run from inside its own code. With
    // this as context the timer lapses when the notifier is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (!_disposed)
            runUnawaited(startFromCurrentSettings({}),
                         QStringLiteral("herstart van de LAN-runtime mislukt: "));
    });
}

void HubNetworkRuntimeNotifier::publishRuntimeState() {
    if (!_runtime)
        return;
    // Reads the state from the runtime itself, so the providers are right after a start or
    // reconnect even when no status callback came.
    _providers.setUiStatus(_runtime->uiStatus());
    _providers.setTelemetry(_runtime->telemetry());
    Q_EMIT derivedChanged();
}

std::optional<QString> HubNetworkRuntimeNotifier::readDeviceSecret() const {
    platform::SecureKeyStore* store = _options.secureKeyStore;
    // Without a store from the options a file store is made on first use and kept.
    // storeDeviceSecret in networkSetupService counts on this side effect. The secret itself is
    // not kept here but read at each call, so a new one is found at the next request.
    if (!store) {
        if (!_ownKeyStore)
            _ownKeyStore =
                std::make_unique<platform::FileSecureKeyStore>(platform::FileSecureKeyStore::defaultFolder());
        store = _ownKeyStore.get();
    }
    return HubDeviceSecretStore(*store).read();
}

bool HubNetworkRuntimeNotifier::signsOperatorsIn() const {
    // No function given counts as yes; only a function that answers false turns it off.
    return !_options.signsOperatorsIn || _options.signsOperatorsIn();
}

std::shared_ptr<VenquilHubHttpClient> HubNetworkRuntimeNotifier::makeHubClient(const QString& baseUrl) const {
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    if (!deps)
        return nullptr;
    // The client can live on after this call. Its label and secret are looked up per use, but the
    // ids and withoutPinHashes are fixed now, so a client made before a change of business keeps
    // the old ids.
    QPointer<const HubNetworkRuntimeNotifier> self(this);
    VenquilHubHttpClientOptions clientOptions;
    clientOptions.timeoutOverride = _options.hubCallTimeout;
    clientOptions.kassaNaam = [deps] { return deps->deviceLabel; };
    clientOptions.deviceSecret = [self] { return self ? self->readDeviceSecret() : std::nullopt; };
    clientOptions.withoutPinHashes = !signsOperatorsIn();
    return std::make_shared<VenquilHubHttpClient>(baseUrl, deps->deviceId, deps->locationId, deps->tenantId,
                                                  std::move(clientOptions));
}

// ---- derived values ----

bool HubNetworkRuntimeNotifier::hubBlocksSharedResources() const {
    return hubBlocksSharedResourcesFor(_runtime.get());
}

TableOrderOperationContext HubNetworkRuntimeNotifier::hubTableOperationContext() const {
    return hubTableOperationContextFor(_runtime.get());
}

std::optional<MasterdataHubAccess> HubNetworkRuntimeNotifier::hubStoreAccess() const {
    // A satellite has no hub store of its own to offer, and without a hub server there is none in
    // use.
    if (!_runtime || _runtime->settings().role == VenquilDeviceRole::satellite || !_runtime->hubServer())
        return std::nullopt;
    const std::shared_ptr<HubStateStore> store = _runtime->hubStore();
    const std::shared_ptr<HubDatabase> database = _runtime->hubDatabase();
    if (!store || !database)
        return std::nullopt;
    // Plain pointers without a share in ownership: they hold as long as the runtime keeps its
    // store and database, so ask again at each use instead of keeping them.
    return MasterdataHubAccess{database.get(), store.get()};
}

NetworkSetupService* HubNetworkRuntimeNotifier::networkSetupService() {
    if (_setupService)
        return _setupService.get();
    // Without dependencies nothing is stored, so a later call can still succeed. Once made, the
    // service keeps the ids of that moment, while the device label is read each time.
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    if (!deps)
        return nullptr;
    QPointer<HubNetworkRuntimeNotifier> self(this);
    NetworkSetupServiceOptions setup;
    setup.tenantId = deps->tenantId;
    setup.locationId = deps->locationId;
    setup.deviceId = deps->deviceId;
    setup.deviceLabel = [deps] { return deps->deviceLabel; };
    setup.probeAddresses = _options.discoveryAddresses ? _options.discoveryAddresses
                                                       : lanHubProbeAddresses(systemLanInterfaces());
    setup.discovery.port = _options.discoveryPort;
    setup.interfaces = systemLanInterfaces();
    setup.client.timeoutOverride = _options.hubCallTimeout;
    setup.client.deviceSecret = [self] { return self ? self->readDeviceSecret() : std::nullopt; };
    setup.client.storeDeviceSecret = [self](const QString& secret) {
        if (!self)
            return;
        platform::SecureKeyStore* store = self->_options.secureKeyStore;
        if (!store) {
            self->readDeviceSecret(); // makes the platform's store
            store = self->_ownKeyStore.get();
        }
        HubDeviceSecretStore(*store).write(secret);
    };
    setup.clock = _options.clock;
    setup.ids = _options.ids;
    _setupService = std::make_unique<NetworkSetupService>(deps->database, std::move(setup));
    return _setupService.get();
}

std::shared_ptr<HubManagerRecoveryService> HubNetworkRuntimeNotifier::hubManagerRecoveryService() const {
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    // Makes a new service per call, or none when the network is off or the needed part is absent.
    // A main register works straight on its own hub store; a satellite goes through the HTTP
    // client to the hub.
    if (!deps || !_runtime || !_runtime->settings().networkEnabled)
        return nullptr;
    std::unique_ptr<HubManagerRecoveryBackend> backend;
    if (_runtime->settings().role != VenquilDeviceRole::satellite) {
        const std::shared_ptr<HubStateStore> store = _runtime->hubStore();
        const std::shared_ptr<HubDatabase> database = _runtime->hubDatabase();
        if (!_runtime->hubServer() || !store || !database)
            return nullptr;
        backend = makeHubStoreRecoveryBackend(*database, *store, deps->database, deps->deviceId, clock());
    } else {
        const std::shared_ptr<VenquilHubHttpClient> client = _runtime->httpClient();
        if (!client)
            return nullptr;
        backend = makeHubClientRecoveryBackend(client);
    }
    return std::make_shared<HubManagerRecoveryService>(
        std::move(backend), deps->database,
        HubManagerRecoveryIdentity{deps->tenantId, deps->locationId, deps->deviceId}, clock());
}

QCoro::Task<std::vector<HubRegisteredDevice>> HubNetworkRuntimeNotifier::hubRegisteredDevices() {
    // The local share keeps the runtime alive during the wait. After either wait only the result
    // is returned and no member is used, so no check on the notifier is needed.
    const std::shared_ptr<HubNetworkRuntime> runtime = _runtime;
    if (!runtime)
        co_return std::vector<HubRegisteredDevice>{};
    if (runtime->settings().role != VenquilDeviceRole::satellite) {
        const std::shared_ptr<HubStateStore> store = runtime->hubStore();
        const std::shared_ptr<HubDatabase> database = runtime->hubDatabase();
        if (!runtime->hubServer() || !store || !database)
            co_return std::vector<HubRegisteredDevice>{};
        const QDateTime now = clock().nowUtc();
        // The job captures the store's shared pointer, so the store stays alive until the list has
        // been read, even if the runtime stops meanwhile.
        QFuture<std::vector<HubRegisteredDevice>> listing =
            database->run([store, now](HubDatabase&) { return store->listRegisteredDevices(now); });
        std::vector<HubRegisteredDevice> devices = co_await listing;
        co_return devices;
    }
    const std::shared_ptr<VenquilHubHttpClient> client = runtime->httpClient();
    if (!client)
        co_return std::vector<HubRegisteredDevice>{};
    auto listing = client->listDevices();
    std::vector<HubRegisteredDevice> devices = co_await listing;
    co_return devices;
}

std::optional<NetworkDiagnosticsSnapshot> HubNetworkRuntimeNotifier::venquilNetworkDiagnostics() const {
    return venquilNetworkDiagnosticsFor(_providers.settings(), _runtime.get(), _providers.telemetry(),
                                        clock().nowUtc());
}

Json HubNetworkRuntimeNotifier::lanRuntimeSupportPayload() {
    LanRuntimeSupportInputs inputs;
    inputs.settings = _providers.settings();
    inputs.uiStatus = _providers.uiStatus();
    inputs.telemetry = _providers.telemetry();
    // Runtime, adopted context and parity are filled in when they exist, so the payload can also
    // be made on a register whose network never started.
    if (_runtime)
        inputs.runtime = _runtime->facts();
    inputs.join = _providers.joinNotifier().snapshot();
    if (const std::optional<HubLocationContext>& context = _providers.adoptedHubLocationContext())
        inputs.adoptedHubContext = context->toSupportJson();
    if (const std::optional<MasterdataParitySnapshot>& parity = _providers.lastMasterdataParitySnapshot())
        inputs.parity = parity->toSupportJson();
    return buildLanRuntimeSupportPayload(inputs);
}

ViaHoofdkassa HubNetworkRuntimeNotifier::viaHoofdkassa() const {
    QPointer<const HubNetworkRuntimeNotifier> self(this);
    return viaHoofdkassaFor(_providers.settings(), [self]() -> const HubNetworkRuntime* {
        return self ? self->runtime() : nullptr;
    });
}

std::unique_ptr<KlantFactuurNaarHoofdkassa> HubNetworkRuntimeNotifier::klantFactuurNaarHoofdkassa() const {
    PosShellDependencies* deps = _dependencies ? _dependencies() : nullptr;
    // The route is used here as a yes or no: when it is empty, invoices do not go through a main
    // register and there is nothing to build.
    if (!deps || !viaHoofdkassa())
        return nullptr;
    // Both ids come from the same source, the adopted hub context if there is one and otherwise
    // the register's own, so a location is never paired with another business's tenant.
    const std::optional<HubLocationContext>& adopted = _providers.adoptedHubLocationContext();
    const QString locationId = adopted ? adopted->locationId : deps->locationId;
    const QString tenantId = adopted ? adopted->tenantId : deps->tenantId;
    return std::make_unique<KlantFactuurNaarHoofdkassa>(deps->database, tenantId, locationId, deps->deviceId,
                                                        clock(), ids());
}

HoofdkassaRoute HubNetworkRuntimeNotifier::hoofdkassaRoute() {
    QPointer<HubNetworkRuntimeNotifier> self(this);
    // One invoice client is made and reused; it asks for the HTTP client per use, so it follows
    // restarts. The route below holds a plain pointer to it and is meant for use within the
    // notifier's life.
    if (!_hubInvoices)
        _hubInvoices = std::make_unique<HubFactuurClient>([self]() -> std::shared_ptr<VenquilHubHttpClient> {
            const ViaHoofdkassa via = self ? self->viaHoofdkassa() : ViaHoofdkassa{};
            return via ? via() : nullptr;
        });
    HubFactuurClient* invoices = _hubInvoices.get();
    return HoofdkassaRoute(
        [self] { return self && static_cast<bool>(self->viaHoofdkassa()); },
        [invoices]() -> HoofdkassaFactuurClient* { return invoices->hasClient() ? invoices : nullptr; });
}

PosHubReceiptPorts HubNetworkRuntimeNotifier::hubReceiptPorts() const {
    QPointer<const HubNetworkRuntimeNotifier> self(this);
    PosHubReceiptPorts ports;
    ports.isMainRegister = [self] {
        // One branch makes a temporary, so the expression gives a copy, whose life this const
        // reference extends to the end of the lambda. Without settings the answer is false: an
        // unknown role does not count as main register.
        const std::optional<VenquilNetworkSettings>& settings =
            self ? self->_providers.settings() : std::optional<VenquilNetworkSettings>();
        return settings && settings->role != VenquilDeviceRole::satellite;
    };
    ports.client = [self]() -> std::shared_ptr<HubSaleReceiptPusher> {
        std::shared_ptr<VenquilHubHttpClient> client =
            self && self->_runtime ? self->_runtime->httpClient() : nullptr;
        if (!client)
            return nullptr;
        // Each call wraps the current client in a new pusher that shares its ownership, so a push
        // under way keeps its connection object when the runtime is replaced.
        return std::make_shared<VenquilHubSaleReceiptPusher>(std::move(client));
    };
    return ports;
}

} // namespace venquil
