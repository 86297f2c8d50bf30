#pragma once

// One database file, one worker thread, one connection. Jobs run on the worker one at a time in
// submission order; `run` hands back a QFuture that carries the job's value or its exception. An idle
// worker looks for the next job for a moment before it blocks, so back-to-back jobs skip a wake-up.

#include "core/database/sql/connection.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

namespace venquil {

class Database {
public:
    using ChangeListener = std::function<void(const std::set<QString>& tables)>;

    // `pathProvider` is asked for the file path when the first job arrives; it may throw. `readOnly`: the
    // connection only reads a file another connection writes (WAL lets it read beside that writer).
    explicit Database(std::function<QString()> pathProvider, bool readOnly = false);
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The open connection. Only valid inside a job (on the worker thread).
    sql::Connection& connection();

    // Called on the worker thread after every job that committed writes, with the tables written.
    int subscribeChanges(ChangeListener listener);
    void unsubscribeChanges(int token);

    // Closes the connection after the jobs submitted so far; the next job opens the file again.
    QFuture<void> close();
    // Ends once the jobs submitted so far have ended; opens nothing.
    QFuture<void> drain();

    bool isWorkerThread() const { return std::this_thread::get_id() == _thread.get_id(); }
    bool isReadOnly() const { return _readOnly; }

protected:
    // Runs `job()` on the worker after the file is open. Called from the worker itself (a job that
    // submits another), the job runs at once, inline: a job never waits on its own worker.
    template <typename Job> auto submit(Job job) { return submitJob(std::move(job), false); }
    // As submit, ahead of every job waiting (after earlier first jobs): for the register's own work on a
    // worker whose queue the LAN's requests fill too (the hub's), so that the sale does not wait behind them.
    template <typename Job> auto submitFirst(Job job) { return submitJob(std::move(job), true); }

    // Sets up a freshly opened connection (pragmas, schema hooks). Throwing fails the opening.
    virtual void onOpen(sql::Connection& connection) = 0;

    // Subclasses stop the worker in their destructor, before their own members go.
    void stopWorker();

private:
    // A job in the worker's queue. The queue and the worker know only this base; what depends on a job's
    // type is its call alone (JobOf), and the promise and its error handling depend only on the result type:
    // a build with hundreds of jobs compiles far less for them than with a std::function per job.
    class QueuedJob {
    public:
        virtual ~QueuedJob() = default;
        virtual void run(Database& database) = 0;
    };

    template <typename R> class PromisedJob : public QueuedJob {
    public:
        PromisedJob() { _promise.start(); }
        QFuture<R> future() { return _promise.future(); }
        void run(Database& database) final {
            try {
                database.ensureOpen();
                if constexpr (std::is_void_v<R>) {
                    call();
                } else {
                    _promise.addResult(call());
                }
            } catch (...) {
                _promise.setException(std::current_exception());
            }
            _promise.finish();
        }

    private:
        virtual R call() = 0;
        QPromise<R> _promise;
    };

    template <typename R, typename Job> class JobOf final : public PromisedJob<R> {
    public:
        explicit JobOf(Job&& job) : _job(std::move(job)) {}

    private:
        R call() override { return _job(); }
        Job _job;
    };

    template <typename Job> auto submitJob(Job job, bool first) {
        using R = decltype(job());
        auto* queued = new JobOf<R, Job>(std::move(job));
        QFuture<R> future = queued->future();
        enqueue(queued, first);
        return future;
    }

    // Takes the job over. On the worker itself it runs at once; else it waits in its queue. (A raw pointer
    // here keeps the smart pointer's templates out of every job's submission.)
    void enqueue(QueuedJob* job, bool first);
    // A job of this class itself (close, drain): runs without opening the file.
    void post(std::function<void()> task);
    void workerLoop();
    void spinForWork();
    void ensureOpen();
    void publishChanges();

    std::function<QString()> _pathProvider;
    bool _readOnly = false;
    std::unique_ptr<sql::Connection> _connection;

    std::mutex _queueMutex;
    std::condition_variable _queueCondition;
    std::deque<std::unique_ptr<QueuedJob>> _queue;
    // Jobs submitted first (submitFirst): taken before `_queue`.
    std::deque<std::unique_ptr<QueuedJob>> _firstQueue;
    bool _stopping = false;
    // Guarded by the queue mutex: the worker is blocked on the condition and must be notified.
    bool _workerBlocked = false;
    // A hint for the worker's brief spin, kept with the queue under its mutex: a task is queued or the
    // worker is stopping. The queue and `_stopping` stay the truth.
    std::atomic<bool> _workPending{false};

    std::mutex _listenerMutex;
    std::map<int, ChangeListener> _listeners;
    int _nextToken = 1;

    std::thread _thread;
};

} // namespace venquil
