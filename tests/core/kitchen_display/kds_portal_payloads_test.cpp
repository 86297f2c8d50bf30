// What a main kitchen screen exchanges with the portal: the configuration answer read strictly, the
// catalogue report, and the business events of kitchen milestones queued once per key in a real outbox.

#include "core/kitchen/display/kds_portal_payloads.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/domain/kitchen/kitchen_json.h"
#include "core/kitchen/kitchen_test_support.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_portal_payloads_test {

using namespace venquil::kitchen_testing;
using venquil::testing::TempAppDatabase;

Json parsed(const char* text) {
    return Json::parse(text);
}

// Entries that cannot be used are dropped one by one without failing the answer: a station with an
// empty id, a list item that is not an object, a rule with scope "table" and a rule with an empty
// matchValue. The remaining entries keep their order.
TEST(KdsPortalRoutingTest, ReadsStationsAndRulesAndSkipsIncompleteOnes) {
    const auto routing = readKdsPortalRouting(parsed(R"({"configured": true,
        "stations": [{"stationId": " grill ", "name": "Grill", "sortOrder": 5, "colorArgb": 4281236786},
                     {"stationId": "", "name": "Leeg"}, "geen object",
                     {"stationId": "bar", "name": "Bar"}],
        "rules": [{"ruleId": "r1", "scope": "category", "matchValue": " Soep ", "displayName": "  ",
                   "stationId": " grill", "colorArgb": 12.7},
                  {"ruleId": "r2", "scope": "table", "matchValue": "4"},
                  {"ruleId": "r3", "scope": "course", "matchValue": ""},
                  {"ruleId": "r4", "scope": "course", "matchValue": "2", "displayName": " Hoofd "}]})"));
    EXPECT_TRUE(routing.configured);
    ASSERT_EQ(routing.stations.size(), 2u);
    EXPECT_EQ(routing.stations[0], (KdsStationView{"grill", "Grill", 5, 4281236786}));
    // Bar has no sortOrder and gets its position in the received list. That position counts from
    // zero and includes the two dropped entries before it, hence 3 and not 1.
    EXPECT_EQ(routing.stations[1], (KdsStationView{"bar", "Bar", 3, std::nullopt}));
    ASSERT_EQ(routing.rules.size(), 2u);
    EXPECT_EQ(routing.rules[0].matchValue, "Soep");
    // A displayName of only spaces counts as none, while " Hoofd " below is trimmed and kept.
    EXPECT_EQ(routing.rules[0].displayName, std::nullopt);
    EXPECT_EQ(routing.rules[0].stationId, QStringLiteral(" grill"));
    // A fractional colour is cut to a whole number, so 12.7 gives 12.
    EXPECT_EQ(routing.rules[0].colorArgb, 12);
    EXPECT_EQ(routing.rules[1].id, "r4");
    EXPECT_EQ(routing.rules[1].displayName, QStringLiteral("Hoofd"));
}

TEST(KdsPortalRoutingTest, NotConfiguredAnswersAndWrongTypes) {
    // Only a real boolean true counts as configured. The text "true" gives false without an
    // exception, even though a usable station comes with it.
    EXPECT_FALSE(readKdsPortalRouting(parsed(R"({"configured": "true", "stations": [{"stationId": "a",
                                                 "name": "A"}]})"))
                     .configured);
    const auto empty = readKdsPortalRouting(parsed(R"({"configured": true, "stations": [], "rules": []})"));
    // Configured with empty lists is a valid answer and differs from not configured, so check the
    // flag and not the size of the lists.
    EXPECT_TRUE(empty.configured);
    EXPECT_TRUE(empty.stations.empty() && empty.rules.empty());
    // A field of the wrong type is treated more strictly than an empty one: it throws and rejects
    // the whole answer. Here that is a sortOrder given as text, and below it a numeric ruleId.
    EXPECT_THROW(readKdsPortalRouting(parsed(R"({"configured": true, "stations": [{"stationId": "a",
                                               "name": "A", "sortOrder": "1"}]})")),
                 KitchenCodecError);
    EXPECT_THROW(
        readKdsPortalRouting(parsed(R"({"configured": true, "rules": [{"ruleId": 4, "scope": "course",
                                               "matchValue": "1"}]})")),
        KitchenCodecError);
}

