#include "services/network/hub_runtime/hub_network_runtime.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_request_signature.h"
#include "core/hub/hub_session_records.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/runtime/clock.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/http/lan_http_server.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/event_loop_call.h"
#include "support/fake_customer_api.h"
#include "support/lan_test_pings.h"
#include "support/loopback_wait.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFuture>
#include <QHostAddress>
#include <QPointer>
#include <QPromise>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>

using namespace venquil;

namespace hub_network_runtime_test {

using venquil::testing::CannedResponse;
using venquil::testing::closedLoopbackUrl;
using venquil::testing::FakeCustomerApi;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

const QDateTime kStart(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs `f` on a thread of its own, as a database worker would.
template <typename F> auto onWorker(F f) {
    return std::async(std::launch::async, std::move(f));
}

template <typename T> bool ready(const std::future<T>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void spin(int ms) {
    waitUntil([] { return false; }, ms);
}

// What a runtime told its owner.
struct Recorder {
    std::vector<NetworkUiStatus> statuses;
    std::vector<NetworkRuntimeTelemetry> telemetry;
    std::vector<HubEventEnvelope> events;
    std::vector<std::tuple<QString, QString, std::optional<QString>>> revoked;
    std::vector<VenquilNetworkSettings> settingsChanged;
    QStringList log;

    bool logged(const QString& part) const {
        return std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.contains(part); });
    }
    int eventsOfType(const QString& type) const {
        return static_cast<int>(std::count_if(
            events.begin(), events.end(), [&](const HubEventEnvelope& e) { return e.eventType == type; }));
    }
};

void wireSinks(HubNetworkRuntimeInputs& in, Recorder& rec) {
    in.onStatus = [&rec](NetworkUiStatus s) { rec.statuses.push_back(s); };
    in.onTelemetry = [&rec](const NetworkRuntimeTelemetry& t) { rec.telemetry.push_back(t); };
    in.onRealtimeEvent = [&rec](const HubEventEnvelope& e) { rec.events.push_back(e); };
    in.onSessionRevoked = [&rec](const QString& user, const QString& source,
                                 const std::optional<QString>& device) {
        rec.revoked.emplace_back(user, source, device);
    };
    in.onSettingsChanged = [&rec](const VenquilNetworkSettings& s) { rec.settingsChanged.push_back(s); };
    in.log = [&rec](const QString& line) { rec.log << line; };
}

// Periodic work runs only when a test calls it; the event stream retries at once.
void quietTimers(HubNetworkRuntimeInputs& in) {
    venquil::testing::lanWithoutPings(in);
    in.healthPolicy.checkInterval = std::chrono::hours(1);
    in.intervals.recoveryProbe = std::chrono::hours(1);
    in.intervals.watchdogCheck = std::chrono::hours(1);
    in.intervals.firstHealthBound = std::chrono::seconds(3);
    in.hubCallTimeout = std::chrono::milliseconds(1500);
    in.sseOptions.backoffForAttempt = [](int) { return 20; };
    in.sseOptions.minReconnectGap = std::chrono::milliseconds(0);
    in.sseOptions.connectTimeout = std::chrono::milliseconds(1000);
    in.discoveryPerHostTimeout = std::chrono::milliseconds(500);
}

// A clock whose next reading on one thread waits until released: it holds a job of that worker midway.
class HoldingClock final : public Clock {
public:
    explicit HoldingClock(QDateTime now) : _clock(now) {}
    QDateTime nowUtc() const override {
        if (_held && std::this_thread::get_id() == _thread && !_entered.exchange(true))
            _released.wait();
        return _clock.nowUtc();
    }
    void holdNextOn(std::thread::id thread) {
        _thread = thread;
        _held = true;
    }
    bool entered() const { return _entered; }
    void release() { _release.set_value(); }

private:
    FixedClock _clock;
    std::thread::id _thread;
    std::atomic<bool> _held = false;
    mutable std::atomic<bool> _entered = false;
    std::promise<void> _release;
    std::shared_future<void> _released = _release.get_future().share();
};

// A register in the hub role on 127.0.0.1, over a real hub database and register database in temporary
// folders; a new runtime over the same folders is the same hub after a restart.
class RuntimeHub {
public:
    struct Config {
        QString deviceId = QStringLiteral("hub-main");
        QString tenantId = QStringLiteral("tenant-1");
        QString locationId = QStringLiteral("loc-1");
        VenquilDeviceRole role = VenquilDeviceRole::hub;
        quint16 port = 0;
        std::chrono::milliseconds stopSettle{5'000};
        std::chrono::milliseconds lockCallWait{15'000};
        const Clock* clock = nullptr; // none: `clock`
    };

    RuntimeHub() : RuntimeHub(Config{}) {}
    explicit RuntimeHub(Config config) : clock(kStart), _config(std::move(config)) { start(_config.port); }

    void start(quint16 port) {
        const TaskOutcome<void> started = tryStart(port);
        EXPECT_TRUE(started.ok()) << started.errorMessage().toStdString();
    }
    TaskOutcome<void> tryStart(quint16 port) {
        HubNetworkRuntimeInputs in;
        in.deviceId = _config.deviceId;
        in.tenantId = _config.tenantId;
        in.locationId = _config.locationId;
        in.settings = VenquilNetworkSettings::defaultsForDevice(_config.deviceId, clock);
        in.settings.role = _config.role;
        in.settings.networkEnabled = true;
        in.clock = _config.clock ? _config.clock : &clock;
        in.registerDatabase = &registerDb->database();
        in.hubDocumentsFolder = [path = _dir.path()] { return path; };
        in.lanInterfaces = [] {
            return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{});
        };
        in.hubBindAddress = QHostAddress::LocalHost;
        in.hubListenPort = port;
        venquil::testing::lanWithoutPings(in);
        in.hubStopSettle = _config.stopSettle;
        in.intervals.lockCallWait = _config.lockCallWait;
        in.onHubStarted = [this]() -> QCoro::Task<void> {
            ++hubStarted;
            co_return;
        };
        wireSinks(in, rec);
        runtime = std::make_unique<HubNetworkRuntime>(std::move(in));
        return runToEnd(runtime->start());
    }
    // One statement on the hub database file while the hub is stopped.
    void execOnStoppedHub(const std::string& sql) {
        std::unique_ptr<HubDatabase> database = HubDatabase::open([path = _dir.path()] { return path; });
        database->run([sql](HubDatabase& d) { d.connection().exec(sql); }).waitForFinished();
    }
    // Stops this hub and starts it again on the same port (a new runtime over the same files).
    void restart(std::function<void()> whileDown = {}) {
        const quint16 was = port();
        stop();
        if (whileDown)
            whileDown();
        start(was);
    }
    void stop() {
        runToEnd(runtime->stop());
        runtime.reset();
    }

