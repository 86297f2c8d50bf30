/*
 * Checks MultisafepayCloudPaymentProvider against a fake customer API and, for live status, a fake
 * event stream. A start sends the payment and returns a JSON reference; status, cancel, refund and
 * the event wait then work with the merchant order id, which is either stored in that reference or
 * computed from the attempt. Expected values are whole results or whole JSON texts, so extra
 * fields and a changed key order fail as well. The fixtures keep the terminal setting in a
 * temporary database and share one network manager among the providers.
 */
#include "services/payments/multisafepay_cloud_payment_provider.h"

#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "support/fake_customer_api.h"
#include "support/fake_event_stream.h"
#include "support/loopback_wait.h"
#include "support/temp_database.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace venquil;

namespace multisafepay_cloud_payment_provider_test {

using namespace std::chrono_literals;
using venquil::testing::CannedResponse;
using venquil::testing::closedLoopbackPort;
using venquil::testing::FakeCustomerApi;
using venquil::testing::FakeEventStream;
using venquil::testing::FakeEventStreamScript;
using venquil::testing::RecordedRequest;
using venquil::testing::TempAppDatabase;

namespace {

// The first eight characters, a1b2c3d4, return as the suffix of the merchant order id below.
const QString kAttemptId = QStringLiteral("a1b2c3d4-e5f6-4711-8899-aabbccddeeff");
const QString kMerchantOrderId = QStringLiteral("order-1-a1b2c3d4");
const QString kStartPath = QStringLiteral("/customer/v1/integrations/multisafepay/pos-orders");
const QString kOrderPath = QStringLiteral("/customer/v1/integrations/multisafepay/orders/");
const QString kDiagPath = QStringLiteral("/customer/v1/integrations/multisafepay/events-diag");

// Without a reference the provider has to compute the merchant order id; with one it can read the
// stored id.
PaymentAttemptEntry attempt(std::optional<QString> reference = std::nullopt) {
    PaymentAttemptEntry entry;
    entry.id = kAttemptId;
    entry.orderId = QStringLiteral("order-1");
    entry.amountCents = 1250;
    entry.currency = QStringLiteral("EUR");
    entry.method = QStringLiteral("card");
    entry.provider = QStringLiteral("multisafepay");
    entry.status = QStringLiteral("in_progress");
    entry.idempotencyKey = QStringLiteral("key-1");
    entry.externalReference = std::move(reference);
    return entry;
}

// Waits for a provider's answer; a future that carries an exception rethrows it.
template <typename T> QCoro::Task<T> awaitFuture(QFuture<T> future) {
    // Waiting on a void view of the same future leaves the result and a stored exception in the
    // original, where the lines below fetch them.
    QFuture<void> settled(future);
    co_await settled;
    // A void future has no result to return, so waitForFinished() is there to rethrow a stored
    // exception; result() does the same for the other types.
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        co_return future.result();
}

// QCoro::waitFor turns an event loop until the task ends, so network answers can come in while the
// test stands still here.
template <typename T> T awaited(QFuture<T> future) {
    auto task = awaitFuture(std::move(future));
    return QCoro::waitFor(task);
}

// Whether a refund raised the transport error (caught inside the coroutine, so the wait itself ends
// normally).
QCoro::Task<bool> refundRaisesTransportError(MultisafepayCloudPaymentProvider& msp) {
    bool raised = false;
    try {
        auto refunding = msp.startRefund(750, QString(), QStringLiteral("m-1"));
        co_await refunding;
    } catch (const CustomerApiTransportError&) {
        // Just this type counts as the expected failure; another exception passes through to the
        // waiting test.
        raised = true;
    }
    co_return raised;
}

// Builds a start that failed at once. The reference stays empty unless the payment may exist after
// all.
PaymentProviderResult failure(QString code, std::optional<QString> reference = std::nullopt) {
    return {PaymentProviderStartStatus::immediate_failure, std::move(reference), std::move(code)};
}

// Reference kept when the outcome of a start is not known. It carries the merchant order id, so
// the payment can still be looked up, and startOutcome marks it as uncertain; there is no
// transaction id yet.
const QString kPendingReference =
    QStringLiteral(R"({"provider":"multisafepay","merchantOrderId":"order-1-a1b2c3d4",)"
                   R"("terminalId":"T-1","startOutcome":"uncertain"})");

// Gives each test its own database, API server and network manager. Providers are made by the
// tests themselves, so the terminal can be changed before one is built.
class MultisafepayCloudPaymentProviderTest : public ::testing::Test {
protected:
    // The spaces are deliberate: each expected "T-1" in the tests also shows that the terminal id
    // is trimmed.
    void SetUp() override { pinTerminal(QStringLiteral(" T-1 ")); }
    // A report sent without waiting (the event-stream diagnostic) gets its answer before the manager goes:
    // a reply deleted with its manager never finishes, and its request would be left hanging.
    void TearDown() override {
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return network.findChildren<QNetworkReply*>().isEmpty(); }, 5000));
    }

    // Stores the terminal id for the location of identity, which is where the provider looks it
    // up. An empty optional stands for a device without a terminal.
    void pinTerminal(std::optional<QString> terminalId) {
        db.run([terminalId](AppDatabase& d) {
            PinColumnWrites pin;
            pin.mspTerminalId = ColumnWrite<QString>::store(terminalId);
            LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
                identity.locationId, VenquilPosProductScreenCategoryMode::omzetgroepen,
                VenquilPosProductTileVisualMode::colorOnly, pin);
        });
    }

    // An empty base address means the cloud is not set up. Shorter time-outs can be passed in, so
    // the tests for missing answers need not wait for the defaults.
    std::unique_ptr<MultisafepayCloudPaymentProvider> provider(std::optional<QString> baseUrl,
                                                               MultisafepayCloudTimeouts timeouts = {}) {
        return std::make_unique<MultisafepayCloudPaymentProvider>(db.database(), identity, std::move(baseUrl),
                                                                  network, timeouts);
    }
    std::unique_ptr<MultisafepayCloudPaymentProvider> provider() { return provider(api.baseUrl()); }

    // Static, so the lambda in pinTerminal can use it without capturing the fixture.
    static inline const PosDeviceIdentity identity{QStringLiteral("tenant-1"), QStringLiteral("loc-1"),
                                                   QStringLiteral("kassa 1")};
    TempAppDatabase db;
    FakeCustomerApi api;
    // Declared last and so destroyed first, while the fake server is still there. Providers hold
    // on to this manager and must be gone before it, which they are as locals of a test.
    QNetworkAccessManager network;
};

