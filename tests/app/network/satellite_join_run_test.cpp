/*
 * Drives the join run of an extra register in one process, mostly against a test hub reached over
 * loopback HTTP, and judges it by published join states, recorded port calls and log lines.
 * JoiningSatellite supplies the ports: its lambdas read the fixture's members when called and
 * record what the run asks for, so a test steers a run by changing those members. A test stocks
 * the hub, pairs and starts the runtime, then joins, resyncs or feeds LAN statuses. Timers and
 * replies need the Qt event loop, which the wait helpers pump. The diagnostics log is shared, so
 * tests clear it before the step whose lines they count.
 */
#include "app/network/satellite_join_run.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/masterdata_sync_entries.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/network/join/satellite_join_state.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/masterdata_distribution/masterdata_satellite_fixture.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/printing/print_event_publisher.h"
#include "support/hub_masterdata_seed.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace venquil;

namespace satellite_join_run_test {

using venquil::testing::hubSeedPriceChange;
using venquil::testing::hubSeedProductChange;
using venquil::testing::hubSeedUserChange;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::MasterdataSatellite;
using venquil::testing::putChangesOnHub;
using venquil::testing::runToEnd;
using S = SatelliteJoinState;

const QDateTime kChangedAt = venquil::testing::kHubSeedChangedAt;

// Pumps the Qt event loop in passes of at most 10 ms until the condition holds or the time is up.
// The condition is evaluated once more after the loop, so one that came true in the last pass
// still counts. It runs many times, so it must be cheap and free of side effects.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Waits on a condition that never holds, so the event loop runs for the full time. Tests use it to
// show that something does not happen, which only means something when the time exceeds the timer
// concerned.
void spin(int ms) {
    waitUntil([] { return false; }, ms);
}

// Listening on port 0 lets the system choose a free port. The socket is closed before the return,
// so a connection to that port finds no listener; nothing keeps the port reserved afterwards.
quint16 unusedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Gives the address in the exact form that the saved settings and the log lines are compared with,
// so there is no trailing slash.
QString hubUrl(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Counts by prefix because the rest of such a line varies with the run. The number covers whatever
// the log has kept since the last clearForTests, so an expected count of 0 or 1 needs a clear just
// before the step.
int joinLinesStartingWith(const QString& prefix) {
    const auto entries = PilotDiag::recent();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const PilotDiagEntry& e) {
        return e.channel == QLatin1String("join") && e.message.startsWith(prefix);
    }));
}

// Compares the whole message, so a changed count, failure code or dash anywhere in the line makes
// it fail.
bool joinLogged(const QString& line) {
    const auto entries = PilotDiag::recent();
    return std::any_of(entries.begin(), entries.end(), [&](const PilotDiagEntry& e) {
        return e.channel == QLatin1String("join") && e.message == line;
    });
}

// Ignores the channel, unlike joinLogged; it serves the lines that begin with [4E-runtime].
bool anyLogged(const QString& line) {
    const auto entries = PilotDiag::recent();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const PilotDiagEntry& e) { return e.message == line; });
}

// Uses the id for the second argument too, so a test needs to name a product once. Tests that add
// a product after the first join pass a time one hour past the default.
MasterdataChangeEvent productChange(const QString& id, const QDateTime& at = kChangedAt) {
    return hubSeedProductChange(id, id, true, at);
}

// Two products with prices and one user.
void stockTheHub(HubTestServer& hub) {
    // These five changes are the applied=5 that a first join logs. The two prices are the 2 in the
    // gap product_price=1/2, which appears when the price of p-thee is lost. Adding a change here
    // shifts those expected lines.
    putChangesOnHub(
        hub, {productChange(QStringLiteral("p-koffie")), hubSeedPriceChange(QStringLiteral("p-koffie"), 280),
              productChange(QStringLiteral("p-thee")), hubSeedPriceChange(QStringLiteral("p-thee"), 250),
              hubSeedUserChange(QStringLiteral("u-anna"))});
}

