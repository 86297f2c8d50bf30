// The order and lock routes behind the real hub server: paired satellites with their secrets, the
// server's own guard and the hub's own users and roles for manager actions.

#include "support/hub_test_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_shared_orders_server_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestReply;
using venquil::testing::HubTestServer;

// Both registers are paired, so each refusal below comes from who holds the table or from who is
// calling, not from an unknown device. The first half settles the claim between A and B. The
// second half sends requests in another register's name and then checks that lock and snapshots
// are as they were.
TEST(HubSharedOrdersServerTest, TwoSatellitesClaimOneTableAndNeitherCanActForTheOther) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    // Opened before the first claim, so that A is already listening when B's denial is sent out.
    auto streamOfA = hub.openEvents(a);

    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/tables/T1/claim"), Json{{"sourceDeviceId", "kassa-a"}}, &a)
                  .json()["granted"],
              true);
    // B's body names no device, yet the event checked below carries "kassa-b": the hub takes the
    // claimant from the authenticated caller. The refusal is an ordinary JSON answer with
    // "granted" false, naming the holder and the reason.
    const Json denied = hub.post(QStringLiteral("/hub/v1/tables/T1/claim"), Json::object(), &b).json();
    EXPECT_EQ(denied["granted"], false);
    EXPECT_EQ(denied["conflictReason"], "heldByOtherDevice");
    EXPECT_EQ(denied["ownerDeviceId"], "kassa-a");
    const auto deniedEvent = streamOfA->waitForEvent("table.claim_denied");
    ASSERT_TRUE(deniedEvent);
    EXPECT_EQ(deniedEvent->envelope()["sourceDeviceId"], "kassa-b");

    // B naming A in the body, or calling without its secret, changes nothing.
    const HubTestDevice noSecret{QStringLiteral("kassa-b"), QString()};
    // In the first three cases B calls with its own valid secret while the body names "kassa-a",
    // twice as "sourceDeviceId" and once as "managerDeviceId". The fourth names nobody else but
    // comes with B's id and an empty secret. The pointers refer to locals that outlive the loop.
    for (const auto& [path, body, who] : std::vector<std::tuple<QString, Json, const HubTestDevice*>>{
             {QStringLiteral("/hub/v1/tables/T1/release"), Json{{"sourceDeviceId", "kassa-a"}}, &b},
             {QStringLiteral("/hub/v1/orders/snapshot"),
              Json{{"orderId", "O1"}, {"sourceDeviceId", "kassa-a"}}, &b},
             {QStringLiteral("/hub/v1/manager/recovery/takeover"),
              Json{{"confirmed", true},
                   {"managerUserId", "mgr"},
                   {"managerDeviceId", "kassa-a"},
                   {"resourceType", "table"},
                   {"resourceId", "T1"}},
              &b},
             {QStringLiteral("/hub/v1/tables/T1/claim"), Json{{"takeover", true}}, &noSecret},
         }) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(hub.post(path, body, who).status, 403);
    }
    // Read from the store itself, not through a route: neither the refused release nor the two
    // refused takeovers moved the lock away from A.
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.activeLock("table", "T1")->lockedByDeviceId; }),
              "kassa-a");
    // The raw text is compared, so the refused snapshot O1 left nothing behind and an empty list
    // is still written as an array.
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/orders/snapshots"), &a).body, R"({"snapshots":[]})");
}

