// Manager acts and sign-ins that end a session elsewhere, sent by paired devices to a real hub over
// loopback: each is proven by the PIN of the hub's own user, throttled like sign-in, and no PIN ever
// reaches a log line.

#include "core/diagnostics/pilot_diag.h"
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

constexpr const char* kManagerPin = "918273";
constexpr const char* kCashierPin = "564738";
constexpr const char* kWrongPin = "102938";
constexpr const char* kUserPin = "246813";

// A hub with a manager "mgr" and a cashier "kassier" (each with a PIN of their own), two paired
// registers, and every log line the server and the diagnostics wrote.
struct PinHub {
    PinHub() {
        PilotDiag::clearForTests();
        HubTestServer::Config config;
        config.log = [lines = serverLog](const QString& line) { lines->push_back(line); };
        hub = std::make_unique<HubTestServer>(config);
        hub->addUser(QStringLiteral("mgr"), QStringLiteral("manager"), true,
                     QString::fromLatin1(kManagerPin));
        hub->addUser(QStringLiteral("kassier"), QStringLiteral("cashier"), true,
                     QString::fromLatin1(kCashierPin));
        a = hub->pairDevice(QStringLiteral("kassa-a"));
        b = hub->pairDevice(QStringLiteral("kassa-b"));
    }

    // The lines that name any of the PINs used here.
    std::vector<QString> linesWithAPin() const {
        std::vector<QString> lines = *serverLog;
        for (const PilotDiagEntry& entry : PilotDiag::recent())
            lines.push_back(entry.message);
        std::vector<QString> found;
        for (const QString& line : lines)
            for (const char* pin : {kManagerPin, kCashierPin, kWrongPin, kUserPin})
                if (line.contains(QLatin1String(pin)))
                    found.push_back(line);
        return found;
    }
    bool logMentions(const QString& text) const {
        for (const QString& line : *serverLog)
            if (line.contains(text))
                return true;
        return false;
    }

    std::shared_ptr<std::vector<QString>> serverLog = std::make_shared<std::vector<QString>>();
    std::unique_ptr<HubTestServer> hub;
    HubTestDevice a;
    HubTestDevice b;
};

Json withProof(Json body, const char* userId, const char* pin) {
    body["managerUserId"] = userId;
    if (pin)
        body["managerPin"] = pin;
    return body;
}

std::optional<QString> lockOwner(HubTestServer& hub, const char* type, const char* id) {
    return hub.hub([&](HubStateStore& store) -> std::optional<QString> {
        const auto lock = store.activeLock(QString::fromLatin1(type), QString::fromLatin1(id));
        return lock ? std::optional<QString>(lock->lockedByDeviceId) : std::nullopt;
    });
}

// One manager route from kassa-a: what it needs first, its body without the proof, and whether its act
// took effect.
struct ManagerRoute {
    const char* name;
    QString path;
    Json body;
    std::function<void(PinHub&)> prepare;
    std::function<bool(PinHub&)> happened;
};

std::vector<ManagerRoute> managerRoutes() {
    const Json confirmed{{"confirmed", true}};
    const auto defectiveAt = [](PinHub& h) {
        const QDateTime at = h.hub->clock.nowUtc();
        return h.hub->hub([at](HubStateStore& store) {
            for (const HubRegisteredDevice& device : store.listRegisteredDevices(at))
                if (device.deviceId == QStringLiteral("kassa-b"))
                    return device.markedDefectiveAt.has_value();
            return false;
        });
    };
    const auto registered = [](PinHub& h) {
        return h.hub->hub([](HubStateStore& store) { return store.isDeviceRegistered("kassa-b"); });
    };
    const auto bHoldsTable = [](PinHub& h) {
        h.hub->post(QStringLiteral("/hub/v1/tables/T1/claim"), Json::object(), &h.b);
    };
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
             return h.hub->hub([](HubStateStore& store) { return !store.userSessions().contains("anna"); });
         }},
    };
}

