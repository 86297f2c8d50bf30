/*
 * Checks the commands of the kitchen engine, from single lines to whole orders, products and the
 * clean-up of memory. Orders enter through handleEvent or seedOrders, a test gives commands, and
 * the harness records the events, logs, published lists and persisted orders that follow. A
 * command that does not fit the state of a line is ignored without an event. Time stands still
 * until a test moves the clock, so time stamps can be compared exactly. Many tests clear the
 * records after their preparation, so that only the command under test is counted.
 */
#include "core/kitchen/kitchen_status_publisher.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kitchen_engine_commands_test {

using namespace venquil::kitchen_testing;
using S = KitchenLineStatus;
using O = KitchenOrderStatus;

namespace {

// Records the calls in the order they arrive: the new status of the order, and the number of a
// course that has become ready.
struct CoursePublisher : KitchenStatusPublisher {
    std::vector<O> statuses;
    std::vector<int> courses;
    void orderStatusChanged(const KitchenOrder&, O status) override { statuses.push_back(status); }
    void courseReady(const KitchenOrder&, const KitchenCourse& course) override {
        courses.push_back(course.courseNumber);
    }
};

// An engine holding ticket T1 (o1) with the given lines, the records cleared.
struct Kitchen : EngineHarness {
    Kitchen(std::initializer_list<Json> lines) {
        engine.handleEvent(orderReceived("k1", ticket("o1", "T1", std::vector<Json>(lines))));
        clearRecords();
    }
    // Moves the clock by the 30 seconds that the tests add to baseTime() when they check a time
    // stamp.
    void step() { clock.advanceSeconds(30); }
};

} // namespace

// The line goes from pending to ready to staged and back to ready; the two calls in a wrong state
// add nothing. The order has one line, so readying it also completes its course, and staging it
// also stages the order.
TEST(KitchenEngineCommandsTest, LineCommandsFollowTheAcceptanceTable) {
    Kitchen k{ticketLine("o1-a", "Steak")};
    k.engine.stageLine("o1", "o1-a"); // pending does not stage
    EXPECT_TRUE(k.events.empty());
    k.engine.readyLine("o1", "o1-a");
    k.engine.stageLine("o1", "o1-a");
    k.engine.readyLine("o1", "o1-a"); // staged does not ready
    k.engine.revertLine("o1", "o1-a");
    // Back to ready with its course ready: the course is announced again.
    EXPECT_EQ(k.eventTypes(), (QStringList{"lineReady", "courseReady", "lineStaged", "orderStaged",
                                           "lineReverted", "courseReady"}));
    // Event 4, counted from 0, is lineReverted. Its payload holds the status the line went to, not
    // the staged status it left.
    EXPECT_EQ(k.payloadOf(4), Json::parse(R"({"product_name":"Steak","status":"ready"})"));
    EXPECT_EQ(k.line("o1", "o1-a").status, S::ready);
}

// No order command is given: the order becomes served because its last open line is. orderServed
// follows that line's own event, and servedAt is the clock time of that moment.
TEST(KitchenEngineCommandsTest, ServingTheLastLineServesTheOrder) {
    Kitchen k{ticketLine("o1-a", "Steak"), ticketLine("o1-b", "Friet")};
    k.engine.readyLine("o1", "o1-a");
    k.engine.readyLine("o1", "o1-b");
    k.clearRecords();
    k.step();
    k.engine.serveLine("o1", "o1-a");
    k.engine.serveLine("o1", "o1-b");
    EXPECT_EQ(k.eventTypes(), (QStringList{"lineServed", "lineServed", "orderServed"}));
    EXPECT_EQ(k.payloadOf(2), Json::parse(R"({"source_ref":"T1"})"));
    const KitchenOrder order = k.order("o1");
    EXPECT_EQ(order.status, O::served);
    EXPECT_EQ(order.servedAt, baseTime().addSecs(30));
}