TEST(KdsCatalogueReportTest, ListsTheGroupsAndTheLocalConfiguration) {
    KdsRoutingRuleView known;
    known.scope = "category";
    known.id = "r1";
    known.matchValue = "Soep";
    known.stationId = QStringLiteral("grill");
    // Copied from known, so only the id, station and display name differ. Its station "weg" is not
    // among the configured stations, and the report therefore gives null as its stationId.
    KdsRoutingRuleView unknown = known;
    unknown.id = "r2";
    unknown.stationId = QStringLiteral("weg");
    unknown.displayName = QStringLiteral("Weg");
    const KdsRoutingConfig config({KdsStationView{"grill", "Grill", 0, std::nullopt}}, {known, unknown});
    const QString longName = QString(130, QLatin1Char('a'));
    // Group names are trimmed, and group 2, whose name is blank, is left out. The name of 130
    // characters is cut to 128.
    const Json report = kdsCatalogusMelding(
        config, {TouchPointGroep{1, QStringLiteral(" Soep ")}, TouchPointGroep{2, QStringLiteral(" ")}},
        QStringLiteral("icrtouch"), {TouchPointGroep{7, longName}});

    // Comparing the dumped text is stricter than comparing the values, because the JSON library
    // treats 0 and 0.0 as equal. The sortOrder values 0 and 1 follow the order of the rules in the
    // configuration, since neither rule was given one.
    EXPECT_EQ(report.dump(), Json::parse(R"({"kassaSysteem": "icrtouch",
        "kpCategories": [{"nummer": 7, "naam": ")" +
                                         longName.left(128).toStdString() + R"("}],
        "groups": [{"nummer": 1, "naam": "Soep"}],
        "localConfig": {"stations": [{"stationId": "grill", "name": "Grill", "colorArgb": null, "sortOrder": 0,
                                      "isActive": true}],
                        "rules": [{"ruleId": "r1", "scope": "category", "matchValue": "Soep", "stationId": "grill",
                                   "colorArgb": null, "sortOrder": 0, "displayName": null},
                                  {"ruleId": "r2", "scope": "category", "matchValue": "Soep", "stationId": null,
                                   "colorArgb": null, "sortOrder": 1, "displayName": "Weg"}]}})")
                                 .dump());

    // An empty configuration and no configuration both come out as null, so the receiver sees no
    // difference between them.
    EXPECT_TRUE(kdsCatalogusMelding(KdsRoutingConfig(), {}, "venquil", {})["localConfig"].is_null());
    EXPECT_TRUE(kdsCatalogusMelding(std::nullopt, {}, "venquil", {})["localConfig"].is_null());
}

// Connects a real engine to a real outbox table: each event the engine persists is turned into
// cloud events, which are then queued in the database. Tests drive the engine and read the result
// through rows() and queued.
class KdsCloudEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order is received before the callback below is installed, so the events of its
        // arrival never reach the outbox. Line l2 is cancelled from the start, which makes l1 the
        // only active line.
        h.engine.handleEvent(orderReceived(
            "src-1",
            ticket("ko-1", "T12", {ticketLine("l1", "Friet", 2), ticketLine("l2", "Kroket", 1, 0, true)})));
        // Takes the place of the harness's own recorder, so h.events gets nothing more from here
        // on.
        h.engine.setPersistEventCallback([this](const KitchenEvent& event,
                                                const KitchenEngine::PersistDone& done) {
            // The order is read back at the moment of the event, so whether it counts as ready or
            // served depends on the engine having applied the change before it persists the event.
            const auto events = kdsCloudEvents(h.engine.order("ko-1"), event, baseTime());
            queued += db.run([&](AppDatabase& d) { return enqueueKdsCloudEvents(d, events, identity, ids); });
            // Called last, so the engine hears of success only once the rows are in the outbox.
            done(true);
        });
    }
    std::vector<SyncEventOutboxData> rows() {
        return db.run([](AppDatabase& d) {
            // Rowid order is the order of insertion here, which lets tests check the sequence of
            // events by index.
            return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY rowid");
        });
    }

    EngineHarness h;
    TempAppDatabase db;
    // Separate from the harness's id source, so queueing rows does not shift the ids the engine
    // hands out.
    SequenceIdSource ids{QStringLiteral("outbox")};
    KdsOutboxIdentity identity{QStringLiteral("tenant"), QStringLiteral("loc"), QStringLiteral("kds-1")};
    int queued = 0;
};

