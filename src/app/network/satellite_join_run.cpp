/*
 * Brings a satellite register in step with its main register and keeps its join state in line with
 * the health of the connection. A full join goes from runJoin() through runJoinIntern() and
 * joinSteps() to the bootstrap orchestrator, with a LAN search or a wiping pass as fallback, then
 * a stock take-over and a parity check. Status changes and a repeating timer lead to
 * maybeResyncAfterReconnect(), which picks a light resync or that full join. The parts share the
 * join notifier, the location context holder and the _context object, whose deletion in dispose()
 * tells suspended coroutines to stop. Ports are asked again at each use, because what they return
 * can be null or change between waits.
 */
#include "app/network/satellite_join_run.h"
#include "core/runtime/owner_guard.h"

#include "app/network/satellite_stock_takeover.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/qt_json.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/network/join/satellite_join_state.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace venquil {

namespace satellite_join_run_detail {

using S = SatelliteJoinState;

// As the failure code of a bootstrap pass this sets off the LAN search; it is also the reason
// reported while that search runs.
const QString kContextUnreachable = QStringLiteral("bootstrap.context_unreachable");
// As the failure code of a bootstrap pass this sets off the wiping pass; lightResync() reports it
// as well when critical data is still missing.
const QString kParityIncomplete = QStringLiteral("bootstrap.parity_incomplete");

void joinRunLog(const QString& line) {
    PilotDiag::log(QStringLiteral("join"), line);
}

// Lenient reader for hub answers: a body that is no object, a missing key and a value of another
// type all give nullopt instead of a JSON exception. An empty string does come back as a value.
std::optional<QString> joinRunText(const Json& body, const char* key) {
    if (!body.is_object())
        return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

QString orDash(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("-");
}

QString countOrDash(const std::optional<qint64>& count) {
    return count ? QString::number(*count) : QStringLiteral("-");
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Whom this register belongs to: the business and location the main register reported at the last join,
// else the register's own ids.
HubDiscoveryScope joinRunScope(const SatelliteLocationContextHolder& holder,
                               const PosShellDependencies* deps) {
    // Each id falls back on its own: a context with tenant "A" and an empty location gives "A"
    // plus the register's own location. An id still empty at the end means that
    // hubProvesIdentity() does not compare it.
    HubDiscoveryScope scope;
    if (holder.context) {
        scope.tenantId = holder.context->tenantId;
        scope.locationId = holder.context->locationId;
    }
    if (scope.tenantId.isEmpty() && deps)
        scope.tenantId = deps->tenantId;
    if (scope.locationId.isEmpty() && deps)
        scope.locationId = deps->locationId;
    return scope;
}

// The paired hub first, the others of this business and location after it, each in probe order.
std::vector<HubDiscoverResult> joinRunCandidates(std::vector<HubDiscoverResult> found,
                                                 const std::optional<QString>& pairedHubDeviceId) {
    // A missing or blank paired id leaves the order as found. With A paired, the list B, A, C
    // becomes A, B, C; the stable partition is what keeps B before C.
    const QString paired = pairedHubDeviceId.value_or(QString()).trimmed();
    if (!paired.isEmpty())
        std::stable_partition(found.begin(), found.end(),
                              [&paired](const HubDiscoverResult& hub) { return hub.hubDeviceId == paired; });
    return found;
}

} // namespace satellite_join_run_detail

// The notifier and the holder are dereferenced without a test further on, so they are demanded
// here. The callable ports may be left empty and are tested before use. _context is the parent of
// the timers and the sign of life for the coroutines.
SatelliteJoinRun::SatelliteJoinRun(SatelliteJoinRunPorts ports)
    : _ports(std::move(ports)), _context(std::make_unique<QObject>()) {
    if (!_ports.joinNotifier || !_ports.locationContextHolder)
        throw std::invalid_argument(
            "SatelliteJoinRun: join notifier and location context holder are required");
}

SatelliteJoinRun::~SatelliteJoinRun() {
    dispose();
}

// Can be called more than once, as the destructor does after an explicit call: the second time
// there are no timers and no context left. The timers go first, because they are children of
// _context and would be deleted along with it while the members still pointed at them.
void SatelliteJoinRun::dispose() {
    cancelDegrade();
    cancelRetry();
    _disposed = true;
    // Coroutines still running see their context gone and stop at their next step.
    _context.reset();
}

bool SatelliteJoinRun::joinInFlight() const {
    return _joinRun.isStarted() && !_joinRun.isFinished();
}

// At most one full join runs at a time; a caller who comes in during a run waits for that one, and
// its own wipeBeforeSync is then ignored. So runJoin(true) during a run started with false does
// not wipe up front. After dispose() no new run starts.
QCoro::Task<void> SatelliteJoinRun::runJoin(bool wipeBeforeSync) {
    if (!joinInFlight()) {
        if (_disposed)
            co_return;
        _joinRun = futureFromTask(runJoinIntern(wipeBeforeSync));
    }
    // Waits on a copy of the future, so a later run stored in _joinRun does not change what this
    // caller is waiting for.
    QFuture<void> running = _joinRun;
    auto waiting = asOutcome(running);
    co_await waiting; // the run swallows its failures
}

// Returns at once when nothing runs; unlike runJoin() it does not start a join.
QCoro::Task<void> SatelliteJoinRun::waitForJoinInFlight() {
    if (!joinInFlight())
        co_return;
    QFuture<void> running = _joinRun;
    auto waiting = asOutcome(running);
    co_await waiting;
}

// Null when there is no runtime or this device is not a satellite; callers take that as nothing to
// do, not as an error.
std::shared_ptr<VenquilHubHttpClient> SatelliteJoinRun::runtimeClient() const {
    HubNetworkRuntime* runtime = _ports.runtime ? _ports.runtime() : nullptr;
    if (!runtime || runtime->settings().role != VenquilDeviceRole::satellite)
        return nullptr;
    return runtime->httpClient();
}

// Asks the settings port and not the runtime, so the answer does not depend on a runtime being
// there. A missing port or absent settings count as not a satellite.
bool SatelliteJoinRun::satelliteSettings() const {
    if (!_ports.settings)
        return false;
    const std::optional<VenquilNetworkSettings> settings = _ports.settings();
    return settings && settings->role == VenquilDeviceRole::satellite;
}

// --- the join run ---

QCoro::Task<void> SatelliteJoinRun::runJoinIntern(bool wipeBeforeSync) {
    namespace d = satellite_join_run_detail;
    // Lives in the coroutine's own frame, so it can be tested after a wait even when this object
    // is gone. After each wait it has to be checked before a member is touched.
    const QPointer<QObject> alive(_context.get());
    const std::shared_ptr<VenquilHubHttpClient> client = runtimeClient();
    PosShellDependencies* deps = _ports.dependencies ? _ports.dependencies() : nullptr;
    MasterdataReconnectResyncService* resync = _ports.resyncService ? _ports.resyncService() : nullptr;
    // Tested before the first transition: when something is missing, the join state stays as it
    // was.
    if (!client || !deps || !resync)
        co_return;
    SatelliteJoinNotifier& join = *_ports.joinNotifier;
    join.transitionTo(d::S::paired, QStringLiteral("Verbonden met hoofdkassa"));

    auto stepping = asOutcome(joinSteps(wipeBeforeSync, client));
    const TaskOutcome<void> stepped = co_await guard(_lifetime, stepping);
    if (!alive)
        co_return;
    // An exception degrades the join only from a state that belongs to a run still in progress.
    // Another state, such as the emergencyMode set by the LAN search, keeps its own reason.
    if (!stepped) {
        const d::S state = join.snapshot().state;
        if (state == d::S::bootstrapPending || state == d::S::bootstrapSyncing ||
            state == d::S::bootstrapApplying || state == d::S::paired)
            join.transitionTo(d::S::degraded, QStringLiteral("Synchronisatie onderbroken — opnieuw proberen"),
                              QStringLiteral("bootstrap.unexpected_error"));
        co_return;
    }
    // Reached as well when the bootstrap reported a failure without throwing, so the log then
    // shows what is still missing.
    auto checking = recomputeParityAfterJoin();
    co_await checking;
}

QCoro::Task<SatelliteBootstrapResult>
SatelliteJoinRun::runOrchestrator(bool wipeBeforeSync, std::shared_ptr<VenquilHubHttpClient> clientArgument) {
    const std::shared_ptr<VenquilHubHttpClient> client = clientArgument;
    PosShellDependencies* deps = _ports.dependencies ? _ports.dependencies() : nullptr;
    MasterdataReconnectResyncService* resync = _ports.resyncService ? _ports.resyncService() : nullptr;
    // Thrown rather than returned as a failure code, so it ends the run in runJoinIntern() and
    // does not set off one of the fallbacks in joinSteps().
    if (!deps || !resync)
        throw std::runtime_error("join: register database or master data resync is gone");
    SatelliteBootstrapInputs inputs;
    // The inputs hold plain pointers: the dependencies and the resync service have to stay alive
    // until the orchestrator has finished.
    inputs.database = &deps->database;
    inputs.resyncService = resync;
    inputs.joinNotifier = _ports.joinNotifier;
    inputs.locationContextHolder = _ports.locationContextHolder;
    inputs.localTenantId = deps->tenantId;
    inputs.parityDiagnostics = _ports.parityDiagnostics ? _ports.parityDiagnostics() : nullptr;
    inputs.hydrator = _ports.hydrator;
    inputs.wipeBeforeSync = wipeBeforeSync;
    inputs.minimumProductCount = 1;
    inputs.minimumUserCount = 1;
    SatelliteBootstrapOrchestrator orchestrator(std::move(inputs));
    auto running = orchestrator.run(*client);
    // Waited for here instead of handing the task on: the orchestrator is a local of this frame
    // and must outlast its run.
    SatelliteBootstrapResult result = co_await running;
    co_return result;
}

// Runs at most three bootstrap passes: at the stored address, at an address found on the LAN, and
// one that wipes first. If the first ends in context_unreachable and the second in
// parity_incomplete, the third wipes and syncs at the found address. Started with wipeBeforeSync
// there are at most two. The last result is logged and not passed on.
QCoro::Task<void> SatelliteJoinRun::joinSteps(bool wipeBeforeSync,
                                              std::shared_ptr<VenquilHubHttpClient> clientArgument) {
    namespace d = satellite_join_run_detail;
    const std::shared_ptr<VenquilHubHttpClient> client = clientArgument;
    const QPointer<QObject> alive(_context.get());

    auto first = runOrchestrator(wipeBeforeSync, client);
    SatelliteBootstrapResult result = co_await guard(_lifetime, first);
    if (!alive)
        co_return;

    // Not at the stored address: look for the hub on the LAN and try once more there.
    std::shared_ptr<VenquilHubHttpClient> found;
    // Other failures do not start a search, since only this code says that the address is the
    // problem. When the search yields nothing, the first result stands.
    if (result.failureCode == d::kContextUnreachable) {
        auto looking = tryLanDiscoveryFallback();
        found = co_await guard(_lifetime, looking);
        if (!alive)
            co_return;
        // A found client has a second effect: the runtime restart is queued at the end, whatever
        // the second pass returned.
        if (found) {
            d::joinRunLog(QStringLiteral("discovery-fallback: herstart bootstrap met gevonden endpoint"));
            auto again = runOrchestrator(wipeBeforeSync, found);
            result = co_await guard(_lifetime, again);
            if (!alive)
                co_return;
        }
    }

    // Critical master data still incomplete: empty the local copy and take everything again, once.
    if (!result.success && result.failureCode == d::kParityIncomplete && !wipeBeforeSync) {
        // Wipe against the hub that was used last; after a successful search the stored address is
        // the one that did not answer.
        const std::shared_ptr<VenquilHubHttpClient> used = found ? found : client;
        d::joinRunLog(QStringLiteral("parity-fallback: auto-wipe+resync op %1 (gap=%2)")
                          .arg(hubEndpointForLog(used->baseUrl()),
                               result.parity ? result.parity->formatCriticalGap() : QStringLiteral("?")));
        auto wiping = runOrchestrator(true, used);
        result = co_await guard(_lifetime, wiping);
        if (!alive)
            co_return;
    }

    // The runtime still points at the old address; it restarts at the saved one after this run.
    if (found && _ports.restartRuntimeSoon)
        QTimer::singleShot(0, _context.get(), [restart = _ports.restartRuntimeSoon] { restart(); });

    d::joinRunLog(QStringLiteral("post-bootstrap: success=%1 applied=%2 failureCode=%3 productCount=%4 "
                                 "userCount=%5")
                      .arg(d::boolText(result.success))
                      .arg(result.appliedEvents)
                      .arg(d::orDash(result.failureCode), d::countOrDash(result.productCount),
                           d::countOrDash(result.userCount)));

    // Read only now, because the orchestrator was given the holder and may have filled it. The
    // copy keeps both calls below on the same ids even if one of them changes the holder. The
    // first port also gets an absent context, the second is called only with a real one.
    const std::optional<HubLocationContext> context = _ports.locationContextHolder->context;
    if (_ports.setAdoptedContext)
        _ports.setAdoptedContext(context);
    // Not waited for, so the join counts as finished while stock may still be on its way. The task
    // starts at once and has run to its first wait before the business ids are adopted.
    [[maybe_unused]] auto stock = takeOverStockFromHub(); // runs on by itself
    if (context && _ports.adoptBusinessIds)
        _ports.adoptBusinessIds(context->tenantId, context->locationId);
}

// The recompute comes before the snapshot is read, so the log shows the new figures. If it fails
// the method stops, because the last snapshot would then be an older one. Without a recompute port
// the last known snapshot is logged.
QCoro::Task<void> SatelliteJoinRun::recomputeParityAfterJoin() {
    const QPointer<QObject> alive(_context.get());
    if (_ports.recomputeParity) {
        auto recomputing = asOutcome(_ports.recomputeParity());
        const TaskOutcome<void> recomputed = co_await guard(_lifetime, recomputing);
        if (!alive)
            co_return;
        if (!recomputed) {
            vlog(QStringLiteral("[4E-runtime] parity diagnostics threw: ") + recomputed.errorMessage());
            co_return;
        }
    }
    const std::optional<MasterdataParitySnapshot> snapshot =
        _ports.lastParitySnapshot ? _ports.lastParitySnapshot() : std::nullopt;
    if (!snapshot)
        co_return;
    vlog(QStringLiteral("[4E-runtime] parity post-bootstrap: ") + snapshot->formatPilotSummary());
    if (!snapshot->isCriticalInSync())
        vlog(QStringLiteral("[4E-runtime] critical-gap: ") + snapshot->formatCriticalGap());
}

// --- the LAN fallback ---

QCoro::Task<std::shared_ptr<VenquilHubHttpClient>> SatelliteJoinRun::tryLanDiscoveryFallback() {
    namespace d = satellite_join_run_detail;
    const QPointer<QObject> alive(_context.get());
    // A running runtime's settings go before those of the settings port; without either, or
    // without dependencies, the outcome is the same as when no hub is found.
    HubNetworkRuntime* runtime = _ports.runtime ? _ports.runtime() : nullptr;
    std::optional<VenquilNetworkSettings> settings;
    if (runtime)
        settings = runtime->settings();
    else if (_ports.settings)
        settings = _ports.settings();
    PosShellDependencies* deps = _ports.dependencies ? _ports.dependencies() : nullptr;
    if (!settings || !deps)
        co_return std::shared_ptr<VenquilHubHttpClient>();

    d::joinRunLog(QStringLiteral("discovery-fallback: LAN-scan starten (opgeslagen endpoint=%1)")
                      .arg(hubEndpointForLog(settings->hubEndpoint.value_or(QString()))));
    // Shown while scanning. If the search fails the state can stay here, and safetyNetTick() acts
    // on it once the UI status is hubConnected.
    _ports.joinNotifier->transitionTo(d::S::emergencyMode, QStringLiteral("Zoeken op netwerk..."),
                                      d::kContextUnreachable);

    // Hubs of another business or location are never reported.
    const HubDiscoveryScope scope = d::joinRunScope(*_ports.locationContextHolder, deps);
    HubLanDiscovery::Options options;
    options.port = _ports.discoveryPort;
    options.scope = scope;
    HubProbeAddressSource addresses = _ports.discoveryAddresses;
    // An empty std::function throws when it is called, so a missing source is replaced by one that
    // returns an empty list.
    if (!addresses)
        addresses = [] { return QStringList(); };
    const auto discovery = std::make_shared<HubLanDiscovery>(addresses, options);
    const SatelliteJoinRunIntervals intervals = _ports.intervals;

    auto scanning = asOutcome(discovery->discoverHubs(intervals.discoveryFast));
    TaskOutcome<std::vector<HubDiscoverResult>> scanned = co_await guard(_lifetime, scanning);
    if (!alive)
        co_return std::shared_ptr<VenquilHubHttpClient>();
    std::vector<HubDiscoverResult> hubs;
    if (scanned)
        hubs = scanned.value();
    // The slow pass follows only a fast pass that worked and found nothing. A fast pass that
    // failed goes straight to the error branch, and one with a result saves the longer wait.
    if (scanned && hubs.empty()) {
        d::joinRunLog(QStringLiteral("discovery-fallback: niets op %1 ms, nog een trage pass (%2 ms)")
                          .arg(intervals.discoveryFast.count())
                          .arg(intervals.discoverySlow.count()));
        auto slow = asOutcome(discovery->discoverHubs(intervals.discoverySlow));
        scanned = co_await guard(_lifetime, slow);
        if (!alive)
            co_return std::shared_ptr<VenquilHubHttpClient>();
        if (scanned)
            hubs = scanned.value();
    }
    // Closed before the outcome is looked at, so a failed scan and a completed one both release
    // it.
    discovery->close();
    // Holds the outcome of the last pass, so a slow pass that fails ends here too.
    if (!scanned) {
        d::joinRunLog(QStringLiteral("discovery-fallback threw: ") + scanned.errorMessage());
        co_return std::shared_ptr<VenquilHubHttpClient>();
    }
    if (hubs.empty()) {
        d::joinRunLog(QStringLiteral("discovery-fallback: geen hub gevonden op LAN (beide passes)"));
        co_return std::shared_ptr<VenquilHubHttpClient>();
    }

    // The paired hub first; a hub is taken only once it proved it is the one this register paired with.
    std::shared_ptr<VenquilHubHttpClient> client;
    HubDiscoverResult chosen;
    // Candidates are tried one at a time and the first proven hub wins; with the paired one in
    // front, the others are asked only if it fails.
    for (const HubDiscoverResult& candidate : d::joinRunCandidates(hubs, settings->pairedHubDeviceId)) {
        std::shared_ptr<VenquilHubHttpClient> probe;
        if (_ports.makeHubClient) {
            probe = _ports.makeHubClient(candidate.baseUrl);
        } else {
            VenquilHubHttpClientOptions clientOptions;
            // The label is read when the client asks for it, not fixed now. The client is handed
            // to the caller, so the dependencies must live as long as it does.
            clientOptions.kassaNaam = [deps] { return deps->deviceLabel; };
            probe = std::make_shared<VenquilHubHttpClient>(candidate.baseUrl, deps->deviceId,
                                                           deps->locationId, deps->tenantId, clientOptions);
        }
        // The port may decline to make a client for an address; the next candidate is then tried.
        if (!probe)
            continue;
        // Needs no outcome wrapper: a request that fails inside comes back as false and not as an
        // exception.
        auto proving = hubProvesIdentity(candidate, probe);
        const bool proven = co_await guard(_lifetime, proving);
        if (!alive)
            co_return std::shared_ptr<VenquilHubHttpClient>();
        if (proven) {
            client = probe;
            chosen = candidate;
            break;
        }
        // Only rejected probes are closed; the accepted one stays open, because joinSteps() runs
        // the next pass through it.
        probe->close();
        d::joinRunLog(QStringLiteral("discovery-fallback: hub op %1 bewees haar identiteit niet — niet "
                                     "overgenomen")
                          .arg(hubEndpointForLog(candidate.baseUrl)));
    }
    if (!client)
        co_return std::shared_ptr<VenquilHubHttpClient>();

    d::joinRunLog(QStringLiteral("discovery-fallback: hub gevonden op %1 (tenantId=%2) — endpoint bijwerken "
                                 "en opslaan")
                      .arg(hubEndpointForLog(chosen.baseUrl), chosen.tenantId));
    // Only the endpoint changes; its time stays as stored.
    const VenquilNetworkSettings moved = settings->copyWith(chosen.baseUrl);
    // Saved before the client is returned, because the restarted runtime goes by the saved
    // address. When saving fails the proven client is closed and dropped, and no second pass
    // follows. Without a save port the client is used all the same.
    if (_ports.saveSettings) {
        auto saving = asOutcome(_ports.saveSettings(moved));
        const TaskOutcome<void> saved = co_await guard(_lifetime, saving);
        if (!alive)
            co_return std::shared_ptr<VenquilHubHttpClient>();
        if (!saved) {
            client->close();
            d::joinRunLog(QStringLiteral("discovery-fallback threw: ") + saved.errorMessage());
            co_return std::shared_ptr<VenquilHubHttpClient>();
        }
    }
    co_return client;
}

// Two stages: first what the health answer claims is compared with the discovery result, the
// pairing and the scope, then a device route has to answer. The second is needed because another
// device on the network could repeat the ids. Failed requests give false.
QCoro::Task<bool> SatelliteJoinRun::hubProvesIdentity(HubDiscoverResult foundArgument,
                                                      std::shared_ptr<VenquilHubHttpClient> probeArgument) {
    namespace d = satellite_join_run_detail;
    const HubDiscoverResult found = foundArgument;
    const std::shared_ptr<VenquilHubHttpClient> probe = probeArgument;
    const QPointer<QObject> alive(_context.get());

    auto asking = asOutcome(probe->health());
    const TaskOutcome<HubHealthRecord> health = co_await guard(_lifetime, asking);
    if (!alive || !health || !health->ok)
        co_return false;
    // May be null after the wait; the scope then rests on the holder's context alone.
    PosShellDependencies* deps = _ports.dependencies ? _ports.dependencies() : nullptr;
    const HubDiscoveryScope scope = d::joinRunScope(*_ports.locationContextHolder, deps);
    HubNetworkRuntime* runtime = _ports.runtime ? _ports.runtime() : nullptr;
    std::optional<QString> paired;
    if (runtime)
        paired = runtime->settings().pairedHubDeviceId;
    else if (_ports.settings && _ports.settings())
        paired = _ports.settings()->pairedHubDeviceId;
    // Empty when no pairing is stored or the id is blank; the comparison with the paired hub is
    // then skipped.
    const QString pairedId = paired.value_or(QString()).trimmed();

    // A missing body is read as an empty object, which leaves the reported device id empty and so
    // fails the test below.
    const Json body = health->body.value_or(Json::object());
    std::optional<QString> version;
    if (body.is_object() && body.contains("protocol") && body["protocol"].is_object())
        version = d::joinRunText(body["protocol"], "version");
    const QString reportedDevice = d::joinRunText(body, "hubDeviceId").value_or(QString());
    const QString reportedTenant = d::joinRunText(body, "tenantId").value_or(QString());
    const QString reportedLocation = d::joinRunText(body, "locationId").value_or(QString());
    // An id this register does not know is not compared, but one it knows must be reported and
    // equal. With tenant T1 and no location, a hub reporting T1 and L9 passes, while one that
    // reports no tenant fails. The device id must also be the one discovery saw at this address.
    const bool announced = VenquilHubProtocolVersion::isCompatibleWith(version) &&
                           !reportedDevice.isEmpty() && reportedDevice == found.hubDeviceId &&
                           (pairedId.isEmpty() || reportedDevice == pairedId) &&
                           (scope.tenantId.isEmpty() || reportedTenant == scope.tenantId) &&
                           (scope.locationId.isEmpty() || reportedLocation == scope.locationId);
    if (!announced)
        co_return false;

    // Only the hub this register paired with knows its device secret and answers a device route.
    auto fetching = asOutcome(probe->fetchLocationContext());
    const TaskOutcome<std::optional<HubLocationContext>> fetched = co_await guard(_lifetime, fetching);
    if (!alive || !fetched || !fetched.value())
        co_return false;
    // Refers into the fetched outcome, which stays in this frame until the return.
    const HubLocationContext& context = *fetched.value();
    // More lenient than the health test: an id left empty in the context is accepted, since the
    // health answer has already given it. One that is filled in must agree.
    co_return (context.hubDeviceId.isEmpty() || context.hubDeviceId == reportedDevice) &&
        (scope.tenantId.isEmpty() || context.tenantId.isEmpty() || context.tenantId == scope.tenantId);
}

// --- stock ---

QCoro::Task<void> SatelliteJoinRun::takeOverStockFromHub() {
    namespace d = satellite_join_run_detail;
    // Nobody waits for this task, so failures of the request and of the take-over end in the log
    // and leave the join state alone.
    const QPointer<QObject> alive(_context.get());
    HubNetworkRuntime* runtime = _ports.runtime ? _ports.runtime() : nullptr;
    PosShellDependencies* deps = _ports.dependencies ? _ports.dependencies() : nullptr;
    if (!runtime || !deps)
        co_return;
    const std::shared_ptr<VenquilHubHttpClient> client = runtime->httpClient();
    if (!client)
        co_return;
    // The stock sender's test, or the runtime's role while no sender is built.
    const bool satellite = deps->voorraadNaarHoofdkassa
                               ? deps->voorraadNaarHoofdkassa->isSatelliet()
                               : runtime->settings().role == VenquilDeviceRole::satellite;
    if (!satellite)
        co_return;

    // Must be taken before the request goes out. It is handed back with the answer to judge
    // whether that is still new; a mark taken after the wait would miss a list that came in
    // meanwhile.
    const std::uint64_t mark = voorraadMerkVoorVragen(*deps);
    auto fetching = asOutcome(client->fetchVoorraadStandEnInstelling());
    const TaskOutcome<std::optional<HubStockRecord>> fetched = co_await guard(_lifetime, fetching);
    if (!alive)
        co_return;
    // A failed request and an empty reply both leave this unset and are logged as not reachable.
    std::optional<HubStockRecord> answer;
    if (fetched)
        answer = fetched.value();
    // Items that are not an array count as 0, so the log does not tell them from an empty list.
    const QString count = answer ? QString::number(answer->items.is_array() ? answer->items.size() : 0)
                                 : QStringLiteral("niet bereikbaar");
    d::joinRunLog(QStringLiteral("voorraad van hoofdkassa: %1 standen").arg(count));
    if (!answer || !_ports.takeOverStock)
        co_return;
    // Read again after the wait: the holder may have gone meanwhile.
    deps = _ports.dependencies ? _ports.dependencies() : nullptr;
    if (!deps)
        co_return;
    // Remembered before the answer is moved. If the items are an array before the check and not
    // after it, the list was dropped as overtaken; the rest of the answer still goes to the
    // take-over.
    const bool listed = answer->items.is_array();
    answer = voorraadAntwoordNogNieuw(*deps, *std::move(answer), mark);
    if (listed && !answer->items.is_array())
        d::joinRunLog(QStringLiteral("voorraad van hoofdkassa ingehaald door een rondgestuurde lijst"));
    auto taking = asOutcome(_ports.takeOverStock(*answer));
    const TaskOutcome<void> taken = co_await guard(_lifetime, taking);
    if (!alive)
        co_return;
    if (!taken)
        d::joinRunLog(QStringLiteral("voorraad overnemen mislukt: ") + taken.errorMessage());
}

// --- after a reconnect ---

QCoro::Task<void> SatelliteJoinRun::maybeResyncAfterReconnect() {
    namespace d = satellite_join_run_detail;
    const QPointer<QObject> alive(_context.get());
    if (_disposed)
        co_return;
    const std::shared_ptr<VenquilHubHttpClient> client = runtimeClient();
    if (!client)
        co_return;
    const d::S state = _ports.joinNotifier->snapshot().state;
    // A light resync is enough where the join had been completed or was degraded earlier.
    // emergencyMode qualifies only if the health bridge set it; when the LAN search set it, the
    // bootstrap has to be done over with runJoin(false).
    const bool light = state == d::S::runtimeReady || state == d::S::degraded ||
                       (state == d::S::emergencyMode && _emergencyFromHealth);
    if (!light) {
        auto joining = runJoin(false);
        co_await joining;
        co_return;
    }
    // Used up before the wait, so it counts for one attempt. If the light resync fails and the
    // state is still emergencyMode, the next call takes the full join.
    _emergencyFromHealth = false;
    // A register that was already ready has nothing to recover, so no restored message is sent for
    // it.
    auto resyncing = asOutcome(lightResync(state != d::S::runtimeReady, client));
    co_await guard(_lifetime, resyncing); // a failed resync leaves the join state as it was
    if (!alive)
        co_return;
}

// Order matters: fetch the changes, load them into memory, check parity, and only then report
// ready. Nothing is wiped and the orchestrator is not used.
QCoro::Task<void> SatelliteJoinRun::lightResync(bool recovering,
                                                std::shared_ptr<VenquilHubHttpClient> clientArgument) {
    namespace d = satellite_join_run_detail;
    const std::shared_ptr<VenquilHubHttpClient> client = clientArgument;
    const QPointer<QObject> alive(_context.get());
    MasterdataReconnectResyncService* resync = _ports.resyncService ? _ports.resyncService() : nullptr;
    PosShellDependencies* deps = _ports.dependencies ? _ports.dependencies() : nullptr;
    if (!resync || !deps)
        co_return;
    // The tenant stays unset when no context is known or its id is empty, instead of passing on an
    // empty string.
    const std::optional<HubLocationContext> context = _ports.locationContextHolder->context;
    std::optional<QString> tenantId;
    if (context && !context->tenantId.isEmpty())
        tenantId = context->tenantId;

    auto resyncing = resync->resync(*client, tenantId);
    // Without an outcome wrapper a failure leaves this method at once, before a count is recorded
    // or the state changes.
    const qint64 applied = co_await guard(_lifetime, resyncing);
    if (!alive)
        co_return;
    SatelliteJoinNotifier& join = *_ports.joinNotifier;
    // Recorded before the parity check, so the count stands even if that check then degrades the
    // join.
    join.recordAppliedEvents(applied);

    AppDatabase& database = deps->database;
    if (_ports.hydrator) {
        // The hydrator is captured by copy, so the database job does not reach back into this
        // object. If it fails, that is logged and the parity check still goes ahead.
        auto hydrating =
            asOutcome(database.run([hydrator = _ports.hydrator](AppDatabase& db) { return hydrator(db); }));
        const TaskOutcome<qint64> hydrated = co_await guard(_lifetime, hydrating);
        if (!alive)
            co_return;
        if (!hydrated)
            d::joinRunLog(QStringLiteral("recovery in-memory-hydrate threw: ") + hydrated.errorMessage());
    }

    MasterdataParityDiagnostics* diagnostics =
        _ports.parityDiagnostics ? _ports.parityDiagnostics() : nullptr;
    // Without diagnostics the check is skipped, and a resync that did not throw is enough to
    // report the connection restored.
    if (diagnostics) {
        auto computing =
            asOutcome(database.run([diagnostics](AppDatabase&) { return diagnostics->compute(); }));
        const TaskOutcome<MasterdataParitySnapshot> computed = co_await guard(_lifetime, computing);
        if (!alive)
            co_return;
        // Unlike a failed hydrate, a failed check ends the method: without figures the join can be
        // called neither ready nor incomplete.
        computed.rethrow();
        const MasterdataParitySnapshot snapshot = computed.value();
        if (_ports.setLastParitySnapshot)
            _ports.setLastParitySnapshot(snapshot);
        d::joinRunLog(QStringLiteral("recovery post-resync: applied=%1 criticalInSync=%2 summary=%3")
                          .arg(applied)
                          .arg(d::boolText(snapshot.isCriticalInSync()), snapshot.formatPilotSummary()));
        // Applies to a register that was ready too: it drops to degraded, from where
        // safetyNetTick() tries again while the hub is connected.
        if (!snapshot.isCriticalInSync()) {
            QStringList missing;
            for (const auto& counts : snapshot.criticalUnsynced())
                missing << counts.entityType;
            // Sorted so that the same gap gives the same log line each time.
            std::sort(missing.begin(), missing.end());
            d::joinRunLog(QStringLiteral("recovery FAIL parity_incomplete missing=[%1] gap=%2 "
                                         "(failureCode=bootstrap.parity_incomplete)")
                              .arg(missing.join(QStringLiteral(", ")), snapshot.formatCriticalGap()));
            join.transitionTo(d::S::degraded,
                              QStringLiteral("Synchronisatie incompleet — opnieuw synchroniseren"),
                              d::kParityIncomplete);
            co_return;
        }
    }
    if (recovering)
        join.transitionTo(d::S::runtimeReady, QStringLiteral("Verbinding hersteld"));
}

// --- safety net ---

void SatelliteJoinRun::scheduleRetry() {
    // Cancelling first means that a second call replaces the timer instead of adding one, and the
    // interval starts over.
    cancelRetry();
    if (_disposed)
        return;
    _retryTimer = new QTimer(_context.get());
    _retryTimer->setInterval(_ports.intervals.retry);
    // _context is the receiver, so deleting it breaks the connection and the lambda cannot run
    // with a dead this. The timer repeats until cancelRetry().
    QObject::connect(_retryTimer, &QTimer::timeout, _context.get(), [this] { safetyNetTick(); });
    _retryTimer->start();
}

void SatelliteJoinRun::cancelRetry() {
    if (!_retryTimer)
        return;
    _retryTimer->stop();
    _retryTimer->deleteLater();
    _retryTimer = nullptr;
}

// Covers what onUiStatusChanged() cannot: a hub that stays connected gives no new status change,
// so a join that failed meanwhile would stay down. Without a UI status port it does nothing.
void SatelliteJoinRun::safetyNetTick() {
    namespace d = satellite_join_run_detail;
    if (_disposed || !satelliteSettings())
        return;
    const d::S state = _ports.joinNotifier->snapshot().state;
    if (state != d::S::emergencyMode && state != d::S::degraded)
        return;
    if (!_ports.uiStatus || _ports.uiStatus() != NetworkUiStatus::hubConnected)
        return;
    d::joinRunLog(
        QStringLiteral("safety-net retry: joinState=%1 ui=hubConnected -> trigger bootstrap recovery")
            .arg(satelliteJoinStateName(state)));
    // Not waited for. If this leads to a full join while one is running, runJoin() attaches to
    // that one.
    [[maybe_unused]] auto recovering = maybeResyncAfterReconnect();
}

// --- health bridge ---

void SatelliteJoinRun::noteRuntimeStart() {
    // After a runtime start the hub has to be seen connected once before a lost connection can
    // degrade the join, so the statuses of starting up do not count as a loss.
    _hubSeenConnected = false;
    cancelDegrade();
}

// Turns connection statuses into join states: a return starts a resync, a loss degrades after a
// delay, and an emergency or protocol mismatch acts at once. States of a join in progress are left
// alone, since the running bootstrap sets those.
void SatelliteJoinRun::onUiStatusChanged(NetworkUiStatus previous, NetworkUiStatus next) {
    namespace d = satellite_join_run_detail;
    if (_disposed || next == previous)
        return;
    if (!satelliteSettings()) {
        cancelDegrade();
        return;
    }
    if (next == NetworkUiStatus::hubConnected)
        _hubSeenConnected = true;
    SatelliteJoinNotifier& join = *_ports.joinNotifier;
    const d::S state = join.snapshot().state;
    switch (next) {
    case NetworkUiStatus::hubConnected: {
        // Lost after it was connected and back before the debounce degraded the join: the join stayed
        // ready, yet what the hub changed meanwhile (a restore and its new master-data epoch included)
        // reaches this register only through a resync.
        const bool backWithinDebounce = state == d::S::runtimeReady && degradePending();
        // Only after backWithinDebounce has been worked out, because cancelling removes the
        // pending timer it asks about.
        cancelDegrade();
        if (state == d::S::degraded || state == d::S::emergencyMode) {
            d::joinRunLog(QStringLiteral("health-bridge: hubConnected from %1 -> trigger bootstrap recovery")
                              .arg(satelliteJoinStateName(state)));
            [[maybe_unused]] auto recovering = maybeResyncAfterReconnect();
        } else if (backWithinDebounce) {
            d::joinRunLog(QStringLiteral("health-bridge: hubConnected again from %1 -> resync")
                              .arg(networkUiStatusName(previous)));
            [[maybe_unused]] auto resyncing = maybeResyncAfterReconnect();
        }
        break;
    }
    case NetworkUiStatus::hubDisconnected:
    case NetworkUiStatus::reconnecting:
    case NetworkUiStatus::staleConnection:
        // A register that is not ready, or has not seen its hub yet, has no working connection to
        // lose.
        if (state == d::S::runtimeReady && _hubSeenConnected)
            scheduleDegrade(next);
        break;
    case NetworkUiStatus::emergencyMode:
    case NetworkUiStatus::protocolMismatch:
        cancelDegrade();
        if (state == d::S::runtimeReady || state == d::S::degraded) {
            // Remembers why the state was entered. After an emergency a light resync will do;
            // after a protocol mismatch the flag is false, so a reconnect runs the full join.
            _emergencyFromHealth = next == NetworkUiStatus::emergencyMode;
            join.transitionTo(d::S::emergencyMode, QStringLiteral("Hoofdkassa is niet bereikbaar"),
                              QStringLiteral("health.") + networkUiStatusName(next));
        }
        break;
    default:
        break;
    }
}

// A new loss restarts the delay: hubDisconnected followed by reconnecting leaves one timer,
// counting from the second status and naming that one in the reason.
void SatelliteJoinRun::scheduleDegrade(NetworkUiStatus status) {
    namespace d = satellite_join_run_detail;
    cancelDegrade();
    if (_disposed)
        return;
    _degradeTimer = new QTimer(_context.get());
    _degradeTimer->setSingleShot(true);
    _degradeTimer->setInterval(_ports.intervals.degrade);
    QObject::connect(_degradeTimer, &QTimer::timeout, _context.get(), [this, status] {
        // Clears the member first, so no degrade counts as pending any more, also when one of the
        // checks below returns early.
        cancelDegrade();
        SatelliteJoinNotifier& join = *_ports.joinNotifier;
        // Both checks look at the situation now, not when the timer was set: the join may have
        // moved on or the hub may be back. Without a UI status port the second is skipped and the
        // join degrades.
        if (join.snapshot().state != d::S::runtimeReady)
            return;
        if (_ports.uiStatus && _ports.uiStatus() == NetworkUiStatus::hubConnected)
            return;
        join.transitionTo(d::S::degraded, QStringLiteral("Hoofdkassa offline — opnieuw verbinden"),
                          QStringLiteral("health.") + networkUiStatusName(status));
    });
    _degradeTimer->start();
}

void SatelliteJoinRun::cancelDegrade() {
    if (!_degradeTimer)
        return;
    _degradeTimer->stop();
    // Deleted later and not at once, because this also runs from the timer's own timeout handler,
    // where the object is still in use.
    _degradeTimer->deleteLater();
    _degradeTimer = nullptr;
}

} // namespace venquil