// An extra register "sat-1" of tenant-1 / loc-1 with its own database, the LAN runtime in the satellite role
// and the join run wired as the runtime holder wires it, its sinks recorded.
struct JoiningSatellite {
    // Builds everything except the runtime and the join run. Those come later, because a test must
    // first choose the endpoint, the secret and the discovery port.
    JoiningSatellite() : deps(satellite.db.database(), printEvents), notifier(clock) {
        // Shares the database, distribution and registry of the satellite fixture, so a light
        // resync and a full join work on the same tables.
        resync = std::make_unique<MasterdataReconnectResyncService>(
            satellite.db.database(), *satellite.distribution, MasterdataJoinApplyParts{&satellite.registry});
        deps.tenantId = QStringLiteral("tenant-1");
        deps.locationId = QStringLiteral("loc-1");
        deps.deviceId = QStringLiteral("sat-1");
        deps.deviceLabel = QStringLiteral("Kassa 2");
        // The fixture holds the only copy of the settings: the settings port hands them out,
        // saveSettings replaces them, and startRuntime writes the endpoint into them. A changed
        // role or endpoint is therefore seen at the next read.
        settings = VenquilNetworkSettings::defaultsForDevice(deps.deviceId, clock);
        settings->role = VenquilDeviceRole::satellite;
        settings->networkEnabled = true;
        settings->pairedHubDeviceId = QStringLiteral("hub-main");
        // Keeps each published snapshot, not just the last, so passedThrough can find a state that
        // was already replaced when the run ended.
        notifier.addListener([this](const SatelliteJoinSnapshot& snapshot) { seen.push_back(snapshot); });

        SatelliteJoinRunPorts ports;
        // Gives null until startRuntime has run and again after the destructor's reset. The health
        // bridge cases work without any runtime.
        ports.runtime = [this] { return runtime.get(); };
        ports.dependencies = [this] { return &deps; };
        ports.settings = [this] { return settings; };
        // Records the settings and also puts them into force, so a second run inside the same join
        // reads the endpoint that the first one found.
        ports.saveSettings = [this](VenquilNetworkSettings next) -> QCoro::Task<void> {
            saved.push_back(next);
            settings = next;
            co_return;
        };
        ports.joinNotifier = &notifier;
        ports.locationContextHolder = &contextHolder;
        ports.setAdoptedContext = [this](std::optional<HubLocationContext> context) {
            adopted.push_back(std::move(context));
        };
        ports.uiStatus = [this] { return ui; };
        ports.resyncService = [this] { return resync.get(); };
        ports.parityDiagnostics = [this] { return &parity; };
        ports.hydrator = [this](AppDatabase& d) {
            // A price row lost after it was applied: the changelog knows it, the table does not.
            if (lossyHydrations > 0) {
                // Each hydration uses up one loss. With 1, the first run misses the price and the
                // retry keeps it; with 99, the retry misses it as well.
                --lossyHydrations;
                d.connection().execute("DELETE FROM product_prices WHERE id = 'p-thee-prijs'");
            }
            return qint64{0};
        };
        // Computes parity through the database's own run and stores the result where the
        // lastParitySnapshot port reads it. The tests look at the same member after a run.
        ports.recomputeParity = [this]() -> QCoro::Task<void> {
            auto computing = satellite.db.database().run([this](AppDatabase&) { return parity.compute(); });
            lastParity = co_await computing;
        };
        ports.lastParitySnapshot = [this] { return lastParity; };
        ports.setLastParitySnapshot = [this](const MasterdataParitySnapshot& s) { lastParity = s; };
        // Only counts the request; the runtime keeps running as it was. Tests can thus tell a
        // requested restart from none without a second start interfering.
        ports.restartRuntimeSoon = [this] { ++restartRequests; };
        ports.takeOverStock = [this](HubStockRecord record) -> QCoro::Task<void> {
            stockTaken.push_back(record);
            co_return;
        };
        // Builds a client for whatever address the run passes, which may be the stored endpoint or
        // one found by the scan. The secret is given as a callback on the member, so one obtained
        // by pairing after this constructor is used.
        ports.makeHubClient = [this](const QString& baseUrl) {
            VenquilHubHttpClientOptions options;
            options.deviceSecret = [this] { return std::optional<QString>(secret); };
            options.timeoutOverride = std::chrono::seconds(3);
            return std::make_shared<VenquilHubHttpClient>(baseUrl, deps.deviceId, deps.locationId,
                                                          deps.tenantId, options);
        };
        ports.discoveryAddresses = [this] { return discoveryHosts; };
        ports.discoveryPort = 0;
        // The waits in the tests are tuned to these two values. A pause of 30 ms stays below the
        // 100 ms debounce, 300 ms is well past it, and 200 ms leaves room for several retry ticks
        // of 40 ms. Change them together.
        ports.intervals.degrade = std::chrono::milliseconds(100);
        ports.intervals.retry = std::chrono::milliseconds(40);
        // Kept as a template because the run is built on first use, when the discovery port is
        // known.
        portsTemplate = ports;
    }

    // Disposes the run before the runtime, since the run reaches the runtime through a plain
    // pointer from its port. The other way round, the run could still be active while that
    // pointer's target is being torn down.
    ~JoiningSatellite() {
        if (run)
            run->dispose();
        if (runtime) {
            runtime->dispose();
            runtime.reset();
        }
    }

