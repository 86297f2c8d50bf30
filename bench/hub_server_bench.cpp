// The hub server over loopback with 30 registers at once, each register a blocking keep-alive socket on
// a thread of its own, so their requests reach the hub together as from 30 machines; the hub runs on the
// benchmark's event loop as the program composes it (hub database, persistence, store, server).
// Reported: requests per second and the median and 99th percentile of the round trips.
//  - BM_HubTableClaimRelease30: every register claims its own table and releases it, again and again.
//  - BM_HubTableClaimRelease30Aged: the same load on a hub with a year behind it: 200 paired devices,
//    25 000 audit rows and a day of table traffic behind it (claims and releases of every device, table
//    orders pushed and closed, receipts stored). Its p99 should stay within 1.5x of the fresh hub's, and
//    the process's resident memory after the run within 10 % of before (rss_before_MiB, rss_after_MiB).
//  - BM_HubFieldLoad30 / BM_HubFieldLoad30Aged: the field's load composed as the program runs it, on a
//    fresh and on an aged hub: the 30 registers claim and release as above while each also holds its event
//    stream open (read on a thread of its own, as across the network), and the main register's own sales
//    session reacts to every table event on the same event loop as its sales page does (the other
//    registers' table list rewritten, tables and parked bills reloaded from its register database, which
//    holds a day of demo data). Six runs one after the other on the same hub, as in the field: requests/s
//    and p99 of the first (first_*) and the last run (last_*), the session's reloads, and the resident
//    memory before and after.
//  - BM_HubClaimRenewReleaseAndDraw: every register claims its table, claims it again (the renewal a
//    register sends while the table stays open), releases it and draws a receipt number.
// Beside them the raw floor: the SQLite writes the hub makes for one claim and one release, on one
// connection of the same file with the hub's pragmas. And the fan-out of one store event to 30 open event
// streams: from the broadcast on the hub worker until every reader has the frame.

#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/sales/page/hub_event_reactions.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_request_signature.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/hub_tables.h"
#include "core/runtime/clock.h"
#include "platform/raw_printer_spooler.h"
#include "raw_insert.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/local_invalidation_hub.h"
#include "services/printing/print_event_publisher.h"
#include "support/bench_application.h"
#include "support/bench_demo_data.h"
#include "support/hub_bench_server.h"
#include "support/lan_load.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace venquil;

namespace hub_server_bench {

constexpr int kHubServerBenchClients = 30;
constexpr int kHubClaimReleaseRounds = 50;
constexpr int kHubRenewDrawRounds = 20;
constexpr auto kHubServerBenchTimeout = std::chrono::seconds(300);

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

// One register on its own thread: a blocking keep-alive socket to the hub from a loopback address of its
// own (127.0.0.<2 + n>, as from a machine of its own), one signed request at a time.
class HubThreadedClient {
public:
    HubThreadedClient(quint16 port, const bench::HubBenchDevice& device, int n)
        : _device(device), _key(hubSigningKeyOfSecret(device.secret)), _connection(port, 2 + n) {}

    int socket() const { return _connection.socket(); }