    quint16 port() const { return runtime->hubServer()->port(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    template <typename F> auto inStore(F f) {
        std::shared_ptr<HubStateStore> store = runtime->hubStore();
        return runtime->hubDatabase()->run([store, f](HubDatabase&) mutable { return f(*store); }).result();
    }
    // Pairs a device with the code on the hub's screen; gives its secret.
    QString pair(const QString& deviceId) {
        const QDateTime at = clock.nowUtc();
        return inStore([at, deviceId](HubStateStore& store) {
            const QString code = store.currentPairingOffer(at)->code;
            return store
                .validatePairingCode(code, QStringLiteral("Extra kassa"), QStringLiteral("127.0.0.1"),
                                     deviceId)
                .deviceSecret.value_or(QString());
        });
    }
    void broadcast(const QString& type, const Json& payload,
                   const QString& source = QStringLiteral("kassa-9")) {
        HubEventEnvelope envelope;
        envelope.eventType = type;
        envelope.sourceDeviceId = source;
        envelope.occurredAt = clock.nowUtc();
        envelope.payload = payload;
        inStore([envelope](HubStateStore& store) mutable {
            envelope.eventId = store.nextEventId();
            store.broadcastEvent(envelope);
            return true;
        });
    }

    FixedClock clock;
    std::optional<TempAppDatabase> registerDb{std::in_place}; // its owner may free it before the hub
    Recorder rec;
    int hubStarted = 0;
    std::unique_ptr<HubNetworkRuntime> runtime;

private:
    Config _config;
    QTemporaryDir _dir;
};

// An extra register "kassa-2" of tenant-1 / loc-1.
struct Satellite {
    explicit Satellite(std::optional<QString> endpoint, QString secret = {},
                       std::function<void(HubNetworkRuntimeInputs&)> adjust = {})
        : clock(kStart), _secret(std::move(secret)) {
        HubNetworkRuntimeInputs in;
        in.deviceId = QStringLiteral("kassa-2");
        in.tenantId = QStringLiteral("tenant-1");
        in.locationId = QStringLiteral("loc-1");
        in.settings = VenquilNetworkSettings::defaultsForDevice(in.deviceId, clock);
        in.settings.role = VenquilDeviceRole::satellite;
        in.settings.networkEnabled = true;
        in.settings.hubEndpoint = endpoint;
        in.settings.pairedHubDeviceId = QStringLiteral("hub-main");
        in.clock = &clock;
        in.deviceSecret = [this] {
            return _secret.isEmpty() ? std::nullopt : std::optional<QString>(_secret);
        };
        in.discoveryAddresses = [] { return QStringList(); };
        quietTimers(in);
        wireSinks(in, rec);
        if (adjust)
            adjust(in);
        runtime = std::make_unique<HubNetworkRuntime>(std::move(in));
    }
    void start() {
        const TaskOutcome<void> started = runToEnd(runtime->start());
        EXPECT_TRUE(started.ok()) << started.errorMessage().toStdString();
    }
    bool waitFor(NetworkConnectionState state, int ms = 5000) {
        return waitUntil([&] { return runtime->connectionState() == state; }, ms);
    }
    bool checkHealth() { return runToEnd(runtime->checkHealthNow()).value(); }

    FixedClock clock;
    Recorder rec;
    std::unique_ptr<HubNetworkRuntime> runtime;

private:
    QString _secret;
};

// --- the small rules ---

TEST(HubIdentityEvaluator, VerdictsAndKeptValues) {
    const HubIdentitySnapshot known{QStringLiteral("i-A"), QStringLiteral("hub-X"), QStringLiteral("t1"),
                                    QStringLiteral("l1")};
    struct Case {
        const char* name;
        HubIdentitySnapshot known, remote;
        HubIdentityVerdict verdict;
        std::optional<QString> reason;
        HubIdentitySnapshot trusted;
    };
    const HubIdentitySnapshot rotated{QStringLiteral("i-B"), QStringLiteral("hub-X"), QStringLiteral("t1"),
                                      QStringLiteral("l1")};
    const std::vector<Case> cases{
        {"first answer", {}, known, HubIdentityVerdict::firstObservation, std::nullopt, known},
        {"same hub", known, known, HubIdentityVerdict::unchanged, std::nullopt, known},
        {"restart", known, rotated, HubIdentityVerdict::instanceRotated, std::nullopt, rotated},
        {"other hub device",
         known,
         {QStringLiteral("i-A"), QStringLiteral("hub-Y"), QStringLiteral("t1"), QStringLiteral("l1")},
         HubIdentityVerdict::splitBrain,
         QStringLiteral("hubDeviceId changed: known=hub-X remote=hub-Y"),
         known},
        {"other business",
         known,
         {std::nullopt, QStringLiteral("hub-X"), QStringLiteral("t2"), std::nullopt},
         HubIdentityVerdict::splitBrain,
         QStringLiteral("tenantId changed: known=t1 remote=t2"),
         known},
        {"other location",
         known,
         {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("l2")},
         HubIdentityVerdict::splitBrain,
         QStringLiteral("locationId changed: known=l1 remote=l2"),
         known},
        {"empty fields erase nothing",
         known,
         {QString(), QString(), QString(), std::nullopt},
         HubIdentityVerdict::unchanged,
         std::nullopt,
         known},
    };
    for (const Case& c : cases) {
        const HubIdentityEvaluation e = HubIdentityEvaluator::evaluate(c.known, c.remote);
        EXPECT_EQ(e.verdict, c.verdict) << c.name;
        EXPECT_EQ(e.reason, c.reason) << c.name;
        EXPECT_EQ(e.snapshot, c.trusted) << c.name;
    }
    EXPECT_EQ(hubIdentityVerdictText(HubIdentityVerdict::splitBrain),
              QStringLiteral("HubIdentityVerdict.splitBrain"));
}

TEST(HubNetworkRuntimeRules, QualityAndEndpointPort) {
    EXPECT_EQ(HubNetworkRuntime::connectionQualityFor(99), QStringLiteral("good"));
    EXPECT_EQ(HubNetworkRuntime::connectionQualityFor(100), QStringLiteral("fair"));
    EXPECT_EQ(HubNetworkRuntime::connectionQualityFor(499), QStringLiteral("fair"));
    EXPECT_EQ(HubNetworkRuntime::connectionQualityFor(500), QStringLiteral("poor"));
    const std::vector<std::pair<std::optional<QString>, std::optional<int>>> ports{
        {QStringLiteral("http://192.168.1.5:9000"), 9000},
        {QStringLiteral("http://192.168.1.5"), 80},
        {QStringLiteral("https://hub.local"), 443},
        {QStringLiteral("  "), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("geen adres"), std::nullopt},
    };
    for (const auto& [endpoint, port] : ports)
        EXPECT_EQ(HubNetworkRuntime::endpointPort(endpoint), port)
            << endpoint.value_or("<none>").toStdString();
    EXPECT_EQ(HubNetworkRuntime::defaultHubEndpointForNewHub([] {
                  return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{});
              }),
              QStringLiteral("http://127.0.0.1:8765"));
}

TEST(EventLoopCall, RunsOnTheLoopAndTimesOut) {
    // From a worker: the value, the coroutine's exception, and a time-out while the loop is busy elsewhere.
    std::future<int> value = onWorker([] {
        return callOnEventLoop<int>(
            []() -> QCoro::Task<int> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
                co_return 7;
            },
            std::chrono::seconds(5));
    });
    std::future<void> failing = onWorker([] {
        callOnEventLoop<void>([]() -> QCoro::Task<void> { throw std::runtime_error("boom"); },
                              std::chrono::seconds(5));
    });
    std::future<bool> late = onWorker([] {
        return callOnEventLoop<bool>(
            []() -> QCoro::Task<bool> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(500));
                co_return true;
            },
            std::chrono::milliseconds(30));
    });
    ASSERT_TRUE(waitUntil([&] { return ready(value) && ready(failing) && ready(late); }));
    EXPECT_EQ(value.get(), 7);
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_THROW(late.get(), EventLoopCallTimeout);
    // On the loop's own thread it would wait on itself.
    EXPECT_THROW(callOnEventLoop<int>([]() -> QCoro::Task<int> { co_return 1; }, std::chrono::seconds(1)),
                 std::logic_error);
    spin(600); // lets the late call end before the test goes
}

