// Manager acts and sign-ins that end a session elsewhere, sent by paired devices to a real hub over
// loopback: each is proven by a one-time proof of the PIN of the hub's own user (the PIN itself never
// travels), throttled per device and user like sign-in, and no PIN ever reaches a log line.

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_session_records.h"
#include "support/hub_test_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace venquil;

namespace hub_manager_pin_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestReply;
using venquil::testing::HubTestServer;

// None of the four PINs is contained in another, so a log line found by linesWithAPin() points to
// one PIN. A PIN added to these constants is looked for in the logs once it also joins the list in
// that method.
constexpr const char* kManagerPin = "918273";
constexpr const char* kCashierPin = "564738";
constexpr const char* kWrongPin = "102938";
constexpr const char* kUserPin = "246813";

// A hub with a manager "mgr" and a cashier "kassier" (each with a PIN of their own), two paired
// registers, and every log line the server and the diagnostics wrote.
struct PinHub {
    PinHub() {
        // PilotDiag is reached through static calls, so its entries outlive a single PinHub. The
        // first test builds a new hub for each route; without this clearing, linesWithAPin() would
        // also search what an earlier hub left behind.
        PilotDiag::clearForTests();
        HubTestServer::Config config;
        // The callback holds its own share of the log vector, so the server can write lines for as
        // long as it keeps the callback, independent of the PinHub member.
        config.log = [lines = serverLog](const QString& line) { lines->push_back(line); };
        hub = std::make_unique<HubTestServer>(config);
        // The third argument says whether the user is active: the last test passes false for the
        // users it treats as deactivated.
        hub->addUser(QStringLiteral("mgr"), QStringLiteral("manager"), true,
                     QString::fromLatin1(kManagerPin));
        hub->addUser(QStringLiteral("kassier"), QStringLiteral("cashier"), true,
                     QString::fromLatin1(kCashierPin));
        // The tests act from kassa-a, while kassa-b is mostly the target: the device that is
        // disconnected or removed, or that holds the lock or session at stake. The route paths
        // spell out "kassa-b", so this id must stay the same as theirs.
        a = hub->pairDevice(QStringLiteral("kassa-a"));
        b = hub->pairDevice(QStringLiteral("kassa-b"));
    }

    // The lines that name any of the PINs used here.
    std::vector<QString> linesWithAPin() const {
        // Works on a copy, so the diagnostics messages can be appended without ending up in the
        // server log itself.
        std::vector<QString> lines = *serverLog;
        for (const PilotDiagEntry& entry : PilotDiag::recent())
            lines.push_back(entry.message);
        // Returns the lines rather than a bool, so that comparing with an empty vector prints the
        // offending lines when a test fails. A line with two PINs in it is listed twice.
        std::vector<QString> found;
        for (const QString& line : lines)
            for (const char* pin : {kManagerPin, kCashierPin, kWrongPin, kUserPin})
                if (line.contains(QLatin1String(pin)))
                    found.push_back(line);
        return found;
    }
    // Searches the server log alone, not the diagnostics entries that linesWithAPin() includes.
    bool logMentions(const QString& text) const {
        for (const QString& line : *serverLog)
            if (line.contains(text))
                return true;
        return false;
    }

    // Declared before `hub`, so it exists when the constructor body hands it to the server's
    // callback and is destroyed after the server.
    std::shared_ptr<std::vector<QString>> serverLog = std::make_shared<std::vector<QString>>();
    std::unique_ptr<HubTestServer> hub;
    HubTestDevice a;
    HubTestDevice b;
};

// `body` for POST `path` from `device` naming the manager, with a proof of `pin` when given.
Json withProof(PinHub& h, const HubTestDevice& device, const QString& path, Json body, const char* userId,
               const char* pin) {
    // The name goes into the body before the proof is made. The proof covers the body, so a field
    // set afterwards would get the request refused, as the "a body changed after the proof" case
    // shows.
    body["managerUserId"] = userId;
    // With a null `pin` the body names the manager but carries no proof at all, which is the "no
    // PIN" case of the tests.
    if (!pin)
        return body;
    return h.hub->withPinProof(device, path, std::move(body), QString::fromLatin1(userId),
                               QString::fromLatin1(pin));
}