    // Sends one POST and reads its whole answer; throws when the connection breaks.
    bench::HubBenchReply post(const std::string& target, const std::string& body) {
        const QByteArray path = QByteArray::fromStdString(target);
        const QByteArray bytes = QByteArray::fromStdString(body);
        const testing::LanLoadReply reply = _connection.send(
            "POST", path,
            hubSignedHeaders(_device.id, _key, "POST", path, bytes, QDateTime::currentDateTimeUtc()), bytes);
        return bench::HubBenchReply{reply.status, reply.body};
    }

private:
    bench::HubBenchDevice _device;
    QByteArray _key;
    testing::LoopbackHttpConnection _connection;
};

// One step of a register's round: the target and body to send, and the check of the answer (an error
// text when it is wrong).
struct HubBenchStep {
    std::string target;
    std::string body;
    std::function<std::string(const bench::HubBenchReply&)> check;
};
using HubBenchRound = std::function<std::vector<HubBenchStep>(std::size_t client)>;

struct HubThreadedResult {
    std::vector<double> roundTripsMs;
    double seconds = 0;
};

// Every register runs `rounds` rounds on its own thread, all starting together; the event loop of this
// thread serves the hub meanwhile. Throws the first wrong answer.
HubThreadedResult runHubThreadedRounds(bench::HubBenchServer& hub,
                                       const std::vector<bench::HubBenchDevice>& devices, int rounds,
                                       const HubBenchRound& roundOf) {
    std::atomic<int> connected = 0;
    std::atomic<int> finished = 0;
    std::atomic<bool> go = false;
    std::mutex lock;
    std::string failure;
    std::vector<std::vector<double>> trips(devices.size());
    // The clients' sockets, so a run that overstays can end their reads.
    std::vector<std::atomic<int>> sockets(devices.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        threads.emplace_back([&, i] {
            try {
                HubThreadedClient client(hub.port(), devices[i], static_cast<int>(i) + 1);
                sockets[i] = client.socket();
                const std::vector<HubBenchStep> steps = roundOf(i);
                trips[i].reserve(static_cast<std::size_t>(rounds) * steps.size());
                ++connected;
                while (!go)
                    std::this_thread::yield();
                for (int round = 0; round < rounds; ++round) {
                    for (const HubBenchStep& step : steps) {
                        const auto sent = HubBenchClock::now();
                        const bench::HubBenchReply reply = client.post(step.target, step.body);
                        trips[i].push_back(
                            std::chrono::duration<double, std::milli>(HubBenchClock::now() - sent).count());
                        if (std::string wrong = step.check(reply); !wrong.empty())
                            throw std::runtime_error(step.target + ": " + wrong);
                    }
                }
                sockets[i] = -1;
            } catch (const std::exception& error) {
                sockets[i] = -1;
                const std::lock_guard guard(lock);
                if (failure.empty())
                    failure = error.what();
                ++connected;
            }
            ++finished;
        });
    }
    const int clients = static_cast<int>(devices.size());
    bench::spinHubBenchUntil([&] { return connected == clients; }, kHubServerBenchTimeout);
    const auto start = HubBenchClock::now();
    go = true;
    const bool done = bench::spinHubBenchUntil([&] { return finished == clients; }, kHubServerBenchTimeout);
    const auto end = HubBenchClock::now();
    if (!done) {
        for (const std::atomic<int>& socket : sockets) {
            if (socket > 0)
                ::shutdown(socket, SHUT_RDWR);
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    if (!done)
        throw std::runtime_error("the registers did not finish in time");
    if (!failure.empty())
        throw std::runtime_error(failure);
    HubThreadedResult result;
    result.seconds = std::chrono::duration<double>(end - start).count();
    for (const auto& own : trips)
        result.roundTripsMs.insert(result.roundTripsMs.end(), own.begin(), own.end());
    return result;
}

std::string hubBenchAnswerIs(const bench::HubBenchReply& reply, const char* key) {
    const Json answer = Json::parse(reply.body.toStdString(), nullptr, false);
    if (reply.status == 200 && answer.is_object() && answer.value(key, false))
        return {};
    return "answered " + std::to_string(reply.status) + ": " + reply.body.toStdString();
}

std::string hubBenchTable(std::size_t client) {
    std::string table = "T";
    table += std::to_string(client + 1);
    return table;
}

std::vector<HubBenchStep> hubBenchClaimAndRelease(const std::vector<bench::HubBenchDevice>& devices,
                                                  std::size_t client, bool renew) {
    const std::string table = hubBenchTable(client);
    const std::string device = devices[client].id.toStdString();
    const HubBenchStep claim{
        "/hub/v1/tables/" + table + "/claim", Json{{"sourceDeviceId", device}, {"orderId", table}}.dump(),
        [](const bench::HubBenchReply& reply) { return hubBenchAnswerIs(reply, "granted"); }};
    const HubBenchStep release{
        "/hub/v1/tables/" + table + "/release", Json{{"sourceDeviceId", device}}.dump(),
        [](const bench::HubBenchReply& reply) { return hubBenchAnswerIs(reply, "released"); }};
    if (renew)
        return {claim, claim, release};
    return {claim, release};
}

void reportHubThreadedRun(benchmark::State& state, const HubThreadedResult& run) {
    state.SetIterationTime(run.seconds);
    state.counters["requests/s"] = static_cast<double>(run.roundTripsMs.size()) / run.seconds;
    state.counters["p50_ms"] = hubServerBenchPercentile(run.roundTripsMs, 0.50);
    state.counters["p99_ms"] = hubServerBenchPercentile(run.roundTripsMs, 0.99);
    state.counters["max_ms"] = hubServerBenchPercentile(run.roundTripsMs, 1.0);
}

void BM_HubTableClaimRelease30(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        bench::HubBenchServer hub;
        const std::vector<bench::HubBenchDevice> devices = pairHubServerBenchDevices(hub);
        for (auto _ : state) {
            const HubThreadedResult run =
                runHubThreadedRounds(hub, devices, kHubClaimReleaseRounds, [&](std::size_t client) {
                    return hubBenchClaimAndRelease(devices, client, false);
                });
            reportHubThreadedRun(state, run);
        }
    });
}
BENCHMARK(BM_HubTableClaimRelease30)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

constexpr int kAgedHubDevices = 200;
constexpr int kAgedHubAuditRows = 25000;
constexpr int kAgedHubDayTables = 40;
constexpr int kAgedHubDayOrders = 2000;

// The resident memory of this process in MiB (0 where /proc is not there).
double hubBenchResidentMiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::atof(line + 6);
    }
    std::fclose(status);
    return kib / 1024.0;
}

