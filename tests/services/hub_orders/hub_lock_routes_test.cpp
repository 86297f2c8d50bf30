/*
 * Sends claim, release, adopt and manager recovery requests to the hub and checks the reply, the
 * announced events and the lock left in the store. Within a test the steps build on each other: an
 * earlier claim is the lock that a later request meets. Reading the events also empties the list,
 * so set-up posts are followed by takeEvents() to leave just the events of the step under test.
 * Expiry times can be compared exactly because the tests move the hub's clock themselves. Manager
 * acts carry a PIN proof made for one path and one device.
 */
#include "services/hub_orders/hub_routes_fixture.h"

#include "core/hub/network_operator_messages.h"

#include <QUuid>

using namespace venquil;

namespace hub_lock_routes_test {

using venquil::testing::HubRouteAnswer;
using venquil::testing::HubRoutesFixture;

constexpr const char* kManagerPin = "907153";
// Also serves as the wrong PIN for manager-1 in the recovery test, so it must stay different from
// the manager's PIN.
constexpr const char* kCashierPin = "318264";

class HubLockRoutesTest : public HubRoutesFixture {
protected:
    // The two roles separate two reasons for refusal: kassier-7 can prove a correct PIN and still
    // lack the permission, while manager-1 has the permission and fails only on the proof.
    void SetUp() override {
        HubRoutesFixture::SetUp();
        addRegisterUser(QStringLiteral("manager-1"), QStringLiteral("manager"),
                        QString::fromLatin1(kManagerPin));
        addRegisterUser(QStringLiteral("kassier-7"), QStringLiteral("cashier"),
                        QString::fromLatin1(kCashierPin));
    }
    // The manager's proof for POST `path` from `device` added to a body.
    Json asManager(const QString& path, const QByteArray& device, Json body) {
        // Set before the proof is made, so withPinProof receives the body with the manager already
        // in it. The path and device given here have to be the same ones the caller then posts
        // with.
        body["managerUserId"] = "manager-1";
        return withPinProof(path, device, std::move(body), QStringLiteral("manager-1"),
                            QString::fromLatin1(kManagerPin));
    }