// A holds the table throughout and never releases it, so only an accepted takeover can change the
// holder to B.
TEST(HubSharedOrdersServerTest, ManagerTakeoverChecksTheHubsOwnUsersAndRoles) {
    HubTestServer hub;
    hub.addUser(QStringLiteral("mgr"), QStringLiteral("manager"), true, QStringLiteral("4711"));
    hub.addUser(QStringLiteral("kassier"), QStringLiteral("cashier"), true, QStringLiteral("4712"));
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    hub.post(QStringLiteral("/hub/v1/tables/T1/claim"), Json::object(), &a);

    // A proof is made anew for each call, from the same device and path that the request is then
    // posted with. The user in the body is also the one whose PIN is proved.
    const auto takeover = [&](const char* user, const char* pin) {
        const QString path = QStringLiteral("/hub/v1/manager/recovery/takeover");
        return hub.post(path,
                        hub.withPinProof(b, path,
                                         Json{{"confirmed", true},
                                              {"managerUserId", user},
                                              {"resourceType", "table"},
                                              {"resourceId", "T1"}},
                                         QString::fromLatin1(user), QString::fromLatin1(pin)),
                        &b);
    };
    // 4712 is the cashier's own PIN, so "kassier" is refused for the role and not for a wrong PIN;
    // "onbekend" was never added. Both get the same answer, which does not tell the caller whether
    // the user exists.
    for (const char* user : {"kassier", "onbekend"}) {
        SCOPED_TRACE(user);
        const HubTestReply refused = takeover(user, "4712");
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(refused.json(), (Json{{"error", "manager_not_allowed"}}));
    }
    // The same request from B now succeeds because the user has the manager role, and the lock
    // passes from "kassa-a" to "kassa-b".
    EXPECT_EQ(takeover("mgr", "4711").json()["ok"], true);
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.activeLock("table", "T1")->lockedByDeviceId; }),
              "kassa-b");
}

// The session is on A while the manager acts from B, so the test follows the logout across
// registers: the answer goes to B, the event arrives at A, and the session disappears from the
// store.
TEST(HubSharedOrdersServerTest, AManagerForcesALogoutOnAnotherRegister) {
    HubTestServer hub;
    hub.addUser(QStringLiteral("mgr"), QStringLiteral("manager"), true, QStringLiteral("4711"));
    hub.addUser(QStringLiteral("kassier"), QStringLiteral("cashier"), true, QStringLiteral("4712"));
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    hub.post(QStringLiteral("/hub/v1/session/login"), Json{{"userId", "anna"}}, &a);
    auto stream = hub.openEvents(a);

    // Every call carries the command id "cmd-1", including those that are refused. Each manager is
    // given their own PIN, so the cashier's refusal is again about the role.
    const auto forceLogout = [&](const char* manager, const char* user) {
        const QString path = QStringLiteral("/hub/v1/manager/recovery/force-logout");
        return hub
            .post(path,
                  hub.withPinProof(b, path,
                                   Json{{"confirmed", true},
                                        {"managerUserId", manager},
                                        {"userId", user},
                                        {"commandId", "cmd-1"}},
                                   QString::fromLatin1(manager),
                                   QString::fromLatin1(manager) == QLatin1String("mgr")
                                       ? QStringLiteral("4711")
                                       : QStringLiteral("4712")),
                  &b)
            .json();
    };
    EXPECT_EQ(forceLogout("kassier", "anna"), (Json{{"error", "manager_not_allowed"}}));
    // A user without a session is reported with "ok" false and a message, not with an "error"
    // member as for a refused manager. The whole object is compared, so no audit or event id comes
    // with it.
    EXPECT_EQ(forceLogout("mgr", "niemand"),
              (Json{{"ok", false}, {"failureMessage", "Bron niet gevonden."}}));
    const Json done = forceLogout("mgr", "anna");
    EXPECT_EQ(done["ok"], true);
    // The earlier failed calls did not use up "cmd-1": the first logout that succeeds is recorded
    // under it.
    EXPECT_EQ(done["auditEventId"], "cmd-1");
    const auto frame = stream->waitForEvent("user.session.revoked");
    ASSERT_TRUE(frame);
    const Json payload = frame->envelope()["payload"];
    // The answer to B names the very event that A receives, so the two can be matched by id.
    EXPECT_EQ(frame->envelope()["eventId"], done["sseEventId"]);
    EXPECT_EQ(payload["revokedUserId"], "anna");
    EXPECT_EQ(payload["revokeReason"], "managerForcedLogout");
    // The login body named only the user, so this device is the one that made the login call, not
    // B, which asked for the logout.
    EXPECT_EQ(payload["previousDeviceId"], "kassa-a");
    EXPECT_EQ(payload["forcedLogout"], true);
    EXPECT_FALSE(hub.hub([](HubStateStore& store) { return store.userSessions().find("anna") != nullptr; }));
    // Repeating the call with the same command id is not answered with the earlier success: the
    // session is gone, so it is "not found" again.
    EXPECT_EQ(forceLogout("mgr", "anna")["failureMessage"], "Bron niet gevonden.");
}

} // namespace hub_shared_orders_server_test