    // Builds the join run (after the test set what the ports read at construction).
    SatelliteJoinRun& joinRun() {
        // The discovery port is a plain value copied here, unlike the ports that are callbacks. It
        // must be set before the first call of joinRun, and so before join, feed or
        // resyncAfterReconnect; a later change has no effect.
        if (!run) {
            SatelliteJoinRunPorts ports = portsTemplate;
            ports.discoveryPort = discoveryPort;
            run = std::make_unique<SatelliteJoinRun>(ports);
        }
        return *run;
    }

    // Pairs with the hub and starts the runtime at `endpoint` (the hub's own address by default).
    void pairAndStart(HubTestServer& hub, std::optional<QString> endpoint = std::nullopt) {
        // Pairing always happens with the given hub, even when another endpoint is passed. That
        // makes a register that is known to the hub but starts at a wrong address.
        const HubTestDevice device = hub.pairDevice(deps.deviceId);
        secret = device.secret;
        startRuntime(endpoint.value_or(hubUrl(hub.port())));
    }

    // Can be called without pairing, and then runs with the initial secret. It stores the endpoint
    // first because the inputs below take a copy of the settings.
    void startRuntime(const QString& endpoint) {
        settings->hubEndpoint = endpoint;
        HubNetworkRuntimeInputs in;
        in.deviceId = deps.deviceId;
        in.tenantId = deps.tenantId;
        in.locationId = deps.locationId;
        in.settings = *settings;
        in.clock = &clock;
        in.deviceSecret = [this] { return std::optional<QString>(secret); };
        // The runtime itself gets no addresses to scan, so finding a hub elsewhere on the LAN is
        // left to the join run under test.
        in.discoveryAddresses = [] { return QStringList(); };
        // Intervals of an hour keep the periodic health check, recovery probe and watchdog from
        // firing within a test, where they would mix their own status changes with the ones a test
        // feeds.
        in.healthPolicy.checkInterval = std::chrono::hours(1);
        in.intervals.recoveryProbe = std::chrono::hours(1);
        in.intervals.watchdogCheck = std::chrono::hours(1);
        in.intervals.firstHealthBound = std::chrono::seconds(3);
        in.hubCallTimeout = std::chrono::milliseconds(1500);
        in.sseOptions.backoffForAttempt = [](int) { return 20; };
        in.sseOptions.minReconnectGap = std::chrono::milliseconds(0);
        in.log = [](const QString&) {};
        runtime = std::make_unique<HubNetworkRuntime>(std::move(in));
        const TaskOutcome<void> started = runToEnd(runtime->start());
        // ASSERT_TRUE returns from this helper only. The calling test goes on after a failed
        // start, so its later failures can follow from this one.
        ASSERT_TRUE(started.ok()) << started.errorMessage().toStdString();
    }

    // Runs the event loop until the join has ended, including a retry or a second run with a found
    // endpoint. Work the run leaves behind, such as the stock take-over or a restart request, may
    // still be pending on return.
    void join(bool wipe = false) {
        const TaskOutcome<void> ran = runToEnd(joinRun().runJoin(wipe));
        ASSERT_TRUE(ran.ok()) << ran.errorMessage().toStdString();
    }

    // Leaves the choice between a light resync and a full join to the run, which decides from the
    // current join state. The tests read the choice from the log lines.
    void resyncAfterReconnect() {
        const TaskOutcome<void> ran = runToEnd(joinRun().maybeResyncAfterReconnect());
        ASSERT_TRUE(ran.ok()) << ran.errorMessage().toStdString();
    }

    // Walks the LAN status through `statuses`, telling the health bridge of each change.
    void feed(std::initializer_list<NetworkUiStatus> statuses) {
        // The status is stored before the bridge is told, so a port call from inside
        // onUiStatusChanged already sees the new one. This loop does not pump events between
        // statuses, so a list such as hubConnected, reconnecting, hubConnected leaves the debounce
        // timer no turn in between.
        for (const NetworkUiStatus next : statuses) {
            const NetworkUiStatus previous = ui;
            ui = next;
            joinRun().onUiStatusChanged(previous, next);
        }
    }

    const SatelliteJoinSnapshot& snapshot() const { return notifier.snapshot(); }
    // Needs state and detail in the same snapshot; two snapshots that each match one of them do
    // not count.
    bool passedThrough(S state, const QString& detail) const {
        return std::any_of(seen.begin(), seen.end(), [&](const SatelliteJoinSnapshot& s) {
            return s.state == state && s.detail == detail;
        });
    }

