// The hub server over loopback with 30 registers at once. A round: every register claims its own table,
// claims it again (the renewal a register sends while the table stays open), releases it and draws a
// receipt number, each request on its own keep-alive connection after the answer to the one before; all
// registers run their rounds at the same time on the event loop. Reported: requests per second and the
// median and 99th percentile of the round trips. And the fan-out of one store event to 30 open event
// streams: from the broadcast on the hub worker until every reader has the frame.

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_state_store.h"
#include "raw_insert.h"
#include "services/hub/venquil_hub_server.h"
#include "support/hub_bench_server.h"

#include <QDateTime>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace venquil;

namespace hub_server_bench {

constexpr int kHubServerBenchClients = 30;
constexpr int kHubServerBenchRounds = 50;
constexpr int kHubServerBenchStepsPerRound = 4;
constexpr auto kHubServerBenchTimeout = std::chrono::seconds(30);

using HubBenchClock = std::chrono::steady_clock;

// The value at the fraction `q` of the sorted values (nearest rank).
double hubServerBenchPercentile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size()) + 0.999999);
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::vector<bench::HubBenchDevice> pairHubServerBenchDevices(bench::HubBenchServer& hub) {
    std::vector<bench::HubBenchDevice> devices;
    for (int i = 0; i < kHubServerBenchClients; ++i)
        devices.push_back(hub.pairDevice(QStringLiteral("kassa-%1").arg(i + 2)));
    return devices;
}

// The rounds of all registers: each register's next request goes out from the answer to its last one.
class HubServerBenchRounds {
public:
    HubServerBenchRounds(bench::HubBenchServer& hub, const std::vector<bench::HubBenchDevice>& devices) {
        for (const bench::HubBenchDevice& device : devices)
            _clients.push_back(std::make_unique<bench::HubBenchConnection>(hub.port(), device));
        _roundTripsMs.reserve(static_cast<std::size_t>(kHubServerBenchRounds) * devices.size() *
                              kHubServerBenchStepsPerRound);
    }

    // One round of every register at once; throws when an answer is wrong or missing.
    void runRound() {
        _finished = 0;
        for (std::size_t i = 0; i < _clients.size(); ++i)
            send(i, 0);
        const bool done = bench::spinHubBenchUntil(
            [this] { return !_failure.empty() || _finished == _clients.size(); }, kHubServerBenchTimeout);
        if (!_failure.empty())
            throw std::runtime_error(_failure);
        if (!done)
            throw std::runtime_error("a round did not finish in time");
    }

    const std::vector<double>& roundTripsMs() const { return _roundTripsMs; }
    const std::vector<qint64>& drawn() const { return _drawn; }

private:
    void send(std::size_t client, int step) {
        bench::HubBenchConnection& connection = *_clients[client];
        const QByteArray table = "T" + QByteArray::number(static_cast<qulonglong>(client + 1));
        QByteArray target;
        Json body = Json::object();
        switch (step) {
        case 0:
        case 1:
            target = "/hub/v1/tables/" + table + "/claim";
            body["sourceDeviceId"] = connection.device().id.toStdString();
            body["tableId"] = table.toStdString();
            break;
        case 2:
            target = "/hub/v1/tables/" + table + "/release";
            body["sourceDeviceId"] = connection.device().id.toStdString();
            break;
        default:
            target = "/hub/v1/sequence/next";
            body["soort"] = "bon";
            break;
        }
        const auto sent = HubBenchClock::now();
        connection.post(
            target, QByteArray::fromStdString(body.dump()),
            [this, client, step, sent, target](bench::HubBenchReply reply) {
                _roundTripsMs.push_back(
                    std::chrono::duration<double, std::milli>(HubBenchClock::now() - sent).count());
                check(step, target, reply);
                if (!_failure.empty())
                    return;
                if (step + 1 < kHubServerBenchStepsPerRound)
                    send(client, step + 1);
                else
                    ++_finished;
            });
    }

    void check(int step, const QByteArray& target, const bench::HubBenchReply& reply) {
        const Json answer = Json::parse(reply.body.toStdString(), nullptr, false);
        bool right = reply.status == 200 && answer.is_object();
        if (right && step < 2)
            right = answer.value("granted", false);
        else if (right && step == 2)
            right = answer.value("released", false);
        else if (right) {
            right = answer.contains("next") && answer["next"].is_number_integer();
            if (right)
                _drawn.push_back(answer["next"].get<qint64>());
        }
        if (!right && _failure.empty())
            _failure = target.toStdString() + " answered " + std::to_string(reply.status) + ": " +
                       reply.body.toStdString();
    }

