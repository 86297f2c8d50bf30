#include "services/printing/print_transport_lanes.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace venquil {

namespace {

// queued → running → ended (the caller takes the result) or abandoned (the caller gave up at the bound);
// queued → withdrawn (given up before it started).
enum LaneJobState : int {
    laneJobQueued = 0,
    laneJobRunning = 1,
    laneJobWithdrawn = 2,
    laneJobEnded = 3,
    laneJobAbandoned = 4,
};

struct LaneJob final : PrintLaneCall {
    std::atomic<int> state{laneJobQueued};
    std::function<void(PrintLaneCall&)> work;

    bool keep() override {
        int expected = laneJobRunning;
        return state.compare_exchange_strong(expected, laneJobEnded) || expected == laneJobEnded;
    }
    bool givenUp() const override { return state.load() == laneJobAbandoned; }

    // Tells the caller's thread how the job ended (nullptr: it completed); called once, from any thread.
    std::function<void(std::exception_ptr)> done;
    // A job bound from its turn: tells the caller's thread that its lane reached it. Touched by the lane
    // once the job was queued, and cleared there (it holds the job's give-up).
    std::function<void()> started;
};

// The caller's side of one run: read and written on the caller's thread only.
struct LaneWaiting {
    bool ended = false;
    std::exception_ptr error;
    std::coroutine_handle<> handle;

    void settle(std::exception_ptr failure) {
        if (ended)
            return;
        ended = true;
        error = std::move(failure);
        if (const auto waiter = std::exchange(handle, {}))
            waiter.resume();
    }
};

struct LaneAwaiter {
    std::shared_ptr<LaneWaiting> waiting;
    bool await_ready() const noexcept { return waiting->ended; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiting->handle = h; }
    void await_resume() const {
        if (waiting->error)
            std::rethrow_exception(waiting->error);
    }
};

} // namespace

struct PrintTransportLanes::Lane {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<LaneJob>> jobs;
    bool closing = false;
    // The latest moment the jobs handed to this lane may take by their bounds.
    std::chrono::steady_clock::time_point busyUntil{};

    // Ends the lane's thread once its present job is done; the jobs still queued fail at once.
    void close(const std::exception_ptr& queuedFailure) {
        std::deque<std::shared_ptr<LaneJob>> left;
        {
            std::lock_guard lock(mutex);
            closing = true;
            left.swap(jobs);
        }
        wake.notify_all();
        for (const auto& job : left) {
            job->started = nullptr;
            int expected = laneJobQueued;
            if (job->state.compare_exchange_strong(expected, laneJobWithdrawn)) {
                job->done(queuedFailure);
                job->done = nullptr;
            }
        }
    }

    static void serve(const std::shared_ptr<Lane>& lane) {
        for (;;) {
            std::shared_ptr<LaneJob> job;
            {
                std::unique_lock lock(lane->mutex);
                lane->wake.wait(lock, [&] { return lane->closing || !lane->jobs.empty(); });
                if (lane->jobs.empty())
                    return; // closing
                job = std::move(lane->jobs.front());
                lane->jobs.pop_front();
            }
            const std::function<void()> started = std::exchange(job->started, nullptr);
            int expected = laneJobQueued;
            if (!job->state.compare_exchange_strong(expected, laneJobRunning))
                continue; // its caller gave up before the lane reached it
            if (started)
                started();
            std::exception_ptr failure;
            try {
                job->work(*job);
                job->keep(); // a job that did not ask: its result, if its caller still waits
            } catch (...) {
                failure = std::current_exception();
            }
            job->work = nullptr; // release what it captured here, on the lane
            job->done(failure);
            job->done = nullptr;
        }
    }
};

namespace {} // namespace

struct PrintTransportLanes::Registry {
    std::mutex mutex;
    std::unordered_map<QString, std::shared_ptr<Lane>> lanes;
    int abandoned = 0;