// Reads the lock inside the store callback and hands back a copy of the owner's id. An empty
// result means that no active lock exists, so a free T1 compares unequal to "kassa-a" and cannot
// pass for a takeover.
std::optional<QString> lockOwner(HubTestServer& hub, const char* type, const char* id) {
    return hub.hub([&](HubStateStore& store) -> std::optional<QString> {
        const auto lock = store.activeLock(QString::fromLatin1(type), QString::fromLatin1(id));
        return lock ? std::optional<QString>(lock->lockedByDeviceId) : std::nullopt;
    });
}

// One manager route from kassa-a: what it needs first, its body without the proof, and whether its act
// took effect.
struct ManagerRoute {
    // `prepare` may be empty and must be tested before the call. `happened` runs once before the
    // first request and again after each refusal and after the proven request, so it must not
    // change the hub.
    const char* name;
    QString path;
    Json body;
    std::function<void(PinHub&)> prepare;
    std::function<bool(PinHub&)> happened;
};

std::vector<ManagerRoute> managerRoutes() {
    const Json confirmed{{"confirmed", true}};
    const auto defectiveAt = [](PinHub& h) {
        // The time comes from the hub's own clock, which the tests move by hand, and is read
        // before entering the store callback.
        const QDateTime at = h.hub->clock.nowUtc();
        return h.hub->hub([at](HubStateStore& store) {
            // A kassa-b that is missing from the list gives false, so a device that was removed
            // does not count as marked defective.
            for (const HubRegisteredDevice& device : store.listRegisteredDevices(at))
                if (device.deviceId == QStringLiteral("kassa-b"))
                    return device.markedDefectiveAt.has_value();
            return false;
        });
    };
    // Serves both "disconnect" and "remove": either act counts as done once kassa-b is no longer
    // registered.
    const auto registered = [](PinHub& h) {
        return h.hub->hub([](HubStateStore& store) { return store.isDeviceRegistered("kassa-b"); });
    };
    // Gives kassa-b the lock on T1. Without it "force release" would look done before any request,
    // because its check is that T1 has no owner, and the ASSERT_FALSE ahead of the attempts would
    // fail.
    const auto bHoldsTable = [](PinHub& h) {
        h.hub->post(QStringLiteral("/hub/v1/tables/T1/claim"), Json::object(), &h.b);
    };
    // Names the same T1 that bHoldsTable claims; the two must change together.
    const Json lockBody{{"confirmed", true}, {"resourceType", "table"}, {"resourceId", "T1"}};
    return {
        {"pairing refresh",
         QStringLiteral("/hub/v1/pairing/refresh"),
         Json::object(),
         {},
         [code = std::make_shared<QString>()](PinHub& h) mutable {
             // The first call notes the code; a later one sees whether it changed.
             if (code->isEmpty()) {
                 *code = h.hub->pairingCode();
                 // The ASSERT_FALSE ahead of the attempts makes this first call, so the code noted
                 // is the one from before any request. The shared_ptr lets copies of the lambda,
                 // made while the vector is filled from the initializer list, share that one note.
                 return false;
             }
             return h.hub->pairingCode() != *code;
         }},
        {"disconnect",
         QStringLiteral("/hub/v1/devices/kassa-b/disconnect"),
         Json::object(),
         {},
         [registered](PinHub& h) { return !registered(h); }},
        {"mark defective",
         QStringLiteral("/hub/v1/devices/kassa-b/mark-defective"),
         confirmed,
         {},
         defectiveAt},
        {"remove", QStringLiteral("/hub/v1/devices/kassa-b/remove"), confirmed,
         [](PinHub& h) { h.hub->clock.advanceSeconds(3600); },
         [registered](PinHub& h) { return !registered(h); }},
        {"takeover", QStringLiteral("/hub/v1/manager/recovery/takeover"), lockBody, bHoldsTable,
         [](PinHub& h) { return lockOwner(*h.hub, "table", "T1") == QStringLiteral("kassa-a"); }},
        {"force release", QStringLiteral("/hub/v1/manager/recovery/release"), lockBody, bHoldsTable,
         [](PinHub& h) { return !lockOwner(*h.hub, "table", "T1"); }},
        {"session revoke", QStringLiteral("/hub/v1/manager/recovery/force-logout"),
         Json{{"confirmed", true}, {"userId", "anna"}},
         [](PinHub& h) {
             h.hub->post(QStringLiteral("/hub/v1/session/login"), Json{{"userId", "anna"}}, &h.b);
         },
         [](PinHub& h) {
             // A missing session is read as the act having happened, so the same check, run before
             // the attempts, also proves that the sign-in above left anna a session to revoke.
             return h.hub->hub([](HubStateStore& store) { return !store.userSessions().contains("anna"); });
         }},
    };
}

