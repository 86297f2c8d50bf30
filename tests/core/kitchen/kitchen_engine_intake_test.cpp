/*
 * Feeds events into the kitchen engine and checks what comes out: the stored orders, the events
 * written, the orders published or flagged for attention, the persistence calls and the exact log
 * lines. The harness collects these effects between calls, and clearRecords separates the setup of
 * a test from the step under test. Orders enter in two ways: as source tickets through
 * handleEvent, or through seedOrders when a test needs lines that are already started, split or
 * served. Source event ids are remembered by the engine, so a follow-up event in the same test
 * needs a fresh id unless deduplication is the point.
 */
#include "core/domain/kitchen/kitchen_transitions.h"
#include "core/kitchen/kitchen_order_source.h"
#include "core/kitchen/kitchen_status_publisher.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

using namespace venquil;

namespace kitchen_engine_intake_test {

using namespace venquil::kitchen_testing;
using S = KitchenLineStatus;
using O = KitchenOrderStatus;

namespace {

// Keeps status and course announcements in call order and stores only the id with the status or
// number, so later changes to the order can't alter what was recorded.
struct RecordingPublisher : KitchenStatusPublisher {
    std::vector<std::pair<QString, O>> statuses;
    std::vector<std::pair<QString, int>> courses;
    void orderStatusChanged(const KitchenOrder& order, O status) override {
        statuses.emplace_back(order.kitchenOrderId, status);
    }
    void courseReady(const KitchenOrder& order, const KitchenCourse& course) override {
        courses.emplace_back(order.kitchenOrderId, course.courseNumber);
    }
};

// A ticket source that the test drives by hand.
struct ManualSource : KitchenOrderSource {
    // Keyed by token, so emit and fail reach subscribers in the order in which they subscribed. An
    // empty map means that every subscription has been given back, which the life cycle test uses
    // to check stop().
    std::map<int, std::pair<EventHandler, ErrorHandler>> handlers;
    int next = 1;
    QString sourceSystemId() const override { return QStringLiteral("kds-tcp"); }
    int subscribe(EventHandler onEvent, ErrorHandler onError) override {
        handlers.emplace(next, std::make_pair(std::move(onEvent), std::move(onError)));
        // The post-increment returns the token just used as the key: the first subscriber gets 1,
        // the next 2. Tokens are not reused after an unsubscribe.
        return next++;
    }
    void unsubscribe(int token) override { handlers.erase(token); }
    void emit(const KitchenEvent& event) {
        // Handlers run inside the loop over the map, so a handler must not unsubscribe itself from
        // here: erasing the current entry would invalidate the iterator.
        for (auto& [token, handler] : handlers)
            handler.first(event);
    }
    void fail(const QString& error) {
        for (auto& [token, handler] : handlers)
            handler.second(error);
    }
};

// Builds an order as if it had been restored from storage, with courses and status derived from
// the lines so that the three agree. The default creation time lies ten minutes before the harness
// clock's base time; tests that depend on which order is newest pass their own.
KitchenOrder seededOrder(const QString& id, const QString& ref, std::vector<KitchenLine> lines,
                         QDateTime createdAt = baseTime().addSecs(-600)) {
    KitchenOrder order;
    order.kitchenOrderId = id;
    order.sourceRef = ref;
    order.sourceSystem = KitchenSourceSystem::venquil;
    order.lines = std::move(lines);
    // A set gives each course number once and in ascending order: lines in courses 2, 0 and 2 lead
    // to courses 0 and 2.
    std::set<int> numbers;
    for (auto& line : order.lines) {
        // Overwrites whatever order id the line was made with, so a line can't point at another
        // order than the one that holds it.
        line.kitchenOrderId = id;
        // A course gets an entry only if at least one of its lines is still active.
        if (!line.cancelled)
            numbers.insert(line.courseNumber);
    }
    for (int n : numbers)
        order.courses.push_back(KitchenOrderCodec::makeCourse(id, n));
    // Uses the same derivation as the domain code, so an order whose only line is served is seeded
    // as served and not as open.
    order.status = KitchenTransitions::deriveOrderStatus(order.lines);
    order.createdAt = createdAt;
    order.updatedAt = createdAt;
    return order;
}

} // namespace

// Follows one ticket through all outputs. The two lines fall in different courses, hence two
// courses, while publishing, attention and persistence each happen once for the whole order and
// not once per line.
TEST(KitchenEngineIntakeTest, NewTicketBecomesAnAnnouncedOrder) {
    EngineHarness h;
    RecordingPublisher publisher;
    h.engine.addStatusPublisher(&publisher);
    h.engine.handleEvent(orderReceived(
        "k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet", 2, 1), ticketLine("o1-r2", "Cola")})));

    const KitchenOrder order = h.order("o1");
    EXPECT_EQ(order.status, O::received);
    EXPECT_EQ(order.courses.size(), 2u);
    // The clock has not been advanced, so the order is stamped with exactly the base time.
    EXPECT_EQ(order.updatedAt, baseTime());
    ASSERT_EQ(h.published.size(), 1u);
    EXPECT_EQ(h.published[0].size(), 1u);
    ASSERT_EQ(h.attention.size(), 1u);
    EXPECT_EQ(h.attention[0].kitchenOrderId, "o1");
    ASSERT_EQ(h.persisted.size(), 1u);
    // Compares whole orders: what is handed to persistence must be the final state the engine
    // holds, not an intermediate one.
    EXPECT_EQ(h.persisted[0], order);
    ASSERT_EQ(h.events.size(), 1u); // the source event itself
    EXPECT_EQ(h.events[0].sourceEventId, "k1");
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Nieuwe order: T1 (2 regels)"});
    EXPECT_EQ(publisher.statuses, (std::vector<std::pair<QString, O>>{{"o1", O::received}}));
    EXPECT_TRUE(h.engine.isEventProcessed("k1"));
}