// A hub with a year behind it: 200 devices paired through the route (the registers of the load among
// them), the audit rows of earlier days written as the hub writes them, and a day of traffic through the
// store itself: every table claimed and released by the devices in turn, its order pushed and closed, and
// a receipt stored per order.
std::vector<bench::HubBenchDevice> ageHubBenchServer(bench::HubBenchServer& hub) {
    std::vector<bench::HubBenchDevice> devices;
    for (int i = 0; i < kAgedHubDevices; ++i)
        devices.push_back(hub.pairDevice(QStringLiteral("kassa-%1").arg(i + 2)));
    HubStateStore* store = &hub.store();
    hub.hubDatabase()
        .run([store](HubDatabase& database) {
            sql::Connection& c = database.connection();
            const QDateTime start = QDateTime(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC);
            const int earlier = kAgedHubAuditRows - 2 * kAgedHubDayOrders;
            c.transaction([&] {
                for (int i = 0; i < earlier; ++i) {
                    schema::HubPairingAuditRow row;
                    row.id = QStringLiteral("cmd-earlier-%1").arg(i);
                    row.eventType = QStringLiteral("network.lock.acquired");
                    row.sourceDeviceId = QStringLiteral("kassa-%1").arg(2 + i % kAgedHubDevices);
                    row.resourceType = QStringLiteral("table");
                    row.resourceId = QStringLiteral("T%1").arg(1 + i % kAgedHubDayTables);
                    row.payloadJson = QStringLiteral(R"({"takeover":false})");
                    row.occurredAt = start.addSecs(i * 60);
                    schema::hubPairingAuditRowsTable().insert(c, row);
                }
            });
            for (int n = 0; n < kAgedHubDayOrders; ++n) {
                const QString table = QStringLiteral("T%1").arg(1 + n % kAgedHubDayTables);
                const QString device = QStringLiteral("kassa-%1").arg(2 + n % kAgedHubDevices);
                const QString order = QStringLiteral("order-day-%1").arg(n);
                const QString command = QStringLiteral("cmd-day-%1").arg(n);
                store->claimResource(QStringLiteral("table"), table, device, std::nullopt, command, false);
                Json snapshot = {{"orderId", order.toStdString()},
                                 {"tableId", table.toStdString()},
                                 {"sourceDeviceId", device.toStdString()},
                                 {"locationId", "loc-1"},
                                 {"orderNumber", n + 1},
                                 {"lines", Json::array()}};
                for (int line = 0; line < 6; ++line)
                    snapshot["lines"].push_back({{"productId", "prod-" + std::to_string(line)},
                                                 {"name", "Artikel " + std::to_string(line)},
                                                 {"quantity", 1 + line % 3},
                                                 {"unitPriceCents", 250 + 50 * line}});
                store->upsertTableOrderSnapshot(order, snapshot);
                store->upsertSaleReceipt(Json{{"saleId", "sale-day-" + std::to_string(n)},
                                              {"sourceDeviceId", device.toStdString()},
                                              {"locationId", "loc-1"},
                                              {"totalCents", 2450},
                                              {"receiptPayloadJson", snapshot.dump()}},
                                         device);
                store->removeTableOrderSnapshot(order, device);
                store->releaseResource(table, QStringLiteral("table"), device, false);
            }
        })
        .waitForFinished();
    return devices;
}

