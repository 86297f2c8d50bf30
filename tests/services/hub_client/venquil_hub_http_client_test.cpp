/*
 * Drives VenquilHubHttpClient through its public calls against a real hub (HubTestServer), against
 * a scripted peer that records what it gets (FakeCustomerApi), and against a port where nothing
 * listens. The hub tests pair a Satellite first, because protected routes refuse a device without
 * a stored secret, and then check the outcome through a second register or the hub's own store.
 * The wire tests script an answer, run one call to its end with runToEnd, and compare the recorded
 * request or the mapped result. Much of the checking is about how failure shows: some calls return
 * an error, others an empty, missing or "not granted" value.
 */
#include "services/network/hub_client/venquil_hub_http_client.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_pin_proof.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/settings/pin_hash.h"
#include "platform/secure_key_store.h"
#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace venquil;

namespace venquil_hub_http_client_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::RecordedRequest;
using venquil::testing::runToEnd;

QString hubUrl(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// A satellite's client with its secret in a real key store folder.
struct Satellite {
    // The options come in by value, so a test can set other fields, but both secret callbacks are
    // overwritten here. They capture this, so a Satellite has to stay at the address where it was
    // built for as long as its client lives.
    Satellite(const QString& baseUrl, const QString& deviceId, VenquilHubHttpClientOptions options = {})
        : keyStore(dir.path()), secrets(keyStore) {
        // The client gets a callback instead of a fixed secret, so a secret that pairing writes to
        // the key store is there for later calls on the same client. Before pairing, the read
        // gives no value.
        options.deviceSecret = [this] { return secrets.read(); };
        options.storeDeviceSecret = [this](const QString& secret) { secrets.write(secret); };
        client = std::make_unique<VenquilHubHttpClient>(baseUrl, deviceId, QStringLiteral("loc-1"),
                                                        QStringLiteral("tenant-1"), std::move(options));
    }
    // The ASSERT macros return from pair only, not from the calling test. After a failed pairing
    // the test is marked as failed but runs on, so later failures in the same test may just follow
    // from this one.
    void pair(HubTestServer& hub) {
        const auto result = runToEnd(client->pairWithCode(hub.pairingCode(), QStringLiteral("Extra kassa")));
        ASSERT_TRUE(result.ok());
        ASSERT_TRUE(result->granted) << result->failureCode.toStdString();
    }
    // The order of these members matters. The key store needs the folder's path and the secrets
    // need the key store, so they are built from top to bottom. The client comes last and is
    // destroyed first, while the store that its callbacks use still exists.
    QTemporaryDir dir;
    platform::FileSecureKeyStore keyStore;
    HubDeviceSecretStore secrets;
    std::unique_ptr<VenquilHubHttpClient> client;
};

// Gives a port on which connecting fails at once, without waiting for a time-out. Port 0 lets the
// system pick a free one. The number has to be read before close, because a closed server no
// longer reports it. Nothing reserves the port afterwards, so the result holds as long as no other
// process starts listening there.
quint16 closedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// --- against the real hub ---

TEST(VenquilHubHttpClientHubTest, PairsWithTheCodeStoresTheSecretAndReachesProtectedRoutes) {
    HubTestServer hub;
    Satellite satellite(hubUrl(hub.port()), QStringLiteral("kassa-a"));
    EXPECT_TRUE(runToEnd(satellite.client->listDevices()).value().empty()); // not paired: refused

    // A refused code is still an answer from the hub, so the result is ok with granted false.
    // Nothing may reach the key store on this path, or the client would go on to sign with a
    // secret the hub does not know. The check needs a hub whose real code is not 000000.
    const auto wrong =
        runToEnd(satellite.client->pairWithCode(QStringLiteral("000000"), QStringLiteral("Bar")));
    ASSERT_TRUE(wrong.ok());
    EXPECT_FALSE(wrong->granted);
    EXPECT_FALSE(satellite.secrets.read().has_value());

    const auto paired = runToEnd(satellite.client->pairWithCode(hub.pairingCode(), QStringLiteral("Bar")));
    ASSERT_TRUE(paired.ok());
    EXPECT_TRUE(paired->granted);
    EXPECT_FALSE(paired->deviceSecret.has_value()); // kept out of the result
    // The key store is the only place where the test can see the new secret, since the pairing
    // result leaves it empty. The ASSERT guards the dereference in the size check.
    const std::optional<QString> secret = satellite.secrets.read();
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->size(), 64);

    const auto health = runToEnd(satellite.client->health());
    ASSERT_TRUE(health.ok());
    EXPECT_TRUE(health->ok);
    ASSERT_TRUE(health->body);
    EXPECT_TRUE(health->latencyMs.has_value());

    // The same call that gave an empty list before pairing now has entries, which shows that the
    // stored secret is used without building a new client. The search only asks that kassa-a is
    // among them and leaves room for other devices.
    const std::vector<HubRegisteredDevice> devices = runToEnd(satellite.client->listDevices()).value();
    ASSERT_FALSE(devices.empty());
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [](const HubRegisteredDevice& d) {
        return d.deviceId == QStringLiteral("kassa-a");
    }));
}