TEST(HubManagerPinTest, ManagerRoutesActOnlyForTheManagersOwnPin) {
    for (ManagerRoute& route : managerRoutes()) {
        SCOPED_TRACE(route.name);
        PinHub h;
        if (route.prepare)
            route.prepare(h);
        ASSERT_FALSE(route.happened(h));

        struct Attempt {
            const char* what;
            const char* userId;
            const char* pin;
        };
        for (const Attempt& attempt :
             {Attempt{"no PIN", "mgr", nullptr}, Attempt{"wrong PIN", "mgr", kWrongPin},
              Attempt{"cashier's own PIN", "kassier", kCashierPin},
              Attempt{"cashier's PIN for the manager", "mgr", kCashierPin}}) {
            SCOPED_TRACE(attempt.what);
            const HubTestReply refused =
                h.hub->post(route.path, withProof(route.body, attempt.userId, attempt.pin), &h.a);
            EXPECT_EQ(refused.status, 403);
            EXPECT_EQ(refused.json(), (Json{{"error", "manager_not_allowed"}}));
            EXPECT_FALSE(route.happened(h));
        }

        const HubTestReply done = h.hub->post(route.path, withProof(route.body, "mgr", kManagerPin), &h.a);
        EXPECT_EQ(done.status, 200) << done.body.toStdString();
        EXPECT_TRUE(route.happened(h)) << done.body.toStdString();
        EXPECT_FALSE(done.body.contains(kManagerPin));
        EXPECT_EQ(h.linesWithAPin(), std::vector<QString>{});
    }
}

TEST(HubManagerPinTest, RepeatedWrongPinsMakeEveryCheckWaitWithoutComparing) {
    PinHub h;
    const QString disconnect = QStringLiteral("/hub/v1/devices/kassa-b/disconnect");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(h.hub->post(disconnect, withProof(Json::object(), "mgr", kWrongPin), &h.a).status, 403);

    // Now the manager's right PIN waits too, on every route that checks a PIN.
    const HubTestReply waiting = h.hub->post(disconnect, withProof(Json::object(), "mgr", kManagerPin), &h.a);
    EXPECT_EQ(waiting.status, 403);
    EXPECT_EQ(waiting.json(), (Json{{"error", "manager_not_allowed"}}));
    EXPECT_TRUE(h.hub->hub([](HubStateStore& store) { return store.isDeviceRegistered("kassa-b"); }));
    EXPECT_TRUE(h.logMentions(QStringLiteral("te veel onjuiste pincodes")));
    const QString oldCode = h.hub->pairingCode();
    EXPECT_EQ(h.hub
                  ->post(QStringLiteral("/hub/v1/pairing/refresh"),
                         withProof(Json::object(), "mgr", kManagerPin), &h.a)
                  .status,
              403);
    EXPECT_EQ(h.hub->pairingCode(), oldCode);

    // After the wait the right PIN works and clears the count.
    h.hub->clock.advanceSeconds(31);
    EXPECT_EQ(h.hub->post(disconnect, withProof(Json::object(), "mgr", kManagerPin), &h.a).json(),
              (Json{{"disconnected", true}}));
    EXPECT_EQ(h.linesWithAPin(), std::vector<QString>{});
}

TEST(HubManagerPinTest, TakeoverAndForceFlagsCountOnlyForAProvenManager) {
    PinHub h;
    h.hub->post(QStringLiteral("/hub/v1/tables/T1/claim"), Json::object(), &h.b);
    h.hub->post(QStringLiteral("/hub/v1/orders/P1/claim"), Json::object(), &h.b);
    auto streamOfB = h.hub->openEvents(h.b);

    for (const auto& [what, body] : std::vector<std::pair<const char*, Json>>{
             {"flag alone", Json{{"takeover", true}}},
             {"wrong PIN", withProof(Json{{"takeover", true}}, "mgr", kWrongPin)},
             {"cashier", withProof(Json{{"takeover", true}}, "kassier", kCashierPin)}}) {
        SCOPED_TRACE(what);
        const Json claim = h.hub->post(QStringLiteral("/hub/v1/tables/T1/claim"), body, &h.a).json();
        EXPECT_EQ(claim["granted"], false);
        EXPECT_EQ(claim["ownerDeviceId"], "kassa-b");
        const HubTestReply release = h.hub->post(QStringLiteral("/hub/v1/orders/P1/release"),
                                                 Json{{"force", true},
                                                      {"managerUserId", body.value("managerUserId", "")},
                                                      {"managerPin", body.value("managerPin", "")}},
                                                 &h.a);
        EXPECT_EQ(release.json(), (Json{{"released", false}}));
    }
    EXPECT_EQ(lockOwner(*h.hub, "table", "T1"), QStringLiteral("kassa-b"));
    EXPECT_EQ(lockOwner(*h.hub, "order", "P1"), QStringLiteral("kassa-b"));
    EXPECT_FALSE(streamOfB->waitForEvent("lock.takeover", std::chrono::milliseconds(200)));

    const Json taken = h.hub
                           ->post(QStringLiteral("/hub/v1/tables/T1/claim"),
                                  withProof(Json{{"takeover", true}}, "mgr", kManagerPin), &h.a)
                           .json();
    EXPECT_EQ(taken["granted"], true);
    EXPECT_EQ(lockOwner(*h.hub, "table", "T1"), QStringLiteral("kassa-a"));
    EXPECT_TRUE(streamOfB->waitForEvent("lock.takeover"));
    EXPECT_EQ(h.hub
                  ->post(QStringLiteral("/hub/v1/orders/P1/release"),
                         withProof(Json{{"force", true}}, "mgr", kManagerPin), &h.a)
                  .json(),
              (Json{{"released", true}}));
    EXPECT_FALSE(lockOwner(*h.hub, "order", "P1"));
    EXPECT_EQ(h.linesWithAPin(), std::vector<QString>{});
}