TEST(HubManagerPinTest, ManagerRoutesActOnlyForTheManagersOwnPin) {
    for (ManagerRoute& route : managerRoutes()) {
        SCOPED_TRACE(route.name);
        // A new hub for each route keeps locks, registrations and counted wrong tries of one route
        // from reaching the next.
        PinHub h;
        if (route.prepare)
            route.prepare(h);
        // Without this a check that is true from the start would make the success further down
        // meaningless. Being an ASSERT, a failure here ends the whole test, including the routes
        // still to come.
        ASSERT_FALSE(route.happened(h));

        struct Attempt {
            const char* what;
            const char* userId;
            const char* pin;
        };
        // Carries the right PIN as plain text and no proof, so its refusal shows that knowing the
        // PIN is not enough when it is sent openly.
        Json inTheClear = route.body;
        inTheClear["managerUserId"] = "mgr";
        inTheClear["managerPin"] = kManagerPin;
        // Right manager, PIN, device and body, but the path differs by "-x" from the refresh
        // route. A proof is therefore tied to the path it was made for, and cannot be carried over
        // to another act.
        Json otherPath =
            withProof(h, h.a, QStringLiteral("/hub/v1/pairing/refresh-x"), route.body, "mgr", kManagerPin);
        // Made as kassa-b but posted below as kassa-a, so a proof taken from one register does not
        // work on another.
        Json otherDevice = withProof(h, h.b, route.path, route.body, "mgr", kManagerPin);
        Json otherBody = withProof(h, h.a, route.path, route.body, "mgr", kManagerPin);
        // Set after withProof() has returned, which leaves a valid proof beside a body it no
        // longer matches.
        otherBody["commandId"] = "changed-after-the-proof";
        const std::vector<std::pair<const char*, Json>> refusals = {
            {"no PIN", withProof(h, h.a, route.path, route.body, "mgr", nullptr)},
            {"wrong PIN", withProof(h, h.a, route.path, route.body, "mgr", kWrongPin)},
            {"cashier's own PIN", withProof(h, h.a, route.path, route.body, "kassier", kCashierPin)},
            {"cashier's PIN for the manager", withProof(h, h.a, route.path, route.body, "mgr", kCashierPin)},
            {"the PIN in the clear", inTheClear},
            {"a proof for another path", otherPath},
            {"a proof made by another device", otherDevice},
            {"a body changed after the proof", otherBody}};
        for (const auto& [what, body] : refusals) {
            SCOPED_TRACE(what);
            const HubTestReply refused = h.hub->post(route.path, body, &h.a);
            EXPECT_EQ(refused.status, 403);
            // The same status and error come back for each kind of refusal, so the reply does not
            // tell the device which part was wrong.
            EXPECT_EQ(refused.json(), (Json{{"error", "manager_not_allowed"}}));
            EXPECT_FALSE(route.happened(h));
        }
        // The refusals above count as wrong tries of kassa-a for "mgr": the wait runs out first.
        h.hub->clock.advanceSeconds(15 * 60);

        // Kept in a variable because the identical body is sent twice: once to act and once as the
        // replay. Calling withProof() again would make a new proof and test nothing about reuse.
        const Json proven = withProof(h, h.a, route.path, route.body, "mgr", kManagerPin);
        // Looks at what the device sends; the check on `done.body` below covers what the hub
        // answers, and linesWithAPin() what it writes.
        EXPECT_FALSE(QByteArray::fromStdString(proven.dump()).contains(kManagerPin));
        const HubTestReply done = h.hub->post(route.path, proven, &h.a);
        EXPECT_EQ(done.status, 200) << done.body.toStdString();
        EXPECT_TRUE(route.happened(h)) << done.body.toStdString();
        EXPECT_FALSE(done.body.contains(kManagerPin));
        // The same proof again is a replay: its nonce was used.
        const HubTestReply replayed = h.hub->post(route.path, proven, &h.a);
        // The status is what counts here: the first request already did the act, so `happened` is
        // true either way and could not show that the replay was refused.
        EXPECT_EQ(replayed.status, 403);
        EXPECT_EQ(h.linesWithAPin(), std::vector<QString>{});
    }
}

