/*
 * Starts a complete hub server inside the test process, talks to it over loopback HTTP as paired,
 * unpaired and impersonating devices, and checks status, error name, JSON and stored state. A test
 * builds a HubTestServer, pairs devices to get their secrets, sends requests signed with those
 * secrets, and looks into or changes the HubStateStore behind the routes through hub.hub(...).
 * Pairing has to come before signing, because the secret comes out of it. Tests that span a
 * restart run two servers in turn over one temporary folder, and time limits are reached by moving
 * hub.clock or by giving the signer an explicit time.
 */
#include "core/domain/masterdata_sync_entries.h"
#include "core/hub/hub_request_signature.h"
#include "core/hub/hub_tables.h"
#include "core/masterdata/masterdata_hub_follow.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "services/hub/hub_request_verifier.h"
#include "support/hub_test_server.h"
#include "support/lan_load.h"

#include "core/database/app_database.h"
#include "core/runtime/id_source.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace venquil;

namespace hub_server_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestReply;
using venquil::testing::HubTestServer;
using venquil::testing::LanLoadReply;
using venquil::testing::LoopbackHttpConnection;

// A JSON object without "error" gives an empty string, so a missing error shows up as a failed
// comparison. nlohmann's value() throws when the JSON is not an object, so replies in plain text
// are compared through their body instead.
std::string errorOf(const HubTestReply& reply) {
    return reply.json().value("error", std::string());
}

// `body` for POST `path` from `device` naming `user` as the manager, with a proof of `pin`.
Json asManagerOf(HubTestServer& hub, const HubTestDevice& device, const QString& path, Json body,
                 const char* user, const char* pin) {
    // The id has to be in the body before withPinProof gets it: the body is moved into that call,
    // so a field set here afterwards would not reach the request. Callers pass the same path here
    // as to the post itself.
    body["managerUserId"] = user;
    return hub.withPinProof(device, path, std::move(body), QString::fromLatin1(user),
                            QString::fromLatin1(pin));
}

TEST(HubServerTrustTest, UnpairedCallersReachOnlyHealthDiscoverAndPairingWithoutTheCode) {
    HubTestServer hub;
    // Names the hub's own device id but holds no secret. It has to get the same answer as a caller
    // that names no device at all, so knowing the hub's id opens nothing.
    const HubTestDevice spoofed{QStringLiteral("hub-main"), QString()};
    for (const auto& [method, path] :
         std::vector<std::pair<QByteArray, QString>>{{"GET", "/hub/v1/devices"},
                                                     {"GET", "/hub/v1/location/context"},
                                                     {"GET", "/hub/v1/masterdata/changes"},
                                                     {"GET", "/hub/v1/events"},
                                                     {"POST", "/hub/v1/session/login"},
                                                     {"POST", "/hub/v1/pairing/refresh"},
                                                     {"POST", "/hub/v1/devices/tablet-1/disconnect"},
                                                     {"GET", "/hub/v1/orders/snapshots"}}) {
        SCOPED_TRACE(path.toStdString());
        // The cast gives both elements of the braced list the same type, const HubTestDevice*;
        // with a bare nullptr the list would have no single element type and the loop would not
        // compile.
        for (const HubTestDevice* who : {static_cast<const HubTestDevice*>(nullptr), &spoofed}) {
            const HubTestReply reply = hub.request(method, path, "{\"userId\":\"u1\"}", who);
            EXPECT_EQ(reply.status, 403);
            EXPECT_EQ(errorOf(reply), "device_not_paired");
        }
    }
    // One of the refused routes was a login for u1. A 403 alone would not show whether the handler
    // had already stored the session, so the store is asked as well.
    EXPECT_TRUE(hub.hub([](HubStateStore& store) { return store.userSessions().empty(); }));

    const Json health = hub.get(QStringLiteral("/hub/v1/health")).json();
    EXPECT_EQ(health["status"], "ok");
    EXPECT_EQ(health["hubDeviceId"], "hub-main");
    EXPECT_FALSE(health.contains("deviceLabel"));
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/discover")).json()["service"], "venquil-hub");

    const QString code = hub.pairingCode();
    // The length is asserted first because the reply is searched for this code further down. A
    // search for an empty code would say nothing about whether the code leaked.
    ASSERT_EQ(code.size(), 6);
    // The open status route tells an unpaired caller nothing of the offer.
    const HubTestReply pairing = hub.get(QStringLiteral("/hub/v1/pairing"));
    EXPECT_EQ(pairing.json(), Json::object());
    EXPECT_FALSE(pairing.body.contains(code.toUtf8()));

    // HEAD answers like GET without a body; an oversized body is refused before any handler.
    const HubTestReply head = hub.request("HEAD", QStringLiteral("/hub/v1/health"));
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    // One byte over the limit is the smallest size that must be refused. The body passed along is
    // empty and only the header claims this length, so the 413 has to follow from the announced
    // size.
    const QByteArray tooLong = QByteArray::number(VenquilHubServer::kMaxBodyBytes + 1);
    EXPECT_EQ(hub.request("POST", QStringLiteral("/hub/v1/pairing/validate"), {}, nullptr,
                          {{"content-length", tooLong}})
                  .status,
              413);
}

TEST(HubServerTrustTest, PairingWithTheCodeGivesASecretWhoseSignatureOpensTheRoutes) {
    HubTestServer hub;
    const HubTestDevice tablet = hub.pairDevice(QStringLiteral("tablet-1"), QStringLiteral("Terras"));
    ASSERT_EQ(tablet.secret.size(), 64);
    const HubTestDevice bar = hub.pairDevice(QStringLiteral("bar-1"), QStringLiteral("Bar"));

    // A satellite sees what its screens need of the others: not their addresses, versions or timings.
    const HubTestReply devices = hub.get(QStringLiteral("/hub/v1/devices"), &tablet);
    ASSERT_EQ(devices.status, 200);
    std::vector<std::string> ids;
    // The parsed reply is kept in a variable because the loop walks over a part of it. Looping
    // over devices.json()["devices"] directly would leave a reference into a temporary that is
    // already destroyed before C++23.
    const Json listed = devices.json();
    for (const Json& device : listed["devices"]) {
        ids.push_back(device["deviceId"].get<std::string>());
        const bool own = device["deviceId"] == "tablet-1";
        SCOPED_TRACE(device.dump());
        // The expected value differs per entry. The caller is tablet-1, so its own entry must have
        // lastKnownIp, pairedAt and protocolVersion but not lastCommandAt, while for hub-main and
        // bar-1 all four must be absent.
        for (const char* key : {"lastKnownIp", "pairedAt", "protocolVersion", "lastCommandAt"})
            EXPECT_EQ(device.contains(key), own && std::string(key) != "lastCommandAt") << key;
        for (const char* key : {"displayName", "isHub", "connectionStatus", "openLocks", "lastSeenAt"})
            EXPECT_TRUE(device.contains(key)) << key;
    }
    // The order is part of the check: the hub first, then the devices in the order in which they
    // paired. The extra parentheses keep the commas inside the braces from being read as separate
    // macro arguments.
    EXPECT_EQ(ids, (std::vector<std::string>{"hub-main", "tablet-1", "bar-1"}));
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/health"), &tablet).json()["deviceLabel"], "Terras");

    // Has the same 64 characters in length as a secret from pairing, so the refusal is about the
    // value of the key and not about its size.
    const HubTestDevice wrongSecret{tablet.id, QString(64, QLatin1Char('a'))};
    const HubTestReply wrong = hub.get(QStringLiteral("/hub/v1/devices"), &wrongSecret);
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(errorOf(wrong), "signature_invalid");
    // The key of one device under the id of another is that device's wrong key; the hub's own id and an
    // unknown id are never paired.
    const HubTestDevice barWithTabletsKey{bar.id, tablet.secret};
    // The two error names tell the cases apart: a paired id with a key that is not its own gives
    // signature_invalid, while an id without a pairing gives device_not_paired even though the key
    // itself belongs to a paired device.
    const HubTestReply asBar = hub.get(QStringLiteral("/hub/v1/devices"), &barWithTabletsKey);
    EXPECT_EQ(errorOf(asBar), "signature_invalid");
    for (const QString& other : {QStringLiteral("tablet-2"), QStringLiteral("hub-main")}) {
        const HubTestDevice borrowed{other, tablet.secret};
        const HubTestReply reply = hub.get(QStringLiteral("/hub/v1/devices"), &borrowed);
        EXPECT_EQ(reply.status, 403);
        EXPECT_EQ(errorOf(reply), "device_not_paired");
    }
}

