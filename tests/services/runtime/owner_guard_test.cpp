#include "core/runtime/owner_guard.h"
#include "services/runtime/task_outcome.h"
#include "support/task_run.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QCoroTimer>
#include <QFutureInterface>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace venquil;
using namespace std::chrono_literals;

namespace owner_guard_test {

// Counts how often a coroutine's locals were destroyed: an ended coroutine frees what it held.
struct Held {
    std::shared_ptr<int> count;
    ~Held() {
        if (count)
            ++*count;
    }
};

// An owner whose member coroutines wait for a future the test finishes by hand.
class Owner : public QObject {
public:
    std::vector<QString> steps;

    QCoro::Task<int> twice(QFuture<int> future, std::shared_ptr<int> freed) {
        const Held held{freed};
        auto waiting = guard(this, future);
        const int value = co_await waiting;
        steps.push_back(QStringLiteral("na wachten"));
        co_return value * 2;
    }

    // A member coroutine awaiting another one of the same owner.
    QCoro::Task<int> outer(QFuture<int> future, std::shared_ptr<int> freed) {
        auto inner = guard(this, twice(future, freed));
        const int value = co_await inner;
        steps.push_back(QStringLiteral("na binnenste"));
        co_return value + 1;
    }

    QCoro::Task<void> pause() {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1ms);
        auto pausing = guard(this, qCoro(timer).waitForTimeout());
        co_await pausing;
        steps.push_back(QStringLiteral("na pauze"));
    }

    QCoro::Task<void> ownedPause(std::chrono::milliseconds duration, std::shared_ptr<int> freed) {
        const Held held{freed};
        co_await guard(this, OwnedPause(this, duration));
        steps.push_back(QStringLiteral("na eigen pauze"));
    }

    int destroyedReceivers() const { return receivers(SIGNAL(destroyed(QObject*))); }
};

// An owner that is not a QObject holds its lifetime as its last member.
class PlainOwner {
public:
    bool resumed = false;
    QCoro::Task<int> wait(QFuture<int> future) {
        auto waiting = guard(_lifetime, future);
        const int value = co_await waiting;
        resumed = true;
        co_return value;
    }

private:
    AsyncLifetime _lifetime;
};

struct ManualFuture {
    QFutureInterface<int> promise;
    ManualFuture() { promise.reportStarted(); }
    QFuture<int> future() { return promise.future(); }
    void finish(int value) {
        promise.reportResult(value);
        promise.reportFinished();
    }
};

TEST(OwnerGuard, ALivingOwnerGetsTheValue) {
    Owner owner;
    ManualFuture manual;
    const auto freed = std::make_shared<int>(0);
    auto running = owner.outer(manual.future(), freed);
    QTimer::singleShot(0, [&] { manual.finish(20); });
    const TaskOutcome<int> outcome = venquil::testing::runToEnd(std::move(running));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome.value(), 41);
    EXPECT_EQ(owner.steps,
              (std::vector<QString>{QStringLiteral("na wachten"), QStringLiteral("na binnenste")}));
    EXPECT_EQ(*freed, 1);
}

TEST(OwnerGuard, AChainOfAGoneOwnerEndsWholeAndFreesItsFrames) {
    auto owner = std::make_unique<Owner>();
    const QPointer<Owner> watch(owner.get());
    ManualFuture manual;
    const auto freed = std::make_shared<int>(0);
    auto running = owner->outer(manual.future(), freed);
    // The owner goes while its work waits; the work finishes afterwards.
    QTimer::singleShot(0, [&] {
        owner.reset();
        manual.finish(20);
    });
    const TaskOutcome<int> outcome = venquil::testing::runToEnd(std::move(running));
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(outcome.holds<OwnerGone>());
    EXPECT_TRUE(outcome.holds<std::exception>()); // a living caller sees an ordinary failure
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(*freed, 1);
}

