/*
 * Checks KitchenTransitions as plain functions that take a line and a time and return a new line,
 * with no engine or database involved. Lines start from lineIn or makeLine, pass through one or
 * more transitions, and are compared by status and timestamps. Several tests are tables of named
 * cases, where the name is printed on failure. The acceptance table covers the can-functions,
 * which are separate from the functions that carry out a change.
 */
#include "core/domain/kitchen/kitchen_transitions.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

#include <array>

using namespace venquil;

namespace kitchen_transitions_test {

using namespace venquil::kitchen_testing;
using S = KitchenLineStatus;
using O = KitchenOrderStatus;

namespace {

// Builds a line of quantity 3 on course 1. Start and staging times are set only on request,
// independent of the status, so a test can have a served line that was never staged or a held line
// that was never started.
KitchenLine lineIn(S status, bool started = false, bool staged = false) {
    KitchenLine line = makeLine(QStringLiteral("l"), QStringLiteral("o"), 3, 1, status);
    if (started)
        line.startedAt = baseTime().addSecs(-120);
    if (staged)
        line.stagedAt = baseTime().addSecs(-30);
    return line;
}

// Later than every time lineIn sets, so a timestamp written by a transition can be told from one
// carried over.
const QDateTime kNow = baseTime().addSecs(600);

} // namespace

TEST(KitchenTransitionsTest, DeriveOrderStatus) {
    struct Case {
        const char* name;
        std::vector<KitchenLine> lines;
        O expected;
    };
    // Cancelled lines do not count, and with none left the order is cancelled, even when it has no
    // lines at all. Served needs all remaining lines served, and ready accepts a mix of ready,
    // staged and served. Otherwise any sign of work gives inProgress: a ready line next to a
    // pending one, or a held line that has a startedAt. Without such a sign the order stays
    // received.
    const std::vector<Case> cases = {
        {"no lines", {}, O::cancelled},
        {"all cancelled", {lineIn(S::cancelled), lineIn(S::cancelled)}, O::cancelled},
        {"served and ready", {lineIn(S::served), lineIn(S::ready)}, O::ready},
        {"pending and ready", {lineIn(S::pending), lineIn(S::ready)}, O::inProgress},
        {"pending and held unstarted", {lineIn(S::pending), lineIn(S::onHold)}, O::received},
        {"held after start", {lineIn(S::onHold, true)}, O::inProgress},
        {"served and cancelled", {lineIn(S::served), lineIn(S::cancelled)}, O::served},
        {"staged and served", {lineIn(S::staged), lineIn(S::served)}, O::ready},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KitchenTransitions::deriveOrderStatus(c.lines), c.expected) << c.name;
}

TEST(KitchenTransitionsTest, IsFullyStaged) {
    // Cancelled lines are ignored, but at least one other line is needed. Without that rule an
    // order with only cancelled lines would count as staged. Served lines count as staged.
    EXPECT_FALSE(KitchenTransitions::isFullyStaged({lineIn(S::cancelled)}));
    EXPECT_TRUE(KitchenTransitions::isFullyStaged({lineIn(S::staged), lineIn(S::served)}));
    EXPECT_FALSE(KitchenTransitions::isFullyStaged({lineIn(S::staged), lineIn(S::ready)}));
    EXPECT_TRUE(KitchenTransitions::isFullyStaged({lineIn(S::staged), lineIn(S::cancelled)}));
}

TEST(KitchenTransitionsTest, RevertOneStepBack) {
    struct Case {
        const char* name;
        KitchenLine line;
        S expected;
    };
    // Given a full count and a readyAt so that the checks after the loop can see both being
    // cleared.
    KitchenLine ready = lineIn(S::ready, true);
    ready.preparedQuantity = 3;
    ready.readyAt = baseTime();
    const std::vector<Case> cases = {
        {"in progress", lineIn(S::inProgress, true), S::pending},
        {"ready", ready, S::inProgress},
        {"staged", lineIn(S::staged, true, true), S::ready},
        {"served after staging", lineIn(S::served, true, true), S::staged},
        {"served never staged", lineIn(S::served, true), S::ready},
    };
    for (const auto& c : cases) {
        const KitchenLine reverted = KitchenTransitions::revertLine(c.line, kNow);
        EXPECT_EQ(reverted.status, c.expected) << c.name;
        EXPECT_EQ(reverted.updatedAt, kNow) << c.name;
        // Undoing a step never removes the first start time, not even when the line returns to
        // pending.
        EXPECT_EQ(reverted.startedAt, c.line.startedAt) << c.name;
    }
    const KitchenLine revertedReady = KitchenTransitions::revertLine(ready, kNow);
    EXPECT_EQ(revertedReady.preparedQuantity, 0);
    EXPECT_FALSE(revertedReady.readyAt);
    EXPECT_FALSE(KitchenTransitions::revertLine(lineIn(S::staged, true, true), kNow).stagedAt);
    EXPECT_FALSE(KitchenTransitions::revertLine(lineIn(S::served, true, true), kNow).servedAt);
}

TEST(KitchenTransitionsTest, RevertOfPendingOrHeldReturnsTheSameLine) {
    for (S status : {S::pending, S::onHold, S::cancelled}) {
        const KitchenLine line = lineIn(status);
        // Compares the whole line, so updatedAt must stay as it was too. A revert that does
        // nothing may not make the line look changed. The list also covers cancelled.
        EXPECT_EQ(KitchenTransitions::revertLine(line, kNow), line);
    }
}

// Traces start at 12:00, ready at 12:01, revert at 12:02 and ready again at 12:03. The start time
// stays at the first value, the ready time takes the last, and the prepared count is filled up to
// the quantity of 3 again.
TEST(KitchenTransitionsTest, ReadyAfterRevertKeepsFirstStart) {
    const KitchenLine started = KitchenTransitions::startLine(lineIn(S::pending), baseTime());
    const KitchenLine ready = KitchenTransitions::readyLine(started, baseTime().addSecs(60));
    const KitchenLine back = KitchenTransitions::revertLine(ready, baseTime().addSecs(120));
    const KitchenLine again = KitchenTransitions::readyLine(back, baseTime().addSecs(180));
    EXPECT_EQ(again.startedAt, baseTime());
    EXPECT_EQ(again.readyAt, baseTime().addSecs(180));
    EXPECT_EQ(again.preparedQuantity, 3);
}

TEST(KitchenTransitionsTest, ReadyOfUnstartedLineStartsItAndClearsStaged) {
    KitchenLine line = lineIn(S::staged, false, true);
    // canReadyLine refuses a staged line, yet readyLine still changes it. The function does not
    // enforce the acceptance table, so a caller that wants those rules has to ask the can-function
    // first. A line without a start gets the ready time as its start.
    const KitchenLine ready = KitchenTransitions::readyLine(line, kNow);
    EXPECT_EQ(ready.startedAt, kNow);
    EXPECT_FALSE(ready.stagedAt);
}

TEST(KitchenTransitionsTest, ResumeDependsOnStartAndClearsHoldReason) {
    KitchenLine held = lineIn(S::onHold);
    held.holdReason = QStringLiteral("wacht");
    // startedAt decides the result: a held line that was never started returns to pending, a
    // started one to inProgress.
    EXPECT_EQ(KitchenTransitions::resumeLine(held, kNow).status, S::pending);
    EXPECT_FALSE(KitchenTransitions::resumeLine(held, kNow).holdReason);
    EXPECT_EQ(KitchenTransitions::resumeLine(lineIn(S::onHold, true), kNow).status, S::inProgress);
    // Holding without giving a reason keeps the reason the line already has.
    EXPECT_EQ(KitchenTransitions::holdLine(held, kNow).holdReason, held.holdReason);
}

TEST(KitchenTransitionsTest, SetPreparedQuantity) {
    struct Case {
        const char* name;
        KitchenLine line;
        int prepared;
        S status;
        int preparedAfter;
    };
    KitchenLine ready = lineIn(S::ready, true);
    ready.readyAt = baseTime();
    ready.preparedQuantity = 3;
    KitchenLine zero = lineIn(S::pending);
    zero.quantity = 0;
    // The count is first limited to 0 up to the quantity, so with quantity 3, -4 becomes 0 and 9
    // becomes 3. The full quantity makes the line ready, a part makes it inProgress even from held
    // or ready, and zero leaves the status alone. For a line of quantity zero, 0 is already the
    // full amount, so it becomes ready; testing for zero first would leave it pending.
    const std::vector<Case> cases = {
        {"negative on pending", lineIn(S::pending), -4, S::pending, 0},
        {"above quantity", lineIn(S::pending), 9, S::ready, 3},
        {"partial on pending", lineIn(S::pending), 2, S::inProgress, 2},
        {"zero on in progress", lineIn(S::inProgress, true), 0, S::inProgress, 0},
        {"partial on held", lineIn(S::onHold), 1, S::inProgress, 1},
        {"zero on held", lineIn(S::onHold), 0, S::onHold, 0},
        {"partial on ready", ready, 1, S::inProgress, 1},
        {"zero on staged", lineIn(S::staged, true, true), 0, S::staged, 0},
        {"quantity zero", zero, 0, S::ready, 0},
    };
    for (const auto& c : cases) {
        const KitchenLine result = KitchenTransitions::setPreparedQuantity(c.line, c.prepared, kNow);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.preparedQuantity, c.preparedAfter) << c.name;
    }
    const KitchenLine partial = KitchenTransitions::setPreparedQuantity(lineIn(S::pending), 2, kNow);
    EXPECT_EQ(partial.startedAt, kNow);
    const KitchenLine partialReady = KitchenTransitions::setPreparedQuantity(ready, 1, kNow);
    // Lowering the count on a ready line keeps its readyAt, unlike revertLine, which clears it.
    EXPECT_EQ(partialReady.readyAt, ready.readyAt);
    // Setting the full count on a staged line takes it back to ready: the staging time goes and
    // the ready time is set.
    const KitchenLine fullStaged =
        KitchenTransitions::setPreparedQuantity(lineIn(S::staged, true, true), 3, kNow);
    EXPECT_EQ(fullStaged.status, S::ready);
    EXPECT_FALSE(fullStaged.stagedAt);
    EXPECT_EQ(fullStaged.readyAt, kNow);
}

