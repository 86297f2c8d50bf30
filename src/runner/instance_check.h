#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace venquil::platform {
class SingleInstanceLock;
}

namespace venquil::runner {

// How often and how far apart the runner looks for another running copy before it gives up.
inline constexpr int kInstanceChecks = 40;
inline constexpr int kInstanceCheckIntervalMs = 250;

// Shown in place of the other copy's path when it is not known.
inline constexpr const char* kUnknownPath = "(pad onbekend)";

// Waits between checks; the runner blocks its thread (no window is open yet), tests pass their own.
using SleepFunction = std::function<void(int milliseconds)>;

// Answers "which other copy runs?": empty when none.
using FindOtherInstance = std::function<QString()>;

struct InstanceCheckResult {
    bool passed = false;   // no other copy (any more)
    QString otherInstance; // the last check's answer when not passed
};

// Checks up to `kInstanceChecks` times, `kInstanceCheckIntervalMs` apart; passes at the first empty answer.
InstanceCheckResult waitForNoOtherInstance(const FindOtherInstance& findOther, const SleepFunction& sleep);

// Waits, checking as above, until `isRunning` says false; true when it did within the checks.
bool waitForProcessToEnd(const std::function<bool()>& isRunning, const SleepFunction& sleep);

// The warning text shown when another copy keeps running.
QString otherInstanceWarningText(const QString& otherInstance);

// The lock file beside the register database in `documentsFolder` (empty when there is no folder).
QString instanceLockFilePath(const QString& documentsFolder);

// One look for another copy through the lock: empty when this process now holds it (or the lock cannot be
// used at all — then the failure is logged and no other copy is assumed); otherwise the other copy's
// recorded path and process id, or "(pad onbekend)".
QString takeInstanceLockOrDescribeHolder(platform::SingleInstanceLock& lock, qint64 ownProcessId,
                                         const QString& ownExecutablePath);

} // namespace venquil::runner