    // The declaration order matters, because members are built from top to bottom: deps needs
    // satellite and printEvents, notifier needs clock, and parity needs satellite. Moving one
    // above what it uses would hand out a reference to an object not yet built.
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)};
    MasterdataSatellite satellite;
    std::unique_ptr<MasterdataReconnectResyncService> resync;
    PrintEventPublisher printEvents;
    PosShellDependencies deps;
    SatelliteJoinNotifier notifier;
    SatelliteLocationContextHolder contextHolder;
    MasterdataParityDiagnostics parity{satellite.db.database()};
    std::optional<MasterdataParitySnapshot> lastParity;
    std::optional<VenquilNetworkSettings> settings;
    std::vector<VenquilNetworkSettings> saved;
    std::vector<std::optional<HubLocationContext>> adopted;
    std::vector<HubStockRecord> stockTaken;
    std::vector<SatelliteJoinSnapshot> seen;
    NetworkUiStatus ui = NetworkUiStatus::disabled;
    QStringList discoveryHosts;
    quint16 discoveryPort = 0;
    int lossyHydrations = 0;
    int restartRequests = 0;
    // Stays in use when a test calls startRuntime without pairing; pairAndStart replaces it with
    // the secret the hub gave.
    QString secret = QStringLiteral("geen-geheim");
    std::unique_ptr<HubNetworkRuntime> runtime;
    std::unique_ptr<SatelliteJoinRun> run;
    SatelliteJoinRunPorts portsTemplate;
};

// --- the join run ---

TEST(SatelliteJoinRun, OneRunAtATimeAndItsOutcomeIsPublished) {
    HubTestServer hub;
    stockTheHub(hub);
    // One item and a false flag, which come back below as one stock record with a single item,
    // tochVerkopen set to false and the log line with 1 standen.
    hub.server().context().hooks().voorraadStand = []() -> QCoro::Task<Json> {
        co_return Json{{"items", Json::array({Json{{"productId", "p-koffie"}, {"aantal", 4}}})},
                       {"uitverkochtTochVerkopen", false}};
    };
    JoiningSatellite sat;
    sat.pairAndStart(hub);
    PilotDiag::clearForTests();

    // The second call joins the first run; its wipe is ignored.
    auto first = sat.joinRun().runJoin(false);
    // Holds right after the call, before the event loop has run, so a second caller in the same
    // turn already finds the run to join.
    EXPECT_TRUE(sat.joinRun().joinInFlight());
    auto second = sat.joinRun().runJoin(true);
    // Awaits the second call first. Once it ends, the shared run is over, although the first task
    // has not been looked at yet.
    ASSERT_TRUE(runToEnd(std::move(second)).ok());
    EXPECT_FALSE(sat.joinRun().joinInFlight());
    ASSERT_TRUE(runToEnd(std::move(first)).ok());

    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("run() start:")), 1);
    EXPECT_EQ(sat.snapshot().state, S::runtimeReady);
    EXPECT_EQ(sat.snapshot().detail, "Verbonden met Centrum");
    // Shows that the true passed by the second call did not reach the run that was already going.
    EXPECT_FALSE(sat.snapshot().wipedBeforeSync);
    EXPECT_TRUE(joinLogged(
        QStringLiteral("post-bootstrap: success=true applied=5 failureCode=- productCount=1 userCount=1")));
    ASSERT_EQ(sat.adopted.size(), 1u);
    ASSERT_TRUE(sat.adopted[0]);
    EXPECT_EQ(sat.adopted[0]->tenantId, "tenant-1");
    EXPECT_EQ(sat.adopted[0]->locationId, "loc-1");
    ASSERT_TRUE(sat.lastParity);
    EXPECT_TRUE(sat.lastParity->isCriticalInSync());
    EXPECT_TRUE(anyLogged(QStringLiteral("[4E-runtime] parity post-bootstrap: ") +
                          sat.lastParity->formatPilotSummary()));

    // The stock take-over runs on after the run.
    ASSERT_TRUE(waitUntil([&] { return !sat.stockTaken.empty(); }));
    EXPECT_TRUE(joinLogged(QStringLiteral("voorraad van hoofdkassa: 1 standen")));
    EXPECT_EQ(sat.stockTaken[0].items.size(), 1u);
    EXPECT_EQ(sat.stockTaken[0].tochVerkopen, std::optional<bool>(false));
    // The stored endpoint answered, so there was no scan and nothing to save. The short spin below
    // gives a restart request that was queued the chance to show up.
    EXPECT_TRUE(sat.saved.empty());
    spin(20);
    EXPECT_EQ(sat.restartRequests, 0);

    // A later call starts a new run.
    PilotDiag::clearForTests();
    sat.join();
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("run() start:")), 1);
}