// Ready and staged lines are served alike, with one lineServed per line and a single orderServed
// after the last of them.
TEST(KitchenEngineCommandsTest, ServeOrderRecordsOrderServedOnce) {
    Kitchen k{ticketLine("o1-a", "Steak"), ticketLine("o1-b", "Friet"), ticketLine("o1-c", "Cola")};
    k.engine.readyLine("o1", "o1-a");
    k.engine.readyLine("o1", "o1-b");
    k.engine.stageLine("o1", "o1-b");
    k.engine.readyLine("o1", "o1-c");
    k.clearRecords();
    k.engine.serveOrder("o1");
    EXPECT_EQ(k.eventTypes(), (QStringList{"lineServed", "lineServed", "lineServed", "orderServed"}));
    k.clearRecords();
    k.engine.serveOrder("o1"); // nothing left to serve: no second orderServed
    EXPECT_TRUE(k.events.empty());
}

TEST(KitchenEngineCommandsTest, ServeStagedLinesLeavesReadyLines) {
    Kitchen k{ticketLine("o1-a", "Steak"), ticketLine("o1-b", "Friet")};
    k.engine.readyAllLines("o1");
    k.engine.stageLine("o1", "o1-a");
    k.clearRecords();
    k.engine.serveStagedLines("o1");
    EXPECT_EQ(k.eventTypes(), QStringList{"lineServed"});
    EXPECT_EQ(k.line("o1", "o1-b").status, S::ready);
    // The line already served no longer counts for the status of the order; the one that is left
    // is ready, so the order is ready.
    EXPECT_EQ(k.order("o1").status, O::ready);
}

// The first call finds o1-b still pending, stages only o1-a and records no orderStaged. The second
// call has only o1-b left to stage, which completes the order.
TEST(KitchenEngineCommandsTest, StageOrderRecordsOrderStagedOnlyWhenFullyStaged) {
    Kitchen k{ticketLine("o1-a", "Steak"), ticketLine("o1-b", "Friet")};
    k.engine.readyLine("o1", "o1-a");
    k.clearRecords();
    k.engine.stageOrder("o1");
    EXPECT_EQ(k.eventTypes(), QStringList{"lineStaged"});
    k.engine.readyLine("o1", "o1-b");
    k.clearRecords();
    k.engine.stageOrder("o1");
    EXPECT_EQ(k.eventTypes(), (QStringList{"lineStaged", "orderStaged"}));
}

// Each command goes one step back: unstageOrder from staged to ready, unbumpOrder from ready to in
// progress. The prepared quantity returns to 0 as well, or the line would be in progress with all
// its portions already counted as done.
TEST(KitchenEngineCommandsTest, UnstageAndUnbumpStepBack) {
    Kitchen k{ticketLine("o1-a", "Steak"), ticketLine("o1-b", "Friet")};
    k.engine.readyAllLines("o1");
    k.engine.stageLine("o1", "o1-a");
    k.engine.unstageOrder("o1");
    EXPECT_EQ(k.line("o1", "o1-a").status, S::ready);
    k.engine.unbumpOrder("o1");
    EXPECT_EQ(k.line("o1", "o1-a").status, S::inProgress);
    EXPECT_EQ(k.line("o1", "o1-b").status, S::inProgress);
    EXPECT_EQ(k.line("o1", "o1-b").preparedQuantity, 0);
}

TEST(KitchenEngineCommandsTest, ReadyAllLinesOfOneStationResumesHeldLines) {
    Kitchen k{ticketLine("o1-a", "Steak", 1, 0, false, "grill"),
              ticketLine("o1-b", "Friet", 1, 0, false, "grill"),
              ticketLine("o1-c", "Salade", 1, 0, false, "koud")};
    k.engine.holdLine("o1", "o1-b");
    k.clearRecords();
    k.engine.readyAllLines("o1", QStringLiteral("grill"));
    // A held line is resumed first and then made ready, which gives o1-b two events. No
    // courseReady follows, because the salad at the other station is in the same course and still
    // pending.
    EXPECT_EQ(k.eventTypes(), (QStringList{"lineReady", "lineResume", "lineReady"}));
    EXPECT_EQ(k.line("o1", "o1-b").status, S::ready);
    EXPECT_EQ(k.line("o1", "o1-c").status, S::pending);
}