// Walks one table through its life: a claims t1, b is refused, b cannot release what a holds, a
// releases, and b's new claim succeeds. Each Satellite has its own key store folder, so the hub
// sees two separately paired devices.
TEST(VenquilHubHttpClientHubTest, TableClaimConflictsForASecondRegisterUntilReleased) {
    HubTestServer hub;
    Satellite a(hubUrl(hub.port()), QStringLiteral("kassa-a"));
    Satellite b(hubUrl(hub.port()), QStringLiteral("kassa-b"));
    a.pair(hub);
    b.pair(hub);

    const auto first =
        runToEnd(a.client->claimTable(QStringLiteral("u1"), QStringLiteral("c1"), QStringLiteral("t1")));
    ASSERT_TRUE(first.ok()) << first.errorMessage().toStdString();
    EXPECT_TRUE(first->granted);
    EXPECT_EQ(first->commandId, QStringLiteral("c1"));

    const auto second =
        runToEnd(b.client->claimTable(std::nullopt, QStringLiteral("c2"), QStringLiteral("t1")));
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second->granted);
    EXPECT_EQ(second->ownerDeviceId, QStringLiteral("kassa-a"));
    // The client itself fills in hubRejected when the hub refuses by status, as
    // AnswersMapToResults shows. A real conflict must carry another reason together with the
    // owner, so that a lock held by another register can be told from a hub that turned the
    // request down.
    EXPECT_NE(second->conflictReason, QStringLiteral("hubRejected"));

    // The owner's release has to come second. If b's attempt were to free the lock, a's release
    // would have nothing left to release and the following claim would prove nothing.
    EXPECT_FALSE(runToEnd(b.client->releaseTable(QStringLiteral("t1"))).value());
    EXPECT_TRUE(runToEnd(a.client->releaseTable(QStringLiteral("t1"))).value());
    const auto third =
        runToEnd(b.client->claimTable(std::nullopt, QStringLiteral("c3"), QStringLiteral("t1")));
    ASSERT_TRUE(third.ok());
    EXPECT_TRUE(third->granted);

    const auto order =
        runToEnd(a.client->claimOrder(std::nullopt, QStringLiteral("c4"), QStringLiteral("o1")));
    ASSERT_TRUE(order.ok());
    EXPECT_TRUE(order->granted);
    EXPECT_TRUE(runToEnd(a.client->releaseOrder(QStringLiteral("o1"))).value());

    // An id with path characters stays one segment: it names that table and no other route.
    const auto odd =
        runToEnd(a.client->claimTable(std::nullopt, QStringLiteral("c5"), QStringLiteral("T/1 ?x")));
    ASSERT_TRUE(odd.ok());
    EXPECT_TRUE(odd->granted);
    // A raw slash would split the path into another segment and a raw question mark would start
    // the query. A granted claim does not show which id was locked, so the hub's own store is
    // asked for the lock under the exact text T/1 ?x.
    EXPECT_TRUE(
        hub.hub([](HubStateStore& store) { return store.activeLock("table", "T/1 ?x").has_value(); }));
}

TEST(VenquilHubHttpClientHubTest, SnapshotsParkedOrdersAndSequencesRoundTrip) {
    HubTestServer hub;
    Satellite a(hubUrl(hub.port()), QStringLiteral("kassa-a"));
    a.pair(hub);
    auto& client = *a.client;

    const Json snapshot{
        {"orderId", "o1"}, {"tableId", "t1"}, {"sourceDeviceId", "kassa-a"}, {"lines", Json::array()}};
    // The snapshot goes through push, fetch, remove and a second fetch. The last one must be
    // empty, which shows that the removal reached the hub and was not just reported as done.
    EXPECT_EQ(runToEnd(client.pushOrderSnapshot(snapshot)).value(), SnapshotPushResultaat::aangenomen);
    const std::vector<Json> snapshots = runToEnd(client.fetchOrderSnapshots()).value();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0]["orderId"], "o1");
    EXPECT_TRUE(runToEnd(client.removeOrderSnapshot(QStringLiteral("o1"))).value());
    EXPECT_TRUE(runToEnd(client.fetchOrderSnapshots()).value().empty());

    EXPECT_EQ(runToEnd(client.pushParkedOrder(Json{{"orderId", "p1"}, {"total", 1250}})).value().outcome,
              ParkedPushAnswer::Outcome::accepted);
    const std::vector<Json> parked = runToEnd(client.listParkedOrders()).value();
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0]["total"], 1250);
    // The first delete removes p1 and gives true. The second finds nothing and gives false. That
    // is different from nullopt, which stands for an answer that settles neither, such as the 404
    // in AnswersMapToResults.
    EXPECT_EQ(runToEnd(client.deleteParkedOrder(QStringLiteral("p1"))).value(), std::optional<bool>(true));
    EXPECT_EQ(runToEnd(client.deleteParkedOrder(QStringLiteral("p1"))).value(), std::optional<bool>(false));

    // Receipts and orders count separately, even for the same location. Two receipt calls give 1
    // and 2, and the first order call then gives 500 instead of 3. The start value is the first
    // number handed out by a counter that has not been used yet.
    EXPECT_EQ(runToEnd(client.nextReceiptSequence(QStringLiteral("loc-1"))).value(),
              std::optional<qint64>(1));
    EXPECT_EQ(runToEnd(client.nextReceiptSequence(QStringLiteral("loc-1"))).value(),
              std::optional<qint64>(2));
    EXPECT_EQ(runToEnd(client.nextOrderSequence(QStringLiteral("loc-1"), 500)).value(),
              std::optional<qint64>(500));
}

TEST(VenquilHubHttpClientHubTest, SessionLoginAndManagerCheckedDisconnect) {
    HubTestServer hub;
    // The user must exist at the hub before the sign-ins below, which also count on this user
    // having the PIN 0000.
    hub.addUser(QStringLiteral("manager-1"));
    Satellite a(hubUrl(hub.port()), QStringLiteral("kassa-a"));
    Satellite b(hubUrl(hub.port()), QStringLiteral("kassa-b"));
    a.pair(hub);
    b.pair(hub);

    // No PIN is needed here because the user has no session on another register yet. The sign-in
    // on b below is refused without one, as it would end this session.
    const auto login = runToEnd(
        a.client->sessionLogin(QStringLiteral("Anna"), QStringLiteral("s1"), QStringLiteral("manager-1")));
    ASSERT_TRUE(login.ok()) << login.errorMessage().toStdString();
    EXPECT_TRUE(login->granted);
    // The same user on another register takes the session over from the first, with the user's PIN only.
    const auto refused = runToEnd(
        b.client->sessionLogin(QStringLiteral("Anna"), QStringLiteral("s2"), QStringLiteral("manager-1")));
    ASSERT_TRUE(refused.ok());
    EXPECT_FALSE(refused->granted);
    const auto moved = runToEnd(b.client->sessionLogin(QStringLiteral("Anna"), QStringLiteral("s2"),
                                                       QStringLiteral("manager-1"), QStringLiteral("0000")));
    ASSERT_TRUE(moved.ok());
    EXPECT_TRUE(moved->granted);
    EXPECT_EQ(moved->revokedDeviceId, QStringLiteral("kassa-a"));

    // The three tries go from least to most proof: no manager, a manager without a PIN, then a
    // manager with the PIN. The successful one has to be last because it disconnects kassa-b. The
    // two refusals come back as the value false, not as an error.
    EXPECT_FALSE(runToEnd(a.client->disconnectDevice(QStringLiteral("kassa-b"))).value());
    EXPECT_FALSE(
        runToEnd(a.client->disconnectDevice(QStringLiteral("kassa-b"), QStringLiteral("manager-1"))).value());
    EXPECT_TRUE(runToEnd(a.client->disconnectDevice(QStringLiteral("kassa-b"), QStringLiteral("manager-1"),
                                                    QStringLiteral("0000")))
                    .value());
}

