/*
 * Runs KitchenRepository against a temporary database, and once together with the kitchen engine
 * through connectKitchenPersistence. Store joins the database to a fixed clock, and its helpers
 * build a repository inside a database job and pass the job's result back. Tests write orders with
 * persist, count or damage rows with plain SQL, and read back with load. Ages are given relative
 * to baseTime, where the clock stands unless a test moves it, so the limits can be checked to the
 * second.
 */
#include "core/database/app_database.h"
#include "core/kitchen/kitchen_persistence.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "support/temp_database.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kitchen_repository_test {

using namespace venquil::kitchen_testing;
using venquil::testing::TempAppDatabase;
using S = KitchenLineStatus;
using O = KitchenOrderStatus;

namespace {

// Overwrites the order id of the lines it is given, which is why callers pass an empty one to
// makeLine. Lines added to the result later do not get this treatment. updatedAt starts equal to
// createdAt, so a test that needs them apart sets it afterwards.
KitchenOrder storedOrder(const QString& id, O status, QDateTime createdAt,
                         std::vector<KitchenLine> lines = {}) {
    KitchenOrder order;
    order.kitchenOrderId = id;
    order.sourceRef = QStringLiteral("#") + id;
    order.sourceSystem = KitchenSourceSystem::venquil;
    order.status = status;
    order.createdAt = createdAt;
    order.updatedAt = createdAt;
    for (auto& line : lines)
        line.kitchenOrderId = id;
    order.lines = std::move(lines);
    return order;
}

// Both ids are parameters because either one can mark an event as already stored, and occurredAt
// is what the age limits are tested with. Type, source and payload are the same for all test
// events.
KitchenEvent storedEvent(const QString& eventId, const QString& sourceEventId, QDateTime occurredAt) {
    KitchenEvent event;
    event.eventId = eventId;
    event.eventType = KitchenEventType::lineReady;
    event.sourceOrderId = QStringLiteral("#1");
    event.sourceSystem = KitchenSourceSystem::kds;
    event.sourceEventId = sourceEventId;
    event.payload = QStringLiteral(R"({"status":"ready"})");
    event.occurredAt = occurredAt;
    return event;
}

struct Store {
    TempAppDatabase db;
    FixedClock clock{baseTime()};

    // The repository exists only during the call, so f must return values and not references or
    // pointers into it. The job holds its own copy of f and calls it as const, so a mutable lambda
    // does not compile here.
    template <typename F> auto withRepository(F f) {
        return db.run([this, f](AppDatabase& d) {
            KitchenRepository repository(d, clock);
            return f(repository);
        });
    }
    // Calls persistOrder once per order, in sequence. An exception leaves the loop, so orders
    // after the failing one are not attempted.
    void persist(const std::vector<KitchenOrder>& orders) {
        withRepository([orders](KitchenRepository& r) {
            for (const auto& order : orders)
                r.persistOrder(order);
        });
    }
    std::vector<KitchenOrder> load() {
        return withRepository([](KitchenRepository& r) { return r.loadRecentOrders(); });
    }
    qint64 count(const std::string& sql) {
        // A query without a value gives -1, so it cannot pass for a real count of 0.
        return db.run([sql](AppDatabase& d) { return d.connection().queryScalar<qint64>(sql).value_or(-1); });
    }
};

} // namespace

