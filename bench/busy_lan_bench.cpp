// The main register as the program composes it (composition root, its LAN runtime in the hub role on
// 127.0.0.1), selling cash sales through its sales session controller, measured in one run: with nothing on
// the LAN, beside ten paired registers claiming and releasing their tables, then beside those and what any
// machine on a shop's LAN can add (a stranger asking the open health route on eight connections from two
// addresses, two TVs asking for the bundle of a design of 3 000 slides), and beside the ten registers and
// fifty TVs fetching a large video from its signage media at loopback speed. The counters give the sale's and
// the claims' figures side by side, and the loaded figures over the quieter ones; the four phases run in
// rounds and each phase's figures are pooled over them. The register has sold for a while before the first
// measured sale (see kBusyLanWarmUpSales).

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/network/lan_addresses.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/use_cases/network/venquil_network_settings.h"
#include "platform/secure_key_store.h"
#include "raw_insert.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/printing/print_event_publisher.h"
#include "support/bench_application.h"
#include "support/bench_demo_data.h"
#include "support/lan_load.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPromise>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace venquil;
using venquil::testing::LanLoad;
using venquil::testing::LanLoadDevice;
using venquil::testing::LanLoadFigures;
using venquil::testing::LanLoadReply;
using venquil::testing::LoopbackHttpConnection;

namespace busy_lan_bench {

constexpr int kBusyLanDevices = 10;
// Sales per phase in each round.
constexpr int kBusyLanSales = 20;
constexpr int kBusyLanRounds = 3;
// Sales before the first measured one: a register in service, whose print journal (which the sales page
// reads after each sale, the newest 300 rows) is full. Without them each sale finds more rows than the one
// before, so a later phase would pay for the sales of the earlier ones.
constexpr int kBusyLanWarmUpSales = 320;
constexpr int kBusyLanDesignSlides = 3000;
constexpr auto kBusyLanClaimWindow = std::chrono::seconds(3);
// TVs fetching one video whole, back to back, and its size.
constexpr int kBusyLanMediaTvs = 50;
constexpr qint64 kBusyLanVideoBytes = 39 * 1024 * 1024;

void spinBusyLan(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QCoro::Task<void> awaitBusyLanRelease(QFuture<void> released) {
    co_await released;
}

// The main register over the demo data, its hub on 127.0.0.1 (port 0) and its signage design in folders of
// its own, selling through its controller as the sales page does.
struct BusyLanMainRegister {
    QTemporaryDir folder;
    QTemporaryDir hubFolder;
    QTemporaryDir keyFolder;
    std::unique_ptr<AppDatabase> database;
    platform::FileSecureKeyStore keys{keyFolder.path()};
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellController> controller;
    std::vector<std::shared_ptr<QPromise<void>>> sleeps;
    PosProductView cola;
    quint16 port = 0;

    BusyLanMainRegister() {
        bench::ensureBenchApplication();
        const QString path = folder.path();
        database = std::make_unique<AppDatabase>([path] { return path; });
        database->run([](AppDatabase& d) { bench::provisionBenchDemoData(d, "hub-main"); }).waitForFinished();
        writeDesign();
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = path;
        deps = createPosShellDependencies(*database, QStringLiteral("hub-main"), QStringLiteral("Kassa 1"),
                                          QStringLiteral("loc-1"), QStringLiteral("tenant-1"), publisher,
                                          options);
        deps->windowsPrinters = std::make_shared<bench::NoBenchPrinters>();
        startHub();
        PosShellReaders readers;
        readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        // The 5-second result view waits until the sale is ended by the benchmark.
        controller->setSleep([this](std::chrono::milliseconds) {
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            sleeps.push_back(promise);
            return awaitBusyLanRelease(promise->future());
        });
        QCoro::waitFor(controller->initialize());
        for (const auto& product : controller->state().products())
            if (product.id == QLatin1String("prod-cola"))
                cola = product;
        if (cola.id.isEmpty())
            throw std::runtime_error("the demo data holds no cola");
    }

    ~BusyLanMainRegister() {
        if (deps && deps->hubNetworkRuntime)
            QCoro::waitFor(deps->hubNetworkRuntime->stop());
    }

    // Screen 1: thousands of product lists of the demo data's groups.
    void writeDesign() const {
        nlohmann::json slides = nlohmann::json::array();
        for (int i = 0; i < kBusyLanDesignSlides; ++i)
            slides.push_back({{"id", "dia-" + std::to_string(i)},
                              {"type", "product_list"},
                              {"durationMs", 8000},
                              {"title", "Menu " + std::to_string(i)},
                              {"maxItems", 24}});
        const nlohmann::json design = {
            {"updatedAt", "2026-12-01T10:00:00.000Z"},
            {"screens", nlohmann::json::array({{{"number", 1}, {"name", "Menu"}, {"slides", slides}}})}};
        const QString signage = QDir(hubFolder.path()).filePath(QStringLiteral("signage"));
        QDir().mkpath(signage);
        QFile file(QDir(signage).filePath(QStringLiteral("design.json")));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("the design cannot be written");
        file.write(QByteArray::fromStdString(design.dump()));
        const QString media = QDir(signage).filePath(QStringLiteral("media"));
        QDir().mkpath(media);
        QFile video(QDir(media).filePath(QStringLiteral("reclame.mp4")));
        if (!video.open(QIODevice::WriteOnly))
            throw std::runtime_error("the video cannot be written");
        QByteArray block(1024 * 1024, '\0');
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 131) % 251);
        for (qint64 written = 0; written < kBusyLanVideoBytes; written += block.size())
            video.write(block);
    }