TEST(OwnerGuard, ADetachedTaskOfAGoneOwnerFreesItsFrame) {
    auto owner = std::make_unique<Owner>();
    ManualFuture manual;
    const auto freed = std::make_shared<int>(0);
    { auto detached = owner->outer(manual.future(), freed); } // nobody awaits it
    owner.reset();
    manual.finish(1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(*freed, 1);
}

TEST(OwnerGuard, TimerAwaitsAndOwnersThatAreNotObjects) {
    {
        auto owner = std::make_unique<Owner>();
        Owner* const raw = owner.get();
        auto running = raw->pause();
        owner.reset();
        const TaskOutcome<void> outcome = venquil::testing::runToEnd(std::move(running));
        EXPECT_TRUE(outcome.holds<OwnerGone>());
    }
    {
        Owner owner;
        const TaskOutcome<void> outcome = venquil::testing::runToEnd(owner.pause());
        EXPECT_TRUE(outcome);
        EXPECT_EQ(owner.steps, std::vector<QString>{QStringLiteral("na pauze")});
    }
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        auto owner = std::make_unique<PlainOwner>();
        ManualFuture manual;
        auto running = owner->wait(manual.future());
        const bool* resumed = keep ? &owner->resumed : nullptr;
        if (!keep)
            owner.reset();
        manual.finish(7);
        const TaskOutcome<int> outcome = venquil::testing::runToEnd(std::move(running));
        EXPECT_EQ(outcome.ok(), keep);
        if (keep) {
            EXPECT_EQ(outcome.value(), 7);
            EXPECT_TRUE(*resumed);
        }
    }
}

// A pause of a gone owner ends at once, with no event loop served afterwards (as at a program's end): its
// frame is freed, not left suspended. A pause that ran out leaves no connection on its owner.
TEST(OwnerGuard, AnOwnedPauseEndsWithItsOwner) {
    const auto freed = std::make_shared<int>(0);
    auto owner = std::make_unique<Owner>();
    { auto detached = owner->ownedPause(std::chrono::hours(1), freed); }
    EXPECT_EQ(*freed, 0);
    owner.reset();
    EXPECT_EQ(*freed, 1);

    Owner living;
    const int before = living.destroyedReceivers();
    const TaskOutcome<void> outcome = venquil::testing::runToEnd(living.ownedPause(1ms, freed));
    EXPECT_TRUE(outcome);
    EXPECT_EQ(living.steps, std::vector<QString>{QStringLiteral("na eigen pauze")});
    EXPECT_EQ(*freed, 2);
    EXPECT_EQ(living.destroyedReceivers(), before);
}

TEST(OwnerGuard, AnOutcomeAwaitedByName) {
    Owner owner;
    ManualFuture manual;
    auto body = [&owner, &manual]() -> QCoro::Task<int> {
        auto settling = asOutcome(owner.twice(manual.future(), nullptr));
        auto waiting = guard(&owner, settling);
        const TaskOutcome<int> outcome = co_await waiting;
        co_return outcome ? outcome.value() : -1;
    };
    auto running = body();
    manual.finish(4);
    const TaskOutcome<int> outcome = venquil::testing::runToEnd(std::move(running));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome.value(), 8);
}

// Work handed over from another thread runs on the owner's thread while the owner lives, and is dropped
// there once it went; on the owner's own thread it runs at once.
TEST(OwnerPost, CarriesWorkToTheOwnersThreadWhileTheOwnerLives) {
    auto owner = std::make_unique<Owner>();
    const OwnerPost<Owner> post(owner.get());
    QThread* ownerThread = QThread::currentThread();
    std::vector<QThread*> ranOn;
    const auto record = [&ranOn](Owner&) { ranOn.push_back(QThread::currentThread()); };

    post(record);
    EXPECT_EQ(ranOn, std::vector<QThread*>{ownerThread});

    std::thread([post, record] { post(record); }).join();
    EXPECT_EQ(ranOn.size(), 1u); // queued, not run on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(ranOn, (std::vector<QThread*>{ownerThread, ownerThread}));

    // Posted while the owner lives, delivered after it went; and posted after it went.
    std::thread([post, record] { post(record); }).join();
    owner.reset();
    std::thread([post, record] { post(record); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(ranOn.size(), 2u);
}

// The LAN's work waits behind the register's own: a turn of at most about a millisecond per pass of the
// event loop, after the own work queued by then, also when it was posted first.
TEST(WorkRanks, TheLansWorkRunsInShortTurnsBehindTheRegistersOwn) {
    Owner owner;
    const OwnerPost<Owner> lan(&owner, WorkRank::lan);
    const OwnerPost<Owner> own(&owner);
    std::vector<QString> order;
    std::vector<WorkRank> ranks;
    const auto note = [&order, &ranks](const QString& step) {
        order.push_back(step);
        ranks.push_back(currentWorkRank());
    };
    std::thread([&] {
        for (const QString& step :
             {QStringLiteral("lan 1"), QStringLiteral("lan 2"), QStringLiteral("lan 3")})
            lan([&note, &own, step](Owner&) {
                note(step);
                if (step == QLatin1String("lan 1")) {
                    // Posted while the first piece runs, which takes its turn's time: it comes before the
                    // second; the second and third, short, share a turn.
                    std::thread([&] { own([&note](Owner&) { note(QStringLiteral("eigen 2")); }); }).join();
                    std::this_thread::sleep_for(3ms);
                }
            });
        own([&note](Owner&) { note(QStringLiteral("eigen 1")); });
    }).join();
    for (int pass = 0; pass < 10 && order.size() < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("eigen 1"), QStringLiteral("lan 1"),
                                           QStringLiteral("eigen 2"), QStringLiteral("lan 2"),
                                           QStringLiteral("lan 3")}));
    EXPECT_EQ(ranks, (std::vector<WorkRank>{WorkRank::own, WorkRank::lan, WorkRank::own, WorkRank::lan,
                                            WorkRank::lan}));
    EXPECT_EQ(currentWorkRank(), WorkRank::own);
}