// The two absent headers are part of the contract checked here: no authorization is sent, and the
// device id travels in the body or the query instead.
void expectCustomerApiHeaders(const RecordedRequest& request) {
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.header("x-tenant-id"), "tenant-1");
    EXPECT_EQ(request.header("x-location-id"), "loc-1");
    EXPECT_EQ(request.header("x-customer-actor-id"), "pos-device");
    EXPECT_FALSE(request.headers.contains("authorization"));
    EXPECT_FALSE(request.headers.contains("x-device-id"));
}

} // namespace

TEST(MultisafepayMerchantOrderIdTest, Cases) {
    const QString longOrder = QString(60, QLatin1Char('o'));
    // The id is at most 50 characters, and the order id gives way to the suffix: 41 characters + a
    // hyphen + 8 from the attempt id = 50. Hyphens are removed from the attempt id first, so
    // "ab-c" gives "abc", and "----" gives no suffix at all, which leaves all 50 characters to the
    // order id. Without an order id the trimmed idempotency key takes its place.
    const struct {
        const char* name;
        std::optional<QString> orderId;
        QString idempotencyKey;
        QString attemptId;
        QString expected;
    } cases[] = {
        {"order id and attempt id", "order-1", "key-1", kAttemptId, kMerchantOrderId},
        {"60-character order id", longOrder, "key-1", kAttemptId, longOrder.left(41) + "-a1b2c3d4"},
        {"attempt id of hyphens only", longOrder, "key-1", "----", longOrder.left(50)},
        {"short attempt id", " order-1 ", "key-1", "ab-c", "order-1-abc"},
        {"no order id: the idempotency key", std::nullopt, "  key-1 ", kAttemptId, "key-1-a1b2c3d4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentAttemptEntry entry = attempt();
        entry.orderId = c.orderId;
        entry.idempotencyKey = c.idempotencyKey;
        entry.id = c.attemptId;
        const QString id = MultisafepayCloudPaymentProvider::merchantOrderIdFor(entry);
        EXPECT_EQ(id, c.expected);
        EXPECT_LE(id.size(), 50);
    }
}

TEST_F(MultisafepayCloudPaymentProviderTest, StartWithoutTerminalSendsNothing) {
    for (const std::optional<QString>& terminal : {std::optional<QString>(), std::optional<QString>("   ")}) {
        pinTerminal(terminal);
        // A missing terminal is reported as declined, and neither case may reach the server, which
        // the check after the loop confirms.
        EXPECT_EQ(awaited(provider()->startPayment(attempt())), failure("provider.declined"));
    }
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(MultisafepayCloudPaymentProviderTest, WithoutBaseAddress) {
    for (const std::optional<QString>& base : {std::optional<QString>(), std::optional<QString>("  ")}) {
        // With a missing or blank address the calls still answer normally: start and refund report
        // provider.unreachable, status is unknown and cancel simply ends. None of them throws.
        auto msp = provider(base);
        EXPECT_EQ(awaited(msp->startPayment(attempt())), failure("provider.unreachable"));
        EXPECT_EQ(awaited(msp->getStatus(attempt())).kind, PaymentProviderStatusKind::unknown);
        awaited(msp->cancelPayment(attempt()));
        auto refunding = msp->startRefund(500, QStringLiteral("Retour bon 7"), QStringLiteral("m-1"));
        EXPECT_EQ(QCoro::waitFor(refunding),
                  (MspRefundResult{std::nullopt, "provider.unreachable", std::nullopt}));
    }
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(MultisafepayCloudPaymentProviderTest, StartRequest) {
    // The empty data object is enough here, as the test looks at the request and leaves the result
    // aside.
    api.respondJson("POST", kStartPath, 200, R"({"data":{}})");
    awaited(provider()->startPayment(attempt()));
    ASSERT_EQ(api.requests().size(), 1u);
    const RecordedRequest& request = api.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, kStartPath);
    expectCustomerApiHeaders(request);
    // The cloud receives the merchant order id as orderId, not the bare order id of the attempt.
    // The amount stays in cents.
    EXPECT_EQ(request.body, R"({"deviceId":"kassa 1","terminalId":"T-1","orderId":"order-1-a1b2c3d4",)"
                            R"("amountCents":1250,"currency":"EUR","description":"Venquil pinbetaling"})");
}

TEST_F(MultisafepayCloudPaymentProviderTest, StartAnswers) {
    const QByteArray longBody(130, 'x');
    // The HTTP status decides whether the payment might exist. With 500 and 503 it might, so these
    // are uncertain and keep the pending reference; 404, 422 and 501 are plain failures without
    // one. The body is trimmed and added to the code, cut after 120 characters with an ellipsis:
    // 130 x's become 120. In a success, text values are trimmed, and a blank token, blank address
    // or null transaction id is left out, while a missing multisafepay object is written as null.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        PaymentProviderResult expected;
    } cases[] = {
        {"501", 501, " not built ", failure("provider.unreachable:501 not built")},
        {"422 with a long body", 422, longBody, failure("provider.rejected:" + QString(120, 'x') + "…")},
        {"503", 503, "", failure("provider.uncertain:503 (empty body)", kPendingReference)},
        {"500", 500, "boom", failure("provider.uncertain:500 boom", kPendingReference)},
        {"404", 404, "", failure("provider.unreachable:404 (empty body)")},
        {"2xx without data", 201, R"({"data":"x"})", failure("provider.unknown_state")},
        {"2xx with everything",
         200,
         R"({"data":{"multisafepay":{"order_id":"m-1"},"eventsStreamUrl":" https://events.example/s ",)"
         R"("eventsToken":" tok ","transactionId":987,"extra":1}})",
         {PaymentProviderStartStatus::started,
          R"({"provider":"multisafepay","merchantOrderId":"order-1-a1b2c3d4","terminalId":"T-1",)"
          R"("transactionId":987,"eventsToken":"tok","eventsStreamUrl":"https://events.example/s",)"
          R"("multisafepay":{"order_id":"m-1"}})",
          std::nullopt}},
        {"2xx with a blank token and no multisafepay object",
         200,
         R"({"data":{"transactionId":null,"eventsToken":"   ","eventsStreamUrl":""}})",
         {PaymentProviderStartStatus::started,
          R"({"provider":"multisafepay","merchantOrderId":"order-1-a1b2c3d4","terminalId":"T-1",)"
          R"("multisafepay":null})",
          std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own server, so the answer set for this path cannot carry over from the
        // previous case.
        FakeCustomerApi cloud;
        cloud.respondJson("POST", kStartPath, c.status, c.body);
        auto msp = provider(cloud.baseUrl());
        EXPECT_EQ(awaited(msp->startPayment(attempt())), c.expected);
    }
}

TEST_F(MultisafepayCloudPaymentProviderTest, StartWithoutAnswerIsUncertain) {
    api.respond("POST", kStartPath, CannedResponse{200, {}, "application/json", true});
    MultisafepayCloudTimeouts fast;
    // Short enough to run into the time-out quickly; the closed port fails on connecting and does
    // not need it.
    fast.startMs = 300;
    const struct {
        const char* name;
        QString baseUrl;
    } cases[] = {
        {"closed port", QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort())},
        {"no answer in time", api.baseUrl()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentProviderResult result = awaited(provider(c.baseUrl, fast)->startPayment(attempt()));
        EXPECT_EQ(result.status, PaymentProviderStartStatus::immediate_failure);
        // No answer does not prove that nothing was started, so even a refused connection keeps
        // the reference for a later check.
        EXPECT_EQ(result.externalReference, kPendingReference);
        ASSERT_TRUE(result.errorCode.has_value());
        // The rest of the code is the text of the network error and can differ by system, so just
        // the prefix is fixed. The text must be present and stay on one line.
        EXPECT_TRUE(result.errorCode->startsWith("provider.uncertain:"));
        EXPECT_GT(result.errorCode->size(), QString("provider.uncertain:").size());
        EXPECT_FALSE(result.errorCode->contains('\n'));
    }
}

TEST_F(MultisafepayCloudPaymentProviderTest, StartWithABodyThatIsNoJsonFails) {
    api.respondJson("POST", kStartPath, 200, "<html>");
    auto msp = provider();
    auto future = msp->startPayment(attempt());
    // The future is polled first, so a start that never finishes fails after 5 s and the exception
    // is taken from a finished future.
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 5000));
    // A success status with a body that is no JSON raises an exception, unlike valid JSON without
    // a data object, which gives provider.unknown_state.
    EXPECT_ANY_THROW(future.waitForFinished());
}

TEST_F(MultisafepayCloudPaymentProviderTest, StatusAnswers) {
    // Rebuilt from the answer and the computed id. There is no terminalId, because the attempt in
    // these cases has no stored reference to take it from.
    const QString referenceOf =
        QStringLiteral(R"({"provider":"multisafepay","merchantOrderId":"order-1-a1b2c3d4",)"
                       R"("transactionId":"tx-1","multisafepay":{"status":"x"}})");
    const auto status = [](PaymentProviderStatusKind kind, std::optional<QString> reference = std::nullopt,
                           std::optional<QString> reason = std::nullopt) {
        return PaymentProviderStatus{kind, std::move(reference), std::move(reason)};
    };
    // Takes the status as raw JSON with its quotes, so a case can put spaces inside the text.
    const auto body = [](const char* statusJson) {
        return QByteArray(R"({"data":{"status":)") + statusJson +
               R"(,"transactionId":"tx-1","multisafepay":{"status":"x"}}})";
    };
    // Declined is not final here: it reads as unknown but still refreshes the reference. Expired,
    // void and canceled are final and share provider.declined; pending and initialized are in
    // progress. A blank or missing status gives unknown without a reference, and so does a 500,
    // even when its body says completed.
    const struct {
        const char* name;
        int httpStatus;
        QByteArray body;
        PaymentProviderStatus expected;
    } cases[] = {
        {"COMPLETED", 200, body(R"(" COMPLETED ")"),
         status(PaymentProviderStatusKind::completed, referenceOf)},
        {"DECLINED", 200, body(R"("DECLINED")"), status(PaymentProviderStatusKind::unknown, referenceOf)},
        {"Expired", 200, body(R"("Expired")"),
         status(PaymentProviderStatusKind::failed, referenceOf, "provider.declined")},
        {"void", 200, body(R"("void")"),
         status(PaymentProviderStatusKind::failed, referenceOf, "provider.declined")},
        {"canceled", 200, body(R"("canceled")"),
         status(PaymentProviderStatusKind::failed, referenceOf, "provider.declined")},
        {"pending", 200, body(R"("pending")"), status(PaymentProviderStatusKind::in_progress, referenceOf)},
        {"empty status", 200, body(R"("  ")"), status(PaymentProviderStatusKind::unknown)},
        {"no status", 200, R"({"data":{"transactionId":"tx-1"}})",
         status(PaymentProviderStatusKind::unknown)},
        {"no transaction id, no multisafepay object", 200, R"({"data":{"status":"initialized"}})",
         status(PaymentProviderStatusKind::in_progress,
                R"({"provider":"multisafepay","merchantOrderId":"order-1-a1b2c3d4","multisafepay":null})")},
        {"non-2xx", 500, body(R"("completed")"), status(PaymentProviderStatusKind::unknown)},
        {"no data object", 200, R"({"status":"completed"})", status(PaymentProviderStatusKind::unknown)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCustomerApi cloud;
        cloud.respondJson("GET", kOrderPath + kMerchantOrderId + "/status", c.httpStatus, c.body);
        auto msp = provider(cloud.baseUrl());
        EXPECT_EQ(awaited(msp->getStatus(attempt())), c.expected);
    }
}

TEST_F(MultisafepayCloudPaymentProviderTest, StatusRequestUsesTheStoredMerchantOrderId) {
    // The stored id " stored/id 1 " is trimmed and then encoded as a single path segment: the
    // slash becomes %2F and the space %20, followed by the 1. An unencoded slash would lead to
    // another path.
    api.respondJson("GET", kOrderPath + "stored%2Fid%201/status", 200, R"({"data":{"status":"completed"}})");
    const PaymentProviderStatus result = awaited(provider()->getStatus(
        attempt(QStringLiteral(R"({"provider":"multisafepay","merchantOrderId":" stored/id 1 "})"))));
    EXPECT_EQ(result.kind, PaymentProviderStatusKind::completed);
    // The new reference keeps the trimmed, unencoded id, so later calls find the same order.
    EXPECT_EQ(result.externalReference,
              R"({"provider":"multisafepay","merchantOrderId":"stored/id 1","multisafepay":null})");
    ASSERT_EQ(api.requests().size(), 1u);
    const RecordedRequest& request = api.requests().front();
    EXPECT_EQ(request.method, "GET");
    // A GET has no body for the device id, so it goes into the query, with its space encoded.
    EXPECT_EQ(request.query, "deviceId=kassa%201");
    expectCustomerApiHeaders(request);

    // An unreadable reference counts as none: the computed id is asked for.
    api.clearRequests();
    awaited(provider()->getStatus(attempt(QStringLiteral("{oops"))));
    ASSERT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(api.requests().front().path, kOrderPath + kMerchantOrderId + "/status");
}

TEST_F(MultisafepayCloudPaymentProviderTest, StatusWithoutAnswerIsUnknown) {
    MultisafepayCloudTimeouts fast;
    fast.statusMs = 300;
    api.respond("GET", kOrderPath + kMerchantOrderId + "/status",
                CannedResponse{200, {}, "application/json", true});
    // A refused connection and a time-out both read as unknown without an error code: a status
    // that cannot be fetched must not mark the payment as failed.
    for (const QString& base :
         {QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()), api.baseUrl()}) {
        SCOPED_TRACE(base.toStdString());
        EXPECT_EQ(awaited(provider(base, fast)->getStatus(attempt())),
                  (PaymentProviderStatus{PaymentProviderStatusKind::unknown, std::nullopt, std::nullopt}));
    }
}

TEST_F(MultisafepayCloudPaymentProviderTest, CancelSendsAndSwallowsErrors) {
    // An error status together with a broken body: cancel must not throw on either of them.
    api.respondJson("POST", kOrderPath + kMerchantOrderId + "/cancel", 500, "{broken");
    for (const QString& base :
         {api.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort())}) {
        SCOPED_TRACE(base.toStdString());
        EXPECT_NO_THROW(awaited(provider(base)->cancelPayment(attempt())));
    }
    // One request for two cancels, since the second provider points at a closed port.
    ASSERT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(api.requests().front().method, "POST");
    EXPECT_EQ(api.requests().front().body, R"({"deviceId":"kassa 1"})");
    expectCustomerApiHeaders(api.requests().front());
}