// Two separate guards are covered. A repeated source event id stops before anything is recorded; a
// new id for an order that already exists is recorded as an event, but the order is neither added
// again nor published.
TEST(KitchenEngineIntakeTest, RepeatedDeliveryIsDedupedOrKnown) {
    EngineHarness h;
    const Json t = ticket("o1", "T1", {ticketLine("o1-r1", "Friet")});
    h.engine.handleEvent(orderReceived("k1", t));
    h.clearRecords();

    h.engine.handleEvent(orderReceived("k1", t));
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Dedup: k1"});
    EXPECT_TRUE(h.events.empty());
    EXPECT_TRUE(h.published.empty());

    h.clearRecords();
    h.engine.handleEvent(orderReceived("k2", t));
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Order al bekend: T1"});
    EXPECT_EQ(h.events.size(), 1u);
    EXPECT_TRUE(h.published.empty());
    EXPECT_EQ(h.engine.allOrders().size(), 1u);
}

// The last argument of orderReceived marks a return. Without it a ticket with nothing but
// cancelled lines leaves no order; with it the order is kept as cancelled, published and flagged
// for attention.
TEST(KitchenEngineIntakeTest, CancelledOnlyTicketIsDroppedUnlessReturn) {
    EngineHarness h;
    RecordingPublisher publisher;
    h.engine.addStatusPublisher(&publisher);
    const Json t = ticket("o1", "T1", {ticketLine("o1-r1", "Friet", 1, 0, true)});
    h.engine.handleEvent(orderReceived("k1", t));
    EXPECT_TRUE(h.engine.allOrders().empty());
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] orderReceived zonder actieve regels: T1"});

    h.clearRecords();
    // The same ticket needs the new id k2 here, because k1 counts as processed even though its
    // order was dropped.
    h.engine.handleEvent(orderReceived("k2", t, false, true));
    const KitchenOrder order = h.order("o1");
    EXPECT_EQ(order.status, O::cancelled);
    EXPECT_EQ(h.published.size(), 1u);
    EXPECT_EQ(h.attention.size(), 1u);
    // Status publishers hear nothing about an order that arrives already cancelled, although the
    // order itself is published to the screens' callback.
    EXPECT_TRUE(publisher.statuses.empty());
    EXPECT_TRUE(h.engine.openOrders().empty());
}

