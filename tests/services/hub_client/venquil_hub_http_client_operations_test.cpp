// The client's location context and its operations through the main register: the wire form of every call
// against a recording peer, the mapping of answers to results, and the real hub on loopback.

#include "services/network/hub_client/venquil_hub_http_client.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_location_context.h"
#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"

#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace venquil_hub_http_client_operations_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestReply;
using venquil::testing::HubTestServer;
using venquil::testing::RecordedRequest;
using venquil::testing::runToEnd;

// The fixed moment handed to fromJson as the fallback server time, and used as a report period
// bound. Being constant, it lets the checks compare times exactly.
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

// Builds a client with the fixed ids dev-1, loc-1 and tenant-1, which the wire checks expect back
// in headers and bodies. Unless the options carry a deviceSecret, the client has no secret to sign
// with.
VenquilHubHttpClient clientOf(const QString& baseUrl, VenquilHubHttpClientOptions options = {}) {
    return VenquilHubHttpClient(baseUrl, QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                QStringLiteral("tenant-1"), std::move(options));
}

// Builds a client for a device that the hub already knows, taking the location and tenant ids from
// the hub's own configuration so both sides agree. The secret is copied into the callback, so the
// client does not depend on the device record staying alive.
std::unique_ptr<VenquilHubHttpClient> pairedClient(HubTestServer& hub, const HubTestDevice& device) {
    VenquilHubHttpClientOptions options;
    options.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
    return std::make_unique<VenquilHubHttpClient>(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()),
                                                  device.id, hub.config().locationId, hub.config().tenantId,
                                                  options);
}

// Finds a local port with nothing listening on it, for the cases where the main register cannot be
// reached. Port 0 makes the system pick a free one; the number has to be read before close(),
// because a closed server reports port 0.
quint16 unusedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Returns the newest diagnostic message. With no messages it gives an empty string, so a prefix
// check fails normally instead of back() being called on an empty list.
QString lastNetLine() {
    const auto lines = PilotDiag::recent();
    return lines.empty() ? QString() : lines.back().message;
}

// --- the location context record ---

TEST(HubLocationContextTest, ReadsDefaultsAndRefusesOtherTypes) {
    // An empty object is a valid context: the ids stay empty, the protocol version falls back to
    // 1.0.0, the capabilities to an empty object and the server time to the moment passed in.
    const auto empty = HubLocationContext::fromJson(Json::object(), kNow);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->tenantId.isEmpty());
    EXPECT_TRUE(empty->hubDeviceId.isEmpty());
    EXPECT_EQ(empty->protocolVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(empty->runtimeCapabilities, Json::object());
    EXPECT_EQ(empty->serverTime, kNow);
    EXPECT_FALSE(empty->printRouting.has_value());

    // A time that is a string but cannot be read falls back to the given moment, and a null
    // printRouting counts as absent. Neither refuses the record, unlike the wrong JSON types
    // further down.
    const auto unreadableTime =
        HubLocationContext::fromJson(Json{{"serverTime", "gisteren"}, {"printRouting", nullptr}}, kNow);
    ASSERT_TRUE(unreadableTime);
    EXPECT_EQ(unreadableTime->serverTime, kNow);
    EXPECT_FALSE(unreadableTime->printRouting.has_value());

    // 13:00 at +01:00 is 12:00 UTC. QDateTime equality compares moments and not their notation, so
    // the separate timeSpec check is what proves the value was really converted to UTC.
    const auto local = HubLocationContext::fromJson(Json{{"serverTime", "2026-03-02T13:00:00+01:00"}}, kNow);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->serverTime, QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(local->serverTime.timeSpec(), Qt::UTC);

    // Each value has one wrong JSON type, starting with a root that is an array, and one wrong
    // type refuses the whole record. Compare serverTime: the number 1700000000 is refused here,
    // while the unreadable string above was tolerated.
    for (const Json& wrong : {Json::array(), Json{{"tenantId", 7}}, Json{{"locationDisplayName", true}},
                              Json{{"protocolVersion", 1}}, Json{{"runtimeCapabilities", Json::array()}},
                              Json{{"serverTime", 1700000000}}, Json{{"printRouting", "p1"}}})
        EXPECT_FALSE(HubLocationContext::fromJson(wrong, kNow).has_value()) << wrong.dump();
}

// Comparing the dumped text instead of parsed values makes the key order part of the check. The
// order is not alphabetical, so it depends on Json keeping keys in the order they were inserted.
TEST(HubLocationContextTest, WritesKeysInOrderAndRoundTrips) {
    HubLocationContext context;
    context.tenantId = QStringLiteral("t");
    context.locationId = QStringLiteral("l");
    context.locationDisplayName = QStringLiteral("Centrum");
    context.hubDeviceId = QStringLiteral("hub");
    context.runtimeCapabilities = Json{{"kds", true}};
    // Given at an offset of 3600 seconds, 13:00 has to be written as 12:00:00.000Z, with
    // milliseconds and in UTC.
    context.serverTime = QDateTime(QDate(2026, 3, 2), QTime(13, 0), Qt::OffsetFromUTC, 3600);
    // printRouting is not set yet, and its key is left out entirely instead of being written as
    // null. protocolVersion was not set either and appears with its default.
    EXPECT_EQ(context.toJson().dump(),
              R"({"tenantId":"t","locationId":"l","locationDisplayName":"Centrum","hubDeviceId":"hub",)"
              R"("protocolVersion":"1.0.0","runtimeCapabilities":{"kds":true},)"
              R"("serverTime":"2026-03-02T12:00:00.000Z"})");
    // The support form drops runtimeCapabilities and writes the time under serverTimeUtc instead
    // of serverTime, so it is not the same record as toJson() and the two expectations have to be
    // maintained separately.
    EXPECT_EQ(context.toSupportJson().dump(),
              R"({"tenantId":"t","locationId":"l","locationDisplayName":"Centrum","hubDeviceId":"hub",)"
              R"("protocolVersion":"1.0.0","serverTimeUtc":"2026-03-02T12:00:00.000Z"})");

    // Once set, printRouting is written as the last key, which is why back() finds it. Its second
    // field is a string that holds JSON text, not a nested object, and must survive the round trip
    // as a string.
    context.printRouting = Json{{"printerRoutingMode", "perGroep"}, {"revenueGroupPrintCategoryJson", "{}"}};
    const Json written = context.toJson();
    EXPECT_EQ(written.back(), *context.printRouting);
    const auto read = HubLocationContext::fromJson(written, kNow);
    ASSERT_TRUE(read);
    // Reading gives the time in UTC, so the expected context is brought from its +01:00 notation
    // to the same form before the two are compared.
    context.serverTime = context.serverTime.toUTC();
    EXPECT_EQ(*read, context);
}