TEST(EventLoopCall, ACallItsCallerGaveUpOnDoesNotGoOnToAct) {
    // Still queued when the worker stopped waiting (the loop was busy): it never starts.
    bool started = false;
    std::future<int> queued = onWorker([&started] {
        return callOnEventLoop<int>(
            [&started]() -> QCoro::Task<int> {
                started = true;
                co_return 1;
            },
            std::chrono::milliseconds(20), nullptr, [](const int&) { ADD_FAILURE() << "never started"; });
    });
    queued.wait(); // the loop serves nothing meanwhile
    EXPECT_THROW(queued.get(), EventLoopCallTimeout);
    QCoreApplication::processEvents();
    EXPECT_FALSE(started);

    // Under way when the worker stopped waiting: its value goes to the undo, not to the caller.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    std::optional<int> undone;
    std::atomic<bool> running = false;
    std::future<int> underWay = onWorker([&undone, &running, future = gate->future()] {
        return callOnEventLoop<int>(
            [&running, future]() -> QCoro::Task<int> {
                running = true;
                QFuture<void> opened = future;
                co_await opened;
                co_return 8;
            },
            std::chrono::milliseconds(200), nullptr, [&undone](const int& value) { undone = value; });
    });
    ASSERT_TRUE(waitUntil([&] { return running.load(); }));
    underWay.wait();
    EXPECT_THROW(underWay.get(), EventLoopCallTimeout);
    gate->finish();
    ASSERT_TRUE(waitUntil([&] { return undone.has_value(); }));
    EXPECT_EQ(*undone, 8);
}

// --- starting ---

TEST(HubNetworkRuntime, NetworkDisabledRunsNothing) {
    Satellite sat(QStringLiteral("http://127.0.0.1:1"), {},
                  [](HubNetworkRuntimeInputs& in) { in.settings.networkEnabled = false; });
    sat.start();
    EXPECT_EQ(sat.runtime->connectionState(), NetworkConnectionState::disconnected);
    EXPECT_EQ(sat.runtime->uiStatus(), NetworkUiStatus::disabled);
    EXPECT_EQ(sat.runtime->coordinationMode(), SharedOrderCoordinationMode::localOnly);
    EXPECT_FALSE(sat.runtime->httpClient());
    EXPECT_FALSE(sat.runtime->sseClient());
    EXPECT_FALSE(sat.runtime->lockGate());
    const TaskOutcome<HubSessionLoginResult> login =
        runToEnd(sat.runtime->registerSessionLogin(QStringLiteral("Anna"), QStringLiteral("u1")));
    ASSERT_TRUE(login.ok());
    EXPECT_TRUE(login->ok); // nothing sent while local only
    // The watchdog does not run either: a long "stuck" time restarts nothing.
    sat.clock.advanceSeconds(600);
    sat.runtime->watchdogCheckNow();
    EXPECT_FALSE(sat.rec.logged(QStringLiteral("watchdog")));
}

TEST(HubNetworkRuntime, StandaloneRoleRunsTheHubAndKeepsItsInstanceAcrossRestarts) {
    RuntimeHub::Config config;
    config.role = VenquilDeviceRole::standalone;
    RuntimeHub hub(config);
    HubNetworkRuntime& rt = *hub.runtime;
    ASSERT_NE(rt.hubServer(), nullptr);
    EXPECT_TRUE(rt.hubServer()->isListening());
    EXPECT_EQ(rt.connectionState(), NetworkConnectionState::connected);
    EXPECT_EQ(rt.uiStatus(), NetworkUiStatus::hubConnected);
    EXPECT_EQ(rt.coordinationMode(), SharedOrderCoordinationMode::hubValidated);
    EXPECT_EQ(hub.hubStarted, 1);
    ASSERT_TRUE(rt.lockGate());
    EXPECT_EQ(rt.knownHubIdentity().hubDeviceId, QStringLiteral("hub-main"));
    const QString instance = rt.knownHubIdentity().hubInstanceId.value_or(QString());
    EXPECT_FALSE(instance.isEmpty());

    // The gate claims straight on the store, from the register's database worker.
    std::shared_ptr<LanHubResourceLockGate> gate = rt.lockGate();
    std::future<std::optional<ValidationIssue>> claiming =
        onWorker([gate] { return gate->acquireTable(QStringLiteral("u1"), QStringLiteral("tafel-4")); });
    ASSERT_TRUE(waitUntil([&] { return ready(claiming); }));
    EXPECT_FALSE(claiming.get().has_value());
    EXPECT_EQ(hub.inStore([](HubStateStore& s) {
        return s.activeLock(QStringLiteral("table"), QStringLiteral("tafel-4"))->lockedByDeviceId;
    }),
              QStringLiteral("hub-main"));

    hub.restart();
    EXPECT_EQ(hub.runtime->knownHubIdentity().hubInstanceId, instance);
    EXPECT_EQ(hub.runtime->connectionState(), NetworkConnectionState::connected);
}

// A request whose store job still waits on the hub worker when the runtime stops (the settle ran out) or
// goes: its server and store stay until it ended, and only then go.
TEST(HubNetworkRuntime, AHubServerOutlivesTheRequestsItsSettleDidNotWaitFor) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "runtime destroyed" : "runtime stopped");
        RuntimeHub::Config config;
        config.stopSettle = std::chrono::milliseconds(50);
        RuntimeHub hub(config);
        std::atomic<bool> entered = false;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        hub.inStore([&entered, released](HubStateStore& store) {
            store.bestelwijzeVoorExtraKassas = [&entered, released]() -> std::optional<bool> {
                entered = true;
                released.wait();
                return std::nullopt;
            };
            return true;
        });
        const QPointer<VenquilHubServer> server = hub.runtime->hubServer();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, hub.port());
        socket.write("GET /hub/v1/health HTTP/1.1\r\nHost: hub\r\n\r\n");
        ASSERT_TRUE(waitUntil([&] { return entered.load(); }));

        std::optional<QCoro::Task<void>> stopping;
        if (destroy)
            hub.runtime.reset();
        else
            stopping.emplace(hub.runtime->stop());
        ASSERT_TRUE(waitUntil([&] { return destroy || !hub.runtime->hubServer(); }));
        EXPECT_TRUE(server) << "the server went while its request waited";

        release.set_value();
        ASSERT_TRUE(waitUntil([&] { return !server; }));
        if (stopping) {
            const TaskOutcome<void> stopped = runToEnd(std::move(*stopping));
            EXPECT_TRUE(stopped.ok()) << stopped.errorMessage().toStdString();
        }
    }
}

TEST(HubNetworkRuntime, AServerAStopRetiredReachesTheOwnersHooksNoMoreOnceTheRuntimeGoes) {
    RuntimeHub::Config config;
    config.stopSettle = std::chrono::milliseconds(50);
    RuntimeHub hub(config);
    std::atomic<bool> entered = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    hub.inStore([&entered, released](HubStateStore& store) {
        store.bestelwijzeVoorExtraKassas = [&entered, released]() -> std::optional<bool> {
            entered = true;
            released.wait();
            return std::nullopt;
        };
        return true;
    });
    const QPointer<VenquilHubServer> server = hub.runtime->hubServer();
    server->context().hooks().tenantDisplayName = [] {
        return std::optional<QString>(QStringLiteral("Eetcafé"));
    };
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, hub.port());
    socket.write("GET /hub/v1/health HTTP/1.1\r\nHost: hub\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));

    // The stop's settle runs out: the server is retired with the owner's hooks, which still live.
    QCoro::Task<void> stopping = hub.runtime->stop();
    ASSERT_TRUE(waitUntil([&] { return !hub.runtime->hubServer(); }));
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->context().hooks().tenantDisplayName);
    // The runtime goes (and its owner with it) while the request still waits.
    hub.runtime.reset();
    ASSERT_TRUE(server);
    EXPECT_FALSE(server->context().hooks().tenantDisplayName);
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return !server; }));
    runToEnd(std::move(stopping)); // ends quietly: its runtime is gone
}

