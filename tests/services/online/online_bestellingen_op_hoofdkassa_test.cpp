/*
 * Drives the relay that a main register places in front of the cloud's online-order API, with a
 * fake shop server on loopback in the cloud's place. Each test builds a Relay and sends a method,
 * a path and sometimes a body through it. The checks then look at two sides: the answer that comes
 * back, and the requests the fake server recorded. The second side matters most for path
 * filtering, caching and the answers without a cloud, since those cases are about calls that must
 * not go out.
 */
#include "services/customer_api/customer_api_client.h"
#include "services/online/online_bestellingen_op_hoofdkassa.h"
#include "support/fake_online_api.h"
#include "support/loopback_wait.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace online_bestellingen_op_hoofdkassa_test {

using venquil::testing::closedLoopbackUrl;
using venquil::testing::FakeOnlineApi;
using venquil::testing::FakeOnlineRoute;
using venquil::testing::runToEnd;

namespace {

const QString kTenant = QStringLiteral("0b7c6f5e-1a2b-4c3d-8e9f-0123456789ab");

// The client lookup captures this, so a Relay has to stay where it was built; a copied or moved
// one would still point at the old object's client.
struct Relay {
    explicit Relay(const QString& baseUrl, const QString& tenant = kTenant)
        : client(baseUrl, QStringLiteral("hoofdkassa-1"), tenant),
          relay([this] { return &client; }, [] { return QStringLiteral("loc-1"); }, clock) {}

    // Runs the coroutine to its end. A task that fails is recorded as a test failure and gives a
    // default answer, so the caller's own checks still run instead of reading a value that is not
    // there.
    HubHookAnswer pass(const char* methode, const char* pad, std::optional<Json> body = std::nullopt) {
        auto outcome =
            runToEnd(relay.doorgeven(QString::fromLatin1(methode), QString::fromLatin1(pad), body));
        EXPECT_TRUE(outcome);
        return outcome ? outcome.value() : HubHookAnswer{};
    }

    // Declared before relay because members are built in this order and relay's constructor
    // receives the clock. The date itself is arbitrary; the cache test uses the time that passes
    // after it.
    FixedClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC)};
    CustomerApiClient client;
    OnlineBestellingenOpHoofdkassa relay;
};

Json order(const char* id) {
    return Json{{"id", id}, {"status", "awaiting_acceptance"}};
}

} // namespace

