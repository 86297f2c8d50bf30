/*
 * Drives MultisafepayQrPaymentProvider over HTTP against a local fake API and checks both what it
 * sends and how it turns answers into results. Each test builds a provider from a fixed device
 * identity and a base address, passes it a sample payment attempt, and has `settled` process the
 * returned future before reading it. Start produces a JSON reference string; status and cancel
 * take the merchant order id from such a reference when the attempt carries one. HTTP error
 * answers become result values, whereas a connection failure surfaces as an exception from start
 * and status but not from cancel.
 */
#include "services/payments/multisafepay_qr_payment_provider.h"

#include "support/fake_customer_api.h"
#include "support/loopback_wait.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QTimer>

#include <gtest/gtest.h>

using namespace venquil;

namespace multisafepay_qr_payment_provider_test {

using venquil::testing::closedLoopbackUrl;
using venquil::testing::FakeCustomerApi;
using venquil::testing::settled;

namespace {

const QString kQrRoute = QStringLiteral("/customer/v1/integrations/multisafepay/qr-orders");
// Ends in a slash because the tests append the percent-encoded merchant order id and then
// `/status` or `/cancel`.
const QString kOrderRoute = QStringLiteral("/customer/v1/integrations/multisafepay/orders/");

// The space in `kassa 1` is deliberate test data: it must appear unchanged in JSON bodies but as
// `kassa%201` in the status query.
PosDeviceIdentity identity() {
    return {QStringLiteral("tenant-3"), QStringLiteral("loc-7"), QStringLiteral("kassa 1")};
}

// With the defaults this is an attempt that has an order id but has not been started, so it has no
// reference. Passing `std::nullopt` or blanks as the order id forces the fallback to the
// idempotency key.
PaymentAttemptEntry attempt(std::optional<QString> orderId = QStringLiteral("order-1"),
                            std::optional<QString> reference = std::nullopt) {
    PaymentAttemptEntry a;
    a.id = QStringLiteral("attempt-0001");
    a.orderId = std::move(orderId);
    a.amountCents = 2599;
    a.currency = QStringLiteral("EUR");
    a.provider = QStringLiteral("multisafepay_qr");
    // Padded so that the fallback has to trim: the expected merchant order id is `idem-1`, without
    // the spaces.
    a.idempotencyKey = QStringLiteral(" idem-1 ");
    a.externalReference = std::move(reference);
    return a;
}

class MultisafepayQrPaymentProviderTest : public ::testing::Test {
protected:
    // QNetworkAccessManager cannot be copied, so the provider works with the fixture's own
    // instance. Providers are locals of the test bodies and are therefore destroyed before it.
    MultisafepayQrPaymentProvider provider(std::optional<QString> baseUrl) {
        return MultisafepayQrPaymentProvider(identity(), std::move(baseUrl), network);
    }

