// The process-wide master-data hook: clearing it while a worker thread runs it waits for that call, so the
// objects the hook points into may go right after it is cleared.

#include "core/masterdata/masterdata_change_hook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace masterdata_change_hook_test {

using namespace venquil;

TEST(MasterdataChangeHookTest, ClearingWaitsForACallInProgressOnAnotherThread) {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool cleared = false;
    bool clearedWhileRunning = false;
    setMasterdataChangeHook([&](const QString&) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // Stays in the call for a while, or until the hook is cleared beneath it (the fault).
        changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return cleared; });
        clearedWhileRunning = cleared;
    });
    std::thread worker([] { notifyMasterdataChanged(QStringLiteral("product")); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return entered; }));
    }
    setMasterdataChangeHook({});
    {
        const std::lock_guard lock(mutex);
        cleared = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_FALSE(clearedWhileRunning);
    EXPECT_FALSE(hasMasterdataChangeHook());
}

TEST(MasterdataChangeHookTest, AHookMayNotifyAndReplaceItselfOnItsOwnThread) {
    int calls = 0;
    setMasterdataChangeHook([&calls](const QString& type) {
        ++calls;
        if (type == QLatin1String("product"))
            notifyMasterdataChanged(QStringLiteral("category"));
        else
            setMasterdataChangeHook({});
    });
    notifyMasterdataChanged(QStringLiteral("product"));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(hasMasterdataChangeHook());
}

} // namespace masterdata_change_hook_test
