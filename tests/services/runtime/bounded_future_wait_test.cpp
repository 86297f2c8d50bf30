// A worker's bounded wait for another worker's job: the value, the job's exception, a job that never runs,
// a late end after a time-out, and thousands of rounds of waits on a real hub database worker from several
// threads at once, some of them timing out (the pattern that crashed the main register).

#include "services/runtime/bounded_future_wait.h"

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"
#include "support/hub_test_server.h"

#include <QFuture>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace venquil;

namespace bounded_future_wait_test {

TEST(BoundedJob, TellsTheValueTheExceptionAndAJobThatNeverRan) {
    {
        BoundedJob<int> counting;
        std::thread worker([job = counting.job([](int base) { return base + 1; })]() mutable { job(41); });
        EXPECT_TRUE(counting.waitFor(std::chrono::seconds(10)));
        EXPECT_EQ(counting.take(), 42);
        worker.join();
    }
    {
        BoundedJob<void> failing;
        std::thread worker(
            [job = failing.job([] { throw std::runtime_error("kapot"); })]() mutable { job(); });
        EXPECT_TRUE(failing.waitFor(std::chrono::seconds(10)));
        EXPECT_THROW(failing.take(), std::runtime_error);
        worker.join();
    }
    {
        // A worker that refuses the job drops it: the waiter learns so at once, not at its limit.
        BoundedJob<int> dropped;
        {
            [[maybe_unused]] auto job = dropped.job([] { return 1; });
        }
        EXPECT_TRUE(dropped.waitFor(std::chrono::milliseconds(0)));
        EXPECT_THROW(dropped.take(), std::runtime_error);
        // With the future the refusing worker handed back, its own reason.
        const QFuture<void> refused = QtFuture::makeExceptionalFuture<void>(
            std::make_exception_ptr(std::runtime_error("register database is gone")));
        try {
            dropped.take(refused);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "register database is gone");
        }
    }
    {
        // A waiter that gave up leaves; the job's later end reaches only the shared state.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        auto late = std::make_unique<BoundedJob<int>>();
        std::thread worker([released, job = late->job([released] {
            released.wait();
            return 7;
        })]() mutable { job(); });
        EXPECT_FALSE(late->waitFor(std::chrono::milliseconds(1)));
        late.reset();
        release.set_value();
        worker.join();
    }
}

// Four threads wait for jobs on the hub worker, as the register worker and the hub's own callers do. Most
// jobs end at once (a text read), so the worker often ends one while its waiter is still setting out to
// wait; now and then a claim with its release, and one wait in fifty gives up at once. Every round must
// end with an answer or a time-out, never a crash.
TEST(BoundedJob, ThousandsOfWaitsOnABusyHubWorkerFromSeveralThreads) {
    venquil::testing::HubTestServer hub;
    const HubStoreAccess access{std::shared_ptr<HubDatabase>(&hub.hubDatabase(), [](HubDatabase*) {}),
                                std::shared_ptr<HubStateStore>(&hub.store(), [](HubStateStore*) {})};
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::atomic<int> answered = 0;
    std::atomic<int> timedOut = 0;
    std::vector<std::thread> waiters;
    for (int t = 0; t < kThreads; ++t)
        waiters.emplace_back([&, t] {
            const QString device = QStringLiteral("kassa-%1").arg(t);
            for (int i = 0; i < kRounds; ++i) {
                const std::chrono::milliseconds limit(i % 50 == t ? 0 : 10'000);
                HubStoreLockAdapter adapter(access, limit);
                const QString table = QStringLiteral("tafel-%1-%2").arg(t).arg(i % 5);
                try {
                    if (i % 100 == 0) {
                        adapter.claimResource(QStringLiteral("table"), table, device, std::nullopt,
                                              QStringLiteral("cmd-%1-%2").arg(t).arg(i), false);
                        adapter.releaseResource(table, QStringLiteral("table"), device, false);
                    } else {
                        adapter.lockConflictOperatorMessage(device, QStringLiteral("table"));
                    }
                    ++answered;
                } catch (const std::exception&) {
                    ++timedOut;
                }
            }
        });
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(answered + timedOut, kThreads * kRounds);
    // The worker is still whole: a job after the storm is answered.
    HubStoreLockAdapter patient(access, std::chrono::seconds(30));
    EXPECT_TRUE(patient
                    .claimResource(QStringLiteral("table"), QStringLiteral("tafel-na"),
                                   QStringLiteral("kassa-0"), std::nullopt, QStringLiteral("cmd-na"), false)
                    .granted);
}

} // namespace bounded_future_wait_test
