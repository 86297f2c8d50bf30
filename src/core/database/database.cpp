#include "core/database/database.h"

#include "core/database/sql/sql_error.h"

#include <chrono>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace venquil {

namespace database_worker_detail {

// How long an idle worker keeps looking for the next job before it blocks. Callers often submit the
// next job right after the previous one's value reached them; catching it here saves waking a blocked
// thread, which costs tens of microseconds (more on a loaded or virtual machine).
constexpr std::chrono::microseconds kSpin{200};
// Spin rounds between two yields, so a busy machine gets the core back now and then.
constexpr int kRoundsPerYield = 16;

void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    for (int i = 0; i < 8; ++i)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spinning only pays when the caller can run on another core meanwhile; on one core it would only
// keep the caller from running.
bool mayUseSeveralCores() {
#if defined(__linux__)
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof(cpus), &cpus) == 0)
        return CPU_COUNT(&cpus) > 1;
#endif
    return std::thread::hardware_concurrency() > 1;
}

} // namespace database_worker_detail

Database::Database(std::function<QString()> pathProvider, bool readOnly)
    : _pathProvider(std::move(pathProvider)), _readOnly(readOnly), _thread([this] { workerLoop(); }) {}

Database::~Database() {
    stopWorker();
}

void Database::stopWorker() {
    {
        std::lock_guard lock(_queueMutex);
        if (_stopping)
            return;
        _stopping = true;
        _workPending.store(true, std::memory_order_relaxed);
    }
    _queueCondition.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void Database::post(std::function<void()> task) {
    class FunctionJob final : public QueuedJob {
    public:
        explicit FunctionJob(std::function<void()> task) : _task(std::move(task)) {}
        void run(Database&) override { _task(); }

    private:
        std::function<void()> _task;
    };
    enqueue(new FunctionJob(std::move(task)), false);
}

void Database::enqueue(QueuedJob* taken, bool first) {
    std::unique_ptr<QueuedJob> job(taken);
    if (isWorkerThread()) {
        job->run(*this);
        return;
    }
    bool notify = false;
    {
        std::lock_guard lock(_queueMutex);
        (first ? _firstQueue : _queue).push_back(std::move(job));
        _workPending.store(true, std::memory_order_relaxed);
        notify = _workerBlocked;
    }
    // Outside the lock, so the woken worker does not block on it at once. A worker that is not blocked
    // finds the job itself: it checks the queue under the lock before it blocks.
    if (notify)
        _queueCondition.notify_one();
}

void Database::spinForWork() {
    using namespace database_worker_detail;
    const auto deadline = std::chrono::steady_clock::now() + kSpin;
    int round = 0;
    while (!_workPending.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < deadline) {
        if (++round % kRoundsPerYield == 0)
            std::this_thread::yield();
        else
            cpuRelax();
    }
}

void Database::workerLoop() {
    const bool spin = database_worker_detail::mayUseSeveralCores();
    for (;;) {
        std::unique_ptr<QueuedJob> job;
        {
            std::unique_lock lock(_queueMutex);
            const auto idle = [this] { return _queue.empty() && _firstQueue.empty(); };
            if (spin && idle() && !_stopping) {
                lock.unlock();
                spinForWork();
                lock.lock();
            }
            if (idle() && !_stopping) {
                _workerBlocked = true;
                _queueCondition.wait(lock, [this, &idle] { return _stopping || !idle(); });
                _workerBlocked = false;
            }
            if (idle())
                break; // stopping, and every submitted job has run
            std::deque<std::unique_ptr<QueuedJob>>& from = _firstQueue.empty() ? _queue : _firstQueue;
            job = std::move(from.front());
            from.pop_front();
            if (idle() && !_stopping)
                _workPending.store(false, std::memory_order_relaxed);
        }
        job->run(*this);
        // After close or drain there is nothing left to publish: every job before them published its own.
        publishChanges();
    }
    _connection.reset();
}

sql::Connection& Database::connection() {
    if (!isWorkerThread())
        throw std::logic_error("database connection used outside its worker");
    ensureOpen();
    return *_connection;
}

void Database::ensureOpen() {
    if (_connection)
        return;
    const QString path = _pathProvider();
    auto connection = std::make_unique<sql::Connection>(path, _readOnly);
    onOpen(*connection); // throws: the connection is dropped and the next job tries again
    _connection = std::move(connection);
}

QFuture<void> Database::close() {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    auto task = [this, promise] {
        publishChanges();
        _connection.reset();
        promise->finish();
    };
    post(task);
    return future;
}

QFuture<void> Database::drain() {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    auto task = [promise] { promise->finish(); };
    post(task);
    return future;
}

int Database::subscribeChanges(ChangeListener listener) {
    std::lock_guard lock(_listenerMutex);
    const int token = _nextToken++;
    _listeners.emplace(token, std::move(listener));
    return token;
}

void Database::unsubscribeChanges(int token) {
    std::lock_guard lock(_listenerMutex);
    _listeners.erase(token);
}

void Database::publishChanges() {
    if (!_connection || _connection->transactionDepth() > 0)
        return;
    const std::set<QString> tables = _connection->takeCommittedWrites();
    if (tables.empty())
        return;
    std::vector<ChangeListener> listeners;
    {
        std::lock_guard lock(_listenerMutex);
        for (const auto& [token, listener] : _listeners)
            listeners.push_back(listener);
    }
    for (const auto& listener : listeners) {
        try {
            listener(tables);
        } catch (...) {
            // A listener's failure must not take down the worker or other listeners.
        }
    }
}

} // namespace venquil