    void startHub() {
        HubNetworkRuntimeNotifierOptions& o = deps->hubNetworkRuntime->options();
        o.secureKeyStore = &keys;
        o.discoveryAddresses = [] { return QStringList{}; };
        o.signageFolder = QDir(hubFolder.path()).filePath(QStringLiteral("signage"));
        const QString hubPath = hubFolder.path();
        o.customizeRuntimeInputs = [hubPath](HubNetworkRuntimeInputs& in) {
            in.hubDocumentsFolder = [hubPath] { return hubPath; };
            in.hubBindAddress = QHostAddress::LocalHost;
            in.hubListenPort = 0;
            in.lanInterfaces = [] {
                return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{});
            };
            in.discoveryAddresses = [] { return QStringList{}; };
        };
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("hub-main");
        settings.role = VenquilDeviceRole::hub;
        settings.networkEnabled = true;
        settings.updatedAt = QDateTime::currentDateTimeUtc();
        deps->networkProviders->setSettings(settings);
        QCoro::waitFor(deps->hubNetworkRuntime->startFromCurrentSettings());
        HubNetworkRuntime* runtime = deps->hubNetworkRuntime->runtime();
        if (!runtime || !runtime->hubServer())
            throw std::runtime_error("the hub did not start");
        port = runtime->hubServer()->port();
    }

    // Pairs a device through the open pairing route from its own address, with the code the screen shows.
    LanLoadDevice pair(const QString& deviceId, int sourceHost) {
        HubNetworkRuntime* runtime = deps->hubNetworkRuntime->runtime();
        std::shared_ptr<HubStateStore> store = runtime->hubStore();
        const QString code = runtime->hubDatabase()
                                 ->run([store](HubDatabase&) {
                                     const QDateTime at = QDateTime::currentDateTimeUtc();
                                     if (!store->currentPairingOffer(at) && store->hubDeviceId)
                                         store->ensurePairingOffer(*store->hubDeviceId);
                                     const std::optional<HubPairingOffer> offer =
                                         store->currentPairingOffer(at);
                                     return offer ? offer->code : QString();
                                 })
                                 .result();
        const QByteArray body = QByteArray::fromStdString(nlohmann::json{
            {"code", code.toStdString()},
            {"sourceDeviceId", deviceId.toStdString()},
            {"deviceDisplayName", "Extra kassa"}}.dump());
        const quint16 hubPort = port;
        auto pairing = std::async(std::launch::async, [hubPort, sourceHost, body] {
            LoopbackHttpConnection connection(hubPort, sourceHost);
            return connection.send("POST", "/hub/v1/pairing/validate", {}, body);
        });
        spinBusyLan([&] { return pairing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                    std::chrono::seconds(30));
        const LanLoadReply reply = pairing.get();
        const nlohmann::json answer = nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
        if (reply.status != 200 || !answer.is_object() || !answer.value("granted", false))
            throw std::runtime_error("pairing refused: " + reply.body.toStdString());
        return LanLoadDevice{deviceId, QString::fromStdString(answer.value("deviceSecret", std::string()))};
    }

    // One cash sale of one cola as the sales page makes it; the milliseconds it took.
    double sell() {
        QElapsedTimer took;
        took.start();
        QCoro::waitFor(controller->addProduct(cola));
        if (!controller->state().activeOrderId())
            throw std::runtime_error("no order");
        QCoro::waitFor(controller->openCheckout());
        controller->applyQuickCashAmount(controller->state().totalCents());
        QCoro::waitFor(controller->selectCheckoutMethodAndProcess(
            QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("manual")));
        if (!controller->state().checkoutResultVisible())
            throw std::runtime_error("the sale was not finalized");
        QCoro::waitFor(controller->finishCheckoutResult());
        const double ms = static_cast<double>(took.nsecsElapsed()) / 1e6;
        for (const auto& promise : sleeps)
            promise->finish();
        sleeps.clear();
        return ms;
    }
};

