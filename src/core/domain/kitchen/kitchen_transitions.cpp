/*
 * Applies each step to a copy of a line through a small set of changes, and folds the states of
 * many lines into one status. revertLine checks acceptance itself; the other steps apply to
 * whatever line they are given. Times double as memory: startedAt tells resumeLine where to return
 * to, and stagedAt tells revertLine whether a served line had been staged. Whether a line counts
 * in the derived statuses depends on its cancelled flag, not its status.
 */
#include "core/domain/kitchen/kitchen_transitions.h"

#include <algorithm>

namespace venquil {

using S = KitchenLineStatus;

KitchenLine KitchenTransitions::startLine(const KitchenLine& line, const QDateTime& now) {
    return line.copyWith({.status = S::inProgress, .startedAt = now, .updatedAt = now});
}

KitchenLine KitchenTransitions::holdLine(const KitchenLine& line, const QDateTime& now) {
    return line.copyWith({.status = S::onHold, .updatedAt = now});
}

// A line held before it was started goes back to pending; one that has a start time goes on in
// progress. The hold reason ends with the hold.
KitchenLine KitchenTransitions::resumeLine(const KitchenLine& line, const QDateTime& now) {
    return line.copyWith(
        {.status = line.startedAt ? S::inProgress : S::pending, .updatedAt = now, .clearHoldReason = true});
}

// A line may get here without having been started, so a missing start time becomes `now` while an
// existing one is kept. stagedAt is cleared because setPreparedQuantity can bring a staged line
// here, and a leftover time would make a later revert from served land on staged.
KitchenLine KitchenTransitions::readyLine(const KitchenLine& line, const QDateTime& now) {
    return line.copyWith({.status = S::ready,
                          .preparedQuantity = line.quantity,
                          .startedAt = line.startedAt.value_or(now),
                          .readyAt = now,
                          .updatedAt = now,
                          .clearStagedAt = true});
}

KitchenLine KitchenTransitions::stageLine(const KitchenLine& line, const QDateTime& now) {
    return line.copyWith({.status = S::staged, .stagedAt = now, .updatedAt = now});
}

KitchenLine KitchenTransitions::serveLine(const KitchenLine& line, const QDateTime& now) {
    return line.copyWith({.status = S::served, .servedAt = now, .updatedAt = now});
}

// Status and flag are set together: the acceptance checks and the derived statuses rely on the
// flag.
KitchenLine KitchenTransitions::cancelLine(const KitchenLine& line, const QDateTime& now) {
    return line.copyWith({.status = S::cancelled, .cancelled = true, .updatedAt = now});
}

KitchenLine KitchenTransitions::revertLine(const KitchenLine& line, const QDateTime& now) {
    if (!canRevertLine(line))
        return line;
    switch (line.status) {
    case S::inProgress:
        return line.copyWith({.status = S::pending, .updatedAt = now});
    // The count goes back to 0, not to what it was before ready. With quantity 4 and 2 prepared,
    // ready makes it 4 and the revert makes it 0.
    case S::ready:
        return line.copyWith(
            {.status = S::inProgress, .preparedQuantity = 0, .updatedAt = now, .clearReadyAt = true});
    case S::staged:
        return line.copyWith({.status = S::ready, .updatedAt = now, .clearStagedAt = true});
    // Staging can be skipped, so the step before served is read from stagedAt: ready, staged,
    // served returns to staged, while ready, served returns to ready.
    case S::served:
        return line.copyWith(
            {.status = line.stagedAt ? S::staged : S::ready, .updatedAt = now, .clearServedAt = true});
    // Listed without a default so that the compiler can warn when a new status is not handled
    // here.
    case S::pending:
    case S::onHold:
    case S::cancelled:
        break;
    }
    return line;
}

KitchenLine KitchenTransitions::setPreparedQuantity(const KitchenLine& line, int prepared,
                                                    const QDateTime& now) {
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds cross. For quantity 3, a count of 5 becomes 3 and -1 becomes 0.
    const int n = std::clamp(prepared, 0, std::max(line.quantity, 0));
    // Reaching the quantity is the same as marking the line ready. For quantity 3, a count of 2
    // means in progress and 3 means ready; a quantity of 0 or less is ready at any count.
    if (n >= line.quantity)
        return readyLine(line, now);
    KitchenLineChanges changes{.preparedQuantity = n, .updatedAt = now};
    // A count of 0 leaves the status alone. The first prepared item also starts the line, but an
    // earlier start time is kept.
    if (n >= 1) {
        changes.status = S::inProgress;
        if (!line.startedAt)
            changes.startedAt = now;
    }
    return line.copyWith(changes);
}

bool KitchenTransitions::canStartLine(const KitchenLine& line) {
    return !line.cancelled && line.status == S::pending;
}

bool KitchenTransitions::canHoldLine(const KitchenLine& line) {
    return !line.cancelled && (line.status == S::pending || line.status == S::inProgress);
}

bool KitchenTransitions::canResumeLine(const KitchenLine& line) {
    return !line.cancelled && line.status == S::onHold;
}

// Pending is enough, so a line can be made ready without a start; a held line must be resumed
// first.
bool KitchenTransitions::canReadyLine(const KitchenLine& line) {
    return !line.cancelled && (line.status == S::pending || line.status == S::inProgress);
}

bool KitchenTransitions::canStageLine(const KitchenLine& line) {
    return !line.cancelled && line.status == S::ready;
}

bool KitchenTransitions::canServeLine(const KitchenLine& line) {
    return !line.cancelled && (line.status == S::ready || line.status == S::staged);
}

// Pending and held lines have no step to go back to, and a cancelled line stays cancelled.
bool KitchenTransitions::canRevertLine(const KitchenLine& line) {
    return !line.cancelled && (line.status == S::inProgress || line.status == S::ready ||
                               line.status == S::staged || line.status == S::served);
}

bool KitchenTransitions::canCancelLine(const KitchenLine& line) {
    return !line.cancelled && line.status != S::cancelled && line.status != S::served;
}

bool KitchenTransitions::canSetPreparedQuantity(const KitchenLine& line) {
    return !line.cancelled && line.status != S::served && line.status != S::cancelled;
}

bool KitchenTransitions::isFullyStaged(const std::vector<KitchenLine>& lines) {
    bool anyActive = false;
    for (const auto& line : lines) {
        if (line.cancelled)
            continue;
        anyActive = true;
        if (line.status != S::staged && line.status != S::served)
            return false;
    }
    // Without this, an empty list or one with only cancelled lines would count as fully staged.
    return anyActive;
}

KitchenOrderStatus KitchenTransitions::deriveOrderStatus(const std::vector<KitchenLine>& lines) {
    bool anyActive = false;
    bool allServed = true;
    bool allDone = true;
    bool anyBusy = false;
    for (const auto& line : lines) {
        if (line.cancelled)
            continue;
        anyActive = true;
        const S s = line.status;
        allServed = allServed && s == S::served;
        allDone = allDone && (s == S::ready || s == S::staged || s == S::served);
        // A held line counts as busy only once it was started; held before that, it leaves the
        // order received.
        anyBusy = anyBusy || s == S::inProgress || s == S::ready || s == S::staged || s == S::served ||
                  (s == S::onHold && line.startedAt);
    }
    // The tests run from narrow to wide and must keep this order. With no active line allServed is
    // still true, so that case goes first; all served also means all done. Served with ready gives
    // ready, served with pending gives in progress.
    if (!anyActive)
        return KitchenOrderStatus::cancelled;
    if (allServed)
        return KitchenOrderStatus::served;
    if (allDone)
        return KitchenOrderStatus::ready;
    if (anyBusy)
        return KitchenOrderStatus::inProgress;
    return KitchenOrderStatus::received;
}

KitchenCourse KitchenTransitions::deriveCourseStatus(const KitchenCourse& course,
                                                     const std::vector<KitchenLine>& lines) {
    // Cancelled lines are left out here, so a course whose lines are all cancelled, or that has
    // none, is itself cancelled.
    std::vector<KitchenLine> courseLines;
    for (const auto& line : lines) {
        if (line.courseNumber == course.courseNumber && !line.cancelled)
            courseLines.push_back(line);
    }
    if (courseLines.empty())
        return course.copyWith(KitchenOrderStatus::cancelled);
    const KitchenOrderStatus status = deriveOrderStatus(courseLines);
    if (status != KitchenOrderStatus::ready && status != KitchenOrderStatus::served)
        return course.copyWith(status, std::nullopt, true);
    // A course is ready when its last line is: lines ready at 12:05 and 12:11 give 12:11. Lines
    // without a ready time are passed over.
    std::optional<QDateTime> latest;
    for (const auto& line : courseLines) {
        if (line.readyAt && (!latest || *line.readyAt > *latest))
            latest = line.readyAt;
    }
    return course.copyWith(status, latest);
}

} // namespace venquil