void BM_HubTableClaimRelease30Aged(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        bench::HubBenchServer hub;
        std::vector<bench::HubBenchDevice> devices = ageHubBenchServer(hub);
        // The registers of the load are the last paired.
        devices.erase(devices.begin(), devices.end() - kHubServerBenchClients);
        // The day's events and saves settle before the memory is read.
        bench::spinHubBenchUntil([] { return false; }, std::chrono::milliseconds(200));
        const double before = hubBenchResidentMiB();
        for (auto _ : state) {
            const HubThreadedResult run =
                runHubThreadedRounds(hub, devices, kHubClaimReleaseRounds, [&](std::size_t client) {
                    return hubBenchClaimAndRelease(devices, client, false);
                });
            reportHubThreadedRun(state, run);
        }
        bench::spinHubBenchUntil([] { return false; }, std::chrono::milliseconds(200));
        state.counters["rss_before_MiB"] = before;
        state.counters["rss_after_MiB"] = hubBenchResidentMiB();
    });
}
BENCHMARK(BM_HubTableClaimRelease30Aged)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// A register's open event stream on a thread of its own, from the register's own loopback address: every
// frame is read and dropped, as a register across the network reads it, until the stream goes.
class HubThreadedEventStream {
public:
    HubThreadedEventStream(quint16 port, const bench::HubBenchDevice& device, int n) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (_fd < 0)
            throw std::runtime_error("no socket");
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<uint32_t>(n));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(_fd);
            throw std::runtime_error("no event stream to the hub");
        }
        std::string request =
            "GET /hub/v1/events HTTP/1.1\r\nhost: 127.0.0.1\r\naccept: text/event-stream\r\n";
        for (const auto& [name, value] :
             hubSignedHeaders(device.id, hubSigningKeyOfSecret(device.secret), "GET", "/hub/v1/events", {},
                              QDateTime::currentDateTimeUtc()))
            request += name.toStdString() + ": " + value.toStdString() + "\r\n";
        request += "\r\n";
        if (::send(_fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            ::close(_fd);
            throw std::runtime_error("the event stream was not asked for");
        }
        _reader = std::thread([fd = _fd, bytes = &_bytes] {
            char buffer[16384];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                *bytes += n;
        });
    }
    ~HubThreadedEventStream() {
        ::shutdown(_fd, SHUT_RDWR);
        _reader.join();
        ::close(_fd);
    }
    HubThreadedEventStream(const HubThreadedEventStream&) = delete;
    HubThreadedEventStream& operator=(const HubThreadedEventStream&) = delete;

    std::int64_t bytes() const { return _bytes; }

private:
    int _fd = -1;
    std::atomic<std::int64_t> _bytes = 0;
    std::thread _reader;
};

constexpr int kHubFieldRuns = 6;
constexpr int kHubFieldRounds = 20;

// The main register's own sales session beside its hub, over the hub's register database seeded with the
// demo data (its floor plan among it), started as the program starts it.
struct HubFieldMainRegister {
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellController> controller;
    int reloads = 0;