    // Asks the store itself rather than a route, so a wrong reply cannot hide a wrong lock. An
    // empty optional means that nobody holds an active lock on the resource.
    std::optional<HubNetworkLock> lockOf(const QString& type, const QString& id) {
        return inStore([&](HubStateStore& store) { return store.activeLock(type, id); });
    }
};

TEST_F(HubLockRoutesTest, TwoRegistersClaimOneTableAndTheSecondGetsTheConflict) {
    const Json first =
        post("/hub/v1/tables/T1/claim", "kassa-a",
             Json{{"commandId", "cmd-1"}, {"sourceDeviceId", "kassa-a"}, {"actorUserId", "u-a"}})
            .json();
    EXPECT_EQ(first["granted"], true);
    EXPECT_EQ(first["commandId"], "cmd-1");
    EXPECT_EQ(first["ownerDeviceId"], "kassa-a");
    // The clock stands at 12:00:00 and a claim lasts 300 s, which gives 12:05:00.
    EXPECT_EQ(first["lockExpiresAt"], "2026-03-02T12:05:00.000Z");
    auto events = takeEvents();
    // ASSERT stops the test here when the count is off; the next lines index into the vector and
    // would read past its end.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, "table.claimed");
    EXPECT_EQ(events[0].sourceDeviceId, "kassa-a");

    // Without "sourceDeviceId" the header names the caller; without "commandId" a fresh one is made.
    const HubRouteAnswer denied = post("/hub/v1/tables/T1/claim", "kassa-b", Json::object());
    // Losing a claim is a normal answer, not an HTTP error: the status stays 200 and "granted"
    // carries the outcome.
    EXPECT_EQ(denied.status, 200);
    EXPECT_EQ(denied.contentType, "application/json; charset=utf-8");
    const Json second = denied.json();
    EXPECT_EQ(second["granted"], false);
    EXPECT_EQ(second["conflictReason"], "heldByOtherDevice");
    EXPECT_EQ(second["ownerDeviceId"], "kassa-a");
    // Still the first claim's expiry: a denied claim neither extends nor shortens the holder's
    // lock.
    EXPECT_EQ(second["lockExpiresAt"], "2026-03-02T12:05:00.000Z");
    // fromString gives a null id for text that is no UUID, so this proves the generated id is well
    // formed without knowing its value.
    EXPECT_FALSE(QUuid::fromString(second["commandId"].get<QString>()).isNull());
    events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    // The denial is announced with the losing register as its source and the holder in the
    // payload.
    EXPECT_EQ(events[0].eventType, "table.claim_denied");
    EXPECT_EQ(events[0].sourceDeviceId, "kassa-b");
    EXPECT_EQ(events[0].payload["ownerDeviceId"], "kassa-a");

    // The holder renews: the lock lives 300 s from the renewal.
    hubState.clock.advanceSeconds(120);
    // Renewed at 12:02:00, plus 300 s gives 12:07:00. Adding to the old expiry would have given
    // 12:10:00.
    EXPECT_EQ(post("/hub/v1/tables/T1/claim", "kassa-a", Json::object()).json()["lockExpiresAt"],
              "2026-03-02T12:07:00.000Z");

    const Json states = call("GET", "/hub/v1/tables/states", "kassa-b").json();
    ASSERT_EQ(states["tableSessions"].size(), 1u);
    const Json& session = states["tableSessions"][0];
    EXPECT_EQ(session["tableId"], "T1");
    EXPECT_EQ(session["status"], "occupied");
    EXPECT_EQ(session["assignedDeviceId"], "kassa-a");
    // The renewal was posted with an empty body, yet the user of the first claim is still there.
    EXPECT_EQ(session["assignedUserId"], "u-a");
    // Remains the moment of the first claim; the renewal at 12:02:00 moves the expiry but not this
    // time.
    EXPECT_EQ(session["updatedAt"], "2026-03-02T12:00:00.000Z");
}

TEST_F(HubLockRoutesTest, TakeoverClaimAnnouncesThePreviousOwnerOnlyForTheJsonValueTrue) {
    post("/hub/v1/orders/P1/claim", "kassa-a", Json::object());
    takeEvents();

    // A text "true" is an ordinary claim.
    EXPECT_EQ(post("/hub/v1/orders/P1/claim", "kassa-b", Json{{"takeover", "true"}}).json()["granted"],
              false);
    // The exact list also shows that no "lock.takeover" was announced along with the denial.
    EXPECT_EQ(takeEventTypes(), (std::vector<QString>{"parked.claim_denied"}));

    // Without the manager's PIN the flag is ignored.
    EXPECT_EQ(
        post("/hub/v1/orders/P1/claim", "kassa-b", Json{{"takeover", true}, {"managerUserId", "manager-1"}})
            .json()["granted"],
        false);
    EXPECT_EQ(takeEventTypes(), (std::vector<QString>{"parked.claim_denied"}));

    // The same request as the refused one before it, now with a proof. The path appears twice
    // because the proof is made for the route it is sent to.
    const Json taken = post("/hub/v1/orders/P1/claim", "kassa-b",
                            asManager("/hub/v1/orders/P1/claim", "kassa-b",
                                      Json{{"takeover", true}, {"actorUserId", "u-b"}}))
                           .json();
    EXPECT_EQ(taken["granted"], true);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 2u);
    // The order matters: the takeover, naming both devices, comes before the ordinary claim event
    // of the new owner.
    EXPECT_EQ(events[0].eventType, "lock.takeover");
    EXPECT_EQ(events[0].payload["previousOwnerDeviceId"], "kassa-a");
    EXPECT_EQ(events[0].payload["newOwnerDeviceId"], "kassa-b");
    EXPECT_EQ(events[0].payload["actorUserId"], "u-b");
    EXPECT_FALSE(events[0].payload.contains("commandId"));
    EXPECT_EQ(events[1].eventType, "parked.claimed");
    // The store files this lock under "order", although the events of the same route start with
    // "parked".
    EXPECT_EQ(lockOf("order", "P1")->lockedByDeviceId, "kassa-b");
}

TEST_F(HubLockRoutesTest, ReleaseIsAnnouncedOnlyWhenItHappened) {
    post("/hub/v1/tables/T1/claim", "kassa-a", Json::object());
    takeEvents();

    const HubRouteAnswer refused = post("/hub/v1/tables/T1/release", "kassa-b", Json::object());
    // A register that does not hold the lock gets "released" false, and the lock below is still
    // there.
    EXPECT_EQ(refused.body, R"({"released":false})");
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(lockOf("table", "T1"));

    EXPECT_EQ(post("/hub/v1/tables/T1/release", "kassa-a", Json::object()).json()["released"], true);
    auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, "table.released");
    EXPECT_EQ(events[0].sourceDeviceId, "kassa-a");
    // Compares the whole payload, so an added field fails the test as much as a missing one.
    EXPECT_EQ(events[0].payload, (Json{{"tableId", "T1"}, {"releasedByDeviceId", "kassa-a"}}));
    EXPECT_FALSE(QUuid::fromString(events[0].eventId).isNull());
    // The table list follows the locks: once T1 is released it has no session left, and the answer
    // is an empty array rather than null.
    EXPECT_EQ(call("GET", "/hub/v1/tables/states", "kassa-a").json()["tableSessions"], Json::array());

    // Force releases another device's order lock, for a manager proven by PIN only.
    post("/hub/v1/orders/P1/claim", "kassa-a", Json::object());
    takeEvents();
    // Without a proof "force" has no effect, so this is a plain release by a register that is not
    // the holder.
    EXPECT_EQ(post("/hub/v1/orders/P1/release", "kassa-b", Json{{"force", true}}).json()["released"], false);
    EXPECT_EQ(lockOf("order", "P1")->lockedByDeviceId, "kassa-a");
    EXPECT_EQ(post("/hub/v1/orders/P1/release", "kassa-b",
                   asManager("/hub/v1/orders/P1/release", "kassa-b", Json{{"force", true}}))
                  .json()["released"],
              true);
    events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, "parked.released");
    // Names kassa-b, the register that forced the release, and not kassa-a, which lost the lock.
    EXPECT_EQ(events[0].payload, (Json{{"orderId", "P1"}, {"releasedByDeviceId", "kassa-b"}}));
    EXPECT_FALSE(lockOf("order", "P1"));
}