TEST(VenquilHubHttpClientHubTest, MasterdataChangesPageWithTheCursor) {
    HubTestServer hub;
    Satellite a(hubUrl(hub.port()), QStringLiteral("kassa-a"));
    a.pair(hub);
    const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // The rows are written through the register database's own run call. Waiting for it to finish
    // keeps the first fetch from reaching the hub before all three events are stored.
    hub.registerDatabase()
        .run([t0](AppDatabase& database) {
            MasterdataChangelogRepository changelog(database);
            for (const char* id : {"p1", "p2", "p3"}) {
                MasterdataChangeEvent event;
                event.entityType = QStringLiteral("product");
                event.entityId = QString::fromLatin1(id);
                event.version = 1;
                // All three events get the same time on purpose. A cursor made of a time alone
                // could not tell p2 from p3 and would repeat or skip events at a page border, so
                // this data only pages correctly if the id in cursorAfterId is used as well.
                event.changedAt = t0;
                event.snapshot = Json{{"id", id}};
                event.tenantId = QStringLiteral("tenant-1");
                changelog.appendApplied(event, QString(), QStringLiteral("r-") + QString::fromLatin1(id));
            }
        })
        .waitForFinished();
    // The start time is handed over in local time, though it is the epoch in UTC. The client has
    // to convert it, as the wire test checks on the request itself.
    const QDateTime since = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).toLocalTime();
    // With a limit of 2 and three events, the first page holds two, the second holds only p3, and
    // the third is empty. The short second page still carries a cursor, so a caller goes on until
    // a page comes without one.
    const auto first = runToEnd(a.client->fetchMasterdataChanges(2, since));
    ASSERT_TRUE(first.ok()) << first.errorMessage().toStdString();
    ASSERT_EQ(first->events.size(), 2u);
    // Both halves of the cursor are needed for the next call. The ASSERT stops the test here,
    // because reading an empty optional below would be undefined behaviour.
    ASSERT_TRUE(first->cursorSince && first->cursorAfterId);
    const auto second =
        runToEnd(a.client->fetchMasterdataChanges(2, *first->cursorSince, first->cursorAfterId));
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(second->events.size(), 1u);
    EXPECT_EQ(second->events[0]["entityId"], "p3");
    const auto done =
        runToEnd(a.client->fetchMasterdataChanges(2, *second->cursorSince, second->cursorAfterId));
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(done->events.empty());
    EXPECT_FALSE(done->cursorSince.has_value());
}

// --- on the wire, against a recording peer ---

struct WireCase {
    const char* name;
    // The client's calls return tasks of different types. With the value dropped they all become
    // Task<void>, which lets one table and one loop cover them.
    std::function<QCoro::Task<void>(VenquilHubHttpClient&)> call;
    QString method;
    // Compared with the whole request target, so a query such as ?limit=5000 is part of it.
    QString path;
    Json body; // null: empty body; keys compared one by one otherwise
};

// Waits for a call and throws its value away. The task is taken by value because a coroutine keeps
// its parameters in its own frame. A reference would point to a temporary that may be gone by the
// time the coroutine resumes.
template <typename T> QCoro::Task<void> dropValue(QCoro::Task<T> task) {
    auto running = std::move(task);
    co_await running;
}