// --- location context over the wire ---

QCoro::Task<Json> printRoutingOfTheHub() {
    // The hub's hook expects a coroutine. This one takes no arguments and captures nothing, so its
    // frame refers to nothing that could be gone by the time it runs.
    co_return Json{{"printerRoutingMode", "perOmzetgroep"},
                   {"revenueGroupPrintCategoryJson", "{\"g1\":\"p2\"}"}};
}

TEST(HubClientLocationContextTest, FetchesTheHubsContext) {
    HubTestServer::Config config;
    // The provider is installed through the configuration's beforeStart callback, so the hub has
    // its print routing in place by the time a client can ask for the context.
    config.beforeStart = [](VenquilHubServer& server) {
        server.context().hooks().printRoutingProvider = [] { return printRoutingOfTheHub(); };
    };
    HubTestServer hub(config);
    const HubTestDevice device = hub.pairDevice(QStringLiteral("kassa-a"));
    auto client = pairedClient(hub, device);
    // Drops the lines left by the pairing above or by earlier tests, so that lastNetLine() speaks
    // about the fetch below.
    PilotDiag::clearForTests();
    const auto context = runToEnd(client->fetchLocationContext()).value();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->tenantId, QStringLiteral("tenant-1"));
    EXPECT_EQ(context->locationId, QStringLiteral("loc-1"));
    EXPECT_EQ(context->locationDisplayName, QStringLiteral("Centrum"));
    EXPECT_EQ(context->hubDeviceId, QStringLiteral("hub-main"));
    EXPECT_EQ(context->protocolVersion, QStringLiteral("1.0.0"));
    // An exact comparison, possible because the time in the answer comes from the hub's own test
    // clock and not from the system time.
    EXPECT_EQ(context->serverTime, hub.clock.nowUtc());
    ASSERT_TRUE(context->printRouting);
    EXPECT_EQ(context->printRouting->value("printerRoutingMode", ""), "perOmzetgroep");
    // The diagnostic line names the operation, the status, the size and the two ids. The byte
    // count between prefix and suffix is left open, because it changes with the content of the
    // context.
    EXPECT_TRUE(lastNetLine().startsWith(QStringLiteral("fetchLocationContext: HTTP 200 bytes=")));
    EXPECT_TRUE(lastNetLine().endsWith(QStringLiteral(" tenantId=tenant-1 locationId=loc-1")))
        << lastNetLine().toStdString();

    // An unpaired register is refused and gets none.
    VenquilHubHttpClient stranger = clientOf(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()));
    // This client uses the id dev-1, which was not paired with this hub, and has no secret. The
    // prefix "HTTP 40" accepts any status from 400 to 409, so the check does not depend on which
    // refusal the hub picks.
    EXPECT_FALSE(runToEnd(stranger.fetchLocationContext()).value().has_value());
    EXPECT_TRUE(lastNetLine().startsWith(QStringLiteral("fetchLocationContext: HTTP 40")))
        << lastNetLine().toStdString();
}

TEST(HubClientLocationContextTest, UnreadableAnswersAndNoAnswerGiveNone) {
    FakeCustomerApi peer;
    VenquilHubHttpClient client = clientOf(peer.baseUrl());
    PilotDiag::clearForTests();
    // The body is valid JSON but an array, which the context record refuses. A 200 status is
    // therefore not enough for a result; the line reports PARSE-FAIL and the size, five bytes for
    // "[1,2]".
    peer.respondJson("GET", "/hub/v1/location/context", 200, "[1,2]");
    EXPECT_FALSE(runToEnd(client.fetchLocationContext()).value().has_value());
    EXPECT_TRUE(lastNetLine().startsWith(QStringLiteral("fetchLocationContext: HTTP 200 PARSE-FAIL ")))
        << lastNetLine().toStdString();
    EXPECT_TRUE(lastNetLine().endsWith(QStringLiteral(" bytes=5"))) << lastNetLine().toStdString();

    // With nobody listening there is no status to report. The line then carries the error code
    // hub.unreachable, and the call still ends in an empty result instead of an error reaching the
    // caller.
    VenquilHubHttpClient closed = clientOf(QStringLiteral("http://127.0.0.1:%1").arg(unusedPort()));
    EXPECT_FALSE(runToEnd(closed.fetchLocationContext()).value().has_value());
    EXPECT_TRUE(lastNetLine().startsWith(QStringLiteral("fetchLocationContext: EXCEPTION hub.unreachable: ")))
        << lastNetLine().toStdString();
}

// --- wire form of the operations ---

