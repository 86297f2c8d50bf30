/*
 * Runs the Viva payment provider against a fake HTTP server and a temporary database, checking
 * which requests it sends and how it turns answers into start and status results. The fixture
 * stores a terminal id in the database and builds providers that share one network manager. Each
 * test programs an answer or picks an unusable base address, calls the provider, and passes the
 * returned future through settled() before reading it. References and request bodies are compared
 * as exact text, so the key order and spacing of the JSON are part of what is checked.
 */
#include "services/payments/viva_cloud_payment_provider.h"

#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "support/fake_customer_api.h"
#include "support/loopback_wait.h"
#include "support/temp_database.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QTimer>

#include <gtest/gtest.h>

using namespace venquil;

namespace viva_cloud_payment_provider_test {

using venquil::testing::closedLoopbackUrl;
using venquil::testing::FakeCustomerApi;
using venquil::testing::settled;
using venquil::testing::TempAppDatabase;

namespace {

const QString kLocation = QStringLiteral("loc-7");
const QString kAttemptId = QStringLiteral("attempt-0001");
const QString kSaleRoute = QStringLiteral("/customer/v1/integrations/viva/sale");
// Ends in the value of kAttemptId, because the attempt id serves as the session id when no usable
// reference is stored. The JSON texts below repeat that id literally, so all of them have to
// change together.
const QString kSessionRoute = QStringLiteral("/customer/v1/integrations/viva/sessions/attempt-0001");

PosDeviceIdentity identity() {
    // The space in the device id is useful: it stays a plain space in the JSON body of a sale but
    // has to appear as %20 in the query of status and cancel requests.
    return {QStringLiteral("tenant-3"), kLocation, QStringLiteral("kassa 1")};
}

// Without an argument the attempt has no external reference, as before a first start; the status
// and cancel tests pass one in to steer which session is addressed.
PaymentAttemptEntry attempt(std::optional<QString> reference = std::nullopt) {
    PaymentAttemptEntry a;
    a.id = kAttemptId;
    a.orderId = QStringLiteral("order-1");
    a.amountCents = 1250;
    a.currency = QStringLiteral("EUR");
    a.provider = QStringLiteral("viva");
    a.idempotencyKey = QStringLiteral("idem-1");
    a.externalReference = std::move(reference);
    return a;
}

// Expected reference after a start whose outcome still has to be looked up. It is the same text
// for a 2xx answer as for an uncertain failure, so "startOutcome" reads "uncertain" even when the
// start status is started.
QString pendingReference(const QString& terminalId = QStringLiteral("T-1")) {
    return QStringLiteral(R"({"provider":"viva","sessionId":"attempt-0001","terminalId":"%1",)"
                          R"("startOutcome":"uncertain"})")
        .arg(terminalId);
}

class VivaCloudPaymentProviderTest : public ::testing::Test {
protected:
    // Gives each test a usable terminal, so only the tests about the terminal id itself need to
    // call setTerminal again.
    void SetUp() override { setTerminal(QStringLiteral("T-1")); }

    // Replaces the stored terminal id. Passing nullopt is also a write: it has to clear the T-1
    // left by SetUp, otherwise the rows without a terminal would still find one. The row is stored
    // under the same location that identity() reports.
    void setTerminal(std::optional<QString> terminalId) {
        db.run([terminalId](AppDatabase& d) {
            PinColumnWrites pin;
            pin.vivaTerminalId = ColumnWrite<QString>::store(terminalId);
            LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
                kLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
                VenquilPosProductTileVisualMode::colorOnly, pin);
        });
    }

    // Takes the base address as an optional so that tests can leave it out, leave it blank or
    // point it at a closed port. The provider works with the fixture's database and network
    // manager, and a provider local to a test is destroyed before either of them.
    VivaCloudPaymentProvider provider(std::optional<QString> baseUrl) {
        return VivaCloudPaymentProvider(db.database(), identity(), std::move(baseUrl), network);
    }
    VivaCloudPaymentProvider provider() { return provider(api.baseUrl()); }

    TempAppDatabase db;
    QNetworkAccessManager network;
    FakeCustomerApi api;
};

} // namespace

