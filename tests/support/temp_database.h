#pragma once

#include "core/database/app_database.h"

#include <QTemporaryDir>

#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace venquil::testing {

// A register database in a fresh temporary documents folder, removed with the fixture; or in a folder given,
// which is kept (a second process on the same register file).
class TempAppDatabase {
public:
    TempAppDatabase();
    explicit TempAppDatabase(const QString& existingFolder);

    AppDatabase& database() { return *_database; }
    QString folder() const { return _folder; }
    QString filePath() const;

    // Runs a job on the worker and waits for it; the job's exception is rethrown here.
    template <typename Job> auto run(Job job) {
        using R = decltype(job(std::declval<AppDatabase&>()));
        auto future = _database->run(std::move(job));
        if constexpr (std::is_void_v<R>)
            future.waitForFinished();
        else
            return future.result();
    }

    // Closes the database and opens the same folder again.
    void reopen();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QString _folder;
    std::unique_ptr<AppDatabase> _database;
};

// Keeps a database worker busy until released (at the latest when it goes): a job submitted meanwhile
// stays queued, so a caller that awaits it really waits, as on a busy register. Without it a fast job can
// end before its caller awaits it, and the caller goes on at once.
class WorkerHold {
public:
    // Any worker's database (the register's AppDatabase, the hub's HubDatabase).
    template <typename D> explicit WorkerHold(D& database) {
        _held = database.run([released = _release.get_future().share()](D&) { released.wait(); });
    }
    ~WorkerHold() { release(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    // Lets the worker go on and waits until it has left the hold.
    void release() {
        if (_released)
            return;
        _released = true;
        _release.set_value();
        _held.waitForFinished();
    }

private:
    std::promise<void> _release;
    QFuture<void> _held;
    bool _released = false;
};

} // namespace venquil::testing
