#pragma once

// A hub database file in a temporary folder with its persistence and store, as the hub role builds them;
// queued saves never run (a benchmark saves when it measures it).

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/runtime/clock.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace venquil::bench {

inline const QDateTime& hubBenchStart() {
    static const QDateTime start(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    return start;
}

// Queued saves never run: the benchmarks save when they measure it.
class HubBenchSaveScheduler final : public HubSaveScheduler {
public:
    void runAfter(std::chrono::milliseconds, std::function<void()>) override {}
};

// A hub database file in a temporary folder with its persistence and store, as the hub role builds them.
class HubBenchStore {
public:
    HubBenchStore() : _clock(hubBenchStart()) {
        _database = HubDatabase::open([path = _dir.path()] { return path; });
        _persistence = std::make_unique<HubStatePersistence>(*_database, _clock);
        _store = std::make_unique<HubStateStore>(*_persistence, _scheduler, _clock);
        _database->run([](HubDatabase&) {}).waitForFinished(); // open outside the measurement
    }
    ~HubBenchStore() { close(); }
    HubBenchStore(const HubBenchStore&) = delete;
    HubBenchStore& operator=(const HubBenchStore&) = delete;

    HubStateStore& store() { return *_store; }
    HubDatabase& database() { return *_database; }
    std::string file() const {
        return QDir(_dir.path()).filePath(QString::fromLatin1(HubDatabase::kFileName)).toStdString();
    }
    qint64 nowSeconds() const { return _clock.nowUtc().toSecsSinceEpoch(); }

    // Drops store and database; the file stays until this object is gone.
    void close() {
        _store.reset();
        _persistence.reset();
        _database.reset();
    }

private:
    QTemporaryDir _dir;
    FixedClock _clock;
    HubBenchSaveScheduler _scheduler;
    std::unique_ptr<HubDatabase> _database;
    std::unique_ptr<HubStatePersistence> _persistence;
    std::unique_ptr<HubStateStore> _store;
};

} // namespace venquil::bench