TEST(HubManagerPinTest, RepeatedWrongPinsMakeEveryCheckWaitWithoutComparing) {
    PinHub h;
    const QString disconnect = QStringLiteral("/hub/v1/devices/kassa-b/disconnect");
    // Five wrong tries are enough to start the wait: the sixth request, with the right PIN, is
    // refused below.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            h.hub->post(disconnect, withProof(h, h.a, disconnect, Json::object(), "mgr", kWrongPin), &h.a)
                .status,
            403);

    // Now the manager's right PIN waits too, on every route that checks a PIN.
    const HubTestReply waiting =
        h.hub->post(disconnect, withProof(h, h.a, disconnect, Json::object(), "mgr", kManagerPin), &h.a);
    EXPECT_EQ(waiting.status, 403);
    // The answer equals the one for a wrong PIN, so the device cannot see from it that it is being
    // made to wait. The log line checked below is what tells the two apart.
    EXPECT_EQ(waiting.json(), (Json{{"error", "manager_not_allowed"}}));
    EXPECT_TRUE(h.hub->hub([](HubStateStore& store) { return store.isDeviceRegistered("kassa-b"); }));
    EXPECT_TRUE(h.logMentions(QStringLiteral("te veel onjuiste pincodes")));
    // Noted before the refresh attempt, to show that the refusal also left the pairing code alone.
    const QString oldCode = h.hub->pairingCode();
    const QString refresh = QStringLiteral("/hub/v1/pairing/refresh");
    // The wrong tries were all made on the disconnect route, yet refresh is refused too: the count
    // belongs to the device and user, not to the route.
    EXPECT_EQ(
        h.hub->post(refresh, withProof(h, h.a, refresh, Json::object(), "mgr", kManagerPin), &h.a).status,
        403);
    EXPECT_EQ(h.hub->pairingCode(), oldCode);

    // After the wait the right PIN works and clears the count.
    h.hub->clock.advanceSeconds(31);
    // Five wrong tries and two held-back right ones came before, and 31 seconds on the hub's clock
    // are enough to get through. Trying the right PIN during the wait thus does not push its end
    // beyond that.
    EXPECT_EQ(h.hub->post(disconnect, withProof(h, h.a, disconnect, Json::object(), "mgr", kManagerPin), &h.a)
                  .json(),
              (Json{{"disconnected", true}}));
    EXPECT_EQ(h.linesWithAPin(), std::vector<QString>{});
}