TEST(VenquilHubHttpClientWireTest, EveryCallSendsItsMethodPathBodyAndHeaders) {
    FakeCustomerApi peer;
    // One body serves all these routes, with fields that several different calls look for. The
    // loop below drops the results, so the answer only has to let each call finish.
    const QByteArray ok =
        R"({"granted":true,"commandId":"c1","released":true,"accepted":true,"next":3,"disconnected":true})";
    // Each path is set up for all three methods, so a call with the wrong method still gets its
    // answer and fails on the method comparison, which names the real difference. The paths have
    // no query here, while the snapshot request carries one, so the peer matches on the path
    // alone.
    for (const char* method : {"GET", "POST", "DELETE"})
        for (const char* path : {"/hub/v1/tables/t1/claim",
                                 "/hub/v1/orders/o1/claim",
                                 "/hub/v1/tables/t1/release",
                                 "/hub/v1/orders/o1/release",
                                 "/hub/v1/tables/states",
                                 "/hub/v1/orders/snapshots",
                                 "/hub/v1/orders/snapshot",
                                 "/hub/v1/orders/snapshot/o1",
                                 "/hub/v1/parked-orders",
                                 "/hub/v1/parked-orders/p1",
                                 "/hub/v1/sequence/next",
                                 "/hub/v1/health",
                                 "/hub/v1/pairing/auto",
                                 "/hub/v1/session/login",
                                 "/hub/v1/devices",
                                 "/hub/v1/devices/d2/disconnect",
                                 "/hub/v1/print",
                                 "/hub/v1/masterdata/changes",
                                 "/hub/v1/tables/t1/adopt",
                                 "/hub/v1/parked-orders/p1/finalized",
                                 "/hub/v1/masterdata/snapshot"})
            peer.respondJson(QString::fromLatin1(method), QString::fromLatin1(path), 200, ok);
    VenquilHubHttpClientOptions options;
    options.kassaNaam = [] { return std::optional<QString>(QStringLiteral("  Bar kassa (1) ")); };
    // A fixed secret lets the test recompute the signature of each request. The peer does no
    // pairing, so nothing else would supply one.
    options.deviceSecret = [] { return std::optional<QString>(QStringLiteral("abc123")); };
    VenquilHubHttpClient client(peer.baseUrl(), QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                QStringLiteral("tenant-1"), options);

    const Json source{{"sourceDeviceId", "dev-1"}};
    // Each body lists only the keys that matter for its case. The sequence cases use loc-9 while
    // the client was built with loc-1, which shows that the location in the body comes from the
    // argument. They also differ in soort and start value: 40 as passed for the order, 1 for the
    // receipt, where the caller gives none.
    const std::vector<WireCase> cases = {
        {"claimTable",
         [](auto& c) {
             // The table's id travels in the field orderId, the same field that an order claim
             // uses. The path is what tells the two kinds of claim apart.
             return dropValue(c.claimTable(QStringLiteral("u1"), QStringLiteral("c1"), QStringLiteral("t1")));
         },
         "POST", "/hub/v1/tables/t1/claim",
         Json{{"commandId", "c1"},
              {"sourceDeviceId", "dev-1"},
              {"actorUserId", "u1"},
              {"orderId", "t1"},
              {"takeover", false}}},
        {"claimOrder",
         [](auto& c) {
             return dropValue(c.claimOrder(std::nullopt, QStringLiteral("c1"), QStringLiteral("o1")));
         },
         "POST", "/hub/v1/orders/o1/claim",
         Json{{"commandId", "c1"}, {"orderId", "o1"}, {"takeover", false}}},
        {"releaseTable", [](auto& c) { return dropValue(c.releaseTable(QStringLiteral("t1"))); }, "POST",
         "/hub/v1/tables/t1/release", source},
        {"releaseOrder", [](auto& c) { return dropValue(c.releaseOrder(QStringLiteral("o1"))); }, "POST",
         "/hub/v1/orders/o1/release", source},
        {"listTableSessions", [](auto& c) { return dropValue(c.listTableSessions()); }, "GET",
         "/hub/v1/tables/states", nullptr},
        {"fetchOrderSnapshots", [](auto& c) { return dropValue(c.fetchOrderSnapshots()); }, "GET",
         "/hub/v1/orders/snapshots", nullptr},
        {"pushOrderSnapshot",
         [](auto& c) {
             return dropValue(c.pushOrderSnapshot(Json{{"orderId", "o1"}}));
         },
         "POST", "/hub/v1/orders/snapshot", Json{{"orderId", "o1"}}},
        {"removeOrderSnapshot",
         [](auto& c) { return dropValue(c.removeOrderSnapshot(QStringLiteral("o1"))); }, "DELETE",
         "/hub/v1/orders/snapshot/o1", nullptr},
        {"listParkedOrders", [](auto& c) { return dropValue(c.listParkedOrders()); }, "GET",
         "/hub/v1/parked-orders", nullptr},
        {"pushParkedOrder",
         [](auto& c) {
             return dropValue(c.pushParkedOrder(Json{{"orderId", "p1"}}));
         },
         "POST", "/hub/v1/parked-orders", Json{{"orderId", "p1"}}},
        {"deleteParkedOrder", [](auto& c) { return dropValue(c.deleteParkedOrder(QStringLiteral("p1"))); },
         "DELETE", "/hub/v1/parked-orders/p1", nullptr},
        {"nextOrderSequence",
         [](auto& c) { return dropValue(c.nextOrderSequence(QStringLiteral("loc-9"), 40)); }, "POST",
         "/hub/v1/sequence/next", Json{{"locationId", "loc-9"}, {"startValue", 40}, {"soort", "order"}}},
        {"nextReceiptSequence",
         [](auto& c) { return dropValue(c.nextReceiptSequence(QStringLiteral("loc-9"))); }, "POST",
         "/hub/v1/sequence/next", Json{{"locationId", "loc-9"}, {"startValue", 1}, {"soort", "bon"}}},
        {"adoptTableOrders", [](auto& c) { return dropValue(c.adoptTableOrders(QStringLiteral("t1"))); },
         "POST", "/hub/v1/tables/t1/adopt", source},
        {"fetchParkedOrder", [](auto& c) { return dropValue(c.fetchParkedOrder(QStringLiteral("p1"))); },
         "GET", "/hub/v1/parked-orders/p1", nullptr},
        {"notifyParkedOrderFinalized",
         [](auto& c) { return dropValue(c.notifyParkedOrderFinalized(QStringLiteral("p1"))); }, "POST",
         "/hub/v1/parked-orders/p1/finalized", source},
        {"fetchMasterdataSnapshot", [](auto& c) { return dropValue(c.fetchMasterdataSnapshot()); }, "GET",
         "/hub/v1/masterdata/snapshot?limit=5000", nullptr},
        {"health", [](auto& c) { return dropValue(c.health()); }, "GET", "/hub/v1/health", nullptr},
        {"autoConnect", [](auto& c) { return dropValue(c.autoConnect(QStringLiteral("Bar"))); }, "POST",
         "/hub/v1/pairing/auto", Json{{"sourceDeviceId", "dev-1"}, {"deviceDisplayName", "Bar"}}},
        {"sessionLogin",
         [](auto& c) {
             return dropValue(
                 c.sessionLogin(QStringLiteral("Anna"), QStringLiteral("s1"), QStringLiteral("u1")));
         },
         "POST", "/hub/v1/session/login",
         Json{{"sessionId", "s1"}, {"userId", "u1"}, {"sourceDeviceId", "dev-1"}, {"displayName", "Anna"}}},
        {"listDevices", [](auto& c) { return dropValue(c.listDevices()); }, "GET", "/hub/v1/devices",
         nullptr},
        {"disconnectDevice", [](auto& c) { return dropValue(c.disconnectDevice(QStringLiteral("d2"))); },
         "POST", "/hub/v1/devices/d2/disconnect", source},
        {"print",
         [](auto& c) {
             // This call has no value to drop, so its task goes into the table as it is. The print
             // bytes are sent as base64 because JSON text cannot hold arbitrary bytes: the two
             // bytes AB become QUI=. The last argument, p2, ends up in roleKey.
             return c.stuurPrintNaarHoofdkassa("AB", QStringLiteral("doc-1"), QStringLiteral("bon"),
                                               QStringLiteral("p2"));
         },
         "POST", "/hub/v1/print",
         Json{{"roleKey", "p2"},
              {"documentType", "bon"},
              {"documentId", "doc-1"},
              {"bytesBase64", "QUI="},
              {"sourceDeviceId", "dev-1"}}},
    };
    for (const WireCase& wire : cases) {
        SCOPED_TRACE(wire.name);
        // Requests pile up in the peer. Clearing them per case makes the count of one below also
        // prove that the call sends no extra request, and makes entry 0 belong to this case.
        peer.clearRequests();
        runToEnd(wire.call(client));
        ASSERT_EQ(peer.requests().size(), 1u);
        const RecordedRequest& sent = peer.requests()[0];
        EXPECT_EQ(sent.method, wire.method);
        EXPECT_EQ(sent.target, wire.path);
        // The content type is sent on each call, including the GET and DELETE calls that have an
        // empty body.
        EXPECT_EQ(sent.header("content-type"), QStringLiteral("application/json"));
        EXPECT_EQ(sent.header("x-device-id"), QStringLiteral("dev-1"));
        EXPECT_EQ(sent.header("x-tenant-id"), QStringLiteral("tenant-1"));
        EXPECT_EQ(sent.header("x-location-id"), QStringLiteral("loc-1"));
        // The name is trimmed and then percent-encoded, which keeps the header value plain ASCII.
        // The two leading spaces and the trailing one disappear, the inner spaces become %20, and
        // the parentheses stay as they are.
        EXPECT_EQ(sent.header("x-device-name"), QStringLiteral("Bar%20kassa%20(1)"));
        // Signed with the secret's key; the secret itself is on no header.
        EXPECT_TRUE(venquil::testing::hubSignatureHolds(QStringLiteral("abc123"), sent.method, sent.target,
                                                        sent.headers, sent.body));
        for (const QString& value : sent.headers)
            EXPECT_FALSE(value.contains(QStringLiteral("abc123")));
        if (wire.body.is_null()) {
            EXPECT_TRUE(sent.body.isEmpty());
            continue;
        }
        const Json body = Json::parse(sent.body.toStdString(), nullptr, false);
        // A missing key reads as null, which differs from each expected value, so a left-out field
        // fails here. Keys that the case does not list are let through.
        for (const auto& [key, value] : wire.body.items())
            EXPECT_EQ(body.value(key, Json()), value) << key;
        if (wire.path.endsWith(QStringLiteral("/claim"))) {
            EXPECT_FALSE(body.contains("tableId"));
            EXPECT_FALSE(body.contains("lockScope"));
            // The request time changes with each run, so only its presence is checked.
            EXPECT_TRUE(body.contains("requestedAt"));
            // The table claim passes the user u1 and the order claim passes none. The test on the
            // path stands for that difference: without a user the key must be left out altogether,
            // not sent as null.
            EXPECT_EQ(body.contains("actorUserId"), wire.path.contains(QStringLiteral("tables")));
        }
    }

    // The since-time goes out in UTC, with exactly the two parameters.
    peer.clearRequests();
    // 13:00 local time equals the expected 12:00 UTC only where the zone is one hour ahead of UTC
    // on 2 March 2026. The expectation therefore depends on the time zone the test process runs
    // in.
    const QDateTime local(QDate(2026, 3, 2), QTime(13, 0), Qt::LocalTime);
    runToEnd(client.fetchMasterdataChanges(50, local));
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].target,
              QStringLiteral("/hub/v1/masterdata/changes?since=2026-03-02T12:00:00.000Z&limit=50"));
}