// A request whose guard still waits when its runtime goes logs its refusal to the diagnostics log, never
// to the owner's log sink (which went with the owner), whether the runtime went at once or after a stop.
TEST(HubNetworkRuntime, ARetiredHubServersLinesReachTheOwnersLogNoMoreOnceTheRuntimeGoes) {
    for (const bool stoppedFirst : {false, true}) {
        SCOPED_TRACE(stoppedFirst ? "stopped, then destroyed" : "destroyed");
        RuntimeHub::Config config;
        config.stopSettle = std::chrono::milliseconds(50);
        RuntimeHub hub(config);
        std::atomic<bool> entered = false;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        hub.inStore([&entered, released](HubStateStore& store) {
            store.bestelwijzeVoorExtraKassas = [&entered, released]() -> std::optional<bool> {
                entered = true;
                released.wait();
                return std::nullopt;
            };
            return true;
        });
        const QPointer<VenquilHubServer> server = hub.runtime->hubServer();
        const std::shared_ptr<LanHttpActivity> activity = server->http()->activity();
        QTcpSocket health;
        health.connectToHost(QHostAddress::LocalHost, hub.port());
        health.write("GET /hub/v1/health HTTP/1.1\r\nHost: hub\r\n\r\n");
        ASSERT_TRUE(waitUntil([&] { return entered.load(); }));
        // A signed request of a device the hub does not know: its guard's look-up waits behind the health.
        const QByteArray target = "/hub/v1/orders/snapshots";
        QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: hub\r\n";
        for (const auto& [name, value] :
             hubSignedHeaders(QStringLiteral("kassa-vreemd"), hubSigningKeyOfSecret(QStringLiteral("s")),
                              "GET", target, {}, QDateTime::currentDateTimeUtc()))
            head += name + ": " + value + "\r\n";
        QTcpSocket guarded;
        guarded.connectToHost(QHostAddress::LocalHost, hub.port());
        guarded.write(head + "\r\n");
        ASSERT_TRUE(waitUntil([&] { return activity->running() == 2; }));

        std::optional<QCoro::Task<void>> stopping;
        if (stoppedFirst) {
            stopping.emplace(hub.runtime->stop());
            ASSERT_TRUE(waitUntil([&] { return !hub.runtime->hubServer(); }));
        }
        hub.runtime.reset();
        ASSERT_TRUE(server);
        const qsizetype linesBefore = hub.rec.log.size();
        release.set_value();
        ASSERT_TRUE(waitUntil([&] { return !server; }));
        if (stopping)
            runToEnd(std::move(*stopping));
        EXPECT_EQ(hub.rec.log.size(), linesBefore) << hub.rec.log.join(u'\n').toStdString();
        const std::vector<PilotDiagEntry> lines = PilotDiag::recent();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const PilotDiagEntry& e) {
            return e.message.contains(
                QStringLiteral("GET /hub/v1/orders/snapshots geweigerd: device_not_paired"));
        }));
    }
}

TEST(HubNetworkRuntime, ARetiredHubServerDoesNotReachARegisterDatabaseItsOwnerFreed) {
    RuntimeHub::Config config;
    config.stopSettle = std::chrono::milliseconds(50);
    RuntimeHub hub(config);
    // A request's store job waits on the hub worker; once let go it checks a manager, which the server
    // wired to the register's users.
    std::atomic<bool> entered = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::optional<bool> allowed;
    hub.inStore([&entered, released, &allowed](HubStateStore& store) {
        store.bestelwijzeVoorExtraKassas = [&entered, released, &allowed, &store]() -> std::optional<bool> {
            entered = true;
            released.wait();
            allowed = store.isManagerAllowed(QStringLiteral("u-m"), HubStateStore::kManagerLockPermission());
            return std::nullopt;
        };
        return true;
    });
    const QPointer<VenquilHubServer> server = hub.runtime->hubServer();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, hub.port());
    socket.write("GET /hub/v1/health HTTP/1.1\r\nHost: hub\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));

    // The owner takes the runtime down and frees its register database while the request waits.
    PilotDiag::clearForTests();
    hub.runtime.reset();
    hub.registerDb.reset();
    ASSERT_TRUE(server) << "the server went while its request waited";
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return !server; }));
    // The check failed at once instead of reaching the freed database.
    EXPECT_EQ(allowed, false);
    const std::vector<PilotDiagEntry> lines = PilotDiag::recent();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const PilotDiagEntry& e) {
        return e.message.contains(
            QStringLiteral("rechtencontrole van u-m mislukt: register database is gone"));
    }));
}

TEST(HubNetworkRuntime, HubModeEventsAndSessionLogins) {
    RuntimeHub hub;
    // Another register's event reaches the owner; the hub's own does not.
    hub.broadcast(QStringLiteral("table.claimed"), Json{{"tableId", "t1"}}, QStringLiteral("kassa-9"));
    hub.broadcast(QStringLiteral("table.released"), Json{{"tableId", "t1"}}, QStringLiteral("hub-main"));
    ASSERT_TRUE(waitUntil([&] { return hub.rec.eventsOfType(QStringLiteral("table.claimed")) == 1; }));
    spin(50);
    EXPECT_EQ(hub.rec.eventsOfType(QStringLiteral("table.released")), 0);

    // A login on the hub of a user signed in on kassa-2 revokes that session; the revoke reaches the
    // owner's session callback, never the realtime callback, and does not change the status.
    hub.inStore([](HubStateStore& s) {
        return s
            .registerSessionLogin(QStringLiteral("Anna"), QStringLiteral("sess-1"), QStringLiteral("kassa-2"),
                                  QStringLiteral("u1"))
            .granted;
    });
    const TaskOutcome<HubSessionLoginResult> login =
        runToEnd(hub.runtime->registerSessionLogin(QStringLiteral("Anna"), QStringLiteral("u1")));
    ASSERT_TRUE(login.ok());
    EXPECT_TRUE(login->ok);
    EXPECT_EQ(login->revokedDeviceId, QStringLiteral("kassa-2"));
    ASSERT_TRUE(waitUntil([&] { return !hub.rec.revoked.empty(); }));
    EXPECT_EQ(std::get<0>(hub.rec.revoked[0]), QStringLiteral("u1"));
    EXPECT_EQ(std::get<2>(hub.rec.revoked[0]), QStringLiteral("kassa-2"));
    EXPECT_EQ(hub.rec.eventsOfType(QStringLiteral("user.session.revoked")), 0);
    EXPECT_EQ(hub.runtime->uiStatus(), NetworkUiStatus::hubConnected);
}

TEST(HubNetworkRuntime, StartsAreSerialised) {
    RuntimeHub hub;
    // Two starts in a row: the second runs only after the first ended, and stops what it made.
    auto first = hub.runtime->start();
    auto second = hub.runtime->start();
    const TaskOutcome<void> one = runToEnd(std::move(first));
    const TaskOutcome<void> two = runToEnd(std::move(second));
    EXPECT_TRUE(one.ok());
    EXPECT_TRUE(two.ok());
    EXPECT_EQ(hub.hubStarted, 3);
    EXPECT_TRUE(hub.runtime->hubServer()->isListening());
    EXPECT_EQ(hub.runtime->connectionState(), NetworkConnectionState::connected);
}

TEST(HubNetworkRuntime, AHubStateThatCannotBeLoadedIsNeverOverwritten) {
    RuntimeHub hub;
    hub.pair(QStringLiteral("kassa-2"));
    hub.inStore([](HubStateStore& s) {
        return s.upsertTableOrderSnapshot(QStringLiteral("o1"),
                                          Json{{"orderId", "o1"}, {"ownerDeviceId", "hub-main"}});
    });
    const quint16 port = hub.port();
    hub.stop();
    hub.execOnStoppedHub("UPDATE hub_order_snapshot_rows SET payload_json = '[1]'");
    // The start fails and reports why; its stop must not save the empty store over the file.
    const TaskOutcome<void> failed = hub.tryStart(port);
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.errorMessage().contains(QLatin1String("hub.stored_json_invalid")));
    EXPECT_EQ(hub.runtime->hubServer(), nullptr);
    EXPECT_EQ(hub.runtime->connectionState(), NetworkConnectionState::disconnected);
    hub.stop();
    hub.execOnStoppedHub(R"(UPDATE hub_order_snapshot_rows SET payload_json = '{"orderId":"o1"}')");
    hub.start(port);
    EXPECT_TRUE(
        hub.inStore([](HubStateStore& s) { return s.isDeviceRegistered(QStringLiteral("kassa-2")); }));
}

// --- satellite ---