TEST(KitchenRepositoryTest, EngineStateSurvivesARestartWithoutMergedLines) {
    Store store;
    std::vector<KitchenOrder> before;
    {
        EngineHarness h;
        // The connection is made before the first event, so that the changes that follow reach the
        // database.
        connectKitchenPersistence(h.engine, store.db.database());
        h.engine.handleEvent(orderReceived(
            "k1", ticket("o1", "T1", {ticketLine("o1-a", "Friet", 4, 1), ticketLine("o1-b", "Cola", 1, 2)})));
        h.clock.advanceSeconds(30);
        // Takes 1 of the 4 Friet, which leaves o1-a with the rest and adds a line for the piece:
        // three lines together with o1-b.
        h.engine.takeQuantityForProduct(QStringLiteral("Friet"), 1, S::pending); // splits a piece off o1-a
        ASSERT_EQ(h.order("o1").lines.size(), 3u);
        h.clock.advanceSeconds(30);
        h.engine.startLine("o1", "o1-a"); // joins the piece again
        h.engine.readyLine("o1", "o1-b");
        ASSERT_EQ(h.order("o1").lines.size(), 2u);
        h.engine.handleEvent(orderReceived("k2", ticket("o2", "T2", {ticketLine("o2-a", "Soep", 1, 1)})));
        // This is the state to compare with after the restart, taken after the last event.
        before = h.engine.allOrders();
        store.db.run([](AppDatabase&) {}); // every queued persistence job has run
    }
    // The split-off piece may have had a row of its own while it existed. Joining it must remove
    // that row as well, or the piece would come back as an extra line after a restart.
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_lines WHERE kitchen_order_id = 'o1'"), 2);

    store.db.reopen();
    // Loading happens ten minutes later by the store's clock. The orders must still equal the
    // earlier copies, so a load that stamped its own time on them would fail.
    store.clock.advanceSeconds(600);
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 2u);
    // Orders are matched by id, so the test does not depend on the order in which they are loaded.
    std::map<QString, KitchenOrder> byId;
    for (const auto& order : loaded)
        byId[order.kitchenOrderId] = order;
    for (const auto& order : before) {
        ASSERT_TRUE(byId.count(order.kitchenOrderId));
        EXPECT_EQ(byId[order.kitchenOrderId], order) << order.kitchenOrderId.toStdString();
    }

    const auto processed =
        store.withRepository([](KitchenRepository& r) { return r.loadProcessedEventIds(); });
    EXPECT_TRUE(processed.contains("k1"));
    EXPECT_TRUE(processed.contains("k2"));
    EngineHarness restarted;
    // Both seeds go in before the event arrives. Without the processed ids the engine would not
    // know k1 and could not recognise it as a repeat.
    restarted.engine.seedOrders(loaded);
    restarted.engine.seedProcessedEventIds(processed);
    restarted.engine.handleEvent(
        orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-a", "Friet", 4, 1)})));
    EXPECT_EQ(restarted.logs(), QStringList{"[KitchenEngine] Dedup: k1"});
}

TEST(KitchenRepositoryTest, StoringTheSameOrderTwiceKeepsOneRowWithTheLastValues) {
    Store store;
    KitchenOrder order = storedOrder("o1", O::received, baseTime(), {makeLine("o1-a", "", 2)});
    order.lines[0].kitchenOrderId.clear(); // an empty line order id is written as the order's id
    store.persist({order});
    // The copy keeps the same order and line ids, so the second store has to update the existing
    // rows. Inserting again would raise the counts below to 2.
    KitchenOrder changed = order;
    changed.status = O::inProgress;
    changed.note = QStringLiteral("snel");
    changed.lines[0].status = S::inProgress;
    changed.lines[0].modifiers = {QStringLiteral("zout")};
    store.persist({changed});
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_orders"), 1);
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_lines WHERE kitchen_order_id = 'o1'"), 1);
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].note, "snel");
    EXPECT_EQ(loaded[0].status, O::inProgress);
    EXPECT_EQ(loaded[0].lines[0].status, S::inProgress);
    EXPECT_EQ(loaded[0].lines[0].kitchenOrderId, "o1");
    EXPECT_EQ(loaded[0].lines[0].modifiers, QStringList{"zout"});
}

TEST(KitchenRepositoryTest, EventsAreStoredOnceBySourceEventIdOrEventId) {
    Store store;
    // Four events leave two rows, e1 and e3. Either id being known already is enough to skip an
    // event, and the skipped ones raise no error.
    store.withRepository([](KitchenRepository& r) {
        r.persistEvent(storedEvent("e1", "src-1", baseTime()));
        r.persistEvent(storedEvent("e2", "src-1", baseTime())); // same source event
        r.persistEvent(storedEvent("e1", "src-2", baseTime())); // same event id
        r.persistEvent(storedEvent("e3", "src-3", baseTime()));
        return 0;
    });
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_events"), 2);
    const auto rows = store.db.run([](AppDatabase& d) {
        return schema::kitchenEventsTable().select(d.connection(), "ORDER BY event_id");
    });
    EXPECT_EQ(rows[0].payload, R"({"status":"ready"})");
    EXPECT_EQ(rows[0].eventType, "lineReady");
    EXPECT_EQ(rows[0].sourceSystem, "kds");
}