// An addition is divided line by line. o2-r1 shares the source part r1 with a line of the open
// order o1 and moves there; o2-r9 has no counterpart and stays behind in its own order o2.
TEST(KitchenEngineIntakeTest, AdditionTicketJoinsOpenTicketAndKeepsTheRest) {
    EngineHarness h;
    h.engine.handleEvent(
        orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet"), ticketLine("o1-r2", "Cola")})));
    h.clock.advanceSeconds(60);
    h.clearRecords();

    h.engine.handleEvent(orderReceived(
        "k2", ticket("o2", "T1+", {ticketLine("o2-r1", "Friet", 2), ticketLine("o2-r9", "Soep")}), true));

    const KitchenOrder open = h.order("o1");
    ASSERT_EQ(open.lines.size(), 3u);
    // The joined line is appended after the two existing ones and keeps its own line id, but its
    // order id is rewritten from o2 to o1.
    EXPECT_EQ(open.lines[2].kitchenLineId, "o2-r1");
    EXPECT_EQ(open.lines[2].kitchenOrderId, "o1");
    const KitchenOrder added = h.order("o2");
    ASSERT_EQ(added.lines.size(), 1u);
    EXPECT_EQ(added.lines[0].kitchenLineId, "o2-r9");

    EXPECT_EQ(h.eventTypes(), QStringList{"lineAdded"});
    // eventTypes and payloadOf leave out the incoming source event, so index 0 here is the same
    // event as h.events[1] below.
    EXPECT_EQ(h.payloadOf(0), Json::parse(R"({"product_name":"Friet","quantity":2})"));
    const KitchenEvent& lineAdded = h.events[1];
    EXPECT_EQ(lineAdded.kitchenLineId, "o2-r1");
    EXPECT_EQ(lineAdded.kitchenOrderId, "o1");
    EXPECT_EQ(lineAdded.sourceOrderId, "T1");
    // Events the engine makes itself have no id from a source; theirs is derived from the event
    // id, which keeps it unique per event.
    EXPECT_EQ(lineAdded.sourceEventId, "kds-" + lineAdded.eventId);
    EXPECT_EQ(lineAdded.actorRef, "kds");
    // Both orders ask for attention, first the one that was extended and then the remainder, in
    // the same order as the log lines.
    ASSERT_EQ(h.attention.size(), 2u);
    EXPECT_EQ(h.attention[0].kitchenOrderId, "o1");
    EXPECT_EQ(h.attention[1].kitchenOrderId, "o2");
    EXPECT_EQ(h.logs(), (QStringList{"[KitchenEngine] Bijboeking Friet × 2 in bon T1",
                                     "[KitchenEngine] Nieuwe order: T1+ (1 regels)"}));
}

// When nothing is left after joining, no empty order o2 may remain, and the log has no line for a
// new order.
TEST(KitchenEngineIntakeTest, AdditionTicketWhoseLinesAllJoinMakesNoOrder) {
    EngineHarness h;
    h.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet")})));
    h.clearRecords();
    h.engine.handleEvent(orderReceived("k2", ticket("o2", "T1+", {ticketLine("o2-r1", "Friet")}), true));
    EXPECT_FALSE(h.engine.order("o2"));
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Bijboeking Friet × 1 in bon T1"});
}

// The source part r1 matches, but a served ticket is no longer open. The addition must not reopen
// it, so o1 keeps its single line and the addition stands as an order of its own.
TEST(KitchenEngineIntakeTest, AdditionMatchingOnlyAServedTicketBecomesANewTicket) {
    EngineHarness h;
    h.engine.seedOrders({seededOrder("o1", "T1", {makeLine("o1-r1", "o1", 1, 0, S::served)})});
    h.engine.handleEvent(orderReceived("k2", ticket("o2", "T1+", {ticketLine("o2-r1", "Friet")}), true));
    EXPECT_EQ(h.order("o2").lines.size(), 1u);
    EXPECT_EQ(h.order("o1").lines.size(), 1u);
}

// Both open orders have a line r1. The one created 300 seconds before the base time wins from the
// one created 900 seconds before it, so o3 grows to two lines.
TEST(KitchenEngineIntakeTest, AdditionJoinsTheNewestOpenTicketOfTheSourceLine) {
    EngineHarness h;
    h.engine.seedOrders({seededOrder("o1", "T1", {makeLine("o1-r1", "o1")}, baseTime().addSecs(-900)),
                         seededOrder("o3", "T3", {makeLine("o3-r1", "o3")}, baseTime().addSecs(-300))});
    h.engine.handleEvent(orderReceived("k2", ticket("o2", "T+", {ticketLine("o2-r1", "Friet")}), true));
    EXPECT_EQ(h.order("o3").lines.size(), 2u);
    EXPECT_EQ(h.order("o1").lines.size(), 1u);
}

// Steak joins o1 through r1 although the line there is called Soep, so the product name does not
// decide the match. Course 2 stays listed in o2 without an active line and therefore ends as
// cancelled, while course 1 still has Brood and stays received.
TEST(KitchenEngineIntakeTest, AdditionKeepsTheCodecCoursesOfTheNewTicket) {
    EngineHarness h;
    h.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Soep", 1, 1)})));
    h.engine.handleEvent(orderReceived(
        "k2", ticket("o2", "T1+", {ticketLine("o2-r5", "Brood", 1, 1), ticketLine("o2-r1", "Steak", 1, 2)}),
        true));
    const KitchenOrder added = h.order("o2");
    ASSERT_EQ(added.courses.size(), 2u);
    EXPECT_EQ(added.courses[0].status, O::received);
    EXPECT_EQ(added.courses[1].courseNumber, 2);
    EXPECT_EQ(added.courses[1].status, O::cancelled);
    EXPECT_EQ(h.order("o1").courses.size(), 1u);
}

// Four pieces stand open as two in progress and two pending, and three are cancelled. The pending
// two go first, since no work has been done on them; the third comes from the line in progress,
// which is split into one cancelled piece and one that carries on.
TEST(KitchenEngineIntakeTest, RegisterCancellationTakesPendingFirstAndSplitsTheRest) {
    EngineHarness h;
    KitchenLine inProgress = makeLine("o1-r1", "o1", 2, 0, S::inProgress);
    inProgress.startedAt = baseTime().addSecs(-60);
    inProgress.splitOrigin = QStringLiteral("o1-r1");
    KitchenLine pending = makeLine("stuk-1", "o1", 2, 0, S::pending);
    // The id stuk-1 doesn't contain r1, so only this origin links the piece to the source line
    // named in the cancellation.
    pending.splitOrigin = QStringLiteral("o1-r1");
    h.engine.seedOrders({seededOrder("o1", "T1", {inProgress, pending})});

    h.engine.handleEvent(registerCancellation("c1", {{"r1", 3, "Friet"}}));

    const KitchenOrder order = h.order("o1");
    ASSERT_EQ(order.lines.size(), 3u);
    EXPECT_EQ(order.lines[0].quantity, 1);
    EXPECT_EQ(order.lines[0].status, S::inProgress);
    // The split-off piece is inserted directly after the line it came from, which moves the
    // pending line from index 1 to index 2.
    EXPECT_EQ(order.lines[1].kitchenLineId, "id-2");
    EXPECT_TRUE(order.lines[1].cancelled);
    EXPECT_EQ(order.lines[1].quantity, 1);
    EXPECT_TRUE(order.lines[2].cancelled);
    // The first event cancels the pending line as a whole. The split comes before the second
    // cancellation because the piece to cancel must exist first: 2 pieces become quantity 1 with
    // remainder 1.
    EXPECT_EQ(h.eventTypes(), (QStringList{"lineCancelled", "lineSplit", "lineCancelled"}));
    EXPECT_EQ(h.payloadOf(0), Json::parse(R"({"product_name":"Friet","status":"cancelled"})"));
    EXPECT_EQ(h.payloadOf(1),
              Json::parse(R"({"product_name":"Friet","from_line":"o1-r1","quantity":1,"remainder":1})"));
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Annulering van de kassa: Friet × 3"});
    // Two lines of the same order were hit, yet the order is flagged once.
    ASSERT_EQ(h.attention.size(), 1u);
    EXPECT_EQ(h.attention[0].kitchenOrderId, "o1");
}

// A cancellation for more than is present takes what it can and reports the shortage: 5 asked, 2
// found, 3 missing. The entry has no name, so the log falls back on the source key r1.
TEST(KitchenEngineIntakeTest, RegisterCancellationReportsMissingPieces) {
    EngineHarness h;
    h.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet", 2)})));
    h.clearRecords();
    h.engine.handleEvent(registerCancellation("c1", {{"r1", 5, ""}}));
    EXPECT_TRUE(h.line("o1", "o1-r1").cancelled);
    EXPECT_EQ(h.order("o1").status, O::cancelled);
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Annulering van de kassa: r1 × 5 (3 niet gevonden)"});

    h.clearRecords();
    // All pieces are cancelled by now and cancelled lines don't count again, so the one piece
    // asked for is missing and no order is flagged.
    h.engine.handleEvent(registerCancellation("c2", {{"r1", 1, "Friet"}}));
    EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Annulering van de kassa: Friet × 1 (1 niet gevonden)"});
    EXPECT_TRUE(h.attention.empty());
}

// Both orders hold one piece of r1 and only one is cancelled. It comes from o2, the order created
// last; o1 must stay untouched.
TEST(KitchenEngineIntakeTest, RegisterCancellationNewestOrderFirst) {
    EngineHarness h;
    h.engine.seedOrders({seededOrder("o1", "T1", {makeLine("o1-r1", "o1", 1)}, baseTime().addSecs(-900)),
                         seededOrder("o2", "T2", {makeLine("o2-r1", "o2", 1)}, baseTime().addSecs(-300))});
    h.engine.handleEvent(registerCancellation("c1", {{"r1", 1, "Friet"}}));
    EXPECT_TRUE(h.line("o2", "o2-r1").cancelled);
    EXPECT_FALSE(h.line("o1", "o1-r1").cancelled);
}

TEST(KitchenEngineIntakeTest, CancellationEntriesWithoutKeyOrCountAreSkippedSilently) {
    EngineHarness h;
    h.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet", 2)})));
    h.clearRecords();
    KitchenEvent event = registerCancellation("c1", {{"r1", 0, "Friet"}});
    // Replaces the helper's payload to cover three entries that can't be carried out: a count of
    // zero, no source key, and no count. None of them changes a line or leaves a log message.
    event.payload = QStringLiteral(
        R"({"annulering":[{"bron_regel_id":"r1","aantal":0},{"aantal":2},{"bron_regel_id":"r1"}]})");
    h.engine.handleEvent(event);
    EXPECT_TRUE(h.logs().isEmpty());
    EXPECT_FALSE(h.line("o1", "o1-r1").cancelled);
}

// Entries are applied one at a time while reading. The text count in the second entry stops the
// reading, but the first cancellation has been carried out by then and is not rolled back.
TEST(KitchenEngineIntakeTest, UnreadableCancellationKeepsEarlierEntries) {
    EngineHarness h;
    h.engine.handleEvent(
        orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet"), ticketLine("o1-r2", "Cola")})));
    h.clearRecords();
    KitchenEvent event = registerCancellation("c1", {});
    event.payload = QStringLiteral(
        R"({"annulering":[{"bron_regel_id":"r1","aantal":1,"naam":"Friet"},{"bron_regel_id":"r2","aantal":"veel"}]})");
    h.engine.handleEvent(event);
    EXPECT_TRUE(h.line("o1", "o1-r1").cancelled);
    EXPECT_FALSE(h.line("o1", "o1-r2").cancelled);
    const QStringList logs = h.logs();
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0], "[KitchenEngine] Annulering van de kassa: Friet × 1");
    // Only the prefix is compared; the rest is the error text of the decoder.
    EXPECT_TRUE(logs[1].startsWith("[KitchenEngine] annulering payload-fout: ")) << logs[1].toStdString();
}