// A long step of the register's own work holds its thread: meanwhile a stranger's request to a guarded
// route and a paired device's request with a wrong key are both refused without that thread (the check
// reads the key on the hub worker), and the paired device's right request is served once it is free.
TEST(HubServerTrustTest, RequestsAreCheckedWhileTheRegistersOwnThreadIsBusy) {
    HubTestServer hub;
    const HubTestDevice tablet = hub.pairDevice(QStringLiteral("tablet-1"));
    const quint16 port = hub.port();
    const QByteArray target = "/hub/v1/devices";
    // Runs a blocking HTTP exchange on a thread of its own, so this thread can stay busy
    // meanwhile. Port, target and headers are captured by value because the work goes on after
    // this lambda has returned.
    const auto ask = [port, target](const QList<QPair<QByteArray, QByteArray>>& headers) {
        return std::async(std::launch::async, [port, target, headers] {
            LoopbackHttpConnection connection(port, 1);
            return connection.send("GET", target, headers);
        });
    };
    // Both signed requests use the same signing time, so a difference in freshness cannot explain
    // why one is refused and the other served.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::future<LanLoadReply> stranger = ask({});
    std::future<LanLoadReply> wrongKey = ask(hubSignedHeaders(
        tablet.id, hubSigningKeyOfSecret(QString(64, QLatin1Char('a'))), "GET", target, {}, now));
    std::future<LanLoadReply> paired =
        ask(hubSignedHeaders(tablet.id, hubSigningKeyOfSecret(tablet.secret), "GET", target, {}, now));

    // This thread runs no event loop while it waits.
    EXPECT_EQ(stranger.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(wrongKey.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Here a timeout is the wanted outcome: a reply within these 300 ms would mean the request was
    // served without the register's thread. A passing run spends this time in full, which is why
    // it is short.
    EXPECT_EQ(paired.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);

    QElapsedTimer waited;
    waited.start();
    // Running the event loop is what frees the register's thread to serve the waiting request. The
    // loop gives up after 10 s, so a reply that does not come is reported by the assertion below,
    // before get() would block the very thread the request needs.
    while (paired.wait_for(std::chrono::seconds(0)) != std::future_status::ready && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(paired.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    const auto errorIn = [](const LanLoadReply& reply) {
        return Json::parse(reply.body.toStdString(), nullptr, false).value("error", std::string());
    };
    const LanLoadReply refused = stranger.get();
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(errorIn(refused), "device_not_paired");
    const LanLoadReply wrong = wrongKey.get();
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(errorIn(wrong), "signature_invalid");
    EXPECT_EQ(paired.get().status, 200);
}

TEST(HubServerTrustTest, ADeviceCannotActUnderAnotherDevicesId) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    hub.pairDevice(QStringLiteral("kassa-b"));
    for (const char* key : {"sourceDeviceId", "deviceId", "managerDeviceId", "ownerDeviceId"}) {
        // Besides the other device's id, the list holds values that are not strings. A check that
        // treated a non-string as absent would let those through. Four keys times five values make
        // 20 logins, and none may leave a session behind.
        for (const Json& named : {Json("kassa-b"), Json(0), Json(false), Json::object(), Json::array()}) {
            SCOPED_TRACE(std::string(key) + " " + named.dump());
            const HubTestReply reply =
                hub.post(QStringLiteral("/hub/v1/session/login"), Json{{"userId", "u1"}, {key, named}}, &a);
            EXPECT_EQ(reply.status, 403);
            EXPECT_EQ(errorOf(reply), "device_mismatch");
        }
    }
    EXPECT_TRUE(hub.hub([](HubStateStore& store) { return store.userSessions().empty(); }));
    // Nobody pairs under the hub's own id.
    const Json asHub = hub.post(QStringLiteral("/hub/v1/pairing/validate"),
                                Json{{"code", hub.pairingCode()}, {"sourceDeviceId", "hub-main"}})
                           .json();
    // The code sent is the valid one, so the refusal rests on the device id alone. Pairing reports
    // it in the body through "granted" and must not hand out a secret with it.
    EXPECT_EQ(asHub["granted"], false);
    EXPECT_FALSE(asHub.contains("deviceSecret"));

    // The body names no device this time, so the kassa-a found in the stored session can only have
    // come from the device that signed the request.
    const Json own = hub.post(QStringLiteral("/hub/v1/session/login"), Json{{"userId", "u1"}}, &a).json();
    EXPECT_EQ(own["granted"], true);
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.userSessions().find("u1")->deviceId; }),
              QStringLiteral("kassa-a"));
}

TEST(HubServerTrustTest, AnotherRegistersTableSnapshotCannotBeOverwrittenThroughTheBody) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    const QString snapshot = QStringLiteral("/hub/v1/orders/snapshot");
    // b pushes first and so becomes the owner of T4. Without this row the pushes from a below
    // would have nothing to overwrite and would prove nothing.
    ASSERT_EQ(hub.post(snapshot, Json{{"orderId", "T4"}, {"note", "van b"}}, &b).status, 200);
    for (const Json& named : {Json(0), Json("kassa-b"), Json("hub-main"), Json(nullptr)}) {
        SCOPED_TRACE(named.dump());
        const HubTestReply reply =
            hub.post(snapshot, Json{{"orderId", "T4"}, {"sourceDeviceId", named}, {"note", "van a"}}, &a);
        // Either refusal counts, because the named values differ in kind: a number, two ids of
        // others and null. What has to hold is that none of them changes b's snapshot, which is
        // read back afterwards.
        EXPECT_TRUE(reply.status == 403 || reply.status == 409) << reply.status;
    }
    // The owner's next push still goes through, and its content stayed its own.
    EXPECT_EQ(hub.post(snapshot, Json{{"orderId", "T4"}, {"note", "weer b"}}, &b).status, 200);
    const Json stored = hub.get(QStringLiteral("/hub/v1/orders/snapshots"), &b).json();
    // Asserted before element 0 is read, since indexing past the end of a const JSON array is
    // undefined. One entry also shows that b's second push replaced its first and that the four
    // pushes from a added none.
    ASSERT_EQ(stored["snapshots"].size(), 1u);
    EXPECT_EQ(stored["snapshots"][0]["sourceDeviceId"], "kassa-b");
    EXPECT_EQ(stored["snapshots"][0]["note"], "weer b");
}