TEST_F(MultisafepayCloudPaymentProviderTest, RefundAnswers) {
    // Details are joined in a fixed order, info, code and HTTP status, and absent parts are
    // skipped. The text "null" counts as no info, and the upstream status may be a number or text:
    // 409 and "409" both give "HTTP 409". A 404 and a 501 have codes of their own and drop the
    // details. An accepted refund stays accepted when its id is blank or its body is no JSON; the
    // id is then empty.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        MspRefundResult expected;
    } cases[] = {
        {"accepted",
         201,
         R"({"data":{"refundTransactionId":" rf-1 "}})",
         {"rf-1", std::nullopt, std::nullopt}},
        {"accepted without an id", 200, R"({"data":{"refundTransactionId":"  "}})", {}},
        {"accepted with a body that is no JSON", 200, "ok", {}},
        {"unknown order",
         404,
         R"({"upstreamErrorInfo":"gone"})",
         {std::nullopt, "provider.order_not_found", std::nullopt}},
        {"refused with a null info",
         422,
         R"({"upstreamErrorInfo":"null","upstreamErrorCode":"R1","upstreamStatus":409})",
         {std::nullopt, "provider.refund_rejected", "code R1, HTTP 409"}},
        {"refused with every detail",
         422,
         R"({"upstreamErrorInfo":" Saldo te laag ","upstreamErrorCode":"R1","upstreamStatus":"409"})",
         {std::nullopt, "provider.refund_rejected", "Saldo te laag, code R1, HTTP 409"}},
        {"refused without details",
         422,
         "not json",
         {std::nullopt, "provider.refund_rejected", std::nullopt}},
        {"not built",
         501,
         R"({"upstreamErrorInfo":"x"})",
         {std::nullopt, "provider.unreachable", std::nullopt}},
        {"upstream failure",
         502,
         R"({"upstreamStatus":503,"upstreamErrorCode":null})",
         {std::nullopt, "provider.upstream_error", "HTTP 503"}},
        {"upstream failure without details",
         500,
         "{}",
         {std::nullopt, "provider.upstream_error", std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCustomerApi cloud;
        // The order id m/1 must arrive as one encoded path segment.
        cloud.respondJson("POST", kOrderPath + "m%2F1/refunds", c.status, c.body);
        auto msp = provider(cloud.baseUrl());
        auto refunding = msp->startRefund(-750, QStringLiteral("Retour bon 12"), QStringLiteral("m/1"));
        EXPECT_EQ(QCoro::waitFor(refunding), c.expected);
    }
}

TEST_F(MultisafepayCloudPaymentProviderTest, RefundRequest) {
    api.respondJson("POST", kOrderPath + "m-1/refunds", 200, R"({"data":{}})");
    auto msp = provider();
    // The second round passes no description, and the key is then left out of the body, not sent
    // as empty text.
    for (const QString& description : {QStringLiteral("Retour bon 12"), QString()}) {
        auto refunding = msp->startRefund(750, description, QStringLiteral("m-1"));
        QCoro::waitFor(refunding);
    }
    ASSERT_EQ(api.requests().size(), 2u);
    expectCustomerApiHeaders(api.requests()[0]);
    EXPECT_EQ(api.requests()[0].body,
              R"({"deviceId":"kassa 1","amountCents":750,"currency":"EUR","description":"Retour bon 12"})");
    EXPECT_EQ(api.requests()[1].body, R"({"deviceId":"kassa 1","amountCents":750,"currency":"EUR"})");

    auto unreachable = provider(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
    // A refund that cannot reach the server throws, whereas a start in the same situation returns
    // an uncertain result. Callers of startRefund have to handle both a result and an exception.
    auto failing = refundRaisesTransportError(*unreachable);
    EXPECT_TRUE(QCoro::waitFor(failing));
}

TEST(MultisafepayTerminalListMessagesTest, Banner) {
    const QString notice = QStringLiteral("Automatisch terminals laden is niet beschikbaar zonder Account "
                                          "API key. Gebruik de handmatig ingestelde TID.");
    // The notice appears just for the boolean false inside data. The text "false", a missing key,
    // a key outside data and a payload that is no object give no notice, so an unexpected answer
    // does not raise one.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases = {
        {R"({"data":{"terminalsAutoLoadAvailable":false}})", notice},
        {R"({"data":{"terminalsAutoLoadAvailable":true}})", std::nullopt},
        {R"({"data":{"terminalsAutoLoadAvailable":"false"}})", std::nullopt},
        {R"({"data":{}})", std::nullopt},
        {R"({"terminalsAutoLoadAvailable":false})", std::nullopt},
        {R"([false])", std::nullopt},
    };
    for (const auto& [payload, expected] : cases) {
        SCOPED_TRACE(payload);
        EXPECT_EQ(MultisafepayTerminalListMessages::bannerFromConfigPayload(Json::parse(payload)), expected);
    }
}

// Adds a fake event stream to the provider fixture. The API server stays in use, because reports
// about a failed stream are sent there.
class MultisafepayEventWaitTest : public MultisafepayCloudPaymentProviderTest {
protected:
    // Builds a reference like the one a successful start returns. Its merchant order id m-1
    // differs from the computed one, so the events match just when the stored id is used.
    QString reference(bool withStreamUrl = true) const {
        Json ref = Json::object();
        ref["provider"] = "multisafepay";
        ref["merchantOrderId"] = "m-1";
        ref["terminalId"] = "T-1";
        ref["eventsToken"] = "tok-1";
        if (withStreamUrl)
            ref["eventsStreamUrl"] = stream.url();
        ref["multisafepay"] = nullptr;
        return QString::fromStdString(ref.dump());
    }

    // The result is empty when the stream gave no final status; the caller then has to find the
    // status in another way.
    std::optional<PaymentProviderStatus> wait(MultisafepayCloudPaymentProvider& msp, const QString& ref,
                                              std::chrono::milliseconds overall = 3s) {
        auto waiting = msp.awaitStatusViaEvents(attempt(ref), overall);
        return QCoro::waitFor(waiting);
    }

    // Leaves out the transaction id, so these events hold no more than the order id and status
    // needed to settle a wait.
    static QByteArray event(const char* status) {
        return FakeEventStream::event(
            "session.order", QByteArray(R"({"order_id":"m-1","financial_status":")") + status + "\"}");
    }

    FakeEventStream stream;
};

TEST_F(MultisafepayEventWaitTest, SettlingEvents) {
    const QString ref = reference();
    const struct {
        const char* name;
        const char* status;
        PaymentProviderStatus expected;
    } cases[] = {
        {"completed", "completed", {PaymentProviderStatusKind::completed, ref, std::nullopt}},
        {"cancelled", "cancelled", {PaymentProviderStatusKind::failed, ref, "provider.declined"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declined comes first and must be passed over; otherwise both cases would end before the
        // status they are about.
        stream.setScript({{FakeEventStream::headers(), event("declined"), event(c.status)}});
        auto msp = provider();
        // The reference comes back unchanged, with the stream address and token still in it.
        EXPECT_EQ(wait(*msp, ref), c.expected);
    }
    ASSERT_EQ(stream.requests().size(), 2u);
    EXPECT_EQ(stream.requests().front().header("Authorization"), "tok-1");
    EXPECT_TRUE(api.requests().empty()); // nothing to report
}

TEST_F(MultisafepayEventWaitTest, NoStreamInTheReference) {
    // Without a stream address, or with a reference that cannot be read, there is nothing to
    // connect to.
    for (const QString& ref : {reference(false), QStringLiteral("not json"), QString()}) {
        auto msp = provider();
        auto waiting = msp->awaitStatusViaEvents(attempt(ref), 3s);
        // Ready before an event-loop turn, so the 3 s limit plays no part and the caller loses no
        // time.
        EXPECT_TRUE(waiting.isReady());
        EXPECT_EQ(QCoro::waitFor(waiting), std::nullopt);
    }
    EXPECT_EQ(stream.connectionCount(), 0);
}

TEST_F(MultisafepayEventWaitTest, RefusedStreamIsReported) {
    stream.setScript({{FakeEventStream::headers(401)}});
    api.respondJson("POST", kDiagPath, 204, "");
    auto msp = provider();
    EXPECT_EQ(wait(*msp, reference()), std::nullopt);
    // The report is sent without holding up the wait, so it may arrive after the result and is
    // polled for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !api.requests().empty(); }, 3000));
    ASSERT_EQ(api.requests().size(), 1u);
    const RecordedRequest& report = api.requests().front();
    EXPECT_EQ(report.method, "POST");
    EXPECT_EQ(report.path, kDiagPath);
    expectCustomerApiHeaders(report);
    EXPECT_EQ(report.body, R"({"reason":"http_401","merchantOrderId":"m-1","terminalId":"T-1"})");
    // The report names the order and terminal but must not carry the events token.
    EXPECT_FALSE(report.body.contains("tok-1"));
}

TEST_F(MultisafepayEventWaitTest, AbortEndsTheWaitQuietly) {
    stream.setScript({{FakeEventStream::headers()}});
    auto msp = provider();
    // Fires inside the wait below, while msp is still alive; the stream has sent just its headers,
    // so nothing else ends the wait that early.
    QTimer::singleShot(200, [&msp] { msp->abortEvents(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wait(*msp, reference(), 10s), std::nullopt);
    // Well below the 10 s limit, so the abort ended the wait and not the time-out.
    EXPECT_LT(clock.elapsed(), 5000);
    // Gives a report sent by mistake time to arrive, as reports go out without being waited for.
    QTest::qWait(100);
    EXPECT_TRUE(api.requests().empty());
}

} // namespace multisafepay_cloud_payment_provider_test