// A source may cancel a line directly by its ids. The incoming event already records the
// cancellation, so the engine adds no lineCancelled of its own, but it does persist the order and
// publish the new status.
TEST(KitchenEngineIntakeTest, SourceLineCancelledWithIdsCancelsWithoutFurtherEvent) {
    EngineHarness h;
    RecordingPublisher publisher;
    h.engine.addStatusPublisher(&publisher);
    h.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet")})));
    h.clearRecords();
    KitchenEvent cancel;
    cancel.eventId = QStringLiteral("e2");
    cancel.eventType = KitchenEventType::lineCancelled;
    cancel.kitchenOrderId = QStringLiteral("o1");
    cancel.kitchenLineId = QStringLiteral("o1-r1");
    cancel.sourceEventId = QStringLiteral("k2");
    cancel.payload = QStringLiteral("{}");
    h.engine.handleEvent(cancel);
    EXPECT_TRUE(h.line("o1", "o1-r1").cancelled);
    EXPECT_EQ(h.order("o1").status, O::cancelled);
    EXPECT_EQ(h.events.size(), 1u);
    EXPECT_TRUE(h.eventTypes().isEmpty());
    EXPECT_EQ(h.persisted.size(), 1u);
    EXPECT_EQ(publisher.statuses.back(), std::make_pair(QString("o1"), O::cancelled));
}

