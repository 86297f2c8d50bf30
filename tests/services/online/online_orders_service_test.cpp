/*
 * Exercises the service with which a register reads, accepts, updates and cancels online orders,
 * over both of its transports: straight to the cloud, or through the main register's hub. Servers
 * on loopback play the other side and record what they receive. Most tests run a call to its end
 * with valueOf() and then compare the returned value with the recorded path, headers or body.
 * Refusals and lost connections must come back as ordinary result values, while an order field of
 * the wrong type must surface as an exception.
 */
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/online/online_api_transports.h"
#include "services/online/online_orders_service.h"
#include "support/fake_customer_api.h"
#include "support/fake_online_api.h"
#include "support/loopback_wait.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace online_orders_service_test {

using venquil::testing::closedLoopbackUrl;
using venquil::testing::FakeCustomerApi;
using venquil::testing::FakeOnlineApi;
using venquil::testing::FakeOnlineRoute;
using venquil::testing::runToEnd;

namespace {

const QString kTenant = QStringLiteral("0b7c6f5e-1a2b-4c3d-8e9f-0123456789ab");
const QString kDevice = QStringLiteral("kassa-1");
const QString kLocation = QStringLiteral("loc-1");

// The defaults describe an order that was paid online. The total of 1850 is the one line of 2 x
// 925, and the cancel test expects that amount back as the refund.
Json newOrder(const QString& id, const char* paymentMode = "online_prepaid",
              const char* paymentStatus = "paid") {
    return Json{{"id", id},
                {"publicCode", "K3F9"},
                {"seqNo", 12},
                {"status", "awaiting_acceptance"},
                {"paymentMode", paymentMode},
                {"paymentStatus", paymentStatus},
                {"totalCents", 1850},
                {"lines", Json::parse(R"([{"productId": "p1", "name": "Friet", "quantity": 2,
                                          "unitPriceCents": 925, "lineTotalCents": 1850}])")}};
}

// The empty function in the fourth place means there is no hub client lookup, which makes
// tryCreate pick the cloud transport for baseUrl.
std::unique_ptr<OnlineOrdersService> cloudService(const QString& baseUrl, const QString& tenant = kTenant) {
    return OnlineOrdersService::tryCreate(kDevice, kLocation, tenant, {}, baseUrl);
}

// Takes over the task and runs it to its end. A failed task returns T{}, which for an optional
// looks the same as an expected "none"; the EXPECT_TRUE is what still makes such a test fail. T
// must be default constructible.
template <typename T> T valueOf(QCoro::Task<T> task) {
    auto outcome = runToEnd(std::move(task));
    EXPECT_TRUE(outcome) << "the task failed";
    return outcome ? outcome.value() : T{};
}

// Parsing lets a test compare values instead of spacing. A body that is not valid JSON throws,
// which fails the test.
Json bodyOf(const venquil::testing::RecordedRequest& request) {
    return Json::parse(request.body.toStdString());
}

} // namespace