TEST(VenquilHubHttpClientWireTest, AMasterdataPullWaitsTheRetryAfterAndAsksAgainWithinItsTimeOut) {
    // Both refusals name a wait of one second in Retry-After, one with status 503 and one with
    // 429. The pull has to treat them alike. The headers are the last field in the list, so the
    // fields before them must be filled in as well.
    const CannedResponse busy{503, R"({"error":"hub_bezet"})", "application/json", false, false, 0, false,
                              -1,  {{"Retry-After", "1"}}};
    const CannedResponse own{429,
                             R"({"error":"te_veel_verzoeken"})",
                             "application/json",
                             false,
                             false,
                             0,
                             false,
                             -1,
                             {{"Retry-After", "1"}}};
    const QString changes = QStringLiteral("/hub/v1/masterdata/changes");
    const QString snapshot = QStringLiteral("/hub/v1/masterdata/snapshot");
    {
        FakeCustomerApi peer;
        // Answers given for the same route are queued and used in order. The first request gets
        // the 503, the second the 429 and the third the events, so one call to the client becomes
        // three requests.
        peer.respond(QStringLiteral("GET"), changes, busy);
        peer.respond(QStringLiteral("GET"), changes, own);
        peer.respondJson(QStringLiteral("GET"), changes, 200, R"({"events":[{"eventId":"e-1"}]})");
        peer.respond(QStringLiteral("GET"), snapshot, busy);
        peer.respondJson(QStringLiteral("GET"), snapshot, 200, R"({"events":[{"eventId":"e-2"}]})");
        VenquilHubHttpClient client(peer.baseUrl(), QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                    QStringLiteral("tenant-1"));
        QElapsedTimer took;
        took.start();
        const auto page =
            runToEnd(client.fetchMasterdataChanges(500, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)));
        ASSERT_TRUE(page.ok()) << page.errorMessage().toStdString();
        EXPECT_EQ(page->events.size(), 1u);
        EXPECT_EQ(peer.requestsTo(changes).size(), 3u);
        // Two waits of one second each make at least 2000 ms. The time is read before the snapshot
        // call below, whose own wait would otherwise be counted too.
        EXPECT_GE(took.elapsed(), 2000) << "asked again before the named second was over";
        const auto events = runToEnd(client.fetchMasterdataSnapshot());
        ASSERT_TRUE(events.ok());
        // There are two layers to check. The result tells whether the call went through, and the
        // optional inside it tells whether the hub had a snapshot to give; a 404 leaves that
        // optional empty. Both must hold before the size can be read.
        ASSERT_TRUE(events->has_value());
        EXPECT_EQ(events.value()->size(), 1u);
        EXPECT_EQ(peer.requestsTo(snapshot).size(), 2u);
    }
    {
        // No time left for the wait: the refusal is the answer, asked once.
        FakeCustomerApi peer;
        peer.respond(QStringLiteral("GET"), changes, busy);
        VenquilHubHttpClientOptions options;
        // The named wait of 1000 ms is longer than the whole limit of 800 ms, so a second request
        // could never finish in time. The client has to return the error directly.
        options.timeoutOverride = std::chrono::milliseconds(800);
        VenquilHubHttpClient client(peer.baseUrl(), QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                    QStringLiteral("tenant-1"), options);
        const auto page =
            runToEnd(client.fetchMasterdataChanges(500, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)));
        EXPECT_FALSE(page.ok());
        EXPECT_EQ(peer.requestsTo(changes).size(), 1u);
    }
}