    explicit HubFieldMainRegister(AppDatabase& database) {
        bench::ensureBenchApplication();
        database.run([](AppDatabase& d) { bench::provisionBenchDemoData(d, "hub-main"); }).waitForFinished();
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = QFileInfo(database.filePath()).absolutePath();
        deps = createPosShellDependencies(database, QStringLiteral("hub-main"), QStringLiteral("Kassa 1"),
                                          QStringLiteral("loc-1"), QStringLiteral("tenant-1"), publisher,
                                          options);
        deps->windowsPrinters = std::make_shared<bench::NoBenchPrinters>();
        PosShellReaders readers;
        readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        QCoro::waitFor(controller->initialize());
        QObject::connect(deps->invalidationHub.get(), &LocalInvalidationHub::published,
                         deps->invalidationHub.get(), [this] { ++reloads; });
    }

    // What the sales page does with an event of another register (PosShellPageState::onRealtimeEvent,
    // reached through the hub's event hook): the table list of the other registers, then the reload.
    void react(const HubEventEnvelope& envelope) {
        if (envelope.sourceDeviceId == deps->deviceId)
            return;
        VenquilNetworkProviders& lan = *deps->networkProviders;
        const std::optional<QString> tableId = hubPayloadText(envelope.payload, "tableId");
        if (envelope.eventType == QLatin1String("table.claimed") && tableId)
            lan.setHubRemoteTableSessions(hubTafelSessiesBezet(lan.hubRemoteTableSessions(), *tableId,
                                                               envelope.sourceDeviceId, envelope.occurredAt));
        else if (envelope.eventType == QLatin1String("table.released") && tableId)
            lan.setHubRemoteTableSessions(hubTafelSessiesZonder(lan.hubRemoteTableSessions(), *tableId));
        if (hubEventHerlaadtLijsten(envelope.eventType))
            hubZonderWachten(controller->ingestExternalSurfaceInvalidation(
                                 {InvalidationTopic::tables, InvalidationTopic::parkedOrders}),
                             QStringLiteral("lijsten herladen"));
    }
};

void runHubFieldLoad(benchmark::State& state, bool aged) {
    bench::runOrSkip(state, [&] {
        bench::HubBenchServer hub;
        std::vector<bench::HubBenchDevice> devices =
            aged ? ageHubBenchServer(hub) : pairHubServerBenchDevices(hub);
        devices.erase(devices.begin(), devices.end() - kHubServerBenchClients);
        HubFieldMainRegister main(hub.registerDatabase());
        hub.server().setEventHook([&main](const HubEventEnvelope& envelope) { main.react(envelope); });
        std::vector<std::unique_ptr<HubThreadedEventStream>> streams;
        for (std::size_t i = 0; i < devices.size(); ++i)
            streams.push_back(
                std::make_unique<HubThreadedEventStream>(hub.port(), devices[i], static_cast<int>(i) + 1));
        bench::spinHubBenchUntil([] { return false; }, std::chrono::milliseconds(300));
        main.reloads = 0;
        const double before = hubBenchResidentMiB();
        for (auto _ : state) {
            HubThreadedResult first;
            HubThreadedResult last;
            double seconds = 0;
            for (int run = 0; run < kHubFieldRuns; ++run) {
                HubThreadedResult result =
                    runHubThreadedRounds(hub, devices, kHubFieldRounds, [&](std::size_t client) {
                        return hubBenchClaimAndRelease(devices, client, false);
                    });
                seconds += result.seconds;
                (run == 0 ? first : last) = std::move(result);
            }
            state.SetIterationTime(seconds);
            const auto report = [&](const char* prefix, const HubThreadedResult& run) {
                const std::string name(prefix);
                state.counters[name + "requests/s"] =
                    static_cast<double>(run.roundTripsMs.size()) / run.seconds;
                state.counters[name + "p99_ms"] = hubServerBenchPercentile(run.roundTripsMs, 0.99);
            };
            report("first_", first);
            report("last_", last);
        }
        // The reloads under way settle before the memory is read.
        bench::spinHubBenchUntil([] { return false; }, std::chrono::milliseconds(300));
        std::int64_t streamed = 0;
        for (const auto& stream : streams)
            streamed += stream->bytes();
        hub.server().setEventHook({});
        state.counters["reloads"] = main.reloads;
        state.counters["streamed_KiB"] = static_cast<double>(streamed) / 1024.0;
        state.counters["rss_before_MiB"] = before;
        state.counters["rss_after_MiB"] = hubBenchResidentMiB();
    });
}