TEST(KitchenEngineCommandsTest, TakeQuantityForProductSplitsAndLaterMerges) {
    EngineHarness h;
    h.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-a", "Friet", 2)})));
    h.clock.advanceSeconds(60);
    h.engine.handleEvent(orderReceived("k2", ticket("o2", "T2", {ticketLine("o2-a", "Friet", 4)}), false,
                                       false, baseTime().addSecs(60)));
    h.clearRecords();

    // The oldest ticket is used first. Of the 3 portions asked for, o1-a supplies its 2; the last
    // one comes from the 4 of o2-a, which splits into 3 pending and 1 in progress. The name is
    // matched without regard to case or outer blanks, but logged exactly as it was given.
    h.engine.takeQuantityForProduct(QStringLiteral("  FRIET "), 3, S::pending);
    EXPECT_EQ(h.line("o1", "o1-a").status, S::inProgress);
    const KitchenOrder second = h.order("o2");
    ASSERT_EQ(second.lines.size(), 2u);
    EXPECT_EQ(second.lines[0].quantity, 3);
    EXPECT_EQ(second.lines[0].status, S::pending);
    EXPECT_EQ(second.lines[0].splitOrigin, "o2-a");
    EXPECT_EQ(second.lines[1].quantity, 1);
    EXPECT_EQ(second.lines[1].status, S::inProgress);
    EXPECT_EQ(second.lines[1].splitOrigin, "o2-a");
    EXPECT_EQ(h.eventTypes(), (QStringList{"lineStarted", "lineSplit", "lineStarted"}));
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Deelname   FRIET : 3 van 3 (lineStarted)"});

    h.clearRecords();
    // The pending part has kept the id o2-a. Starting it puts both parts in the same state, so
    // they are joined again: 3 and 1 make 4, under the original id and without a split origin.
    h.engine.startLine("o2", "o2-a");
    const KitchenOrder merged = h.order("o2");
    ASSERT_EQ(merged.lines.size(), 1u);
    EXPECT_EQ(merged.lines[0].kitchenLineId, "o2-a");
    EXPECT_EQ(merged.lines[0].quantity, 4);
    EXPECT_EQ(merged.lines[0].status, S::inProgress);
    EXPECT_FALSE(merged.lines[0].splitOrigin);
    EXPECT_EQ(h.eventTypes(), (QStringList{"lineStarted", "lineMerged"}));
    EXPECT_EQ(h.payloadOf(1), Json::parse(R"({"order_ref":"T2"})"));
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Gesplitste regels samengevoegd (T2)"});
}

TEST(KitchenEngineCommandsTest, TakeQuantityIgnoresOtherStatesStationsAndBadInput) {
    Kitchen k{ticketLine("o1-a", "Friet", 2, 0, false, "fri"),
              ticketLine("o1-b", "Friet", 2, 0, false, "grill")};
    // A count of 0 and a start from ready are refused before anything is logged.
    k.engine.takeQuantityForProduct(QStringLiteral("Friet"), 0, S::pending);
    k.engine.takeQuantityForProduct(QStringLiteral("Friet"), 2, S::ready);
    EXPECT_TRUE(k.events.empty());
    EXPECT_TRUE(k.logs().isEmpty());
    // Only the 2 portions at the grill qualify, so 2 of the 5 are taken. The same product at the
    // other station stays pending.
    k.engine.takeQuantityForProduct(QStringLiteral("Friet"), 5, S::pending, QStringLiteral("grill"));
    EXPECT_EQ(k.line("o1", "o1-a").status, S::pending);
    EXPECT_EQ(k.line("o1", "o1-b").status, S::inProgress);
    EXPECT_EQ(k.logs(), QStringList{"[KitchenEngine] Deelname Friet: 2 van 5 (lineStarted)"});
    k.clearRecords();
    // The state taken from decides the step: pending portions are started, portions in progress
    // become ready. Only o1-b is in progress, and taking 1 of its 2 portions splits it first.
    k.engine.takeQuantityForProduct(QStringLiteral("friet"), 1, S::inProgress);
    EXPECT_EQ(k.eventTypes(), (QStringList{"lineSplit", "lineReady"}));
    EXPECT_EQ(k.logs(), QStringList{"[KitchenEngine] Deelname friet: 1 van 1 (lineReady)"});
}