// A sign-in with a PIN takes two requests. The client first asks for a challenge for the user,
// derives a key from the PIN with the salt and iteration count it gets, and then sends the login
// with a proof made from that key and the nonce.
TEST(VenquilHubHttpClientWireTest, ASignInWithAPinSendsAProofOfItAndNeverThePin) {
    FakeCustomerApi peer;
    const QByteArray salt = QByteArrayLiteral("zout-van-anna-16");
    peer.respondWith(QStringLiteral("POST"), QStringLiteral("/hub/v1/pin/challenge"),
                     [&](const RecordedRequest&) {
                         const Json challenge{
                             {"nonce", "n-1"}, {"salt", salt.toBase64().toStdString()}, {"iterations", 1000}};
                         return CannedResponse{200, QByteArray::fromStdString(challenge.dump())};
                     });
    peer.respondWith(QStringLiteral("POST"), QStringLiteral("/hub/v1/session/login"),
                     [](const RecordedRequest&) {
                         return CannedResponse{200, R"({"granted":true})"};
                     });
    VenquilHubHttpClient client(peer.baseUrl(), QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                QStringLiteral("tenant-1"));

    const auto record = runToEnd(client.sessionLogin(QStringLiteral("Anna"), QStringLiteral("s1"),
                                                     QStringLiteral("u1"), QStringLiteral("1234")));
    ASSERT_TRUE(record.ok());
    EXPECT_TRUE(record->granted);
    ASSERT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(peer.requests()[0].target, QStringLiteral("/hub/v1/pin/challenge"));
    EXPECT_EQ(peer.requests()[0].body.toStdString(), R"({"userId":"u1"})");
    const Json plain{
        {"sessionId", "s1"}, {"userId", "u1"}, {"sourceDeviceId", "dev-1"}, {"displayName", "Anna"}};
    // The proof covers the nonce, method, path, device and user, so changing one of them here
    // breaks the match. The expected body is built with the hub's own helpers and compared as
    // text, which is stricter than the check per key in the wire table: an extra field would fail
    // too.
    const Json expected = withHubPinProof(
        plain, pinProofKeyOf(derivePinKey(QStringLiteral("1234"), salt, 1000)), QStringLiteral("n-1"),
        QStringLiteral("POST"), QStringLiteral("/hub/v1/session/login"), QStringLiteral("dev-1"),
        QStringLiteral("u1"));
    EXPECT_EQ(peer.requests()[1].body.toStdString(), expected.dump());
    for (const RecordedRequest& sent : peer.requests())
        EXPECT_FALSE(sent.body.contains("1234")) << sent.body.toStdString();

    // No challenge from the main register: the sign-in goes without a proof, still without the PIN.
    peer.respondWith(QStringLiteral("POST"), QStringLiteral("/hub/v1/pin/challenge"),
                     [](const RecordedRequest&) {
                         return CannedResponse{503, "{}"};
                     });
    peer.clearRequests();
    runToEnd(client.sessionLogin(QStringLiteral("Anna"), QStringLiteral("s1"), QStringLiteral("u1"),
                                 QStringLiteral("1234")));
    // The failed challenge was still asked for, so there are two requests again. The login body
    // must equal the plain one exactly, with no empty or partial proof fields left in it.
    ASSERT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(peer.requests()[1].body.toStdString(), plain.dump());
}

TEST(VenquilHubHttpClientWireTest, NoDeviceNameHeaderWithoutAUsableName) {
    FakeCustomerApi peer;
    peer.respondJson("GET", "/hub/v1/health", 200, "{}");
    // A missing name and a name of only spaces must behave the same. After trimming, the second
    // has nothing left to send.
    for (const std::optional<QString>& name :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("   "))}) {
        VenquilHubHttpClientOptions options;
        options.kassaNaam = [name] { return name; };
        VenquilHubHttpClient client(peer.baseUrl(), QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                    QStringLiteral("tenant-1"), options);
        peer.clearRequests();
        runToEnd(client.health());
        ASSERT_EQ(peer.requests().size(), 1u);
        EXPECT_FALSE(peer.requests()[0].headers.contains(QStringLiteral("x-device-name")));
        // No secret callback is set in these options, so there is no key to sign with and the
        // signature header is left out entirely.
        EXPECT_FALSE(peer.requests()[0].headers.contains(QStringLiteral("x-venquil-signature")));
    }
}