TEST(OnlineOrdersServiceTest, ReadsTheQueueAndOneOrderWithTheCloudHeaders) {
    FakeOnlineApi shop;
    shop.addOrder(newOrder(QStringLiteral("o1")));
    shop.addOrder(newOrder(QStringLiteral("o2")));
    // These two settings come back in the queue answer as its auto-accept part. Choosing 30 shows
    // that the value was read, since the fallback is 20.
    shop.setFulfillment(Json{{"autoAcceptEnabled", true}});
    shop.setPrepMinutes(30);
    // The extra slash at the end of the address must not double up; the targets checked below
    // start with a single one.
    auto service = cloudService(shop.baseUrl() + QStringLiteral("/"));
    ASSERT_TRUE(service);

    const std::optional<OnlineWachtrij> queue = valueOf(service->fetchWachtrij());
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->orders.size(), 2u);
    EXPECT_EQ(queue->orders[0].id, QStringLiteral("o1"));
    EXPECT_TRUE(queue->orders[0].isNew());
    EXPECT_TRUE(queue->autoAcceptEnabled);
    EXPECT_EQ(queue->prepMinutes, 30);

    const std::optional<OnlineOrderDetail> detail = valueOf(service->fetchDetail(QStringLiteral("o2")));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->summary.id, QStringLiteral("o2"));
    ASSERT_EQ(detail->lines.size(), 1u);
    EXPECT_EQ(detail->lines[0].quantity, 2);
    // An unknown id is an ordinary "none", not a failed task, yet it does reach the server and
    // makes up the third request counted below.
    EXPECT_EQ(valueOf(service->fetchDetail(QStringLiteral("onbekend"))), std::nullopt);

    ASSERT_EQ(shop.requests().size(), 3u);
    EXPECT_EQ(shop.requests()[0].target, QStringLiteral("/customer/v1/online/orders?scope=active"));
    EXPECT_EQ(shop.requests()[1].target, QStringLiteral("/customer/v1/online/orders/o2"));
    for (const auto& request : shop.requests()) {
        EXPECT_EQ(request.header(QStringLiteral("x-location-id")), kLocation);
        EXPECT_EQ(request.header(QStringLiteral("x-tenant-id")), kTenant);
        EXPECT_EQ(request.header(QStringLiteral("x-device-id")), kDevice);
        EXPECT_EQ(request.header(QStringLiteral("x-customer-actor-id")), QStringLiteral("pos-device"));
    }
}

// The service is still created for such a tenant. Every call then ends in its own failure value:
// no queue, false, or mislukt.
TEST(OnlineOrdersServiceTest, WithoutACloudTenantNothingIsSent) {
    FakeOnlineApi shop;
    shop.addOrder(newOrder(QStringLiteral("o1")));
    auto service = cloudService(shop.baseUrl(), QStringLiteral("demo"));
    ASSERT_TRUE(service);
    EXPECT_EQ(valueOf(service->fetchWachtrij()), std::nullopt);
    EXPECT_FALSE(valueOf(service->setStatus(QStringLiteral("o1"), QStringLiteral("ready"))));
    EXPECT_EQ(valueOf(service->acceptEerste(QStringLiteral("o1"), 20, kDevice)),
              OnlineAcceptUitkomst::mislukt);
    EXPECT_TRUE(shop.requests().empty());
}

TEST(OnlineOrdersServiceTest, NoTransportWithoutHubClientAndCustomerApiAddress) {
    EXPECT_EQ(OnlineOrdersService::tryCreate(kDevice, kLocation, kTenant, {}, std::nullopt), nullptr);
    // An address of blanks counts as no address.
    EXPECT_EQ(OnlineOrdersService::tryCreate(kDevice, kLocation, kTenant, {}, QStringLiteral("  ")), nullptr);
    // The lookup returns no client, yet the hub transport is chosen, even with a cloud address at
    // hand. What decides is whether a lookup was given, not what it returns at this moment.
    const auto viaHub = maakOnlineApi(
        kDevice, kLocation, kTenant, [] { return nullptr; }, QStringLiteral("http://127.0.0.1:1"));
    EXPECT_NE(dynamic_cast<OnlineApiViaHoofdkassa*>(viaHub.get()), nullptr);
    // Without a lookup the address decides, and blanks around it do no harm.
    const auto viaCloud =
        maakOnlineApi(kDevice, kLocation, kTenant, {}, QStringLiteral(" http://127.0.0.1:1 "));
    EXPECT_NE(dynamic_cast<OnlineApiViaCloud*>(viaCloud.get()), nullptr);
}

