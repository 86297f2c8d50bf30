/*
 * Sends real HTTP requests to the hub's operation routes and compares status and JSON with what
 * each route should answer. The fixture puts the routes behind a guard on a loopback server, and
 * each test installs the hooks it needs in the shared route context, where a request then finds
 * them. Events that the hub store broadcasts are collected under a mutex, so tests can also check
 * what went out beside the answer. Most tests walk a table of requests; the others follow a
 * kitchen ticket, a print, a closeout result or a masterdata snapshot through the route. The last
 * one loads the snapshot route from several threads while it measures how long the event loop
 * stands still.
 */
#include "core/hub/hub_state_fixture.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "services/hub/hub_route_context.h"
#include "services/hub/hub_route_groups.h"
#include "services/network/http/lan_http_server.h"
#include "support/lan_load.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace venquil;

namespace hub_operation_routes_test {

using venquil::testing::HubStateFixture;
using venquil::testing::TempAppDatabase;

// The status stays 0 when no HTTP answer came at all. A body that is not JSON becomes a discarded
// value instead of an exception, so the comparison fails and names the case.
struct Answer {
    int status = 0;
    Json body;
};

// The operation routes on a real loopback server over a real hub database and register database. The
// guard lets "kassa-2" through as the caller, as the hub's guard does for a paired device.
class HubOperationRoutesTest : public ::testing::Test {
protected:
    // The context takes the databases and the store, so those members have to be declared before
    // it. The routes are added to the router before it is moved into the server, and the guard is
    // set before the server listens.
    HubOperationRoutesTest()
        : context(hubState.database(), hubState.store(), registerDb.database(),
                  HubServerIdentity{"tenant-1", "loc-1", "hub-1", "Centrum", "", "inst-1"}) {
        hubState.hub([this] {
            // The broadcast may come from another thread than the test's, hence the lock here and
            // in eventsOfType.
            hubState.store().onEventBroadcast = [this](const HubEventEnvelope& envelope) {
                std::lock_guard lock(eventsMutex);
                events.push_back(envelope);
            };
        });
        LanHttpRouter router;
        registerHubOperationRoutes(router, context);
        server = std::make_unique<LanHttpServer>(std::move(router));
        // An empty result lets the request go on to its route, a response ends it here. A device
        // id that starts with "kassa-" becomes the caller. Any other request gets 403 on a guarded
        // route and passes without a caller elsewhere.
        server->setGuard(
            [](LanHttpRequest& request, LanHttpAccess access) -> QCoro::Task<std::optional<LanHttpResponse>> {
                if (request.header("x-device-id").startsWith("kassa-"))
                    request.caller = request.header("x-device-id");
                else if (access == LanHttpAccess::guarded)
                    co_return LanHttpResponse::json(403, Json{{"error", "apparaat_niet_gekoppeld"}});
                co_return std::nullopt;
            });
        // No value means no error. Port 0 has the system choose a free port, which call() reads
        // back from the server.
        EXPECT_EQ(server->listen(QHostAddress::LocalHost, 0), std::nullopt);
    }