// Pairs with the hub but starts at an address where nothing listens. One join then makes two runs:
// the first fails and scans, the second uses the found endpoint.
TEST(SatelliteJoinRun, HubFoundElsewhereOnTheLanIsSavedJoinedAndTheRuntimeRestarted) {
    HubTestServer hub;
    stockTheHub(hub);
    JoiningSatellite sat;
    const QString stored = QStringLiteral("http://127.0.0.2:%1").arg(unusedPort());
    sat.pairAndStart(hub, stored);
    const QDateTime storedAt = sat.settings->updatedAt;
    // Nobody on the first host; the hub on the second.
    sat.discoveryHosts = {QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.1")};
    // Must come before the join, which builds the run and copies the port.
    sat.discoveryPort = hub.port();
    PilotDiag::clearForTests();

    sat.join();

    EXPECT_TRUE(joinLogged(
        QStringLiteral("discovery-fallback: LAN-scan starten (opgeslagen endpoint=%1)").arg(stored)));
    EXPECT_TRUE(sat.passedThrough(S::emergencyMode, QStringLiteral("Zoeken op netwerk...")));
    EXPECT_TRUE(
        joinLogged(QStringLiteral("discovery-fallback: hub gevonden op %1 (tenantId=tenant-1) — endpoint "
                                  "bijwerken en opslaan")
                       .arg(hubUrl(hub.port()))));
    EXPECT_TRUE(joinLogged(QStringLiteral("discovery-fallback: herstart bootstrap met gevonden endpoint")));
    ASSERT_EQ(sat.saved.size(), 1u);
    EXPECT_EQ(sat.saved[0].hubEndpoint, hubUrl(hub.port()));
    // Saving a found hub replaces the endpoint and leaves the time, the pairing and the role as
    // they were.
    EXPECT_EQ(sat.saved[0].updatedAt, storedAt);
    EXPECT_EQ(sat.saved[0].pairedHubDeviceId, "hub-main");
    EXPECT_EQ(sat.saved[0].role, VenquilDeviceRole::satellite);
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("run() start:")), 2);
    EXPECT_EQ(sat.snapshot().state, S::runtimeReady);
    EXPECT_FALSE(sat.snapshot().failureCode);
    // Waits, because the request may come only after the join task has ended.
    EXPECT_TRUE(waitUntil([&] { return sat.restartRequests == 1; }));
}