TEST(HubManagerPinTest, TheWaitAfterWrongPinsHoldsOnlyForThatDeviceAndUser) {
    PinHub h;
    // A second manager with a PIN of his own, so that the device can stay the same while the user
    // changes.
    h.hub->addUser(QStringLiteral("mgr2"), QStringLiteral("manager"), true, QStringLiteral("135790"));
    const HubTestDevice c = h.hub->pairDevice(QStringLiteral("kassa-c"));
    const QString refresh = QStringLiteral("/hub/v1/pairing/refresh");
    for (int i = 0; i < 7; ++i)
        h.hub->post(refresh, withProof(h, h.a, refresh, Json::object(), "mgr", kWrongPin), &h.a);
    // Establishes that kassa-a is really waiting for "mgr". If it were not, the two successes
    // below would prove nothing, hence an ASSERT.
    ASSERT_EQ(
        h.hub->post(refresh, withProof(h, h.a, refresh, Json::object(), "mgr", kManagerPin), &h.a).status,
        403);

    // Another device with the same manager's right PIN, and the same device for another manager, go on.
    const QString before = h.hub->pairingCode();
    EXPECT_EQ(h.hub->post(refresh, withProof(h, c, refresh, Json::object(), "mgr", kManagerPin), &c).status,
              200);
    // A changed code shows that the refresh took effect, beyond the status 200.
    EXPECT_NE(h.hub->pairingCode(), before);
    EXPECT_EQ(h.hub->post(refresh, withProof(h, h.a, refresh, Json::object(), "mgr2", "135790"), &h.a).status,
              200);
}

TEST(HubManagerPinTest, TakeoverAndForceFlagsCountOnlyForAProvenManager) {
    PinHub h;
    // Both locks go to kassa-b before its stream opens, and the stream opens before the first
    // attempt, so a takeover event from any attempt would reach it.
    h.hub->post(QStringLiteral("/hub/v1/tables/T1/claim"), Json::object(), &h.b);
    h.hub->post(QStringLiteral("/hub/v1/orders/P1/claim"), Json::object(), &h.b);
    auto streamOfB = h.hub->openEvents(h.b);

    const QString claimT1 = QStringLiteral("/hub/v1/tables/T1/claim");
    const QString releaseP1 = QStringLiteral("/hub/v1/orders/P1/release");
    struct Attempt {
        const char* what;
        const char* userId;
        const char* pin;
    };
    // "flag alone" sends an empty manager name and no proof, next to the `takeover` or `force`
    // flag.
    for (const Attempt& attempt : {Attempt{"flag alone", "", nullptr}, Attempt{"wrong PIN", "mgr", kWrongPin},
                                   Attempt{"cashier", "kassier", kCashierPin}}) {
        SCOPED_TRACE(attempt.what);
        const Json claim =
            h.hub
                ->post(claimT1,
                       withProof(h, h.a, claimT1, Json{{"takeover", true}}, attempt.userId, attempt.pin),
                       &h.a)
                .json();
        // Unlike the manager routes, an unproven flag does not lead to a manager error: the reply
        // is that of a claim which lost to the present owner, with kassa-b named as holder.
        EXPECT_EQ(claim["granted"], false);
        EXPECT_EQ(claim["ownerDeviceId"], "kassa-b");
        const HubTestReply release = h.hub->post(
            releaseP1, withProof(h, h.a, releaseP1, Json{{"force", true}}, attempt.userId, attempt.pin),
            &h.a);
        EXPECT_EQ(release.json(), (Json{{"released", false}}));
    }
    EXPECT_EQ(lockOwner(*h.hub, "table", "T1"), QStringLiteral("kassa-b"));
    EXPECT_EQ(lockOwner(*h.hub, "order", "P1"), QStringLiteral("kassa-b"));
    // Absence can only be checked for a limited time, so this waits 200 ms for an event that must
    // not come. It has to stand before the proven takeover, which does send one.
    EXPECT_FALSE(streamOfB->waitForEvent("lock.takeover", std::chrono::milliseconds(200)));

    const Json taken =
        h.hub->post(claimT1, withProof(h, h.a, claimT1, Json{{"takeover", true}}, "mgr", kManagerPin), &h.a)
            .json();
    EXPECT_EQ(taken["granted"], true);
    EXPECT_EQ(lockOwner(*h.hub, "table", "T1"), QStringLiteral("kassa-a"));
    // The register that loses the lock is told over its own event stream.
    EXPECT_TRUE(streamOfB->waitForEvent("lock.takeover"));
    EXPECT_EQ(
        h.hub->post(releaseP1, withProof(h, h.a, releaseP1, Json{{"force", true}}, "mgr", kManagerPin), &h.a)
            .json(),
        (Json{{"released", true}}));
    // The forced release leaves P1 without an owner; it does not pass to kassa-a.
    EXPECT_FALSE(lockOwner(*h.hub, "order", "P1"));
    EXPECT_EQ(h.linesWithAPin(), std::vector<QString>{});
}