TEST(KitchenRepositoryTest, LoadRecentOrdersWindowAndRetention) {
    Store store;
    const QDateTime now = baseTime();
    // Created 20 hours ago, so well inside the 72 hour window. Its absence after loading therefore
    // comes from being served, not from its creation time.
    KitchenOrder servedLongAgo = storedOrder("served-13h", O::served, now.addSecs(-20 * 3600));
    servedLongAgo.updatedAt = now.addSecs(-13 * 3600);
    std::vector<KitchenOrder> orders = {
        storedOrder("exactly-72h", O::received, now.addSecs(-72 * 3600)),
        storedOrder("just-inside", O::received, now.addSecs(-72 * 3600 + 1)),
        storedOrder("cancelled", O::cancelled, now.addSecs(-60)),
        servedLongAgo,
    };
    // All thirty must load although they were last changed three hours ago: neither that age nor
    // their number may cut ready orders off. With just-inside they make up the 31 ids below.
    for (int i = 0; i < 30; ++i) {
        KitchenOrder ready = storedOrder(QStringLiteral("ready-%1").arg(i), O::ready, now.addSecs(-5 * 3600));
        ready.updatedAt = now.addSecs(-3 * 3600);
        orders.push_back(ready);
    }
    store.persist(orders);
    const auto loaded = store.load();
    QSet<QString> ids;
    for (const auto& order : loaded)
        ids.insert(order.kitchenOrderId);
    EXPECT_EQ(ids.size(), 31);
    EXPECT_TRUE(ids.contains("just-inside"));
    EXPECT_FALSE(ids.contains("exactly-72h"));
    EXPECT_FALSE(ids.contains("cancelled"));
    EXPECT_FALSE(ids.contains("served-13h"));

    store.withRepository([](KitchenRepository& r) {
        r.cleanup();
        return 0;
    });
    // Loading and cleanup treat the limit differently. An order of exactly 72 hours is no longer
    // loaded, yet cleanup leaves it in place until it is older than that.
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_orders WHERE kitchen_order_id = 'exactly-72h'"), 1);
}

TEST(KitchenRepositoryTest, NothingRecentGivesAnEmptyList) {
    Store store;
    EXPECT_TRUE(store.load().empty());
    store.persist({storedOrder("old", O::received, baseTime().addSecs(-80 * 3600), {makeLine("old-a", "")})});
    EXPECT_TRUE(store.load().empty());
}

TEST(KitchenRepositoryTest, LinesAreSortedAndCoursesDerivedOnLoad) {
    Store store;
    // Lines are stored in the sequence c, a, B so that the sort on loading has something to do.
    // The cancelled line is the only one in course 2, which must therefore not appear as a course.
    KitchenLine c = makeLine("o1-c", "", 1, 0, S::ready);
    c.readyAt = baseTime();
    KitchenLine a = makeLine("o1-a", "", 1, 2, S::cancelled);
    KitchenLine b = makeLine("o1-B", "", 1, 0, S::ready);
    b.readyAt = baseTime().addSecs(-10);
    KitchenOrder order = storedOrder("o1", O::inProgress, baseTime(), {c, a, b});
    order.updatedAt = baseTime().addSecs(5);
    store.persist(
        {order, storedOrder("o2", O::received, baseTime(), {makeLine("o2-a", "", 1, 3, S::cancelled)})});
    auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 2u);
    // Both orders have the same creation time, so either may come first.
    const KitchenOrder& first = loaded[0].kitchenOrderId == "o1" ? loaded[0] : loaded[1];
    const KitchenOrder& second = loaded[0].kitchenOrderId == "o1" ? loaded[1] : loaded[0];
    ASSERT_EQ(first.lines.size(), 3u);
    EXPECT_EQ(first.lines[0].kitchenLineId, "o1-B"); // unit by unit, upper case first
    EXPECT_EQ(first.lines[1].kitchenLineId, "o1-a");
    EXPECT_EQ(first.lines[2].kitchenLineId, "o1-c");
    ASSERT_EQ(first.courses.size(), 1u);
    EXPECT_EQ(first.courses[0].courseNumber, 0);
    EXPECT_FALSE(first.courses[0].courseName);
    EXPECT_EQ(first.courses[0].status, O::ready);
    // The course takes the later of its two ready times: o1-B was ready ten seconds before o1-c,
    // and the course is complete only with the last line.
    EXPECT_EQ(first.courses[0].readyAt, baseTime());
    EXPECT_EQ(first.status, O::inProgress); // as stored, not derived
    EXPECT_EQ(first.updatedAt, baseTime().addSecs(5));
    // The only line of o2 is cancelled, so no course can be derived.
    EXPECT_TRUE(second.courses.empty());
    // This query does count cancelled lines, so 2 and 3 appear although neither order got such a
    // course above. Course 0 is left out.
    EXPECT_TRUE(store.withRepository([](KitchenRepository& r) { return r.distinctCourseNumbers(); }) ==
                (std::vector<int>{2, 3}));
}