TEST_F(KdsCloudEventsTest, ReadyingTheLastLineQueuesPreparedThenReadyOnceEach) {
    // Starting queues nothing. The first ready queues the prepared line and, as no other active
    // line is left, the ready order. The revert queues nothing, the second ready repeats both keys
    // and adds no rows, and serving adds the last one.
    h.engine.startLine("ko-1", "l1");
    h.engine.readyLine("ko-1", "l1");
    h.engine.revertLine("ko-1", "l1");
    h.engine.readyLine("ko-1", "l1");
    h.engine.serveOrder("ko-1");

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    // Counts rows really added: the repeated ready contributes 0, so the total is 3 and not 5.
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(stored[0].eventType, "kitchen.line.prepared");
    // The key is built from the line id and not from the event id, so a second ready of the same
    // line meets the row already stored.
    EXPECT_EQ(stored[0].idempotencyKey, "kds-line-prep-l1");
    EXPECT_EQ(stored[0].id, stored[0].eventId);
    EXPECT_EQ(stored[0].deviceId, "kds-1");
    EXPECT_EQ(stored[0].eventVersion, 1);
    EXPECT_EQ(stored[0].syncStatus, "pending");
    const Json prepared = Json::parse(stored[0].payloadJson.toStdString());
    EXPECT_EQ(prepared["productName"], "Friet");
    EXPECT_EQ(prepared["quantity"], 2);
    EXPECT_EQ(prepared["orderRef"], "T12");
    EXPECT_EQ(prepared["sourceSystem"], "venquil");
    EXPECT_EQ(prepared["readyAt"].get<QString>(), jsonUtcTime(baseTime()));
    EXPECT_FALSE(prepared["startedAt"].is_null());

    EXPECT_EQ(stored[1].eventType, "kitchen.order.ready");
    EXPECT_EQ(stored[1].idempotencyKey, "kds-order-ready-ko-1");
    // Cancelled l2 is left out of the count.
    EXPECT_EQ(Json::parse(stored[1].payloadJson.toStdString())["linesCount"], 1);
    EXPECT_EQ(stored[2].eventType, "kitchen.order.served");
    EXPECT_EQ(stored[2].idempotencyKey, "kds-order-served-ko-1");
}

// Starts from a lineReady event and gives a different reason for an empty result each time: a
// cancelled line, a line the order does not have, no order at all, and an event type that is not a
// milestone.
TEST_F(KdsCloudEventsTest, OtherEventsAndUnknownOrdersGiveNothing) {
    KitchenEvent event;
    event.eventType = KitchenEventType::lineReady;
    event.kitchenOrderId = QStringLiteral("ko-1");
    event.kitchenLineId = QStringLiteral("l2"); // cancelled
    EXPECT_TRUE(kdsCloudEvents(h.engine.order("ko-1"), event, baseTime()).empty());
    event.kitchenLineId = QStringLiteral("nergens");
    EXPECT_TRUE(kdsCloudEvents(h.engine.order("ko-1"), event, baseTime()).empty());
    event.kitchenLineId = QStringLiteral("l1");
    EXPECT_TRUE(kdsCloudEvents(std::nullopt, event, baseTime()).empty());
    event.eventType = KitchenEventType::lineStarted;
    EXPECT_TRUE(kdsCloudEvents(h.engine.order("ko-1"), event, baseTime()).empty());
}

} // namespace kds_portal_payloads_test
