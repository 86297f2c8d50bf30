/*
 * Sends requests to a running hub test server as paired devices and checks the answers, the event
 * stream and the sync hook. A ticket posted by one register travels to the stream opened with the
 * matching screen key, while sync events end in a receiver that is set before the server starts.
 * The order matters: the ticket route is called before and after the stream opens, so that both
 * values of delivered are seen.
 */
#include "services/hub/hub_route_context.h"
#include "services/hub/venquil_hub_server.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_operations_hub_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;

// The operation routes behind the real hub server and its guard, as paired registers reach them.
TEST(HubOperationsOverTheHubTest, KitchenTicketReachesTheKitchenStreamAndSyncEventsStayWithTheirSender) {
    // The hook below writes here by reference, so the vector is declared before the hub and
    // outlives it.
    std::vector<QString> received;
    HubTestServer::Config config;
    config.beforeStart = [&](VenquilHubServer& server) {
        // This receiver answers 200 to whatever reaches it, so the 403 for a sync event further
        // down must come from a check in front of it.
        server.context().hooks().satelliteSyncReceiver = [&](Json event) -> QCoro::Task<int> {
            received.push_back(QString::fromStdString(event.value("eventId", "")));
            co_return 200;
        };
    };
    HubTestServer hub(config);
    const HubTestDevice kassa = hub.pairDevice(QStringLiteral("kassa-2"), QStringLiteral("Bar"));
    const HubTestDevice keuken = hub.pairDevice(QStringLiteral("kds-1"), QStringLiteral("Keuken"));
    hub.pairDevice(QStringLiteral("kassa-3"));
    // Without a listening kitchen screen the ticket is broadcast but not delivered.
    const Json early{{"screenKey", "k1"}, {"documentId", "fwd-0"}, {"ticket", Json::object()}};
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/kds/ticket"), early, &kassa).json(),
              Json::parse(R"({"ok":true,"delivered":false})"));
    auto stream = hub.openEvents(keuken, "kdsScreenKey=k1");

    const Json ticket{
        {"venquil_kds", 1}, {"kind", "order_ticket"}, {"document_id", "fwd-1"}, {"note", "€ 2,50"}};
    const auto relayed =
        hub.post(QStringLiteral("/hub/v1/kds/ticket"),
                 Json{{"screenKey", "k1"}, {"documentId", "fwd-1"}, {"ticket", ticket}}, &kassa);
    EXPECT_EQ(relayed.status, 200);
    EXPECT_EQ(relayed.json(), Json::parse(R"({"ok":true,"delivered":true})"));
    const auto frame = stream->waitForEvent("kds.ticket");
    ASSERT_TRUE(frame);
    const Json envelope = frame->envelope();
    EXPECT_EQ(envelope["sourceDeviceId"], "kassa-2");
    // The whole ticket is compared, so the euro sign in the note must come through the request and
    // the stream unchanged.
    EXPECT_EQ(envelope["payload"]["ticket"], ticket);
    // The stream for k1 is still open here, so delivered is false because the screen key differs
    // and not because nobody listens.
    const Json otherScreen{{"screenKey", "k2"}, {"documentId", "fwd-2"}, {"ticket", ticket}};
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/kds/ticket"), otherScreen, &kassa).json(),
              Json::parse(R"({"ok":true,"delivered":false})"));

    // Another register's id in the body is refused before the receiver sees it.
    const Json foreign{{"eventId", "e-1"}, {"deviceId", "kassa-3"}};
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/sync/events"), foreign, &kassa).status, 403);
    const auto own = hub.post(QStringLiteral("/hub/v1/sync/events"),
                              Json{{"eventId", "e-2"}, {"deviceId", "kassa-2"}}, &kassa);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(received, (std::vector<QString>{"e-2"}));

    // An unpaired caller reaches none of them.
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/kds/ticket"), Json::object()).status, 403);
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/stock/availability")).status, 403);
}

} // namespace hub_operations_hub_test
