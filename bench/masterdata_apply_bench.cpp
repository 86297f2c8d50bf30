// An extra register applying 10 000 product changes from its main register, one event after the other
// through the real apply path (RuntimeMasterdataDistributionService::applyIncomingEvent: one database job
// per change with the duplicate and version checks, the changelog row, the product row and the audit
// event in one transaction). Two cases: 10 000 new products on an empty register, and 10 000 edits
// (version 2) of products the register already holds. Each iteration starts from a new register file;
// only the applies are timed. Reported: events per second.

#include "core/database/app_database.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/masterdata_incoming_apply.h"
#include "raw_insert.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "support/bench_task.h"
#include "support/hub_bench_server.h"
#include "support/masterdata_bench_register.h"

#include <QCoroTask>

#include "support/bench_application.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace venquil;

namespace masterdata_apply_bench {

constexpr int kApplyBenchChanges = 10000;

std::vector<HubEventEnvelope> applyBenchEvents(qint64 version, qint64 firstEventNumber) {
    const QDateTime at = QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC).addSecs(version * 60);
    std::vector<HubEventEnvelope> events;
    events.reserve(kApplyBenchChanges);
    for (int i = 0; i < kApplyBenchChanges; ++i)
        events.push_back(bench::masterdataBenchEnvelope(
            bench::masterdataBenchProductChange(i, version, at.addMSecs(i)), firstEventNumber + i));
    return events;
}

// Applies the events in order, each after the one before finished, as the event stream hands them over.
QCoro::Task<qint64> applyBenchAll(RuntimeMasterdataDistributionService& distribution,
                                  const std::vector<HubEventEnvelope>& events) {
    qint64 applied = 0;
    for (const HubEventEnvelope& event : events) {
        auto applying = distribution.applyIncomingEvent(event);
        const MasterdataApplyResult result = co_await applying;
        if (result.applied)
            ++applied;
    }
    co_return applied;
}

void applyBenchExpect(bool holds, const std::string& what) {
    if (!holds)
        throw std::runtime_error(what);
}

void BM_MasterdataApplyProductChanges(benchmark::State& state) {
    bench::runOrSkip(state, [&] {
        bench::ensureBenchApplication();
        const bool edits = state.range(0) == 1;
        const std::vector<HubEventEnvelope> created = applyBenchEvents(1, 1);
        const std::vector<HubEventEnvelope> edited =
            edits ? applyBenchEvents(2, kApplyBenchChanges + 1) : std::vector<HubEventEnvelope>();
        const std::vector<HubEventEnvelope>& timed = edits ? edited : created;
        qint64 applied = 0;
        for (auto _ : state) {
            state.PauseTiming();
            auto satellite = std::make_unique<bench::MasterdataBenchRegister>();
            if (edits)
                applyBenchExpect(bench::awaitBenchTask(applyBenchAll(satellite->distribution(), created)) ==
                                     kApplyBenchChanges,
                                 "the products to edit were not all applied");
            state.ResumeTiming();

            const qint64 done = bench::awaitBenchTask(applyBenchAll(satellite->distribution(), timed));

            state.PauseTiming();
            applyBenchExpect(done == kApplyBenchChanges, "not every change was applied");
            applyBenchExpect(bench::masterdataBenchRows(satellite->database(), "products") ==
                                 kApplyBenchChanges,
                             "the products table does not hold every product");
            applyBenchExpect(bench::masterdataBenchRows(satellite->database(), "masterdata_changelog") ==
                                 (edits ? 2 : 1) * kApplyBenchChanges,
                             "the changelog does not hold every change");
            applied += done;
            satellite.reset();
            state.ResumeTiming();
        }
        state.counters["events/s"] =
            benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
    });
}

BENCHMARK(BM_MasterdataApplyProductChanges)
    ->ArgName("edits")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace masterdata_apply_bench