TEST_F(HubLockRoutesTest, AdoptionMovesTheTableOrdersToTheLockHolder) {
    ASSERT_EQ(
        post("/hub/v1/orders/snapshot", "kassa-a",
             Json{{"orderId", "O1"}, {"sourceDeviceId", "kassa-a"}, {"tableId", "T1"}, {"totalCents", 950}})
            .status,
        200);

    // The identified caller adopts, also when the body names no device (an empty id is no other caller).
    for (const Json& body : {Json{{"sourceDeviceId", ""}}, Json::object()}) {
        // The order on T1 belongs to kassa-a, but what is missing here is kassa-b's own lock on
        // the table; adopting does not take that lock by itself.
        const HubRouteAnswer notHeld = post("/hub/v1/tables/T1/adopt", "kassa-b", body);
        EXPECT_EQ(notHeld.status, 409);
        EXPECT_EQ(notHeld.body, R"({"error":"lock_not_held"})");
    }

    // Possible because kassa-a only pushed an order for T1 and never claimed the table.
    post("/hub/v1/tables/T1/claim", "kassa-b", Json::object());
    const Json adopted = post("/hub/v1/tables/T1/adopt", "kassa-b", Json::object()).json();
    ASSERT_EQ(adopted["orders"].size(), 1u);
    // Adoption changes the owner in the order and leaves its content, such as the total, as it
    // was.
    EXPECT_EQ(adopted["orders"][0]["sourceDeviceId"], "kassa-b");
    EXPECT_EQ(adopted["orders"][0]["totalCents"], 950);

    // The former owner's pushes are refused from now on.
    const HubRouteAnswer late = post("/hub/v1/orders/snapshot", "kassa-a", Json{{"orderId", "O1"}});
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.json(),
              (Json{{"error", "adopted_by_other"}, {"orderId", "O1"}, {"ownerDeviceId", "kassa-b"}}));

    post("/hub/v1/tables/T2/claim", "kassa-b", Json::object());
    // Holding the lock on a table without orders is no error; there is simply nothing to move.
    EXPECT_EQ(post("/hub/v1/tables/T2/adopt", "kassa-b", Json::object()).body, R"({"orders":[]})");
}