TEST(HubManagerPinTest, ASignInThatEndsASessionElsewhereNeedsTheUsersPin) {
    PinHub h;
    h.hub->addUser(QStringLiteral("marie"), QStringLiteral("cashier"), true, QString::fromLatin1(kUserPin));
    h.hub->addUser(QStringLiteral("tik"), QStringLiteral("cashier"), true, QString());
    const QString login = QStringLiteral("/hub/v1/session/login");
    // Copies the device id out inside the callback, so the pointer into the store is not used
    // after the callback ends. No session gives an empty string.
    const auto sessionDevice = [&](const char* user) {
        return h.hub->hub([user](HubStateStore& store) {
            const HubLocationSession* session = store.userSessions().find(QString::fromLatin1(user));
            return session ? session->deviceId : QString();
        });
    };

    // Nothing to revoke: no PIN asked, as before.
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "marie"}, {"sessionId", "s-a"}}, &h.a).json(),
              (Json{{"granted", true}}));
    // Opened on the device about to lose its session, before any attempt from kassa-b, so that it
    // would see a wrongful revocation as well as the real one.
    auto streamOfA = h.hub->openEvents(h.a);

    // Each call makes a fresh proof, as one can be used once. The proof always names marie, so
    // passing the manager's PIN tests whether it can stand in for hers: it cannot.
    const auto proven = [&](const char* pin) {
        return h.hub->withPinProof(h.b, login, Json{{"userId", "marie"}, {"sessionId", "s-b"}},
                                   QStringLiteral("marie"), QString::fromLatin1(pin));
    };
    for (const auto& [what, body] : std::vector<std::pair<const char*, Json>>{
             {"without PIN", Json{{"userId", "marie"}}},
             {"wrong PIN", proven(kWrongPin)},
             {"another user's PIN", proven(kManagerPin)},
             {"the PIN in the clear", Json{{"userId", "marie"}, {"pin", kUserPin}}}}) {
        SCOPED_TRACE(what);
        const HubTestReply refused = h.hub->post(login, body, &h.b);
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(refused.json(), (Json{{"error", "pin_required"}}));
        // Checked after each refusal: marie stays signed in on kassa-a, so a failed attempt
        // elsewhere does not cost her the session.
        EXPECT_EQ(sessionDevice("marie"), QStringLiteral("kassa-a"));
    }
    EXPECT_FALSE(streamOfA->waitForEvent("user.session.revoked", std::chrono::milliseconds(200)));

    const Json moved = h.hub->post(login, proven(kUserPin), &h.b).json();
    // The reply names the device whose session ended. The first sign-in, which ended none, had
    // `granted` alone.
    EXPECT_EQ(moved, (Json{{"granted", true}, {"revokedDeviceId", "kassa-a"}}));
    EXPECT_EQ(sessionDevice("marie"), QStringLiteral("kassa-b"));
    const auto revoked = streamOfA->waitForEvent("user.session.revoked");
    // An ASSERT, because the next line dereferences the event.
    ASSERT_TRUE(revoked);
    // The event carries the session id that kassa-b sent, which tells the revoked device which
    // session took the place of its own.
    EXPECT_EQ(revoked->envelope()["payload"]["replacementSessionId"], "s-b");

    // The same device again, and a user without a PIN, need none.
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "marie"}}, &h.b).status, 200);
    // Signs tik in on kassa-a first, so the next request really ends a session elsewhere. It
    // succeeds without a proof, as there is no PIN to prove.
    h.hub->post(login, Json{{"userId", "tik"}}, &h.a);
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "tik"}}, &h.b).json()["revokedDeviceId"], "kassa-a");

    // A session on the main register itself is protected the same way.
    h.hub->hub(
        [](HubStateStore& store) { store.registerSessionLogin(std::nullopt, "s-hub", "hub-main", "mgr"); });
    // The session was written straight into the store under "hub-main", which is not one of the
    // devices paired here. The manager's role gives no exemption: his own sign-in from kassa-a
    // needs the PIN too.
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "mgr"}}, &h.a).json(), (Json{{"error", "pin_required"}}));
    EXPECT_EQ(sessionDevice("mgr"), QStringLiteral("hub-main"));
    EXPECT_EQ(h.linesWithAPin(), std::vector<QString>{});
}