TEST(OnlineBestellingenOpHoofdkassaTest, OnlyTheFixedPathsAreForwarded) {
    struct Case {
        const char* methode;
        const char* pad;
        bool allowed;
    };
    // The rows fix an exact match. A list takes no query or one known scope, in lower case, and a
    // second parameter refuses the whole path. Ids may hold letters, digits and a hyphen, so
    // "ab-12" passes while "a_b", "a.b" and "../ar/x" do not. The method is case-sensitive too:
    // "get" is refused.
    const Case cases[] = {
        {"GET", "/orders", true},
        {"GET", "/orders?scope=open", true},
        {"GET", "/orders?scope=recently_done", true},
        {"GET", "/orders?scope=Open", false},
        {"GET", "/orders?page=1", false},
        {"GET", "/orders?scope=open&page=1", false},
        {"GET", "/orders/ab-12", true},
        {"GET", "/orders/a_b", false},
        {"GET", "/orders/a.b", false},
        {"GET", "/orders/../ar/x", false},
        {"GET", "/orders/ab-12/accept", false},
        {"GET", "/status", true},
        {"GET", "/quick", false},
        {"PATCH", "/orders/ab-12", false},
        {"PATCH", "/orders/ab-12/accept", true},
        {"PATCH", "/orders/ab-12/status", true},
        {"PATCH", "/orders/ab-12/cancel", true},
        {"PATCH", "/orders/ab-12/delete", false},
        {"PATCH", "/quick", true},
        {"PATCH", "/status", false},
        {"POST", "/orders/ab-12/accept", false},
        {"get", "/orders", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnlineBestellingenOpHoofdkassa::magDoorgeven(QString::fromLatin1(c.methode),
                                                               QString::fromLatin1(c.pad)),
                  c.allowed)
            << c.methode << ' ' << c.pad;

    FakeOnlineApi shop;
    Relay relay(shop.baseUrl());
    // The same rule through the whole relay: a refused path gets the relay's own 404, and the
    // empty request list below shows that the cloud was not asked.
    const HubHookAnswer refused = relay.pass("GET", "/orders?scope=open&page=1");
    EXPECT_EQ(refused.status, 404);
    EXPECT_EQ(refused.body, Json::parse(R"({"error":"onbekend_pad"})"));
    EXPECT_EQ(relay.pass("PATCH", "/orders/a_b/accept").status, 404);
    EXPECT_TRUE(shop.requests().empty());
}

TEST(OnlineBestellingenOpHoofdkassaTest, ForwardsWithTheMainRegistersIdentityAndPassesAnswersOn) {
    FakeOnlineApi shop;
    shop.addOrder(order("o1"));
    Relay relay(shop.baseUrl());

    const HubHookAnswer detail = relay.pass("GET", "/orders/o1");
    EXPECT_EQ(detail.status, 200);
    EXPECT_EQ(detail.body, (Json{{"order", order("o1")}}));
    // This 404 comes from the cloud and keeps its "errorCode" body, which sets it apart from the
    // relay's own 404 with "onbekend_pad".
    const HubHookAnswer missing = relay.pass("GET", "/orders/o9");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, Json::parse(R"({"errorCode":"order_not_found"})"));

    EXPECT_EQ(relay.pass("PATCH", "/orders/o1/accept", Json{{"prepMinutes", 15}, {"onlyIfNew", true}}).status,
              200);
    // The accept above took the order out of its new state, so a second one with onlyIfNew meets a
    // conflict, and that 409 passes through unchanged.
    const HubHookAnswer second = relay.pass("PATCH", "/orders/o1/accept", Json{{"onlyIfNew", true}});
    EXPECT_EQ(second.status, 409);
    EXPECT_EQ(second.body, Json::parse(R"({"errorCode":"order_already_accepted"})"));

    // A write without a body sends an empty object; a cloud body that is no object becomes {}.
    shop.fail(FakeOnlineRoute::quick, 200, "[1,2]");
    // Despite its name, fail() also forces a reply with status 200, here with an array as body.
    const HubHookAnswer quick = relay.pass("PATCH", "/quick");
    EXPECT_EQ(quick.status, 200);
    EXPECT_EQ(quick.body, Json::object());
    EXPECT_EQ(shop.requests().back().body, QByteArray("{}"));

    for (const auto& request : shop.requests()) {
        EXPECT_TRUE(request.path.startsWith(QStringLiteral("/customer/v1/online/orders")) ||
                    request.path == QStringLiteral("/customer/v1/online/quick"));
        EXPECT_EQ(request.header(QStringLiteral("x-location-id")), QStringLiteral("loc-1"));
        EXPECT_EQ(request.header(QStringLiteral("x-device-id")), QStringLiteral("hoofdkassa-1"));
        EXPECT_EQ(request.header(QStringLiteral("x-tenant-id")), kTenant);
    }
}