TEST(HubManagerPinTest, ASignInThatEndsASessionElsewhereNeedsTheUsersPin) {
    PinHub h;
    h.hub->addUser(QStringLiteral("marie"), QStringLiteral("cashier"), true, QString::fromLatin1(kUserPin));
    h.hub->addUser(QStringLiteral("tik"), QStringLiteral("cashier"), true, QString());
    const QString login = QStringLiteral("/hub/v1/session/login");
    const auto sessionDevice = [&](const char* user) {
        return h.hub->hub([user](HubStateStore& store) {
            const HubLocationSession* session = store.userSessions().find(QString::fromLatin1(user));
            return session ? session->deviceId : QString();
        });
    };

    // Nothing to revoke: no PIN asked, as before.
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "marie"}, {"sessionId", "s-a"}}, &h.a).json(),
              (Json{{"granted", true}}));
    auto streamOfA = h.hub->openEvents(h.a);

    for (const auto& [what, body] : std::vector<std::pair<const char*, Json>>{
             {"without PIN", Json{{"userId", "marie"}}},
             {"wrong PIN", Json{{"userId", "marie"}, {"pin", kWrongPin}}},
             {"another user's PIN", Json{{"userId", "marie"}, {"pin", kManagerPin}}}}) {
        SCOPED_TRACE(what);
        const HubTestReply refused = h.hub->post(login, body, &h.b);
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(refused.json(), (Json{{"error", "pin_required"}}));
        EXPECT_EQ(sessionDevice("marie"), QStringLiteral("kassa-a"));
    }
    EXPECT_FALSE(streamOfA->waitForEvent("user.session.revoked", std::chrono::milliseconds(200)));

    const Json moved =
        h.hub->post(login, Json{{"userId", "marie"}, {"sessionId", "s-b"}, {"pin", kUserPin}}, &h.b).json();
    EXPECT_EQ(moved, (Json{{"granted", true}, {"revokedDeviceId", "kassa-a"}}));
    EXPECT_EQ(sessionDevice("marie"), QStringLiteral("kassa-b"));
    const auto revoked = streamOfA->waitForEvent("user.session.revoked");
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->envelope()["payload"]["replacementSessionId"], "s-b");

    // The same device again, and a user without a PIN, need none.
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "marie"}}, &h.b).status, 200);
    h.hub->post(login, Json{{"userId", "tik"}}, &h.a);
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "tik"}}, &h.b).json()["revokedDeviceId"], "kassa-a");

    // A session on the main register itself is protected the same way.
    h.hub->hub(
        [](HubStateStore& store) { store.registerSessionLogin(std::nullopt, "s-hub", "hub-main", "mgr"); });
    EXPECT_EQ(h.hub->post(login, Json{{"userId", "mgr"}}, &h.a).json(), (Json{{"error", "pin_required"}}));
    EXPECT_EQ(sessionDevice("mgr"), QStringLiteral("hub-main"));
    EXPECT_EQ(h.linesWithAPin(), std::vector<QString>{});
}

} // namespace hub_manager_pin_test
