/*
 * Tests how a starting program deals with another copy on the same data: polling until that copy
 * is gone, the warning that names it, the lock file that records its holder, and a restarted
 * program's wait for its predecessor. The polling functions take their check and their sleep as
 * parameters, so these tests count calls and pass no real time. The lock tests use real files in
 * temporary folders. The restart test uses real child processes, so it needs a POSIX system with a
 * `sleep` command.
 */
#include "platform/program_restart.h"
#include "platform/single_instance_lock.h"
#include "runner/instance_check.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace venquil;

namespace instance_check_test {

using namespace venquil::runner;
using venquil::platform::SingleInstanceLock;

namespace {

// Answers "other copy" for the first `runningFor` checks, then nothing; records the sleeps.
struct FakeOtherCopy {
    explicit FakeOtherCopy(int runningFor) : runningFor(runningFor) {}
    int runningFor = 0;
    int checks = 0;
    QList<int> sleeps;

    // The counter goes up before the comparison, so an answer carries the number of its own check:
    // with `runningFor` 5, checks 1 to 5 name a copy and check 6 returns an empty string. The
    // function keeps a pointer to this object, which must outlive it and stay where it is.
    FindOtherInstance finder() {
        return [this] {
            ++checks;
            return checks <= runningFor ? QStringLiteral("/opt/venquil/venquil (pid %1)").arg(checks)
                                        : QString();
        };
    }
    SleepFunction sleeper() {
        return [this](int ms) { sleeps.append(ms); };
    }
};

} // namespace

TEST(InstanceCheck, WaitsAtMostFortyChecksTwoHundredFiftyMillisecondsApart) {
    FakeOtherCopy none(0);
    EXPECT_TRUE(waitForNoOtherInstance(none.finder(), none.sleeper()).passed);
    EXPECT_EQ(none.checks, 1);
    EXPECT_TRUE(none.sleeps.isEmpty());

    FakeOtherCopy endsSoon(5);
    const InstanceCheckResult passed = waitForNoOtherInstance(endsSoon.finder(), endsSoon.sleeper());
    EXPECT_TRUE(passed.passed);
    EXPECT_EQ(endsSoon.checks, 6);
    // Sleeps fall only between checks, so six checks leave five sleeps, and a start without
    // another copy loses no time.
    EXPECT_EQ(endsSoon.sleeps, QList<int>(5, 250));

    // The boundary: 39 checks find a copy and the 40th, the last one allowed, finds none, which
    // still passes.
    FakeOtherCopy endsOnTheLastCheck(39);
    EXPECT_TRUE(waitForNoOtherInstance(endsOnTheLastCheck.finder(), endsOnTheLastCheck.sleeper()).passed);
    EXPECT_EQ(endsOnTheLastCheck.checks, 40);

    FakeOtherCopy stays(1000);
    const InstanceCheckResult failed = waitForNoOtherInstance(stays.finder(), stays.sleeper());
    EXPECT_FALSE(failed.passed);
    EXPECT_EQ(stays.checks, 40);
    // No sleep follows the last check, since nothing would look after it: 40 checks give 39
    // sleeps, a wait of 39 x 250 = 9750 ms.
    EXPECT_EQ(stays.sleeps, QList<int>(39, 250));
    EXPECT_EQ(failed.otherInstance, QStringLiteral("/opt/venquil/venquil (pid 40)")); // the last answer
}

TEST(InstanceCheck, WarningNamesTheOtherCopy) {
    EXPECT_EQ(otherInstanceWarningText(QStringLiteral("/opt/venquil/venquil (pid 812)")),
              QStringLiteral("Venquil draait al op deze computer:\n\n/opt/venquil/venquil (pid 812)\n\n"
                             "Twee keer Venquil tegelijk op dezelfde kassagegevens kan die beschadigen. "
                             "Sluit eerst de andere Venquil en start daarna opnieuw."));
}

TEST(InstanceCheck, TheLockIsExclusiveAndTellsWhoHoldsIt) {
    QTemporaryDir folder;
    const QString path = instanceLockFilePath(folder.path());
    EXPECT_TRUE(path.startsWith(folder.path()));

    SingleInstanceLock first(path);
    // Both objects live in this one process, so the lock has to exclude per object and not merely
    // per process.
    SingleInstanceLock second(path);
    // An empty answer means there is no other copy to report; any other text describes the holder.
    EXPECT_EQ(takeInstanceLockOrDescribeHolder(first, 812, QStringLiteral("/opt/venquil/venquil")),
              QString());
    EXPECT_TRUE(first.isHeld());
    EXPECT_EQ(second.tryAcquire(900, QStringLiteral("/tmp/other")), SingleInstanceLock::Outcome::HeldByOther);
    EXPECT_EQ(takeInstanceLockOrDescribeHolder(second, 900, QStringLiteral("/tmp/other")),
              QStringLiteral("/opt/venquil/venquil (pid 812)"));

    // A holder whose record is gone or unreadable is named by the fallback text.
    QFile record(path);
    // Truncating empties the same file instead of replacing it, so `first` keeps its lock while
    // its record is gone.
    ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    record.close();
    EXPECT_EQ(takeInstanceLockOrDescribeHolder(second, 900, QStringLiteral("/tmp/other")),
              QStringLiteral("(pad onbekend)"));

    first.release();
    EXPECT_EQ(takeInstanceLockOrDescribeHolder(second, 900, QStringLiteral("/tmp/other")), QString());
    // `first` has let go of the lock and still reads the new record, so asking for the holder does
    // not require holding the lock.
    const auto holder = first.readHolder();
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->processId, 900);
    EXPECT_EQ(holder->executablePath, QStringLiteral("/tmp/other"));
}

