/*
 * Checks the two controllers behind a kitchen screen. The remote one turns an action into a JSON
 * line that KdsScreenClient writes to the link, and takes its orders from the snapshots applied to
 * that client; the local one calls the engine directly and shows the engine's own orders. There is
 * no network here: a fake link collects the lines, and a second engine supplies the orders for the
 * snapshots, which are handed to the client by hand.
 */
#include "core/domain/kitchen/kitchen_snapshot_codec.h"
#include "core/kitchen/kds_screen_client.h"
#include "core/kitchen/local_kds_screen_controller.h"
#include "core/kitchen/remote_kds_screen_controller.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace kds_screen_controller_test {

using namespace venquil::kitchen_testing;
using S = KitchenLineStatus;

namespace {

// The link as the extra screen sees it: records every line written while connected.
struct FakeLink {
    // Read at every write, so a test can break the link after the writer has been handed out.
    bool connected = true;
    std::vector<std::string> lines;
    // The writer refers to this object, so the link has to outlive the client and stay in place.
    // Returning false tells the client that the line was not written.
    KdsScreenClient::LineWriter writer() {
        return [this](const QByteArray& line) {
            if (!connected)
                return false;
            lines.push_back(line.toStdString());
            return true;
        };
    }
};

// Builds the message with the codec for orders, so comparing the client's orders with the engine's
// also checks that an order survives the trip through JSON unchanged.
Json snapshotOf(const std::vector<KitchenOrder>& orders) {
    Json message = Json::object();
    message["type"] = "snapshot";
    Json list = Json::array();
    for (const auto& order : orders)
        list.push_back(KitchenSnapshotCodec::orderToMap(order));
    message["orders"] = list;
    return message;
}

} // namespace

// The lines are compared as text, so the key order, the absence of spaces and an explicit null all
// count. A call without a station sends "station_id":null instead of leaving the key out, and a
// status travels by its name, as in "from":"inProgress".
TEST(KdsScreenControllerTest, RemoteActionsAreExactJsonLines) {
    FakeLink link;
    KdsScreenClient client(link.writer());
    RemoteKdsScreenController controller(client);
    struct Case {
        std::function<void()> act;
        const char* line;
    };
    const std::vector<Case> cases = {
        {[&] { controller.startLine("o1", "l1"); },
         R"({"type":"action","action":"startLine","order_id":"o1","line_id":"l1"})"},
        {[&] { controller.readyLine("o1", "l1"); },
         R"({"type":"action","action":"readyLine","order_id":"o1","line_id":"l1"})"},
        {[&] { controller.stageLine("o1", "l1"); },
         R"({"type":"action","action":"stageLine","order_id":"o1","line_id":"l1"})"},
        {[&] { controller.serveLine("o1", "l1"); },
         R"({"type":"action","action":"serveLine","order_id":"o1","line_id":"l1"})"},
        {[&] { controller.holdLine("o1", "l1"); },
         R"({"type":"action","action":"holdLine","order_id":"o1","line_id":"l1"})"},
        {[&] { controller.resumeLine("o1", "l1"); },
         R"({"type":"action","action":"resumeLine","order_id":"o1","line_id":"l1"})"},
        {[&] { controller.revertLine("o1", "l1"); },
         R"({"type":"action","action":"revertLine","order_id":"o1","line_id":"l1"})"},
        {[&] { controller.setPreparedQuantity("o1", "l1", 2); },
         R"({"type":"action","action":"setPreparedQuantity","order_id":"o1","line_id":"l1","prepared":2})"},
        {[&] { controller.readyAllLines("o1"); },
         R"({"type":"action","action":"readyAllLines","order_id":"o1","station_id":null})"},
        {[&] { controller.readyAllLines("o1", QStringLiteral("grill")); },
         R"({"type":"action","action":"readyAllLines","order_id":"o1","station_id":"grill"})"},
        {[&] { controller.stageOrder("o1"); }, R"({"type":"action","action":"stageOrder","order_id":"o1"})"},
        {[&] { controller.serveOrder("o1"); }, R"({"type":"action","action":"serveOrder","order_id":"o1"})"},
        {[&] { controller.serveStagedLines("o1"); },
         R"({"type":"action","action":"serveStagedLines","order_id":"o1"})"},
        {[&] { controller.unstageOrder("o1"); },
         R"({"type":"action","action":"unstageOrder","order_id":"o1"})"},
        {[&] { controller.unbumpOrder("o1"); },
         R"({"type":"action","action":"unbumpOrder","order_id":"o1"})"},
        {[&] { controller.recallOrder("o1"); },
         R"({"type":"action","action":"recallOrder","order_id":"o1"})"},
        {[&] { controller.takeQuantityForProduct("Friet", 3, S::inProgress); },
         R"({"type":"action","action":"takeQuantityForProduct","product_name":"Friet","count":3,"from":"inProgress","station_id":null})"},
    };
    // One action must give exactly one line, closed by a newline that separates it from the next
    // message.
    for (const auto& c : cases) {
        link.lines.clear();
        c.act();
        ASSERT_EQ(link.lines.size(), 1u) << c.line;
        EXPECT_EQ(link.lines[0], std::string(c.line) + "\n");
    }
}

