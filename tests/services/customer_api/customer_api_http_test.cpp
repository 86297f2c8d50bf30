/*
 * Checks the layers under the customer API calls: the helpers that build addresses, requests and
 * short error texts, the push class for customers, invoices and payments, and the bridge from a
 * coroutine task to a QFuture. The network tests talk to a fake server on loopback and compare the
 * requests it recorded, in order. Failures travel as exceptions in the helpers, while the push
 * class turns the failures shown here into false or an empty set.
 */
#include "services/customer_api/customer_api_http.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/runtime/task_future.h"
#include "support/fake_customer_api.h"
#include "support/loopback_wait.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace venquil;

namespace customer_api_http_test {

using venquil::testing::closedLoopbackPort;
using venquil::testing::FakeCustomerApi;

namespace {

// This tenant id is not a UUID, yet the helpers send it as it is; the tenant gate sits in
// CustomerApiClient, which the push test uses.
const PosDeviceIdentity kIdentity{QStringLiteral("tenant-1"), QStringLiteral("loc-1"),
                                  QStringLiteral("kassa-1")};

// The error text of a task, empty when it succeeded (a task that throws would never end waitFor).
template <typename T> QCoro::Task<QString> errorOf(QCoro::Task<T> task) {
    // The task is taken by value, so it lives in this coroutine's frame until it has finished. Its
    // result is dropped; just the error text matters.
    try {
        co_await task;
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

// Wraps a future as a task, so that waitFor and errorOf can take it. An exception stored in the
// future is thrown again at the co_await.
template <typename T> QCoro::Task<T> awaited(QFuture<T> future) {
    co_return co_await future;
}

} // namespace

TEST(CustomerApiHttpTest, SnippetsTrimCutAndNameEmptyTexts) {
    // Ten characters over the limit of 120. The ellipsis comes on top of the limit, so a cut
    // snippet is 121 characters long.
    const QString longText(130, QLatin1Char('x'));
    EXPECT_EQ(customerApiResponseSnippet(QByteArray("  {\"a\":1} \n")), QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(customerApiResponseSnippet(QByteArray(" \n")), QStringLiteral("(empty body)"));
    EXPECT_EQ(customerApiResponseSnippet(longText.toUtf8()),
              QString(120, QLatin1Char('x')) + QStringLiteral("…"));
    // A byte that is not valid UTF-8 becomes the replacement character and does not spoil the rest
    // of the text.
    EXPECT_EQ(customerApiResponseSnippet(QByteArray("caf\xff")), QStringLiteral("caf\uFFFD"));
    // A line break inside an error becomes a single space, which keeps the snippet on one line.
    EXPECT_EQ(customerApiErrorSnippet(QStringLiteral(" host\r\nnot found\n")),
              QStringLiteral("host not found"));
    EXPECT_EQ(customerApiErrorSnippet(QStringLiteral("  ")), QStringLiteral("geen verbinding"));
    EXPECT_EQ(customerApiErrorSnippet(longText), QString(120, QLatin1Char('x')) + QStringLiteral("…"));
}

TEST(CustomerApiHttpTest, AddressNeedsABaseAndRequestsCarryTheDeviceHeaders) {
    // No base and a base of spaces are treated alike: both throw before any request exists.
    EXPECT_THROW(customerApiUrl(std::nullopt, QStringLiteral("/x")), CustomerApiMissingError);
    EXPECT_THROW(customerApiUrl(QStringLiteral("  "), QStringLiteral("/x")), CustomerApiMissingError);
    EXPECT_EQ(
        customerApiUrl(QStringLiteral("https://api.example.test//"), QStringLiteral("/a?b=c")).toString(),
        QStringLiteral("https://api.example.test/a?b=c"));
    // The slash is escaped too, so an encoded id stays one path segment. "ç" takes two bytes in
    // UTF-8 and therefore gives two escapes.
    EXPECT_EQ(customerApiEncoded(QStringLiteral("a b/ç")), QStringLiteral("a%20b%2F%C3%A7"));

    FakeCustomerApi api;
    api.respondJson(QStringLiteral("POST"), QStringLiteral("/r"), 201, "{}");
    QNetworkAccessManager network;
    const QUrl url = customerApiUrl(api.baseUrl(), QStringLiteral("/r"));
    auto answer = QCoro::waitFor(customerApiSend(
        network, "POST", customerApiRequest(url, kIdentity, 5000, QByteArray(kCustomerApiJsonContentType)),
        "{\"k\":1}"));
    EXPECT_EQ(answer.status, 201);
    // Success is not tied to 200: a 201 counts as well.
    EXPECT_TRUE(answer.isSuccess());
    ASSERT_EQ(api.requests().size(), 1u);
    const auto& request = api.requests().front();
    EXPECT_EQ(request.header(QStringLiteral("accept")), QStringLiteral("application/json"));
    EXPECT_EQ(request.header(QStringLiteral("content-type")),
              QStringLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(request.header(QStringLiteral("x-tenant-id")), QStringLiteral("tenant-1"));
    EXPECT_EQ(request.header(QStringLiteral("x-location-id")), QStringLiteral("loc-1"));
    EXPECT_EQ(request.header(QStringLiteral("x-customer-actor-id")), QStringLiteral("pos-device"));
    EXPECT_FALSE(request.headers.contains(QStringLiteral("authorization")));
    EXPECT_EQ(request.body, QByteArray("{\"k\":1}"));

    // Nothing listens on this port, so the send must throw instead of returning an answer with
    // some status. errorOf gives an empty text on success, so any text at all proves the throw.
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/r").arg(closedLoopbackPort()));
    const QString error =
        QCoro::waitFor(errorOf(customerApiSend(network, "GET", customerApiRequest(closed, kIdentity, 5000))));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CustomerApiHttpTest, ArPushSendsItsRoutesAndReadsAcceptedIds) {
    FakeCustomerApi api;
    QNetworkAccessManager network;
    CustomerArCloudPush push(std::make_unique<CustomerApiClient>(
        api.baseUrl(), QStringLiteral("device-1"), QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b")));
    // Three payments are sent below. "p2" is not named in the answer and the number 7 is not a
    // string, so the accepted set is p1 and p3.
    api.respondJson(QStringLiteral("POST"), QStringLiteral("/customer/v1/ar/device/invoice-payments"), 200,
                    R"({"accepted":["p1",7,"p3"]})");
    // The invoice id "f 1" has to arrive escaped as "f%201". The 204 makes the e-mail call return
    // true, and the 500 makes the reminder return false without throwing.
    api.respondJson(QStringLiteral("POST"), QStringLiteral("/customer/v1/ar/invoices/f%201/send-email"), 204,
                    "");
    api.respondJson(QStringLiteral("POST"), QStringLiteral("/customer/v1/ar/invoices/f%201/send-reminder"),
                    500, "{}");

    // No answer is set up for the customer route. The call must still finish, and its request is
    // checked further down.
    QCoro::waitFor(push.pushCustomer(Json{{"id", "c1"}}));
    const auto accepted = QCoro::waitFor(
        push.pushInvoicePayments({Json{{"id", "p1"}}, Json{{"id", "p2"}}, Json{{"id", "p3"}}}));
    EXPECT_EQ(accepted, (QSet<QString>{QStringLiteral("p1"), QStringLiteral("p3")}));
    EXPECT_TRUE(QCoro::waitFor(push.sendInvoiceEmail(QStringLiteral("f 1"))));
    EXPECT_FALSE(QCoro::waitFor(push.sendInvoiceReminder(QStringLiteral("f 1"))));
    EXPECT_TRUE(QCoro::waitFor(push.pushInvoicePayments({})).isEmpty());

    ASSERT_EQ(api.requests().size(), 4u); // the empty payment list sends nothing
    EXPECT_EQ(api.requests()[0].path, QStringLiteral("/customer/v1/ar/customers/upsert"));
    // A single customer still travels in a list, under "customers".
    EXPECT_EQ(api.requests()[0].body, QByteArray(R"({"customers":[{"id":"c1"}]})"));
    EXPECT_EQ(api.requests()[1].body, QByteArray(R"({"payments":[{"id":"p1"},{"id":"p2"},{"id":"p3"}]})"));
    EXPECT_EQ(api.requests()[2].body, QByteArray("{}"));

    // Without a cloud tenant nothing is sent and nothing fails.
    CustomerArCloudPush unconfigured(std::make_unique<CustomerApiClient>(
        api.baseUrl(), QStringLiteral("device-1"), QStringLiteral("tenant-1")));
    QCoro::waitFor(unconfigured.pushCustomer(Json{{"id", "c1"}}));
    EXPECT_FALSE(QCoro::waitFor(unconfigured.sendInvoiceEmail(QStringLiteral("f"))));
    EXPECT_TRUE(QCoro::waitFor(unconfigured.pushInvoicePayments({Json{{"id", "p"}}})).isEmpty());
    // Still four: the three calls on the push without a cloud tenant added no request.
    EXPECT_EQ(api.requests().size(), 4u);
}

TEST(CustomerApiHttpTest, FutureFromTaskCarriesValueAndException) {
    auto value = []() -> QCoro::Task<int> { co_return 42; };
    // The co_return is not reached, but it makes the lambda a coroutine. Without it the exception
    // would leave the call itself, before futureFromTask had a task to carry it.
    auto failing = []() -> QCoro::Task<int> {
        throw CustomerApiMissingError();
        co_return 0;
    };
    QFuture<int> ok = futureFromTask(value());
    EXPECT_EQ(QCoro::waitFor(awaited(ok)), 42);
    QFuture<int> bad = futureFromTask(failing());
    // The text is that of CustomerApiMissingError, so the exception came through the future with
    // its message intact.
    EXPECT_EQ(QCoro::waitFor(errorOf(awaited(bad))), QStringLiteral("customer_api_missing"));
}

} // namespace customer_api_http_test