TEST(HubNetworkRuntime, SatelliteWithoutEndpointIsInEmergencyAndTheWatchdogRestartsIt) {
    Satellite sat(QStringLiteral("   "));
    sat.start();
    HubNetworkRuntime& rt = *sat.runtime;
    EXPECT_EQ(rt.connectionState(), NetworkConnectionState::emergencyMode);
    EXPECT_EQ(rt.uiStatus(), NetworkUiStatus::emergencyMode);
    EXPECT_TRUE(rt.inEmergency());
    EXPECT_EQ(rt.emergencyMessage(), QStringLiteral("Hoofdkassa niet bereikbaar"));
    EXPECT_EQ(rt.telemetry().emergencyModeReason, QStringLiteral("Hoofdkassa niet bereikbaar"));
    EXPECT_FALSE(rt.sseClient());
    EXPECT_FALSE(rt.httpClient());
    EXPECT_TRUE(rt.blocksSharedResources());

    // Without an event stream the watchdog counts from its first look: 44 s nothing, 45 s a restart, the
    // next one no sooner than 60 s after it.
    const auto restarts = [&] {
        return static_cast<int>(std::count_if(sat.rec.log.begin(), sat.rec.log.end(), [](const QString& l) {
            return l.startsWith(
                QStringLiteral("watchdog: satelliet hangt in emergencyMode (sse=geen) -> herstart"));
        }));
    };
    rt.watchdogCheckNow();
    sat.clock.advanceSeconds(44);
    rt.watchdogCheckNow();
    EXPECT_EQ(restarts(), 0);
    sat.clock.advanceSeconds(1);
    rt.watchdogCheckNow();
    EXPECT_EQ(restarts(), 1);
    spin(50);
    rt.watchdogCheckNow();
    sat.clock.advanceSeconds(50);
    rt.watchdogCheckNow();
    EXPECT_EQ(restarts(), 1); // 45 s stuck again, but only 50 s since the last restart
    sat.clock.advanceSeconds(10);
    rt.watchdogCheckNow();
    EXPECT_EQ(restarts(), 2);
}

TEST(HubNetworkRuntime, ASilentFirstHealthCheckDoesNotHoldUpTheStart) {
    FakeCustomerApi peer;
    peer.respond(QStringLiteral("GET"), QStringLiteral("/hub/v1/health"), CannedResponse{200, {}, {}, true});
    Satellite sat(peer.baseUrl(), QStringLiteral("secret"), [](HubNetworkRuntimeInputs& in) {
        in.intervals.firstHealthBound = std::chrono::milliseconds(100);
        in.hubCallTimeout = std::chrono::milliseconds(400);
    });
    QElapsedTimer took;
    took.start();
    sat.start();
    EXPECT_LT(took.elapsed(), 350); // bounded by the start, not by the call's own time-out
    EXPECT_TRUE(
        sat.rec.logged(QStringLiteral("satellite_start: eerste health-check gaf binnen 8 s geen antwoord; "
                                      "gebeurtenisstroom wordt toch opgezet")));
    EXPECT_TRUE(sat.runtime->sseClient());
    // The check runs on and its failure still counts.
    EXPECT_EQ(sat.runtime->healthFailures(), 0);
    ASSERT_TRUE(waitUntil([&] { return sat.runtime->healthFailures() == 1; }));
}

TEST(HubNetworkRuntime, SatelliteConnectsFollowsEventsAndClaimsThroughTheHub) {
    RuntimeHub hub;
    hub.inStore([](HubStateStore& s) {
        s.bestelwijzenLijst = [] { return std::optional<QString>(QStringLiteral("afhalen,bezorgen")); };
        return true;
    });
    QStringList labels, orderModes;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")), [&](HubNetworkRuntimeInputs& in) {
        in.onHubDeviceLabel = [&labels](const QString& label) { labels << label; };
        in.onBestelwijzen = [&orderModes](const QString& list) { orderModes << list; };
        in.onBestelwijze = [](bool) { ADD_FAILURE() << "the list takes precedence"; };
    });
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    HubNetworkRuntime& rt = *sat.runtime;
    EXPECT_EQ(rt.uiStatus(), NetworkUiStatus::hubConnected);
    EXPECT_EQ(rt.coordinationMode(), SharedOrderCoordinationMode::hubValidated);
    EXPECT_EQ(rt.knownHubIdentity().hubDeviceId, QStringLiteral("hub-main"));
    EXPECT_EQ(rt.knownHubIdentity().hubInstanceId, hub.runtime->knownHubIdentity().hubInstanceId);
    EXPECT_EQ(rt.telemetry().knownHubInstanceId, rt.knownHubIdentity().hubInstanceId);
    EXPECT_TRUE(rt.telemetry().lastHeartbeatAt.has_value());
    EXPECT_FALSE(rt.inEmergency());
    // The hub's name for this register and its order modes come with every healthy answer (a start has two:
    // the first check, and the one that proves who answers on the opened stream).
    labels.removeDuplicates();
    orderModes.removeDuplicates();
    EXPECT_EQ(labels, QStringList{QStringLiteral("Extra kassa")});
    EXPECT_EQ(orderModes, QStringList{QStringLiteral("afhalen,bezorgen")});

    hub.broadcast(QStringLiteral("table.claimed"), Json{{"tableId", "t7"}});
    ASSERT_TRUE(waitUntil([&] { return sat.rec.eventsOfType(QStringLiteral("table.claimed")) == 1; }));
    EXPECT_EQ(rt.telemetry().lastSseEventType, QStringLiteral("table.claimed"));

    // A command on the register's database worker claims through the event loop and the hub client.
    std::shared_ptr<LanHubResourceLockGate> gate = rt.lockGate();
    ASSERT_TRUE(gate);
    std::future<std::optional<ValidationIssue>> claiming =
        onWorker([gate] { return gate->acquireTable(QStringLiteral("u1"), QStringLiteral("tafel-2")); });
    ASSERT_TRUE(waitUntil([&] { return ready(claiming); }));
    EXPECT_FALSE(claiming.get().has_value());
    EXPECT_EQ(hub.inStore([](HubStateStore& s) {
        return s.activeLock(QStringLiteral("table"), QStringLiteral("tafel-2"))->lockedByDeviceId;
    }),
              QStringLiteral("kassa-2"));

    // A user's login goes to the hub.
    const TaskOutcome<HubSessionLoginResult> login =
        runToEnd(rt.registerSessionLogin(QStringLiteral("Bob"), QStringLiteral("u2")));
    ASSERT_TRUE(login.ok());
    EXPECT_TRUE(login->ok);
    EXPECT_EQ(hub.inStore([](HubStateStore& s) { return s.userSessions().size(); }), 1u);

    // The same endpoint after a restart keeps the client and its gate.
    const std::shared_ptr<VenquilHubHttpClient> client = rt.httpClient();
    runToEnd(rt.reconnect());
    EXPECT_EQ(rt.httpClient(), client);
    EXPECT_EQ(rt.lockGate(), gate);
    EXPECT_EQ(rt.telemetry().lastReconnectReason.has_value(), true);
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
}

TEST(HubNetworkRuntime, ATableClaimGrantedAfterTheWorkerGaveUpIsReleasedAgain) {
    RuntimeHub hub;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")), [](HubNetworkRuntimeInputs& in) {
        in.intervals.lockCallWait = std::chrono::milliseconds(300);
    });
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    std::shared_ptr<LanHubResourceLockGate> gate = sat.runtime->lockGate();
    ASSERT_TRUE(gate);

    // The main register's worker is busy: the claim waits there longer than the command waits for it.
    venquil::testing::WorkerHold busy(*hub.runtime->hubDatabase());
    std::future<std::optional<ValidationIssue>> claiming =
        onWorker([gate] { return gate->acquireTable(QStringLiteral("u1"), QStringLiteral("tafel-9")); });
    ASSERT_TRUE(waitUntil([&] { return ready(claiming); }));
    // The command goes on as if the main register did not answer.
    EXPECT_THROW(claiming.get(), EventLoopCallTimeout);
    busy.release();

    // The grant that came afterwards is given back: the table is free for every register.
    ASSERT_TRUE(waitUntil([&] { return hub.rec.eventsOfType(QStringLiteral("table.released")) == 1; }));
    EXPECT_EQ(hub.rec.eventsOfType(QStringLiteral("table.claimed")), 1);
    EXPECT_FALSE(hub.inStore([](HubStateStore& s) {
        return s.activeLock(QStringLiteral("table"), QStringLiteral("tafel-9")).has_value();
    }));
}

