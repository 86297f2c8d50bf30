// The master-data hook of a register database: clearing it while a worker thread runs it waits for that call,
// so the objects the hook points into may go right after it is cleared; each database has its own.

#include "core/masterdata/masterdata_change_hook.h"
#include "support/temp_database.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace masterdata_change_hook_test {

using namespace venquil;
using venquil::testing::TempAppDatabase;

TEST(MasterdataChangeHookTest, ClearingWaitsForACallInProgressOnAnotherThread) {
    TempAppDatabase db;
    const AppDatabase& database = db.database();
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool cleared = false;
    bool clearedWhileRunning = false;
    setMasterdataChangeHook(database, [&](const QString&) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // Stays in the call for a while, or until the hook is cleared beneath it (the fault).
        changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return cleared; });
        clearedWhileRunning = cleared;
    });
    std::thread worker([&database] { notifyMasterdataChanged(database, QStringLiteral("product")); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return entered; }));
    }
    setMasterdataChangeHook(database, {});
    {
        const std::lock_guard lock(mutex);
        cleared = true;
    }
    changed.notify_all();
    worker.join();
    EXPECT_FALSE(clearedWhileRunning);
    EXPECT_FALSE(hasMasterdataChangeHook(database));
}

TEST(MasterdataChangeHookTest, AHookMayNotifyAndReplaceItselfOnItsOwnThread) {
    TempAppDatabase db;
    const AppDatabase& database = db.database();
    int calls = 0;
    setMasterdataChangeHook(database, [&calls, &database](const QString& type) {
        ++calls;
        if (type == QLatin1String("product"))
            notifyMasterdataChanged(database, QStringLiteral("category"));
        else
            setMasterdataChangeHook(database, {});
    });
    notifyMasterdataChanged(database, QStringLiteral("product"));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(hasMasterdataChangeHook(database));
}

// Two registers in one process: each database's changes reach its own hook, and the register that goes
// first clears only its own.
TEST(MasterdataChangeHookTest, TwoRegistersKeepTheirOwnHooks) {
    TempAppDatabase first;
    TempAppDatabase second;
    QStringList firstPushed;
    QStringList secondPushed;
    setMasterdataChangeHook(first.database(),
                            [&firstPushed](const QString& type) { firstPushed.append(type); });
    setMasterdataChangeHook(second.database(),
                            [&secondPushed](const QString& type) { secondPushed.append(type); });
    notifyMasterdataChanged(first.database(), QStringLiteral("product"));
    setMasterdataChangeHook(first.database(), {});
    notifyMasterdataChanged(second.database(), QStringLiteral("category"));
    notifyMasterdataChanged(first.database(), QStringLiteral("vat_rate"));
    EXPECT_EQ(firstPushed, QStringList{QStringLiteral("product")});
    EXPECT_EQ(secondPushed, QStringList{QStringLiteral("category")});
    EXPECT_TRUE(hasMasterdataChangeHook(second.database()));
    setMasterdataChangeHook(second.database(), {});
}

} // namespace masterdata_change_hook_test