TEST(OnlineOrdersServiceTest, TheFirstAcceptWinsAndOtherRefusalsAreFailures) {
    FakeOnlineApi shop;
    shop.addOrder(newOrder(QStringLiteral("o1")));
    auto service = cloudService(shop.baseUrl());
    // A second register in the same location, with its own device id, competes for the same order.
    auto other =
        OnlineOrdersService::tryCreate(QStringLiteral("kassa-2"), kLocation, kTenant, {}, shop.baseUrl());

    EXPECT_EQ(valueOf(service->acceptEerste(QStringLiteral("o1"), 25, kDevice, true)),
              OnlineAcceptUitkomst::geaccepteerd);
    EXPECT_EQ(valueOf(other->acceptEerste(QStringLiteral("o1"), 25, QStringLiteral("kassa-2"))),
              OnlineAcceptUitkomst::alGeaccepteerd);
    const auto accepts = shop.requestsOf(FakeOnlineRoute::accept);
    ASSERT_EQ(accepts.size(), 2u);
    // Compared as bytes, so the order of the keys is fixed too. The "auto" key comes from the last
    // argument, true; the second accept leaves that argument out and its body has no such key.
    EXPECT_EQ(accepts[0].body,
              QByteArray(R"({"prepMinutes":25,"onlyIfNew":true,"deviceId":"kassa-1","auto":true})"));
    EXPECT_EQ(bodyOf(accepts[1]), Json::parse(R"({"prepMinutes":25,"onlyIfNew":true,"deviceId":"kassa-2"})"));
    // The losing accept has not overwritten the winner's device id.
    EXPECT_EQ(shop.order(QStringLiteral("o1"))->at("acceptedByDeviceId"), "kassa-1");
    EXPECT_EQ(shop.order(QStringLiteral("o1"))->at("status"), "accepted");

    // A later accept without "onlyIfNew" only changes the preparation time.
    EXPECT_TRUE(valueOf(service->accept(QStringLiteral("o1"), 40)));
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::accept).back()), Json::parse(R"({"prepMinutes":40})"));
    EXPECT_EQ(shop.order(QStringLiteral("o1"))->at("prepMinutes"), 40);
    EXPECT_TRUE(valueOf(service->setStatus(QStringLiteral("o1"), QStringLiteral("ready"))));
    EXPECT_EQ(shop.order(QStringLiteral("o1"))->at("status"), "ready");
    EXPECT_FALSE(valueOf(service->setStatus(QStringLiteral("onbekend"), QStringLiteral("ready"))));

    // A 409 is not enough to mean "already accepted"; the errorCode decides. With order_locked the
    // result is mislukt, with order_already_accepted it was alGeaccepteerd.
    shop.fail(FakeOnlineRoute::accept, 409, R"({"errorCode":"order_locked"})");
    EXPECT_EQ(valueOf(service->acceptEerste(QStringLiteral("o1"), 20, QString())),
              OnlineAcceptUitkomst::mislukt);
    // An empty device id leaves the key out of the body instead of sending an empty text.
    EXPECT_EQ(bodyOf(shop.requestsOf(FakeOnlineRoute::accept).back()),
              Json::parse(R"({"prepMinutes":20,"onlyIfNew":true})"));

    // With no server to answer, the accept still ends normally with mislukt; an exception would
    // make valueOf() fail the test.
    auto unreachable = cloudService(closedLoopbackUrl());
    EXPECT_EQ(valueOf(unreachable->acceptEerste(QStringLiteral("o1"), 20, kDevice)),
              OnlineAcceptUitkomst::mislukt);
}