TEST(KitchenEngineCommandsTest, RecallBringsAServedOrderBack) {
    Kitchen k{ticketLine("o1-a", "Steak"), ticketLine("o1-b", "Friet")};
    CoursePublisher publisher;
    k.engine.recallOrder("o1"); // not served: nothing
    EXPECT_TRUE(k.events.empty());
    k.engine.readyAllLines("o1");
    k.engine.stageLine("o1", "o1-a");
    k.engine.serveOrder("o1");
    ASSERT_TRUE(k.order("o1").servedAt);
    // Added after serving, so that the publisher can only have heard of the recall.
    k.engine.addStatusPublisher(&publisher);
    k.clearRecords();

    // Each line returns to the state it had before it was served, staged for o1-a and ready for
    // o1-b, so that earlier state has to be remembered. The publisher is not told, although the
    // order goes from served back to ready.
    k.engine.recallOrder("o1");
    const KitchenOrder order = k.order("o1");
    EXPECT_EQ(order.lines[0].status, S::staged);
    EXPECT_EQ(order.lines[1].status, S::ready);
    EXPECT_FALSE(order.servedAt);
    EXPECT_EQ(order.status, O::ready);
    EXPECT_EQ(k.eventTypes(), QStringList{"orderRecalled"});
    EXPECT_EQ(k.logs(), QStringList{"[KitchenEngine] Order teruggehaald: T1"});
    EXPECT_TRUE(publisher.statuses.empty());
}

TEST(KitchenEngineCommandsTest, SetPreparedQuantity) {
    Kitchen k{ticketLine("o1-a", "Friet", 3)};
    // The quantity drives the status: 2 of 3 starts a pending line, and 3 of 3 makes it ready and
    // with it the course. Once the line is served a new quantity is ignored.
    k.engine.setPreparedQuantity("o1", "o1-a", 2);
    EXPECT_EQ(k.eventTypes(), QStringList{"lineStarted"});
    EXPECT_EQ(k.payloadOf(0),
              Json::parse(R"({"product_name":"Friet","status":"inProgress","prepared_quantity":2})"));
    k.engine.setPreparedQuantity("o1", "o1-a", 3);
    EXPECT_EQ(k.eventTypes(), (QStringList{"lineStarted", "lineReady", "courseReady"}));
    EXPECT_EQ(k.payloadOf(1)["prepared_quantity"], 3);
    k.engine.serveLine("o1", "o1-a");
    k.clearRecords();
    k.engine.setPreparedQuantity("o1", "o1-a", 1);
    EXPECT_TRUE(k.events.empty());
}