// An action is not queued for later and does not throw, and the controller does not change its own
// list in advance. A client made without a writer behaves as if the link were down.
TEST(KdsScreenControllerTest, ActionWhileTheLinkIsDownIsLostQuietly) {
    FakeLink link;
    link.connected = false;
    KdsScreenClient client(link.writer());
    RemoteKdsScreenController controller(client);
    controller.stageOrder("o1");
    EXPECT_TRUE(link.lines.empty());
    EXPECT_TRUE(controller.allOrders().empty());
    KdsScreenClient unconnected;
    EXPECT_FALSE(unconnected.sendAction(Json::object()));
}

TEST(KdsScreenControllerTest, RemoteOrdersComeFromTheLastSnapshot) {
    KdsScreenClient client;
    RemoteKdsScreenController controller(client);
    std::vector<std::size_t> lists;
    std::vector<QString> fresh;
    // Listening does not deliver the current list at once: the sizes collected at the end are 1
    // and 2, one for each snapshot that was accepted, without a 0 from before the first.
    controller.ordersStream().listen([&](const KitchenOrderList& orders) { lists.push_back(orders.size()); });
    controller.newOrderStream().listen(
        [&](const KitchenOrder& order) { fresh.push_back(order.kitchenOrderId); });

    EngineHarness main;
    main.engine.handleEvent(orderReceived("k1", ticket("o1", "T1", {ticketLine("o1-a", "Friet")})));
    ASSERT_TRUE(client.applySnapshot(snapshotOf(main.engine.allOrders())));
    EXPECT_EQ(controller.allOrders(), main.engine.allOrders());
    EXPECT_TRUE(fresh.empty()); // nothing is new in the first snapshot

    main.engine.handleEvent(orderReceived("k2", ticket("o2", "T2", {ticketLine("o2-a", "Soep")})));
    // An entry that is not an order, or has no order id, is skipped while the rest of the snapshot
    // is used: four entries give two orders. Only o2 is reported as new, because o1 was in the
    // snapshot before.
    Json snapshot = snapshotOf(main.engine.allOrders());
    snapshot["orders"].push_back("geen order");
    snapshot["orders"].push_back(Json::parse(R"({"source_ref":"zonder id"})"));
    ASSERT_TRUE(client.applySnapshot(snapshot));
    EXPECT_EQ(controller.allOrders().size(), 2u);
    EXPECT_EQ(fresh, std::vector<QString>{"o2"});
    EXPECT_EQ(lists, (std::vector<std::size_t>{1, 2}));

    // A snapshot that cannot be read changes nothing.
    Json broken = snapshotOf(main.engine.allOrders());
    // A wrong value inside an order that does have an id rejects the whole snapshot, unlike the
    // entries skipped above. The old list stays and nothing is sent to the listeners.
    broken["orders"][0]["lines"][0]["quantity"] = "veel";
    EXPECT_FALSE(client.applySnapshot(broken));
    EXPECT_EQ(controller.allOrders().size(), 2u);
    EXPECT_EQ(lists.size(), 2u);
}

TEST(KdsScreenControllerTest, LocalControllerDrivesTheEngine) {
    EngineHarness h;
    LocalKdsScreenController controller(h.engine);
    std::vector<QString> fresh;
    controller.newOrderStream().listen(
        [&](const KitchenOrder& order) { fresh.push_back(order.kitchenOrderId); });
    h.engine.handleEvent(orderReceived(
        "k1", ticket("o1", "T1", {ticketLine("o1-a", "Friet", 2), ticketLine("o1-b", "Cola")})));
    EXPECT_EQ(fresh, std::vector<QString>{"o1"});

    // Two portions are asked for and o1-a has exactly two, so the line is taken whole and keeps
    // its id for the calls that follow.
    controller.takeQuantityForProduct("friet", 2, S::pending);
    controller.holdLine("o1", "o1-b");
    controller.resumeLine("o1", "o1-b");
    controller.setPreparedQuantity("o1", "o1-a", 1);
    controller.readyAllLines("o1");
    controller.stageLine("o1", "o1-a");
    controller.unstageOrder("o1");
    controller.stageOrder("o1");
    // Serving the staged lines finishes the order only because stageOrder has just staged both of
    // them.
    controller.serveStagedLines("o1");
    EXPECT_EQ(controller.allOrders(), h.engine.allOrders());
    EXPECT_EQ(controller.allOrders()[0].status, KitchenOrderStatus::served);
    // From here the served order is brought back and served a second time. serveLine is called for
    // o1-a alone, so it is serveOrder that has to serve o1-b, after which orderServed is recorded
    // again as the last event.
    controller.recallOrder("o1");
    controller.unbumpOrder("o1");
    controller.revertLine("o1", "o1-a");
    controller.startLine("o1", "o1-a");
    controller.readyLine("o1", "o1-a");
    controller.serveLine("o1", "o1-a");
    controller.serveOrder("o1");
    EXPECT_EQ(h.line("o1", "o1-a").status, S::served);
    EXPECT_EQ(h.line("o1", "o1-b").status, S::served);
    EXPECT_EQ(h.eventTypes().back(), "orderServed");
}

} // namespace kds_screen_controller_test