TEST(OnlineOrdersServiceTest, CancelReportsTheRefundOrAnOperatorMessage) {
    FakeOnlineApi shop;
    shop.addOrder(newOrder(QStringLiteral("o1")));
    shop.addOrder(newOrder(QStringLiteral("o2")));
    auto service = cloudService(shop.baseUrl());

    // The blanks around the operator name and the reason are there on purpose: the body below must
    // hold "Anna" and "Keuken dicht".
    const OnlineAnnuleerUitkomst refunded =
        valueOf(service->annuleer(QStringLiteral("o1"), true, QStringLiteral(" Anna "), kDevice,
                                  QStringLiteral(" Keuken dicht "), OnlineTerugstorten::multisafepay));
    EXPECT_EQ(refunded,
              (OnlineAnnuleerUitkomst{true, std::nullopt, std::nullopt, QStringLiteral("refunded"), 1850}));
    EXPECT_EQ(
        shop.requestsOf(FakeOnlineRoute::cancel).back().body,
        QByteArray(
            R"({"reason":"Keuken dicht","refund":"msp","onlyIfNew":true,"deviceId":"kassa-1","operatorName":"Anna"})"));

    // Everything optional is empty, blank or false here, so the body shrinks to the refund choice
    // alone.
    const OnlineAnnuleerUitkomst manual = valueOf(service->annuleer(
        QStringLiteral("o2"), false, QString(), QString(), QStringLiteral("  "), OnlineTerugstorten::zelf));
    EXPECT_TRUE(manual.ok);
    EXPECT_EQ(manual.refundStatus, QStringLiteral("manual"));
    // With a refund by hand the cancel succeeds, but no amount is reported as refunded.
    EXPECT_EQ(manual.refundedCents, 0);
    EXPECT_EQ(shop.requestsOf(FakeOnlineRoute::cancel).back().body, QByteArray(R"({"refund":"zelf"})"));

    struct Case {
        int status;
        QByteArray body;
        OnlineAnnuleerUitkomst expected;
    };
    // The operator sees the server's message if it holds text, as in the 422 row. An empty body or
    // a message of blanks gives the standard sentence with the status number filled in. The
    // errorCode is kept either way, so the 409 row has the standard sentence together with
    // order_not_new.
    const std::vector<Case> cases{
        {500,
         "",
         {false, QStringLiteral("Annuleren mislukt (500). Probeer het opnieuw."), std::nullopt, std::nullopt,
          0}},
        {409,
         R"({"message":"  ","errorCode":"order_not_new"})",
         {false, QStringLiteral("Annuleren mislukt (409). Probeer het opnieuw."),
          QStringLiteral("order_not_new"), std::nullopt, 0}},
        {422,
         R"({"message":"Terugbetalen mislukt","errorCode":"refund_failed"})",
         {false, QStringLiteral("Terugbetalen mislukt"), QStringLiteral("refund_failed"), std::nullopt, 0}},
    };
    for (const Case& c : cases) {
        // The forced reply takes the place of normal handling, so it does not matter that o1 was
        // already cancelled above.
        shop.fail(FakeOnlineRoute::cancel, c.status, c.body);
        EXPECT_EQ(valueOf(service->annuleer(QStringLiteral("o1"), false, QString(), kDevice, QString(),
                                            OnlineTerugstorten::multisafepay)),
                  c.expected)
            << c.status;
    }

    // No answer at all has its own message, without a status number, which tells the operator that
    // nothing was cancelled.
    auto unreachable = cloudService(closedLoopbackUrl());
    const OnlineAnnuleerUitkomst offline = valueOf(unreachable->annuleer(
        QStringLiteral("o1"), false, QString(), kDevice, QString(), OnlineTerugstorten::multisafepay));
    EXPECT_FALSE(offline.ok);
    EXPECT_EQ(offline.message,
              QStringLiteral("Geen verbinding. Er is niets geannuleerd; probeer het opnieuw."));
}

TEST(OnlineOrdersServiceTest, FailedReadsGiveNoneAndAWrongTypeFailsTheRead) {
    FakeOnlineApi shop;
    auto service = cloudService(shop.baseUrl());
    shop.fail(FakeOnlineRoute::orders, 200, R"({"autoAccept":{"enabled":true}})");
    EXPECT_EQ(valueOf(service->fetchWachtrij()), std::nullopt);
    // The body alone would read as a valid empty queue. The status has to be checked as well, or
    // an outage would look like a shop without orders.
    shop.fail(FakeOnlineRoute::orders, 503, R"({"orders":[]})");
    EXPECT_EQ(valueOf(service->fetchWachtrij()), std::nullopt);
    shop.fail(FakeOnlineRoute::orders, 200, "geen json");
    EXPECT_EQ(valueOf(service->fetchWachtrij()), std::nullopt);
    // The "order" key is present but holds text instead of an object, which gives "none" as well.
    shop.fail(FakeOnlineRoute::order, 200, R"({"order":"o1"})");
    EXPECT_EQ(valueOf(service->fetchDetail(QStringLiteral("o1"))), std::nullopt);

    shop.fail(FakeOnlineRoute::orders, 200, R"({"orders":[{"id":"o1","totalCents":"18,50"}]})");
    // Uses runToEnd() directly because the failure is expected here; valueOf() would report it as
    // a test failure. "18,50" is text where a number belongs, and that error reaches the caller
    // instead of turning into "none".
    auto reading = runToEnd(service->fetchWachtrij());
    ASSERT_FALSE(reading);
    EXPECT_TRUE(reading.holds<std::invalid_argument>());
}