TEST(KitchenTransitionsTest, AcceptanceTable) {
    // Per present status: start, hold, resume, ready, stage, serve, revert, cancel.
    struct Case {
        S status;
        std::array<bool, 8> accepted;
    };
    // Held lines must be resumed before they can be made ready, and ready lines may be served
    // without staging. A served line can only be reverted, and a cancelled line accepts nothing.
    const std::vector<Case> cases = {
        {S::pending, {true, true, false, true, false, false, false, true}},
        {S::inProgress, {false, true, false, true, false, false, true, true}},
        {S::onHold, {false, false, true, false, false, false, false, true}},
        {S::ready, {false, false, false, false, true, true, true, true}},
        {S::staged, {false, false, false, false, false, true, true, true}},
        {S::served, {false, false, false, false, false, false, true, false}},
        {S::cancelled, {false, false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        const KitchenLine line = lineIn(c.status);
        // The calls must stay in the column order of the table. A mismatch is reported only as two
        // lists of booleans, so a swapped pair is hard to spot.
        const std::array<bool, 8> actual = {
            KitchenTransitions::canStartLine(line),  KitchenTransitions::canHoldLine(line),
            KitchenTransitions::canResumeLine(line), KitchenTransitions::canReadyLine(line),
            KitchenTransitions::canStageLine(line),  KitchenTransitions::canServeLine(line),
            KitchenTransitions::canRevertLine(line), KitchenTransitions::canCancelLine(line)};
        EXPECT_EQ(actual, c.accepted) << kitchenLineStatusName(c.status).toStdString();
    }
}

TEST(KitchenTransitionsTest, CourseReadyAtFollowsLastReadyLineAndClearsOnRevert) {
    KitchenCourse course;
    course.courseId = QStringLiteral("o-course-1");
    course.courseNumber = 1;
    KitchenLine a = makeLine("a", "o", 1, 1);
    KitchenLine b = makeLine("b", "o", 1, 1);
    // Belongs to course 2 and stays pending throughout. If it were counted, course 1 could never
    // become ready below.
    KitchenLine other = makeLine("c", "o", 1, 2);
    a = KitchenTransitions::readyLine(a, baseTime().addSecs(60));
    course = KitchenTransitions::deriveCourseStatus(course, {a, b, other});
    EXPECT_EQ(course.status, O::inProgress);
    EXPECT_FALSE(course.readyAt);
    b = KitchenTransitions::readyLine(b, baseTime().addSecs(120));
    // The derived course is fed back in each time, so old values have to be replaced. The ready
    // time is the latest of the lines: a at 12:01 and b at 12:02 give 12:02.
    course = KitchenTransitions::deriveCourseStatus(course, {a, b, other});
    EXPECT_EQ(course.status, O::ready);
    EXPECT_EQ(course.readyAt, baseTime().addSecs(120));
    b = KitchenTransitions::revertLine(b, baseTime().addSecs(180));
    course = KitchenTransitions::deriveCourseStatus(course, {a, b, other});
    EXPECT_EQ(course.status, O::inProgress);
    // The course passed in still had 12:02 as its ready time. Falling back to inProgress has to
    // clear it.
    EXPECT_FALSE(course.readyAt);
}

TEST(KitchenTransitionsTest, CourseWithoutActiveLinesIsCancelledAndKeepsReadyAt) {
    KitchenCourse course;
    // lineIn puts its line on course 1, so course 3 has no line of its own, and the only line
    // given is cancelled anyway. Here readyAt is kept, in contrast to a course that falls back to
    // inProgress.
    course.courseNumber = 3;
    course.readyAt = baseTime();
    const KitchenCourse derived = KitchenTransitions::deriveCourseStatus(course, {lineIn(S::cancelled)});
    EXPECT_EQ(derived.status, O::cancelled);
    EXPECT_EQ(derived.readyAt, baseTime());
}

} // namespace kitchen_transitions_test