TEST_F(VivaCloudPaymentProviderTest, StartWithoutTerminalOrBaseAddressFailsWithoutSending) {
    struct Case {
        std::optional<QString> terminalId;
        std::optional<QString> baseUrl;
        QString errorCode;
    };
    // Blank text counts as missing for both settings. The third row lacks both and still expects
    // provider.declined, which fixes the order of the checks: terminal first, base address second.
    const std::vector<Case> cases = {
        {std::nullopt, api.baseUrl(), QStringLiteral("provider.declined")},
        {QStringLiteral("   "), api.baseUrl(), QStringLiteral("provider.declined")},
        {std::nullopt, std::nullopt, QStringLiteral("provider.declined")},
        {QStringLiteral("T-1"), std::nullopt, QStringLiteral("provider.unreachable")},
        {QStringLiteral("T-1"), QStringLiteral("  "), QStringLiteral("provider.unreachable")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminalId.value_or(QStringLiteral("<none>")).toStdString());
        setTerminal(c.terminalId);
        auto viva = provider(c.baseUrl);
        const PaymentProviderResult result = settled(viva.startPayment(attempt())).result();
        EXPECT_EQ(result, (PaymentProviderResult{PaymentProviderStartStatus::immediate_failure, std::nullopt,
                                                 c.errorCode}));
    }
    // The first two rows had a reachable address, so an empty request list proves that the missing
    // terminal stopped the sale before anything was sent.
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(VivaCloudPaymentProviderTest, StartSendsTheSaleWithTheCustomerApiHeaders) {
    // The padding must be gone from the request: the body below expects "T-1" without spaces.
    setTerminal(QStringLiteral("  T-1  "));
    api.respondJson(QStringLiteral("POST"), kSaleRoute, 200, R"({"data":{}})");
    auto viva = provider();
    settled(viva.startPayment(attempt())).waitForFinished();

    // Stops the test here if nothing arrived, since the next line reads the first element.
    ASSERT_EQ(api.requests().size(), 1u);
    const auto& request = api.requests()[0];
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(request.target, kSaleRoute);
    // Compared byte for byte, so reordering keys or adding whitespace in the provider breaks this
    // even though the JSON would mean the same.
    EXPECT_EQ(request.body,
              QByteArray(R"({"deviceId":"kassa 1","terminalId":"T-1","sessionId":"attempt-0001",)"
                         R"("amountCents":1250,"currency":"EUR","description":"Venquil pinbetaling"})"));
    EXPECT_EQ(request.header(QStringLiteral("accept")), QStringLiteral("application/json"));
    EXPECT_EQ(request.header(QStringLiteral("content-type")),
              QStringLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(request.header(QStringLiteral("x-tenant-id")), QStringLiteral("tenant-3"));
    EXPECT_EQ(request.header(QStringLiteral("x-location-id")), kLocation);
    EXPECT_EQ(request.header(QStringLiteral("x-customer-actor-id")), QStringLiteral("pos-device"));
    // The device id travels in the body of the sale, not in a header, and no authorization header
    // is sent.
    EXPECT_FALSE(request.headers.contains(QStringLiteral("authorization")));
    EXPECT_FALSE(request.headers.contains(QStringLiteral("x-device-id")));
}

TEST_F(VivaCloudPaymentProviderTest, StartMapsTheAnswerStatus) {
    struct Case {
        int status;
        QByteArray body;
        PaymentProviderStartStatus startStatus;
        std::optional<QString> errorCode;
        bool pendingReference;
    };
    using S = PaymentProviderStartStatus;
    // The pending reference is kept wherever the sale may have gone through: on 2xx and on 500 and
    // 503. The 501, 404, 409 and 422 answers return no reference. Error texts use the trimmed
    // body, so 500 with " boom " gives "provider.uncertain:500 boom", and an empty body becomes
    // "(empty body)". Only the 422 row leaves the status code out of its text.
    const std::vector<Case> cases = {
        // Any 2xx starts, whatever the body says: the outcome follows from the session status.
        {200, R"({"data":{"success":false}})", S::started, std::nullopt, true},
        {201, "not json", S::started, std::nullopt, true},
        {204, "", S::started, std::nullopt, true},
        {501, "not here", S::immediate_failure, QStringLiteral("provider.unreachable:501 not here"), false},
        {422, R"({"error":"amount"})", S::immediate_failure,
         QStringLiteral(R"(provider.rejected:{"error":"amount"})"), false},
        {500, " boom ", S::immediate_failure, QStringLiteral("provider.uncertain:500 boom"), true},
        {503, "", S::immediate_failure, QStringLiteral("provider.uncertain:503 (empty body)"), true},
        {404, "", S::immediate_failure, QStringLiteral("provider.unreachable:404 (empty body)"), false},
        {409, "busy", S::immediate_failure, QStringLiteral("provider.unreachable:409 busy"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A new server per row keeps the answer and requests of one row out of the next.
        FakeCustomerApi fake;
        fake.respondJson(QStringLiteral("POST"), kSaleRoute, c.status, c.body);
        auto viva = provider(fake.baseUrl());
        const PaymentProviderResult result = settled(viva.startPayment(attempt())).result();
        EXPECT_EQ(result.status, c.startStatus);
        EXPECT_EQ(result.errorCode, c.errorCode);
        EXPECT_EQ(result.externalReference,
                  c.pendingReference ? std::optional(pendingReference()) : std::nullopt);
    }
}

// With no answer at all the sale may or may not have been received, so the start fails but keeps
// the reference that lets the session be queried later.
TEST_F(VivaCloudPaymentProviderTest, StartWithoutAnAnswerIsUncertainAndKeepsThePendingReference) {
    auto viva = provider(closedLoopbackUrl());
    const PaymentProviderResult result = settled(viva.startPayment(attempt())).result();
    EXPECT_EQ(result.status, PaymentProviderStartStatus::immediate_failure);
    ASSERT_TRUE(result.errorCode);
    EXPECT_TRUE(result.errorCode->startsWith(QStringLiteral("provider.uncertain:")));
    // The text after the prefix is not fixed here; the test only requires that there is some.
    EXPECT_GT(result.errorCode->size(), QStringLiteral("provider.uncertain:").size());
    EXPECT_EQ(result.externalReference, pendingReference());
}

TEST_F(VivaCloudPaymentProviderTest, StatusMapsTheSessionAnswer) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        PaymentProviderStatusKind kind;
        std::optional<QString> reference;
        std::optional<QString> failureReason;
    };
    using K = PaymentProviderStatusKind;
    // Reference expected for declined payments. The attempt goes in with a terminal id and start
    // outcome in its reference, and both are gone from the result.
    const QString bare = QStringLiteral(R"({"provider":"viva","sessionId":"attempt-0001"})");
    // The status code is weighed before the body: 202 is in progress and 404 unknown even when the
    // body says success is true. On 200 only a JSON boolean decides, so "true" as text or null
    // stays unknown. A paid reference is built from the answer: T-9 replaces the T-1 of the
    // pending reference, a null terminalId is dropped rather than filled from it, and the number
    // 4711 stays unquoted.
    const std::vector<Case> cases = {
        {"202 is still running, whatever the body", 202, R"({"data":{"success":true}})", K::in_progress,
         std::nullopt, std::nullopt},
        {"paid, reference keys in their own order", 200,
         R"({"data":{"panEntryMode":"contactless","terminalId":"T-9","success":true,"verificationMethod":"PIN",)"
         R"("transactionId":"tx-1","eventId":null}})",
         K::completed,
         QStringLiteral(R"({"provider":"viva","sessionId":"attempt-0001","transactionId":"tx-1",)"
                        R"("terminalId":"T-9","verificationMethod":"PIN","panEntryMode":"contactless"})"),
         std::nullopt},
        {"paid, null fields left out, numbers as returned", 200,
         R"({"data":{"success":true,"transactionId":4711,"terminalId":null,"verificationMethod":null}})",
         K::completed,
         QStringLiteral(R"({"provider":"viva","sessionId":"attempt-0001","transactionId":4711})"),
         std::nullopt},
        {"declined with an event id", 200, R"({"data":{"success":false,"eventId":"E-17"}})", K::failed, bare,
         QStringLiteral("provider.declined:E-17")},
        {"declined with a numeric event id", 200, R"({"data":{"success":false,"eventId":1003}})", K::failed,
         bare, QStringLiteral("provider.declined:1003")},
        {"declined without an event id", 200, R"({"data":{"success":false}})", K::failed, bare,
         QStringLiteral("provider.declined:unknown")},
        {"success as text", 200, R"({"data":{"success":"true","transactionId":"tx-1"}})", K::unknown,
         std::nullopt, std::nullopt},
        {"success null", 200, R"({"data":{"success":null}})", K::unknown, std::nullopt, std::nullopt},
        {"no success yet", 200, R"({"data":{}})", K::unknown, std::nullopt, std::nullopt},
        {"no data object", 200, R"({"data":[1]})", K::unknown, std::nullopt, std::nullopt},
        {"not found", 404, R"({"data":{"success":true}})", K::unknown, std::nullopt, std::nullopt},
        {"server error", 500, "", K::unknown, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCustomerApi fake;
        fake.respondJson(QStringLiteral("GET"), kSessionRoute, c.status, c.body);
        auto viva = provider(fake.baseUrl());
        const PaymentProviderStatus status = settled(viva.getStatus(attempt(pendingReference()))).result();
        EXPECT_EQ(status, (PaymentProviderStatus{c.kind, c.reference, c.failureReason}));
    }
}

// An unreadable 200 answer is reported as an exception in the future, unlike a 500 with an empty
// body, which yields an unknown status.
TEST_F(VivaCloudPaymentProviderTest, StatusWithABodyThatIsNotJsonFails) {
    api.respondJson(QStringLiteral("GET"), kSessionRoute, 200, "<html>");
    auto viva = provider();
    auto future = settled(viva.getStatus(attempt()));
    ASSERT_TRUE(future.isFinished());
    // waitForFinished rethrows an exception stored in the future, which is how the failure becomes
    // visible here.
    EXPECT_ANY_THROW(future.waitForFinished());
}

TEST_F(VivaCloudPaymentProviderTest, StatusWithoutBaseAddressOrAnswerIsUnknown) {
    for (const std::optional<QString>& baseUrl :
         {std::optional<QString>(), std::optional(closedLoopbackUrl())}) {
        auto viva = provider(baseUrl);
        // A default-constructed status carries neither reference nor failure reason, so connection
        // trouble leaves no trace in the result.
        EXPECT_EQ(settled(viva.getStatus(attempt())).result(), PaymentProviderStatus{});
    }
}

TEST_F(VivaCloudPaymentProviderTest, StatusAndCancelAddressTheReferencedSession) {
    struct Case {
        std::optional<QString> reference;
        QString sessionPath;
    };
    // A missing, unparsable or blank session id falls back to the attempt id. In the last row "
    // other/1 2 " is trimmed to "other/1 2" and then encoded as a single path segment,
    // "other%2F1%202"; an unencoded slash would address a different route.
    const std::vector<Case> cases = {
        {std::nullopt, kSessionRoute},
        {QStringLiteral("not json"), kSessionRoute},
        {QStringLiteral(R"({"provider":"viva","sessionId":"   "})"), kSessionRoute},
        {QStringLiteral(R"({"provider":"viva","sessionId":" other/1 2 "})"),
         QStringLiteral("/customer/v1/integrations/viva/sessions/other%2F1%202")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.value_or(QStringLiteral("<none>")).toStdString());
        // No answer is programmed, because only the recorded requests matter here.
        FakeCustomerApi fake;
        auto viva = provider(fake.baseUrl());
        settled(viva.getStatus(attempt(c.reference))).waitForFinished();
        settled(viva.cancelPayment(attempt(c.reference))).waitForFinished();
        // Each call is settled before the next one starts, so the status request is at index 0 and
        // the cancel request at index 1.
        ASSERT_EQ(fake.requests().size(), 2u);
        for (const auto& request : fake.requests()) {
            EXPECT_EQ(request.path, c.sessionPath);
            EXPECT_EQ(request.query, QStringLiteral("deviceId=kassa%201"));
            EXPECT_EQ(request.header(QStringLiteral("x-customer-actor-id")), QStringLiteral("pos-device"));
            EXPECT_TRUE(request.body.isEmpty());
        }
        EXPECT_EQ(fake.requests()[0].method, QStringLiteral("GET"));
        EXPECT_EQ(fake.requests()[1].method, QStringLiteral("DELETE"));
    }
}

// Cancelling completes without an exception both when there is no base address to send to and when
// the connection is refused, so callers cannot read from the future whether the session was
// reached.
TEST_F(VivaCloudPaymentProviderTest, CancelNeverFails) {
    for (const std::optional<QString>& baseUrl :
         {std::optional<QString>(), std::optional(closedLoopbackUrl())}) {
        auto viva = provider(baseUrl);
        auto future = settled(viva.cancelPayment(attempt()));
        ASSERT_TRUE(future.isFinished());
        EXPECT_NO_THROW(future.waitForFinished());
    }
}

} // namespace viva_cloud_payment_provider_test