TEST(KitchenEngineCommandsTest, CourseReadyWhenTheLastLineOfTheCourseIsReady) {
    Kitchen k{ticketLine("o1-a", "Soep", 1, 1), ticketLine("o1-b", "Brood", 1, 1),
              ticketLine("o1-c", "Steak", 1, 2)};
    CoursePublisher publisher;
    k.engine.addStatusPublisher(&publisher);
    k.engine.readyLine("o1", "o1-a");
    k.step();
    k.engine.readyLine("o1", "o1-b");
    EXPECT_EQ(k.eventTypes(), (QStringList{"lineReady", "lineReady", "courseReady"}));
    EXPECT_EQ(k.payloadOf(2), Json::parse(R"({"course_number":1})"));
    // The status is reported when it changes, not for each command: the first line brings the
    // order to in progress, and the second leaves it there because course 2 is still pending. The
    // course is reported once, with the time of its last line as readyAt.
    EXPECT_EQ(publisher.courses, std::vector<int>{1});
    EXPECT_EQ(publisher.statuses, std::vector<O>{O::inProgress});
    const KitchenOrder order = k.order("o1");
    EXPECT_EQ(order.courses[0].status, O::ready);
    EXPECT_EQ(order.courses[0].readyAt, baseTime().addSecs(30));
    EXPECT_EQ(order.courses[1].status, O::received);
}

TEST(KitchenEngineCommandsTest, EventsCarryTheActorAndUnknownIdsDoNothing) {
    Kitchen k{ticketLine("o1-a", "Friet")};
    k.engine.setActor(QStringLiteral("Pass"));
    k.engine.startLine("o1", "o1-a");
    ASSERT_EQ(k.events.size(), 1u);
    EXPECT_EQ(k.events[0].actorRef, "Pass");
    // The line was made without a station, and its event then carries "default".
    EXPECT_EQ(k.events[0].stationId, "default");
    EXPECT_EQ(k.events[0].occurredAt, baseTime());
    k.clearRecords();
    // An unknown order, or an unknown line in a known order, leaves no event, no published list
    // and no log.
    k.engine.startLine("o9", "o1-a");
    k.engine.readyLine("o1", "o1-x");
    k.engine.serveOrder("o9");
    k.engine.recallOrder("o9");
    EXPECT_TRUE(k.events.empty());
    EXPECT_TRUE(k.published.empty());
    EXPECT_TRUE(k.logs().isEmpty());
}

TEST(KitchenEngineCommandsTest, EveryChangePublishesAndPersistsTheWholeOrder) {
    Kitchen k{ticketLine("o1-a", "Friet")};
    const std::vector<KitchenOrder> before = k.engine.allOrders();
    k.step();
    k.engine.startLine("o1", "o1-a");
    // One command gives one published list and one saved order, and what is saved already has the
    // new status and update time.
    ASSERT_EQ(k.published.size(), 1u);
    ASSERT_EQ(k.persisted.size(), 1u);
    EXPECT_EQ(k.persisted[0].updatedAt, baseTime().addSecs(30));
    EXPECT_EQ(k.persisted[0].status, O::inProgress);
    EXPECT_EQ(before[0].lines[0].status, S::pending); // a list handed out earlier does not change
}

// The list a change publishes holds the changed order as a new one, and shares every other order with the
// list before it: the very same order, not a copy.
TEST(KitchenEngineCommandsTest, TheListAfterAChangeSharesTheOrdersThatDidNotChange) {
    EngineHarness h;
    for (const QString& id : QStringList{"o1", "o2", "o3"})
        h.engine.handleEvent(orderReceived("k-" + id, ticket(id, id, {ticketLine(id + "-a", "Friet")})));
    std::vector<KitchenOrderList> lists;
    // The listener is added after the three tickets are in, so the first list comes from startLine
    // on o1 and the second from readyAllLines on o2.
    h.engine.ordersStream().listen([&](const KitchenOrderList& list) { lists.push_back(list); });
    h.clock.advanceSeconds(30);
    h.engine.startLine("o1", "o1-a");
    h.engine.readyAllLines("o2");
    ASSERT_EQ(lists.size(), 2u);
    const KitchenOrderList& before = lists[0];
    const KitchenOrderList& after = lists[1];
    ASSERT_EQ(after.size(), 3u);
    // The addresses are compared, because a plain comparison would also succeed for a copy. Only
    // o2 changed between the two lists, so o1 and o3 must be the same objects in both.
    EXPECT_EQ(&after[0], &before[0]);
    EXPECT_EQ(&after[2], &before[2]);
    EXPECT_NE(&after[1], &before[1]);
    EXPECT_FALSE(after[1] == before[1]);
    EXPECT_EQ(before[1].status, O::received); // the list handed out before does not change
    EXPECT_EQ(after[1].status, O::ready);
    EXPECT_FALSE(after == before);
}