template <typename T> QCoro::Task<void> ignoreValue(QCoro::Task<T> task) {
    // Turns a task with some result into one without, so that operations with different result
    // types fit the single call signature in OperationWire. The task is taken over by value and
    // kept in this coroutine's frame, which lives until the awaited work has finished.
    auto running = std::move(task);
    co_await running;
}

// One row of the wire table: a call on the client and the request it has to produce. The name
// appears in the failure trace, as the rows share one set of checks.
struct OperationWire {
    const char* name;
    std::function<QCoro::Task<void>(VenquilHubHttpClient&)> call;
    QString method;
    QString target; // path with its query, exactly as sent
    Json body;      // null: no body; else compared whole, keys in order
};

// The peer gets no answers set up here, because the request is what counts. What a call makes of
// its answer is dropped by ignoreValue or by the loop, and is covered by the answer tests below.
TEST(HubClientOperationsWireTest, EveryCallSendsItsMethodTargetAndBody) {
    FakeCustomerApi peer;
    VenquilHubHttpClientOptions options;
    // With a secret present the client signs its requests, which the signature check in the loop
    // relies on; it verifies with the same word.
    options.deviceSecret = [] { return std::optional<QString>(QStringLiteral("geheim")); };
    VenquilHubHttpClient client = clientOf(peer.baseUrl(), options);
    // The two bounds use different notations on purpose of the row below: 06:00 at +01:00 must go
    // out as 05:00:00.000Z, while the UTC bound stays 06:00:00.000Z. An offset sent as it stands
    // would put a "+" in the query.
    const QDateTime from(QDate(2026, 3, 2), QTime(6, 0), Qt::OffsetFromUTC, 3600);
    const QDateTime to(QDate(2026, 3, 3), QTime(6, 0), Qt::UTC);

    // Expected targets are written in their encoded form. An id that becomes part of a path is
    // encoded too: invoice "inv/1" goes out as inv%2F1, since a bare slash would add a path
    // segment and reach another route.
    const std::vector<OperationWire> cases = {
        {"stock", [](auto& c) { return ignoreValue(c.fetchVoorraadStandEnInstelling()); }, "GET",
         "/hub/v1/stock/availability", nullptr},
        // Trimmed, and "+", "&" and "#" go out encoded (the main register reads "+" as a space).
        {"giftCardLookup",
         [](auto& c) { return ignoreValue(c.kadobonOpzoeken(QStringLiteral("  A+B&C#1 "))); }, "GET",
         "/hub/v1/gift-cards/lookup?code=A%2BB%26C%231", nullptr},
        {"giftCardRedeem",
         [](auto& c) {
             // The code is trimmed here just as in the lookup: " KB-1 " goes out as "KB-1". The
             // last argument travels under the key "sleutel".
             return ignoreValue(c.kadobonInwisselen(QStringLiteral(" KB-1 "), 1250, QStringLiteral("sale-1"),
                                                    QStringLiteral("key-1")));
         },
         "POST", "/hub/v1/gift-cards/redeem",
         Json{{"code", "KB-1"}, {"requestedCents", 1250}, {"saleId", "sale-1"}, {"sleutel", "key-1"}}},
        {"returnSearch", [](auto& c) { return ignoreValue(c.retourBonnenZoeken(std::nullopt, 42)); }, "GET",
         "/hub/v1/retour/bonnen?nummer=42", nullptr},
        {"returnSearchOfRegister", [](auto& c) { return ignoreValue(c.retourBonnenZoeken(3, 42)); }, "GET",
         "/hub/v1/retour/bonnen?nummer=42&kassa=3", nullptr},
        {"returnClaim",
         [](auto& c) {
             // The claim is sent exactly as the caller built it; the client adds no device id or
             // other key.
             return ignoreValue(c.retourClaimen(Json{{"retourSaleId", "r1"}, {"regels", Json::array()}}));
         },
         "POST", "/hub/v1/retour/claim", Json{{"retourSaleId", "r1"}, {"regels", Json::array()}}},
        {"returnRelease", [](auto& c) { return c.retourVrijgeven(QStringLiteral("r1")); }, "POST",
         "/hub/v1/retour/vrijgeven", Json{{"retourSaleId", "r1"}}},
        {"invoices", [](auto& c) { return ignoreValue(c.facturenOpvragen()); }, "GET",
         "/hub/v1/invoices?alleenOpen=true", nullptr},
        {"invoicesOfCustomer",
         [](auto& c) {
             // The fields are the open-only flag, the customer and the waiting time. The customer
             // goes first in the query, encoded from "c 1&x" to c%201%26x; the waiting time stays
             // local and is not sent. Without arguments the flag is true and no customerId
             // appears, as the row before shows.
             return ignoreValue(
                 c.facturenOpvragen({false, QStringLiteral("c 1&x"), std::chrono::seconds(8)}));
         },
         "GET", "/hub/v1/invoices?customerId=c%201%26x&alleenOpen=false", nullptr},
        {"invoiceMail", [](auto& c) { return ignoreValue(c.factuurMailen(QStringLiteral("inv/1"), true)); },
         "POST", "/hub/v1/invoices/inv%2F1/email", Json{{"herinnering", true}}},
        {"locationOverview", [from, to](auto& c) { return ignoreValue(c.locatieOverzicht(from, to)); }, "GET",
         "/hub/v1/reporting/location-closeout?from=2026-03-02T05:00:00.000Z&to=2026-03-03T06:00:00.000Z",
         nullptr},
        {"closeoutResult",
         [](auto& c) {
             // The body's order differs from the argument order: message and payload come last.
             // deviceId is not an argument at all; the client fills in its own id, so a register
             // reports under its own name.
             return ignoreValue(c.reportCloseoutZResult(QStringLiteral("z-1"), QStringLiteral("klaar"),
                                                        Json{{"omzetCents", 100}}, QStringLiteral("rep-1"),
                                                        HubCloseoutZStatus::closed));
         },
         "POST", "/hub/v1/closeout/z/result",
         Json{{"commandId", "z-1"},
              {"deviceId", "dev-1"},
              {"status", "closed"},
              {"reportId", "rep-1"},
              {"message", "klaar"},
              {"payload", {{"omzetCents", 100}}}}},
        {"closeoutResultBare",
         [](auto& c) {
             // Report id, message and payload are left out when absent, not written as null. Since
             // bodies are compared as text, a null key would fail this row.
             return ignoreValue(c.reportCloseoutZResult(QStringLiteral("z-1"), std::nullopt, std::nullopt,
                                                        std::nullopt, HubCloseoutZStatus::refused));
         },
         "POST", "/hub/v1/closeout/z/result",
         Json{{"commandId", "z-1"}, {"deviceId", "dev-1"}, {"status", "refused"}}},
        {"kdsTicket",
         [](auto& c) {
             // The document id is the first argument but the screen key is the first key in the
             // body, and the two strings are easy to swap. The client adds its own id as
             // sourceDeviceId.
             return ignoreValue(
                 c.stuurKdsBon(QStringLiteral("doc-1"), QStringLiteral("keuken"), Json{{"regels", 2}}));
         },
         "POST", "/hub/v1/kds/ticket",
         Json{{"screenKey", "keuken"},
              {"documentId", "doc-1"},
              {"ticket", {{"regels", 2}}},
              {"sourceDeviceId", "dev-1"}}},
        {"print",
         [](auto& c) {
             // Raw bytes travel as base64 because JSON cannot hold them directly: the five bytes
             // 1B 40 68 6F 69 become "G0Bob2k=". The hex escape ends at "@", which is not a hex
             // digit. The role key is the last argument, yet the first key in the body.
             return c.stuurPrintNaarHoofdkassa(QByteArray("\x1b@hoi", 5), QStringLiteral("doc-1"),
                                               QStringLiteral("bon"), QStringLiteral("p2"));
         },
         "POST", "/hub/v1/print",
         Json{{"roleKey", "p2"},
              {"documentId", "doc-1"},
              {"documentType", "bon"},
              {"bytesBase64", "G0Bob2k="},
              {"sourceDeviceId", "dev-1"}}},
        {"pushSaleReceipt",
         [](auto& c) {
             // The receipt goes out unchanged, so the caller has to supply the saleId itself.
             return ignoreValue(c.pushSaleReceipt(Json{{"saleId", "s1"}, {"totalCents", 500}}));
         },
         "POST", "/hub/v1/sales/receipt", Json{{"saleId", "s1"}, {"totalCents", 500}}},
        {"fetchSaleReceipts", [](auto& c) { return ignoreValue(c.fetchSaleReceipts()); }, "GET",
         "/hub/v1/sales?limit=200", nullptr},
        {"fetchSaleReceipt", [](auto& c) { return ignoreValue(c.fetchSaleReceipt(QStringLiteral("s1"))); },
         "GET", "/hub/v1/sales/s1", nullptr},
        {"onlineGet",
         [](auto& c) { return ignoreValue(c.onlineGet(QStringLiteral("/orders?scope=active"))); }, "GET",
         "/hub/v1/online/orders?scope=active", nullptr},
        {"onlinePatch",
         [](auto& c) {
             // Callers pass the path after /hub/v1/online, starting with a slash, and the client
             // puts that prefix in front. A query in the path is kept, as the onlineGet row above
             // shows.
             return ignoreValue(c.onlinePatch(QStringLiteral("/orders/o1/accept"), Json{{"minuten", 20}}));
         },
         "PATCH", "/hub/v1/online/orders/o1/accept", Json{{"minuten", 20}}},
        {"onlinePatchMetStatus",
         [](auto& c) {
             // On the wire this is the same kind of request as onlinePatch. The difference lies in
             // the result, which here keeps the status and body.
             return ignoreValue(c.onlinePatchMetStatus(QStringLiteral("/quick"), Json{{"pauze", true}}));
         },
         "PATCH", "/hub/v1/online/quick", Json{{"pauze", true}}},
    };
    for (const OperationWire& wire : cases) {
        SCOPED_TRACE(wire.name);
        // Forgets the requests of the previous row, so that the count and the first entry below
        // belong to this call.
        peer.clearRequests();
        runToEnd(wire.call(client));
        // Exactly one request per operation: an extra one, such as a repeat, fails here too. The
        // assertion also guards the index on the next line, and a failure ends the whole test,
        // leaving the remaining rows unchecked.
        ASSERT_EQ(peer.requests().size(), 1u);
        const RecordedRequest& sent = peer.requests()[0];
        EXPECT_EQ(sent.method, wire.method);
        EXPECT_EQ(sent.target, wire.target);
        EXPECT_EQ(sent.header("x-device-id"), QStringLiteral("dev-1"));
        // The signature is checked against the method, target, headers and body as they arrived.
        // Encoding the target or writing out the body differently after signing would break it,
        // even where the separate comparisons of those parts still passed.
        EXPECT_TRUE(venquil::testing::hubSignatureHolds(QStringLiteral("geheim"), sent.method, sent.target,
                                                        sent.headers, sent.body));
        // A null body in the table means that nothing may be sent, not the text "null". Other
        // bodies are compared with the compact dump, so both key order and spacing count.
        if (wire.body.is_null())
            EXPECT_TRUE(sent.body.isEmpty());
        else
            EXPECT_EQ(sent.body.toStdString(), wire.body.dump());
    }
}