TEST(HubNetworkRuntime, AnOwnTableClaimTheMainRegisterGaveUpOnIsNotKept) {
    RuntimeHub::Config config;
    config.lockCallWait = std::chrono::milliseconds(300);
    RuntimeHub hub(config);
    std::shared_ptr<LanHubResourceLockGate> gate = hub.runtime->lockGate();
    ASSERT_TRUE(gate);
    auto locked = [&hub](const char* table) {
        const QString id = QString::fromLatin1(table);
        return hub.inStore([id](HubStateStore& s) { return s.activeLock(QStringLiteral("table"), id); });
    };

    // A table this register holds already: a renewal that comes too late leaves that claim alone.
    ASSERT_FALSE(gate->acquireTable(QStringLiteral("u1"), QStringLiteral("tafel-3")).has_value());
    {
        // The hub worker is busy: the claims wait there longer than the command waits for them.
        venquil::testing::WorkerHold busy(*hub.runtime->hubDatabase());
        for (const char* table : {"tafel-8", "tafel-3"}) {
            std::future<std::optional<ValidationIssue>> claiming = onWorker([gate, table] {
                return gate->acquireTable(QStringLiteral("u1"), QString::fromLatin1(table));
            });
            ASSERT_TRUE(waitUntil([&] { return ready(claiming); })) << table;
            // The command goes on as if the main register did not answer.
            EXPECT_THROW(claiming.get(), HubTransportError) << table;
        }
    }
    // The claim the command gave up on never took the table.
    EXPECT_FALSE(locked("tafel-8").has_value());
    ASSERT_TRUE(locked("tafel-3").has_value());
    EXPECT_EQ(locked("tafel-3")->lockedByDeviceId, QStringLiteral("hub-main"));
    // The next claim of the table is answered as usual.
    EXPECT_FALSE(gate->acquireTable(QStringLiteral("u1"), QStringLiteral("tafel-8")).has_value());
    EXPECT_TRUE(locked("tafel-8").has_value());
}

TEST(HubNetworkRuntime, AnOwnTableClaimGrantedAfterTheMainRegisterGaveUpIsGivenBack) {
    HoldingClock clock(kStart);
    RuntimeHub::Config config;
    config.lockCallWait = std::chrono::milliseconds(300);
    config.clock = &clock;
    RuntimeHub hub(config);
    std::shared_ptr<LanHubResourceLockGate> gate = hub.runtime->lockGate();
    ASSERT_TRUE(gate);
    // The claim's job is under way on the hub worker (held at its first reading of the clock) when the
    // command stops waiting for it.
    clock.holdNextOn(hub.inStore([](HubStateStore&) { return std::this_thread::get_id(); }));
    std::future<std::optional<ValidationIssue>> claiming =
        onWorker([gate] { return gate->acquireTable(QStringLiteral("u1"), QStringLiteral("tafel-5")); });
    const bool gaveUp = waitUntil([&] { return ready(claiming); });
    EXPECT_TRUE(clock.entered());
    clock.release();
    ASSERT_TRUE(gaveUp);
    EXPECT_THROW(claiming.get(), HubTransportError);
    // The grant that came afterwards was given back within the same job.
    EXPECT_FALSE(hub.inStore([](HubStateStore& s) {
        return s.activeLock(QStringLiteral("table"), QStringLiteral("tafel-5")).has_value();
    }));
}

TEST(HubNetworkRuntime, RevokedSessionsOfThisAndOtherRegisters) {
    RuntimeHub hub;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")));
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    // Another register's user: the callback runs, the status stays.
    hub.broadcast(
        QStringLiteral("user.session.revoked"),
        Json{{"revokedUserId", "u5"}, {"revokedDeviceId", "kassa-3"}, {"sourceDeviceId", "kassa-4"}});
    ASSERT_TRUE(waitUntil([&] { return sat.rec.revoked.size() == 1; }));
    EXPECT_EQ(sat.rec.revoked[0], std::make_tuple(QStringLiteral("u5"), QStringLiteral("kassa-4"),
                                                  std::optional<QString>(QStringLiteral("kassa-3"))));
    EXPECT_EQ(sat.runtime->uiStatus(), NetworkUiStatus::hubConnected);
    // This register's user (and a revoke naming no register): signed out here.
    hub.broadcast(QStringLiteral("user.session.revoked"),
                  Json{{"revokedUserId", "u1"}, {"revokedDeviceId", "kassa-2"}}, QStringLiteral("kassa-3"));
    ASSERT_TRUE(waitUntil([&] { return sat.rec.revoked.size() == 2; }));
    EXPECT_EQ(std::get<1>(sat.rec.revoked[1]), QStringLiteral("kassa-3")); // the envelope's source
    EXPECT_EQ(sat.runtime->uiStatus(), NetworkUiStatus::sessionRevoked);
    EXPECT_EQ(sat.rec.eventsOfType(QStringLiteral("user.session.revoked")), 2);
}

// Every closeout result a register reports to the hub lands in `reports`.
void recordCloseoutReports(RuntimeHub& hub, std::vector<HubCloseoutZDeviceResult>& reports) {
    hub.inStore([&reports](HubStateStore& s) {
        s.onCloseoutZResult = [&reports](const HubCloseoutZDeviceResult& r) { reports.push_back(r); };
        return true;
    });
}

// The main register asks every register of the location for a Z closeout.
void broadcastCloseout(RuntimeHub& hub, const Json& command) {
    hub.broadcast(QStringLiteral("location.closeout.z"), command, QStringLiteral("hub-main"));
}

TEST(HubNetworkRuntime, LocationCloseoutRunsOncePerCommand) {
    RuntimeHub hub;
    int runs = 0;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")), [&runs](HubNetworkRuntimeInputs& in) {
        in.closeoutZRunner = [&runs](QString commandId) -> QCoro::Task<HubCloseoutZRunResult> {
            ++runs;
            const QString id = commandId;
            co_await QCoro::sleepFor(std::chrono::milliseconds(150)); // still running when the repeat comes
            if (id == QLatin1String("cz-bad"))
                throw std::runtime_error("kas niet geteld");
            HubCloseoutZRunResult result;
            result.status = HubCloseoutZStatus::closed;
            result.reportId = QStringLiteral("z-41");
            co_return result;
        };
    });
    std::vector<HubCloseoutZDeviceResult> reports;
    recordCloseoutReports(hub, reports);
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    broadcastCloseout(hub, Json{{"commandId", "cz-1"}});
    broadcastCloseout(hub, Json{{"commandId", "cz-1"}});
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 2; }));
    // Once more after it ended: the stored result is reported again.
    broadcastCloseout(hub, Json{{"commandId", "cz-1"}});
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(runs, 1);
    for (const HubCloseoutZDeviceResult& r : reports) {
        EXPECT_EQ(r.commandId, QStringLiteral("cz-1"));
        EXPECT_EQ(r.deviceId, QStringLiteral("kassa-2"));
        EXPECT_EQ(r.status, HubCloseoutZStatus::closed);
        EXPECT_EQ(r.reportId, QStringLiteral("z-41"));
    }
    // A failing closeout is reported as failed with its error.
    broadcastCloseout(hub, Json{{"commandId", "cz-bad"}});
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 4; }));
    EXPECT_EQ(reports[3].status, HubCloseoutZStatus::failed);
    EXPECT_EQ(reports[3].message, QStringLiteral("Afsluiten mislukt: kas niet geteld"));
    // No command id: nothing runs.
    broadcastCloseout(hub, Json::object());
    spin(200);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(reports.size(), 4u);
}