TEST(KitchenEngineIntakeTest, UnreadablePayloadIsLoggedAndStaysProcessed) {
    struct Case {
        const char* name;
        QString payload;
        // True when decoding itself fails, which logs a payload error before the general message.
        // A null order decodes well and gives only the general message.
        bool decodeError;
    };
    const std::vector<Case> cases = {
        {"no json", QStringLiteral("{kapot"), true},
        {"wrong type",
         QStringLiteral(
             R"({"kitchen_order":{"kitchen_order_id":"o1","source_ref":"T1","lines":[{"quantity":1}]}})"),
         true},
        {"no order", QStringLiteral(R"({"kitchen_order":null})"), false},
        {"not an object", QStringLiteral(R"([1,2])"), true},
        // Nested deep before another key: building it would copy the nested value recursively.
        {"100 000 nested lists",
         QStringLiteral(R"({"kitchen_order":)") + QString(100000, QLatin1Char('[')) +
             QString(100000, QLatin1Char(']')) + QStringLiteral(R"(,"bijboeking":true})"),
         true},
    };
    for (const auto& c : cases) {
        // Each case reuses event id k1, so each needs a new engine; with a shared one every case
        // after the first would be dropped as a duplicate.
        EngineHarness h;
        KitchenEvent event = orderReceived("k1", ticket("o1", "T1", {}));
        event.payload = c.payload;
        h.engine.handleEvent(event);
        const QStringList logs = h.logs();
        ASSERT_EQ(logs.size(), c.decodeError ? 2 : 1) << c.name;
        if (c.decodeError) {
            EXPECT_TRUE(logs[0].startsWith("[KitchenEngine] orderReceived payload-fout: ")) << c.name;
        }
        EXPECT_EQ(logs.back(), "[KitchenEngine] orderReceived: geen bruikbare order in payload") << c.name;
        EXPECT_EQ(h.events.size(), 1u) << c.name;
        h.clearRecords();
        // An unreadable event is still recorded and marked as processed, so delivering it again
        // doesn't repeat the errors.
        h.engine.handleEvent(event);
        EXPECT_EQ(h.logs(), QStringList{"[KitchenEngine] Dedup: k1"}) << c.name;
    }
}