// --- answers to results ---

class HubClientOperationsAnswerTest : public ::testing::Test {
protected:
    // Replaces the route's answer.
    void answer(const char* method, const char* path, int status, QByteArray body,
                QByteArray contentType = "application/json") {
        // The handler runs later, when the request arrives, so it holds copies of the status, body
        // and content type. References to the parameters would be gone by then.
        peer.respondWith(QString::fromLatin1(method), QString::fromLatin1(path),
                         [status, body, contentType](const RecordedRequest&) {
                             return CannedResponse{status, body, contentType};
                         });
    }
    // The peer must be declared before the client: members are initialised in this order and the
    // client needs the peer's address. They are destroyed in reverse, so the peer outlives the
    // client.
    FakeCustomerApi peer;
    VenquilHubHttpClient client = clientOf(peer.baseUrl());
};

TEST_F(HubClientOperationsAnswerTest, StockGiftCardsAndReturns) {
    answer("GET", "/hub/v1/stock/availability", 200,
           R"({"items":[{"productId":"p1"}],"uitverkochtTochVerkopen":true})");
    const auto stock = runToEnd(client.fetchVoorraadStandEnInstelling()).value();
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->items, Json::parse(R"([{"productId":"p1"}])"));
    EXPECT_EQ(stock->tochVerkopen, std::optional<bool>(true));
    // A setting of the wrong type does not spoil the answer: the items still arrive and
    // tochVerkopen stays empty, meaning unknown instead of false.
    answer("GET", "/hub/v1/stock/availability", 200, R"({"items":[],"uitverkochtTochVerkopen":"ja"})");
    const auto unknownSetting = runToEnd(client.fetchVoorraadStandEnInstelling()).value();
    ASSERT_TRUE(unknownSetting);
    EXPECT_FALSE(unknownSetting->tochVerkopen.has_value());
    // The items themselves are required to be an array. With an object in their place the whole
    // answer is dropped.
    answer("GET", "/hub/v1/stock/availability", 200, R"({"items":{}})");
    EXPECT_FALSE(runToEnd(client.fetchVoorraadStandEnInstelling()).value().has_value());

    answer("GET", "/hub/v1/gift-cards/lookup", 200, R"({"gevonden":true,"saldoCents":900})");
    EXPECT_EQ(runToEnd(client.kadobonOpzoeken(QStringLiteral("KB"))).value(),
              std::optional<Json>(Json::parse(R"({"gevonden":true,"saldoCents":900})")));
    // The status decides here: the 400 carries readable JSON, yet the result is empty.
    answer("GET", "/hub/v1/gift-cards/lookup", 400, R"({"error":"code_ontbreekt"})");
    EXPECT_FALSE(runToEnd(client.kadobonOpzoeken(QStringLiteral(" "))).value().has_value());
    // An empty array is valid JSON and the status is 200, but a redeem answer has to be an object.
    answer("POST", "/hub/v1/gift-cards/redeem", 200, "[]");
    EXPECT_FALSE(runToEnd(client.kadobonInwisselen(QStringLiteral("KB"), 100, QStringLiteral("s"),
                                                   QStringLiteral("k")))
                     .value()
                     .has_value());

    // Entries that are not objects are skipped: of 7, one object and "x", just the object remains.
    // One bad entry therefore does not cost the caller the rest of the list.
    answer("GET", "/hub/v1/retour/bonnen", 200, R"({"bonnen":[7,{"saleId":"s1"},"x"]})");
    const auto receipts = runToEnd(client.retourBonnenZoeken(std::nullopt, 1)).value();
    ASSERT_TRUE(receipts);
    ASSERT_EQ(receipts->size(), 1u);
    EXPECT_EQ((*receipts)[0], Json::parse(R"({"saleId":"s1"})"));
    // A list of the wrong type gives no result at all, so the caller can tell an unreadable answer
    // from a search without hits.
    answer("GET", "/hub/v1/retour/bonnen", 200, R"({"bonnen":{}})");
    EXPECT_FALSE(runToEnd(client.retourBonnenZoeken(std::nullopt, 1)).value().has_value());

    // A refused claim passes its body; a main register without the service gives none.
    answer("POST", "/hub/v1/retour/claim", 409, R"({"ok":false,"reden":"al_geclaimd"})");
    EXPECT_EQ(runToEnd(client.retourClaimen(Json::object())).value(),
              std::optional<Json>(Json::parse(R"({"ok":false,"reden":"al_geclaimd"})")));
    answer("POST", "/hub/v1/retour/claim", 503, R"({"error":"hub_niet_gereed"})");
    EXPECT_FALSE(runToEnd(client.retourClaimen(Json::object())).value().has_value());
    // A release reports success even on a 500 with a plain text body. Callers cannot conclude from
    // ok() that the main register released anything.
    answer("POST", "/hub/v1/retour/vrijgeven", 500, "kapot", "text/plain");
    EXPECT_TRUE(runToEnd(client.retourVrijgeven(QStringLiteral("r1"))).ok());
}

