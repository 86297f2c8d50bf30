#pragma once

// A hub state store over a real hub database file in a temporary folder, with a fixed clock and a save
// scheduler that runs queued saves only when a test says so. Store calls run inside hub database jobs,
// as in production.

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/runtime/clock.h"

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace venquil::testing {

class ManualSaveScheduler final : public HubSaveScheduler {
public:
    struct Task {
        std::chrono::milliseconds delay;
        std::function<void()> run;
    };
    void runAfter(std::chrono::milliseconds delay, std::function<void()> task) override {
        tasks.push_back({delay, std::move(task)});
    }
    // Runs and drops every queued task (call inside a hub job).
    void runAll() {
        auto pending = std::move(tasks);
        tasks.clear();
        for (auto& task : pending)
            task.run();
    }
    std::vector<Task> tasks;
};

class HubStateFixture {
public:
    explicit HubStateFixture(const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC))
        : clock(start) {
        open();
    }
    ~HubStateFixture() { close(); }

    // Runs `f()` on the hub database's worker and gives its value; its exception is rethrown here.
    template <typename F> auto hub(F f) {
        using R = std::invoke_result_t<F&>;
        auto future = _database->run([&f](HubDatabase&) { return f(); });
        if constexpr (std::is_void_v<R>)
            future.waitForFinished();
        else
            return future.result();
    }

    HubStateStore& store() { return *_store; }
    HubStatePersistence& persistence() { return *_persistence; }
    HubDatabase& database() { return *_database; }
    QString folder() const { return _dir.path(); }

    // Runs the queued saves on the worker.
    void runSaves() {
        hub([this] { scheduler.runAll(); });
    }

    // Drops store and database without saving what is queued (as a stopped process would), then opens
    // the file again with a new store restored from it.
    void restart() {
        close();
        open();
        hub([this] { _store->restoreFromPersistence(); });
    }

    FixedClock clock;
    ManualSaveScheduler scheduler;

private:
    void open() {
        _database = HubDatabase::open([path = _dir.path()] { return path; });
        _persistence = std::make_unique<HubStatePersistence>(*_database, clock);
        _store = std::make_unique<HubStateStore>(*_persistence, scheduler, clock);
    }
    void close() {
        _store.reset();
        _persistence.reset();
        _database.reset();
        scheduler.tasks.clear();
    }

    QTemporaryDir _dir;
    std::unique_ptr<HubDatabase> _database;
    std::unique_ptr<HubStatePersistence> _persistence;
    std::unique_ptr<HubStateStore> _store;
};

} // namespace venquil::testing