TEST(HubServerTrustTest, ASignedRequestCountsOnceAndOnlyFresh) {
    using venquil::testing::hubDeviceHeaders;
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const QString next = QStringLiteral("/hub/v1/sequence/next");
    const QByteArray body = R"({"soort":"bon"})";
    // Signed once and kept, so sending these headers again repeats the same nonce and signature.
    // The requests that use them pass nullptr as the device, because the signature already comes
    // in through the headers.
    const auto signedNow = hubDeviceHeaders(a, "POST", next, body);
    const HubTestReply first = hub.request("POST", next, body, nullptr, signedNow);
    ASSERT_EQ(first.status, 200);
    // This first number is the baseline for the rest of the test. Two replays and five faulty
    // requests follow on the same route before the counter is read again, so a number lost to one
    // of them would show there.
    EXPECT_EQ(first.json()["next"], 1);
    // The same request again, also from another address, draws no number.
    for (const QHostAddress& from : {QHostAddress(), QHostAddress(QStringLiteral("127.0.0.9"))}) {
        const HubTestReply replayed = hub.request("POST", next, body, nullptr, signedNow, from);
        EXPECT_EQ(replayed.status, 403);
        EXPECT_EQ(errorOf(replayed), "nonce_replayed");
    }
    // A claim replayed is not granted a second time either.
    const QString claim = QStringLiteral("/hub/v1/tables/T1/claim");
    const QByteArray claimBody = R"({"orderId":"T1","commandId":"c-1"})";
    const auto signedClaim = hubDeviceHeaders(a, "POST", claim, claimBody);
    EXPECT_EQ(hub.request("POST", claim, claimBody, nullptr, signedClaim).json()["granted"], true);
    EXPECT_EQ(errorOf(hub.request("POST", claim, claimBody, nullptr, signedClaim)), "nonce_replayed");
    // The same command id in a new request after a release (a client's retry) is granted and keeps an
    // audit row of its own.
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/tables/T1/release"), Json::object(), &a).json()["released"],
              true);
    EXPECT_EQ(hub.request("POST", claim, claimBody, &a).json()["granted"], true);
    const auto acquired = hub.hub([&](HubStateStore&) {
        return schema::hubPairingAuditRowsTable().select(hub.hubDatabase().connection(),
                                                         "WHERE \"event_type\" = ?",
                                                         QStringLiteral("network.lock.acquired"));
    });
    // Asserted because both rows are indexed below. Two grants were given, one before and one
    // after the release; the replayed claim in between must not have added a third row.
    ASSERT_EQ(acquired.size(), 2u);
    // The first grant's row carries the command id as its own id. The second grant reused that
    // command id, so its row is looked at through the payload, and its own id is left free to
    // differ.
    EXPECT_EQ(acquired[0].id, QStringLiteral("c-1"));
    EXPECT_EQ(Json::parse(acquired[1].payloadJson.toStdString())["commandId"], "c-1");

    // Holds headers signed for one request together with the body that really travels. The loop
    // sends each case as POST to the sequence route, so a case goes wrong through what was signed
    // or when, not through where it is sent.
    struct Case {
        const char* what;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        const char* error;
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 120 s falls outside the accepted window in both directions, so a clock that runs ahead is
    // refused like an old request. A changed body has an error name of its own, while a changed
    // route or method makes the signature itself wrong.
    const std::vector<Case> cases{
        {"two minutes old", hubDeviceHeaders(a, "POST", next, body, now.addSecs(-120)), body,
         "signature_stale"},
        {"two minutes ahead", hubDeviceHeaders(a, "POST", next, body, now.addSecs(120)), body,
         "signature_stale"},
        {"another body", hubDeviceHeaders(a, "POST", next, body), R"({"soort":"order"})",
         "body_hash_mismatch"},
        {"another route", hubDeviceHeaders(a, "POST", QStringLiteral("/hub/v1/tables/T2/claim"), body), body,
         "signature_invalid"},
        {"another method", hubDeviceHeaders(a, "PUT", next, body), body, "signature_invalid"},
    };
    for (const Case& c : cases) {
        const HubTestReply reply = hub.request("POST", next, c.body, nullptr, c.headers);
        EXPECT_EQ(reply.status, 403) << c.what;
        EXPECT_EQ(errorOf(reply), c.error) << c.what;
    }
    // Nothing of the refused requests drew a number; the next fresh one gets 2.
    EXPECT_EQ(hub.post(next, Json{{"soort", "bon"}}, &a).json()["next"], 2);
    // The event stream's request counts once too.
    const auto signedStream = hubDeviceHeaders(a, "GET", QStringLiteral("/hub/v1/events"));
    // Built straight from the kept headers, because the second stream has to present exactly the
    // same signed request as the first one.
    venquil::testing::HubTestEventStream stream(hub.port(), signedStream);
    EXPECT_EQ(stream.waitForHead(), 200);
    venquil::testing::HubTestEventStream replayedStream(hub.port(), signedStream);
    EXPECT_EQ(replayedStream.waitForHead(), 403);
    // A signed query is part of what is signed.
    const auto signedPage = hubDeviceHeaders(a, "GET", QStringLiteral("/hub/v1/masterdata/changes?limit=5"));
    EXPECT_EQ(
        hub.request("GET", QStringLiteral("/hub/v1/masterdata/changes?limit=6"), {}, nullptr, signedPage)
            .status,
        403);
}

TEST(HubServerTrustTest, ARequestCapturedBeforeARestartIsRefusedAfterIt) {
    using venquil::testing::hubDeviceHeaders;
    // Declared before the server on purpose: locals are destroyed in reverse order, so the folder
    // is removed only after the server that keeps its database there is gone.
    QTemporaryDir folder;
    HubTestServer::Config config;
    config.hubFolder = folder.path();
    auto hub = std::make_unique<HubTestServer>(config);
    const HubTestDevice a = hub->pairDevice(QStringLiteral("kassa-a"));
    const QString next = QStringLiteral("/hub/v1/sequence/next");
    const QByteArray body = R"({"soort":"bon"})";
    const auto captured = hubDeviceHeaders(a, "POST", next, body);
    ASSERT_EQ(hub->request("POST", next, body, nullptr, captured).json()["next"], 1);
    // Nonces older than the window are not kept: an earlier request's row is gone after a later one.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Puts an old nonce into the store directly, because the requests in this test are signed now
    // and cannot leave one 61 s old. It has to be there before the next request, since that
    // request is what clears it out.
    hub->hub([&](HubStateStore& store) {
        store.rememberSeenNonce("kassa-a", "old-nonce-0123456789", now.addSecs(-61).toMSecsSinceEpoch(),
                                now.addSecs(-121).toMSecsSinceEpoch());
    });
    ASSERT_EQ(hub->post(next, Json{{"soort", "bon"}}, &a).json()["next"], 2);

    // The first server is destroyed before the second is built. Assigning a new one directly would
    // construct it while the old one still had the same folder open.
    hub.reset();
    hub = std::make_unique<HubTestServer>(config);
    // The request is still fresh at this point, or the error would be signature_stale. With
    // nonce_replayed the new server shows that it knew the nonce from the saved rows, as its
    // memory started out empty.
    const HubTestReply replayed = hub->request("POST", next, body, nullptr, captured);
    EXPECT_EQ(replayed.status, 403);
    EXPECT_EQ(errorOf(replayed), "nonce_replayed");
    // The device's fresh requests go on from where the counter was.
    EXPECT_EQ(hub->post(next, Json{{"soort", "bon"}}, &a).json()["next"], 3);
    // Reads the saved rows themselves, because a nonce that was refused from memory alone would
    // not show whether the database was cleared out too.
    const auto kept = hub->hub([&](HubStateStore&) {
        return schema::hubSeenNonceRowsTable().select(hub->hubDatabase().connection());
    });
    EXPECT_EQ(kept.size(), 3u); // the two requests before the restart and the one after it
    for (const schema::HubSeenNonceRow& row : kept)
        EXPECT_NE(row.nonce, QStringLiteral("old-nonce-0123456789"));
}