TEST_F(HubLockRoutesTest, ManagerTakeoverAndForcedReleaseNeedConfirmationAndPermission) {
    post("/hub/v1/tables/T1/claim", "kassa-a", Json::object());
    takeEvents();
    // The body of a manager act on T1 (with extra fields), and with the manager's proof for `path`.
    const auto plain = [](Json extra) {
        Json body{{"confirmed", true},
                  {"managerUserId", "manager-1"},
                  {"managerDeviceId", "kassa-manager"},
                  {"resourceType", "table"},
                  {"resourceId", "T1"}};
        // Extra fields are written last, so they replace a default as well as add to it:
        // {"confirmed": false} turns the default true into false.
        for (const auto& [key, value] : extra.items())
            body[key] = value;
        return body;
    };
    // The extra fields are merged before the proof is made, so the proof is made over the body as
    // it will be sent.
    const auto managerFor = [&](const QString& path, Json extra) {
        return withPinProof(path, "kassa-manager", plain(std::move(extra)), QStringLiteral("manager-1"),
                            QString::fromLatin1(kManagerPin));
    };
    const auto manager = [&](Json extra) {
        return managerFor(QStringLiteral("/hub/v1/manager/recovery/takeover"), std::move(extra));
    };
    // Takeover and release need separate helpers because a proof is made for a single path.
    const auto releaseAs = [&](Json extra) {
        return managerFor(QStringLiteral("/hub/v1/manager/recovery/release"), std::move(extra));
    };

    struct Refusal {
        Json extra;
        QByteArray text;
    };
    // Each of these bodies carries the manager's proof, so the refusal comes from the altered
    // field. The text "true" does not count as confirmation.
    for (const Refusal& refusal : {Refusal{Json{{"confirmed", false}}, "confirmed required"},
                                   Refusal{Json{{"confirmed", "true"}}, "confirmed required"},
                                   Refusal{Json{{"managerUserId", ""}}, "managerUserId required"}}) {
        const HubRouteAnswer answer =
            post("/hub/v1/manager/recovery/takeover", "kassa-manager", manager(refusal.extra));
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.body, refusal.text);
    }

    const QString takeover = QStringLiteral("/hub/v1/manager/recovery/takeover");
    Json cashier = plain(Json{{"managerUserId", "kassier-7"}});
    // Four ways to fall short: a cashier with the right PIN, the manager with a wrong PIN, the
    // bare PIN sent in a field instead of a proof, and a null proof. The answer is the same for
    // all four, so it does not tell which part failed.
    for (const Json& notProven :
         {withPinProof(takeover, "kassa-manager", cashier, QStringLiteral("kassier-7"),
                       QString::fromLatin1(kCashierPin)),
          withPinProof(takeover, "kassa-manager", plain(Json::object()), QStringLiteral("manager-1"),
                       QString::fromLatin1(kCashierPin)),
          plain(Json{{"managerPin", kManagerPin}}), plain(Json{{"pinProof", nullptr}})}) {
        SCOPED_TRACE(notProven.dump());
        const HubRouteAnswer notAllowed =
            post("/hub/v1/manager/recovery/takeover", "kassa-manager", notProven);
        EXPECT_EQ(notAllowed.status, 403);
        EXPECT_EQ(notAllowed.body, R"({"error":"manager_not_allowed"})");
    }
    // After three 400 and four 403 answers the lock is still kassa-a's and nothing was announced.
    EXPECT_EQ(lockOf("table", "T1")->lockedByDeviceId, "kassa-a");
    EXPECT_TRUE(takeEvents().empty());

    const Json missing =
        post("/hub/v1/manager/recovery/release", "kassa-manager", releaseAs(Json{{"resourceId", ""}})).json();
    // The request is confirmed and proven, so an empty resource id is reported as a failure
    // message in the reply body.
    EXPECT_EQ(missing["ok"], false);
    EXPECT_EQ(missing["failureMessage"], NetworkOperatorMessages::sourceNotFound().toStdString());

    const Json taken =
        post("/hub/v1/manager/recovery/takeover", "kassa-manager", manager(Json{{"commandId", "cmd-m"}}))
            .json();
    EXPECT_EQ(taken["ok"], true);
    // The caller's command id comes back as the audit event id.
    EXPECT_EQ(taken["auditEventId"], "cmd-m");
    EXPECT_EQ(lockOf("table", "T1")->lockedByDeviceId, "kassa-manager");
    auto types = takeEventTypes();
    // Only asks that the takeover is among the events; others may come with it.
    EXPECT_NE(std::find(types.begin(), types.end(), "lock.takeover"), types.end());

    const Json released =
        post("/hub/v1/manager/recovery/release", "kassa-manager", releaseAs(Json::object())).json();
    EXPECT_EQ(released["ok"], true);
    EXPECT_TRUE(released.contains("sseEventId"));
    EXPECT_FALSE(lockOf("table", "T1"));
    // The recovery route announces "lock.released", unlike the table route, which announces
    // "table.released".
    EXPECT_EQ(takeEventTypes(), (std::vector<QString>{"lock.released"}));

    const Json free =
        post("/hub/v1/manager/recovery/release", "kassa-manager", releaseAs(Json::object())).json();
    // Releasing a lock that is already gone gives the same message as an empty resource id.
    EXPECT_EQ(free["failureMessage"], NetworkOperatorMessages::sourceNotFound().toStdString());
}

TEST_F(HubLockRoutesTest, MalformedBodiesChangeNothing) {
    // Not a JSON object: 400 "invalid_json"; a field of the wrong type: 500.
    for (const auto& [body, status] :
         {std::pair{QByteArray("[1,2]"), 400}, std::pair{QByteArray("{not json"), 400},
          std::pair{QByteArray(R"({"commandId":7})"), 500}}) {
        const HubRouteAnswer answer = call("POST", "/hub/v1/tables/T1/claim", "kassa-a", body);
        // The body is added to the failure text because the three cases share these lines.
        EXPECT_EQ(answer.status, status) << body.constData();
        if (status == 400) {
            EXPECT_EQ(answer.body, R"({"error":"invalid_json"})");
        }
    }
    // Covers the 500 case too: the bad "commandId" stops the claim before a lock is stored or an
    // event goes out.
    EXPECT_FALSE(lockOf("table", "T1"));
    EXPECT_TRUE(takeEvents().empty());
}

} // namespace hub_lock_routes_test