TEST_F(HubClientOperationsAnswerTest, InvoicesOverviewCloseoutKitchenAndSales) {
    // Unlike the return receipts, the invoice list is passed on unfiltered: the entry 3 stays in.
    // Code that walks this list has to expect entries that are not objects.
    answer("GET", "/hub/v1/invoices", 200, R"({"invoices":[{"id":"f1"},3]})");
    EXPECT_EQ(runToEnd(client.facturenOpvragen()).value(),
              std::optional<Json>(Json::parse(R"([{"id":"f1"},3])")));
    answer("GET", "/hub/v1/invoices", 200, R"({"facturen":[]})");
    EXPECT_FALSE(runToEnd(client.facturenOpvragen()).value().has_value());

    // The caller's own waiting time ends a request that gets no answer.
    CannedResponse hang;
    // Makes the peer accept the request but withhold an answer, so that the waiting time of 150 ms
    // passed below is what ends the call, with an empty result.
    hang.hang = true;
    peer.respondWith("GET", "/hub/v1/invoices", [hang](const RecordedRequest&) { return hang; });
    EXPECT_FALSE(runToEnd(client.facturenOpvragen({true, std::nullopt, std::chrono::milliseconds(150)}))
                     .value()
                     .has_value());

    // Four operations reduce their answer to true or false. The body says ok in both rounds, so
    // the false for 502 shows that the status is what counts.
    for (const auto& [status, expected] : std::vector<std::pair<int, bool>>{{200, true}, {502, false}}) {
        answer("POST", "/hub/v1/invoices/f1/email", status, R"({"ok":true})");
        EXPECT_EQ(runToEnd(client.factuurMailen(QStringLiteral("f1"), false)).value(), expected) << status;
        answer("POST", "/hub/v1/closeout/z/result", status, R"({"ok":true})");
        EXPECT_EQ(runToEnd(client.reportCloseoutZResult(QStringLiteral("z"), std::nullopt, std::nullopt,
                                                        std::nullopt, HubCloseoutZStatus::closed))
                      .value(),
                  expected)
            << status;
        answer("POST", "/hub/v1/kds/ticket", status, R"({"ok":true})");
        EXPECT_EQ(
            runToEnd(client.stuurKdsBon(QStringLiteral("d"), QStringLiteral("k"), Json::object())).value(),
            expected)
            << status;
        answer("POST", "/hub/v1/sales/receipt", status, R"({"ok":true})");
        EXPECT_EQ(runToEnd(client.pushSaleReceipt(Json{{"saleId", "s"}})).value(), expected) << status;
    }

    answer("GET", "/hub/v1/reporting/location-closeout", 200, R"({"registers":[]})");
    EXPECT_EQ(runToEnd(client.locatieOverzicht(kNow, kNow)).value(),
              std::optional<Json>(Json::parse(R"({"registers":[]})")));
    answer("GET", "/hub/v1/reporting/location-closeout", 503, R"({"error":"hub_niet_gereed"})");
    EXPECT_FALSE(runToEnd(client.locatieOverzicht(kNow, kNow)).value().has_value());

    // This call returns a plain list, so an empty one can mean no sales, a missing "sales" key or
    // a failed request. The 500 below carries a filled list that must still be ignored.
    answer("GET", "/hub/v1/sales", 200, R"({"sales":[{"saleId":"a"},{"saleId":"b"}]})");
    EXPECT_EQ(runToEnd(client.fetchSaleReceipts()).value().size(), 2u);
    answer("GET", "/hub/v1/sales", 200, R"({})");
    EXPECT_TRUE(runToEnd(client.fetchSaleReceipts()).value().empty());
    answer("GET", "/hub/v1/sales", 500, R"({"sales":[{"saleId":"a"}]})");
    EXPECT_TRUE(runToEnd(client.fetchSaleReceipts()).value().empty());
    // The receipt is taken out of its "sale" wrapper, so the caller gets the inner object.
    answer("GET", "/hub/v1/sales/s1", 200, R"({"sale":{"saleId":"s1"}})");
    EXPECT_EQ(runToEnd(client.fetchSaleReceipt(QStringLiteral("s1"))).value(),
              std::optional<Json>(Json::parse(R"({"saleId":"s1"})")));
    answer("GET", "/hub/v1/sales/s1", 404, R"({"error":"sale_not_found","saleId":"s1"})");
    EXPECT_FALSE(runToEnd(client.fetchSaleReceipt(QStringLiteral("s1"))).value().has_value());
}