// The kept nonces are bounded by refusing, never by forgetting: a device whose share is full gets 429
// "nonce_store_full" with the seconds until its first nonce leaves the window, and a full store refuses
// everyone. Every nonce kept stays refused as a replay, in memory and in the hub database alike, also
// after a restart.
TEST(HubServerTrustTest, AFullNonceStoreRefusesTheDeviceAndForgetsNothing) {
    using venquil::testing::hubDeviceHeaders;
    QTemporaryDir folder;
    HubTestServer::Config config;
    config.hubFolder = folder.path();
    // Small limits make both refusals reachable. Three requests fill a's share, so its fourth is
    // refused. One from b brings the total to 4, so b's second is refused as well, though b has
    // used only 1 of its 3 places.
    config.maxNonces = 4;
    config.maxNoncesPerDevice = 3;
    auto hub = std::make_unique<HubTestServer>(config);
    const HubTestDevice a = hub->pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub->pairDevice(QStringLiteral("kassa-b"));
    const QString path = QStringLiteral("/hub/v1/masterdata/changes?limit=1");
    const auto send = [&](const QList<QPair<QByteArray, QByteArray>>& headers) {
        return hub->request("GET", path, {}, nullptr, headers);
    };
    const auto keptRows = [&] {
        return hub->hub([&](HubStateStore&) {
            return schema::hubSeenNonceRowsTable().select(hub->hubDatabase().connection());
        });
    };
    const auto expectFull = [](const HubTestReply& reply) {
        EXPECT_EQ(reply.status, 429);
        EXPECT_EQ(errorOf(reply), "nonce_store_full");
        // A missing field reads as 0 and fails the lower bound. The wait shrinks while the test
        // runs, because it counts from the device's or store's first nonce; the range from 55 to
        // 61 leaves a slow run a few seconds of room.
        const int seconds = reply.json().value("retryAfterSeconds", 0);
        EXPECT_GE(seconds, 55);
        EXPECT_LE(seconds, 61);
        EXPECT_EQ(reply.headers.value("retry-after"), QByteArray::number(seconds));
    };
    // Collects the headers of accepted requests only: three of a and later one of b. The requests
    // answered with 429 are not added, so replaying this list must give a replay error for each
    // entry.
    std::vector<QList<QPair<QByteArray, QByteArray>>> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(hubDeviceHeaders(a, "GET", path));
        ASSERT_EQ(send(kept.back()).status, 200) << i;
    }
    // Device a's share is full: refused, its nonces all kept.
    expectFull(send(hubDeviceHeaders(a, "GET", path)));
    kept.push_back(hubDeviceHeaders(b, "GET", path));
    ASSERT_EQ(send(kept.back()).status, 200);
    // The store is full: b is refused too, a's nonces stay.
    expectFull(send(hubDeviceHeaders(b, "GET", path)));
    // Six requests were sent and four accepted. The count shows that the two refused ones left no
    // row, so refusals do not use up room themselves.
    EXPECT_EQ(keptRows().size(), 4u);
    for (const auto& headers : kept) {
        const HubTestReply replayed = send(headers);
        // The store is full at this moment, yet a known nonce is answered with 403 and not with
        // 429. The check for a replay therefore has to come before the check for room.
        EXPECT_EQ(replayed.status, 403);
        EXPECT_EQ(errorOf(replayed), "nonce_replayed");
    }

    // The hub starts again from its rows: what it kept is still refused, and the store is still full.
    hub.reset();
    hub = std::make_unique<HubTestServer>(config);
    for (const auto& headers : kept)
        EXPECT_EQ(errorOf(send(headers)), "nonce_replayed");
    // b holds 1 of its 3 places, so this refusal comes from the total of 4. The new server has to
    // have counted its saved rows to know that.
    expectFull(send(hubDeviceHeaders(b, "GET", path)));
    EXPECT_EQ(keptRows().size(), 4u);
}