TEST(HubNetworkRuntime, ARuntimeWithoutAZRunnerTakesNoPartInALocationCloseout) {
    RuntimeHub hub;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")));
    std::vector<HubCloseoutZDeviceResult> reports;
    recordCloseoutReports(hub, reports);
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    broadcastCloseout(hub, Json{{"commandId", "cz-1"}});
    spin(300);
    EXPECT_TRUE(reports.empty());
}

TEST(HubNetworkRuntime, HealthFailuresDegradeThenEmergencyAndRecoverWhenTheHubReturns) {
    RuntimeHub hub;
    // The stream retries only once in this test, so the health checks decide the state.
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")), [](HubNetworkRuntimeInputs& in) {
        in.sseOptions.backoffForAttempt = [](int) { return 60'000; };
    });
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    HubNetworkRuntime& rt = *sat.runtime;
    sat.clock.advanceSeconds(31); // past the grace period

    // Hub gone: the first failure degrades, the second (nothing found on the LAN) is an emergency; the
    // stopped stream then moves the state on to reconnecting while the emergency flag stays.
    const quint16 port = hub.port();
    hub.stop();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::reconnecting)); // the stream noticed first
    EXPECT_FALSE(sat.checkHealth());
    EXPECT_EQ(rt.connectionState(), NetworkConnectionState::degraded);
    EXPECT_EQ(rt.uiStatus(), NetworkUiStatus::degraded);
    const QDateTime degradedSince = rt.telemetry().degradedSince.value();
    EXPECT_FALSE(sat.checkHealth());
    EXPECT_TRUE(rt.inEmergency());
    EXPECT_EQ(rt.emergencyMessage(), QStringLiteral("Hoofdkassa niet bereikbaar"));
    EXPECT_EQ(rt.telemetry().emergencyModeReason, QStringLiteral("Hoofdkassa niet bereikbaar"));
    EXPECT_EQ(rt.connectionState(), NetworkConnectionState::reconnecting);
    EXPECT_TRUE(std::find(sat.rec.statuses.begin(), sat.rec.statuses.end(), NetworkUiStatus::emergencyMode) !=
                sat.rec.statuses.end());
    EXPECT_TRUE(sat.rec.settingsChanged.empty());
    EXPECT_FALSE(rt.telemetry().degradedSince.has_value());
    EXPECT_TRUE(degradedSince.isValid());
    EXPECT_EQ(rt.coordinationMode(), SharedOrderCoordinationMode::localOnly);

    // While the hub is away the probe counts nothing.
    runToEnd(rt.probeNow());
    EXPECT_TRUE(rt.inEmergency());

    // The hub comes back on the same port: the probe sees it, the stream is started again and connects.
    hub.start(port);
    runToEnd(rt.probeNow());
    EXPECT_FALSE(rt.inEmergency());
    EXPECT_TRUE(sat.rec.logged(QStringLiteral("herstel: hoofdkassa antwoordt weer (reconnecting)")));
    EXPECT_TRUE(sat.rec.logged(QStringLiteral("SSE opnieuw gestart na noodstand")));
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    EXPECT_FALSE(rt.telemetry().emergencyModeReason.has_value());
    hub.broadcast(QStringLiteral("table.claimed"), Json{{"tableId", "t9"}});
    ASSERT_TRUE(waitUntil([&] { return sat.rec.eventsOfType(QStringLiteral("table.claimed")) == 1; }));
}

TEST(HubNetworkRuntime, FailuresInARowCountFromTheStartAndKeepTheDegradedTime) {
    // Emergency only from the fourth failure here, so two degraded requests come in a row.
    Satellite sat(closedLoopbackUrl(), QStringLiteral("secret"), [](HubNetworkRuntimeInputs& in) {
        in.healthPolicy.failuresBeforeEmergency = 4;
        in.sseOptions.backoffForAttempt = [](int) { return 60'000; };
    });
    sat.start();
    HubNetworkRuntime& rt = *sat.runtime;
    EXPECT_EQ(rt.healthFailures(), 1); // within the grace period: reconnecting
    EXPECT_EQ(rt.connectionState(), NetworkConnectionState::reconnecting);
    EXPECT_FALSE(rt.telemetry().degradedSince.has_value());
    sat.clock.advanceSeconds(30);
    sat.checkHealth();
    EXPECT_EQ(rt.connectionState(), NetworkConnectionState::degraded);
    const QDateTime first = sat.clock.nowUtc();
    EXPECT_EQ(rt.telemetry().degradedSince, first);
    sat.clock.advanceSeconds(20);
    sat.checkHealth();
    EXPECT_EQ(rt.healthFailures(), 3);
    EXPECT_EQ(rt.telemetry().degradedSince, first);
    EXPECT_FALSE(rt.inEmergency());
    sat.clock.advanceSeconds(20);
    sat.checkHealth();
    EXPECT_TRUE(rt.inEmergency());
    // The emergency stopped the stream.
    EXPECT_TRUE(rt.sseClient()->stopped());
}

TEST(HubNetworkRuntime, HubRestartOnTheSamePortReconnectsWithoutDuplicates) {
    RuntimeHub hub;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")));
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    hub.broadcast(QStringLiteral("order.changed"), Json{{"n", 1}});
    ASSERT_TRUE(waitUntil([&] { return sat.rec.eventsOfType(QStringLiteral("order.changed")) == 1; }));

    hub.restart([&] {
        // The stream notices the hub is gone and tries again.
        ASSERT_TRUE(waitUntil(
            [&] { return sat.runtime->connectionState() == NetworkConnectionState::reconnecting; }));
    });
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    EXPECT_GE(sat.runtime->telemetry().reconnectCount, 1);
    EXPECT_TRUE(sat.checkHealth()); // same hub, same instance
    hub.broadcast(QStringLiteral("order.changed"), Json{{"n", 2}});
    ASSERT_TRUE(waitUntil([&] { return sat.rec.eventsOfType(QStringLiteral("order.changed")) == 2; }));
    spin(100);
    EXPECT_EQ(sat.rec.eventsOfType(QStringLiteral("order.changed")), 2);
    EXPECT_EQ(sat.runtime->knownHubIdentity().hubInstanceId, hub.runtime->knownHubIdentity().hubInstanceId);
}

TEST(HubNetworkRuntime, EventStreamLostEightTimesInARowDegrades) {
    RuntimeHub hub;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")));
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    hub.stop();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::degraded, 8000));
    EXPECT_GE(sat.runtime->telemetry().sseReconnectAttempt, HubNetworkRuntime::kSseDegradedAttempts);
    EXPECT_TRUE(sat.runtime->telemetry().degradedSince.has_value());
}