// Takes the scan through its three refusals: no answer, an answer for another tenant, and a hub of
// the right location that this register never paired with. In each case nothing may be saved and
// no second run may start.
TEST(SatelliteJoinRun, NoTrustedHubOnTheLanLeavesTheRegisterInEmergency) {
    struct Case {
        const char* name;
        // Builds the hub that answers the scan (none: nothing answers).
        std::function<std::unique_ptr<HubTestServer>()> answering;
        QStringList expectedLines;
    };
    // Marks the expected lines that contain the port. The port is known only once the case's hub
    // is running, so it is filled in at the check, and lines without the marker are compared as
    // they are.
    const QString portText = QStringLiteral("%1");
    const std::vector<Case> cases{
        {"nothing answers",
         [] { return std::unique_ptr<HubTestServer>(); },
         {QStringLiteral("discovery-fallback: niets op 300 ms, nog een trage pass (900 ms)"),
          QStringLiteral("discovery-fallback: geen hub gevonden op LAN (beide passes)")}},
        {"a hub of another business",
         [] {
             HubTestServer::Config config;
             config.tenantId = QStringLiteral("tenant-2");
             return std::make_unique<HubTestServer>(config);
         },
         {QStringLiteral("discovery-fallback: geen hub gevonden op LAN (beide passes)")}},
        {"this location's hub that never paired this register",
         [] { return std::make_unique<HubTestServer>(); },
         {QStringLiteral("discovery-fallback: hub op http://127.0.0.1:%1 bewees haar identiteit niet — niet "
                         "overgenomen")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<HubTestServer> hub = c.answering();
        JoiningSatellite sat;
        // Starts without pairing, which is what makes the hub in the last case unable to prove
        // itself to this register.
        sat.startRuntime(QStringLiteral("http://127.0.0.2:%1").arg(unusedPort()));
        sat.discoveryHosts = {QStringLiteral("127.0.0.1")};
        // With no hub in the case, the scan goes to a port without a listener, so that the first
        // pass and the slower one both come up empty.
        sat.discoveryPort = hub ? hub->port() : unusedPort();
        PilotDiag::clearForTests();

        sat.join();

        for (const QString& line : c.expectedLines)
            EXPECT_TRUE(joinLogged(line.contains(portText) ? line.arg(sat.discoveryPort) : line))
                << line.toStdString();
        EXPECT_EQ(sat.snapshot().state, S::emergencyMode);
        EXPECT_EQ(sat.snapshot().failureCode, "bootstrap.context_unreachable");
        EXPECT_EQ(joinLinesStartingWith(QStringLiteral("run() start:")), 1);
        EXPECT_TRUE(sat.saved.empty());
        EXPECT_TRUE(joinLogged(
            QStringLiteral("post-bootstrap: success=false applied=0 "
                           "failureCode=bootstrap.context_unreachable productCount=- userCount=-")));
        spin(20);
        EXPECT_EQ(sat.restartRequests, 0);
    }
}

// A gap in critical data earns one retry, and that retry wipes. A run that already wiped has
// nothing stronger left, so it ends degraded at once; this bounds a join at two runs in these
// cases.
TEST(SatelliteJoinRun, IncompleteCriticalDataIsRetriedOnceWithAWipe) {
    struct Case {
        const char* name;
        bool wipe;
        int lossyHydrations;
        int runs;
        S state;
        std::optional<QString> failureCode;
    };
    const std::vector<Case> cases{
        {"repaired by the wiping retry", false, 1, 2, S::runtimeReady, std::nullopt},
        {"still incomplete: retried only once", false, 99, 2, S::degraded,
         QStringLiteral("bootstrap.parity_incomplete")},
        {"a wiping run is not retried", true, 99, 1, S::degraded,
         QStringLiteral("bootstrap.parity_incomplete")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HubTestServer hub;
        stockTheHub(hub);
        JoiningSatellite sat;
        // Read by the hydrator port during each run, so it has to be set before the join.
        sat.lossyHydrations = c.lossyHydrations;
        sat.pairAndStart(hub);
        PilotDiag::clearForTests();

        sat.join(c.wipe);

        EXPECT_EQ(joinLinesStartingWith(QStringLiteral("run() start:")), c.runs);
        EXPECT_EQ(joinLinesStartingWith(QStringLiteral("parity-fallback:")), c.wipe ? 0 : 1);
        if (!c.wipe) {
            EXPECT_TRUE(
                joinLogged(QStringLiteral("parity-fallback: auto-wipe+resync op %1 (gap=product_price=1/2)")
                               .arg(hubUrl(hub.port()))));
        }
        EXPECT_EQ(sat.snapshot().state, c.state);
        EXPECT_EQ(sat.snapshot().failureCode, c.failureCode);
        // True in all three cases: either the retry wiped or the caller asked for it.
        EXPECT_TRUE(sat.snapshot().wipedBeforeSync);
        if (c.failureCode) {
            EXPECT_TRUE(anyLogged(QStringLiteral("[4E-runtime] critical-gap: product_price=1/2")));
        }
        EXPECT_EQ(sat.saved.size(), 0u);
    }
}

// --- after a reconnect ---

TEST(SatelliteJoinRun, HealthEmergencyResyncsLightlyAndProtocolMismatchRejoinsFully) {
    // Follows one register through three reconnects: a light resync after an emergency, a light
    // resync that finds a gap, and a full join after a protocol mismatch.
    HubTestServer hub;
    stockTheHub(hub);
    JoiningSatellite sat;
    sat.pairAndStart(hub);
    sat.join();
    ASSERT_EQ(sat.snapshot().state, S::runtimeReady);
    sat.feed({NetworkUiStatus::hubConnected});

    // The hub is gone for the LAN status: emergency, and back with one new product.
    sat.feed({NetworkUiStatus::emergencyMode});
    EXPECT_EQ(sat.snapshot().state, S::emergencyMode);
    EXPECT_EQ(sat.snapshot().detail, "Hoofdkassa is niet bereikbaar");
    EXPECT_EQ(sat.snapshot().failureCode, "health.emergencyMode");
    // The only change since the join, hence applied=1 below. Had the resync fetched everything
    // again, the count would be higher.
    putChangesOnHub(hub, {productChange(QStringLiteral("p-cola"), kChangedAt.addSecs(3600))});
    PilotDiag::clearForTests();
    sat.resyncAfterReconnect();
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("run() start:")), 0);
    EXPECT_EQ(
        joinLinesStartingWith(QStringLiteral("recovery post-resync: applied=1 criticalInSync=true summary=")),
        1);
    EXPECT_EQ(sat.snapshot().state, S::runtimeReady);
    EXPECT_EQ(sat.snapshot().detail, "Verbinding hersteld");
    ASSERT_TRUE(sat.lastParity);
    EXPECT_TRUE(sat.lastParity->isCriticalInSync());

    // A ready register resyncs lightly; a gap it finds then degrades it.
    sat.lossyHydrations = 1;
    PilotDiag::clearForTests();
    sat.resyncAfterReconnect();
    EXPECT_TRUE(
        joinLogged(QStringLiteral("recovery FAIL parity_incomplete missing=[product_price] "
                                  "gap=product_price=1/2 (failureCode=bootstrap.parity_incomplete)")));
    EXPECT_EQ(sat.snapshot().state, S::degraded);
    EXPECT_EQ(sat.snapshot().failureCode, "bootstrap.parity_incomplete");

    // Protocol mismatch: emergency, and the next reconnect runs a full join (which mends the gap).
    sat.feed({NetworkUiStatus::protocolMismatch});
    EXPECT_EQ(sat.snapshot().state, S::emergencyMode);
    EXPECT_EQ(sat.snapshot().failureCode, "health.protocolMismatch");
    PilotDiag::clearForTests();
    sat.resyncAfterReconnect();
    // The prefix includes the state the run started from, so a run entered from degraded would not
    // be counted here.
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("run() start: enteringFrom=emergencyMode")), 1);
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("recovery post-resync:")), 0);
    EXPECT_EQ(sat.snapshot().state, S::runtimeReady);
    EXPECT_EQ(sat.snapshot().detail, "Verbonden met Centrum");
}