// A paired device that captured one of its own signed requests and then sends 20 000 more within the
// window cannot replay it: the hub's check (signature, nonce and its row, one hub worker job each) refuses
// the device once its share is full instead of forgetting the captured nonce.
TEST(HubServerTrustTest, ARequestCapturedBeforeAFloodOfTheDeviceStaysRefused) {
    using venquil::testing::hubDeviceHeaders;
    HubTestServer hub;
    const HubTestDevice r = hub.pairDevice(QStringLiteral("kassa-r"));
    // A verifier of the test's own over the hub's database and store, called directly so that 20
    // 001 requests need not travel over HTTP. Its nonce cache is default-constructed, so the
    // cache's own default limits apply here.
    auto verifier =
        std::make_shared<HubRequestVerifier>(hub.hubDatabase(), hub.store(), hub.config().hubDeviceId,
                                             nullptr, std::make_shared<HubNonceCache>(), nullptr);
    const QString path = QStringLiteral("/hub/v1/tables/states");
    // Builds the request as the verifier receives it, with header names in lower case. Each call
    // signs again and so gets a nonce of its own; a copied request would count as a replay and
    // spoil the tally.
    const auto signedRequest = [&] {
        LanHttpRequest request;
        request.method = QStringLiteral("GET");
        request.target = path;
        request.path = path;
        request.peer = QHostAddress::LocalHost;
        for (const auto& [name, value] : hubDeviceHeaders(r, "GET", path))
            request.headers.insert(QString::fromLatin1(name).toLower(), QString::fromLatin1(value));
        return request;
    };
    const LanHttpRequest captured = signedRequest();
    // The captured request goes first, which makes its nonce the oldest of the flood and the first
    // that a cache dropping old entries would lose. With the 20 000 that follow, 20 001 requests
    // are checked.
    std::vector<LanHttpRequest> flood{captured};
    for (int i = 0; i < 20'000; ++i)
        flood.push_back(signedRequest());
    // In order on the hub worker, as the LAN server hands them over.
    std::vector<QFuture<HubRequestVerifier::Check>> checks;
    checks.reserve(flood.size());
    // The checks are queued without waiting for their answers, and the results are collected in a
    // second loop. Their order decides which request finds the share full, so the captured one
    // must stay at the front.
    for (const LanHttpRequest& request : flood)
        checks.push_back(verifier->check(request, true));
    int accepted = 0;
    for (QFuture<HubRequestVerifier::Check>& check : checks)
        accepted += check.result().fault == HubSignatureFault::none ? 1 : 0;
    // The captured request and 19 999 others fit; the last of the 20 001 is the one that finds the
    // share full. That is why the fault is read from checks.back().
    EXPECT_EQ(accepted, 20'000);
    const HubRequestVerifier::Check last = checks.back().result();
    ASSERT_EQ(last.fault, HubSignatureFault::storeFull);
    // check() gives the fault and verdictFor() turns it into the HTTP refusal, so the two steps
    // are tested apart. The refusal is an optional, and it has to be asserted before it is read.
    const LanHttpServer::IoVerdict throttled =
        verifier->verdictFor(flood.back(), LanHttpAccess::guarded, last);
    ASSERT_TRUE(throttled.refusal.has_value());
    EXPECT_EQ(throttled.refusal->status, 429);
    EXPECT_NE(throttled.refusal->body.indexOf("nonce_store_full"), -1);

    // The share is still full here, so storeFull would also be a refusal. The test insists on
    // replayed, which shows that the nonce of the very first request is still known.
    const HubRequestVerifier::Check replayed = verifier->check(captured, true).result();
    EXPECT_EQ(replayed.fault, HubSignatureFault::replayed);
    const LanHttpServer::IoVerdict refused = verifier->verdictFor(captured, LanHttpAccess::guarded, replayed);
    ASSERT_TRUE(refused.refusal.has_value());
    EXPECT_EQ(refused.refusal->status, 403);
    EXPECT_NE(refused.refusal->body.indexOf("nonce_replayed"), -1);
    // The rows hold what the cache holds.
    EXPECT_EQ(hub.hub([&](HubStateStore&) {
        return schema::hubSeenNonceRowsTable().select(hub.hubDatabase().connection()).size();
    }),
              20'000u);
}

TEST(HubServerPairingTest, WrongCodesAreThrottledPerAddress) {
    HubTestServer hub;
    const QString code = hub.pairingCode();
    // The pairing code could happen to be 000000, and then that would not be a wrong code. In that
    // case 000001 is tried instead, so the wrong code differs from the real one on every run.
    const QString wrong =
        code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    auto attempt = [&](const QString& tried) {
        return hub
            .post(QStringLiteral("/hub/v1/pairing/validate"),
                  Json{{"code", tried}, {"sourceDeviceId", "tablet-9"}})
            .json();
    };
    // Five wrong tries get the ordinary answer for a wrong code. The throttle shows from the sixth
    // try on.
    for (int i = 0; i < 5; ++i) {
        const Json refused = attempt(wrong);
        EXPECT_EQ(refused["granted"], false);
        EXPECT_EQ(refused["failureCode"], "pairing_invalid");
        EXPECT_EQ(refused["failureMessage"], "Onjuiste koppelcode.");
        EXPECT_FALSE(refused.contains("deviceSecret"));
    }
    // The right code is sent while the throttle holds, so this refusal is about the earlier tries
    // and not about the code. If it were granted here, throttling would not slow down guessing.
    EXPECT_EQ(attempt(code)["failureCode"], "pairing_throttled");
    // Without sourceDeviceId the request is incomplete and gets a 400, also while the address is
    // throttled.
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/pairing/validate"), Json{{"code", code}}).status, 400);

    // Moves the hub's clock instead of waiting. After 31 s the throttle has lapsed and the same
    // code is still accepted, so the wrong tries did not use it up.
    hub.clock.advanceSeconds(31);
    const Json granted = attempt(code);
    EXPECT_EQ(granted["granted"], true);
    EXPECT_EQ(granted["protocolVersion"], "1.0.0");
}

TEST(HubServerPairingTest, APairingIsSavedByTheQueuedSaveOnTheEventLoop) {
    HubTestServer hub;
    hub.pairDevice(QStringLiteral("tablet-1"));
    // Lets the event loop run for up to 100 turns of 10 ms, about 1 s, until the queued save is
    // done. Reading the database sooner could find the state from before the pairing.
    for (int i = 0; i < 100 && hub.hub([](HubStateStore& store) { return store.hasQueuedSave(); }); ++i)
        HubTestServer::settle(std::chrono::milliseconds(10));
    // Loads the state through a new HubStatePersistence, so what is compared is what was written
    // to the database and not what the running store holds in memory.
    const HubStateSnapshot saved =
        hub.hubDatabase()
            .run([](HubDatabase& database) { return HubStatePersistence(database).loadSnapshot(); })
            .result();
    std::vector<QString> ids;
    for (const HubRegisteredDevice& device : saved.registeredDevices)
        ids.push_back(device.deviceId);
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("hub-main"), QStringLiteral("tablet-1")}));
    EXPECT_TRUE(saved.deviceSecretHashes.count(QStringLiteral("tablet-1")));
}

TEST(HubServerPairingTest, AutoPairingOnlyWhileTheWindowIsOpen) {
    HubTestServer hub;
    const Json body{{"sourceDeviceId", "tablet-3"}};
    // The same body is sent three times and the hub's state decides the answer: refused while the
    // window is closed, waiting for approval once it is open, and granted after the approval.
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/pairing/auto"), body).json()["granted"], false);
    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::seconds(60)); });
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/pairing/auto"), body).json()["failureCode"],
              "pairing_awaiting_approval");
    // The approval names both the address and the device id of the waiting request, so it comes
    // after a request has asked for it. The test client calls from the loopback address.
    EXPECT_TRUE(hub.hub([](HubStateStore& store) {
        return store.answerPairingApproval(QStringLiteral("127.0.0.1"), QStringLiteral("tablet-3"), true);
    }));
    const Json granted = hub.post(QStringLiteral("/hub/v1/pairing/auto"), body).json();
    EXPECT_EQ(granted["granted"], true);
    EXPECT_EQ(granted["deviceSecret"].get<std::string>().size(), 64u);
    // The request gave no name for the device, so it gets this default one.
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return *store.kassanaamVan("tablet-3"); }),
              QStringLiteral("Extra kassa"));
}