TEST_F(HubClientOperationsAnswerTest, OnlinePassThroughStatuses) {
    // A 201 is as good as a 200 for the pass-through, while the same body under a 404 gives
    // nothing.
    answer("GET", "/hub/v1/online/status", 201, R"({"open":true})");
    EXPECT_EQ(runToEnd(client.onlineGet(QStringLiteral("/status"))).value(),
              std::optional<Json>(Json::parse(R"({"open":true})")));
    answer("GET", "/hub/v1/online/status", 404, R"({"open":true})");
    EXPECT_FALSE(runToEnd(client.onlineGet(QStringLiteral("/status"))).value().has_value());

    // The patch needs no body to succeed: an empty 204 is true. The 300 that follows lies just
    // above the 2xx range and must be false, even though its body is readable JSON.
    answer("PATCH", "/hub/v1/online/quick", 204, "");
    EXPECT_TRUE(runToEnd(client.onlinePatch(QStringLiteral("/quick"), Json::object())).value());
    answer("PATCH", "/hub/v1/online/quick", 300, "{}");
    EXPECT_FALSE(runToEnd(client.onlinePatch(QStringLiteral("/quick"), Json::object())).value());

    // This variant returns a result for a failing status too, so the caller can react to it. A
    // body that is not JSON leaves the body field empty but keeps the 502; the 409 below comes
    // with its parsed reason.
    answer("PATCH", "/hub/v1/online/quick", 502, "Bad Gateway", "text/plain");
    const auto badGateway =
        runToEnd(client.onlinePatchMetStatus(QStringLiteral("/quick"), Json::object())).value();
    ASSERT_TRUE(badGateway);
    EXPECT_EQ(badGateway->status, 502);
    EXPECT_FALSE(badGateway->body.has_value());
    answer("PATCH", "/hub/v1/online/quick", 409, R"({"error":"al_geannuleerd"})");
    const auto conflict =
        runToEnd(client.onlinePatchMetStatus(QStringLiteral("/quick"), Json::object())).value();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->status, 409);
    EXPECT_EQ(conflict->body, std::optional<Json>(Json::parse(R"({"error":"al_geannuleerd"})")));

    // Without any HTTP answer there is no status to pass on, so even the variant with a status
    // gives an empty result. That separates "unreachable" from "refused". The release again counts
    // as ok, in line with its handling of a 500.
    VenquilHubHttpClient closed = clientOf(QStringLiteral("http://127.0.0.1:%1").arg(unusedPort()));
    EXPECT_FALSE(runToEnd(closed.onlinePatchMetStatus(QStringLiteral("/quick"), Json::object())).value());
    EXPECT_FALSE(runToEnd(closed.onlinePatch(QStringLiteral("/quick"), Json::object())).value());
    EXPECT_FALSE(runToEnd(closed.kadobonOpzoeken(QStringLiteral("KB"))).value().has_value());
    EXPECT_FALSE(runToEnd(closed.reportCloseoutZResult(QStringLiteral("z"), std::nullopt, std::nullopt,
                                                       std::nullopt, HubCloseoutZStatus::failed))
                     .value());
    EXPECT_TRUE(runToEnd(closed.retourVrijgeven(QStringLiteral("r"))).ok());
}