TEST(KitchenEngineCommandsTest, RetentionInMemory) {
    EngineHarness h;
    // Creation and last update are set apart because the clean-up looks at both. old-73h was
    // updated an hour ago and still goes, as it was created too long ago; cancelled-13h and
    // cancelled-11h differ only in their last update.
    auto order = [](const QString& id, O status, qint64 createdHoursAgo, qint64 updatedHoursAgo) {
        KitchenOrder o;
        o.kitchenOrderId = id;
        o.sourceRef = id;
        o.status = status;
        o.createdAt = baseTime().addSecs(-createdHoursAgo * 3600);
        o.updatedAt = baseTime().addSecs(-updatedHoursAgo * 3600);
        return o;
    };
    std::vector<KitchenOrder> orders = {
        order("open-71h", O::inProgress, 71, 70), order("old-73h", O::received, 73, 1),
        order("served-13h", O::served, 20, 13), order("cancelled-13h", O::cancelled, 20, 13),
        order("cancelled-11h", O::cancelled, 20, 11)};
    // These 30 orders were updated 2 hours ago, later than served-13h, and so take all the places
    // among the 30 most recent that would otherwise keep it.
    for (int i = 0; i < 30; ++i)
        orders.push_back(order(QStringLiteral("recent-%1").arg(i), O::ready, 10, 2));
    h.engine.seedOrders(orders);
    h.engine.seedProcessedEventIds({QStringLiteral("k-old")});

    const int removed = h.engine.ruimGeheugenOp();
    EXPECT_EQ(removed, 3); // 73 hours old, served 13 hours ago but not among the 30, cancelled 13 hours ago
    EXPECT_TRUE(h.engine.order("open-71h"));
    EXPECT_TRUE(h.engine.order("cancelled-11h"));
    EXPECT_FALSE(h.engine.order("served-13h"));
    EXPECT_FALSE(h.engine.order("old-73h"));
    EXPECT_FALSE(h.engine.order("cancelled-13h"));
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Geheugen opgeruimd: 3 afgeronde bonnen"});
    // Removing three orders publishes the list once, not once per order.
    EXPECT_EQ(h.published.size(), 1u);
    EXPECT_TRUE(h.engine.isEventProcessed("k-old"));

    h.clearRecords();
    // One second past 72 hours, the processed event id is forgotten. All remaining orders are by
    // now older than 72 hours too, and that age also removes those that are open or among the 30
    // most recent.
    h.clock.advanceSeconds(72 * 3600 + 1);
    h.engine.ruimGeheugenOp();
    EXPECT_FALSE(h.engine.isEventProcessed("k-old"));
    EXPECT_TRUE(h.engine.allOrders().empty());
}

// The same times as served-13h in the test above, but here it is the only order and so among the
// 30 most recent. As nothing is removed, nothing is logged or published either.
TEST(KitchenEngineCommandsTest, ServedOrderAmongTheThirtyMostRecentStays) {
    EngineHarness h;
    KitchenOrder served;
    served.kitchenOrderId = QStringLiteral("served-13h");
    served.status = O::served;
    served.createdAt = baseTime().addSecs(-20 * 3600);
    served.updatedAt = baseTime().addSecs(-13 * 3600);
    h.engine.seedOrders({served});
    EXPECT_EQ(h.engine.ruimGeheugenOp(), 0);
    EXPECT_TRUE(h.engine.order("served-13h"));
    EXPECT_TRUE(h.logs().isEmpty());
    EXPECT_TRUE(h.published.empty());
}

} // namespace kitchen_engine_commands_test
