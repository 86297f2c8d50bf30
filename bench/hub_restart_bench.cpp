// A main register restarting its hub while three extra registers follow its event stream, all as real
// LAN runtimes over loopback (the hub on a fixed 127.0.0.1 port, each extra register paired with its
// device secret). The event streams retry without back-off, so what is measured is the hub's own restart
// (stop, a new runtime over the same hub database: restore, start-up recovery, listening) and the
// reconnects. Timed: from the stop until the hub holds an open stream of every extra register again and
// each of them reports its stream live. Reported beside it: the part until the hub listened again.

#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/network/connection/network_connection_state.h"
#include "core/runtime/clock.h"
#include "raw_insert.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/hub_client/hub_sse_client.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "support/bench_task.h"
#include "support/hub_bench_server.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include "support/bench_application.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace venquil;

namespace hub_restart_bench {

constexpr int kRestartBenchSatellites = 3;
constexpr auto kRestartBenchTimeout = std::chrono::seconds(20);
const QDateTime kRestartBenchStart(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

using RestartBenchClock = std::chrono::steady_clock;

void restartBenchExpect(bool holds, const std::string& what) {
    if (!holds)
        throw std::runtime_error(what);
}

// The main register in the hub role; a new runtime over the same folders is the same hub again.
class RestartBenchHub {
public:
    RestartBenchHub()
        : _clock(kRestartBenchStart), _registerDatabase([path = _registerDir.path()] { return path; }) {
        restartBenchExpect(_hubDir.isValid() && _registerDir.isValid(), "no temporary folder for the hub");
        _registerDatabase.run([](AppDatabase&) {}).waitForFinished();
        start(0);
    }
    ~RestartBenchHub() {
        if (_runtime)
            QCoro::waitFor(_runtime->stop());
    }

    void start(quint16 port) {
        HubNetworkRuntimeInputs in;
        in.deviceId = QStringLiteral("hub-main");
        in.tenantId = QStringLiteral("tenant-1");
        in.locationId = QStringLiteral("loc-1");
        in.settings = VenquilNetworkSettings::defaultsForDevice(in.deviceId, _clock);
        in.settings.role = VenquilDeviceRole::hub;
        in.settings.networkEnabled = true;
        in.clock = &_clock;
        in.log = [](const QString&) {};
        in.registerDatabase = &_registerDatabase;
        in.hubDocumentsFolder = [path = _hubDir.path()] { return path; };
        in.lanInterfaces = [] {
            return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{});
        };
        in.hubBindAddress = QHostAddress::LocalHost;
        in.hubListenPort = port;
        in.hubPingInterval = std::chrono::hours(1);
        _runtime = std::make_unique<HubNetworkRuntime>(std::move(in));
        bench::awaitBenchTask(_runtime->start());
        restartBenchExpect(_runtime->hubServer() && _runtime->hubServer()->isListening(),
                           "the hub did not start");
    }
    void stop() {
        if (!_runtime)
            return;
        bench::awaitBenchTask(_runtime->stop());
        _runtime.reset();
    }
    // Stops the hub and starts it again on the same port.
    void restart() {
        const quint16 was = port();
        stop();
        start(was);
    }

    quint16 port() const { return _runtime->hubServer()->port(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    int openStreams() const { return _runtime->hubServer()->openStreamCount(); }

    // Pairs a device with the code on the hub's screen; gives its secret.
    QString pair(const QString& deviceId) {
        std::shared_ptr<HubStateStore> store = _runtime->hubStore();
        const QDateTime at = _clock.nowUtc();
        return _runtime->hubDatabase()
            ->run([store, at, deviceId](HubDatabase&) {
                // A code pairs one device: the next is drawn, as the hub's screen does.
                if (!store->currentPairingOffer(at) && store->hubDeviceId)
                    store->ensurePairingOffer(*store->hubDeviceId);
                const std::optional<HubPairingOffer> offer = store->currentPairingOffer(at);
                if (!offer)
                    return QString();
                return store
                    ->validatePairingCode(offer->code, QStringLiteral("Extra kassa"),
                                          QStringLiteral("127.0.0.1"), deviceId)
                    .deviceSecret.value_or(QString());
            })
            .result();
    }

    // One event of the hub to every open stream.
    void broadcast(const QString& type) {
        std::shared_ptr<HubStateStore> store = _runtime->hubStore();
        HubEventEnvelope envelope;
        envelope.eventType = type;
        envelope.sourceDeviceId = QStringLiteral("hub-main");
        envelope.occurredAt = _clock.nowUtc();
        envelope.payload = Json::object();
        _runtime->hubDatabase()
            ->run([store, envelope](HubDatabase&) mutable {
                envelope.eventId = store->nextEventId();
                store->broadcastEvent(envelope);
            })
            .waitForFinished();
    }

private:
    FixedClock _clock;
    QTemporaryDir _hubDir;
    QTemporaryDir _registerDir;
    AppDatabase _registerDatabase;
    std::unique_ptr<HubNetworkRuntime> _runtime;
};

// An extra register following the hub; its periodic checks are out of the way, its stream retries at
// once.
class RestartBenchSatellite {
public:
    RestartBenchSatellite(const QString& deviceId, const QString& endpoint, QString secret)
        : _clock(kRestartBenchStart), _secret(std::move(secret)) {
        HubNetworkRuntimeInputs in;
        in.deviceId = deviceId;
        in.tenantId = QStringLiteral("tenant-1");
        in.locationId = QStringLiteral("loc-1");
        in.settings = VenquilNetworkSettings::defaultsForDevice(deviceId, _clock);
        in.settings.role = VenquilDeviceRole::satellite;
        in.settings.networkEnabled = true;
        in.settings.hubEndpoint = endpoint;
        in.settings.pairedHubDeviceId = QStringLiteral("hub-main");
        in.clock = &_clock;
        in.log = [](const QString&) {};
        in.deviceSecret = [this] { return std::optional<QString>(_secret); };
        in.onRealtimeEvent = [this](const HubEventEnvelope& envelope) {
            if (envelope.eventType == QLatin1String("order.changed"))
                ++_orderEvents;
        };
        in.discoveryAddresses = [] { return QStringList(); };
        in.healthPolicy.checkInterval = std::chrono::hours(1);
        in.intervals.recoveryProbe = std::chrono::hours(1);
        in.intervals.watchdogCheck = std::chrono::hours(1);
        in.hubCallTimeout = std::chrono::milliseconds(2000);
        in.sseOptions.backoffForAttempt = [](int) { return 0; };
        in.sseOptions.minReconnectGap = std::chrono::milliseconds(0);
        in.sseOptions.connectTimeout = std::chrono::milliseconds(1000);
        _runtime = std::make_unique<HubNetworkRuntime>(std::move(in));
        bench::awaitBenchTask(_runtime->start());
    }
    ~RestartBenchSatellite() { QCoro::waitFor(_runtime->stop()); }

    bool streamLive() const {
        return _runtime->connectionState() == NetworkConnectionState::connected && _runtime->sseClient() &&
               _runtime->sseClient()->streamOpen();
    }
    int reconnects() const { return _runtime->telemetry().reconnectCount; }
    int orderEvents() const { return _orderEvents; }

private:
    int _orderEvents = 0;
    FixedClock _clock;
    QString _secret;
    std::unique_ptr<HubNetworkRuntime> _runtime;
};

void BM_HubRestartUntilEveryStreamIsLive(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        bench::ensureBenchApplication();
        RestartBenchHub hub;
        std::vector<std::unique_ptr<RestartBenchSatellite>> satellites;
        for (int i = 0; i < kRestartBenchSatellites; ++i) {
            const QString id = QStringLiteral("kassa-%1").arg(i + 2);
            const QString secret = hub.pair(id);
            restartBenchExpect(!secret.isEmpty(), "pairing refused");
            satellites.push_back(std::make_unique<RestartBenchSatellite>(id, hub.url(), secret));
        }
        const auto everyStreamLive = [&] {
            if (hub.openStreams() != kRestartBenchSatellites)
                return false;
            for (const auto& satellite : satellites)
                if (!satellite->streamLive())
                    return false;
            return true;
        };
        restartBenchExpect(bench::spinHubBenchUntil(everyStreamLive, kRestartBenchTimeout),
                           "the extra registers did not connect");

        double hubUpMs = 0;
        for (auto _ : state) {
            std::vector<int> reconnectsBefore;
            for (const auto& satellite : satellites)
                reconnectsBefore.push_back(satellite->reconnects());
            const auto stopped = RestartBenchClock::now();
            hub.restart();
            hubUpMs += std::chrono::duration<double, std::milli>(RestartBenchClock::now() - stopped).count();
            const bool live = bench::spinHubBenchUntil(
                [&] {
                    for (std::size_t i = 0; i < satellites.size(); ++i)
                        if (satellites[i]->reconnects() <= reconnectsBefore[i])
                            return false;
                    return everyStreamLive();
                },
                kRestartBenchTimeout);
            restartBenchExpect(live, "not every event stream came back after the restart");
        }
        // The streams carry events again: one sent now reaches every extra register once.
        hub.broadcast(QStringLiteral("order.changed"));
        const auto everyOneGotIt = [&] {
            for (const auto& satellite : satellites)
                if (satellite->orderEvents() != 1)
                    return false;
            return true;
        };
        restartBenchExpect(bench::spinHubBenchUntil(everyOneGotIt, kRestartBenchTimeout),
                           "an event after the restarts did not reach every extra register");
        state.counters["hub_up_ms"] = benchmark::Counter(hubUpMs, benchmark::Counter::kAvgIterations);
        state.counters["satellites"] = kRestartBenchSatellites;
    });
}

BENCHMARK(BM_HubRestartUntilEveryStreamIsLive)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace hub_restart_bench