TEST_F(HubClientOperationsAnswerTest, PrintFailuresNameTheStatusAndReason) {
    // The reason after the status comes from the body. A string under "error" is used by itself;
    // otherwise the raw body is shown, either because it is plain text or because, as in the last
    // row, "error" holds the number 7.
    const std::vector<std::tuple<int, QByteArray, QByteArray, QString>> cases = {
        {502, R"({"ok":false,"error":"Printen op de hoofdkassa mislukte: papier op"})", "application/json",
         QStringLiteral("hub.print_failed: 502 \u2014 Printen op de hoofdkassa mislukte: papier op")},
        {400, "roleKey ontbreekt", "text/plain",
         QStringLiteral("hub.print_failed: 400 \u2014 roleKey ontbreekt")},
        {503, R"({"error":7})", "application/json",
         QStringLiteral("hub.print_failed: 503 \u2014 {\"error\":7}")},
    };
    for (const auto& [status, body, type, expected] : cases) {
        answer("POST", "/hub/v1/print", status, body, type);
        const auto printed = runToEnd(client.stuurPrintNaarHoofdkassa(
            "AB", QStringLiteral("d"), QStringLiteral("bon"), QStringLiteral("p1")));
        // Printing is the operation here that hands its failure to the caller as an error. This
        // has to be asserted first, as the message belongs to a failed result.
        ASSERT_FALSE(printed.ok());
        EXPECT_EQ(printed.errorMessage(), expected);
    }
    answer("POST", "/hub/v1/print", 200, R"({"ok":true})");
    EXPECT_TRUE(runToEnd(client.stuurPrintNaarHoofdkassa("AB", QStringLiteral("d"), QStringLiteral("bon"),
                                                         QStringLiteral("p1")))
                    .ok());

    VenquilHubHttpClient closed = clientOf(QStringLiteral("http://127.0.0.1:%1").arg(unusedPort()));
    const auto unreachable = runToEnd(closed.stuurPrintNaarHoofdkassa(
        "AB", QStringLiteral("d"), QStringLiteral("bon"), QStringLiteral("p1")));
    // A failed connection has its own code, hub.print_unreachable, apart from print_failed. The
    // underlying error is wrapped in brackets; its wording is not fixed here, so the check covers
    // just the start and the closing bracket.
    ASSERT_FALSE(unreachable.ok());
    EXPECT_TRUE(unreachable.errorMessage().startsWith(
        QStringLiteral("hub.print_unreachable: hoofdkassa niet bereikbaar (hub.unreachable: ")))
        << unreachable.errorMessage().toStdString();
    EXPECT_TRUE(unreachable.errorMessage().endsWith(QStringLiteral(")")));
}

// --- against the real hub ---

TEST(HubClientOperationsHubTest, ARegisterWhoseClockIsOffSignsWithTheMainRegistersTime) {
    // The main register's clock is five minutes ahead of this register's.
    FixedClock hubTime(QDateTime::currentDateTimeUtc().addSecs(300));
    HubTestServer::Config config;
    // The configuration holds a pointer to the clock, not a copy. The clock is declared before the
    // hub and so outlives it.
    config.signatureClock = &hubTime;
    HubTestServer hub(config);
    const HubTestDevice device = hub.pairDevice(QStringLiteral("kassa-a"));
    // A single request made through the test server, without any correction, is refused as stale.
    // The refusal carries serverTime, which gives a register the means to work out the difference.
    const HubTestReply stale = hub.get(QStringLiteral("/hub/v1/devices"), &device);
    EXPECT_EQ(stale.json()["error"], "signature_stale");
    EXPECT_TRUE(stale.json().contains("serverTime"));

    auto client = pairedClient(hub, device);
    // The list arrives although this machine's own time is refused, so the client must have taken
    // over the main register's time within this one call.
    EXPECT_EQ(runToEnd(client->listDevices()).value().size(), 2u);
    // Five minutes is 300,000 ms, positive because the main register is ahead. The hub's clock was
    // set once at the start of the test, so the measured offset shifts with the time spent on
    // starting and pairing; the margin of 5,000 ms absorbs that.
    EXPECT_NEAR(static_cast<double>(client->clockOffsetMs()), 300'000.0, 5'000.0);
    // Later requests keep to the main register's time from the start.
    const auto next = runToEnd(client->nextReceiptSequence(hub.config().locationId)).value();
    // A fresh hub hands out 1 as its first number for the location.
    EXPECT_EQ(next, std::optional<qint64>(1));
}