    // Sends one request and runs the event loop until the answer is in, for at most five seconds,
    // so a test can treat it as a plain function call. The caller is "kassa-2" unless the test
    // names another device.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body = {},
                const QByteArray& deviceId = "kassa-2") {
        // The path is filled in last, so a percent code in it, such as %20, is not taken for a
        // placeholder of arg().
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setRawHeader("x-device-id", deviceId);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = network.sendCustomRequest(request, method, body);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        const QByteArray bytes = reply->readAll();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      Json::parse(bytes.toStdString(), nullptr, false)};
        reply->deleteLater();
        return answer;
    }

    // Goes through hubState.hub like all other access to the store here. The function is captured
    // by reference, so this counts on hub() having run it by the time it returns.
    template <typename F> void onStore(F f) {
        hubState.hub([&] { f(hubState.store()); });
    }

    // Gives copies made under the lock, so a test can go through them while new events still come
    // in.
    std::vector<HubEventEnvelope> eventsOfType(const QString& type) {
        std::lock_guard lock(eventsMutex);
        std::vector<HubEventEnvelope> found;
        for (const auto& event : events)
            if (event.eventType == type)
                found.push_back(event);
        return found;
    }

    // Every operation hook answers from what the test records.
    void setStoreHooks() {
        HubServerHooks& hooks = context.hooks();
        // A constant answer: the test only has to see that the route passes it on unchanged.
        hooks.voorraadStand = []() -> QCoro::Task<Json> {
            co_return Json{{"items", Json::array({Json{{"productId", "p-1"}, {"status", "op"}}})},
                           {"uitverkochtTochVerkopen", false}};
        };
        // Notes the search as "zoek number|register", with nothing after the bar when no register
        // was asked for. That shows how the route read the query.
        hooks.retourBonnenZoeker = [this](qint64 nummer,
                                          std::optional<qint64> kassa) -> QCoro::Task<std::vector<Json>> {
            calls.push_back(
                QStringLiteral("zoek %1|%2").arg(nummer).arg(kassa ? QString::number(*kassa) : ""));
            co_return std::vector<Json>{Json{{"bonnummer", QString::number(nummer)}}};
        };
        // Accepts only sale "s-1". The refusal is an ordinary answer with ok set to false, not an
        // exception, and it is up to the route to turn it into a 409.
        hooks.retourClaimer = [](Json body) -> QCoro::Task<Json> {
            if (body.value("saleId", "") == "s-1")
                co_return Json{{"ok", true}};
            co_return Json{{"ok", false}, {"melding", "Bon is al geclaimd."}, {"bonOnbekend", false}};
        };
        // Has no answer of its own, so the recorded call is the only trace that the route reached
        // it.
        hooks.retourVrijgever = [this](QString id) -> QCoro::Task<void> {
            calls.push_back("vrijgeven " + id);
            co_return;
        };
        hooks.kadobonOpzoeker = [](QString code) -> QCoro::Task<Json> {
            co_return Json{{"valid", true}, {"card", {{"code", code}}}};
        };
        // Returns its arguments, so the answer shows in which form the code, the amount and the
        // key got here.
        hooks.kadobonInwisselaar = [](QString code, qint64 cents, QString saleId,
                                      QString sleutel) -> QCoro::Task<Json> {
            co_return Json{
                {"deductedCents", cents}, {"code", code}, {"saleId", saleId}, {"sleutel", sleutel}};
        };
        // Answers 201, a status the route would not choose by itself, to show that the hook's own
        // status is passed on. A request without a body shows up as null.
        hooks.onlineDoorgever = [](QString methode, QString pad,
                                   std::optional<Json> body) -> QCoro::Task<HubHookAnswer> {
            co_return HubHookAnswer{
                201, Json{{"methode", methode}, {"pad", pad}, {"body", body ? *body : Json()}}};
        };
        // Puts the parsed query in the answer, with "*" for no customer, so defaults chosen by the
        // route become visible.
        hooks.facturenLijst = [](std::optional<QString> customerId, bool alleenOpen,
                                 int limiet) -> QCoro::Task<std::vector<Json>> {
            co_return std::vector<Json>{Json{
                {"customerId", customerId.value_or("*")}, {"alleenOpen", alleenOpen}, {"limiet", limiet}}};
        };
        // Succeeds only for "inv-1" with a reminder, so one request with the flag and one without
        // it cover both outcomes.
        hooks.factuurMailer = [](QString invoiceId, bool herinnering) -> QCoro::Task<bool> {
            co_return invoiceId == "inv-1" && herinnering;
        };
        // Writes both moments back in UTC, which shows whether an offset in the query was taken
        // into account.
        hooks.locatieOverzicht = [](QDateTime from, QDateTime to) -> QCoro::Task<Json> {
            co_return Json{{"from", jsonUtcTime(from)}, {"to", jsonUtcTime(to)}};
        };
        // The handler for sync events sits in the store and not among the hooks, so it is set
        // through onStore. It returns an HTTP status: 200 with an event id, 400 without.
        onStore([](HubStateStore& store) {
            store.satellietSyncHandler = [](const Json& body) {
                return body.contains("eventId") ? 200 : 400;
            };
        });
    }

    HubStateFixture hubState;
    TempAppDatabase registerDb;
    HubRouteContext context;
    // Members are destroyed in reverse order, so the server goes before the context and the
    // databases that its routes were registered with.
    std::unique_ptr<LanHttpServer> server;
    QNetworkAccessManager network;
    std::mutex eventsMutex;
    std::vector<HubEventEnvelope> events;
    // Only the search and the release of a return write here; the other hooks show their input in
    // the answer.
    std::vector<QString> calls;
};

// One request and its expected outcome; an empty body text sends no content.
struct RouteCase {
    const char* method;
    const char* path;
    const char* body;
    int status;
    const char* answer; // the whole JSON answer
};

