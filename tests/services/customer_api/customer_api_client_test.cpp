// The customer API client against a fake customer API on loopback: the tenant gate, the base address, the
// headers, the mapping of answers to values and the limits on one whole exchange.

#include "services/customer_api/customer_api_client.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace customer_api_client_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;

namespace {

// A UUID with its dashes; the gate test below shows that the same digits without dashes are
// refused.
const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");

} // namespace

// A tenant that is not a dashed UUID makes get return nullopt and post return false without any
// request going out.
TEST(CustomerApiClientTest, OnlyACloudTenantIsSentAndItIsSentUntrimmed) {
    FakeCustomerApi api;
    // The routes are answered with success, so a request that slipped through the gate would show
    // up as a value and not pass for a failure.
    api.respondJson("GET", "/p", 200, R"({"a":1})");
    api.respondJson("POST", "/p", 200, "{}");
    for (const QString& tenant :
         {QString(), QStringLiteral("abc"), QStringLiteral("3f2b8c1e5a4d4e7f9b6a1c2d3e4f5a6b")}) {
        CustomerApiClient client(api.baseUrl(), "device-1", tenant);
        EXPECT_EQ(QCoro::waitFor(client.get("/p")), std::nullopt) << tenant.toStdString();
        EXPECT_FALSE(QCoro::waitFor(client.post("/p", Json::object()))) << tenant.toStdString();
    }
    EXPECT_TRUE(api.requests().empty());

    // Spaces around the id do not stop it at the gate.
    CustomerApiClient client(api.baseUrl(), "device-1", QStringLiteral("  ") + kTenant + QStringLiteral(" "));
    const auto answer = QCoro::waitFor(client.get("/p"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["a"], 1);
    ASSERT_EQ(api.requests().size(), 1u);
    const auto& request = api.requests()[0];
    // Header values are sent as given; the fake's parser trims the spaces around a value, as HTTP does.
    EXPECT_EQ(request.header("x-tenant-id"), kTenant);
    EXPECT_EQ(request.header("x-customer-actor-id"), "pos-device");
    EXPECT_EQ(request.header("x-device-id"), "device-1");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_FALSE(request.headers.contains("authorization"));
}

// No answers are set up for this path, and the results are ignored: what counts is the address the
// fake recorded.
TEST(CustomerApiClientTest, TrailingSlashesOfTheBaseAreDropped) {
    FakeCustomerApi api;
    CustomerApiClient one(api.baseUrl() + "/", "d", kTenant);
    CustomerApiClient two(api.baseUrl() + "//", "d", kTenant);
    EXPECT_EQ(one.baseUrl(), api.baseUrl());
    QCoro::waitFor(one.get("/customer/v1/device/gift-cards"));
    QCoro::waitFor(two.get("/customer/v1/device/gift-cards"));
    ASSERT_EQ(api.requests().size(), 2u);
    EXPECT_EQ(api.requests()[0].path, "/customer/v1/device/gift-cards");
    EXPECT_EQ(api.requests()[1].target, "/customer/v1/device/gift-cards");
    // "//" leaves no slash either: the address of a request never holds a double slash.
    EXPECT_EQ(two.baseUrl(), api.baseUrl());
}

// post reduces an answer to accepted or not, get to a JSON object or nothing, and getJson keeps
// the status with the body. Use getJson where a caller must tell a refusal from no connection.
TEST(CustomerApiClientTest, AnswersBecomePlainValues) {
    FakeCustomerApi api;
    CustomerApiClient client(api.baseUrl(), "d", kTenant);
    struct PostCase {
        int status;
        bool accepted;
    };
    // Only the 2xx statuses here count as accepted. 204 shows that an empty body is fine, and 300
    // marks the upper edge.
    for (const PostCase& c :
         {PostCase{204, true}, PostCase{200, true}, PostCase{300, false}, PostCase{404, false}}) {
        const QString path = QStringLiteral("/post/%1").arg(c.status);
        api.respond("POST", path, CannedResponse{c.status, QByteArray()});
        EXPECT_EQ(QCoro::waitFor(client.post(path, Json::object())), c.accepted) << c.status;
    }

    // Valid JSON with a good status, but get hands out objects only, so an array counts as
    // nothing.
    api.respondJson("GET", "/array", 200, "[1,2]");
    EXPECT_EQ(QCoro::waitFor(client.get("/array")), std::nullopt);
    api.respondJson("GET", "/missing", 404, R"({"error":"not_found"})");
    const auto missing = QCoro::waitFor(client.getJson("/missing"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->statusCode, 404);
    ASSERT_TRUE(missing->body.has_value());
    EXPECT_EQ((*missing->body)["error"], "not_found");
    api.respondJson("GET", "/broken", 200, "{kapot");
    const auto broken = QCoro::waitFor(client.getJson("/broken"));
    // There are two levels of optional: the outer one says that an answer came, the inner one that
    // its body could be parsed. Broken JSON empties just the inner one.
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(broken->statusCode, 200);
    EXPECT_FALSE(broken->body.has_value());
}

TEST(CustomerApiClientTest, AnExtraContentTypeReplacesTheBaseOneForThatRequestOnly) {
    FakeCustomerApi api;
    api.respondJson("POST", "/p", 200, "{}");
    CustomerApiClient client(api.baseUrl(), "d", kTenant);
    // The first two calls spell the header name differently, so the base value must be replaced
    // whatever the case of the name. The third passes another extra header and gets the JSON type
    // back, which shows that nothing sticks to the client.
    QCoro::waitFor(client.post("/p", Json::object(), {{"Content-Type", "text/plain"}}));
    QCoro::waitFor(client.post("/p", Json::object(), {{"content-type", "application/x-a"}}));
    QCoro::waitFor(client.post("/p", Json::object(), {{"x-location-id", "loc-1"}}));
    ASSERT_EQ(api.requests().size(), 3u);
    EXPECT_EQ(api.requests()[0].header("content-type"), "text/plain");
    EXPECT_EQ(api.requests()[1].header("content-type"), "application/x-a");
    EXPECT_EQ(api.requests()[2].header("content-type"), "application/json");
    EXPECT_EQ(api.requests()[2].header("x-location-id"), "loc-1");
    EXPECT_EQ(api.requests()[2].header("x-device-id"), "d");
}

// The limit covers the whole exchange, not the silence between bytes. The dripping answer is 5002
// bytes at 50 ms each, some 250 seconds, and is never idle long enough for an inactivity timeout
// to end it.
TEST(CustomerApiClientTest, AHangingOrDrippingAnswerEndsAfterTenSecondsAndTheClientGoesOn) {
    FakeCustomerApi api;
    CannedResponse hanging;
    hanging.hang = true;
    api.respond("GET", "/hang", hanging);
    // Leading spaces are legal in JSON, so this body would parse if it were ever read to its end;
    // time is the only thing wrong with it.
    CannedResponse dripping{200, QByteArray(5000, ' ') + "{}"};
    dripping.dripIntervalMs = 50; // a byte every 50 ms never leaves the connection idle
    api.respond("GET", "/drip", dripping);
    api.respondJson("GET", "/ok", 200, R"({"ok":true})");
    CustomerApiClient client(api.baseUrl(), "d", kTenant);

    QElapsedTimer clock;
    clock.start();
    // A QCoro task starts when it is called, so both requests are under way before the first wait
    // and share one timeout period. Awaiting each call directly would take two periods.
    auto hang = client.get("/hang");
    auto drip = client.getJson("/drip");
    EXPECT_EQ(QCoro::waitFor(std::move(hang)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(std::move(drip)), std::nullopt);
    // The lower bound allows for a timer that fires a little early, the upper one for a slow
    // machine.
    EXPECT_GE(clock.elapsed(), CustomerApiClient::kTimeoutMs - 500);
    EXPECT_LT(clock.elapsed(), CustomerApiClient::kTimeoutMs + 8000);

    // The same client must still work after two aborted exchanges.
    const auto next = QCoro::waitFor(client.get("/ok"));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ((*next)["ok"], true);
}

TEST(CustomerApiClientTest, AnAnswerLargerThanThirtyTwoMebibytesIsNoAnswer) {
    FakeCustomerApi api;
    // This is well-formed JSON of 40 MiB plus 8 bytes, so its size is the only reason to refuse
    // it.
    QByteArray huge = "{\"a\":\"" + QByteArray(40 * 1024 * 1024, 'x') + "\"}";
    api.respond("GET", "/big", CannedResponse{200, huge});
    api.respondJson("GET", "/ok", 200, "{}");
    CustomerApiClient client(api.baseUrl(), "d", kTenant);
    EXPECT_EQ(QCoro::waitFor(client.get("/big")), std::nullopt);
    // Unlike broken JSON, an oversized answer loses its status too: there is no outer value at
    // all.
    EXPECT_EQ(QCoro::waitFor(client.getJson("/big")), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(client.get("/ok")).has_value());
}

} // namespace customer_api_client_test