TEST(HubServerManagerTest, DeviceManagementNeedsAVerifiedManager) {
    HubTestServer hub;
    hub.addUser(QStringLiteral("mgr"), QStringLiteral("manager"), true, QStringLiteral("4711"));
    hub.addUser(QStringLiteral("kassier"), QStringLiteral("cashier"), true, QStringLiteral("4712"));
    hub.addUser(QStringLiteral("oud"), QStringLiteral("manager"), false, QStringLiteral("4713"));
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    const QString disconnectB = QStringLiteral("/hub/v1/devices/kassa-b/disconnect");

    // A missing managerUserId is answered in plain text and not in JSON, so the body is compared
    // as it is; errorOf would not work on this reply.
    EXPECT_EQ(hub.post(disconnectB, Json::object(), &a).body, "managerUserId required");
    // Each user fails on another point: kassier is no manager, oud is a manager added with the
    // flag set to false, and onbekend does not exist. The first two come with their own PIN, so a
    // wrong PIN is not what refuses them.
    for (const auto& [user, pin] : std::vector<std::pair<const char*, const char*>>{
             {"kassier", "4712"}, {"oud", "4713"}, {"onbekend", "4711"}}) {
        SCOPED_TRACE(user);
        const HubTestReply refused =
            hub.post(disconnectB, asManagerOf(hub, a, disconnectB, Json::object(), user, pin), &a);
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(errorOf(refused), "manager_not_allowed");
    }
    // b can still use its pairing, so none of the refused calls disconnected it. The same request
    // gives 403 at the end of the test, after the manager's disconnect has gone through.
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &b).status, 200);

    const QString oldCode = hub.pairingCode();
    const QString refresh = QStringLiteral("/hub/v1/pairing/refresh");
    EXPECT_EQ(hub.post(refresh, asManagerOf(hub, a, refresh, Json::object(), "kassier", "4712"), &a).status,
              403);
    // The refused refresh must leave the offer as it was. A code that changed before the manager
    // was checked would show here.
    EXPECT_EQ(hub.pairingCode(), oldCode);
    const Json refreshed =
        hub.post(refresh, asManagerOf(hub, a, refresh, Json::object(), "mgr", "4711"), &a).json();
    // The new code shows on the main register only.
    EXPECT_FALSE(refreshed.contains("code"));
    EXPECT_TRUE(refreshed.contains("expiresAt"));
    EXPECT_NE(hub.pairingCode(), QString());

    EXPECT_EQ(hub.post(disconnectB, asManagerOf(hub, a, disconnectB, Json::object(), "mgr", "4711"), &a)
                  .json()["disconnected"],
              true);
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &b).status, 403);
}

TEST(HubServerManagerTest, MarkDefectiveAndRemoveCheckTheRequestAndTheManager) {
    HubTestServer hub;
    hub.addUser(QStringLiteral("mgr"), QStringLiteral("manager"), true, QStringLiteral("4711"));
    hub.addUser(QStringLiteral("kassier"), QStringLiteral("cashier"), true, QStringLiteral("4712"));
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    hub.pairDevice(QStringLiteral("kassa-b"));
    const QString defective = QStringLiteral("/hub/v1/devices/kassa-b/mark-defective");
    const QString remove = QStringLiteral("/hub/v1/devices/kassa-b/remove");
    const auto asManager = [&](const QString& path, Json body) {
        return asManagerOf(hub, a, path, std::move(body), "mgr", "4711");
    };

    // "true" is a string and not a boolean, so it does not count as a confirmation. The manager
    // and the PIN are right, which leaves this field as the reason for the refusal.
    EXPECT_EQ(hub.post(defective, asManager(defective, Json{{"confirmed", "true"}}), &a).body,
              "confirmed required");
    EXPECT_EQ(hub.post(remove, Json{{"confirmed", true}}, &a).body, "managerUserId required");
    EXPECT_EQ(
        hub.post(defective, asManagerOf(hub, a, defective, Json{{"confirmed", true}}, "kassier", "4712"), &a)
            .status,
        403);

    // kassa-b paired just now, so it counts as online and cannot be removed yet.
    EXPECT_EQ(hub.post(remove, asManager(remove, Json{{"confirmed", true}}), &a).json(),
              (Json{{"removed", false}, {"reason", "device_online_or_unknown"}}));
    // The command id sent along comes back as the id of the audit event, so the caller can find
    // the audit entry of its own command.
    const Json marked =
        hub.post(defective, asManager(defective, Json{{"confirmed", true}, {"commandId", "cmd-9"}}), &a)
            .json();
    EXPECT_EQ(marked["ok"], true);
    EXPECT_EQ(marked["auditEventId"], "cmd-9");
    const QString unknown = QStringLiteral("/hub/v1/devices/onbekend/mark-defective");
    EXPECT_EQ(hub.post(unknown, asManager(unknown, Json{{"confirmed", true}}), &a).json(),
              (Json{{"ok", false}, {"failureMessage", "Bron niet gevonden."}}));
    // The same removal was refused above because the device counted as online. The test has not
    // moved the clock since, so it is the defective mark that makes the removal possible now.
    EXPECT_EQ(hub.post(remove, asManager(remove, Json{{"confirmed", true}}), &a).json(),
              (Json{{"removed", true}}));
}

TEST(HubServerHealthTest, APairedCallerIsSeenAndRenamedFromItsHeader) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    auto healthAs = [&](const QByteArray& name) {
        return hub.request("GET", QStringLiteral("/hub/v1/health"), {}, &a, {{"x-device-name", name}}).json();
    };
    EXPECT_EQ(healthAs("Kassa%202")["deviceLabel"], "Kassa 2");
    // The escape is cut off and cannot be decoded, so the name from the request before stays in
    // place. This line depends on that order: "Kassa%202" was decoded to "Kassa 2" first.
    EXPECT_EQ(healthAs("Kassa%2")["deviceLabel"], "Kassa 2");
    // %20 is the space and %E2%82%AC the three UTF-8 bytes of the euro sign, so a name with such
    // characters travels in an ASCII header.
    EXPECT_EQ(healthAs("Bar%20%E2%82%AC")["deviceLabel"], "Bar €");
    // One device has been paired, so the count of 2 includes the hub itself.
    EXPECT_EQ(healthAs("Bar")["connectedDevices"], 2);

    // A session of a device silent for more than 90 s lapses at the next health request of anyone.
    hub.post(QStringLiteral("/hub/v1/session/login"), Json{{"userId", "u1"}}, &a);
    hub.clock.advanceSeconds(91);
    // Sent without a device, because a signed request from kassa-a would count as a sign of life
    // from it. The request is needed: moving the clock alone does not end the session.
    hub.get(QStringLiteral("/hub/v1/health"));
    EXPECT_FALSE(hub.hub([](HubStateStore& store) { return store.userSessions().contains("u1"); }));
}

TEST(HubServerSessionTest, ALoginElsewhereRevokesTheOlderSession) {
    HubTestServer hub;
    hub.addUser(QStringLiteral("u1"), QStringLiteral("cashier"), true, QString());
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    // Opened before the logins, so the revocation caused by the second login arrives on a stream
    // that is already listening.
    auto stream = hub.openEvents(a);

    EXPECT_FALSE(hub.post(QStringLiteral("/hub/v1/session/login"), Json{{"userId", "u1"}}, &a)
                     .json()
                     .contains("revokedDeviceId"));
    // b names its session itself, so the s-b in the event to kassa-a can be traced back to this
    // login.
    const Json second =
        hub.post(QStringLiteral("/hub/v1/session/login"), Json{{"userId", "u1"}, {"sessionId", "s-b"}}, &b)
            .json();
    EXPECT_EQ(second["revokedDeviceId"], "kassa-a");
    const auto revoked = stream->waitForEvent("user.session.revoked");
    ASSERT_TRUE(revoked);
    const Json payload = revoked->envelope()["payload"];
    EXPECT_EQ(payload["revokeReason"], "loginOnOtherDevice");
    EXPECT_EQ(payload["revokedDeviceId"], "kassa-a");
    EXPECT_EQ(payload["replacementSessionId"], "s-b");

    // A logout from A for B's session changes nothing.
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/session/logout"), Json{{"userId", "u1"}}, &a).body,
              "{\"ok\":true}");
    // A's logout was answered with ok although it ended nothing, so the reply cannot tell the two
    // cases apart and the store has to be asked.
    EXPECT_TRUE(hub.hub([](HubStateStore& store) { return store.userSessions().contains("u1"); }));
    hub.post(QStringLiteral("/hub/v1/session/logout"), Json{{"userId", "u1"}}, &b);
    EXPECT_FALSE(hub.hub([](HubStateStore& store) { return store.userSessions().contains("u1"); }));
}