TEST(VenquilHubHttpClientWireTest, AnswersMapToResults) {
    FakeCustomerApi peer;
    VenquilHubHttpClient client(peer.baseUrl(), QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                QStringLiteral("tenant-1"));
    // Replaces the route's answer (canned answers would queue).
    auto answer = [&peer](const char* method, const char* path, int status, QByteArray json) {
        // The handler runs later, when a request comes in, so it keeps its own copies of the
        // status and the body. References to the parameters would be dead by then.
        peer.respondWith(QString::fromLatin1(method), QString::fromLatin1(path),
                         [status, json](const RecordedRequest&) {
                             return CannedResponse{status, json};
                         });
    };
    // Claims refused by status keep the caller's command id.
    for (int status : {403, 503}) {
        // The empty body holds no command id, so c9 can only come from the caller's argument. The
        // call itself counts as ok, since the hub did answer, and hubRejected without an owner
        // marks a refusal that is not a lock conflict.
        answer("POST", "/hub/v1/tables/t1/claim", status, "{}");
        const auto refused =
            runToEnd(client.claimTable(std::nullopt, QStringLiteral("c9"), QStringLiteral("t1")));
        ASSERT_TRUE(refused.ok());
        EXPECT_FALSE(refused->granted);
        EXPECT_EQ(refused->commandId, QStringLiteral("c9"));
        EXPECT_EQ(refused->conflictReason, QStringLiteral("hubRejected"));
        EXPECT_FALSE(refused->ownerDeviceId.has_value());
    }
    // A 409 has its own outcome because the hub did handle the push and reports that another
    // register holds the order. A 500 says nothing of the kind and falls under mislukt.
    const std::vector<std::pair<int, SnapshotPushResultaat>> pushes = {
        {200, SnapshotPushResultaat::aangenomen},
        {409, SnapshotPushResultaat::overgenomenDoorAnder},
        {500, SnapshotPushResultaat::mislukt}};
    for (const auto& [status, expected] : pushes) {
        answer("POST", "/hub/v1/orders/snapshot", status, "{}");
        EXPECT_EQ(runToEnd(client.pushOrderSnapshot(Json{{"orderId", "o1"}})).value(), expected)
            << snapshotPushResultaatText(expected).toStdString();
    }
    // For a 200 the status is enough: the body does not say that anything was released, and the
    // result is still true. A 404 gives nullopt instead of false.
    answer("DELETE", "/hub/v1/parked-orders/p1", 200, "{}");
    EXPECT_EQ(runToEnd(client.deleteParkedOrder(QStringLiteral("p1"))).value(), std::optional<bool>(true));
    answer("DELETE", "/hub/v1/parked-orders/p1", 404, "{}");
    EXPECT_EQ(runToEnd(client.deleteParkedOrder(QStringLiteral("p1"))).value(), std::nullopt);

    answer("GET", "/hub/v1/tables/states", 200, R"({"tableSessions":[{"tableId":"t4"}]})");
    const std::vector<HubTableSession> sessions = runToEnd(client.listTableSessions()).value().value();
    ASSERT_EQ(sessions.size(), 1u);
    // The session in the answer has only a tableId, so these values are the client's defaults. The
    // time falls back to the current moment, and the margin of five seconds leaves room for a slow
    // run.
    EXPECT_EQ(sessions[0].status, QStringLiteral("occupied"));
    EXPECT_TRUE(sessions[0].assignedDeviceId.isEmpty());
    EXPECT_LE(sessions[0].updatedAt.secsTo(QDateTime::currentDateTimeUtc()), 5);
    // A failed read gives none, an empty list only when the hub says so; an unreadable session is skipped.
    answer("GET", "/hub/v1/tables/states", 200, R"({"tableSessions":[{"tableId":"t4"},{"tableId":7}]})");
    const auto readable = runToEnd(client.listTableSessions()).value();
    ASSERT_TRUE(readable);
    ASSERT_EQ(readable->size(), 1u);
    EXPECT_EQ(readable->front().tableId, QStringLiteral("t4"));
    answer("GET", "/hub/v1/tables/states", 500, "{}");
    EXPECT_EQ(runToEnd(client.listTableSessions()).value(), std::nullopt);
    answer("GET", "/hub/v1/tables/states", 200, R"({"tableSessions":[]})");
    EXPECT_EQ(runToEnd(client.listTableSessions()).value(), std::optional(std::vector<HubTableSession>{}));

    answer("POST", "/hub/v1/sequence/next", 200, "{}");
    // The answer is a 200 without a next number. The client must report that it has none, because
    // a made-up value such as the start value could hand out a receipt number twice.
    EXPECT_EQ(runToEnd(client.nextReceiptSequence(QStringLiteral("loc-1"))).value(), std::nullopt);

    answer("POST", "/hub/v1/pairing/auto", 200, R"({"granted":true,"slotNumber":"3"})");
    const auto auto1 = runToEnd(client.autoConnect(QStringLiteral("Bar"))).value();
    // Wrong types are not all treated alike. A slotNumber sent as text is dropped and the pairing
    // stays granted, while a numeric hubEndpoint further down makes the whole answer unusable and
    // gives network_error, even though it says granted.
    EXPECT_TRUE(auto1.granted);
    EXPECT_FALSE(auto1.slotNumber.has_value());
    answer("POST", "/hub/v1/pairing/auto", 403, "{}");
    EXPECT_EQ(runToEnd(client.autoConnect(QStringLiteral("Bar"))).value().failureCode,
              QStringLiteral("hub_rejected"));
    answer("POST", "/hub/v1/pairing/auto", 200, R"({"granted":true,"hubEndpoint":5})");
    const auto bad = runToEnd(client.autoConnect(QStringLiteral("Bar"))).value();
    EXPECT_FALSE(bad.granted);
    EXPECT_EQ(bad.failureCode, QStringLiteral("network_error"));
    EXPECT_EQ(bad.failureMessage, QStringLiteral("Hoofdkassa niet bereikbaar."));

    answer("GET", "/hub/v1/devices", 200, R"({"devices":[{"deviceId":"d1"}]})");
    const std::vector<HubRegisteredDevice> devices = runToEnd(client.listDevices()).value();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].connectionStatus, HubDeviceConnectionStatus::offline);
    EXPECT_EQ(devices[0].deviceRole, QStringLiteral("satellite"));
    answer("GET", "/hub/v1/devices", 200,
           R"({"devices":[{"deviceId":"d1"},{"deviceId":"d2","lastSeenAt":"gisteren"},7]})");
    const std::vector<HubRegisteredDevice> listed = runToEnd(client.listDevices()).value();
    // Only d1 is left. A missing lastSeenAt is accepted, as d1 shows, but one that cannot be read
    // as a time drops its entry, and so does an element that is not an object. The rest of the
    // list survives.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].deviceId, QStringLiteral("d1"));

    // PilotDiag keeps its lines in state shared by the whole process. Clearing it first makes sure
    // that the last line checked below comes from this health call and not from an earlier test.
    PilotDiag::clearForTests();
    answer("GET", "/hub/v1/health", 503, "down");
    const HubHealthRecord down = runToEnd(client.health()).value();
    EXPECT_FALSE(down.ok);
    EXPECT_TRUE(down.latencyMs.has_value());
    const auto lines = PilotDiag::recent();
    ASSERT_FALSE(lines.empty());
    // The body "down" is four bytes long, hence bytes=4. The comparison stops at latencyMs=
    // because the measured time differs per run.
    EXPECT_TRUE(lines.back().message.startsWith(QStringLiteral("health: HTTP 503 bytes=4 latencyMs=")))
        << lines.back().message.toStdString();

    answer("GET", "/hub/v1/masterdata/snapshot", 404, "{}");
    // A 404 gives no snapshot at all, while an empty event list gives a snapshot with nothing in
    // it. The adopt call below keeps the same distinction for a 500.
    EXPECT_EQ(runToEnd(client.fetchMasterdataSnapshot()).value(), std::nullopt);
    answer("GET", "/hub/v1/masterdata/snapshot", 200, R"({"events":[]})");
    EXPECT_EQ(runToEnd(client.fetchMasterdataSnapshot()).value(),
              std::optional<std::vector<Json>>(std::vector<Json>{}));
    answer("POST", "/hub/v1/tables/t1/adopt", 200, R"({"orders":[{"orderId":"o1"}]})");
    const auto adopted = runToEnd(client.adoptTableOrders(QStringLiteral("t1"))).value();
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->size(), 1u);
    answer("POST", "/hub/v1/tables/t1/adopt", 500, "{}");
    EXPECT_EQ(runToEnd(client.adoptTableOrders(QStringLiteral("t1"))).value(), std::nullopt);

    // A failing change pull during resync is an error, never "no changes".
    answer("GET", "/hub/v1/masterdata/changes", 500, "{}");
    EXPECT_FALSE(runToEnd(client.fetchMasterdataChanges(10, QDateTime::currentDateTimeUtc())).ok());
    // One event that is not an object fails the whole page, unlike the device list, which skips
    // such entries. If it were skipped here, the cursor would move past a change that the register
    // never received.
    answer("GET", "/hub/v1/masterdata/changes", 200, R"({"events":[1]})");
    EXPECT_FALSE(runToEnd(client.fetchMasterdataChanges(10, QDateTime::currentDateTimeUtc())).ok());

    answer("POST", "/hub/v1/print", 502, R"({"ok":false,"error":"Printer p2 offline"})");
    const auto printed = runToEnd(client.stuurPrintNaarHoofdkassa(
        "AB", QStringLiteral("d"), QStringLiteral("bon"), QStringLiteral("p2")));
    ASSERT_FALSE(printed.ok());
    // The message joins the status and the error text from the hub's answer. Its prefix differs
    // from hub.print_unreachable, which the closed port gives, so a printer problem can be told
    // from a hub that cannot be reached.
    EXPECT_EQ(printed.errorMessage(), QStringLiteral("hub.print_failed: 502 \u2014 Printer p2 offline"));
}