// Covers the two ways back from degraded: the retry tick, and the health bridge on a status
// change.
TEST(SatelliteJoinRun, SafetyNetRecoversOnlyWhileTheHubIsConnected) {
    HubTestServer hub;
    stockTheHub(hub);
    JoiningSatellite sat;
    sat.pairAndStart(hub);
    sat.join();
    sat.notifier.transitionTo(S::degraded, QStringLiteral("Hoofdkassa offline — opnieuw verbinden"),
                              QStringLiteral("health.reconnecting"));
    // Set directly instead of through feed, so the health bridge hears nothing and only the retry
    // tick can bring the register back.
    sat.ui = NetworkUiStatus::reconnecting;
    PilotDiag::clearForTests();

    sat.joinRun().scheduleRetry();
    // Several retry intervals pass while the hub is not connected; a tick in that time must
    // neither log nor recover.
    spin(200);
    EXPECT_EQ(sat.snapshot().state, S::degraded);
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("safety-net retry:")), 0);

    sat.ui = NetworkUiStatus::hubConnected;
    ASSERT_TRUE(waitUntil([&] { return sat.snapshot().state == S::runtimeReady; }));
    EXPECT_TRUE(joinLogged(QStringLiteral(
        "safety-net retry: joinState=degraded ui=hubConnected -> trigger bootstrap recovery")));
    EXPECT_EQ(sat.snapshot().detail, "Verbinding hersteld");

    sat.joinRun().cancelRetry();
    EXPECT_FALSE(sat.joinRun().retryScheduled());
    // A resync that a tick started before the cancel still ends: wait for every one of them.
    ASSERT_TRUE(waitUntil([&] {
        return joinLinesStartingWith(QStringLiteral("recovery post-resync")) ==
               joinLinesStartingWith(QStringLiteral("safety-net retry:"));
    }));
    // Degraded again with the hub connected, which a live tick would repair within the 200 ms
    // below. Staying degraded shows that the cancel holds.
    sat.notifier.transitionTo(S::degraded);
    spin(200);
    EXPECT_EQ(sat.snapshot().state, S::degraded);

    // The health bridge recovers the same way as soon as the hub is connected again.
    sat.ui = NetworkUiStatus::reconnecting;
    PilotDiag::clearForTests();
    sat.feed({NetworkUiStatus::hubConnected});
    EXPECT_TRUE(joinLogged(
        QStringLiteral("health-bridge: hubConnected from degraded -> trigger bootstrap recovery")));
    EXPECT_TRUE(waitUntil([&] { return sat.snapshot().state == S::runtimeReady; }));
}

// --- the health bridge ---

