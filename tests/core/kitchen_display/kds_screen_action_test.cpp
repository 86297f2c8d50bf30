// Actions of extra screens carried out on the main screen's engine: the listed actions with their fields,
// missing fields and unknown names, wrong field types, and the screen's name as actor of what it records.

#include "core/kitchen/display/kds_screen_action.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/kitchen/kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_screen_action_test {

using namespace venquil::kitchen_testing;

// Each test gets a fresh harness that already holds order ko-1: line l1 is two Friet, line l2 a
// Kroket with no quantity given. The tests read statuses and recorded events from h after each
// call to act.
class KdsScreenActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine's own actor is set to a different name from the one act passes, so a test can
        // tell the borrowed actor from the restored one.
        h.engine.setActor(QStringLiteral("kds-device"));
        h.engine.handleEvent(orderReceived(
            "src-1", ticket("ko-1", "T1", {ticketLine("l1", "Friet", 2), ticketLine("l2", "Kroket")})));
        // Intake records events too. Without this clearing, the checks for an empty list would
        // fail and the actor loop would also meet events recorded under kds-device.
        h.clearRecords();
    }
    KdsScreenActionResult act(const Json& message) {
        return applyKdsScreenAction(h.engine, message, QStringLiteral("pass-1"));
    }

    EngineHarness h;
};

TEST_F(KdsScreenActionTest, ActionsReachTheEngineWithTheScreenAsActor) {
    EXPECT_EQ(act(Json{{"action", "readyLine"}, {"order_id", "ko-1"}, {"line_id", "l1"}}),
              KdsScreenActionResult::applied);
    EXPECT_EQ(h.line("ko-1", "l1").status, KitchenLineStatus::ready);
    EXPECT_EQ(
        act(Json{
            {"action", "setPreparedQuantity"}, {"order_id", "ko-1"}, {"line_id", "l2"}, {"prepared", 1.0}}),
        KdsScreenActionResult::applied);
    // One prepared piece is enough to make l2 ready, because the line counts as a single Kroket.
    EXPECT_EQ(h.line("ko-1", "l2").status, KitchenLineStatus::ready);
    EXPECT_EQ(act(Json{{"action", "serveOrder"}, {"order_id", "ko-1"}}), KdsScreenActionResult::applied);
    EXPECT_EQ(h.order("ko-1").status, KitchenOrderStatus::served);

    // The loop below would pass silently on an empty list, so this assertion first proves that the
    // actions recorded something.
    ASSERT_FALSE(h.events.empty());
    for (const auto& event : h.events)
        EXPECT_EQ(event.actorRef, QStringLiteral("pass-1"))
            << kitchenEventTypeName(event.eventType).toStdString();
    // The borrowed name lasts only as long as the action: once act returns, the engine's own actor
    // is back.
    EXPECT_EQ(h.engine.actor(), "kds-device");

    // The optional station may travel as null, as the extra screen sends it.
    EXPECT_EQ(act(Json{{"action", "recallOrder"}, {"order_id", "ko-1"}}), KdsScreenActionResult::applied);
    EXPECT_EQ(act(Json{{"action", "readyAllLines"}, {"order_id", "ko-1"}, {"station_id", nullptr}}),
              KdsScreenActionResult::applied);
}

TEST_F(KdsScreenActionTest, TakeQuantityReadsNameCountAndStatus) {
    // The product name matches whatever its case: "friet" finds "Friet". The count of 2 equals the
    // full quantity of l1, so the whole line moves on to inProgress.
    EXPECT_EQ(act(Json{{"action", "takeQuantityForProduct"},
                       {"product_name", "friet"},
                       {"count", 2},
                       {"from", "pending"},
                       {"station_id", nullptr}}),
              KdsScreenActionResult::applied);
    EXPECT_EQ(h.line("ko-1", "l1").status, KitchenLineStatus::inProgress);
}

TEST_F(KdsScreenActionTest, MissingFieldsAndUnknownActionsChangeNothing) {
    // Every message names a known action but lacks something it needs: the line id, the order id,
    // the prepared count and, in the last one, the "from" status.
    const Json cases[] = {
        Json{{"action", "readyLine"}, {"order_id", "ko-1"}},
        Json{{"action", "stageOrder"}},
        Json{{"action", "setPreparedQuantity"}, {"order_id", "ko-1"}, {"line_id", "l1"}},
        Json{{"action", "takeQuantityForProduct"}, {"product_name", "Friet"}, {"count", 1}},
    };
    for (const auto& message : cases)
        EXPECT_EQ(act(message), KdsScreenActionResult::missingFields) << message.dump();
    // The order id is valid here, so the result can only come from the action name, and it differs
    // from the result for missing fields.
    EXPECT_EQ(act(Json{{"action", "wegvegen"}, {"order_id", "ko-1"}}), KdsScreenActionResult::unknownAction);
    EXPECT_TRUE(h.events.empty());
}

TEST_F(KdsScreenActionTest, AFieldOfTheWrongTypeFailsAndTheActorIsRestored) {
    // A field that is present with the wrong type throws; it is not reported as missingFields. The
    // caller therefore has to expect KitchenCodecError as well as a result.
    EXPECT_THROW(act(Json{{"action", "readyLine"}, {"order_id", 12}, {"line_id", "l1"}}), KitchenCodecError);
    EXPECT_THROW(
        act(Json{
            {"action", "setPreparedQuantity"}, {"order_id", "ko-1"}, {"line_id", "l1"}, {"prepared", "2"}}),
        KitchenCodecError);
    // Both calls left through an exception, so the actor has to be restored on that path too.
    // Otherwise later work on the main screen would be recorded under pass-1.
    EXPECT_EQ(h.engine.actor(), "kds-device");
    EXPECT_TRUE(h.events.empty());
}

} // namespace kds_screen_action_test