TEST(HubManagerPinTest, ADeactivatedOrUnknownUserSignsInNowhereAndEndsNoSession) {
    PinHub h;
    const QString login = QStringLiteral("/hub/v1/session/login");
    // Anna held a session on kassa-a before she was deactivated; Piet never had one.
    h.hub->addUser(QStringLiteral("anna"), QStringLiteral("cashier"), false, QString::fromLatin1(kUserPin));
    // Like tik in the test above, piet has no PIN, but he is not active. Tik may move his session
    // freely and piet is refused, so having no PIN does not let an inactive user in.
    h.hub->addUser(QStringLiteral("piet"), QStringLiteral("cashier"), false, QString());
    // Written directly into the store, so that sessions exist for users who are deactivated or,
    // like "nobody", were never added to the hub.
    h.hub->hub([](HubStateStore& store) {
        store.registerSessionLogin(std::nullopt, "s-anna", "kassa-a", "anna");
        store.registerSessionLogin(std::nullopt, "s-piet", "kassa-a", "piet");
        store.registerSessionLogin(std::nullopt, "s-nobody", "kassa-a", "nobody");
    });
    auto streamOfA = h.hub->openEvents(h.a);
    for (const char* user : {"anna", "piet", "nobody"}) {
        SCOPED_TRACE(user);
        const HubTestReply refused = h.hub->post(login, Json{{"userId", user}, {"sessionId", "s-b"}}, &h.b);
        EXPECT_EQ(refused.status, 403);
        // A deactivated user with a PIN, one without and an unknown one get the same answer, so
        // the reply does not reveal which of them exist.
        EXPECT_EQ(refused.json(), (Json{{"error", "pin_required"}}));
    }
    // Even with her right PIN's proof, and on the device that held her session.
    EXPECT_EQ(h.hub
                  ->post(login,
                         h.hub->withPinProof(h.b, login, Json{{"userId", "anna"}}, QStringLiteral("anna"),
                                             QString::fromLatin1(kUserPin)),
                         &h.b)
                  .status,
              403);
    // An active user needs no PIN on the device that already holds the session, as marie showed;
    // anna is refused there as well, so it is her account and not the device that decides.
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "anna"}}, &h.a).status, 403);
    EXPECT_FALSE(streamOfA->waitForEvent("user.session.revoked", std::chrono::milliseconds(200)));
    // The refusals neither moved nor ended the old sessions: all three are still on kassa-a, even
    // after anna's right proof.
    h.hub->hub([](HubStateStore& store) {
        for (const char* user : {"anna", "piet", "nobody"})
            EXPECT_EQ(store.userSessions().find(QString::fromLatin1(user))->deviceId,
                      QStringLiteral("kassa-a"))
                << user;
    });
}

} // namespace hub_manager_pin_test
