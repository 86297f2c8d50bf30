// Kitchen tickets relayed by the main register: filtered by screen key, taken once per document, mapped like
// a register envelope into a real kitchen engine.

#include "core/domain/kitchen/kitchen_json.h"
#include "core/json/qt_json.h"
#include "core/kitchen/kitchen_engine.h"
#include "services/kds/kds_hub_inbound_source.h"

#include <gtest/gtest.h>

#include <map>

using namespace venquil;

namespace kds_hub_inbound_source_test {

namespace {

// The main register's event stream as the kitchen page sees it: "kds.ticket" payloads, delivered in order.
class FakeHubTicketFeed final : public KdsHubTicketFeed {
public:
    int listen(Handler handler) override {
        // The handler is stored under the current number and the same number is returned before it
        // is raised: the first listener gets token 1, the next 2.
        _handlers.emplace(_next, std::move(handler));
        return _next++;
    }
    void cancel(int token) override { _handlers.erase(token); }
    void broadcast(const Json& payload) {
        // The loop runs over a copy, so a handler may listen or cancel during a broadcast without
        // upsetting the iteration. A handler cancelled halfway still gets the payload of that
        // round.
        const auto handlers = _handlers;
        for (const auto& [token, handler] : handlers)
            handler(payload);
    }
    std::size_t listeners() const { return _handlers.size(); }

private:
    std::map<int, Handler> _handlers;
    int _next = 1;
};

// A null screenKey or documentId leaves the field out altogether, which is a different case from
// an empty text. With trigger "annulering" a quantity of -1 cancels a line; 0 makes the line
// unusable.
Json relay(const char* documentId, const char* screenKey = "k1", const char* trigger = "table_booking",
           double quantity = 1) {
    Json line = Json::object();
    line["id"] = "l1";
    line["parentOrderLineId"] = nullptr;
    line["name"] = "Soep";
    line["lineType"] = "product";
    line["quantity"] = quantity;
    Json ticket = Json::object();
    ticket["orderId"] = "order-1";
    ticket["tableNumber"] = "4";
    ticket["trigger"] = trigger;
    ticket["lines"] = Json::array({line});
    Json payload = Json::object();
    if (screenKey)
        payload["screenKey"] = screenKey;
    if (documentId)
        payload["documentId"] = documentId;
    payload["ticket"] = std::move(ticket);
    return payload;
}

class KdsHubInboundSourceTest : public ::testing::Test {
protected:
    // The fixture subscribes before a test adds the engine, so events holds what the source emits,
    // whatever the engine then does with it.
    KdsHubInboundSourceTest() {
        source.subscribe([this](const KitchenEvent& event) { events.push_back(event); }, {});
    }
    QStringList log;
    std::vector<KitchenEvent> events;
    // Declared after log and events, which its callbacks write to, so it is destroyed before them.
    KdsHubInboundSource source{[this](const QString& line) { log << line; }, VenquilTicketMapper(),
                               QStringLiteral("k1")};
};

} // namespace

TEST_F(KdsHubInboundSourceTest, ARelayedTicketArrivesOnceEvenWhenSentTwice) {
    FakeHubTicketFeed feed;
    KitchenEngine engine([](const QString&) {});
    engine.registerSource(source);
    engine.start();
    source.attach(feed);

    feed.broadcast(relay("fwd-order-1-table_booking-k1-1"));
    // The repeat is stopped in the source itself: the fixture's own list stays at one event, not
    // just the engine's orders.
    feed.broadcast(relay("fwd-order-1-table_booking-k1-1"));
    ASSERT_EQ(engine.allOrders().size(), 1u);
    const KitchenOrder order = engine.allOrders().front();
    EXPECT_EQ(order.kitchenOrderId,
              VenquilTicketMapper::kitchenOrderIdFor(QStringLiteral("fwd-order-1-table_booking-k1-1")));
    EXPECT_EQ(order.sourceRef, QStringLiteral("4"));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(
        log,
        QStringList(
            {QStringLiteral("[KdsHub] Werkbon fwd-order-1-table_booking-k1-1 binnen via de hoofdkassa."),
             QStringLiteral("[KdsHub] Bon fwd-order-1-table_booking-k1-1 kwam al binnen — overgeslagen.")}));

    // A relayed cancellation works as over TCP.
    feed.broadcast(relay("fwd-order-1-annulering-k1-2", "k1", "annulering", -1));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back().eventType, KitchenEventType::lineCancelled);
    EXPECT_TRUE(engine.allOrders().front().lines.front().cancelled);