    std::shared_ptr<Lane> laneFor(const QString& printer) {
        std::lock_guard lock(mutex);
        auto& lane = lanes[printer];
        if (!lane) {
            lane = std::make_shared<Lane>();
            // The thread holds its lane; detached, it ends by itself when the lane closes.
            std::thread([serving = lane] { Lane::serve(serving); }).detach();
        }
        return lane;
    }

    // The give-ups of the calls still waiting, by call (touched on the callers' thread); each is handed how
    // the call ends (its time-out, or the close).
    std::unordered_map<quint64, std::function<void(const std::exception_ptr&)>> waiting;
    quint64 nextCall = 0;
    bool cutNow = false;

    bool isCut() {
        std::lock_guard lock(mutex);
        return cutNow;
    }
    quint64 remember(std::function<void(const std::exception_ptr&)> giveUp) {
        std::lock_guard lock(mutex);
        waiting.emplace(++nextCall, std::move(giveUp));
        return nextCall;
    }
    void forget(quint64 call) {
        std::lock_guard lock(mutex);
        waiting.erase(call);
    }
    std::vector<std::function<void(const std::exception_ptr&)>> cut() {
        std::lock_guard lock(mutex);
        cutNow = true;
        std::vector<std::function<void(const std::exception_ptr&)>> giveUps;
        for (auto& [call, giveUp] : waiting)
            giveUps.push_back(giveUp);
        return giveUps;
    }

    void abandon(const QString& printer, const std::shared_ptr<Lane>& lane) {
        std::lock_guard lock(mutex);
        const auto found = lanes.find(printer);
        if (found == lanes.end() || found->second != lane)
            return;
        lanes.erase(found);
        ++abandoned;
    }
};

namespace {

// How a call ends that the close cut: it did not wait its bound, so it says the close ended it.
std::exception_ptr closedWhileWaiting() {
    return std::make_exception_ptr(PrintTransportTimeout(PrintTransportLanes::closedWhileWaitingText()));
}

QCoro::Task<void> awaitLaneJob(std::shared_ptr<LaneWaiting> waiting, std::shared_ptr<QObject> mailbox,
                               std::shared_ptr<PrintTransportLanes::Registry> registry = nullptr,
                               quint64 call = 0) {
    LaneAwaiter ending{waiting};
    co_await ending; // unguarded: a free coroutine holding only its own values
    if (registry)
        registry->forget(call);
    (void)mailbox; // kept alive until the end
}

} // namespace

PrintTransportLanes::PrintTransportLanes() : _registry(std::make_shared<Registry>()) {}

PrintTransportLanes::~PrintTransportLanes() {
    std::unordered_map<QString, std::shared_ptr<Lane>> lanes;
    {
        std::lock_guard lock(_registry->mutex);
        lanes.swap(_registry->lanes);
    }
    // A job still queued never goes; its caller hears that it failed.
    const auto closed = std::make_exception_ptr(PrintTransportTimeout(
        QStringLiteral("print.lane_closed: de opdracht is niet verstuurd (programma sluit).")));
    for (auto& [name, lane] : lanes)
        lane->close(closed);
}

std::shared_ptr<PrintTransportLanes> PrintTransportLanes::shared() {
    // Deliberately never destroyed (see the header).
    static auto* const lanes =
        new std::shared_ptr<PrintTransportLanes>(std::make_shared<PrintTransportLanes>());
    return *lanes;
}

int PrintTransportLanes::abandonedLanes() const {
    std::lock_guard lock(_registry->mutex);
    return _registry->abandoned;
}

QCoro::Task<void> PrintTransportLanes::run(QString printer, std::chrono::milliseconds limit,
                                           std::function<void()> job, QString timeoutText,
                                           PrintLaneBound bound) {
    return run(
        std::move(printer), limit, [work = std::move(job)](PrintLaneCall&) { work(); },
        std::move(timeoutText), bound);
}

