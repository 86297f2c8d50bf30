/*
 * Decides at start-up whether another copy is running, by asking repeatedly until the answer is
 * empty or the checks run out. waitForNoOtherInstance holds the loop and gets both the question
 * and the sleep as functions; waitForProcessToEnd reuses it by turning a yes or no into a text.
 * takeInstanceLockOrDescribeHolder is a question for that loop with a side effect: the call that
 * answers empty normally leaves the lock held.
 */
#include "runner/instance_check.h"

#include "core/diagnostics/pilot_diag.h"
#include "platform/single_instance_lock.h"

#include <QDir>

namespace venquil::runner {

InstanceCheckResult waitForNoOtherInstance(const FindOtherInstance& findOther, const SleepFunction& sleep) {
    InstanceCheckResult result;
    for (int check = 1; check <= kInstanceChecks; ++check) {
        result.otherInstance = findOther();
        if (result.otherInstance.isEmpty()) {
            result.passed = true;
            return result;
        }
        // No sleep after the last check: 40 checks have 39 pauses of 250 ms, so giving up takes
        // about 9.75 seconds plus the checks themselves.
        if (check < kInstanceChecks) {
            sleep(kInstanceCheckIntervalMs);
        }
    }
    return result;
}

bool waitForProcessToEnd(const std::function<bool()>& isRunning, const SleepFunction& sleep) {
    return waitForNoOtherInstance([&] { return isRunning() ? QStringLiteral("running") : QString(); }, sleep)
        .passed;
}

QString otherInstanceWarningText(const QString& otherInstance) {
    return QStringLiteral("Venquil draait al op deze computer:\n\n") + otherInstance +
           QStringLiteral("\n\nTwee keer Venquil tegelijk op dezelfde kassagegevens kan die beschadigen. "
                          "Sluit eerst de andere Venquil en start daarna opnieuw.");
}

QString instanceLockFilePath(const QString& documentsFolder) {
    // No folder, no lock file: the lock then reports itself unavailable instead of using the working folder.
    if (documentsFolder.isEmpty()) {
        return {};
    }
    return QDir(documentsFolder).filePath(QStringLiteral("venquil_runtime.lock"));
}

QString takeInstanceLockOrDescribeHolder(platform::SingleInstanceLock& lock, qint64 ownProcessId,
                                         const QString& ownExecutablePath) {
    switch (lock.tryAcquire(ownProcessId, ownExecutablePath)) {
    case platform::SingleInstanceLock::Outcome::Acquired:
        return {};
    case platform::SingleInstanceLock::Outcome::Unavailable:
        vlog(QStringLiteral("[runner] instantievergrendeling niet beschikbaar (%1): %2")
                 .arg(lock.filePath(), lock.lastError()));
        return {};
    case platform::SingleInstanceLock::Outcome::HeldByOther:
        break;
    }
    // The record is read after the refusal, so it may be missing or incomplete by then. With only
    // an id the text becomes "(pad onbekend) (pid 1234)".
    const auto holder = lock.readHolder();
    QString text = holder && !holder->executablePath.isEmpty() ? holder->executablePath
                                                               : QString::fromLatin1(kUnknownPath);
    if (holder && holder->processId) {
        text += QStringLiteral(" (pid %1)").arg(*holder->processId);
    }
    return text;
}

} // namespace venquil::runner