double busyLanPercentile(std::vector<double> values, double q) {
    LanLoadFigures figures;
    figures.roundTripsMs = std::move(values);
    return figures.percentile(q);
}

// The claims the devices made in a window of the event loop alone (nothing sold meanwhile).
LanLoadFigures busyLanClaimWindow(LanLoad& load) {
    const LanLoadFigures before = load.claims();
    spinBusyLan([] { return false; }, kBusyLanClaimWindow);
    LanLoadFigures after = load.claims();
    after.requests -= before.requests;
    after.roundTripsMs.erase(after.roundTripsMs.begin(),
                             after.roundTripsMs.begin() +
                                 static_cast<std::ptrdiff_t>(before.roundTripsMs.size()));
    return after;
}

void busyLanPool(LanLoadFigures& into, const LanLoadFigures& window) {
    into.requests += window.requests;
    into.refused += window.refused;
    into.broken += window.broken;
    into.roundTripsMs.insert(into.roundTripsMs.end(), window.roundTripsMs.begin(), window.roundTripsMs.end());
}

void BM_MainRegisterBesideABusyLan(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        BusyLanMainRegister main;
        LanLoad claimers(main.port);
        for (int i = 0; i < kBusyLanDevices; ++i)
            claimers.addClaimingDevice(main.pair(QStringLiteral("kassa-%1").arg(i + 2), 20 + i),
                                       QStringLiteral("T%1").arg(i + 2), 20 + i);
        LanLoad strangers(main.port);
        strangers.addHealthStranger(60, 4);
        strangers.addHealthStranger(61, 4);
        strangers.addTv(1, 70);
        strangers.addTv(1, 71);
        LanLoad screens(main.port);
        for (int i = 0; i < kBusyLanMediaTvs; ++i)
            screens.addMediaTv(QStringLiteral("reclame"), 100 + i);
        for (int i = 0; i < kBusyLanWarmUpSales; ++i)
            main.sell();
        for (auto _ : state) {
            // Rounds of the three phases, each phase's sales and claim windows pooled over the rounds, so a
            // slower stretch of the machine weighs on every phase alike.
            std::vector<double> quietSales, claimSales, loadedSales, mediaSales;
            double mediaSeconds = 0;
            LanLoadFigures quietClaims, loadedClaims;
            for (int round = 0; round < kBusyLanRounds; ++round) {
                for (int i = 0; i < kBusyLanSales; ++i)
                    quietSales.push_back(main.sell());
                claimers.start();
                busyLanPool(quietClaims, busyLanClaimWindow(claimers));
                // The sale beside the paired registers' own work alone, then with the strangers and TVs too.
                for (int i = 0; i < kBusyLanSales; ++i)
                    claimSales.push_back(main.sell());
                strangers.start();
                spinBusyLan([] { return false; }, std::chrono::milliseconds(500));
                busyLanPool(loadedClaims, busyLanClaimWindow(claimers));
                for (int i = 0; i < kBusyLanSales; ++i)
                    loadedSales.push_back(main.sell());
                strangers.stop();
                // Beside the registers and the TVs streaming the video.
                QElapsedTimer streaming;
                streaming.start();
                screens.start();
                spinBusyLan([] { return false; }, std::chrono::milliseconds(500));
                for (int i = 0; i < kBusyLanSales; ++i)
                    mediaSales.push_back(main.sell());
                screens.stop();
                mediaSeconds += static_cast<double>(streaming.nsecsElapsed()) / 1e9;
                claimers.stop();
            }
            if (screens.media().refused + screens.media().broken > 0)
                throw std::runtime_error("a video fetch failed: " + screens.firstProblem());
            if (claimers.claims().refused + claimers.claims().broken > 0)
                throw std::runtime_error("a claim failed: " + claimers.firstProblem());
            double seconds = 0;
            for (const double ms : loadedSales)
                seconds += ms / 1000.0;
            state.SetIterationTime(seconds);
            const double quietSale = busyLanPercentile(quietSales, 0.5);
            const double loadedSale = busyLanPercentile(loadedSales, 0.5);
            state.counters["sale_quiet_p50_ms"] = quietSale;
            state.counters["sale_loaded_p50_ms"] = loadedSale;
            state.counters["sale_quiet_max_ms"] = busyLanPercentile(quietSales, 1.0);
            state.counters["sale_loaded_max_ms"] = busyLanPercentile(loadedSales, 1.0);
            state.counters["sale_loaded_over_quiet"] = quietSale > 0 ? loadedSale / quietSale : 0;
            const double claimSale = busyLanPercentile(claimSales, 0.5);
            state.counters["sale_claims_p50_ms"] = claimSale;
            state.counters["sale_loaded_over_claims"] = claimSale > 0 ? loadedSale / claimSale : 0;
            const double window = std::chrono::duration<double>(kBusyLanClaimWindow).count() * kBusyLanRounds;
            state.counters["claims_quiet_per_s"] = quietClaims.requests / window;
            state.counters["claims_loaded_per_s"] = loadedClaims.requests / window;
            state.counters["claim_quiet_p99_ms"] = quietClaims.percentile(0.99);
            state.counters["claim_loaded_p99_ms"] = loadedClaims.percentile(0.99);
            state.counters["claim_loaded_over_quiet_p99"] =
                quietClaims.percentile(0.99) > 0
                    ? loadedClaims.percentile(0.99) / quietClaims.percentile(0.99)
                    : 0;
            state.counters["health_answers"] = strangers.health().requests;
            state.counters["health_refused"] = strangers.health().refused;
            state.counters["bundle_answers"] = strangers.bundles().requests;
            state.counters["bundle_max_ms"] = strangers.bundles().maxMs();
            const double mediaSale = busyLanPercentile(mediaSales, 0.5);
            state.counters["sale_media_p50_ms"] = mediaSale;
            state.counters["sale_media_max_ms"] = busyLanPercentile(mediaSales, 1.0);
            state.counters["sale_media_over_quiet"] = quietSale > 0 ? mediaSale / quietSale : 0;
            state.counters["media_fetches"] = screens.media().requests;
            state.counters["media_reconnects"] = screens.mediaReconnects();
            state.counters["media_mb_per_s"] =
                mediaSeconds > 0 ? static_cast<double>(screens.mediaBytes()) / 1e6 / mediaSeconds : 0;
        }
    });
}
BENCHMARK(BM_MainRegisterBesideABusyLan)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// The registers coming back: 30 paired devices asking the master-data snapshot of a catalogue of 3 000
// articles whose change log holds 60 000 rows (each article changed 20 times, as six imports with other
// prices leave it), each signing an operator in by PIN and out again, over and over; then one device
// sending 64 snapshot requests at once. The sale is timed beside each, after the quiet sale of the same
// round; the resident memory before, after the resyncs and after the burst.
constexpr int kResyncDevices = 30;
constexpr int kResyncArticles = 3000;
constexpr int kResyncVersions = 20;
constexpr int kResyncBurst = 64;
constexpr int kResyncRounds = 2;

double busyLanResidentMiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::atof(line + 6);
    std::fclose(status);
    return kib / 1024.0;
}

void seedResyncCatalogue(AppDatabase& database) {
    database
        .run([](AppDatabase& d) {
            d.connection().transaction([&] {
                MasterdataChangelogRepository changelog(d);
                const QDateTime start(QDate(2026, 11, 1), QTime(8, 0), Qt::UTC);
                for (int version = 1; version <= kResyncVersions; ++version)
                    for (int i = 0; i < kResyncArticles; ++i) {
                        MasterdataChangeEvent event;
                        event.entityType = QStringLiteral("product");
                        event.entityId = QStringLiteral("import-%1").arg(i);
                        event.version = version;
                        event.changedAt = start.addSecs(version * 3600).addMSecs(i);
                        event.sourceDeviceId = QStringLiteral("hub-main");
                        event.tenantId = QStringLiteral("tenant-1");
                        event.snapshot = nlohmann::json{
                            {"id", event.entityId.toStdString()},
                            {"tenantId", "tenant-1"},
                            {"name", "Artikel " + std::to_string(i)},
                            {"description",
                             "Een artikel uit de import, met een omschrijving van enige lengte."},
                            {"productType", "standaard"},
                            {"priceCents", 100 + version * 5 + i % 400},
                            {"barcode", std::to_string(8710000000000LL + i)},
                            {"revenueGroupId", "group-" + std::to_string(i % 12)},
                            {"isActive", true},
                            {"version", version},
                            {"source", "hub"}};
                        changelog.appendApplied(event, QStringLiteral("imp-%1-%2").arg(i).arg(version),
                                                QStringLiteral("row-imp-%1-%2").arg(i).arg(version));
                    }
            });
        })
        .waitForFinished();
}