TEST(HubNetworkRuntime, IncompatibleProtocolStopsTheStream) {
    for (const Json& protocol : {Json{{"version", "2.0.0"}}, Json()}) {
        FakeCustomerApi peer;
        Json health{
            {"status", "ok"}, {"hubDeviceId", "hub-main"}, {"tenantId", "tenant-1"}, {"locationId", "loc-1"}};
        if (!protocol.is_null())
            health["protocol"] = protocol;
        peer.respondJson(QStringLiteral("GET"), QStringLiteral("/hub/v1/health"), 200,
                         QByteArray::fromStdString(health.dump()));
        Satellite sat(peer.baseUrl(), QStringLiteral("secret"));
        sat.start();
        HubNetworkRuntime& rt = *sat.runtime;
        EXPECT_TRUE(std::find(sat.rec.statuses.begin(), sat.rec.statuses.end(),
                              NetworkUiStatus::protocolMismatch) != sat.rec.statuses.end());
        EXPECT_TRUE(rt.inEmergency());
        EXPECT_EQ(rt.emergencyMessage(),
                  QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa’s bij."));
        // The stream's attempts move the state on; a later mismatch cannot bring it back.
        ASSERT_TRUE(sat.waitFor(NetworkConnectionState::reconnecting));
        EXPECT_FALSE(sat.checkHealth());
        ASSERT_TRUE(rt.sseClient());
        EXPECT_TRUE(rt.sseClient()->stopped());
        EXPECT_EQ(rt.connectionState(), NetworkConnectionState::reconnecting);
        EXPECT_EQ(rt.uiStatus(), NetworkUiStatus::reconnecting);
        EXPECT_EQ(rt.emergencyMessage(),
                  QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa’s bij."));
        EXPECT_EQ(rt.coordinationMode(), SharedOrderCoordinationMode::localOnly);
    }
}

TEST(HubNetworkRuntime, AnotherHubAtTheAddressIsSplitBrain) {
    RuntimeHub hub;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")));
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    // A second main register takes over the port.
    const quint16 port = hub.port();
    hub.stop();
    RuntimeHub::Config other;
    other.deviceId = QStringLiteral("hub-other");
    other.port = port;
    RuntimeHub intruder(other);
    EXPECT_FALSE(sat.checkHealth());
    HubNetworkRuntime& rt = *sat.runtime;
    EXPECT_TRUE(std::find(sat.rec.statuses.begin(), sat.rec.statuses.end(), NetworkUiStatus::emergencyMode) !=
                sat.rec.statuses.end());
    EXPECT_TRUE(rt.inEmergency());
    EXPECT_EQ(rt.emergencyMessage(),
              QStringLiteral(
                  "Mogelijk twee hoofdkassa’s actief. Neem contact op met support voordat u verder gaat."));
    EXPECT_EQ(rt.telemetry().splitBrainWarning, true);
    EXPECT_EQ(rt.knownHubIdentity().hubDeviceId, QStringLiteral("hub-main"));
    EXPECT_TRUE(sat.rec.logged(
        QStringLiteral("split_brain_detected: hubDeviceId changed: known=hub-main remote=hub-other")));
    // The probe leaves a split brain alone, and the intruder's events never arrive (it does not know us).
    runToEnd(rt.probeNow());
    EXPECT_TRUE(rt.inEmergency());
    EXPECT_EQ(rt.telemetry().splitBrainWarning, true);
    intruder.broadcast(QStringLiteral("masterdata.product.upserted"), Json{{"id", "p1"}});
    spin(200);
    EXPECT_EQ(sat.rec.eventsOfType(QStringLiteral("masterdata.product.upserted")), 0);
}

TEST(HubNetworkRuntime, AHubOfAnotherBusinessIsNeverTrusted) {
    RuntimeHub::Config foreign;
    foreign.tenantId = QStringLiteral("tenant-2");
    RuntimeHub hub(foreign);
    // Paired there once, but this register belongs to tenant-1: the first answer is already a split brain.
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")));
    sat.start();
    HubNetworkRuntime& rt = *sat.runtime;
    EXPECT_EQ(rt.telemetry().splitBrainWarning, true);
    EXPECT_FALSE(rt.knownHubIdentity().tenantId.has_value());
    EXPECT_TRUE(sat.rec.logged(QStringLiteral("tenantId changed: known=tenant-1 remote=tenant-2")));
    // Its stream opens, but neither clears the emergency nor hands on its events.
    ASSERT_TRUE(waitUntil([&] { return rt.sseClient() && rt.sseClient()->streamOpen(); }));
    hub.broadcast(QStringLiteral("masterdata.product.upserted"), Json{{"id", "p1"}});
    spin(200);
    EXPECT_EQ(sat.rec.eventsOfType(QStringLiteral("masterdata.product.upserted")), 0);
    EXPECT_TRUE(rt.inEmergency());
    EXPECT_NE(rt.connectionState(), NetworkConnectionState::connected);
    EXPECT_NE(rt.coordinationMode(), SharedOrderCoordinationMode::hubValidated);
}

TEST(HubNetworkRuntime, RediscoveryAdoptsOnlyThePairedHubThatProvesItself) {
    RuntimeHub home;
    const QString secret = home.pair(QStringLiteral("kassa-2"));
    // A hub of another business answering for the same device id, and an impostor of this business that
    // never paired this register: neither is adopted.
    RuntimeHub::Config foreignConfig;
    foreignConfig.tenantId = QStringLiteral("tenant-2");
    RuntimeHub foreign(foreignConfig);
    foreign.pair(QStringLiteral("kassa-2"));
    RuntimeHub impostor;

    struct Case {
        const char* name;
        quint16 port;
        bool adopted;
    };
    const std::vector<Case> cases{
        {"another business", foreign.port(), false},
        {"not paired with us", impostor.port(), false},
        {"the paired hub", home.port(), true},
    };
    const QString dead = closedLoopbackUrl();
    for (const Case& c : cases) {
        Satellite sat(dead, secret, [&c](HubNetworkRuntimeInputs& in) {
            in.discoveryAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
            in.discoveryPort = c.port;
        });
        sat.start(); // first failure, within the grace period
        EXPECT_EQ(sat.runtime->connectionState(), NetworkConnectionState::reconnecting) << c.name;
        sat.clock.advanceSeconds(31);
        EXPECT_FALSE(sat.checkHealth()) << c.name; // the second in a row: look for the hub
        if (!c.adopted) {
            EXPECT_TRUE(sat.rec.settingsChanged.empty()) << c.name;
            EXPECT_TRUE(sat.runtime->inEmergency()) << c.name;
            EXPECT_EQ(sat.runtime->settings().hubEndpoint, dead) << c.name;
            continue;
        }
        const QString found = QStringLiteral("http://127.0.0.1:%1").arg(c.port);
        ASSERT_EQ(sat.rec.settingsChanged.size(), 1u) << c.name;
        EXPECT_EQ(sat.rec.settingsChanged[0].hubEndpoint, found);
        EXPECT_EQ(sat.runtime->settings().hubEndpoint, found);
        EXPECT_FALSE(sat.runtime->inEmergency());
        ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
        EXPECT_EQ(sat.runtime->httpClient()->baseUrl(), found);
    }
}

TEST(HubNetworkRuntime, DisposeMutesTheSinks) {
    RuntimeHub hub;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")));
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    sat.runtime->dispose();
    const std::size_t statuses = sat.rec.statuses.size();
    const std::size_t telemetry = sat.rec.telemetry.size();
    sat.runtime->dispose();
    spin(100);
    runToEnd(sat.runtime->checkHealthNow());
    hub.stop();
    spin(100);
    EXPECT_EQ(sat.rec.statuses.size(), statuses);
    EXPECT_EQ(sat.rec.telemetry.size(), telemetry);
    EXPECT_TRUE(sat.runtime->disposed());
    EXPECT_FALSE(sat.runtime->sseClient());
}

// An owner at its end mutes the sinks and then awaits a proper stop: the stop happens, nobody hears of it.
TEST(HubNetworkRuntime, AStopAfterMutingTellsTheSinksNothing) {
    RuntimeHub hub;
    Satellite sat(hub.url(), hub.pair(QStringLiteral("kassa-2")));
    sat.start();
    ASSERT_TRUE(sat.waitFor(NetworkConnectionState::connected));
    sat.runtime->muteSinks();
    const std::size_t statuses = sat.rec.statuses.size();
    const std::size_t telemetry = sat.rec.telemetry.size();
    ASSERT_TRUE(runToEnd(sat.runtime->stop()).ok());
    spin(50);
    EXPECT_EQ(sat.runtime->connectionState(), NetworkConnectionState::disconnected);
    EXPECT_FALSE(sat.runtime->sseClient());
    EXPECT_EQ(sat.rec.statuses.size(), statuses);
    EXPECT_EQ(sat.rec.telemetry.size(), telemetry);
}

} // namespace hub_network_runtime_test