TEST(VenquilHubHttpClientErrorTest, ClosedPortTimeoutsAndOversizedAnswers) {
    VenquilHubHttpClient closed(hubUrl(closedPort()), QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                QStringLiteral("tenant-1"));
    // With no hub to connect to, the calls fall into two groups. Claim, release, sign-in, change
    // pull and print return an error. Health, the parked list, the snapshot push and the automatic
    // pairing return a normal value that itself shows the failure.
    EXPECT_FALSE(runToEnd(closed.claimTable(std::nullopt, QStringLiteral("c1"), QStringLiteral("t1"))).ok());
    EXPECT_FALSE(runToEnd(closed.releaseTable(QStringLiteral("t1"))).ok());
    EXPECT_FALSE(
        runToEnd(closed.sessionLogin(QStringLiteral("A"), QStringLiteral("s"), QStringLiteral("u"))).ok());
    EXPECT_FALSE(runToEnd(closed.health()).value().ok);
    EXPECT_TRUE(runToEnd(closed.listParkedOrders()).value().empty());
    EXPECT_EQ(runToEnd(closed.pushOrderSnapshot(Json{{"orderId", "o"}})).value(),
              SnapshotPushResultaat::mislukt);
    EXPECT_EQ(runToEnd(closed.autoConnect(QStringLiteral("Bar"))).value().failureCode,
              QStringLiteral("network_error"));
    EXPECT_FALSE(runToEnd(closed.fetchMasterdataChanges(10, QDateTime::currentDateTimeUtc())).ok());
    const auto print = runToEnd(closed.stuurPrintNaarHoofdkassa("AB", QStringLiteral("d"),
                                                                QStringLiteral("bon"), QStringLiteral("p1")));
    ASSERT_FALSE(print.ok());
    EXPECT_TRUE(print.errorMessage().startsWith(QStringLiteral("hub.print_unreachable: ")));

    FakeCustomerApi peer;
    CannedResponse hang;
    // The peer leaves these requests unanswered, so only the client's own limit of 150 ms can end
    // the calls.
    hang.hang = true;
    peer.respond("POST", "/hub/v1/orders/snapshot", hang);
    peer.respond("POST", "/hub/v1/tables/t1/claim", hang);
    // The answer is valid JSON of more than 4096 bytes and the client accepts at most 1024, so it
    // is the size that makes it fail. The list then comes back empty, just as with the closed
    // port.
    peer.respondJson("GET", "/hub/v1/parked-orders", 200,
                     QByteArray(R"({"orders":[{"note":")") + QByteArray(4096, 'x') + R"("}]})");
    VenquilHubHttpClientOptions options;
    options.timeoutOverride = std::chrono::milliseconds(150);
    options.maxAnswerBytes = 1024;
    VenquilHubHttpClient client(peer.baseUrl(), QStringLiteral("dev-1"), QStringLiteral("loc-1"),
                                QStringLiteral("tenant-1"), options);
    EXPECT_EQ(runToEnd(client.pushOrderSnapshot(Json{{"orderId", "o"}})).value(),
              SnapshotPushResultaat::mislukt);
    // The same time-out that gave the snapshot push the value mislukt gives the claim an error. A
    // claim that timed out may or may not have reached the hub, so it must not look like a
    // refusal.
    const auto claim = runToEnd(client.claimTable(std::nullopt, QStringLiteral("c1"), QStringLiteral("t1")));
    ASSERT_FALSE(claim.ok());
    EXPECT_TRUE(claim.errorMessage().startsWith(QStringLiteral("hub.unreachable: ")))
        << claim.errorMessage().toStdString();
    EXPECT_TRUE(runToEnd(client.listParkedOrders()).value().empty());

    // The health route is set up to answer 200, so the failure below can only come from the client
    // being closed. This has to stay the last step, as the client is of no further use to the
    // test.
    client.close();
    peer.respondJson("GET", "/hub/v1/health", 200, "{}");
    EXPECT_FALSE(runToEnd(client.health()).value().ok);
}

TEST(VenquilHubHttpClientLogTest, EndpointsLoseTheirUserInfo) {
    // Everything between the scheme and the @ has to go, with or without a password, so that
    // credentials do not end up in a log. The host, port and path stay, and an endpoint without
    // user info comes back unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {"http://user:pw@10.0.0.5:8765", "http://10.0.0.5:8765"},
        {"http://10.0.0.5:8765", "http://10.0.0.5:8765"},
        {"http://admin@hub.local:8765/x", "http://hub.local:8765/x"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(hubEndpointForLog(in), out) << in.toStdString();
}

} // namespace venquil_hub_http_client_test