TEST(SatelliteJoinRun, HealthBridgeDegradesOnlyAfterALastingOutage) {
    using U = NetworkUiStatus;
    struct Case {
        const char* name;
        VenquilDeviceRole role;
        std::function<void(JoiningSatellite&)> steps;
        S state;
        std::optional<QString> failureCode;
    };
    const std::vector<Case> cases{
        {"short outage", VenquilDeviceRole::satellite,
         [](JoiningSatellite& s) {
             s.feed({U::hubConnected, U::reconnecting});
             // Shorter than the 100 ms debounce, so the hub is back while the degrade is still
             // pending.
             spin(30);
             s.feed({U::hubConnected});
         },
         S::runtimeReady, std::nullopt},
        {"lasting outage after the hub was connected", VenquilDeviceRole::satellite,
         [](JoiningSatellite& s) {
             s.feed({U::hubConnected, U::reconnecting});
         },
         S::degraded, QStringLiteral("health.reconnecting")},
        {"stale stream after the hub was connected", VenquilDeviceRole::satellite,
         [](JoiningSatellite& s) {
             s.feed({U::hubConnected, U::staleConnection});
         },
         S::degraded, QStringLiteral("health.staleConnection")},
        {"reconnecting right after a start", VenquilDeviceRole::satellite,
         [](JoiningSatellite& s) {
             s.feed({U::hubConnected});
             // After a start, the earlier connection no longer counts, so reconnecting is taken as
             // part of starting up and not as an outage.
             s.joinRun().noteRuntimeStart();
             s.feed({U::reconnecting});
         },
         S::runtimeReady, std::nullopt},
        {"a start cancels a pending degrade", VenquilDeviceRole::satellite,
         [](JoiningSatellite& s) {
             s.feed({U::hubConnected, U::reconnecting});
             s.joinRun().noteRuntimeStart();
         },
         S::runtimeReady, std::nullopt},
        {"an emergency status cancels a pending degrade", VenquilDeviceRole::satellite,
         [](JoiningSatellite& s) {
             // The emergency takes effect at once. A degrade left pending would overwrite it 100
             // ms later, which the long spin after the steps would reveal.
             s.feed({U::hubConnected, U::reconnecting, U::emergencyMode});
         },
         S::emergencyMode, QStringLiteral("health.emergencyMode")},
        {"the hub role never moves the join state", VenquilDeviceRole::hub,
         [](JoiningSatellite& s) {
             s.feed({U::hubConnected, U::reconnecting, U::protocolMismatch, U::emergencyMode,
                     U::hubDisconnected});
         },
         S::runtimeReady, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoiningSatellite sat;
        // Set before the steps, because the bridge reads the role through the settings port.
        sat.settings->role = c.role;
        sat.notifier.transitionTo(S::runtimeReady, QStringLiteral("Verbonden met Centrum"));
        c.steps(sat);
        spin(300); // three times the degrade debounce
        EXPECT_EQ(sat.snapshot().state, c.state);
        EXPECT_EQ(sat.snapshot().failureCode, c.failureCode);
        EXPECT_FALSE(sat.joinRun().degradePending());
        if (c.state == S::degraded) {
            EXPECT_EQ(sat.snapshot().detail, "Hoofdkassa offline — opnieuw verbinden");
        }
    }
}

// Back before the degrade debounce ended (a main register that restarted at once, after a restore): the join
// stays ready and still resyncs, so what changed on the hub meanwhile reaches the register. The first
// connection after a start leaves that to the join run.
TEST(SatelliteJoinRun, AHubBackBeforeTheDebounceEndedIsResyncedFromTheReadyState) {
    HubTestServer hub;
    stockTheHub(hub);
    JoiningSatellite sat;
    sat.pairAndStart(hub);
    sat.join();
    ASSERT_EQ(sat.snapshot().state, S::runtimeReady);
    // Tells the bridge that the hub was connected once since the start; without it the return
    // below would count as the first connection and start no resync.
    sat.feed({NetworkUiStatus::hubConnected});

    putChangesOnHub(hub, {productChange(QStringLiteral("p-cola"), kChangedAt.addSecs(3600))});
    PilotDiag::clearForTests();
    sat.feed({NetworkUiStatus::reconnecting, NetworkUiStatus::hubConnected});
    EXPECT_TRUE(joinLogged(QStringLiteral("health-bridge: hubConnected again from reconnecting -> resync")));
    ASSERT_TRUE(waitUntil([] {
        return joinLinesStartingWith(QStringLiteral("recovery post-resync: applied=1 criticalInSync=true")) ==
               1;
    }));
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("run() start:")), 0);
    EXPECT_EQ(sat.snapshot().state, S::runtimeReady);
    // Still the text of the join, not the one for a recovered connection: the resync ran without
    // moving the join state.
    EXPECT_EQ(sat.snapshot().detail, "Verbonden met Centrum");

    PilotDiag::clearForTests();
    sat.joinRun().noteRuntimeStart();
    sat.feed({NetworkUiStatus::reconnecting, NetworkUiStatus::hubConnected});
    // Longer than both the debounce and several retry intervals, so a resync or degrade started by
    // mistake would show in the checks below.
    spin(200);
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("health-bridge:")), 0);
    EXPECT_EQ(joinLinesStartingWith(QStringLiteral("recovery post-resync")), 0);
    EXPECT_EQ(sat.snapshot().state, S::runtimeReady);
}

} // namespace satellite_join_run_test