TEST(KitchenRepositoryTest, UnreadableStoredValuesLoadAsDefaults) {
    Store store;
    store.persist({storedOrder(
        "o1", O::received, baseTime(),
        {makeLine("o1-a", ""), makeLine("o1-b", ""), makeLine("o1-c", ""), makeLine("o1-d", "")})});
    // The bad values are written with SQL, straight into the rows. Loading must put a default in
    // place of each and still return the order with its four lines.
    store.db.run([](AppDatabase& d) {
        auto& c = d.connection();
        // One element that is not text empties the list, "ok" included. The snapshot codec instead
        // keeps the readable elements.
        c.exec("UPDATE kitchen_lines SET modifiers_json = '[\"ok\", 3]' WHERE kitchen_line_id = 'o1-a'");
        c.exec("UPDATE kitchen_lines SET modifiers_json = '{\"a\":1}' WHERE kitchen_line_id = 'o1-b'");
        c.exec("UPDATE kitchen_lines SET modifiers_json = 'geen json', status = 'bezig' WHERE "
               "kitchen_line_id = 'o1-c'");
        // The well-formed list shows that the damage stays within its own line.
        c.exec(
            "UPDATE kitchen_lines SET modifiers_json = '[\"saus\",\"zout\"]' WHERE kitchen_line_id = 'o1-d'");
        c.exec("UPDATE kitchen_orders SET source_system = 'kassa9', status = 'onbekend'");
    });
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].sourceSystem, KitchenSourceSystem::generic);
    EXPECT_EQ(loaded[0].status, O::received);
    EXPECT_TRUE(loaded[0].lines[0].modifiers.isEmpty());
    EXPECT_TRUE(loaded[0].lines[1].modifiers.isEmpty());
    EXPECT_TRUE(loaded[0].lines[2].modifiers.isEmpty());
    EXPECT_EQ(loaded[0].lines[2].status, S::pending);
    EXPECT_EQ(loaded[0].lines[3].modifiers, (QStringList{"saus", "zout"}));
}

TEST(KitchenRepositoryTest, ManyOrdersLoadInChunksWithTheirLines) {
    Store store;
    std::vector<KitchenOrder> orders;
    for (int i = 0; i < 1201; ++i) {
        // Numbers are padded to four digits, as in o0007. The oldest order is 1200 seconds old, so
        // all of them fall inside the load window.
        const QString id = QStringLiteral("o%1").arg(i, 4, 10, QLatin1Char('0'));
        orders.push_back(storedOrder(id, O::received, baseTime().addSecs(-i),
                                     {makeLine(id + "-a", ""), makeLine(id + "-b", "")}));
    }
    store.persist(orders);
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1201u);
    // A count other than two would mean that lines got lost or were added twice where one chunk
    // ends and the next begins.
    for (const auto& order : loaded)
        ASSERT_EQ(order.lines.size(), 2u) << order.kitchenOrderId.toStdString();
}

TEST(KitchenRepositoryTest, CleanupWindows) {
    Store store;
    const QDateTime now = baseTime();
    // The first order is one second past 72 hours and goes, as does the cancelled one. Their lines
    // must go with them, which leaves the single line of "recent".
    store.persist(
        {storedOrder("old", O::served, now.addSecs(-72 * 3600 - 1), {makeLine("old-a", "")}),
         storedOrder("cancelled-old", O::cancelled, now.addSecs(-100 * 3600), {makeLine("cx-a", "")}),
         storedOrder("recent", O::received, now.addSecs(-3600), {makeLine("recent-a", "")})});
    store.withRepository([now](KitchenRepository& r) {
        // Events are kept longer than orders, for 30 days. One second more is deleted and exactly
        // 30 days stays, so two of the three remain.
        r.persistEvent(storedEvent("e-old", "s-old", now.addSecs(-30 * 24 * 3600 - 1)));
        r.persistEvent(storedEvent("e-edge", "s-edge", now.addSecs(-30 * 24 * 3600)));
        r.persistEvent(storedEvent("e-new", "s-new", now.addSecs(-73 * 3600)));
        r.cleanup();
        return 0;
    });
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_orders"), 1);
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_lines"), 1);
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_events"), 2);
    const auto processed =
        store.withRepository([](KitchenRepository& r) { return r.loadProcessedEventIds(); });
    // Stored events stop counting as processed long before they are deleted: e-new, at 73 hours,
    // is still in the table but no longer in this set.
    EXPECT_TRUE(processed.isEmpty()); // all three are older than 72 hours
}