    QNetworkAccessManager network;
    FakeCustomerApi api;
};

} // namespace

TEST_F(MultisafepayQrPaymentProviderTest, StartSendsTheQrOrder) {
    api.respondJson(QStringLiteral("POST"), kQrRoute, 201,
                    R"({"data":{"paymentUrl":"https://pay.example/qr/1"}})");
    auto qr = provider(api.baseUrl());
    const PaymentProviderResult result = settled(qr.startPayment(attempt())).result();

    // The reference is compared as text, so a change in key order or spacing fails here even if
    // the JSON means the same.
    EXPECT_EQ(result,
              (PaymentProviderResult{PaymentProviderStartStatus::started,
                                     QStringLiteral(R"({"provider":"multisafepay_qr","merchantOrderId":)"
                                                    R"("order-1","paymentUrl":"https://pay.example/qr/1",)"
                                                    R"("gateway":"IDEALQR"})"),
                                     std::nullopt}));
    // A fatal assertion, since indexing an empty request list below would be undefined behaviour.
    ASSERT_EQ(api.requests().size(), 1u);
    const auto& request = api.requests()[0];
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(request.target, kQrRoute);
    // Byte-exact as well. The amount travels as an integer number of cents, and the device id goes
    // in the body while tenant and location go in headers.
    EXPECT_EQ(request.body, QByteArray(R"({"deviceId":"kassa 1","orderId":"order-1","amountCents":2599,)"
                                       R"("currency":"EUR","gateway":"IDEALQR","secondsActive":300,)"
                                       R"("description":"Venquil QR-betaling"})"));
    EXPECT_EQ(request.header(QStringLiteral("accept")), QStringLiteral("application/json"));
    EXPECT_EQ(request.header(QStringLiteral("content-type")),
              QStringLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(request.header(QStringLiteral("x-tenant-id")), QStringLiteral("tenant-3"));
    EXPECT_EQ(request.header(QStringLiteral("x-location-id")), QStringLiteral("loc-7"));
    EXPECT_EQ(request.header(QStringLiteral("x-customer-actor-id")), QStringLiteral("pos-device"));
    EXPECT_FALSE(request.headers.contains(QStringLiteral("authorization")));
}

TEST_F(MultisafepayQrPaymentProviderTest, MerchantOrderIdIsTheOrderIdOrIdempotencyKeyCutTo50) {
    struct Case {
        std::optional<QString> orderId;
        QString merchantOrderId;
    };
    // 30 a's and 50 b's make 80 characters; the first 50 are 30 a's and 20 b's, so cutting from
    // the wrong end would show up.
    const QString eighty = QString(30, QLatin1Char('a')) + QString(50, QLatin1Char('b'));
    // A blank order id counts as missing, just like `std::nullopt`, and both fall back to the
    // idempotency key.
    const std::vector<Case> cases = {
        {eighty, eighty.left(50)},
        {QStringLiteral("  order-2  "), QStringLiteral("order-2")},
        {std::nullopt, QStringLiteral("idem-1")},
        {QStringLiteral("   "), QStringLiteral("idem-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merchantOrderId.toStdString());
        EXPECT_EQ(MultisafepayQrPaymentProvider::merchantOrderIdFor(attempt(c.orderId)), c.merchantOrderId);
    }
}

TEST_F(MultisafepayQrPaymentProviderTest, StartMapsTheAnswer) {
    struct Case {
        int status;
        QByteArray body;
        QString errorCode;
    };
    // A 200 answer without a usable `data.paymentUrl` (null, blank, absent or outside `data`)
    // gives `provider.unknown_state`. The error statuses give `provider.unreachable:` followed by
    // the code and the raw body, with `(empty body)` standing in when there is none.
    const std::vector<Case> cases = {
        {200, R"({"data":{"paymentUrl":null}})", QStringLiteral("provider.unknown_state")},
        {200, R"({"data":{"paymentUrl":"  "}})", QStringLiteral("provider.unknown_state")},
        {200, R"({"data":{}})", QStringLiteral("provider.unknown_state")},
        {200, R"({"paymentUrl":"https://pay.example/qr/1"})", QStringLiteral("provider.unknown_state")},
        {501, "not enabled", QStringLiteral("provider.unreachable:501 not enabled")},
        {422, R"({"error":"gateway"})", QStringLiteral(R"(provider.unreachable:422 {"error":"gateway"})")},
        {503, "", QStringLiteral("provider.unreachable:503 (empty body)")},
        {404, "", QStringLiteral("provider.unreachable:404 (empty body)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A fresh fake for each case keeps one case's canned answer and recorded requests out of
        // the next.
        FakeCustomerApi fake;
        fake.respondJson(QStringLiteral("POST"), kQrRoute, c.status, c.body);
        auto qr = provider(fake.baseUrl());
        const PaymentProviderResult result = settled(qr.startPayment(attempt())).result();
        EXPECT_EQ(result, (PaymentProviderResult{PaymentProviderStartStatus::immediate_failure, std::nullopt,
                                                 c.errorCode}));
    }
}

TEST_F(MultisafepayQrPaymentProviderTest, WithoutBaseAddressNothingIsSent) {
    // A missing address and a blank one must behave alike.
    for (const std::optional<QString>& baseUrl :
         {std::optional<QString>(), std::optional(QStringLiteral(" "))}) {
        auto qr = provider(baseUrl);
        // No HTTP answer exists here, so the error code carries no status or body suffix.
        EXPECT_EQ(settled(qr.startPayment(attempt())).result(),
                  (PaymentProviderResult{PaymentProviderStartStatus::immediate_failure, std::nullopt,
                                         QStringLiteral("provider.unreachable")}));
        // Status reports the default-constructed value instead of an error, and cancel completes
        // quietly.
        EXPECT_EQ(settled(qr.getStatus(attempt())).result(), PaymentProviderStatus{});
        EXPECT_NO_THROW(settled(qr.cancelPayment(attempt())).waitForFinished());
    }
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(MultisafepayQrPaymentProviderTest, NetworkFailureIsRaisedFromStartAndStatus) {
    auto qr = provider(closedLoopbackUrl());
    auto starting = settled(qr.startPayment(attempt()));
    // Checked first because `waitForFinished` would block on a future that is still running; the
    // fatal assertion leaves the test instead.
    ASSERT_TRUE(starting.isFinished());
    // `waitForFinished` rethrows an exception stored in the future, which is how the transport
    // error reaches the caller.
    EXPECT_THROW(starting.waitForFinished(), CustomerApiTransportError);
    auto polling = settled(qr.getStatus(attempt()));
    ASSERT_TRUE(polling.isFinished());
    EXPECT_THROW(polling.waitForFinished(), CustomerApiTransportError);
    auto cancelling = settled(qr.cancelPayment(attempt()));
    ASSERT_TRUE(cancelling.isFinished());
    // Cancel swallows the same connection failure that start and status raise.
    EXPECT_NO_THROW(cancelling.waitForFinished());
}

TEST_F(MultisafepayQrPaymentProviderTest, StatusMapsTheOrderStatus) {
    struct Case {
        int status;
        QByteArray body;
        PaymentProviderStatusKind kind;
        // Whether a reference is expected in the result; in the cases below it is absent exactly
        // when the kind is unknown.
        bool reference;
        std::optional<QString> failureReason;
    };
    using K = PaymentProviderStatusKind;
    const std::optional<QString> declined = QStringLiteral("provider.declined");
    // Status words are matched after trimming and without regard to case, so `  COMPLETED ` equals
    // `completed`. `initialized` shows a non-final word mapping to in progress. The 404 case has a
    // body saying completed yet expects unknown: the HTTP status outranks the body.
    const std::vector<Case> cases = {
        {200, R"({"data":{"status":"completed"}})", K::completed, true, std::nullopt},
        {200, R"({"data":{"status":"  COMPLETED "}})", K::completed, true, std::nullopt},
        {200, R"({"data":{"status":"declined"}})", K::failed, true, declined},
        {200, R"({"data":{"status":"void"}})", K::failed, true, declined},
        {200, R"({"data":{"status":"cancelled"}})", K::failed, true, declined},
        {200, R"({"data":{"status":"Canceled"}})", K::failed, true, declined},
        {200, R"({"data":{"status":"failed"}})", K::failed, true, declined},
        {200, R"({"data":{"status":"expired"}})", K::failed, true, declined},
        {200, R"({"data":{"status":"initialized"}})", K::in_progress, true, std::nullopt},
        {200, R"({"data":{"status":"  "}})", K::unknown, false, std::nullopt},
        {200, R"({"data":{}})", K::unknown, false, std::nullopt},
        {200, R"({"status":"completed"})", K::unknown, false, std::nullopt},
        {404, R"({"data":{"status":"completed"}})", K::unknown, false, std::nullopt},
        {502, "", K::unknown, false, std::nullopt},
    };
    // The start reference names the merchant order id; the status reference drops the payment address.
    const QString startReference =
        QStringLiteral(R"({"provider":"multisafepay_qr","merchantOrderId":"M 1",)"
                       R"("paymentUrl":"https://pay.example/qr/1","gateway":"IDEALQR"})");
    const QString statusReference =
        QStringLiteral(R"({"provider":"multisafepay_qr","merchantOrderId":"M 1","gateway":"IDEALQR"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        FakeCustomerApi fake;
        // The id comes from the reference, not from the attempt's `order-1`, and its space is
        // encoded: `M 1` becomes `M%201`.
        fake.respondJson(QStringLiteral("GET"), kOrderRoute + QStringLiteral("M%201/status"), c.status,
                         c.body);
        auto qr = provider(fake.baseUrl());
        const PaymentProviderStatus status =
            settled(qr.getStatus(attempt(QStringLiteral("order-1"), startReference))).result();
        EXPECT_EQ(status,
                  (PaymentProviderStatus{c.kind, c.reference ? std::optional(statusReference) : std::nullopt,
                                         c.failureReason}));
        ASSERT_EQ(fake.requests().size(), 1u);
        // A GET has no body here, so the device id travels in the query string.
        EXPECT_EQ(fake.requests()[0].query, QStringLiteral("deviceId=kassa%201"));
        EXPECT_EQ(fake.requests()[0].header(QStringLiteral("x-customer-actor-id")),
                  QStringLiteral("pos-device"));
    }
}

TEST_F(MultisafepayQrPaymentProviderTest, CancelPostsTheOrderCancel) {
    struct Case {
        std::optional<QString> reference;
        QString path;
    };
    // Without a reference the id derives from the order id. With one, `merchantOrderId` alone is
    // enough, and its slash must be encoded (`M/2` to `M%2F2`) or it would split the path into an
    // extra segment.
    const std::vector<Case> cases = {
        {std::nullopt, kOrderRoute + QStringLiteral("order-1/cancel")},
        {QStringLiteral(R"({"merchantOrderId":"M/2"})"), kOrderRoute + QStringLiteral("M%2F2/cancel")},
    };
    for (const Case& c : cases) {
        FakeCustomerApi fake;
        auto qr = provider(fake.baseUrl());
        // No answer is registered on the fake, so only the outgoing request is examined; an
        // exception from cancel would still fail the test here.
        settled(qr.cancelPayment(attempt(QStringLiteral("order-1"), c.reference))).waitForFinished();
        ASSERT_EQ(fake.requests().size(), 1u);
        EXPECT_EQ(fake.requests()[0].method, QStringLiteral("POST"));
        EXPECT_EQ(fake.requests()[0].target, c.path);
        EXPECT_EQ(fake.requests()[0].body, QByteArray(R"({"deviceId":"kassa 1"})"));
    }
}

} // namespace multisafepay_qr_payment_provider_test
