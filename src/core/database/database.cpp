#include "core/database/database.h"

#include "core/database/sql/sql_error.h"

#include <vector>

namespace venquil {

Database::Database(std::function<QString()> pathProvider)
    : _pathProvider(std::move(pathProvider)), _thread([this] { workerLoop(); }) {}

Database::~Database() {
    stopWorker();
}

void Database::stopWorker() {
    {
        std::lock_guard lock(_queueMutex);
        if (_stopping)
            return;
        _stopping = true;
    }
    _queueCondition.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void Database::post(std::function<void()> task) {
    {
        std::lock_guard lock(_queueMutex);
        _queue.push_back(std::move(task));
    }
    _queueCondition.notify_one();
}

void Database::workerLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(_queueMutex);
            _queueCondition.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_queue.empty())
                break; // stopping, and every submitted job has run
            task = std::move(_queue.front());
            _queue.pop_front();
        }
        task();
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
    auto connection = std::make_unique<sql::Connection>(path);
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
    if (isWorkerThread())
        task();
    else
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