// A failed write is only logged, whether its job ends at once or later on another thread (as the database
// worker ends it); a job dropped unrun logs nothing.
TEST(KitchenEngineIntakeTest, PersistenceFailuresAreOnlyLogged) {
    const auto full = [] { return std::make_exception_ptr(std::runtime_error("schijf vol")); };
    {
        EngineHarness h;
        // Answers inside the callback, before the engine goes on. That fixes the log order: event
        // write, order write, and then the message for the new order.
        h.engine.setPersistOrderCallback(
            [&](const KitchenOrder&, const KitchenEngine::PersistDone& done) { done.fail(full()); });
        h.engine.setPersistEventCallback(
            [&](const KitchenEvent&, const KitchenEngine::PersistDone& done) { done.fail(full()); });
        h.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet")})));
        EXPECT_TRUE(h.engine.order("o1"));
        EXPECT_EQ(h.logs(), (QStringList{"[KitchenEngine] persistEvent mislukt: schijf vol",
                                         "[KitchenEngine] persistOrder mislukt: schijf vol",
                                         "[KitchenEngine] Nieuwe order: T1 (1 regels)"}));
    }
    EngineHarness h;
    std::vector<std::thread> workers;
    // Takes the callback by value and copies it into the thread, because the answer comes after
    // this function has returned.
    h.engine.setPersistOrderCallback([&](const KitchenOrder&, KitchenEngine::PersistDone done) {
        workers.emplace_back([done, full] { done.fail(full()); });
    });
    int events = 0;
    h.engine.setPersistEventCallback([&](const KitchenEvent&, KitchenEngine::PersistDone done) {
        if (++events == 1)
            workers.emplace_back([done] { done(true); });
        // later ones are dropped unrun: `done` goes without an answer
    });
    h.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-r1", "Friet")})));
    // Causes a second order write, and at least one more event write that reaches the branch
    // without an answer.
    h.engine.startLine("o1", "o1-r1");
    // Joining comes before the first assertion that can leave the test, because destroying a
    // thread that is still joinable ends the program. It also ensures that all answers are in
    // before the logs are read.
    for (auto& worker : workers)
        worker.join();
    ASSERT_GE(events, 2);
    QStringList logs = h.logs();
    // The workers may log before or after this message, so it is taken out before the comparison.
    // What remains is one failure per order write, for the intake and for startLine.
    logs.removeAll(QStringLiteral("[KitchenEngine] Nieuwe order: T1 (1 regels)"));
    EXPECT_EQ(logs, (QStringList{"[KitchenEngine] persistOrder mislukt: schijf vol",
                                 "[KitchenEngine] persistOrder mislukt: schijf vol"}));
}