TEST_F(HubOperationRoutesTest, OperationsWithoutTheirHookAnswerNotReady) {
    // Several of these requests would also fail on their input, such as a lookup without a code or
    // a redeem with an empty object. They still get 503, so the check for the hook comes before
    // the check of the input. Printing differs: a missing handler is reported as a failed print,
    // with 502 and a message for the user.
    const RouteCase cases[] = {
        {"POST", "/hub/v1/sync/events", R"({"eventId":"e"})", 503, R"({"error":"hub_niet_gereed"})"},
        {"GET", "/hub/v1/stock/availability", "", 503, R"({"error":"hub_niet_gereed"})"},
        {"GET", "/hub/v1/retour/bonnen?nummer=12", "", 503, R"({"error":"hub_niet_gereed"})"},
        {"POST", "/hub/v1/retour/claim", "{}", 503, R"({"error":"hub_niet_gereed"})"},
        {"POST", "/hub/v1/retour/vrijgeven", "{}", 503, R"({"error":"hub_niet_gereed"})"},
        {"GET", "/hub/v1/gift-cards/lookup", "", 503, R"({"error":"hub_niet_gereed"})"},
        {"POST", "/hub/v1/gift-cards/redeem", "{}", 503, R"({"error":"hub_niet_gereed"})"},
        {"GET", "/hub/v1/online/orders", "", 503, R"({"error":"hub_niet_gereed"})"},
        {"PATCH", "/hub/v1/online/quick", "{}", 503, R"({"error":"hub_niet_gereed"})"},
        {"GET", "/hub/v1/invoices", "", 503, R"({"error":"hub_niet_gereed"})"},
        {"POST", "/hub/v1/invoices/inv-1/email", "{}", 503, R"({"error":"hub_niet_gereed"})"},
        {"GET", "/hub/v1/reporting/location-closeout?from=x", "", 503, R"({"error":"hub_niet_gereed"})"},
        {"POST", "/hub/v1/print", R"({"roleKey":"p1","bytesBase64":"SGFsbG8="})", 502,
         R"({"ok":false,"error":"Printen op de hoofdkassa mislukte: Bad state: geen printservice op de hoofdkassa."})"},
    };
    for (const auto& c : cases) {
        // Adds the request to every failure message, since all cases of the table fail on the same
        // two lines.
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const Answer answer = call(c.method, c.path, c.body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, Json::parse(c.answer));
    }
}