TEST(InstanceCheck, AnUnusableLockFileAssumesNoOtherCopy) {
    QTemporaryDir folder;
    // Neither folder in this path exists, so the lock file cannot be created. The description
    // below is then empty, just as for a lock that was taken, so an empty answer alone does not
    // prove that the lock is held.
    SingleInstanceLock lock(instanceLockFilePath(folder.filePath(QStringLiteral("missing/folder"))));
    EXPECT_EQ(lock.tryAcquire(1, QStringLiteral("/opt/venquil/venquil")),
              SingleInstanceLock::Outcome::Unavailable);
    EXPECT_FALSE(lock.lastError().isEmpty());
    EXPECT_EQ(takeInstanceLockOrDescribeHolder(lock, 1, QStringLiteral("/opt/venquil/venquil")), QString());
}

TEST(InstanceCheck, ARestartWaitsForItsPredecessorToEnd) {
    QProcess predecessor;
    predecessor.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(predecessor.waitForStarted());
    const qint64 pid = predecessor.processId();
    EXPECT_TRUE(platform::processIsRunning(pid));

    // The predecessor ends during the third check; that check already finds it gone.
    int checks = 0;
    const bool ended = waitForProcessToEnd(
        [&] {
            // waitForFinished also reaps the killed process, so the question below is asked after
            // it is really gone. Without it the answer would depend on how fast the kill takes
            // effect.
            if (++checks == 3) {
                predecessor.kill();
                predecessor.waitForFinished();
            }
            return platform::processIsRunning(pid);
        },
        [](int) {});
    EXPECT_TRUE(ended);
    EXPECT_EQ(checks, 3);
    EXPECT_FALSE(platform::processIsRunning(pid));

    // One that has ended but was not reaped yet holds nothing any more: it counts as ended.
    const pid_t child = fork();
    // The child is a copy of the test process; `_exit` ends it without running exit handlers or
    // flushing buffers that belong to the parent.
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // Gives the child time to end. Until waitpid collects it, its process id stays taken, so the
    // check below cannot meet an unrelated process.
    usleep(200 * 1000);
    EXPECT_FALSE(platform::processIsRunning(child));
    waitpid(child, nullptr, 0);

    EXPECT_EQ(platform::restartArguments(812), QStringList{QStringLiteral("--wacht-op-pid=812")});
    // The old instance's own options come along (its window as it was started); an earlier wait option
    // gives way to this one.
    EXPECT_EQ(platform::restartArguments(812, {QStringLiteral("--size=699x720"), QStringLiteral("--windowed"),
                                               QStringLiteral("--wacht-op-pid=77")}),
              (QStringList{QStringLiteral("--size=699x720"), QStringLiteral("--windowed"),
                           QStringLiteral("--wacht-op-pid=812")}));
    QTemporaryDir folder;
    QString error;
    EXPECT_FALSE(platform::startProgramAsRestart(folder.filePath(QStringLiteral("geen-programma")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace instance_check_test