// A slow pass of the event loop (a frame drawn on its thread while an animation runs) does not slow the LAN
// to one piece per frame: a turn runs what is queued, up to its time.
TEST(WorkRanks, ASlowPassOfTheEventLoopStillRunsTheLansQueuedPieces) {
    Owner owner;
    const OwnerPost<Owner> lan(&owner, WorkRank::lan);
    constexpr int kPieces = 50;
    int frames = 0;
    int done = 0;
    // Each frame takes its pass's time and asks for the next pass, until the LAN's pieces are done.
    std::function<void()> frame = [&] {
        ++frames;
        std::this_thread::sleep_for(5ms);
        if (done < kPieces)
            QMetaObject::invokeMethod(&owner, frame, Qt::QueuedConnection);
    };
    std::thread([&] {
        for (int i = 0; i < kPieces; ++i)
            lan([&done](Owner&) { ++done; });
    }).join();
    QMetaObject::invokeMethod(&owner, frame, Qt::QueuedConnection);
    for (int pass = 0; pass < 4 * kPieces && done < kPieces; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(done, kPieces);
    EXPECT_LT(frames, 10);
    // The frame asked for last finds its owner gone and does not run.
}

// A route's handler, started by the LAN's work and waiting for its job, ends when its server's context goes:
// the job's end resumes it through the LAN line, where the gone lifetime stops it before it reads anything.
TEST(WorkRanks, AWaitInTheLansRankEndsWhenItsLifetimeWent) {
    bool resumed = false;
    AsyncLifetime lifetime;
    ManualFuture job;
    const auto handler = [&resumed](const AsyncLifetime& context, QFuture<int> future) -> QCoro::Task<int> {
        const int value = co_await guard(context, future);
        resumed = true;
        co_return value;
    };
    std::optional<QCoro::Task<int>> waiting;
    {
        const WorkRankScope scope(WorkRank::lan);
        waiting.emplace(handler(lifetime, job.future()));
    }
    lifetime.end();
    job.finish(3);
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
    EXPECT_FALSE(resumed);
}

// A coroutine the LAN's work started resumes from a guarded future in the LAN's rank, behind the own work
// queued by then; the register's own coroutine resumes at once when its future ends.
TEST(WorkRanks, ACoroutineResumesInTheRankOfTheWorkThatStartedIt) {
    Owner owner;
    const OwnerPost<Owner> lan(&owner, WorkRank::lan);
    std::vector<QString> order;
    std::vector<WorkRank> ranks;
    const auto waitAndNote = [&order, &ranks](Owner& self, QFuture<int> future,
                                              QString name) -> QCoro::Task<void> {
        auto waiting = guard(&self, future);
        co_await waiting;
        order.push_back(name);
        ranks.push_back(currentWorkRank());
    };
    QFutureInterface<int> lanJob;
    QFutureInterface<int> ownJob;
    lanJob.reportStarted();
    ownJob.reportStarted();
    std::thread([&] {
        lan([&](Owner& self) { [[maybe_unused]] auto waiting = waitAndNote(self, lanJob.future(), "lan"); });
    }).join();
    QCoreApplication::processEvents();
    [[maybe_unused]] auto ownWaiting = waitAndNote(owner, ownJob.future(), "eigen");
    EXPECT_TRUE(order.empty());

    // The LAN's job ends first, the register's own job right after it.
    std::thread([&] {
        lanJob.reportResult(1);
        lanJob.reportFinished();
        ownJob.reportResult(2);
        ownJob.reportFinished();
    }).join();
    for (int pass = 0; pass < 10 && order.size() < 2; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("eigen"), QStringLiteral("lan")}));
    EXPECT_EQ(ranks, (std::vector<WorkRank>{WorkRank::own, WorkRank::lan}));
}

} // namespace owner_guard_test