// Walks through seeding, start, delivery, stop and dispose in the order the engine is used.
// Seeding is silent: the restored orders are published together by start() and are not persisted
// again.
TEST(KitchenEngineIntakeTest, LifeCycleWithSeedsSourcesAndDispose) {
    EngineHarness h;
    ManualSource source;
    h.engine.seedOrders({seededOrder("o1", "T1", {makeLine("o1-r1", "o1")}),
                         seededOrder("o2", "T2", {makeLine("o2-r1", "o2")})});
    h.engine.seedProcessedEventIds({QStringLiteral("k1")});
    EXPECT_TRUE(h.published.empty());
    EXPECT_TRUE(h.persisted.empty());

    h.engine.registerSource(source);
    h.engine.start();
    ASSERT_EQ(h.published.size(), 1u);
    EXPECT_EQ(h.published[0].size(), 2u);

    // Order o9 is new, but its event id was seeded as processed, so the ticket is dropped: ids
    // from an earlier run keep their effect.
    source.emit(orderReceived("k1", ticket("o9", "T9", {ticketLine("o9-r1", "Friet")})));
    // An error from the source is logged and doesn't end the subscription; the next ticket still
    // arrives.
    source.fail(QStringLiteral("verbinding weg"));
    source.emit(orderReceived("k3", ticket("o3", "T3", {ticketLine("o3-r1", "Friet")})));
    EXPECT_EQ(h.logs(),
              (QStringList{"[KitchenEngine] Bron geregistreerd: kds-tcp",
                           "[KitchenEngine] Gestart (2 orders hersteld)", "[KitchenEngine] Dedup: k1",
                           "[KitchenEngine] Source-fout: verbinding weg",
                           "[KitchenEngine] Nieuwe order: T3 (1 regels)"}));

    // Stopping gives back the subscription but keeps the orders: two seeded plus o3 make three.
    h.engine.stop();
    EXPECT_TRUE(source.handlers.empty());
    EXPECT_EQ(h.engine.allOrders().size(), 3u);

    h.engine.dispose();
    h.clearRecords();
    // After dispose an event no longer reaches the publish and attention callbacks, while the
    // orders held can still be read.
    h.engine.handleEvent(orderReceived("k4", ticket("o4", "T4", {ticketLine("o4-r1", "Friet")})));
    EXPECT_TRUE(h.published.empty());
    EXPECT_TRUE(h.attention.empty());
    EXPECT_EQ(h.engine.openOrders().front().kitchenOrderId, "o1");
}

} // namespace kitchen_engine_intake_test