TEST(KitchenRepositoryTest, SmallQueries) {
    Store store;
    EXPECT_FALSE(store.withRepository([](KitchenRepository& r) { return r.laatsteBronSysteem(); }));
    KitchenOrder older = storedOrder("o1", O::received, baseTime().addSecs(-60));
    KitchenOrder newer = storedOrder("o2", O::received, baseTime());
    newer.sourceSystem = KitchenSourceSystem::icrtouch;
    auto withCategory = [](const QString& id, std::optional<QString> category, const QString& product,
                           int course) {
        KitchenLine line = makeLine(id, "", 1, course, S::pending, product);
        line.category = std::move(category);
        return line;
    };
    // These lines are assigned after storedOrder has run, so their order id is still empty and is
    // filled in on writing. The values mix surrounding spaces, letter case, blanks and a missing
    // category.
    older.lines = {withCategory("a", QStringLiteral("Warm"), QStringLiteral("Soep"), 0),
                   withCategory("b", QStringLiteral(" Warm "), QStringLiteral(" Steak"), 2),
                   withCategory("c", QStringLiteral("warm"), QStringLiteral("   "), 1),
                   withCategory("d", QStringLiteral("  "), QStringLiteral("appel"), 2),
                   withCategory("e", std::nullopt, QStringLiteral("Brood"), 0)};
    store.persist({older, newer});
    // The source comes from the order created last, o2, and not from o1, which is a minute older.
    EXPECT_EQ(store.withRepository([](KitchenRepository& r) { return r.laatsteBronSysteem(); }), "icrtouch");
    const QStringList categories =
        store.withRepository([](KitchenRepository& r) { return r.distinctLineCategories(); });
    EXPECT_EQ(categories.size(), 3);
    // Duplicates are removed on the stored text and spaces are trimmed afterwards, so "Warm" and "
    // Warm " both come back as "Warm". Blank and missing categories are dropped.
    EXPECT_EQ(categories.count("Warm"), 2);
    EXPECT_EQ(categories.count("warm"), 1);
    EXPECT_TRUE(store.withRepository([](KitchenRepository& r) { return r.distinctCourseNumbers(); }) ==
                (std::vector<int>{1, 2}));
    // The leading space puts Steak first. Letter case does not count in the sort, or "appel" would
    // follow the capitals. The name made of spaces is dropped.
    EXPECT_EQ(store.withRepository([](KitchenRepository& r) { return r.distinctProductNames(); }),
              (QStringList{"Steak", "appel", "Brood", "Soep"})); // ordered as stored, then trimmed
}

TEST(KitchenRepositoryTest, ProductNamesAreLimitedTo300) {
    Store store;
    KitchenOrder order = storedOrder("o1", O::received, baseTime());
    // All 310 names differ, so it is the limit and not the removal of duplicates that brings the
    // result down to 300.
    for (int i = 0; i < 310; ++i)
        order.lines.push_back(makeLine(QStringLiteral("l%1").arg(i), "", 1, 0, S::pending,
                                       QStringLiteral("Product %1").arg(i)));
    store.persist({order});
    EXPECT_EQ(store.withRepository([](KitchenRepository& r) { return r.distinctProductNames(); }).size(),
              300);
}

TEST(KitchenRepositoryTest, FailedPersistOrderWritesNothing) {
    Store store;
    // The trigger makes the database refuse one line, so the failure comes while the order is
    // being written and not from a check beforehand.
    store.db.run([](AppDatabase& d) {
        d.connection().exec(
            "CREATE TRIGGER refuse_line BEFORE INSERT ON kitchen_lines WHEN NEW.kitchen_line_id = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
    });
    KitchenOrder order =
        storedOrder("o1", O::received, baseTime(), {makeLine("good", ""), makeLine("bad", "")});
    // The error must travel from the database job to the caller. The order row and the line "good"
    // have to be undone too, so the order and its lines are written as one unit.
    EXPECT_ANY_THROW(store.persist({order}));
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_orders"), 0);
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM kitchen_lines"), 0);
}

} // namespace kitchen_repository_test