    std::vector<std::unique_ptr<bench::HubBenchConnection>> _clients;
    std::vector<double> _roundTripsMs;
    std::vector<qint64> _drawn;
    std::size_t _finished = 0;
    std::string _failure;
};

void BM_HubClaimRenewReleaseAndDraw(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        bench::HubBenchServer hub;
        HubServerBenchRounds rounds(hub, pairHubServerBenchDevices(hub));
        for (auto _ : state)
            rounds.runRound();
        // Every receipt number exactly once, none skipped.
        std::vector<qint64> drawn = rounds.drawn();
        std::sort(drawn.begin(), drawn.end());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            if (drawn[i] != static_cast<qint64>(i + 1))
                throw std::runtime_error("receipt number " + std::to_string(drawn[i]) + " drawn at place " +
                                         std::to_string(i + 1));
        }
        const std::vector<double>& trips = rounds.roundTripsMs();
        state.counters["requests/s"] =
            benchmark::Counter(static_cast<double>(trips.size()), benchmark::Counter::kIsRate);
        state.counters["p50_ms"] = hubServerBenchPercentile(trips, 0.50);
        state.counters["p99_ms"] = hubServerBenchPercentile(trips, 0.99);
    });
}
BENCHMARK(BM_HubClaimRenewReleaseAndDraw)
    ->Iterations(kHubServerBenchRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One "table.released" event per iteration, broadcast by the store on the hub worker (as a release
// route does), until all 30 event-stream readers got its frame.
void BM_HubEventFanOut30(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        bench::HubBenchServer hub;
        const std::vector<bench::HubBenchDevice> devices = pairHubServerBenchDevices(hub);
        std::vector<std::unique_ptr<bench::HubBenchEventReader>> readers;
        for (const bench::HubBenchDevice& device : devices)
            readers.push_back(std::make_unique<bench::HubBenchEventReader>(hub.port(), device));
        const bool open = bench::spinHubBenchUntil(
            [&] {
                return hub.server().openStreamCount() == kHubServerBenchClients &&
                       std::all_of(readers.begin(), readers.end(),
                                   [](const auto& reader) { return reader->headReceived(); });
            },
            kHubServerBenchTimeout);
        if (!open)
            throw std::runtime_error("the 30 event streams did not open");
        for (const auto& reader : readers) {
            if (reader->status() != 200)
                throw std::runtime_error("an event stream answered " + std::to_string(reader->status()));
        }
        std::vector<double> fanOutsUs;
        qint64 n = 0;
        for (auto _ : state) {
            const QByteArray eventId = "fanout-" + QByteArray::number(++n);
            int arrived = 0;
            for (const auto& reader : readers)
                reader->expect(eventId, [&arrived] { ++arrived; });
            HubEventEnvelope event;
            event.eventId = QString::fromLatin1(eventId);
            event.sourceDeviceId = hub.server().identity().hubDeviceId;
            event.eventType = QStringLiteral("table.released");
            event.occurredAt = QDateTime::currentDateTimeUtc();
            event.payload = Json{{"tableId", "T1"}, {"releasedByDeviceId", devices.front().id.toStdString()}};
            const auto start = HubBenchClock::now();
            hub.hubDatabase().run([&hub, event](HubDatabase&) { hub.store().broadcastEvent(event); });
            if (!bench::spinHubBenchUntil([&] { return arrived == kHubServerBenchClients; },
                                          kHubServerBenchTimeout))
                throw std::runtime_error("event " + eventId.toStdString() + " reached only " +
                                         std::to_string(arrived) + " streams");
            fanOutsUs.push_back(
                std::chrono::duration<double, std::micro>(HubBenchClock::now() - start).count());
        }
        state.counters["p50_us"] = hubServerBenchPercentile(fanOutsUs, 0.50);
        state.counters["p99_us"] = hubServerBenchPercentile(fanOutsUs, 0.99);
    });
}
BENCHMARK(BM_HubEventFanOut30)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace hub_server_bench