    source.detach();
    EXPECT_EQ(feed.listeners(), 0u);
    // A fresh document id, so that the silence comes from detach and not from the repeat check.
    feed.broadcast(relay("fwd-order-1-table_booking-k1-3"));
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(KdsHubInboundSourceTest, ScreenKeyDecidesWhichScreenTakesATicket) {
    struct Case {
        std::optional<QString> ownKey;
        const char* screenKey;
        bool taken;
    };
    // Spaces around a key do not count. An empty or absent key on the ticket suits every screen,
    // and a screen whose own key is absent or blank takes every ticket.
    const Case cases[] = {
        {QStringLiteral("k1"), "k1", true},    {QStringLiteral("k1"), " k1 ", true},
        {QStringLiteral("k1"), "k2", false},   {QStringLiteral("k1"), "", true},
        {QStringLiteral("k1"), nullptr, true}, {std::nullopt, "k2", true},
        {QStringLiteral("  "), "k2", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenKey ? c.screenKey : "(none)");
        source.setKdsScreenKey(c.ownKey);
        log.clear();
        // All cases share one source, so each needs a new document id; a reused one would be
        // refused as a repeat whatever its key.
        const std::string documentId = "doc-" + std::to_string(++n);
        EXPECT_EQ(source.neemAan(relay(documentId.c_str(), c.screenKey)), c.taken);
        if (!c.taken) {
            EXPECT_TRUE(log.isEmpty()); // another screen's ticket passes silently
        }
    }
}

TEST_F(KdsHubInboundSourceTest, RemembersTheLast500Documents) {
    EXPECT_TRUE(source.neemAan(relay("first")));
    // "first" and these 499 fill the memory of 500 exactly, so "first" is still known on the next
    // line.
    for (int i = 0; i < 499; ++i)
        ASSERT_TRUE(source.neemAan(relay(("other-" + std::to_string(i)).c_str())));
    EXPECT_FALSE(source.neemAan(relay("first")));
    // Document 501 pushes out the oldest. The refused repeat just before did not renew the place
    // of "first", so that is the one forgotten.
    EXPECT_TRUE(source.neemAan(relay("one-more")));
    EXPECT_TRUE(source.neemAan(relay("first"))); // forgotten: the engine's own dedupe decides now

    // Without a document id nothing counts as a repeat.
    EXPECT_TRUE(source.neemAan(relay(nullptr)));
    EXPECT_TRUE(source.neemAan(relay(nullptr)));
    // The event id falls back to the order id, here "order-1", so both tickets without a document
    // id carry the same event id.
    EXPECT_EQ(events[events.size() - 1].sourceEventId, QStringLiteral("venquil-doc-order-1"));
}

TEST_F(KdsHubInboundSourceTest, UnusableTicketsAreLoggedAndRefused) {
    Json noTicket = relay("d1");
    noTicket["ticket"] = "Soep";
    EXPECT_FALSE(source.neemAan(noTicket));
    EXPECT_EQ(log.back(), QStringLiteral("[KdsHub] Uitzending zonder bruikbare bon."));

    // The ticket's single line has quantity 0, so nothing is left to show and the ticket is
    // refused as a whole.
    EXPECT_FALSE(source.neemAan(relay("d2", "k1", "table_booking", 0)));
    EXPECT_EQ(log.back(), QStringLiteral("[KdsHub] Bon d2 had geen bruikbare regels."));

    Json wrongType = relay("d3");
    wrongType["ticket"]["lines"][0]["quantity"] = "1";
    // Called directly, neemAan lets the codec error through to the caller; the feed path further
    // on logs it instead.
    EXPECT_THROW(source.neemAan(wrongType), KitchenCodecError);
    // The id is remembered before the ticket is mapped, so a corrected ticket under the same id
    // counts as a repeat.
    EXPECT_FALSE(source.neemAan(relay("d3"))); // its id was taken all the same

    // Through the feed a failing payload is logged and the next one still arrives.
    FakeHubTicketFeed feed;
    source.attach(feed);
    Json broken = relay("d4");
    broken["ticket"]["lines"] = "none";
    feed.broadcast(broken);
    EXPECT_TRUE(log.back().startsWith(QStringLiteral("[KdsHub] Onleesbare bon van de hoofdkassa: ")));
    feed.broadcast(relay("d5"));
    // Just d5 reached the subscriber; d1 to d4 produced no event.
    EXPECT_EQ(events.size(), 1u);

    source.detach();

    source.dispose();
    // True means the ticket was accepted, not that someone received it: after dispose the event
    // count stays at 1.
    EXPECT_TRUE(source.neemAan(relay("d6")));
    EXPECT_EQ(events.size(), 1u);
}

} // namespace kds_hub_inbound_source_test