TEST_F(HubOperationRoutesTest, InvalidInputIsRefusedBeforeAnythingHappens) {
    // With the hooks in place a refusal can only come from the input check and not from a missing
    // hook.
    setStoreHooks();
    bool printed = false;
    // Not part of setStoreHooks, so it is added here; the flag tells whether any refused print got
    // through.
    context.hooks().printRelayHandler = [&](QString, QString, QByteArray) -> QCoro::Task<void> {
        printed = true;
        co_return;
    };
    const char* required = R"({"ok":false,"error":"roleKey en bytesBase64 zijn verplicht."})";
    // Text of only spaces counts as missing. An amount has to be a whole JSON number above zero:
    // 250.0 is refused for its type and 0 for its value. For a redeem the saleId must be present,
    // though it may be empty, while a blank sleutel is refused. Broken base64 and base64 that
    // decodes to nothing, "====", get different messages. One unreadable end of the period is
    // enough to refuse the report.
    const RouteCase cases[] = {
        {"POST", "/hub/v1/kds/ticket", R"({"screenKey":"   ","documentId":"d-1","ticket":{}})", 400,
         R"({"error":"screenKey, documentId en ticket vereist"})"},
        {"POST", "/hub/v1/kds/ticket", R"({"screenKey":"k1","documentId":"d-1","ticket":"tekst"})", 400,
         R"({"error":"screenKey, documentId en ticket vereist"})"},
        {"POST", "/hub/v1/print", R"({"roleKey":" ","bytesBase64":"SGFsbG8="})", 400, required},
        {"POST", "/hub/v1/print", R"({"roleKey":"p1"})", 400, required},
        {"POST", "/hub/v1/print", R"({"roleKey":"p1","bytesBase64":"SGFs*G8="})", 400,
         R"({"ok":false,"error":"bytesBase64 is geen geldige base64."})"},
        {"POST", "/hub/v1/print", R"({"roleKey":"p1","bytesBase64":"===="})", 400,
         R"({"ok":false,"error":"Lege afdruk ontvangen."})"},
        {"POST", "/hub/v1/closeout/z/result", R"({"deviceId":"kassa-2","status":"closed"})", 400,
         R"({"error":"commandId and deviceId required"})"},
        {"GET", "/hub/v1/retour/bonnen", "", 400, R"({"error":"nummer_ontbreekt"})"},
        {"GET", "/hub/v1/retour/bonnen?nummer=0", "", 400, R"({"error":"nummer_ontbreekt"})"},
        {"GET", "/hub/v1/retour/bonnen?nummer=twaalf", "", 400, R"({"error":"nummer_ontbreekt"})"},
        {"GET", "/hub/v1/gift-cards/lookup?code=%20%20", "", 400, R"({"error":"code_ontbreekt"})"},
        {"POST", "/hub/v1/gift-cards/redeem",
         R"({"code":"K1","requestedCents":250.0,"saleId":"","sleutel":"x"})", 400, R"({"error":"ongeldig"})"},
        {"POST", "/hub/v1/gift-cards/redeem", R"({"code":"K1","requestedCents":0,"saleId":"","sleutel":"x"})",
         400, R"({"error":"ongeldig"})"},
        {"POST", "/hub/v1/gift-cards/redeem", R"({"code":"K1","requestedCents":5,"sleutel":"x"})", 400,
         R"({"error":"ongeldig"})"},
        {"POST", "/hub/v1/gift-cards/redeem", R"({"code":"K1","requestedCents":5,"saleId":"","sleutel":" "})",
         400, R"({"error":"ongeldig"})"},
        {"GET", "/hub/v1/reporting/location-closeout?from=2026-03-01T00:00:00Z&to=morgen", "", 400,
         R"({"error":"periode_ongeldig"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
        const Answer answer = call(c.method, c.path, c.body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, Json::parse(c.answer));
    }
    // A refusal must also leave no trace: nothing printed, no ticket on the event stream, and no
    // call recorded by a hook.
    EXPECT_FALSE(printed);
    EXPECT_TRUE(eventsOfType("kds.ticket").empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(HubOperationRoutesTest, OperationsAnswerWithWhatTheirHookGives) {
    setStoreHooks();
    // The search and the lookup trim their query, so "%2012" becomes 12; a redeem passes " K1 " on
    // with its spaces. The online routes drop the /hub/v1/online part and keep the rest, query
    // included. For alleenOpen only the exact text "false" turns the filter off, so "FALSE" leaves
    // it on, and without a limit 200 is used. Midnight at +01:00 on 2 March is 23:00 UTC on 1
    // March.
    const RouteCase cases[] = {
        {"GET", "/hub/v1/stock/availability", "", 200,
         R"({"items":[{"productId":"p-1","status":"op"}],"uitverkochtTochVerkopen":false})"},
        {"GET", "/hub/v1/retour/bonnen?nummer=%2012&kassa=3", "", 200, R"({"bonnen":[{"bonnummer":"12"}]})"},
        {"POST", "/hub/v1/retour/claim", R"({"saleId":"s-1"})", 200, R"({"ok":true})"},
        {"POST", "/hub/v1/retour/claim", R"({"saleId":"s-2"})", 409,
         R"({"ok":false,"melding":"Bon is al geclaimd.","bonOnbekend":false})"},
        {"POST", "/hub/v1/retour/vrijgeven", R"({"retourSaleId":"  r-9 "})", 200, R"({"ok":true})"},
        {"POST", "/hub/v1/retour/vrijgeven", R"({"retourSaleId":"  "})", 200, R"({"ok":true})"},
        {"GET", "/hub/v1/gift-cards/lookup?code=%20K-77%20", "", 200,
         R"({"valid":true,"card":{"code":"K-77"}})"},
        {"POST", "/hub/v1/gift-cards/redeem",
         R"({"code":" K1 ","requestedCents":250,"saleId":"","sleutel":"k"})", 200,
         R"({"deductedCents":250,"code":" K1 ","saleId":"","sleutel":"k"})"},
        {"GET", "/hub/v1/online/orders?status=nieuw&limit=5", "", 201,
         R"({"methode":"GET","pad":"/orders?status=nieuw&limit=5","body":null})"},
        {"PATCH", "/hub/v1/online/orders/o-1/accept", R"({"minuten":15})", 201,
         R"({"methode":"PATCH","pad":"/orders/o-1/accept","body":{"minuten":15}})"},
        {"GET", "/hub/v1/online/status", "", 201, R"({"methode":"GET","pad":"/status","body":null})"},
        {"GET", "/hub/v1/invoices?customerId=%20c-1%20&alleenOpen=FALSE", "", 200,
         R"({"invoices":[{"customerId":"c-1","alleenOpen":true,"limiet":200}]})"},
        {"GET", "/hub/v1/invoices?alleenOpen=false", "", 200,
         R"({"invoices":[{"customerId":"*","alleenOpen":false,"limiet":200}]})"},
        {"POST", "/hub/v1/invoices/inv-1/email", R"({"herinnering":true})", 200, R"({"ok":true})"},
        {"POST", "/hub/v1/invoices/inv-1/email", "{}", 502, R"({"ok":false})"},
        {"GET",
         "/hub/v1/reporting/location-closeout?from=2026-03-01T00:00:00Z&to=2026-03-02T00:00:00%2B01:00", "",
         200, R"({"from":"2026-03-01T00:00:00.000Z","to":"2026-03-01T23:00:00.000Z"})"},
        {"POST", "/hub/v1/sync/events", R"({"eventId":"e-1","deviceId":"kassa-2"})", 200, R"({"ok":true})"},
        {"POST", "/hub/v1/sync/events", R"({"deviceId":"kassa-2"})", 400, R"({"ok":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
        const Answer answer = call(c.method, c.path, c.body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, Json::parse(c.answer));
    }
    // Two releases were answered with ok, but only "r-9", without its spaces, reached the hook: a
    // blank id is answered without calling it. The order also shows that the search came first.
    EXPECT_EQ(calls, (std::vector<QString>{"zoek 12|3", "vrijgeven r-9"}));
}

TEST_F(HubOperationRoutesTest, KitchenTicketIsDeliveredOnlyWhenAScreenForItsKeyListens) {
    // The spaces around the key have to be gone before the hook compares it and before the ticket
    // is sent on.
    const QByteArray ticket =
        R"({"screenKey":" k1 ","documentId":"fwd-7","ticket":{"venquil_kds":1,"kind":"order_ticket"}})";

    // No listening hook is set yet. That is not an error: the ticket is accepted with 200 and
    // reported as not delivered.
    const Answer unheard = call("POST", "/hub/v1/kds/ticket", ticket);
    EXPECT_EQ(unheard.status, 200);
    EXPECT_EQ(unheard.body, Json::parse(R"({"ok":true,"delivered":false})"));

    std::vector<QString> asked;
    // Listens for "k1" only and notes each key it is asked for, which shows both the trimming and
    // that each request asks once.
    context.hooks().kdsScreenListening = [&](QString screenKey) {
        asked.push_back(screenKey);
        return screenKey == "k1";
    };
    EXPECT_EQ(call("POST", "/hub/v1/kds/ticket", ticket).body,
              Json::parse(R"({"ok":true,"delivered":true})"));
    EXPECT_EQ(call("POST", "/hub/v1/kds/ticket", R"({"screenKey":"k2","documentId":"d","ticket":{}})").body,
              Json::parse(R"({"ok":true,"delivered":false})"));
    EXPECT_EQ(asked, (std::vector<QString>{"k1", "k2"}));

    // Every ticket goes out on the event stream, listening screen or not; the caller is the source.
    const auto relayed = eventsOfType("kds.ticket");
    // One from the request before the hook was set and two after it, the last for "k2", which
    // nobody listens to.
    ASSERT_EQ(relayed.size(), 3u);
    EXPECT_EQ(relayed[0].sourceDeviceId, "kassa-2");
    EXPECT_TRUE(relayed[0].eventId.startsWith("hub-evt-"));
    // Compares the text of the JSON, so the order of the keys counts as well; the ticket itself
    // passes through untouched.
    EXPECT_EQ(relayed[0].payload.dump(),
              R"({"screenKey":"k1","documentId":"fwd-7","ticket":{"venquil_kds":1,"kind":"order_ticket"}})");
}

// Where the server watches the relay, delivered means a screen of the key had the ticket when it went to the
// streams: a screen that listens by the time of the answer but came up after that did not get it.
TEST_F(HubOperationRoutesTest, AWatchedKitchenTicketIsDeliveredOnlyWhenTheStreamsHadItForAScreen) {
    // Says yes to every key, so an answer of false further down can only come from the watch.
    context.hooks().kdsScreenListening = [](QString) { return true; };
    std::vector<QString> watched;
    bool had = false;
    // Gives back a future that already has its result, so the route need not wait for it. The
    // promise has to be started before it takes a result and finished before it goes out of scope,
    // because dropping it unfinished would cancel the future. The value is read from the outer
    // variable at each call, which lets the loop change it.
    context.hooks().kdsTicketWatch = [&](QString documentId) {
        watched.push_back(documentId);
        QPromise<bool> handOut;
        handOut.start();
        handOut.addResult(had);
        handOut.finish();
        return handOut.future();
    };
    const QByteArray ticket = R"({"screenKey":"k1","documentId":"fwd-8","ticket":{"venquil_kds":1}})";
    for (const bool streamsHadIt : {true, false}) {
        had = streamsHadIt;
        EXPECT_EQ(call("POST", "/hub/v1/kds/ticket", ticket).body,
                  (Json{{"ok", true}, {"delivered", streamsHadIt}}));
    }
    // One watch for each ticket, under its document id, whatever the outcome was.
    EXPECT_EQ(watched, (std::vector<QString>{"fwd-8", "fwd-8"}));
}

TEST_F(HubOperationRoutesTest, PrintRelayHandsDecodedBytesToTheHookAndReportsItsFailure) {
    std::vector<QString> printed;
    context.hooks().printRelayHandler = [&](QString role, QString type,
                                            QByteArray bytes) -> QCoro::Task<void> {
        // Role "p7" stands for a printer that fails. The exception leaves the coroutine where the
        // route awaits it, and its text has to come back in the answer.
        if (role == "p7")
            throw std::runtime_error("Bad state: printer_rol_onbekend: Geen printer voor rol p7.");
        printed.push_back(role + "|" + type + "|" + QString::fromLatin1(bytes));
        co_return;
    };
    const Answer done =
        call("POST", "/hub/v1/print",
             R"({"roleKey":" p1 ","documentType":" bon ","bytesBase64":"SGFsbG8=","documentId":"x"})");
    EXPECT_EQ(done.status, 200);
    EXPECT_EQ(done.body, Json::parse(R"({"ok":true})"));
    // Role and type arrive trimmed, and the base64 text SGFsbG8= arrives decoded as "Hallo".
    EXPECT_EQ(printed, (std::vector<QString>{"p1|bon|Hallo"}));

    // The input is valid, so this is not a 400: the route answers 502 and puts its own sentence in
    // front of the exception's text.
    const Answer failed = call("POST", "/hub/v1/print", R"({"roleKey":"p7","bytesBase64":"SGFsbG8="})");
    EXPECT_EQ(failed.status, 502);
    EXPECT_EQ(
        failed.body["error"],
        "Printen op de hoofdkassa mislukte: Bad state: printer_rol_onbekend: Geen printer voor rol p7.");
}

TEST_F(HubOperationRoutesTest, CloseoutResultIsStoredUnderTheRegisterAndClosedClearsItsPendingMark) {
    std::vector<HubCloseoutZDeviceResult> handed;
    onStore([&](HubStateStore& store) {
        // Two registers wait on the same command, so the test can see that a result from one
        // leaves the other alone.
        store.markPendingCloseoutZ("z-1", {"kassa-2", "kassa-3"});
        store.onCloseoutZResult = [&](const HubCloseoutZDeviceResult& result) { handed.push_back(result); };
    });

    // A register answers only for itself.
    EXPECT_EQ(call("POST", "/hub/v1/closeout/z/result",
                   R"({"commandId":"z-1","deviceId":"kassa-3","status":"closed"})")
                  .status,
              403);
    // The refused result must not have cleared the mark of the register it named.
    onStore([](HubStateStore& store) { EXPECT_TRUE(store.pendingCloseoutZ("kassa-3").has_value()); });

    // No "deviceId" in the body: the header's device answers.
    const Answer capitals =
        call("POST", "/hub/v1/closeout/z/result", R"({"commandId":" z-1 ","status":"CLOSED"})");
    EXPECT_EQ(capitals.status, 200);
    EXPECT_EQ(capitals.body, Json::parse(R"({"ok":true})"));
    // "CLOSED" in capitals is not recognised as closed. The result is still accepted with 200 but
    // stored as failed, and the register stays pending, so a later result can still finish it. The
    // command id was trimmed: " z-1 " is found under "z-1".
    onStore([](HubStateStore& store) {
        EXPECT_EQ(store.closeoutZResult("z-1", "kassa-2")->status, HubCloseoutZStatus::failed);
        EXPECT_TRUE(store.pendingCloseoutZ("kassa-2").has_value());
    });

    EXPECT_EQ(call("POST", "/hub/v1/closeout/z/result",
                   R"({"commandId":"z-1","status":"closed","reportId":"rep-4","message":"Klaar"})")
                  .status,
              200);
    // The second result for the same command and register has replaced the failed one. Only now is
    // the pending mark of "kassa-2" gone, while that of "kassa-3" is still there.
    onStore([](HubStateStore& store) {
        const auto stored = store.closeoutZResult("z-1", "kassa-2");
        EXPECT_EQ(stored->status, HubCloseoutZStatus::closed);
        EXPECT_EQ(stored->reportId, "rep-4");
        EXPECT_FALSE(store.pendingCloseoutZ("kassa-2").has_value());
        EXPECT_TRUE(store.pendingCloseoutZ("kassa-3").has_value());
    });
    // The two accepted results were handed on, the failed one included; the one refused with 403
    // was not.
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1].deviceId, "kassa-2");
}

TEST_F(HubOperationRoutesTest, SyncEventsAreTakenOnlyUnderTheCallersOwnDeviceId) {
    std::vector<QString> received;
    // Records each event that gets this far. The number it returns is the status that the route
    // answers with.
    context.hooks().satelliteSyncReceiver = [&](Json event) -> QCoro::Task<int> {
        received.push_back(QString::fromStdString(event.value("eventId", "")));
        co_return 200;
    };
    // The spaces around the id do not hide that it belongs to another register. The refusal has to
    // come before the receiver is called, hence the empty list below.
    const Answer foreign = call("POST", "/hub/v1/sync/events", R"({"eventId":"e-1","deviceId":" kassa-3 "})");
    EXPECT_EQ(foreign.status, 403);
    EXPECT_TRUE(received.empty());

    const Answer own = call("POST", "/hub/v1/sync/events", R"({"eventId":"e-2","deviceId":"kassa-2"})");
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(own.body, Json::parse(R"({"ok":true})"));
    EXPECT_EQ(received, (std::vector<QString>{"e-2"}));
}

TEST_F(HubOperationRoutesTest, MasterdataSnapshotGivesTheLatestOfEveryEntityOfTheHubsTenant) {
    registerDb.run([](AppDatabase& database) {
        MasterdataChangelogRepository changelog(database);
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        // Adds one row to the changelog. The event id is put together from entity id and version
        // without a separator, so version 2 of "p-1" becomes "evt-p-12", the id expected below.
        auto change = [&](const QString& id, qint64 version, int minutes, std::optional<QString> tenant) {
            MasterdataChangeEvent event;
            event.entityType = "product";
            event.entityId = id;
            event.version = version;
            event.changedAt = at.addSecs(minutes * 60);
            event.sourceDeviceId = "hub-1";
            event.snapshot = Json{{"naam", id.toStdString() + " v" + std::to_string(version)}};
            event.tenantId = tenant;
            changelog.appendApplied(event, "evt-" + id + QString::number(version),
                                    "row-" + id + QString::number(version));
        };
        // Two versions of "p-1" test that only the latest is given. "p-2" has no tenant and "p-3"
        // belongs to another one, which tests the tenant filter from both sides.
        change("p-1", 1, 0, QStringLiteral("tenant-1"));
        change("p-1", 2, 5, QStringLiteral("tenant-1"));
        change("p-2", 1, 10, std::nullopt);
        change("p-3", 1, 15, QStringLiteral("tenant-2"));
    });
    const Answer all = call("GET", "/hub/v1/masterdata/snapshot");
    ASSERT_EQ(all.status, 200);
    // Left over are version 2 of "p-1" and "p-2": a row without a tenant counts as the hub's own,
    // and the row of "tenant-2" is left out.
    ASSERT_EQ(all.body["events"].size(), 2u);
    EXPECT_EQ(all.body["events"][0].dump(),
              R"({"eventId":"evt-p-12","entityType":"product","entityId":"p-1","version":2,)"
              R"("changedAt":"2026-03-01T09:05:00.000Z","source":"hub","sourceDeviceId":"hub-1",)"
              R"("snapshot":{"naam":"p-1 v2"},"tenantId":"tenant-1"})");
    EXPECT_EQ(all.body["events"][1]["entityId"], "p-2");

    // A limit of 0 still gives one event, neither none nor all. It is "p-1", changed at 09:05,
    // ahead of "p-2" from 09:10.
    const Answer one = call("GET", "/hub/v1/masterdata/snapshot?limit=0");
    ASSERT_EQ(one.body["events"].size(), 1u);
    EXPECT_EQ(one.body["events"][0]["entityId"], "p-1");
}

// Master data of a shop: `count` products, each with a snapshot of about 400 bytes.
void fillChangelog(TempAppDatabase& registerDb, int count) {
    registerDb.run([count](AppDatabase& database) {
        // One transaction around the whole loop, so thousands of rows cost a single commit instead
        // of one each.
        database.connection().transaction([&] {
            MasterdataChangelogRepository changelog(database);
            const QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
            const std::string words(300, 'x');
            for (int i = 0; i < count; ++i) {
                MasterdataChangeEvent event;
                event.entityType = "product";
                event.entityId = QStringLiteral("p-%1").arg(i);
                event.version = 1;
                // One millisecond apart, so no two rows share a time and their order is settled.
                event.changedAt = at.addMSecs(i);
                event.sourceDeviceId = "hub-1";
                event.snapshot = Json{{"naam", "Artikel " + std::to_string(i)}, {"omschrijving", words}};
                event.tenantId = QStringLiteral("tenant-1");
                changelog.appendApplied(event, QStringLiteral("evt-%1").arg(i),
                                        QStringLiteral("row-%1").arg(i));
            }
        });
    });
}

// Devices on threads of their own, each asking the snapshot of all rows `rounds` times; the answers' status
// and event counts, and when the last one came.
struct SnapshotAskers {
    std::vector<std::thread> threads;
    // Guards answers, which the threads fill and the test reads.
    std::mutex mutex;
    std::vector<std::pair<int, std::size_t>> answers;
    // Atomic, because the test polls it without the mutex while the threads are still running.
    std::atomic<int> done = 0;

    // The threads start in the constructor's body, when all members they use exist. They keep a
    // pointer to this object, so it has to stay where it is until they are joined. The device ids
    // start with "kassa-", which is what the guard asks for.
    SnapshotAskers(quint16 port, int devices, int rounds) {
        for (int d = 0; d < devices; ++d)
            threads.emplace_back([this, port, d, rounds] {
                try {
                    venquil::testing::LoopbackHttpConnection connection(port, 2 + d);
                    for (int r = 0; r < rounds; ++r) {
                        const venquil::testing::LanLoadReply reply =
                            connection.send("GET", "/hub/v1/masterdata/snapshot?limit=20000",
                                            {{"x-device-id", "kassa-" + QByteArray::number(10 + d)}});
                        // Counted, not parsed: the askers leave the machine's cores to the hub.
                        const std::size_t events =
                            reply.body.startsWith("{\"events\":[") ? reply.body.count("{\"eventId\":") : 0;
                        // Taken only to store the outcome and not during the request, so the
                        // devices really do ask at the same time.
                        const std::lock_guard lock(mutex);
                        answers.emplace_back(reply.status, events);
                    }
                } catch (const std::exception&) {
                    // An exception that left the thread's function would end the whole test
                    // program. It is stored as status -1 instead, which then fails the check for
                    // 200.
                    const std::lock_guard lock(mutex);
                    answers.emplace_back(-1, 0);
                }
                // Reached after a failure too, so the test's wait for all devices does not hang on
                // one that gave up.
                ++done;
            });
    }
    // A thread that is destroyed while still joinable ends the program, so they are joined here,
    // also when a failed assertion leaves the test early.
    ~SnapshotAskers() {
        for (std::thread& thread : threads)
            thread.join();
    }
};

TEST_F(HubOperationRoutesTest, SnapshotsOfTwentyThousandRowsLeaveTheEventLoopAndTheRegisterWorkerFree) {
    fillChangelog(registerDb, 20000);
    // The register's own worker is busy the whole time (a sale): the snapshots do not wait for it.
    venquil::testing::WorkerHold sale(registerDb.database());
    // The event loop's beat: a timer every 10 ms, its longest gap measured.
    QElapsedTimer sinceBeat;
    sinceBeat.start();
    // restart() gives the time since the previous beat and starts the next measurement at once. If
    // something holds the loop for 300 ms, the next beat comes that much later and its gap is kept
    // as the longest.
    qint64 longestGap = 0;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceBeat.restart()); });
    beat.start();
    constexpr int kDevices = 4;
    constexpr int kRounds = 2;
    {
        SnapshotAskers askers(server->port(), kDevices, kRounds);
        // The sale is still held during this wait, so a true result means that all answers came
        // without the register's worker.
        const bool answeredBesideTheSale = QTest::qWaitFor([&] { return askers.done == kDevices; }, 20000);
        // Released whatever the outcome was. If the snapshots were waiting for the worker after
        // all, the threads can now finish; joining them does not run the event loop, so the second
        // wait has to come before the end of this scope.
        sale.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return askers.done == kDevices; }, 60000));
        // Stopped before the checks, so the time they take does not count as a gap.
        beat.stop();
        EXPECT_TRUE(answeredBesideTheSale) << "the snapshots waited for the register's worker";
        const std::lock_guard lock(askers.mutex);
        // Four devices with two rounds each make eight answers; a device that failed halfway
        // leaves fewer.
        ASSERT_EQ(askers.answers.size(), std::size_t(kDevices * kRounds));
        for (const auto& [status, events] : askers.answers) {
            EXPECT_EQ(status, 200);
            // Equal to the number of rows filled in and to the limit in the request, so no answer
            // was cut short.
            EXPECT_EQ(events, 20000u);
        }
    }
    // Generous: on today's machines a beat comes every 10 ms; a snapshot built on the loop takes seconds.
    EXPECT_LT(longestGap, 250) << "the event loop stood still for " << longestGap << " ms";
}

} // namespace hub_operation_routes_test