void BM_HubFieldLoad30(benchmark::State& state) {
    runHubFieldLoad(state, false);
}
BENCHMARK(BM_HubFieldLoad30)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HubFieldLoad30Aged(benchmark::State& state) {
    runHubFieldLoad(state, true);
}
BENCHMARK(BM_HubFieldLoad30Aged)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_HubClaimRenewReleaseAndDraw(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        bench::HubBenchServer hub;
        const std::vector<bench::HubBenchDevice> devices = pairHubServerBenchDevices(hub);
        std::mutex drawnLock;
        std::vector<qint64> drawn;
        for (auto _ : state) {
            const HubThreadedResult run =
                runHubThreadedRounds(hub, devices, kHubRenewDrawRounds, [&](std::size_t client) {
                    std::vector<HubBenchStep> steps = hubBenchClaimAndRelease(devices, client, true);
                    steps.push_back(HubBenchStep{
                        "/hub/v1/sequence/next", Json{{"soort", "bon"}}.dump(),
                        [&](const bench::HubBenchReply& reply) -> std::string {
                            const Json answer = Json::parse(reply.body.toStdString(), nullptr, false);
                            if (reply.status != 200 || !answer.is_object() || !answer.contains("next") ||
                                !answer["next"].is_number_integer())
                                return "answered " + std::to_string(reply.status) + ": " +
                                       reply.body.toStdString();
                            const std::lock_guard guard(drawnLock);
                            drawn.push_back(answer["next"].get<qint64>());
                            return {};
                        }});
                    return steps;
                });
            reportHubThreadedRun(state, run);
        }
        // Every receipt number exactly once, none skipped.
        std::sort(drawn.begin(), drawn.end());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            if (drawn[i] != static_cast<qint64>(i + 1))
                throw std::runtime_error("receipt number " + std::to_string(drawn[i]) + " drawn at place " +
                                         std::to_string(i + 1));
        }
    });
}
BENCHMARK(BM_HubClaimRenewReleaseAndDraw)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// The raw floor of one table claim and its release, on a hub database file with the hub's schema and
// pragmas (write-ahead log, synchronous=NORMAL), one connection, statements prepared once. What the hub
// writes for them:
//  - claim: in one transaction the lock row ("table:<id>") and the table's session row, each an
//    insert-or-update on its key; then the "network.lock.acquired" audit row on its own;
//  - release: in one transaction the delete of the lock row and of the table's session row.
// Every statement's code is checked and every write must change one row. The 30 registers' tables take
// turns, as the hub's one database worker serves them one after the other.
void BM_HubRawTableClaimReleaseWrites(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        QTemporaryDir dir;
        {
            std::unique_ptr<HubDatabase> schema = HubDatabase::open([path = dir.path()] { return path; });
            schema->run([](HubDatabase&) {}).waitForFinished();
        }
        const std::string path =
            QDir(dir.path()).filePath(QString::fromLatin1(HubDatabase::kFileName)).toStdString();
        sqlite3* db = bench::openChecked(path);
        try {
            bench::execChecked(db, "PRAGMA journal_mode=WAL;");
            bench::execChecked(db, "PRAGMA synchronous=NORMAL;");
            bench::RawStatement begin(db, "SAVEPOINT claim");
            bench::RawStatement commit(db, "RELEASE claim");
            bench::RawStatement putLock(
                db,
                "INSERT INTO hub_network_order_locks (lock_key, id, resource_type, resource_id, "
                "locked_by_device_id, locked_by_user_id, locked_at, expires_at, command_id) VALUES (?, ?, "
                "?, ?, ?, ?, ?, ?, ?) ON CONFLICT(lock_key) DO UPDATE SET id = excluded.id, resource_type = "
                "excluded.resource_type, resource_id = excluded.resource_id, locked_by_device_id = "
                "excluded.locked_by_device_id, locked_by_user_id = excluded.locked_by_user_id, locked_at = "
                "excluded.locked_at, expires_at = excluded.expires_at, command_id = excluded.command_id");
            bench::RawStatement putSession(
                db,
                "INSERT INTO hub_network_table_sessions (table_id, status, assigned_device_id, "
                "assigned_user_id, updated_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT(table_id) DO UPDATE SET "
                "status = excluded.status, assigned_device_id = excluded.assigned_device_id, "
                "assigned_user_id = excluded.assigned_user_id, updated_at = excluded.updated_at");
            bench::RawStatement audit(
                db,
                "INSERT INTO hub_pairing_audit_rows (id, event_type, source_device_id, actor_user_id, "
                "target_device_id, resource_type, resource_id, payload_json, occurred_at) VALUES (?, ?, ?, "
                "?, ?, ?, ?, ?, ?)");
            bench::RawStatement dropLock(db, "DELETE FROM hub_network_order_locks WHERE lock_key = ?");
            bench::RawStatement dropSession(db, "DELETE FROM hub_network_table_sessions WHERE table_id = ?");
            const std::int64_t at = QDateTime::currentSecsSinceEpoch();
            std::int64_t n = 0;
            const auto start = HubBenchClock::now();
            for (auto _ : state) {
                const std::string table = hubBenchTable(static_cast<std::size_t>(n % kHubServerBenchClients));
                const std::string device = "kassa-" + std::to_string(n % kHubServerBenchClients + 2);
                const std::string id = std::to_string(++n);
                begin.run();
                putLock.bind(1, "table:" + table)
                    .bind(2, "lock-" + id)
                    .bind(3, std::string("table"))
                    .bind(4, table)
                    .bind(5, device)
                    .bind(7, at)
                    .bind(8, at + 300)
                    .bind(9, "cmd-" + id);
                putLock.runChanging(1);
                putSession.bind(1, table).bind(2, std::string("occupied")).bind(3, device).bind(5, at);
                putSession.runChanging(1);
                commit.run();
                audit.bind(1, "cmd-" + id)
                    .bind(2, std::string("network.lock.acquired"))
                    .bind(3, device)
                    .bind(6, std::string("table"))
                    .bind(7, table)
                    .bind(8, std::string(R"({"takeover":false})"))
                    .bind(9, at);
                audit.runChanging(1);
                begin.run();
                dropLock.bind(1, "table:" + table);
                dropLock.runChanging(1);
                dropSession.bind(1, table);
                dropSession.runChanging(1);
                commit.run();
            }
            // Two requests per iteration: the claim and the release.
            state.counters["us_per_request"] =
                std::chrono::duration<double, std::micro>(HubBenchClock::now() - start).count() /
                (2.0 * static_cast<double>(n));
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        bench::check(db, sqlite3_close(db), "close " + path);
    });
}
BENCHMARK(BM_HubRawTableClaimReleaseWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One "table.released" event per iteration, broadcast by the store on the hub worker (as a release
// route does), until all 30 event-stream readers got its frame.
void BM_HubEventFanOut30(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        bench::HubBenchServer hub;
        const std::vector<bench::HubBenchDevice> devices = pairHubServerBenchDevices(hub);
        // The streams open a few at a time, each few once the last is open: the 30 readers share one
        // address, and a connection counts against the few an address may hold unproven until its stream
        // is open (the registers of a location each have an address of their own, and their clients come
        // back when a connection is closed to make room; these readers do not).
        constexpr std::size_t kOpeningAtOnce = 4;
        std::vector<std::unique_ptr<bench::HubBenchEventReader>> readers;
        bool open = true;
        for (std::size_t first = 0; open && first < devices.size(); first += kOpeningAtOnce) {
            const std::size_t end = std::min(devices.size(), first + kOpeningAtOnce);
            for (std::size_t i = first; i < end; ++i)
                readers.push_back(std::make_unique<bench::HubBenchEventReader>(hub.port(), devices[i]));
            open = bench::spinHubBenchUntil(
                [&] {
                    return hub.server().openStreamCount() == static_cast<int>(end) &&
                           std::all_of(readers.begin(), readers.end(),
                                       [](const auto& reader) { return reader->headReceived(); });
                },
                kHubServerBenchTimeout);
        }
        if (!open || readers.size() != static_cast<std::size_t>(kHubServerBenchClients))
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