QCoro::Task<void> PrintTransportLanes::run(QString printer, std::chrono::milliseconds limit,
                                           std::function<void(PrintLaneCall&)> job, QString timeoutText,
                                           PrintLaneBound bound) {
    auto waiting = std::make_shared<LaneWaiting>();
    const auto timedOut = std::make_exception_ptr(PrintTransportTimeout(timeoutText));
    if (_registry->isCut()) {
        waiting->settle(closedWhileWaiting());
        return awaitLaneJob(std::move(waiting), nullptr);
    }
    // Lives on the caller's thread; the job's end is posted to it, so the caller's state is touched there
    // only.
    std::shared_ptr<QObject> mailbox(new QObject(), [](QObject* box) { box->deleteLater(); });

    auto laneJob = std::make_shared<LaneJob>();
    laneJob->work = std::move(job);
    laneJob->done = [waiting, mailbox](std::exception_ptr failure) {
        QMetaObject::invokeMethod(
            mailbox.get(), [waiting, failure] { waiting->settle(failure); }, Qt::QueuedConnection);
    };

    const std::shared_ptr<Lane> lane = _registry->laneFor(printer);

    // Past the bound (or at a cut): a job not yet started is withdrawn; a running one is abandoned and keeps
    // its thread, which the printer's next job no longer waits for. A job whose call already came back and
    // kept its result ends as it did (its end is on its way to this thread). The call fails with `failure`.
    const std::function<void(const std::exception_ptr&)> giveUp =
        [registry = std::weak_ptr(_registry), waiting, laneJob, lane,
         printer](const std::exception_ptr& failure) {
            if (waiting->ended)
                return;
            int expected = laneJobQueued;
            if (!laneJob->state.compare_exchange_strong(expected, laneJobWithdrawn)) {
                expected = laneJobRunning;
                if (!laneJob->state.compare_exchange_strong(expected, laneJobAbandoned))
                    return;
                if (const auto lanes = registry.lock())
                    lanes->abandon(printer, lane);
                lane->close(failure);
            }
            waiting->settle(failure);
        };

    // A job bound from its turn waits first at most as long as the jobs ahead may take, and then has its
    // own bound from the moment its lane reaches it.
    std::chrono::milliseconds firstBound = limit;
    if (bound == PrintLaneBound::fromTurn)
        laneJob->started = [box = mailbox.get(), giveUp, limit, timedOut] {
            QMetaObject::invokeMethod(
                box,
                [box, giveUp, limit, timedOut] {
                    QTimer::singleShot(limit, box, [giveUp, timedOut] { giveUp(timedOut); });
                },
                Qt::QueuedConnection);
        };
    {
        std::lock_guard lock(lane->mutex);
        const auto now = std::chrono::steady_clock::now();
        if (bound == PrintLaneBound::fromTurn && lane->busyUntil > now)
            firstBound += std::chrono::ceil<std::chrono::milliseconds>(lane->busyUntil - now);
        lane->busyUntil = std::max(lane->busyUntil, now + firstBound);
        lane->jobs.push_back(laneJob);
    }
    lane->wake.notify_one();

    if (bound == PrintLaneBound::fromTurn) {
        // Its turn did not come within the time the jobs ahead may take: it never runs.
        QTimer::singleShot(firstBound, mailbox.get(), [waiting, laneJob, timedOut] {
            int expected = laneJobQueued;
            if (!waiting->ended && laneJob->state.compare_exchange_strong(expected, laneJobWithdrawn))
                waiting->settle(timedOut);
        });
    } else {
        QTimer::singleShot(limit, mailbox.get(), [giveUp, timedOut] { giveUp(timedOut); });
    }
    const quint64 id = _registry->remember(giveUp);
    return awaitLaneJob(std::move(waiting), std::move(mailbox), _registry, id);
}

QString PrintTransportLanes::closedWhileWaitingText() {
    return QStringLiteral("print.closed_while_waiting: Het programma werd gesloten terwijl de printer nog "
                          "niet had geantwoord.");
}

void PrintTransportLanes::cutWaits() {
    const std::exception_ptr closed = closedWhileWaiting();
    for (const std::function<void(const std::exception_ptr&)>& giveUp : _registry->cut())
        giveUp(closed);
}

} // namespace venquil