TEST(HubClientOperationsHubTest, RoutesWithoutTheirServiceGiveNoneAndStoredFactsComeBack) {
    HubTestServer hub;
    const HubTestDevice device = hub.pairDevice(QStringLiteral("kassa-a"));
    auto client = pairedClient(hub, device);

    // The main register has none of these services installed: "hub_niet_gereed" reads as no answer.
    EXPECT_FALSE(runToEnd(client->fetchVoorraadStandEnInstelling()).value().has_value());
    EXPECT_FALSE(runToEnd(client->kadobonOpzoeken(QStringLiteral("KB-1"))).value().has_value());
    EXPECT_FALSE(runToEnd(client->kadobonInwisselen(QStringLiteral("KB-1"), 100, QStringLiteral("s"),
                                                    QStringLiteral("k")))
                     .value()
                     .has_value());
    EXPECT_FALSE(runToEnd(client->retourBonnenZoeken(std::nullopt, 12)).value().has_value());
    EXPECT_FALSE(runToEnd(client->retourClaimen(Json{{"retourSaleId", "r"}})).value().has_value());
    EXPECT_FALSE(runToEnd(client->facturenOpvragen()).value().has_value());
    // Operations with a true or false result cannot show that the service is missing; to the
    // caller it looks like any other failure.
    EXPECT_FALSE(runToEnd(client->factuurMailen(QStringLiteral("f1"), false)).value());
    EXPECT_FALSE(runToEnd(client->locatieOverzicht(kNow, kNow.addDays(1))).value().has_value());
    EXPECT_FALSE(runToEnd(client->onlineGet(QStringLiteral("/orders?scope=active"))).value().has_value());
    EXPECT_FALSE(runToEnd(client->onlinePatch(QStringLiteral("/quick"), Json::object())).value());
    const auto online =
        runToEnd(client->onlinePatchMetStatus(QStringLiteral("/quick"), Json::object())).value();
    ASSERT_TRUE(online);
    // The variant with a status is the one that lets a caller see the reason: the 503 and its
    // error body come through, where the plain patch above gave just false.
    EXPECT_EQ(online->status, 503);
    EXPECT_EQ(online->body, std::optional<Json>(Json{{"error", "hub_niet_gereed"}}));

    // With a stock source the same route answers.
    hub.server().context().hooks().voorraadStand = []() -> QCoro::Task<Json> {
        // The lambda is itself a coroutine and captures nothing, so its frame does not lean on the
        // lambda object still being there when it resumes.
        co_return Json{{"items", Json::array({Json{{"productId", "p1"}, {"status", "op"}}})},
                       {"uitverkochtTochVerkopen", false}};
    };
    const auto stock = runToEnd(client->fetchVoorraadStandEnInstelling()).value();
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->items.size(), 1u);
    // An explicit false arrives as a filled value, distinct from the empty one that stands for an
    // unknown setting.
    EXPECT_EQ(stock->tochVerkopen, std::optional<bool>(false));

    // Sale receipts are kept by the main register and listed back.
    EXPECT_TRUE(runToEnd(client->pushSaleReceipt(Json{{"saleId", "sale-9"},
                                                      {"locationId", "loc-1"},
                                                      {"sourceDeviceId", "kassa-a"},
                                                      {"totalCents", 1250}}))
                    .value());
    EXPECT_FALSE(runToEnd(client->pushSaleReceipt(Json{{"totalCents", 1}})).value()); // no sale id: 400
    const auto sale = runToEnd(client->fetchSaleReceipt(QStringLiteral("sale-9"))).value();
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->value("saleId", ""), "sale-9");
    // An unknown id gives an empty result, just like the 404 from the recording peer.
    EXPECT_FALSE(runToEnd(client->fetchSaleReceipt(QStringLiteral("onbekend"))).value().has_value());
    EXPECT_FALSE(runToEnd(client->fetchSaleReceipts()).value().empty());

    // A Z result is recorded under this register's id.
    std::optional<HubCloseoutZDeviceResult> recorded;
    // The callback has to be in place before the result is reported, or the report would pass
    // unseen. It writes to the local variable through a reference whenever the store takes in a
    // result.
    hub.hub([&recorded](HubStateStore& store) {
        store.onCloseoutZResult = [&recorded](const HubCloseoutZDeviceResult& result) { recorded = result; };
    });
    EXPECT_TRUE(runToEnd(client->reportCloseoutZResult(QStringLiteral("z-7"), QStringLiteral("gesloten"),
                                                       Json{{"omzetCents", 100}}, QStringLiteral("rep-7"),
                                                       HubCloseoutZStatus::closed))
                    .value());
    // The callback writes this variable on the hub's side, so reading it directly from the test
    // thread could race with that write. The lambda returns a copy, made on the worker.
    recorded = hub.hub([&recorded](HubStateStore&) { return recorded; }); // read on the hub's worker
    ASSERT_TRUE(recorded);
    // The report call takes no device id, so kassa-a can only have come from the paired client
    // itself.
    EXPECT_EQ(recorded->deviceId, QStringLiteral("kassa-a"));
    EXPECT_EQ(recorded->commandId, QStringLiteral("z-7"));
    EXPECT_EQ(recorded->status, HubCloseoutZStatus::closed);
    EXPECT_EQ(recorded->reportId, std::optional<QString>(QStringLiteral("rep-7")));
}

} // namespace venquil_hub_http_client_operations_test