TEST(OnlineBestellingenOpHoofdkassaTest, OrderListsAreCachedFiveSecondsUntilAWriteSucceeds) {
    FakeOnlineApi shop;
    shop.addOrder(order("o1"));
    Relay relay(shop.baseUrl());
    const auto listCalls = [&shop] { return shop.requestsOf(FakeOnlineRoute::orders).size(); };

    const HubHookAnswer first = relay.pass("GET", "/orders?scope=active");
    EXPECT_EQ(first.status, 200);
    relay.clock.advanceSeconds(3);
    EXPECT_EQ(relay.pass("GET", "/orders?scope=active").body, first.body);
    EXPECT_EQ(listCalls(), 1u);
    // Another query is another entry; a single order and the status are never cached.
    relay.pass("GET", "/orders");
    EXPECT_EQ(listCalls(), 2u);
    relay.pass("GET", "/status");
    relay.pass("GET", "/status");
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::onlineStatus).size(), 2u);

    // A refused write keeps the cache, a successful one empties it.
    EXPECT_EQ(relay.pass("PATCH", "/orders/o9/accept", Json::object()).status, 404);
    // The clock still stands at 3 seconds, so the entry from second 0 is valid and the count stays
    // at 2. Had the refused write emptied the cache, this read would make it 3.
    relay.pass("GET", "/orders?scope=active");
    EXPECT_EQ(listCalls(), 2u);
    EXPECT_EQ(
        relay.pass("PATCH", "/orders/o1/accept", Json{{"onlyIfNew", true}, {"deviceId", "kassa-2"}}).status,
        200);
    const HubHookAnswer fresh = relay.pass("GET", "/orders?scope=active");
    EXPECT_EQ(listCalls(), 3u);
    EXPECT_EQ(fresh.body["orders"][0]["status"], "accepted");

    // The last list was fetched at second 3 and the clock now goes to 8. An entry aged exactly
    // five seconds is therefore already expired, and the count goes from 3 to 4.
    relay.clock.advanceSeconds(5);
    relay.pass("GET", "/orders?scope=active");
    EXPECT_EQ(listCalls(), 4u);
}

TEST(OnlineBestellingenOpHoofdkassaTest, ACloudErrorIsPassedOnAndNotCached) {
    FakeOnlineApi shop;
    Relay relay(shop.baseUrl());
    shop.fail(FakeOnlineRoute::orders, 500, R"({"message":"stuk"})");
    const HubHookAnswer failed = relay.pass("GET", "/orders?scope=active");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, Json::parse(R"({"message":"stuk"})"));
    shop.heal(FakeOnlineRoute::orders);
    // The clock has not moved since the failure, so a cached 500 would still be served here; the
    // second recorded request shows that the relay asked again.
    EXPECT_EQ(relay.pass("GET", "/orders?scope=active").status, 200);
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::orders).size(), 2u);
}

TEST(OnlineBestellingenOpHoofdkassaTest, OwnAnswersWithoutCloudOrWhenItDoesNotAnswer) {
    FakeOnlineApi shop;
    // A tenant of "demo" does not count as a cloud tenant, so reads and writes alike end in 503
    // before a request is made.
    Relay noTenant(shop.baseUrl(), QStringLiteral("demo"));
    for (const auto& [methode, pad] :
         {std::pair{"GET", "/orders"}, std::pair{"GET", "/status"}, std::pair{"PATCH", "/quick"}}) {
        const HubHookAnswer answer = noTenant.pass(methode, pad);
        EXPECT_EQ(answer.status, 503) << pad;
        EXPECT_EQ(answer.body, Json::parse(R"({"error":"geen_cloud"})")) << pad;
    }
    EXPECT_TRUE(shop.requests().empty());

    // A lookup that returns no client gives the same 503 as a tenant without a cloud.
    OnlineBestellingenOpHoofdkassa withoutClient([] { return nullptr; },
                                                 [] { return QStringLiteral("loc-1"); });
    auto outcome =
        runToEnd(withoutClient.doorgeven(QStringLiteral("GET"), QStringLiteral("/status"), std::nullopt));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome.value().status, 503);

    // Tenant and client are in order here, but nothing listens at the address. That is a 502, so a
    // caller can tell an unreachable cloud from a missing one.
    Relay unreachable(closedLoopbackUrl());
    for (const char* methode : {"GET", "PATCH"}) {
        // The string_view makes this a comparison of text; two const char pointers would compare
        // addresses.
        const HubHookAnswer answer =
            unreachable.pass(methode, methode == std::string_view("GET") ? "/orders" : "/orders/o1/status");
        EXPECT_EQ(answer.status, 502);
        EXPECT_EQ(answer.body, Json::parse(R"({"error":"cloud_onbereikbaar"})"));
    }
}

} // namespace online_bestellingen_op_hoofdkassa_test
