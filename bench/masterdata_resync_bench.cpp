// An extra register catching up on its main register over loopback: one page of 1 000 product changes
// of the hub's change feed (GET /hub/v1/masterdata/changes with the compound cursor). Two measures:
// the page alone (request, the hub's changelog query, the answer's JSON read by the client), and a whole
// resync run of that page (the page, every change through the real apply path, and the empty next page
// that tells the feed is done) on a new, empty register file. Reported: changes per second.

#include "core/database/app_database.h"
#include "raw_insert.h"
#include "services/hub/venquil_hub_server.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/bench_application.h"
#include "support/bench_task.h"
#include "support/hub_bench_server.h"
#include "support/masterdata_bench_register.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace venquil;

namespace masterdata_resync_bench {

constexpr int kResyncBenchChanges = 1000;

// The main register with 1 000 product changes of one import minute in its changelog, and the extra
// register paired.
struct ResyncBenchHub {
    ResyncBenchHub() {
        const QDateTime at(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC);
        std::vector<MasterdataChangeEvent> changes;
        changes.reserve(kResyncBenchChanges);
        for (int i = 0; i < kResyncBenchChanges; ++i)
            changes.push_back(bench::masterdataBenchProductChange(i, 1, at.addMSecs(i * 60)));
        bench::appendMasterdataBenchChangelog(server.registerDatabase(), changes);
        device = server.pairDevice(QStringLiteral("sat-1"));
    }

    std::unique_ptr<VenquilHubHttpClient> client() const {
        VenquilHubHttpClientOptions options;
        options.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
        return std::make_unique<VenquilHubHttpClient>(
            QStringLiteral("http://127.0.0.1:%1").arg(server.port()), device.id, QStringLiteral("loc-1"),
            bench::kMasterdataBenchTenant, options);
    }

    bench::HubBenchServer server;
    bench::HubBenchDevice device;
};

ResyncBenchHub& resyncBenchHub() {
    static ResyncBenchHub& hub = bench::keptToTheEnd(new ResyncBenchHub());
    return hub;
}

void resyncBenchExpect(bool holds, const std::string& what) {
    if (!holds)
        throw std::runtime_error(what);
}

void BM_MasterdataResyncPageFetch1000(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        ResyncBenchHub& hub = resyncBenchHub();
        const std::unique_ptr<VenquilHubHttpClient> client = hub.client();
        const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        qint64 fetched = 0;
        for (auto _ : state) {
            const HubMasterdataChangesPage page =
                bench::awaitBenchTask(client->fetchMasterdataChanges(kResyncBenchChanges, epoch));
            resyncBenchExpect(page.events.size() == kResyncBenchChanges,
                              "the page does not hold 1000 changes");
            fetched += static_cast<qint64>(page.events.size());
        }
        state.counters["changes/s"] =
            benchmark::Counter(static_cast<double>(fetched), benchmark::Counter::kIsRate);
    });
}

void BM_MasterdataResyncRun1000(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        ResyncBenchHub& hub = resyncBenchHub();
        qint64 applied = 0;
        for (auto _ : state) {
            state.PauseTiming();
            auto satellite = std::make_unique<bench::MasterdataBenchRegister>();
            const std::unique_ptr<VenquilHubHttpClient> client = hub.client();
            state.ResumeTiming();

            const qint64 done = bench::awaitBenchTask(satellite->resync().resync(
                *client, bench::kMasterdataBenchTenant, MasterdataReconnectResyncService::kMaxLimit));

            state.PauseTiming();
            resyncBenchExpect(done == kResyncBenchChanges, "the resync did not apply every change");
            resyncBenchExpect(bench::masterdataBenchRows(satellite->database(), "products") ==
                                  kResyncBenchChanges,
                              "the products table does not hold every product");
            applied += done;
            satellite.reset();
            state.ResumeTiming();
        }
        state.counters["changes/s"] =
            benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
    });
}

BENCHMARK(BM_MasterdataResyncPageFetch1000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_MasterdataResyncRun1000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace masterdata_resync_bench
