#include "core/database/app_database.h"

#include <QFuture>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace venquil;

namespace database_worker_test {

using namespace std::chrono_literals;

// The pauses between a caller's jobs decide how the worker takes the next one: at once (no pause), while
// it is still looking for work after the previous job (a short pause), or after it has blocked (a long
// pause). Every way must run each job exactly once, one at a time, in each caller's order.
struct PauseCase {
    const char* name;
    std::chrono::microseconds pause;
};

class DatabaseWorkerHandOffTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(DatabaseWorkerHandOffTest, JobsFromSeveralThreadsRunOnceEachOneAtATimeInCallerOrder) {
    constexpr int kCallers = 4;
    constexpr int kJobsPerCaller = 40;
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });

    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::mutex seenMutex;
    std::vector<std::vector<int>> seen(kCallers);

    std::vector<std::thread> callers;
    for (int caller = 0; caller < kCallers; ++caller) {
        callers.emplace_back([&, caller] {
            for (int job = 0; job < kJobsPerCaller; ++job) {
                QFuture<int> done = database.run([&, caller, job](AppDatabase& d) {
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    // A real statement, so the job runs on the open connection.
                    const int value = d.connection().queryScalar<int>("SELECT ?", job).value_or(-1);
                    {
                        std::lock_guard lock(seenMutex);
                        seen[caller].push_back(value);
                    }
                    running.fetch_sub(1);
                    return value;
                });
                // Every second job is waited for, the others are left queued behind it.
                if (job % 2 == 1) {
                    EXPECT_EQ(done.result(), job);
                }
                if (GetParam().pause.count() > 0)
                    std::this_thread::sleep_for(GetParam().pause);
            }
        });
    }
    for (auto& caller : callers)
        caller.join();
    database.run([](AppDatabase&) {}).waitForFinished();

    EXPECT_FALSE(overlapped);
    std::vector<int> expected;
    for (int job = 0; job < kJobsPerCaller; ++job)
        expected.push_back(job);
    for (int caller = 0; caller < kCallers; ++caller)
        EXPECT_EQ(seen[caller], expected) << "caller " << caller;
}

INSTANTIATE_TEST_SUITE_P(Pauses, DatabaseWorkerHandOffTest,
                         ::testing::Values(PauseCase{"none", 0us}, PauseCase{"short", 20us},
                                           PauseCase{"long", 2ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// Jobs still queued when the database goes away all run before the worker ends, whether the worker was
// busy, still looking for work or blocked when they arrived.
TEST(DatabaseWorkerTest, QueuedJobsRunBeforeTheDatabaseGoes) {
    for (const auto idle : {0us, 20us, 2000us}) {
        std::atomic<int> ran{0};
        QTemporaryDir dir;
        {
            AppDatabase database([&] { return dir.path(); });
            database.run([](AppDatabase&) {}).waitForFinished();
            std::this_thread::sleep_for(idle);
            for (int i = 0; i < 25; ++i)
                database.run([&ran](AppDatabase&) { ran.fetch_add(1); });
        }
        EXPECT_EQ(ran.load(), 25) << "idle " << idle.count() << " us";
    }
}

// A job submitted first runs ahead of every job waiting, after the first ones submitted before it; the rest
// keep their order, and a close or drain still waits for all of them.
// A register database whose jobs can be submitted first.
struct FirstJobsDatabase : AppDatabase {
    using AppDatabase::AppDatabase;
    template <typename Job> auto runFirst(Job job) {
        return submitFirst(
            [this, job = std::move(job)]() mutable { return job(static_cast<AppDatabase&>(*this)); });
    }
};

TEST(DatabaseWorkerTest, FirstJobsRunAheadOfTheWaitingOnesInTheirOwnOrder) {
    QTemporaryDir dir;
    FirstJobsDatabase database([&] { return dir.path(); });
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> inside;
    database.run([&](AppDatabase&) {
        inside.set_value();
        released.wait();
    });
    inside.get_future().wait();
    std::mutex mutex;
    std::vector<QString> order;
    const auto note = [&](QString what) {
        return [&, what](AppDatabase&) {
            std::lock_guard lock(mutex);
            order.push_back(what);
        };
    };
    database.run(note(QStringLiteral("a")));
    database.run(note(QStringLiteral("b")));
    database.runFirst(note(QStringLiteral("first-1")));
    database.run(note(QStringLiteral("c")));
    database.runFirst(note(QStringLiteral("first-2")));
    QFuture<void> drained = database.drain();
    release.set_value();
    drained.waitForFinished();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("first-1"), QStringLiteral("first-2"),
                                           QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // From inside a job it runs at once, as every nested job does.
    EXPECT_EQ(
        database.run([&](AppDatabase&) { return database.runFirst([](AppDatabase&) { return 7; }).result(); })
            .result(),
        7);
}

} // namespace database_worker_test