TEST(HubServerEventStreamTest, FramesArePureAsciiAndCarryEveryCharacter) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    std::vector<QString> hooked;
    hub.server().setEventHook(
        [&hooked](const HubEventEnvelope& envelope) { hooked.push_back(envelope.eventType); });
    auto stream = hub.openEvents(a);
    const QString text = QStringLiteral("€ 4,50 — café ’t Hoekje ") + QString::fromUtf8("\xF0\x9F\x98\x80");
    hub.hub([&](HubStateStore& store) {
        HubEventEnvelope envelope;
        envelope.eventId = store.nextEventId();
        envelope.sourceDeviceId = QStringLiteral("hub-main");
        envelope.eventType = QStringLiteral("kds.ticket");
        envelope.occurredAt = hub.clock.nowUtc();
        envelope.payload = Json{{"text", text}};
        store.broadcastEvent(envelope);
    });
    const auto frame = stream->waitForEvent("kds.ticket");
    ASSERT_TRUE(frame);
    // The cast matters where char is signed: a byte of 0x80 or more would then be negative,
    // compare as less than 0x80 and slip through the check.
    for (const char byte : stream->bodyBytes())
        ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
    EXPECT_TRUE(frame->data.contains("\\u20ac"));
    EXPECT_TRUE(frame->data.contains("\\ud83d\\ude00"));
    EXPECT_EQ(QString::fromStdString(frame->envelope()["payload"]["text"].get<std::string>()), text);
    EXPECT_EQ(frame->envelope()["eventId"].get<std::string>(), frame->id.toStdString());
    // The register's own hook hears every event after the streams, its own arrival included.
    EXPECT_EQ(hooked, (std::vector<QString>{QStringLiteral("device.online"), QStringLiteral("kds.ticket")}));
}

TEST(HubServerEventStreamTest, PingsArriveAtTheInjectedInterval) {
    HubTestServer::Config config;
    // A short interval lets pings arrive within milliseconds, so the test does not have to sit out
    // the server's normal interval.
    config.pingInterval = std::chrono::milliseconds(30);
    HubTestServer hub(config);
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    auto stream = hub.openEvents(a);
    const auto ping = stream->waitForEvent("hub.ping");
    ASSERT_TRUE(ping);
    // The id holds the hub clock's milliseconds. Reading the clock after the ping arrived gives
    // the same number because the test does not move that clock in between.
    EXPECT_EQ(ping->id, "ping-" + QByteArray::number(hub.clock.nowUtc().toMSecsSinceEpoch()));
    const Json envelope = ping->envelope();
    EXPECT_EQ(envelope["sourceDeviceId"], "hub-main");
    EXPECT_EQ(envelope["payload"], Json::object());
    EXPECT_TRUE(stream->waitForEvent("hub.ping"));
}

TEST(HubServerEventStreamTest, ASecondStreamEndsTheFirstAndStopEndsAll) {
    HubTestServer::Config config;
    // The hook is set before the server starts, so it is in place when the first stream opens. It
    // gives slot 3 to kassa-a and no slot to other devices.
    config.beforeStart = [](VenquilHubServer& server) {
        // The lambda is a coroutine: its parameters are taken by value so that the coroutine frame
        // holds its own copies, and it captures nothing, so it does not depend on the lambda
        // object still existing when it runs.
        server.context().hooks().kassanummerToewijzer = [](QString deviceId,
                                                           QString) -> QCoro::Task<std::optional<int>> {
            co_return deviceId == QStringLiteral("kassa-a") ? std::optional<int>(3) : std::nullopt;
        };
    };
    HubTestServer hub(config);
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    auto first = hub.openEvents(a);
    const auto slot = first->waitForEvent("device.slot_assigned");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->envelope()["payload"], (Json{{"deviceId", "kassa-a"}, {"slotNumber", 3}}));
    auto other = hub.openEvents(b);
    EXPECT_EQ(first->waitForEvent("device.online")->envelope()["payload"]["deviceId"], "kassa-b");

    // The same device opens another stream, and the hub keeps one per device. The new stream has
    // to be answered while the old one is closed.
    auto second = hub.openEvents(a);
    EXPECT_EQ(second->waitForHead(), 200);
    EXPECT_TRUE(first->waitForClosed());
    // This stream was opened after kassa-a's first one and so could not hear that arrival. The
    // event it gets here belongs to the second stream.
    EXPECT_EQ(other->waitForEvent("device.online")->envelope()["payload"]["deviceId"], "kassa-a");
    EXPECT_TRUE(second->waitForEvent("device.slot_assigned"));
    // Gives late frames time to arrive. The loop below checks that something is absent, and
    // without this pause it could pass simply because the event was still on its way.
    HubTestServer::settle();
    for (const auto& frame : second->frames())
        EXPECT_NE(frame.event, "device.online") << "a device never hears its own arrival";
    EXPECT_FALSE(other->isClosed());
    // What is left is kassa-a's second stream and kassa-b's; the replaced one no longer counts.
    EXPECT_EQ(hub.server().openStreamCount(), 2);

    hub.server().stop();
    EXPECT_TRUE(second->waitForClosed());
    EXPECT_TRUE(other->waitForClosed());
    EXPECT_EQ(hub.server().openStreamCount(), 0);
}

TEST(HubServerEventStreamTest, DisconnectingADeviceEndsItsStream) {
    HubTestServer hub;
    // No role or PIN is given, so the disconnect below relies on the defaults of addUser: a
    // manager whose PIN is 0000. Changing those defaults would break this test.
    hub.addUser(QStringLiteral("mgr"));
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    auto stream = hub.openEvents(b);
    const QString disconnect = QStringLiteral("/hub/v1/devices/kassa-b/disconnect");
    hub.post(disconnect, asManagerOf(hub, a, disconnect, Json::object(), "mgr", "0000"), &a);
    EXPECT_TRUE(stream->waitForClosed());
}

