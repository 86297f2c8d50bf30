// Handing a job to the database worker and getting its value back. The job does no SQL: it keeps the
// worker busy for a fixed time (the argument, in microseconds), as a command does, so the caller has
// time to fall asleep. "handoff_us" is what the caller pays on top of the job: queueing, waking the
// worker and waking the caller. Measured with a blocked caller (tools and tests) and with a caller in
// an event loop that is told through a QFutureWatcher (what co_await on the job's future does).

#include "core/database/app_database.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include "support/bench_application.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace venquil;

namespace worker_handoff_bench {

using HandOffClock = std::chrono::steady_clock;

// Busy, not asleep: the worker's core stays in use as it does while SQLite works.
int busyFor(std::chrono::microseconds duration) {
    const auto end = HandOffClock::now() + duration;
    int spins = 0;
    while (HandOffClock::now() < end)
        ++spins;
    return spins;
}

// Sums over all iterations, in seconds: submit to job start, the job, job end to the caller's return.
struct HandOffTimes {
    double toWorker = 0;
    double job = 0;
    double total = 0;
    HandOffClock::time_point submitted;

    void report(benchmark::State& state) const {
        const auto average = [](double seconds) {
            return benchmark::Counter(seconds * 1e6, benchmark::Counter::kAvgIterations);
        };
        state.counters["job_us"] = average(job);
        state.counters["handoff_us"] = average(total - job);
        state.counters["to_worker_us"] = average(toWorker);
        state.counters["back_us"] = average(total - job - toWorker);
    }
};

// The job writes its own times; the caller reads them after the future is done.
auto timedBusyJob(std::chrono::microseconds duration, HandOffTimes& times) {
    times.submitted = HandOffClock::now();
    return [duration, &times](AppDatabase&) {
        const auto start = HandOffClock::now();
        const int spins = busyFor(duration);
        const auto end = HandOffClock::now();
        times.toWorker += std::chrono::duration<double>(start - times.submitted).count();
        times.job += std::chrono::duration<double>(end - start).count();
        return spins;
    };
}

void BM_HandOffBlocking(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase&) {}).waitForFinished();
    const std::chrono::microseconds duration(state.range(0));
    HandOffTimes times;
    for (auto _ : state) {
        auto job = timedBusyJob(duration, times);
        benchmark::DoNotOptimize(database.run(std::move(job)).result());
        times.total += std::chrono::duration<double>(HandOffClock::now() - times.submitted).count();
    }
    times.report(state);
}
BENCHMARK(BM_HandOffBlocking)->Arg(0)->Arg(20)->Arg(150)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HandOffEventLoop(benchmark::State& state) {
    bench::ensureBenchApplication();
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase&) {}).waitForFinished();
    const std::chrono::microseconds duration(state.range(0));
    HandOffTimes times;
    QEventLoop loop;
    QFutureWatcher<int> watcher;
    QObject::connect(&watcher, &QFutureWatcher<int>::finished, &loop, &QEventLoop::quit);
    for (auto _ : state) {
        auto job = timedBusyJob(duration, times);
        watcher.setFuture(database.run(std::move(job)));
        loop.exec();
        times.total += std::chrono::duration<double>(HandOffClock::now() - times.submitted).count();
    }
    times.report(state);
}
BENCHMARK(BM_HandOffEventLoop)->Arg(0)->Arg(20)->Arg(150)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace worker_handoff_bench