TEST(OnlineOrdersServiceTest, ThroughTheMainRegisterUsesTheHubClientOfTheMoment) {
    // A small answerer in the place of the main register's hub.
    FakeCustomerApi hub;
    // Registered without a query, while the service asks with scope=active, as the target checked
    // at the end shows.
    hub.respondJson(QStringLiteral("GET"), QStringLiteral("/hub/v1/online/orders"), 200,
                    R"({"orders":[{"id":"o1","status":"awaiting_acceptance"}]})");
    hub.respondJson(QStringLiteral("PATCH"), QStringLiteral("/hub/v1/online/orders/o1/accept"), 409,
                    R"({"errorCode":"order_already_accepted"})");
    hub.respondJson(QStringLiteral("PATCH"), QStringLiteral("/hub/v1/online/orders/o1/status"), 204, "");
    VenquilHubHttpClient client(hub.baseUrl(), kDevice, kLocation, kTenant);
    // The service gets a lookup that reads this variable by reference, so a later assignment
    // changes what its next call finds.
    VenquilHubHttpClient* current = nullptr;
    OnlineOrdersService service(std::make_unique<OnlineApiViaHoofdkassa>([&current] { return current; }));

    // While there is no hub client, each of these four calls returns its failure value and the hub
    // receives nothing.
    EXPECT_EQ(valueOf(service.fetchWachtrij()), std::nullopt);
    EXPECT_FALSE(valueOf(service.setStatus(QStringLiteral("o1"), QStringLiteral("ready"))));
    EXPECT_EQ(valueOf(service.acceptEerste(QStringLiteral("o1"), 20, kDevice)),
              OnlineAcceptUitkomst::mislukt);
    EXPECT_FALSE(valueOf(service.annuleer(QStringLiteral("o1"), false, QString(), kDevice, QString(),
                                          OnlineTerugstorten::zelf))
                     .ok);
    EXPECT_TRUE(hub.requests().empty());

    // The same service object works from here on, without being built again.
    current = &client;
    const std::optional<OnlineWachtrij> queue = valueOf(service.fetchWachtrij());
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->orders.size(), 1u);
    // A 409 that arrives through the hub is read by its errorCode just like one straight from the
    // cloud.
    EXPECT_EQ(valueOf(service.acceptEerste(QStringLiteral("o1"), 20, kDevice)),
              OnlineAcceptUitkomst::alGeaccepteerd);
    // The hub answers this with 204 and no body, and that counts as success.
    EXPECT_TRUE(valueOf(service.setStatus(QStringLiteral("o1"), QStringLiteral("ready"))));
    // The four earlier calls left no trace, so the indexes below are the queue, the accept and the
    // status change, in that order.
    ASSERT_EQ(hub.requests().size(), 3u);
    EXPECT_EQ(hub.requests()[0].target, QStringLiteral("/hub/v1/online/orders?scope=active"));
    EXPECT_EQ(hub.requests()[1].header(QStringLiteral("x-device-id")), kDevice);
    EXPECT_EQ(hub.requests()[1].header(QStringLiteral("x-location-id")), kLocation);
    EXPECT_EQ(bodyOf(hub.requests()[2]), Json::parse(R"({"status":"ready"})"));
}

} // namespace online_orders_service_test