TEST(HubServerEventStreamTest, AStreamThatFallsTooFarBehindIsClosed) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    // A reader that takes almost nothing off the wire.
    QTcpSocket slow;
    // Qt stops reading from the socket once 512 bytes are waiting, and the test does not read
    // them. The data then piles up in the system's buffers and after that in the server, which is
    // the state this test needs.
    slow.setReadBufferSize(512);
    slow.connectToHost(QHostAddress::LocalHost, hub.port());
    QByteArray head = "GET /hub/v1/events HTTP/1.1\r\nhost: 127.0.0.1\r\n";
    for (const auto& [name, value] : venquil::testing::hubDeviceHeaders(a, "GET", "/hub/v1/events"))
        head += name + ": " + value + "\r\n";
    slow.write(head + "\r\n");
    for (int i = 0; i < 100 && hub.server().openStreamCount() == 0; ++i)
        HubTestServer::settle(std::chrono::milliseconds(10));
    // Without this assertion the test could pass for nothing: with no stream open, the sending
    // loop would not run and the final count would be 0 anyway.
    ASSERT_EQ(hub.server().openStreamCount(), 1);
    // Each event carries 256 KiB, so up to 200 of them make about 50 MiB. That is the upper bound;
    // the loop stops as soon as the hub has closed the stream.
    const QString bulk(256 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 200 && hub.server().openStreamCount() == 1; ++i) {
        hub.hub([&](HubStateStore& store) {
            HubEventEnvelope envelope;
            envelope.eventId = store.nextEventId();
            envelope.sourceDeviceId = QStringLiteral("hub-main");
            envelope.eventType = QStringLiteral("kds.ticket");
            envelope.occurredAt = hub.clock.nowUtc();
            envelope.payload = Json{{"bulk", bulk}};
            store.broadcastEvent(envelope);
        });
        // Lets the server write and notice the backlog between two events, so that the loop
        // condition sees the stream go.
        HubTestServer::settle(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(hub.server().openStreamCount(), 0);
}

TEST(HubServerEventStreamTest, AListeningDeviceGetsItsPendingCloseoutAgain) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    // The closeout is marked before the device listens, so the event can only reach it because
    // opening the stream sends what is still pending.
    hub.hub([](HubStateStore& store) {
        store.markPendingCloseoutZ(QStringLiteral("z-7"), {QStringLiteral("kassa-a")});
    });
    auto stream = hub.openEvents(a);
    const auto closeout = stream->waitForEvent("location.closeout.z");
    ASSERT_TRUE(closeout);
    EXPECT_EQ(closeout->envelope()["payload"], (Json{{"commandId", "z-7"}}));
}

TEST(HubServerMasterdataTest, ChangesFollowTheCompoundCursorAndTheTenantBeforeTheLimit) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    hub.hub([](HubStateStore&) {});
    auto* registerDatabase = &hub.registerDatabase();
    registerDatabase
        ->run([t0](AppDatabase& database) {
            MasterdataChangelogRepository changelog(database);
            auto add = [&](const QString& rowId, const QString& entityId, const QDateTime& at,
                           std::optional<QString> tenant) {
                MasterdataChangeEvent event;
                event.entityType = QStringLiteral("product");
                event.entityId = entityId;
                event.version = 1;
                event.changedAt = at;
                event.snapshot = Json{{"id", entityId}};
                event.tenantId = std::move(tenant);
                changelog.appendApplied(event, QString(), rowId);
            };
            // Three rows share the time t0, so only the row id puts them in order; r4 comes 5 s
            // later. r2 belongs to another tenant and r3 to none, which shows whose rows the feed
            // leaves out.
            add(QStringLiteral("r1"), QStringLiteral("p1"), t0, QStringLiteral("tenant-1"));
            add(QStringLiteral("r2"), QStringLiteral("p2"), t0, QStringLiteral("tenant-other"));
            add(QStringLiteral("r3"), QStringLiteral("p3"), t0, std::nullopt);
            add(QStringLiteral("r4"), QStringLiteral("p4"), t0.addSecs(5), QStringLiteral("tenant-1"));
        })
        .waitForFinished();
    auto entityIds = [&](const QString& query) {
        const Json answer = hub.get(QStringLiteral("/hub/v1/masterdata/changes") + query, &a).json();
        std::vector<std::string> ids;
        for (const Json& event : answer["events"])
            ids.push_back(event["entityId"].get<std::string>());
        return ids;
    };
    using Ids = std::vector<std::string>;
    // p2 is left out because it belongs to another tenant, while p3, which has no tenant, is
    // served like the hub's own rows.
    EXPECT_EQ(entityIds(QString()), (Ids{"p1", "p3", "p4"}));
    // The other tenant's row no longer eats the limit.
    EXPECT_EQ(entityIds(QStringLiteral("?limit=2")), (Ids{"p1", "p3"}));
    // With a time alone the feed continues strictly after it, so the rows of 09:00:00 drop out and
    // p4 remains. With afterId=r1 it continues within that second: r2 is another tenant's, so p3
    // and p4 follow.
    const QString since = QStringLiteral("?since=2026-03-01T09:00:00Z");
    EXPECT_EQ(entityIds(since), (Ids{"p4"}));
    EXPECT_EQ(entityIds(since + QStringLiteral("&afterId=r1")), (Ids{"p3", "p4"}));

    const Json page = hub.get(QStringLiteral("/hub/v1/masterdata/changes?limit=1"), &a).json();
    // The cursor names the last row given, r1 at t0, in the two fields that the next request sends
    // as since and afterId. With the time alone, a page that ends in the middle of rows of one
    // moment would lose the rest of them.
    EXPECT_EQ(page["cursor"], (Json{{"since", "2026-03-01T09:00:00.000Z"}, {"afterId", "r1"}}));

    // No epoch before a restore; after one the feed names the new epoch, so the extra registers follow.
    EXPECT_FALSE(page.contains("epoch"));
    const QString epoch = registerDatabase
                              ->run([](AppDatabase& database) {
                                  return MasterdataEpoch::renew(database, UuidIdSource::instance());
                              })
                              .result();
    const Json after = hub.get(QStringLiteral("/hub/v1/masterdata/changes?limit=1"), &a).json();
    EXPECT_EQ(after["epoch"], epoch.toStdString());
}

// A kitchen display's stream names its screen key, or, without one, asks for no PIN verifiers.
TEST(HubServerDevicesTest, AKitchenScreensStreamListsItsDeviceAsAKitchenDisplay) {
    HubTestServer hub;
    const HubTestDevice tablet = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice kitchen = hub.pairDevice(QStringLiteral("keuken-1"));
    const HubTestDevice plainKitchen = hub.pairDevice(QStringLiteral("keuken-2"));
    // Serves as the counterpart: a stream opened without a query must leave its device listed as a
    // satellite.
    auto registerStream = hub.openEvents(tablet);
    auto kitchenStream = hub.openEvents(kitchen, "kdsScreenKey=warm");
    auto plainKitchenStream = hub.openEvents(plainKitchen, "pinHashes=0");
    // The hub learns the role from the query of the stream, so both streams have to be answered
    // before the list is fetched. Asking sooner could still show the kitchen devices in another
    // role.
    ASSERT_EQ(kitchenStream->waitForHead(), 200);
    ASSERT_EQ(plainKitchenStream->waitForHead(), 200);
    HubTestServer::settle();
    std::map<std::string, std::string> roles;
    const Json listed = hub.get(QStringLiteral("/hub/v1/devices"), &tablet).json();
    for (const Json& device : listed["devices"])
        roles[device["deviceId"].get<std::string>()] = device["deviceRole"].get<std::string>();
    EXPECT_EQ(roles,
              (std::map<std::string, std::string>{
                  {"hub-main", "hub"}, {"kassa-a", "satellite"}, {"keuken-1", "kds"}, {"keuken-2", "kds"}}));
}

} // namespace hub_server_test
