/*
 * Runs the network side of one register, either as hub (state store, server and lock gate) or as
 * satellite (HTTP client, event stream, lock gate and timers). Each start waits for the one before
 * it, stops what runs and then builds the role's parts. On a satellite the health check is the
 * centre: it proves the hub's identity, moves the connection state, releases events held back
 * until then and leads to emergency mode or rediscovery when the hub stays silent. State changes
 * go through applyConnection, which keeps telemetry and UI status in step. The coroutines share
 * the members on the event loop, so after a wait they check the context object before touching
 * them again.
 */
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_lan_address.h"
#include "core/hub/hub_session_records.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "services/hub/hub_loop_save_scheduler.h"
#include "services/hub/hub_register_database.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/http/lan_http_server.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"
#include "services/network/lan_interfaces.h"
#include "services/runtime/coroutine_completion.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <utility>

namespace venquil {

// One hub start's store with what it stands on; the store goes first.
struct HubRuntimeHubParts {
    std::shared_ptr<HubDatabase> database;
    std::unique_ptr<HubLoopSaveScheduler> scheduler;
    std::unique_ptr<HubStatePersistence> persistence;
    std::unique_ptr<HubStateStore> store;

    // The persistence and the scheduler were handed to the store by reference, so the store has to
    // go before them. The explicit order keeps that true even if the fields are rearranged;
    // `database` is released after this body, when the members go.
    ~HubRuntimeHubParts() {
        store.reset();
        persistence.reset();
        scheduler.reset();
    }
};

namespace {

std::shared_ptr<LanHttpActivity> activityOf(const VenquilHubServer& server) {
    return server.http() ? server.http()->activity() : nullptr;
}

// Ends a hub server and, with it, the store and databases its requests reach; while a request is still under
// way (its job waiting on the hub worker) they stay until it ended, so it resumes into a living server and
// store. A retired server's events reach nobody; once its runtime is gone (`runtimeGone`) neither do its
// hooks and its log, which belong to the runtime's owner. Gives the server while it is kept.
QPointer<VenquilHubServer> retireHubServer(std::unique_ptr<VenquilHubServer> server,
                                           std::shared_ptr<LanHttpActivity> activity,
                                           std::shared_ptr<HubRuntimeHubParts> parts, bool runtimeGone) {
    server->setEventHook({});
    if (runtimeGone) {
        server->context().hooks() = HubServerHooks{};
        server->cutOwnerLog();
    }
    // With no request running, the server is destroyed together with this function's parameter and
    // the caller gets null. A server without an HTTP part has no activity and takes the same path.
    server->stop();
    if (!activity || activity->running() == 0)
        return nullptr;
    // From here the server has no owner but these connections. Either the activity turns idle or
    // the activity object itself goes, and both lead to deleteLater, which may be asked twice
    // without harm. `kept` is also the context of the connections, so they end with it.
    VenquilHubServer* kept = server.release();
    const auto end = [kept] { kept->deleteLater(); };
    QObject::connect(activity.get(), &LanHttpActivity::idle, kept, end);
    QObject::connect(activity.get(), &QObject::destroyed, kept, end);
    // The parts go once the server went (its destructor still reaches the store through the hub worker).
    QObject::connect(kept, &QObject::destroyed, [parts] {});
    return kept;
}

} // namespace

// The first health check of a satellite start, raced against its time bound.
struct HubFirstHealthWait {
    // Shared by the waiting start, the running check and the single-shot timer, so it lives until
    // the last of them is done. Both the check and the timer call settle(); the first to do so
    // wakes the start.
    explicit HubFirstHealthWait(QObject* owner) : context(owner), completion(owner) {}
    // Resumes the waiting start unless the runtime is gone.
    void settle() {
        if (context)
            completion.settle();
    }
    QPointer<QObject> context;
    CoroutineCompletion completion;
    // Set by the check alone, before it settles. A start that wakes up and still finds false was
    // woken by the time bound.
    bool finished = false;
};

namespace hub_network_runtime_detail {

const QString kNet = QStringLiteral("net");
const QString kNotReachable = QStringLiteral("Hoofdkassa niet bereikbaar");
const QString kProtocolMismatchText =
    QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa’s bij.");
const QString kSplitBrainText =
    QStringLiteral("Mogelijk twee hoofdkassa’s actief. Neem contact op met support voordat u verder gaat.");

// This and the two readers below give nullopt for a missing key, a null or a value of another type
// instead of throwing. A malformed health body thus reads as fields that were not reported, which
// the identity check treats as unknown.
std::optional<QString> textAt(const Json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Takes JSON integers and nothing else: 3 is read, while 3.0 and "3" give nullopt.
std::optional<int> intAt(const Json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return static_cast<int>(it->get<qint64>());
}

std::optional<bool> boolAt(const Json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

// Whitespace counts as empty and the trimmed text is what callers get: "  " gives nullopt, " a "
// gives "a". Settings and identity fields pass through here so that a blank one does not act as a
// value to match.
std::optional<QString> nonEmpty(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Connecting and reconnecting look the same to the user. The return after the switch serves a
// value outside the enum; leaving out a default lets the compiler point at a state added later.
NetworkUiStatus statusForState(NetworkConnectionState state) {
    switch (state) {
    case NetworkConnectionState::disconnected:
        return NetworkUiStatus::hubDisconnected;
    case NetworkConnectionState::connecting:
    case NetworkConnectionState::reconnecting:
        return NetworkUiStatus::reconnecting;
    case NetworkConnectionState::connected:
        return NetworkUiStatus::hubConnected;
    case NetworkConnectionState::degraded:
        return NetworkUiStatus::degraded;
    case NetworkConnectionState::emergencyMode:
        return NetworkUiStatus::emergencyMode;
    case NetworkConnectionState::protocolMismatch:
        return NetworkUiStatus::protocolMismatch;
    case NetworkConnectionState::staleConnection:
        return NetworkUiStatus::staleConnection;
    }
    return NetworkUiStatus::hubDisconnected;
}

qint64 msBetween(const QDateTime& from, const QDateTime& to) {
    return from.msecsTo(to);
}

} // namespace hub_network_runtime_detail

using namespace hub_network_runtime_detail;

// The initialisers read `_in` and not `inputs`, which has been moved from by then. `_in` must
// therefore stay declared ahead of the members built from it.
HubNetworkRuntime::HubNetworkRuntime(HubNetworkRuntimeInputs inputs)
    : _in(std::move(inputs)), _clock(_in.clock ? *_in.clock : SystemClock::instance()),
      _ids(_in.ids ? *_in.ids : UuidIdSource::instance()), _context(std::make_unique<QObject>()),
      _settings(_in.settings) {
    // Injected addresses win over the interfaces; without either, the system's own LAN interfaces
    // are used.
    HubProbeAddressSource addresses = _in.discoveryAddresses;
    if (!addresses)
        addresses = lanHubProbeAddresses(_in.lanInterfaces ? _in.lanInterfaces : systemLanInterfaces());
    HubLanDiscovery::Options discovery;
    discovery.port = _in.discoveryPort;
    // Another business's or location's hub is never reported, let alone adopted.
    discovery.scope = HubDiscoveryScope{_in.tenantId, _in.locationId};
    _lanDiscovery = std::make_unique<HubLanDiscovery>(std::move(addresses), discovery);
}

HubNetworkRuntime::~HubNetworkRuntime() {
    // Set before anything is torn down, so that status and telemetry changes on the way reach no
    // sink.
    _disposed = true;
    // Silences every coroutine still under way (they check the context) and ends the timers.
    _context.reset();
    // The timers were children of the context and went with it, so just the pointers are left to
    // clear.
    _healthTimer = _probeTimer = _watchdogTimer = nullptr;
    _sseClient.reset();
    if (_hubServer) {
        std::shared_ptr<LanHttpActivity> activity = activityOf(*_hubServer);
        retireHubServer(std::move(_hubServer), std::move(activity), _hubParts, true);
    }
    // A server retired by an earlier stop whose requests still wait reaches the owner's hooks and log no
    // more.
    for (const QPointer<VenquilHubServer>& retired : _retiredHubServers)
        if (retired) {
            retired->context().hooks() = HubServerHooks{};
            retired->cutOwnerLog();
        }
    // Drops the runtime's own share of the store. A retired server with requests under way holds
    // another share until it is destroyed.
    _hubParts.reset();
    // The owner may free the register database next: no server retired now or earlier reaches it.
    if (_registerDatabase)
        _registerDatabase->cut();
    if (_httpClient)
        _httpClient->close();
    _lanDiscovery->close();
}

// --- getters ---

std::vector<QFuture<void>> HubNetworkRuntime::closeRegisterReaders() {
    // The wrapper is made by the first hub start that gets as far as its server; before that there
    // are no readers to close and the list is empty.
    return _registerDatabase ? _registerDatabase->closeReaders() : std::vector<QFuture<void>>{};
}

// A hub counts as connected whatever its state, and so does a satellite in degraded state.
bool HubNetworkRuntime::isHubConnected() const {
    const NetworkConnectionState state = _connection.state();
    return state == NetworkConnectionState::connected || state == NetworkConnectionState::degraded ||
           _settings.role == VenquilDeviceRole::hub;
}

bool HubNetworkRuntime::blocksSharedResources() const {
    switch (_connection.state()) {
    case NetworkConnectionState::emergencyMode:
    case NetworkConnectionState::disconnected:
    case NetworkConnectionState::protocolMismatch:
    case NetworkConnectionState::staleConnection:
        return true;
    default:
        return false;
    }
}

// Needs both conditions, as neither covers the other. A reconnecting satellite is not blocked, but
// it is not connected either, so it works locally. A stopped hub is connected by role, but its
// disconnected state blocks, so it works locally as well.
SharedOrderCoordinationMode HubNetworkRuntime::coordinationMode() const {
    if (!networkEnabled())
        return SharedOrderCoordinationMode::localOnly;
    return !blocksSharedResources() && isHubConnected() ? SharedOrderCoordinationMode::hubValidated
                                                        : SharedOrderCoordinationMode::localOnly;
}

NetworkRuntimeFacts HubNetworkRuntime::facts() const {
    NetworkRuntimeFacts facts;
    facts.inEmergency = _inEmergency;
    facts.emergencyMessage = _emergencyMessage;
    facts.uiStatus = _uiStatus;
    facts.isHubConnected = isHubConnected();
    facts.connectionState = _connection.state();
    return facts;
}

// Points at the store but shares ownership of the whole parts object. A job on the database worker
// that captures this pointer thus keeps the persistence and the scheduler under the store alive
// too, even when a stop drops `_hubParts` meanwhile.
std::shared_ptr<HubStateStore> HubNetworkRuntime::hubStore() const {
    if (!_hubParts)
        return nullptr;
    return std::shared_ptr<HubStateStore>(_hubParts, _hubParts->store.get());
}

// --- static helpers ---

QString HubNetworkRuntime::defaultHubEndpointForNewHub(const LanInterfaceSource& interfaces) {
    return buildDefaultHubBaseUrl(kDefaultHubPort, interfaces ? interfaces : systemLanInterfaces());
}

// Gives the port an endpoint means, not just the one it spells out: http without a port gives 80,
// https gives 443, and an explicit 8080 gives 8080 under any scheme. Blank text, a missing scheme
// or another scheme without a port gives nullopt.
std::optional<int> HubNetworkRuntime::endpointPort(const std::optional<QString>& endpoint) {
    const std::optional<QString> text = nonEmpty(endpoint);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    // QUrl returns this same value when neither the URL nor the fallback names a port, so one test
    // below zero is enough.
    int fallback = -1;
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        fallback = 80;
    else if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        fallback = 443;
    const int port = url.port(fallback);
    if (port < 0)
        return std::nullopt;
    return port;
}

// The bounds belong to the worse class: 99 ms is good, 100 ms fair, 499 ms fair and 500 ms poor.
QString HubNetworkRuntime::connectionQualityFor(qint64 latencyMs) {
    if (latencyMs < 100)
        return QStringLiteral("good");
    if (latencyMs < 500)
        return QStringLiteral("fair");
    return QStringLiteral("poor");
}

// --- small plumbing ---

QDateTime HubNetworkRuntime::now() const {
    return _clock.nowUtc();
}

void HubNetworkRuntime::writeLog(const QString& line) const {
    if (_in.log)
        _in.log(line);
    else
        PilotDiag::log(kNet, line);
}

// The value is kept even when the sink is muted or the runtime disposed, so facts() stays right;
// only the callback is held back. patchTelemetry works the same way.
void HubNetworkRuntime::setStatus(NetworkUiStatus status) {
    _uiStatus = status;
    if (!_disposed && !_sinksMuted && _in.onStatus)
        _in.onStatus(status);
}

void HubNetworkRuntime::patchTelemetry(const NetworkRuntimeTelemetryPatch& patch) {
    _telemetry = _telemetry.copyWith(patch);
    if (!_disposed && !_sinksMuted && _in.onTelemetry)
        _in.onTelemetry(_telemetry);
}

// The reason names the cause at the call site; the state application keeps nothing of it.
void HubNetworkRuntime::applyConnection(NetworkConnectionState state, const QString& /*reason*/) {
    // Telemetry and UI status follow the state the transition returned, while `_connectingSince`
    // and the degraded moment follow the state that was asked for.
    const NetworkConnectionState after = _connection.transition(state);
    if (state == NetworkConnectionState::connecting || state == NetworkConnectionState::reconnecting) {
        // The first moment is kept while the state moves between connecting and reconnecting, so
        // the watchdog measures the whole spell. Connecting at 0 s and reconnecting at 30 s counts
        // as 45 s at 45 s, not as 15 s. Any other state ends the spell.
        if (!_connectingSince)
            _connectingSince = now();
    } else {
        _connectingSince.reset();
    }
    NetworkRuntimeTelemetryPatch patch;
    patch.connectionState = after;
    if (state == NetworkConnectionState::degraded) {
        // Repeated degraded calls keep the moment the spell began.
        if (!_telemetry.degradedSince)
            patch.degradedSince = now();
    } else {
        patch.clearDegradedSince = true;
    }
    patchTelemetry(patch);
    // A switched-off network is shown as disabled and not as a lost hub, although the connection
    // state is the same.
    if (!networkEnabled() && state == NetworkConnectionState::disconnected)
        setStatus(NetworkUiStatus::disabled);
    else
        setStatus(statusForState(after));
}

// Used for the satellite's working client and for the probe of a rediscovered hub, so both present
// themselves with the same device, business, location and secret.
std::unique_ptr<VenquilHubHttpClient> HubNetworkRuntime::makeHttpClient(const QString& baseUrl) const {
    VenquilHubHttpClient::Options options;
    options.timeoutOverride = _in.hubCallTimeout;
    options.kassaNaam = _in.kassaNaam;
    options.kasbeheerModus = _in.kasbeheerModus;
    options.deviceSecret = _in.deviceSecret;
    options.withoutPinHashes = !_in.signsOperatorsIn;
    return std::make_unique<VenquilHubHttpClient>(baseUrl, _in.deviceId, _in.locationId, _in.tenantId,
                                                  std::move(options));
}

void HubNetworkRuntime::dropSseClient() {
    // Events held from this stream must not be released by the proof of a later one.
    forgetUnprovenEvents();
    if (!_sseClient)
        return;
    // The member is empty before disconnect() runs, so a callback from inside it finds no client
    // to use. Ownership then moves into the queued call; if the context goes first, the pending
    // call is discarded and the client with it.
    std::shared_ptr<HubSseClient> retired(std::move(_sseClient));
    retired->disconnect();
    // Destroyed from the event loop, never inside one of its own callbacks.
    if (_context)
        QMetaObject::invokeMethod(
            _context.get(), [retired] {}, Qt::QueuedConnection);
}

void HubNetworkRuntime::closeHttpClient() {
    if (_httpClient)
        _httpClient->close();
    _httpClient.reset();
    // A satellite's gate works through an adapter on this client and has to go with it. A hub's
    // gate stands on the store instead, and stopIntern drops it.
    if (!_lockGateIsHub)
        _lockGate.reset();
}

// --- start and stop ---

QCoro::Task<void> HubNetworkRuntime::start() {
    // Starts form a chain: with A running, B waits for A and C waits for B, so no two of them
    // build up or tear down at the same time.
    QFuture<void> previous = _hasStartChain ? _startChain : QFuture<void>();
    QFuture<void> mine = futureFromTask(chainedStart(previous));
    _startChain = mine;
    _hasStartChain = true;
    auto waiting = asOutcome(mine);
    const TaskOutcome<void> outcome = co_await guard(_lifetime, waiting);
    // The caller gets the failure of its own start here, not that of an earlier one in the chain.
    outcome.rethrow();
}

QCoro::Task<void> HubNetworkRuntime::chainedStart(QFuture<void> previousArgument) {
    QFuture<void> previous = previousArgument;
    // The pattern used throughout: the destructor destroys the context before the other members,
    // so once `alive` is null after a wait the coroutine must leave without touching a member.
    const QPointer<QObject> alive(_context.get());
    if (previous.isValid() && !previous.isFinished()) {
        auto waiting = asOutcome(previous);
        co_await guard(_lifetime, waiting); // a failure of the start before is that caller's
        if (!alive)
            co_return;
    }
    // dispose() sets the flag while the context still lives, so a start queued behind another one
    // needs this test besides `alive`.
    if (_disposed)
        co_return;
    auto starting = startIntern();
    co_await starting;
}

QCoro::Task<void> HubNetworkRuntime::startIntern() {
    const QPointer<QObject> alive(_context.get());
    // A start is a full stop followed by a build. The HTTP client is kept, and with it the
    // satellite's lock gate; startSatellite replaces both when the endpoint has changed.
    auto stopping = stopIntern(true);
    co_await guard(_lifetime, stopping);
    if (!alive)
        co_return;
    // stopIntern leaves the watchdog alone, so it goes on across restarts, including those it
    // causes itself. It is started before the satellite, which lets it also catch a start that
    // hangs or fails.
    if (networkEnabled() && satelliteRole())
        startWatchdog();
    else
        stopWatchdog();
    if (!networkEnabled()) {
        applyConnection(NetworkConnectionState::disconnected, QStringLiteral("network_disabled"));
        co_return;
    }
    if (satelliteRole()) {
        auto starting = startSatellite();
        co_await guard(_lifetime, starting);
    } else {
        auto starting = startHub();
        co_await guard(_lifetime, starting);
    }
}

// Takes things down from the outside in: timers, event stream, client, server, then the store
// those requests could reach. It can overlap with another stop at each wait, so what it removes is
// first compared with or taken out of the member.
QCoro::Task<void> HubNetworkRuntime::stopIntern(bool keepClient) {
    const QPointer<QObject> alive(_context.get());
    if (_healthTimer) {
        // Stopped at once but deleted from the event loop, as an emission of this timer may still
        // be on the stack.
        _healthTimer->stop();
        _healthTimer->deleteLater();
        _healthTimer = nullptr;
    }
    if (_probeTimer) {
        _probeTimer->stop();
        _probeTimer->deleteLater();
        _probeTimer = nullptr;
    }
    dropSseClient();
    if (!keepClient)
        closeHttpClient();
    if (_hubServer) {
        // Requests under way end before the server and the store go; one still waiting after the settle
        // keeps them (retireHubServer).
        VenquilHubServer* server = _hubServer.get();
        // Taken now because the call that needs it below also moves the server away.
        std::shared_ptr<LanHttpActivity> activity = activityOf(*server);
        auto settling = server->stopAndSettle(_in.hubStopSettle);
        co_await guard(_lifetime, settling);
        if (!alive)
            co_return;
        // Another stop may have retired this server during the wait. Only the one that still finds
        // it in the member goes on, so it is not retired twice.
        if (_hubServer.get() == server)
            if (QPointer<VenquilHubServer> kept =
                    retireHubServer(std::move(_hubServer), std::move(activity), _hubParts, false)) {
                // Servers that have ended since left null pointers behind; clearing them keeps the
                // list from growing with each restart.
                std::erase(_retiredHubServers, nullptr);
                _retiredHubServers.push_back(kept);
            }
    }
    // Taking the parts out of the member first means an overlapping stop finds nothing to flush
    // again, and hubStore() gives null from here on.
    if (std::shared_ptr<HubRuntimeHubParts> parts = std::exchange(_hubParts, nullptr)) {
        // A queued save of the store would be lost with it (fresh pairings, sessions, locks). The flush
        // takes every change with it; no save is queued behind it for a store that may be gone by then.
        parts->scheduler->stop();
        HubStateStore* store = parts->store.get();
        auto flushing = asOutcome(parts->database->run([store](HubDatabase&) { store->flushPersistence(); }));
        const TaskOutcome<void> flushed = co_await guard(_lifetime, flushing);
        if (!alive)
            co_return;
        // A failed flush is logged and the stop goes on, so the runtime does not stay half
        // stopped.
        if (!flushed)
            writeLog(QStringLiteral("hub_stop: opslaan van de hubstatus mislukt: ") + flushed.errorMessage());
    }
    // The hub's gate works on the store that was just given up, so it goes even when the client is
    // kept.
    if (_lockGateIsHub) {
        _lockGate.reset();
        _lockGateIsHub = false;
    }
    _healthFailures = 0;
    _satelliteStartedAt.reset();
    // Leaving the connecting states also clears `_connectingSince`. After a restart the watchdog
    // therefore counts from the new attempt and not from the old one.
    applyConnection(NetworkConnectionState::disconnected, QStringLiteral("runtime_stopped"));
}

QCoro::Task<void> HubNetworkRuntime::stop() {
    // Ended first, or it could see the missing stream as a hang and start the runtime again.
    stopWatchdog();
    _connectingSince.reset();
    auto stopping = stopIntern(false);
    co_await stopping;
}

// The stop for an owner that cannot wait: the flag silences the sinks, the timers end right here
// and the rest of the stop runs on unawaited. A second call does nothing.
void HubNetworkRuntime::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    stopWatchdog();
    if (_healthTimer)
        _healthTimer->stop();
    if (_probeTimer)
        _probeTimer->stop();
    [[maybe_unused]] auto stopping = stop();
}

QCoro::Task<void> HubNetworkRuntime::recoverAfterAppLifecycle(QString reasonArgument) {
    const QString reason = reasonArgument;
    NetworkRuntimeTelemetryPatch patch;
    patch.lastReconnectReason = reason;
    patch.lastReconnectAt = now();
    // Counted before the restart, since the state and emergency flag below are about to change as
    // well: the owner sees one reconnect with its reason and moment.
    patch.reconnectCount = _telemetry.reconnectCount + 1;
    patchTelemetry(patch);
    // Emergency mode is lifted before the outcome is known. If the hub is still away, the health
    // check of the new start brings it back after the grace period.
    _inEmergency = false;
    _emergencyMessage.reset();
    applyConnection(NetworkConnectionState::reconnecting, reason);
    auto starting = start();
    co_await starting;
}

// Restores the saved state on the database worker, then starts the server on it, then offers the
// lock gate, and reports connected last. A failed restore or server start throws to the caller of
// start(); parts already stored in members stay until the next stopIntern removes them.
QCoro::Task<void> HubNetworkRuntime::startHub() {
    const QPointer<QObject> alive(_context.get());
    // The explicit listen port wins, then the port the endpoint means, then the default. An http
    // endpoint that names no port therefore listens on 80 and not on kDefaultHubPort.
    const quint16 port =
        _in.hubListenPort
            ? *_in.hubListenPort
            : static_cast<quint16>(endpointPort(_settings.hubEndpoint).value_or(kDefaultHubPort));
    QString baseUrl = nonEmpty(_settings.hubEndpoint).value_or(QString());
    if (baseUrl.isEmpty())
        baseUrl = buildDefaultHubBaseUrl(port, _in.lanInterfaces ? _in.lanInterfaces : systemLanInterfaces());
    if (_in.registerDatabase == nullptr)
        throw std::logic_error("hub mode needs the register database");

    // Opened once and kept for the later hub starts; each start builds its own store on it.
    if (!_hubDatabase)
        _hubDatabase = std::shared_ptr<HubDatabase>(HubDatabase::open(_in.hubDocumentsFolder));
    auto parts = std::make_shared<HubRuntimeHubParts>();
    parts->database = _hubDatabase;
    parts->scheduler = std::make_unique<HubLoopSaveScheduler>(*_hubDatabase);
    parts->persistence = std::make_unique<HubStatePersistence>(*_hubDatabase, _clock);
    parts->store = std::make_unique<HubStateStore>(*parts->persistence, *parts->scheduler, _clock);

    HubStateStore* store = parts->store.get();
    const QString deviceId = _in.deviceId;
    // Keeps apart two failures that a plain exception would mix. If loading succeeds but the
    // startup recovery throws, `loaded` is true and `error` is set: the start fails, yet the store
    // holds real data and may be flushed at the next stop. If loading itself throws, `loaded`
    // stays false and the store is dropped.
    struct Restore {
        bool loaded = false;
        QString instanceId;
        std::exception_ptr error;
    };
    auto restoring = asOutcome(_hubDatabase->run([store, deviceId](HubDatabase&) {
        Restore restore;
        try {
            store->restoreFromPersistence();
            restore.loaded = true;
            store->performStartupRecovery(deviceId);
            restore.instanceId = store->hubInstanceId;
        } catch (...) {
            restore.error = std::current_exception();
        }
        return restore;
    }));
    TaskOutcome<Restore> restored = co_await guard(_lifetime, restoring);
    if (!alive)
        co_return;
    // Only a store that holds the saved state may be saved again at the next stop; one that failed to load
    // would overwrite the file with an empty state.
    if (restored && restored->loaded)
        _hubParts = parts;
    // Turns an error caught inside the job into a failed outcome, so that it and a failure of the
    // run itself share the one path below.
    if (restored && restored->error)
        restored = TaskOutcome<Restore>::failure(restored->error);
    if (!restored) {
        writeLog(QStringLiteral("hub_start: herstel van de hubstatus mislukt: ") + restored.errorMessage());
        restored.rethrow();
    }

    HubServerIdentity identity;
    identity.tenantId = _in.tenantId;
    identity.locationId = _in.locationId;
    identity.hubDeviceId = _in.deviceId;
    identity.locationLabel = _in.locationId;
    identity.publicBaseUrl = baseUrl;
    identity.hubInstanceId = restored->instanceId.trimmed(); // empty: the server makes a new one
    VenquilHubServer::Options options;
    options.bindAddress = _in.hubBindAddress;
    options.port = port;
    options.pingInterval = _in.hubPingInterval;
    options.clock = &_clock;
    options.log = _in.log;
    options.extraRoutes = _in.hubExtraRoutes;
    // One wrapper serves the servers of all hub starts, so the destructor can cut the register
    // database off for retired servers too with a single call.
    if (!_registerDatabase)
        _registerDatabase = std::make_shared<HubRegisterDatabase>(*_in.registerDatabase);
    _hubServer =
        std::make_unique<VenquilHubServer>(*_hubDatabase, *store, _registerDatabase, identity, options);
    // Set before the server starts, so that the first request already meets them. The display
    // names come after the copy because they replace whatever the supplied hooks held.
    HubServerHooks& hooks = _hubServer->context().hooks();
    hooks = _in.hubHooks;
    hooks.tenantDisplayName = _in.tenantDisplayName;
    hooks.locationDisplayName = _in.locationDisplayName;
    // The hook captures the runtime itself; retireHubServer clears it before the server can
    // outlive this object.
    _hubServer->setEventHook([this](const HubEventEnvelope& envelope) { handleHubEvent(envelope); });
    auto starting = _hubServer->start();
    const std::optional<QString> failed = co_await guard(_lifetime, starting);
    if (!alive)
        co_return;
    // The server reports a failed start as text and not by throwing, so it is turned into an
    // exception here to reach the caller like the other failures.
    if (failed) {
        writeLog(QStringLiteral("hub_start: server start mislukt: ") + *failed);
        throw std::runtime_error("hub server start failed: " + failed->toStdString());
    }
    // A hub knows its own identity from the start. The instance id is read back from the server,
    // because it may have been made there.
    _knownHubIdentity =
        HubIdentitySnapshot{_hubServer->identity().hubInstanceId, _in.deviceId, _in.tenantId, _in.locationId};
    // The adapter gets the store through hubStore(), so the gate holds a share of the whole parts
    // object.
    auto adapter = std::make_shared<HubStoreLockAdapter>(HubStoreAccess{_hubDatabase, hubStore()},
                                                         _in.intervals.lockCallWait);
    auto gate = std::make_shared<LanHubResourceLockGate>(VenquilDeviceRole::hub, _in.deviceId, nullptr,
                                                         adapter.get(), _ids);
    // The gate keeps its adapter alive.
    _lockGate =
        std::shared_ptr<LanHubResourceLockGate>(gate.get(), [gate, adapter](LanHubResourceLockGate*) {});
    // Tells stopIntern and closeHttpClient which of them has to drop the gate.
    _lockGateIsHub = true;
    // The hook is awaited before the state becomes connected. If it fails this is logged, and the
    // hub goes on, since its server already runs.
    if (_in.onHubStarted) {
        auto hooking = asOutcome([this] { return _in.onHubStarted(); });
        const TaskOutcome<void> hooked = co_await guard(_lifetime, hooking);
        if (!alive)
            co_return;
        if (!hooked)
            writeLog(QStringLiteral("hub_start: onHubStarted mislukt: ") + hooked.errorMessage());
    }
    applyConnection(NetworkConnectionState::connected, QStringLiteral("hub_started"));
}

// Builds the client and lock gate, gives the first health check a limited head start, then opens
// the event stream and starts the periodic timers. Without an endpoint it ends in emergency mode
// with none of these; the watchdog still runs then and tries again later.
QCoro::Task<void> HubNetworkRuntime::startSatellite() {
    const QPointer<QObject> alive(_context.get());
    const std::optional<QString> endpoint = nonEmpty(_settings.hubEndpoint);
    if (!endpoint) {
        enterEmergency(QStringLiteral("no_endpoint"));
        co_return;
    }
    applyConnection(NetworkConnectionState::connecting, QStringLiteral("satellite_connect"));
    // The same endpoint keeps its client, and with it what that client learned, such as the clock
    // offset. Another endpoint also drops the satellite gate through closeHttpClient, which is why
    // the gate is built again below when missing.
    if (!_httpClient || _httpClient->baseUrl() != *endpoint) {
        closeHttpClient();
        _httpClient = std::shared_ptr<VenquilHubHttpClient>(makeHttpClient(*endpoint));
    }
    if (!_lockGate) {
        auto adapter = std::make_shared<HubClientLockAdapter>(_httpClient, _in.intervals.lockCallWait);
        auto gate = std::make_shared<LanHubResourceLockGate>(VenquilDeviceRole::satellite, _in.deviceId,
                                                             adapter.get(), nullptr, _ids);
        _lockGate =
            std::shared_ptr<LanHubResourceLockGate>(gate.get(), [gate, adapter](LanHubResourceLockGate*) {});
        _lockGateIsHub = false;
    }
    _healthFailures = 0;
    // Start of the grace period that handleHealthFailure measures.
    _satelliteStartedAt = now();

    // The check runs unawaited and races the timer. When the bound passes first, the start goes on
    // and the check still applies its result once the answer comes.
    auto wait = std::make_shared<HubFirstHealthWait>(_context.get());
    [[maybe_unused]] auto checking = firstHealthCheck(wait);
    QTimer::singleShot(_in.intervals.firstHealthBound, _context.get(), [wait] { wait->settle(); });
    auto settling = wait->completion.wait();
    co_await guard(_lifetime, settling);
    if (!alive)
        co_return;
    if (!wait->finished)
        writeLog(QStringLiteral("satellite_start: eerste health-check gaf binnen 8 s geen antwoord; "
                                "gebeurtenisstroom wordt toch opgezet"));

    HubSseClientOptions sseOptions = _in.sseOptions;
    // Either side can ask to leave the PIN hashes out: the given options, or a register that signs
    // no operators in.
    sseOptions.withoutPinHashes = sseOptions.withoutPinHashes || !_in.signsOperatorsIn;
    if (_in.deviceSecret)
        sseOptions.deviceSecret = _in.deviceSecret().value_or(QString());
    // The stream signs with the main register's time as the requests learned it.
    if (!sseOptions.clockOffsetMs)
        sseOptions.clockOffsetMs = [client = std::weak_ptr<VenquilHubHttpClient>(_httpClient)] {
            const std::shared_ptr<VenquilHubHttpClient> known = client.lock();
            return known ? known->clockOffsetMs() : qint64(0);
        };
    if (!sseOptions.log && _in.log)
        sseOptions.log = _in.log;
    _sseClient = std::make_unique<HubSseClient>(
        *endpoint, _in.deviceId, _in.locationId,
        [this](const HubSseConnectionReport& report) { handleSseConnectionChanged(report); },
        [this](const HubEventEnvelope& envelope) { handleSseEvent(envelope); }, _in.tenantId, sseOptions);
    // The first health check may have learned the instance id while there was no stream client to
    // tell, so it is passed on before connecting.
    if (const std::optional<QString> instance = nonEmpty(_knownHubIdentity.hubInstanceId))
        _sseClient->noteHubInstanceId(*instance);
    _sseClient->connect();

    // The timers begin after the first check, so the first periodic one comes a full interval
    // later. With the defaults the health check runs each 20 s and the probe each 5 s. stopIntern
    // removes both, and a new start makes new ones.
    _healthTimer = new QTimer(_context.get());
    _healthTimer->setInterval(_in.healthPolicy.checkInterval);
    QObject::connect(_healthTimer, &QTimer::timeout, _context.get(),
                     [this] { [[maybe_unused]] auto checking = checkHealthNow(); });
    _healthTimer->start();
    _probeTimer = new QTimer(_context.get());
    _probeTimer->setInterval(_in.intervals.recoveryProbe);
    QObject::connect(_probeTimer, &QTimer::timeout, _context.get(),
                     [this] { [[maybe_unused]] auto probing = probeNow(); });
    _probeTimer->start();
}

// Does not test the context after its wait, because it then uses nothing but the wait object it
// holds itself; settle() does the test. The outcome is ignored, as evaluateHealth has already
// applied it to the runtime.
QCoro::Task<void> HubNetworkRuntime::firstHealthCheck(std::shared_ptr<HubFirstHealthWait> waitArgument) {
    std::shared_ptr<HubFirstHealthWait> wait = waitArgument;
    auto checking = asOutcome(evaluateHealth(std::nullopt));
    co_await guard(_lifetime, checking);
    wait->finished = true;
    wait->settle();
}

// --- health ---

QCoro::Task<bool> HubNetworkRuntime::checkHealthNow() {
    auto checking = evaluateHealth(std::nullopt);
    const bool ok = co_await checking;
    co_return ok;
}

// What the hub must be, even before it has answered once: the paired device plus this business and
// location. Identity learned from answers is laid over it, so a learned value wins. The instance
// id can come from there alone, since no setting holds one.
HubIdentitySnapshot HubNetworkRuntime::expectedIdentity() const {
    HubIdentitySnapshot expected;
    expected.hubDeviceId = nonEmpty(_settings.pairedHubDeviceId);
    expected.tenantId = nonEmpty(_in.tenantId);
    expected.locationId = nonEmpty(_in.locationId);
    return expected.mergedWith(_knownHubIdentity);
}

// Judges one answer in a fixed order: reachable, protocol, identity, and only then recovery. True
// means the hub is the expected one and usable, not that the stream is open. probeNow passes the
// answer it already has in `vooraf`, which saves a second request.
QCoro::Task<bool> HubNetworkRuntime::evaluateHealth(std::optional<HubHealthRecord> voorafArgument) {
    const std::optional<HubHealthRecord> vooraf = voorafArgument;
    const QPointer<QObject> alive(_context.get());
    // The copy keeps the client alive during the wait even if a restart replaces the member.
    std::shared_ptr<VenquilHubHttpClient> client = _httpClient;
    if (!client)
        co_return false;
    // A request that throws leaves this record as constructed, so the code relies on `ok` being
    // false by default.
    HubHealthRecord answer;
    if (vooraf) {
        answer = *vooraf;
    } else {
        auto asking = asOutcome(client->health());
        TaskOutcome<HubHealthRecord> asked = co_await guard(_lifetime, asking);
        if (!alive)
            co_return false;
        if (asked)
            answer = std::move(asked).value();
    }
    if (!answer.ok) {
        auto failing = handleHealthFailure();
        const bool result = co_await failing;
        co_return result;
    }
    const Json body = answer.body.value_or(Json::object());

    std::optional<QString> version;
    if (body.is_object() && body.contains("protocol") && body["protocol"].is_object())
        version = textAt(body["protocol"], "version");
    // Tested before identity, as the fields of a hub with another protocol cannot be relied on. It
    // does not count as a health failure. The stream is closed, but the timers go on asking, so a
    // hub that answers with a fitting version later is picked up again.
    if (!VenquilHubProtocolVersion::isCompatibleWith(version)) {
        applyConnection(NetworkConnectionState::protocolMismatch, QStringLiteral("protocol_mismatch"));
        _inEmergency = true;
        _emergencyMessage = kProtocolMismatchText;
        if (_sseClient)
            _sseClient->disconnect();
        co_return false;
    }

    const HubIdentitySnapshot reported{textAt(body, "hubInstanceId"), textAt(body, "hubDeviceId"),
                                       textAt(body, "tenantId"), textAt(body, "locationId")};
    HubIdentityEvaluation evaluation = HubIdentityEvaluator::evaluate(_knownHubIdentity, reported);
    if (evaluation.verdict != HubIdentityVerdict::splitBrain) {
        // Before the first answer the paired hub, this business and this location are what must match.
        const HubIdentityEvaluation expected = HubIdentityEvaluator::evaluate(expectedIdentity(), reported);
        // Restores the old snapshot, so a refused report is not remembered. With nothing known, d1
        // paired and d2 reported, the first evaluation accepts d2 as firstObservation; this one
        // finds the conflict with d1 and the known identity stays empty.
        if (expected.verdict == HubIdentityVerdict::splitBrain)
            evaluation =
                HubIdentityEvaluation{HubIdentityVerdict::splitBrain, _knownHubIdentity, expected.reason};
    }
    if (evaluation.verdict == HubIdentityVerdict::instanceRotated)
        writeLog(
            QStringLiteral("hub.instance_rotated: prev=%1 new=%2 hubDeviceId=%3 tenantId=%4 locationId=%5")
                .arg(_knownHubIdentity.hubInstanceId.value_or(QString()),
                     reported.hubInstanceId.value_or(QString()), reported.hubDeviceId.value_or(QString()),
                     reported.tenantId.value_or(QString()), reported.locationId.value_or(QString())));
    _knownHubIdentity = evaluation.snapshot;
    const bool splitBrain = evaluation.verdict == HubIdentityVerdict::splitBrain;
    if (!splitBrain && _sseClient && reported.hubInstanceId && !reported.hubInstanceId->isEmpty())
        _sseClient->noteHubInstanceId(*reported.hubInstanceId);

    // Sent for a split brain as well as for a good answer. The warning flag set here steers other
    // code: while true, stream events are dropped and the probe pauses, until a matching answer to
    // a health check clears it.
    NetworkRuntimeTelemetryPatch patch;
    patch.lastHeartbeatAt = now();
    patch.connectedDeviceCount = intAt(body, "connectedDevices");
    patch.remoteHubInstanceId = reported.hubInstanceId;
    patch.knownHubInstanceId = _knownHubIdentity.hubInstanceId;
    patch.splitBrainWarning = splitBrain;
    // An answer without a measured latency counts as 0 ms and so as good.
    patch.connectionQuality = connectionQualityFor(answer.latencyMs.value_or(0));
    patch.clearEmergencyReason = !splitBrain;
    patchTelemetry(patch);

    if (splitBrain) {
        // Held events came from a hub that has just failed the check, so they must not wait for a
        // later proof.
        _unprovenEvents.clear();
        writeLog(QStringLiteral("split_brain_detected: %1 (remoteInstance=%2)")
                     .arg(evaluation.reason.value_or(QString()), reported.hubInstanceId.value_or(QString())));
        applyConnection(NetworkConnectionState::emergencyMode, QStringLiteral("split_brain_detected"));
        _inEmergency = true;
        _emergencyMessage = kSplitBrainText;
        co_return false;
    }

    _healthFailures = 0;
    // Read by handleHealthFailure to see whether a check succeeded while it was scanning.
    _lastHealthyAt = now();
    if (const std::optional<QString> label = nonEmpty(textAt(body, "deviceLabel"));
        label && _in.onHubDeviceLabel)
        _in.onHubDeviceLabel(*label);
    // The text list takes precedence: once the body holds one, the flag is not looked at, even
    // when no list callback is set.
    if (const std::optional<QString> list = textAt(body, "bestelwijzen")) {
        if (_in.onBestelwijzen)
            _in.onBestelwijzen(*list);
    } else if (const std::optional<bool> flag = boolAt(body, "bestelwijze"); flag && _in.onBestelwijze) {
        _in.onBestelwijze(*flag);
    }
    _inEmergency = false;
    _emergencyMessage.reset();
    // An answering hub ends the emergency even if the stream is still closed. Without this step
    // the state would stay in emergency or mismatch, and with it the block on shared resources,
    // until the stream opened.
    const NetworkConnectionState state = _connection.state();
    if (state == NetworkConnectionState::emergencyMode || state == NetworkConnectionState::protocolMismatch)
        applyConnection(NetworkConnectionState::connecting, QStringLiteral("health_recovered"));
    // Connected takes both a good answer and an open stream. The state changes before the held
    // events are released, so their receivers already find the runtime connected.
    if (_sseClient && _sseClient->streamOpen()) {
        applyConnection(NetworkConnectionState::connected, QStringLiteral("health_and_sse_ok"));
        markStreamProven();
    } else {
        // Emergency and protocol mismatch disconnect the stream, and this is where it is started
        // again. A client that was not stopped is still trying by itself and gets the other call.
        if (_sseClient && _sseClient->stopped()) {
            writeLog(QStringLiteral("SSE opnieuw gestart na noodstand"));
            _sseClient->connect();
        } else if (_sseClient) {
            _sseClient->herverbindNu();
        }
        // A fresh reconnecting state is left alone; from the others, a stream that keeps failing
        // while health is good shows as degraded.
        if (_connection.state() != NetworkConnectionState::reconnecting) {
            const int attempt = _sseClient ? _sseClient->reconnectAttempt() : 0;
            if (attempt >= kSseDegradedAttempts)
                applyConnection(NetworkConnectionState::degraded, QStringLiteral("sse_degraded"));
        }
    }
    co_return true;
}

// The end is exclusive: with 30 s of grace, a failure at 29,999 ms is inside and one at 30,000 ms
// is not. Without a satellite start there is no grace.
bool HubNetworkRuntime::isWithinGracePeriod() const {
    return _satelliteStartedAt &&
           msBetween(*_satelliteStartedAt, now()) < _in.healthPolicy.startupGrace.count();
}

// Failures are counted during the grace period too, they just do not lead to emergency yet. With
// the defaults, one at 10 s gives reconnecting and a second at 35 s reaches the limit of 2 and
// goes straight to the scan and emergency. A good answer sets the count back to 0.
QCoro::Task<bool> HubNetworkRuntime::handleHealthFailure() {
    const QPointer<QObject> alive(_context.get());
    // Noted before the scan, so that a success during it can be told from an older one.
    const QDateTime noted = now();
    ++_healthFailures;
    HubHealthFailureAction action = HubHealthFailureAction::degraded;
    if (isWithinGracePeriod())
        action = HubHealthFailureAction::reconnectingGrace;
    else if (_healthFailures >= _in.healthPolicy.failuresBeforeEmergency)
        action = HubHealthFailureAction::emergency;
    switch (action) {
    case HubHealthFailureAction::reconnectingGrace:
        applyConnection(NetworkConnectionState::reconnecting, QStringLiteral("health_failed_grace"));
        break;
    case HubHealthFailureAction::degraded:
        applyConnection(NetworkConnectionState::degraded, QStringLiteral("health_failed_below_threshold"));
        break;
    // Before giving up, the LAN is searched for the hub at another address. If one is adopted, a
    // restart is already under way and an emergency would only disturb it.
    case HubHealthFailureAction::emergency: {
        auto looking = tryRediscoverHub();
        const bool adopted = co_await guard(_lifetime, looking);
        if (!alive || adopted)
            co_return false;
        // A check that succeeded while the scan ran prevents the emergency.
        if (!_lastHealthyAt || !(*_lastHealthyAt > noted))
            enterEmergency(QStringLiteral("health_failed_threshold"));
        break;
    }
    }
    co_return false;
}

// True means a new address was taken over and a restart begun. No hub, the known address or a
// failed proof gives false, and the caller goes on to emergency mode.
QCoro::Task<bool> HubNetworkRuntime::tryRediscoverHub() {
    const QPointer<QObject> alive(_context.get());
    // The paired hub by its device id; without one, a hub of this business and location (the scan's scope
    // never reports another).
    const std::optional<QString> wanted = nonEmpty(_settings.pairedHubDeviceId)
                                              ? nonEmpty(_settings.pairedHubDeviceId)
                                              : nonEmpty(_knownHubIdentity.hubDeviceId);
    std::optional<HubDiscoverResult> found;
    if (wanted) {
        auto finding = asOutcome(_lanDiscovery->findHubById(*wanted));
        TaskOutcome<std::optional<HubDiscoverResult>> result = co_await guard(_lifetime, finding);
        if (!alive)
            co_return false;
        if (result)
            found = result.value();
    } else {
        auto scanning = asOutcome(_lanDiscovery->discoverHubs(_in.discoveryPerHostTimeout));
        TaskOutcome<std::vector<HubDiscoverResult>> result = co_await guard(_lifetime, scanning);
        if (!alive)
            co_return false;
        if (result && !result.value().empty())
            found = result.value().front();
    }
    if (!found)
        co_return false;
    // The hub at the address already in use brings nothing new, so a restart would not help.
    if (found->baseUrl == _settings.hubEndpoint.value_or(QString()))
        co_return false;
    // An announcement on the LAN is just a claim. Settings stay untouched until the hub at that
    // address has proved itself.
    auto proving = hubProvesIdentity(*found);
    const bool proven = co_await guard(_lifetime, proving);
    if (!alive)
        co_return false;
    if (!proven) {
        writeLog(QStringLiteral("rediscovery: hoofdkassa op %1 bewees haar identiteit niet; niet overgenomen")
                     .arg(hubEndpointForLog(found->baseUrl)));
        co_return false;
    }
    writeLog(QStringLiteral("rediscovery: hoofdkassa %1 gevonden op %2")
                 .arg(found->hubDeviceId, hubEndpointForLog(found->baseUrl)));
    // Must precede start(), because startSatellite reads the endpoint from `_settings`. The owner
    // is told in the same step, so both hold the new address before the restart.
    _settings = _settings.copyWith(found->baseUrl, std::nullopt, std::nullopt, now());
    if (_in.onSettingsChanged)
        _in.onSettingsChanged(_settings);
    applyConnection(NetworkConnectionState::reconnecting, QStringLiteral("hub_rediscovered"));
    // Not awaited: the restart removes the timers and stream around this check, so the check
    // reports its success and ends by itself.
    [[maybe_unused]] auto restarting = start();
    co_return true;
}

// Proof in two steps: the health answer must match, then a device route must answer 200. It uses a
// client of its own, so the working client and its gate stay as they are, and closes it on each
// way out.
QCoro::Task<bool> HubNetworkRuntime::hubProvesIdentity(HubDiscoverResult foundArgument) {
    const HubDiscoverResult found = foundArgument;
    const QPointer<QObject> alive(_context.get());
    std::shared_ptr<VenquilHubHttpClient> probe(makeHttpClient(found.baseUrl));
    auto asking = asOutcome(probe->health());
    TaskOutcome<HubHealthRecord> health = co_await guard(_lifetime, asking);
    if (!alive || !health || !health->ok) {
        probe->close();
        co_return false;
    }
    const Json body = health->body.value_or(Json::object());
    std::optional<QString> version;
    if (body.is_object() && body.contains("protocol") && body["protocol"].is_object())
        version = textAt(body["protocol"], "version");
    const HubIdentitySnapshot reported{textAt(body, "hubInstanceId"), textAt(body, "hubDeviceId"),
                                       textAt(body, "tenantId"), textAt(body, "locationId")};
    // Stricter than HubIdentityEvaluator on absent fields. If tenant t1 is expected and the answer
    // names none, the evaluator lets it pass, but here nullopt differs from t1 and the hub is
    // refused. An expectation that is itself absent is skipped.
    const HubIdentitySnapshot expected = expectedIdentity();
    // The announcement must match what this register trusts, field for field.
    const bool matches = VenquilHubProtocolVersion::isCompatibleWith(version) && reported.hubDeviceId &&
                         reported.hubDeviceId == found.hubDeviceId &&
                         (!expected.hubDeviceId || reported.hubDeviceId == expected.hubDeviceId) &&
                         (!expected.tenantId || reported.tenantId == expected.tenantId) &&
                         (!expected.locationId || reported.locationId == expected.locationId);
    if (!matches) {
        probe->close();
        co_return false;
    }
    // Only the hub this register paired with knows its device secret and answers a device route.
    auto sending = asOutcome(probe->send("GET", QStringLiteral("/hub/v1/location/context"), QByteArray(),
                                         std::chrono::milliseconds(4000)));
    TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    // Closed before the context test, so that it also happens when the runtime went during the
    // wait.
    probe->close();
    if (!alive)
        co_return false;
    co_return answer && answer->status == 200;
}

// For a hub that cannot be reached or has no endpoint; split brain and protocol mismatch set their
// own message in evaluateHealth. The stream is closed, while running timers keep asking. The first
// matching answer clears the flag, the message and the telemetry reason.
void HubNetworkRuntime::enterEmergency(const QString& reason) {
    _inEmergency = true;
    _emergencyMessage = kNotReachable;
    NetworkRuntimeTelemetryPatch patch;
    patch.emergencyModeReason = kNotReachable;
    patchTelemetry(patch);
    applyConnection(NetworkConnectionState::emergencyMode, reason);
    if (_sseClient)
        _sseClient->disconnect();
}

// A faster way back than the periodic check while not connected. Its own failures are not counted,
// as only a good answer goes on to evaluateHealth, so probing each 5 s does not hasten an
// emergency. In a split brain it stays quiet and leaves recovery to the health timer.
QCoro::Task<void> HubNetworkRuntime::probeNow() {
    const QPointer<QObject> alive(_context.get());
    if (_probeBusy)
        co_return;
    std::shared_ptr<VenquilHubHttpClient> client = _httpClient;
    if (!client || _connection.state() == NetworkConnectionState::connected ||
        _telemetry.splitBrainWarning == std::optional<bool>(true))
        co_return;
    _probeBusy = true;
    auto asking = asOutcome(client->health());
    TaskOutcome<HubHealthRecord> answer = co_await guard(_lifetime, asking);
    if (!alive)
        co_return;
    // The state is read again because a health check may have connected during the wait.
    if (answer && answer->ok && _connection.state() != NetworkConnectionState::connected) {
        writeLog(QStringLiteral("herstel: hoofdkassa antwoordt weer (%1)")
                     .arg(networkConnectionStateName(_connection.state())));
        auto evaluating = asOutcome(evaluateHealth(answer.value()));
        co_await guard(_lifetime, evaluating);
        if (!alive)
            co_return;
    }
    // Reached after a failed answer as well, or one failure would end the probing for good.
    _probeBusy = false;
}

void HubNetworkRuntime::startWatchdog() {
    // A running timer is kept, so a restart does not put off the next check.
    if (_watchdogTimer)
        return;
    _watchdogTimer = new QTimer(_context.get());
    _watchdogTimer->setInterval(_in.intervals.watchdogCheck);
    QObject::connect(_watchdogTimer, &QTimer::timeout, _context.get(), [this] { watchdogCheckNow(); });
    _watchdogTimer->start();
}

void HubNetworkRuntime::stopWatchdog() {
    if (!_watchdogTimer)
        return;
    _watchdogTimer->stop();
    _watchdogTimer->deleteLater();
    _watchdogTimer = nullptr;
}

void HubNetworkRuntime::watchdogCheckNow() {
    if (!networkEnabled() || !satelliteRole() || _disposed)
        return;
    const NetworkConnectionState state = _connection.state();
    const QDateTime at = now();
    if (state == NetworkConnectionState::connecting || state == NetworkConnectionState::reconnecting ||
        !_sseClient) {
        // A missing stream counts as hanging in any state, which covers emergency mode without an
        // endpoint. With the defaults and checks at 20, 40, 60 and 80 s, the spell begins at 20 s,
        // stands at 40 s by the third check and passes the 45 s limit at the fourth, so the
        // restart comes at 80 s.
        if (!_connectingSince)
            _connectingSince = at;
    }
    if (!_connectingSince || msBetween(*_connectingSince, at) < _in.intervals.watchdogStuckAfter.count())
        return;
    // Limits the restarts themselves: after one at 80 s the next can come no earlier than 140 s,
    // even if the satellite hangs again at once.
    if (_lastWatchdogRestartAt &&
        msBetween(*_lastWatchdogRestartAt, at) < _in.intervals.watchdogMinGap.count())
        return;
    _lastWatchdogRestartAt = at;
    _connectingSince.reset();
    writeLog(QStringLiteral("watchdog: satelliet hangt in %1 (sse=%2) -> herstart")
                 .arg(networkConnectionStateName(state),
                      _sseClient ? QStringLiteral("aanwezig") : QStringLiteral("geen")));
    [[maybe_unused]] auto restarting = start();
}

void HubNetworkRuntime::handleSseConnectionChanged(const HubSseConnectionReport& report) {
    const std::optional<QString> reason =
        report.reason.isEmpty() ? std::nullopt : std::optional<QString>(report.reason);
    writeLog(QStringLiteral("SSE %1 attempt=%2 reason=%3")
                 .arg(report.connected ? QStringLiteral("CONNECTED") : QStringLiteral("DISCONNECTED"))
                 .arg(report.reconnectAttempt)
                 .arg(report.reason));
    NetworkRuntimeTelemetryPatch patch;
    patch.sseReconnectAttempt = report.reconnectAttempt;
    patch.lastReconnectReason = reason;
    if (!report.connected) {
        patch.lastReconnectAt = now();
        patch.reconnectCount = _telemetry.reconnectCount + 1;
    }
    patchTelemetry(patch);
    // Runs on opening and on closing alike: a new connection may be answered by another hub, so
    // the proof of the last one no longer counts.
    forgetUnprovenEvents();
    if (report.connected) {
        // Whoever answers on the stream must first prove to be the trusted hub: the health check does, and
        // connects (or finds a split brain and keeps shared resources away from it).
        [[maybe_unused]] auto proving = evaluateHealth(std::nullopt);
        return;
    }
    // A silent stream gets a state of its own, which blocksSharedResources treats as blocking,
    // unlike reconnecting or degraded.
    if (report.reason == QLatin1String("heartbeat_stale")) {
        applyConnection(NetworkConnectionState::staleConnection, report.reason);
        return;
    }
    const QString why = reason.value_or(QStringLiteral("sse_reconnecting"));
    // Degraded counts as connected to the hub, so it is not used during an emergency, however many
    // attempts have failed.
    if (report.reconnectAttempt < kSseDegradedAttempts || _inEmergency)
        applyConnection(NetworkConnectionState::reconnecting, why);
    else
        applyConnection(NetworkConnectionState::degraded, why);
}

// --- events ---

void HubNetworkRuntime::reportSessionRevoked(const HubEventEnvelope& envelope) {
    if (!_in.onSessionRevoked)
        return;
    const std::optional<QString> source = nonEmpty(textAt(envelope.payload, "sourceDeviceId"));
    _in.onSessionRevoked(textAt(envelope.payload, "revokedUserId").value_or(QString()),
                         source.value_or(envelope.sourceDeviceId),
                         textAt(envelope.payload, "revokedDeviceId"));
}

void HubNetworkRuntime::handleSseEvent(const HubEventEnvelope& envelope) {
    // While the answering hub is not the trusted one, nothing it sends is taken.
    if (_telemetry.splitBrainWarning == std::optional<bool>(true))
        return;
    // Events can arrive between the opening of the stream and the health answer that proves the
    // hub. They wait in order of arrival, up to 2000; the next one is dropped and logged, which
    // bounds the memory used if the proof does not come.
    if (!_streamProven) {
        static constexpr std::size_t kMaxUnprovenEvents = 2000;
        if (_unprovenEvents.size() < kMaxUnprovenEvents)
            _unprovenEvents.push_back(envelope);
        else
            writeLog(
                QStringLiteral("SSE event %1 vervalt: hoofdkassa nog niet bevestigd").arg(envelope.eventId));
        return;
    }
    deliverSseEvent(envelope);
}

void HubNetworkRuntime::markStreamProven() {
    if (_streamProven)
        return;
    // The flag is set and the list moved to a local before delivery. A receiver that causes the
    // stream to be dropped clears the member, and this loop still runs over an intact list.
    _streamProven = true;
    std::vector<HubEventEnvelope> held;
    held.swap(_unprovenEvents);
    for (const HubEventEnvelope& envelope : held)
        deliverSseEvent(envelope);
}

void HubNetworkRuntime::forgetUnprovenEvents() {
    _streamProven = false;
    _unprovenEvents.clear();
}

void HubNetworkRuntime::deliverSseEvent(const HubEventEnvelope& envelope) {
    const QDateTime at = now();
    NetworkRuntimeTelemetryPatch patch;
    patch.lastSseEventType = envelope.eventType;
    patch.lastSseEventAt = at;
    if (envelope.eventType == QLatin1String("hub.ping"))
        patch.lastSsePingAt = at;
    patchTelemetry(patch);
    // The owner gets each delivered event, pings and revocations included, before the runtime acts
    // on it.
    if (_in.onRealtimeEvent)
        _in.onRealtimeEvent(envelope);
    if (envelope.eventType == QLatin1String("user.session.revoked")) {
        const std::optional<QString> revokedDevice = textAt(envelope.payload, "revokedDeviceId");
        // A revocation that names no device applies here too; one that names another register
        // leaves this status alone. Both are reported to the owner.
        if (!revokedDevice || revokedDevice->isEmpty() || *revokedDevice == _in.deviceId)
            setStatus(NetworkUiStatus::sessionRevoked);
        reportSessionRevoked(envelope);
    } else if (envelope.eventType == QLatin1String("hub.ping")) {
        // Pings reach the client through this path, so those that arrive before the hub is proven
        // are recorded when the held events are released.
        if (_sseClient)
            _sseClient->recordPing();
    } else if (envelope.eventType == QLatin1String("location.closeout.z")) {
        [[maybe_unused]] auto closing = handleLocationCloseoutZ(envelope);
    }
}

// The hub's counterpart of deliverSseEvent. Events this register sent itself are not handed back
// to it, but a revocation is reported whoever caused it.
void HubNetworkRuntime::handleHubEvent(const HubEventEnvelope& envelope) {
    if (envelope.eventType == QLatin1String("user.session.revoked")) {
        reportSessionRevoked(envelope);
        return;
    }
    if (envelope.sourceDeviceId != _in.deviceId && _in.onRealtimeEvent)
        _in.onRealtimeEvent(envelope);
}

// Turns a failing run into a result with status failed, so that the hub hears about it like any
// other outcome. The runner must be set; handleLocationCloseoutZ checks that.
QCoro::Task<HubCloseoutZRunResult> HubNetworkRuntime::runCloseoutZ(QString commandIdArgument) {
    const QString commandId = commandIdArgument;
    HubCloseoutZRunResult failed;
    failed.status = HubCloseoutZStatus::failed;
    auto running = asOutcome([this, commandId] { return _in.closeoutZRunner(commandId); });
    TaskOutcome<HubCloseoutZRunResult> outcome = co_await guard(_lifetime, running);
    if (!outcome) {
        failed.message = QStringLiteral("Afsluiten mislukt: ") + outcome.errorMessage();
        co_return failed;
    }
    HubCloseoutZRunResult result = std::move(outcome).value();
    co_return result;
}

// Runs a closeout once per command id, however often the command arrives. A repeat during the run
// joins it, a repeat afterwards takes the stored result, and each of them reports to the hub
// again, which helps when an earlier report was lost.
QCoro::Task<void> HubNetworkRuntime::handleLocationCloseoutZ(HubEventEnvelope envelopeArgument) {
    const HubEventEnvelope envelope = envelopeArgument;
    const QPointer<QObject> alive(_context.get());
    const QString commandId = textAt(envelope.payload, "commandId").value_or(QString());
    // A runtime without a Z runner takes no part in location closeouts (empty inputs are skipped).
    if (!_httpClient || commandId.isEmpty() || !_in.closeoutZRunner)
        co_return;
    HubCloseoutZRunResult result;
    if (const auto done = _closeoutResults.find(commandId); done != _closeoutResults.end()) {
        result = done->second;
    } else {
        QFuture<HubCloseoutZRunResult> flight;
        if (const auto running = _closeoutInFlight.find(commandId); running != _closeoutInFlight.end()) {
            flight = running->second;
        } else {
            flight = futureFromTask(runCloseoutZ(commandId));
            _closeoutInFlight[commandId] = flight;
        }
        auto waiting = asOutcome(flight);
        TaskOutcome<HubCloseoutZRunResult> outcome = co_await guard(_lifetime, waiting);
        if (!alive)
            co_return;
        // Removed before a failure is rethrown, so a broken run does not stay behind for later
        // deliveries to join.
        _closeoutInFlight.erase(commandId);
        outcome.rethrow();
        result = outcome.value();
        // A result with status failed is stored as well. A repeat of that command reports the
        // failure again and does not start a second closeout.
        _closeoutResults[commandId] = result;
    }
    // Read again after the wait, since a restart may have closed or replaced the client while the
    // closeout ran.
    std::shared_ptr<VenquilHubHttpClient> client = _httpClient;
    if (!client)
        co_return;
    auto reporting = asOutcome(client->reportCloseoutZResult(commandId, result.message, result.payload,
                                                             result.reportId, result.status));
    const TaskOutcome<bool> reported = co_await guard(_lifetime, reporting);
    if (!alive)
        co_return;
    if (!reported || !reported.value())
        writeLog(QStringLiteral("closeout.z: resultaat van %1 niet gemeld bij de hoofdkassa").arg(commandId));
}

// --- sessions and devices ---

QCoro::Task<HubSessionLoginResult>
HubNetworkRuntime::registerSessionLogin(QString displayNameArgument, QString userIdArgument,
                                        std::optional<QString> pinArgument) {
    const QString displayName = displayNameArgument;
    const QString userId = userIdArgument;
    const std::optional<QString> pin = pinArgument;
    const QPointer<QObject> alive(_context.get());
    // Without a validated hub there is nobody to compare sessions with, so the login is granted
    // locally and nothing is registered.
    if (coordinationMode() != SharedOrderCoordinationMode::hubValidated)
        co_return HubSessionLoginResult{true, std::nullopt};
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!satelliteRole()) {
        std::shared_ptr<HubStateStore> store = hubStore();
        if (!store || !_hubServer)
            co_return HubSessionLoginResult{false, std::nullopt};
        const QString deviceId = _in.deviceId;
        const QString protocolVersion = _settings.hubProtocolVersion;
        // Registration and the revocation event share one job on the database worker, so the event
        // goes out after the login it results from. The captured store pointer keeps the parts
        // alive until the job is done.
        auto registering = asOutcome(_hubDatabase->run([=](HubDatabase&) {
            const HubSessionLoginOutcome outcome =
                store->registerSessionLogin(displayName, sessionId, deviceId, userId);
            if (outcome.revoke) {
                HubEventEnvelope envelope;
                envelope.eventId = outcome.revoke->eventId;
                envelope.protocolVersion = protocolVersion;
                envelope.sourceDeviceId = deviceId;
                envelope.eventType = QStringLiteral("user.session.revoked");
                envelope.occurredAt = outcome.revoke->occurredAt;
                envelope.payload = outcome.revoke->toJson();
                store->broadcastEvent(envelope);
            }
            return outcome.revokedDeviceId;
        }));
        TaskOutcome<std::optional<QString>> registered = co_await guard(_lifetime, registering);
        // A failed registration reaches the caller as an exception; granted false is used where no
        // store, server or client is there to ask.
        registered.rethrow();
        co_return HubSessionLoginResult{true, registered.value()};
    }
    std::shared_ptr<VenquilHubHttpClient> client = _httpClient;
    if (!client)
        co_return HubSessionLoginResult{false, std::nullopt};
    auto logging = client->sessionLogin(displayName, sessionId, userId, pin);
    const HubSessionLoginRecord record = co_await guard(_lifetime, logging);
    co_return HubSessionLoginResult{record.granted, record.revokedDeviceId};
}

// Works only where this runtime runs the hub, since a satellite has no store. False covers that
// case, a refusal by the store and a failed job alike.
QCoro::Task<bool> HubNetworkRuntime::removeOfflineDevice(QString deviceIdArgument,
                                                         std::optional<QString> managerUserIdArgument) {
    const QString deviceId = deviceIdArgument;
    const std::optional<QString> managerUserId = managerUserIdArgument;
    std::shared_ptr<HubStateStore> store = hubStore();
    if (!store || !_hubServer)
        co_return false;
    auto removing = asOutcome(
        _hubDatabase->run([=](HubDatabase&) { return store->removeOfflineDevice(deviceId, managerUserId); }));
    TaskOutcome<bool> removed = co_await guard(_lifetime, removing);
    co_return removed&& removed.value();
}

} // namespace venquil