// Sales for a while beside a load (at least kBusyLanSales, and for kResyncWindow).
constexpr auto kResyncWindow = std::chrono::seconds(8);
void sellFor(BusyLanMainRegister& main, std::vector<double>& sales) {
    QElapsedTimer window;
    window.start();
    for (int i = 0; i < kBusyLanSales || window.elapsed() < std::chrono::milliseconds(kResyncWindow).count();
         ++i)
        sales.push_back(main.sell());
}

void BM_MainRegisterBesideResyncingRegisters(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        BusyLanMainRegister main;
        seedResyncCatalogue(*main.database);
        LanLoad resyncing(main.port);
        for (int i = 0; i < kResyncDevices; ++i)
            resyncing.addResyncingDevice(
                main.pair(QStringLiteral("kassa-%1").arg(i + 2), 20 + i),
                i % 2 == 0 ? QStringLiteral("user-manager") : QStringLiteral("user-cashier"), 20 + i);
        LanLoad burst(main.port);
        const LanLoadDevice burster = main.pair(QStringLiteral("kassa-burst"), 80);
        // From eight addresses of the one device, eight connections each (a stranger's cap per address).
        for (int i = 0; i < kResyncBurst; ++i)
            burst.addSnapshotAsker(burster, 80 + i / 8);
        for (int i = 0; i < 50; ++i)
            main.sell();
        for (auto _ : state) {
            std::vector<double> quietSales, resyncSales, burstSales;
            const double rssBefore = busyLanResidentMiB();
            double rssResync = 0;
            double rssBurst = 0;
            for (int round = 0; round < kResyncRounds; ++round) {
                for (int i = 0; i < kBusyLanSales; ++i)
                    quietSales.push_back(main.sell());
                resyncing.start();
                spinBusyLan([] { return false; }, std::chrono::milliseconds(1000));
                sellFor(main, resyncSales);
                resyncing.stop();
                rssResync = std::max(rssResync, busyLanResidentMiB());
                burst.start();
                spinBusyLan([] { return false; }, std::chrono::milliseconds(500));
                sellFor(main, burstSales);
                burst.stop();
                rssBurst = std::max(rssBurst, busyLanResidentMiB());
            }
            double seconds = 0;
            for (const double ms : resyncSales)
                seconds += ms / 1000.0;
            state.SetIterationTime(seconds);
            const double quietSale = busyLanPercentile(quietSales, 0.5);
            const double resyncSale = busyLanPercentile(resyncSales, 0.5);
            const double burstSale = busyLanPercentile(burstSales, 0.5);
            state.counters["sale_quiet_p50_ms"] = quietSale;
            state.counters["sale_resync_p50_ms"] = resyncSale;
            state.counters["sale_resync_max_ms"] = busyLanPercentile(resyncSales, 1.0);
            state.counters["sale_resync_over_quiet"] = quietSale > 0 ? resyncSale / quietSale : 0;
            state.counters["sale_burst_p50_ms"] = burstSale;
            state.counters["sale_burst_max_ms"] = busyLanPercentile(burstSales, 1.0);
            state.counters["sale_burst_over_quiet"] = quietSale > 0 ? burstSale / quietSale : 0;
            state.counters["resync_requests"] = resyncing.resyncs().requests;
            state.counters["resync_unexpected"] = resyncing.resyncs().refused + resyncing.resyncs().broken;
            state.counters["snapshots_answered"] =
                static_cast<double>(resyncing.snapshots().roundTripsMs.size());
            state.counters["snapshots_deferred"] = resyncing.snapshotsDeferred();
            state.counters["snapshot_p50_ms"] = resyncing.snapshots().percentile(0.5);
            state.counters["burst_answered"] = static_cast<double>(burst.snapshots().roundTripsMs.size());
            state.counters["burst_deferred"] = burst.snapshotsDeferred();
            state.counters["burst_unexpected"] = burst.resyncs().refused + burst.resyncs().broken;
            state.counters["rss_before_MiB"] = rssBefore;
            state.counters["rss_resync_MiB"] = rssResync;
            state.counters["rss_burst_MiB"] = rssBurst;
            if (!resyncing.firstProblem().empty())
                std::fprintf(stderr, "first unexpected answer: %s\n", resyncing.firstProblem().c_str());
        }
    });
}
BENCHMARK(BM_MainRegisterBesideResyncingRegisters)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace busy_lan_bench
