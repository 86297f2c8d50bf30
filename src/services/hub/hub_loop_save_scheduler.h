#pragma once

// The hub state store's save queue on the event loop: a timer there posts each task back to the hub
// database's worker as a job.

#include "core/hub/hub_state_store.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace venquil {

class HubDatabase;

class HubLoopSaveScheduler final : public HubSaveScheduler {
public:
    // Make it on the event loop's thread; its timers run there.
    explicit HubLoopSaveScheduler(HubDatabase& database);
    ~HubLoopSaveScheduler() override;

    // Safe from any thread (the store calls it on the hub worker). Tasks still waiting when the scheduler
    // is gone are dropped.
    void runAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
    // From now on no task reaches the hub database any more, also none already waiting; on the event loop.
    void stop();

private:
    HubDatabase& _database;
    std::unique_ptr<QObject> _context;
    std::shared_ptr<std::atomic<bool>> _stopped = std::make_shared<std::atomic<bool>>(false);
};

} // namespace venquil
