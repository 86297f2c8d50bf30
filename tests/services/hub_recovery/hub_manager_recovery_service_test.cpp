// Manager recovery actions on both kinds of register: the main register's own hub state store and an extra
// register's client of the main register, each with its local audit trail in a real register database.

#include "services/network/hub_recovery/hub_manager_recovery_service.h"

#include "core/database/schema/audit_tables.h"
#include "core/hub/hub_pin_proof.h"
#include "core/runtime/clock.h"
#include "core/settings/pin_hash.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace venquil;

namespace hub_manager_recovery_service_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::RecordedRequest;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// The scenes' fixed clocks stand at this instant, so a test can compare an audit row's occurredAt
// for equality instead of within a range.
const QDateTime kAuditTime(QDate(2026, 3, 2), QTime(14, 15), Qt::UTC);
// Has to stay equal to the PIN literal that RecoveryScene registers for manager-1 and to the text
// the client test searches for in outgoing bodies. Changed alone, it would break the manager's
// proofs or make that search meaningless.
const QString kManagerPin = QStringLiteral("5150");

// One audit row as the tests compare it, with the payload parsed from its stored text so that
// fields can be read by key.
struct StoredAudit {
    QString id;
    QString type;
    QDateTime occurredAt;
    std::optional<QString> actorId;
    Json payload;
};

// Reads the audit trail in rowid order, which here is the order of writing. The tests rely on that
// when they take audits[0] as the first action and audits[1] as the next.
std::vector<StoredAudit> auditsOf(AppDatabase& database) {
    auto future = database.run([](AppDatabase& db) {
        std::vector<StoredAudit> out;
        for (const auto& row : schema::auditEventsTable().select(db.connection(), "ORDER BY rowid"))
            out.push_back(
                {row.id, row.type, row.occurredAt, row.actorId, Json::parse(row.payloadJson.toStdString())});
        return out;
    });
    // Waits for the query to finish, so the rows returned are complete and belong to the caller.
    return future.result();
}

// Builds a client with a fixed tenant and location, the same two values the expected audit
// payloads carry. Without a secret the provider yields nullopt, which suits the recording peer;
// calls to the hub test server pass the secret from pairing.
std::shared_ptr<VenquilHubHttpClient> clientFor(const QString& baseUrl, const QString& deviceId,
                                                std::optional<QString> secret = std::nullopt) {
    VenquilHubHttpClientOptions options;
    // The secret is captured by value because the client can ask for it long after this function
    // has returned.
    options.deviceSecret = [secret] { return secret; };
    // Bounds a request that gets no reply to two seconds, so a hanging peer fails a test instead
    // of stalling the run.
    options.timeoutOverride = std::chrono::milliseconds(2000);
    return std::make_shared<VenquilHubHttpClient>(baseUrl, deviceId, QStringLiteral("loc-1"),
                                                  QStringLiteral("tenant-1"), options);
}

QString hubUrl(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// A table of kassa-b held at the hub, a manager and a waiter, and a register that acts: the main register
// itself (store backend) or kassa-a (client backend).
struct RecoveryScene {
    // Users and paired devices have to exist before the claim. When the constructor ends, t1 is
    // locked by kassa-b, so a takeover or release by the acting register works on another device's
    // lock.
    RecoveryScene() {
        hub.addUser(QStringLiteral("manager-1"), QStringLiteral("manager"), true, QStringLiteral("5150"));
        hub.addUser(QStringLiteral("waiter-1"), QStringLiteral("waiter"), true, QStringLiteral("5151"));
        deviceA = hub.pairDevice(QStringLiteral("kassa-a"));
        deviceB = hub.pairDevice(QStringLiteral("kassa-b"));
        clientB = clientFor(hubUrl(hub.port()), deviceB.id, deviceB.secret);
        // The claim goes over HTTP as kassa-b. EXPECT is used because a fatal assertion is not
        // possible in a constructor: a refused claim is reported, but the test body still runs.
        const auto claimed = runToEnd(
            clientB->claimTable(QStringLiteral("waiter-1"), QStringLiteral("c-0"), QStringLiteral("t1")));
        EXPECT_TRUE(claimed.ok() && claimed->granted);
    }
    // The backend gets the hub's database and store directly, with no HTTP client in between. The
    // local audits go to the register database, and the identity comes from the hub's own
    // configuration, so managerDeviceId is the hub's device id.
    std::unique_ptr<HubManagerRecoveryService> onMainRegister() {
        return std::make_unique<HubManagerRecoveryService>(
            makeHubStoreRecoveryBackend(hub.hubDatabase(), hub.store(), hub.registerDatabase(),
                                        hub.config().hubDeviceId, clock),
            hub.registerDatabase(),
            HubManagerRecoveryIdentity{hub.config().tenantId, hub.config().locationId,
                                       hub.config().hubDeviceId},
            clock);
    }
    // Acts on the same hub as onMainRegister, but through kassa-a's authenticated client. Its
    // audits land in satelliteDatabase, which the main register's service does not write to.
    std::unique_ptr<HubManagerRecoveryService> onExtraRegister() {
        return std::make_unique<HubManagerRecoveryService>(
            makeHubClientRecoveryBackend(clientFor(hubUrl(hub.port()), deviceA.id, deviceA.secret)),
            satelliteDatabase.database(),
            HubManagerRecoveryIdentity{QStringLiteral("tenant-1"), QStringLiteral("loc-1"), deviceA.id},
            clock);
    }
    // Asks the hub's store directly rather than the register that acted, so a wrong answer from
    // the service cannot hide a lock that did not move. Gives nullopt when t1 has no active lock.
    std::optional<QString> tableOwner() {
        return hub.hub([](HubStateStore& store) -> std::optional<QString> {
            const auto lock = store.activeLock(QStringLiteral("table"), QStringLiteral("t1"));
            return lock ? std::optional<QString>(lock->lockedByDeviceId) : std::nullopt;
        });
    }

    // Declared before clientB and therefore destroyed after it: the client goes away while its
    // server still stands.
    HubTestServer hub;
    TempAppDatabase satelliteDatabase;
    FixedClock clock{kAuditTime};
    HubTestDevice deviceA;
    HubTestDevice deviceB;
    std::shared_ptr<VenquilHubHttpClient> clientB;
};

// The test parameter: which register the manager stands at.
enum class Side { mainRegister, extraRegister };

// Runs the same test body for both registers against one kind of scene. What differs is the
// service, the database that should hold the audits and the device id expected in them; these
// three helpers have to agree on the side.
class HubManagerRecoveryBothSidesTest : public ::testing::TestWithParam<Side> {
protected:
    std::unique_ptr<HubManagerRecoveryService> service() {
        return GetParam() == Side::mainRegister ? scene.onMainRegister() : scene.onExtraRegister();
    }
    // The audit belongs to the register that acted, so the checks must read that register's
    // database and not the other one.
    AppDatabase& localDatabase() {
        return GetParam() == Side::mainRegister ? scene.hub.registerDatabase()
                                                : scene.satelliteDatabase.database();
    }
    // The main register's value must equal hubDeviceId in the test server's configuration, since
    // onMainRegister takes its identity from there; kassa-a is the id paired in the scene.
    QString managerDevice() const {
        return GetParam() == Side::mainRegister ? QStringLiteral("hub-main") : QStringLiteral("kassa-a");
    }
    RecoveryScene scene;
};

// Starts from kassa-b's lock on t1, moves it to the acting register and then releases it, checking
// the hub's lock and the local trail after both steps.
TEST_P(HubManagerRecoveryBothSidesTest, TakeoverMovesTheLockAndWritesOneLocalAudit) {
    auto recovery = service();
    const auto taken = runToEnd(recovery->takeoverTable(QStringLiteral("cmd-1"), QStringLiteral("manager-1"),
                                                        kManagerPin, QStringLiteral("t1")));
    // Two levels of success: taken.ok() says the task ended without an error, taken->ok says the
    // action was carried out. A refusal has the first true and the second false.
    ASSERT_TRUE(taken.ok()) << taken.errorMessage().toStdString();
    EXPECT_TRUE(taken->ok) << taken->failureMessage.value_or(QString()).toStdString();
    EXPECT_TRUE(taken->auditEventId.has_value());
    EXPECT_EQ(scene.tableOwner(), std::optional<QString>(managerDevice()));

    const std::vector<StoredAudit> audits = auditsOf(localDatabase());
    ASSERT_EQ(audits.size(), 1u);
    // The command id becomes the id of the audit row, which is why successive successful commands
    // in one database need different ids.
    EXPECT_EQ(audits[0].id, QStringLiteral("cmd-1"));
    EXPECT_EQ(audits[0].type, QStringLiteral("network.hub.lock_takeover"));
    EXPECT_EQ(audits[0].occurredAt, kAuditTime);
    EXPECT_EQ(audits[0].actorId, std::optional<QString>(QStringLiteral("manager-1")));
    // The whole payload is compared, so a missing or additional field fails as well as a wrong
    // value.
    EXPECT_EQ(audits[0].payload.dump(), Json({{"tenantId", "tenant-1"},
                                              {"locationId", "loc-1"},
                                              {"managerDeviceId", managerDevice()},
                                              {"resourceType", "table"},
                                              {"resourceId", "t1"}})
                                            .dump());

    // The lock now belongs to the acting register. The release uses a new command id because cmd-1
    // is already the id of an audit row.
    const auto released = runToEnd(recovery->releaseTable(
        QStringLiteral("cmd-2"), QStringLiteral("manager-1"), kManagerPin, QStringLiteral("t1")));
    ASSERT_TRUE(released.ok());
    EXPECT_TRUE(released->ok);
    // Released means no active lock at all; t1 does not go back to kassa-b, which held it before
    // the takeover.
    EXPECT_EQ(scene.tableOwner(), std::nullopt);
    const std::vector<StoredAudit> after = auditsOf(localDatabase());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].type, QStringLiteral("network.hub.lock_released"));
    EXPECT_EQ(after[1].payload.value("resourceId", ""), "t1");
}

// A refusal is a normal answer: the task succeeds, the result says not ok, and nothing is written
// locally.
TEST_P(HubManagerRecoveryBothSidesTest, RefusalsPassThroughWithoutLocalAudit) {
    auto recovery = service();
    // Not a manager, or not the manager's PIN: the main register refuses and the lock stays where it was.
    for (const auto& [user, pin] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("waiter-1"), QStringLiteral("5151")},
                                                  {QStringLiteral("manager-1"), QStringLiteral("5151")}}) {
        // The first round has a correct PIN but the wrong role, the second the right role with the
        // waiter's PIN. Both can use cmd-1 because a refused command leaves no audit row that
        // would occupy the id.
        const auto refused =
            runToEnd(recovery->takeoverTable(QStringLiteral("cmd-1"), user, pin, QStringLiteral("t1")));
        ASSERT_TRUE(refused.ok());
        EXPECT_FALSE(refused->ok);
        // The same refusal on either register.
        EXPECT_EQ(refused->failureMessage, std::optional<QString>(QStringLiteral("Actie mislukt.")));
    }
    EXPECT_EQ(scene.tableOwner(), std::optional<QString>(QStringLiteral("kassa-b")));
    // The manager's credentials are right here, so the refusal comes from the target:
    // kassa-onbekend was never paired.
    const auto unknownDevice = runToEnd(recovery->markDeviceDefective(
        QStringLiteral("cmd-2"), QStringLiteral("manager-1"), kManagerPin, QStringLiteral("kassa-onbekend")));
    ASSERT_TRUE(unknownDevice.ok());
    EXPECT_FALSE(unknownDevice->ok);
    // waiter-2 is not a user of this scene and has no session, so there is nothing to log out.
    const auto notLoggedIn = runToEnd(recovery->forceLogoutUser(
        QStringLiteral("cmd-3"), QStringLiteral("manager-1"), kManagerPin, QStringLiteral("waiter-2")));
    ASSERT_TRUE(notLoggedIn.ok());
    EXPECT_FALSE(notLoggedIn->ok);
    // Covers all four refusals at once: two takeovers, one device and one logout.
    EXPECT_TRUE(auditsOf(localDatabase()).empty());
}

// Needs an open session to end and a paired device to mark, and puts a refused command between two
// successful ones to show that it leaves no gap or row in the trail.
TEST_P(HubManagerRecoveryBothSidesTest, DefectiveDeviceAndForcedLogout) {
    auto recovery = service();
    // kassa-b logs waiter-1 in over HTTP. Without this session the forced logout would be refused,
    // as it is for waiter-2 in the refusals test.
    const auto session = runToEnd(scene.clientB->sessionLogin(QStringLiteral("Wim"), QStringLiteral("s-1"),
                                                              QStringLiteral("waiter-1")));
    ASSERT_TRUE(session.ok() && session->granted);

    const auto logout = runToEnd(recovery->forceLogoutUser(
        QStringLiteral("cmd-5"), QStringLiteral("manager-1"), kManagerPin, QStringLiteral("waiter-1")));
    ASSERT_TRUE(logout.ok()) << logout.errorMessage().toStdString();
    EXPECT_TRUE(logout->ok) << logout->failureMessage.value_or(QString()).toStdString();
    // A waiter may not mark a register defective on either side.
    const auto notAllowed =
        runToEnd(recovery->markDeviceDefective(QStringLiteral("cmd-6"), QStringLiteral("waiter-1"),
                                               QStringLiteral("5151"), QStringLiteral("kassa-b")));
    ASSERT_TRUE(notAllowed.ok());
    EXPECT_FALSE(notAllowed->ok);
    const auto marked = runToEnd(recovery->markDeviceDefective(
        QStringLiteral("cmd-7"), QStringLiteral("manager-1"), kManagerPin, QStringLiteral("kassa-b")));
    ASSERT_TRUE(marked.ok()) << marked.errorMessage().toStdString();
    EXPECT_TRUE(marked->ok);
    // Reads the device back from the hub's store, so both effects are checked where they are kept
    // and not just in the answers the service gave.
    const std::optional<HubRegisteredDevice> deviceB = scene.hub.hub([](HubStateStore& store) {
        for (const HubRegisteredDevice& device : store.listRegisteredDevices(QDateTime::currentDateTimeUtc()))
            if (device.deviceId == QStringLiteral("kassa-b"))
                return std::optional<HubRegisteredDevice>(device);
        // Both returns must have the same type for the lambda's return type to be deduced; a bare
        // std::nullopt here would not compile.
        return std::optional<HubRegisteredDevice>();
    });
    ASSERT_TRUE(deviceB);
    EXPECT_TRUE(deviceB->markedDefectiveAt.has_value());
    EXPECT_FALSE(deviceB->activeUserId.has_value()); // the forced logout ended the session

    const std::vector<StoredAudit> audits = auditsOf(localDatabase());
    // Three commands were sent after the login, but cmd-6 was refused, so the trail holds cmd-5
    // and cmd-7 in that order.
    ASSERT_EQ(audits.size(), 2u);
    EXPECT_EQ(audits[0].id, QStringLiteral("cmd-5"));
    EXPECT_EQ(audits[0].type, QStringLiteral("network.hub.session_forced_logout"));
    EXPECT_EQ(audits[0].payload.value("revokedUserId", ""), "waiter-1");
    EXPECT_EQ(audits[1].id, QStringLiteral("cmd-7"));
    EXPECT_EQ(audits[1].type, QStringLiteral("network.hub.device_marked_defective"));
    EXPECT_EQ(audits[1].payload.value("targetDeviceId", ""), "kassa-b");
    // The payload tells the two devices apart: targetDeviceId is the register that was marked,
    // managerDeviceId the one the manager stood at.
    EXPECT_EQ(audits[1].payload.value("managerDeviceId", ""), managerDevice().toStdString());
}

// The name generator makes a failing test end in MainRegister or ExtraRegister instead of 0 or 1.
INSTANTIATE_TEST_SUITE_P(Sides, HubManagerRecoveryBothSidesTest,
                         ::testing::Values(Side::mainRegister, Side::extraRegister), [](const auto& info) {
                             return info.param == Side::mainRegister ? "MainRegister" : "ExtraRegister";
                         });

// --- the extra register's client calls against a recording peer ---

using RecoveryAction = std::function<QCoro::Task<HubManagerRecoveryResult>(HubManagerRecoveryService&,
                                                                           const QString& commandId)>;

// The order is part of the contract: the route test pairs action i with expected[i] and with
// command id cmd-i, so an action added or moved here must be added or moved there too. The lambdas
// copy mgr, because they outlive this function.
std::vector<std::pair<const char*, RecoveryAction>> allActions() {
    const QString mgr = QStringLiteral("manager-1");
    return {
        {"releaseTable",
         [=](auto& s, const QString& c) {
             return s.releaseTable(c, mgr, kManagerPin, QStringLiteral("t1"));
         }},
        {"releaseParkedOrder",
         [=](auto& s, const QString& c) {
             // A parked order travels as resourceType "order" with id o1 and shares its route with
             // the table variant; the body is what separates them.
             return s.releaseParkedOrder(c, mgr, kManagerPin, QStringLiteral("o1"));
         }},
        {"takeoverTable",
         [=](auto& s, const QString& c) {
             return s.takeoverTable(c, mgr, kManagerPin, QStringLiteral("t1"));
         }},
        {"takeoverParkedOrder",
         [=](auto& s, const QString& c) {
             return s.takeoverParkedOrder(c, mgr, kManagerPin, QStringLiteral("o1"));
         }},
        {"markDeviceDefective",
         [=](auto& s, const QString& c) {
             // The slash is deliberate: in the path it has to become %2F, or the id would split
             // into two path segments. The audit keeps the plain kassa/b.
             return s.markDeviceDefective(c, mgr, kManagerPin, QStringLiteral("kassa/b"));
         }},
        {"forceLogoutUser",
         [=](auto& s, const QString& c) {
             return s.forceLogoutUser(c, mgr, kManagerPin, QStringLiteral("u1"));
         }},
    };
}

// An extra register dev-1 with its own empty database, talking to whatever listens at baseUrl. The
// peer only records and replies, so no secret is given.
struct PeerScene {
    explicit PeerScene(const QString& baseUrl)
        : service(makeHubClientRecoveryBackend(clientFor(baseUrl, QStringLiteral("dev-1"))),
                  database.database(),
                  HubManagerRecoveryIdentity{QStringLiteral("tenant-1"), QStringLiteral("loc-1"),
                                             QStringLiteral("dev-1")},
                  clock) {}
    TempAppDatabase database;
    FixedClock clock{kAuditTime};
    // Must stay the last member. Members are initialised in the order of declaration, and the
    // service's initialiser uses database and clock.
    HubManagerRecoveryService service;
};

// Four paths serve six actions, because release and takeover each handle both tables and parked
// orders. The last path carries the encoded id of kassa/b from allActions.
const char* const kRecoveryPaths[] = {"/hub/v1/manager/recovery/release", "/hub/v1/manager/recovery/takeover",
                                      "/hub/v1/manager/recovery/force-logout",
                                      "/hub/v1/devices/kassa%2Fb/mark-defective"};

// The main register's challenge for the manager's PIN proof, with a salt and few iterations.
const QByteArray kChallengeSalt = QByteArrayLiteral("zout-van-manager");
// The route test derives the expected key with this same count, so the challenge and the check
// have to share the constant. A low count keeps that derivation quick, as it is repeated for each
// action.
constexpr int kChallengeIterations = 1000;

// The status, body and type apply to the recovery routes alone; the challenge is answered with 200
// in any case. A tested error is thus a reply to the act itself and not a failed challenge. A
// later call on the same peer has to take the place of the earlier replies.
void answerAll(FakeCustomerApi& peer, int status, const QByteArray& body,
               const QByteArray& type = "application/json") {
    peer.respondWith(
        QStringLiteral("POST"), QStringLiteral("/hub/v1/pin/challenge"), [](const RecordedRequest&) {
            // The salt travels as base64 text, while the expected key is derived from the raw
            // bytes.
            const Json challenge{{"nonce", "nonce-1"},
                                 {"salt", kChallengeSalt.toBase64().toStdString()},
                                 {"iterations", kChallengeIterations}};
            return CannedResponse{200, QByteArray::fromStdString(challenge.dump()), "application/json"};
        });
    // The handler copies status, body and type, because it runs on requests that come in after
    // answerAll has returned.
    for (const char* path : kRecoveryPaths)
        peer.respondWith(QStringLiteral("POST"), QString::fromLatin1(path), [=](const RecordedRequest&) {
            return CannedResponse{status, body, type};
        });
}

// The fields shared by all recovery bodies. The device id is fixed at dev-1, so these expectations
// fit a PeerScene and no other register.
Json managerFields(const QString& commandId) {
    return Json{{"managerUserId", "manager-1"},
                {"commandId", commandId},
                {"managerDeviceId", "dev-1"},
                {"confirmed", true}};
}

// Checks for each action the two requests on the wire, the result handed to the caller and the
// audit row, all from one fixed successful reply.
TEST(HubManagerRecoveryClientTest, EveryActionSendsItsRouteAndBodyAndIsAudited) {
    FakeCustomerApi peer;
    // The hub's own ids come back in the result. They do not replace the local audit id, which
    // stays the command id cmd-0 to cmd-5.
    answerAll(peer, 200, R"({"ok":true,"auditEventId":"hub-a1","sseEventId":"hub-evt-3"})");
    PeerScene scene(peer.baseUrl());
    auto lock = [](const char* type, const char* id, const QString& commandId) {
        Json body = {{"resourceType", type}, {"resourceId", id}};
        body.update(managerFields(commandId));
        return body;
    };
    auto logout = [](const QString& commandId) {
        Json body = {{"userId", "u1"}};
        body.update(managerFields(commandId));
        return body;
    };
    struct Expected {
        QString path;
        Json body;
        QString auditType;
        Json details;
    };
    // In the order of allActions. Marking a device has no target field in its body: the device is
    // named by the path, and shows up as targetDeviceId just in the audit.
    const std::vector<Expected> expected = {
        {"/hub/v1/manager/recovery/release",
         lock("table", "t1", "cmd-0"),
         "network.hub.lock_released",
         {{"resourceType", "table"}, {"resourceId", "t1"}}},
        {"/hub/v1/manager/recovery/release",
         lock("order", "o1", "cmd-1"),
         "network.hub.lock_released",
         {{"resourceType", "order"}, {"resourceId", "o1"}}},
        {"/hub/v1/manager/recovery/takeover",
         lock("table", "t1", "cmd-2"),
         "network.hub.lock_takeover",
         {{"resourceType", "table"}, {"resourceId", "t1"}}},
        {"/hub/v1/manager/recovery/takeover",
         lock("order", "o1", "cmd-3"),
         "network.hub.lock_takeover",
         {{"resourceType", "order"}, {"resourceId", "o1"}}},
        {"/hub/v1/devices/kassa%2Fb/mark-defective",
         managerFields("cmd-4"),
         "network.hub.device_marked_defective",
         {{"targetDeviceId", "kassa/b"}}},
        {"/hub/v1/manager/recovery/force-logout",
         logout("cmd-5"),
         "network.hub.session_forced_logout",
         {{"revokedUserId", "u1"}}},
    };
    const auto actions = allActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(actions[i].first);
        // Forgets the previous action's requests, so the count of two below is for this action
        // alone.
        peer.clearRequests();
        // The command id is a temporary passed by reference. It lives until the end of the full
        // expression, and runToEnd finishes the task inside that expression, so the reference
        // stays valid while the task runs.
        const auto result = runToEnd(actions[i].second(scene.service, QStringLiteral("cmd-%1").arg(i)));
        ASSERT_TRUE(result.ok()) << result.errorMessage().toStdString();
        EXPECT_EQ(result.value(), (HubManagerRecoveryResult{true, std::nullopt, QStringLiteral("hub-a1"),
                                                            QStringLiteral("hub-evt-3")}));
        // First the nonce for the manager, then the act with a proof of the PIN; the PIN never goes out.
        ASSERT_EQ(peer.requests().size(), 2u);
        EXPECT_EQ(peer.requests()[0].target, QStringLiteral("/hub/v1/pin/challenge"));
        EXPECT_EQ(peer.requests()[0].body.toStdString(), R"({"userId":"manager-1"})");
        const RecordedRequest& sent = peer.requests()[1];
        EXPECT_EQ(sent.method, QStringLiteral("POST"));
        EXPECT_EQ(sent.target, expected[i].path);
        // The steps the client must also take: derive the PIN key from the salt and count in the
        // challenge, then turn it into the proof key.
        const QByteArray proofKey =
            pinProofKeyOf(derivePinKey(kManagerPin, kChallengeSalt, kChallengeIterations));
        // The proof takes in the nonce, method, path, device and user, and the path counts in its
        // encoded form, kassa%2Fb. With the nonce fixed by the peer the proof is repeatable, so
        // the body can be compared as exact text.
        EXPECT_EQ(sent.body.toStdString(),
                  withHubPinProof(expected[i].body, proofKey, QStringLiteral("nonce-1"),
                                  QStringLiteral("POST"), expected[i].path, QStringLiteral("dev-1"),
                                  QStringLiteral("manager-1"))
                      .dump());
        // Looks at both bodies, the challenge as well as the act.
        for (const RecordedRequest& request : peer.requests())
            EXPECT_FALSE(request.body.contains("5150")) << request.body.toStdString();
        EXPECT_EQ(sent.header("x-device-id"), QStringLiteral("dev-1"));
    }
    const std::vector<StoredAudit> audits = auditsOf(scene.database.database());
    ASSERT_EQ(audits.size(), expected.size());
    for (std::size_t i = 0; i < audits.size(); ++i) {
        SCOPED_TRACE(actions[i].first);
        EXPECT_EQ(audits[i].id, QStringLiteral("cmd-%1").arg(i));
        EXPECT_EQ(audits[i].type, expected[i].auditType);
        // The three identity fields are common to the six rows; the action's own details are added
        // to them.
        Json payload = {{"tenantId", "tenant-1"}, {"locationId", "loc-1"}, {"managerDeviceId", "dev-1"}};
        payload.update(expected[i].details);
        EXPECT_EQ(audits[i].payload.dump(), payload.dump());
    }
}

// Runs eight replies against six actions, then repeats the actions with nobody listening. A reply
// that is bad or missing still ends as a result, not as an error of the task.
TEST(HubManagerRecoveryClientTest, AnswersMapToResultsAndOnlySuccessIsAudited) {
    const QString failed = QStringLiteral("Actie mislukt.");
    const QString unreachable = QStringLiteral("Hoofdkassa niet bereikbaar.");
    struct AnswerCase {
        int status;
        QByteArray body;
        QByteArray type;
        HubManagerRecoveryResult expected;
    };
    // A readable 200 passes the hub's own outcome and message on. "ok" as the text "true" does not
    // count as success and gives an empty result. A 200 that cannot be read, such as a numeric
    // auditEventId, an array or plain text, is reported as unreachable. Another status gives the
    // general failure, even for the 403 whose body says ok is true.
    const std::vector<AnswerCase> cases = {
        {200, R"({"ok":false,"failureMessage":"Overnemen mislukt.","auditEventId":null})", "application/json",
         HubManagerRecoveryResult::failure(QStringLiteral("Overnemen mislukt."))},
        {200, R"({"ok":"true"})", "application/json", HubManagerRecoveryResult{}},
        {200, R"({"ok":true,"auditEventId":5})", "application/json",
         HubManagerRecoveryResult::failure(unreachable)},
        {200, R"([true])", "application/json", HubManagerRecoveryResult::failure(unreachable)},
        {200, "ok", "text/plain", HubManagerRecoveryResult::failure(unreachable)},
        {400, R"({"error":"confirmed required"})", "application/json",
         HubManagerRecoveryResult::failure(failed)},
        {403, R"({"ok":true})", "application/json", HubManagerRecoveryResult::failure(failed)},
        {500, "Internal Server Error", "text/plain", HubManagerRecoveryResult::failure(failed)},
    };
    FakeCustomerApi peer;
    PeerScene scene(peer.baseUrl());
    // Gives the 48 calls the ids cmd-1 to cmd-48, so that no call can be affected by an id used
    // before.
    int command = 0;
    for (const AnswerCase& answer : cases) {
        SCOPED_TRACE(answer.status);
        SCOPED_TRACE(answer.body.toStdString());
        answerAll(peer, answer.status, answer.body, answer.type);
        for (const auto& [name, action] : allActions()) {
            SCOPED_TRACE(name);
            const auto result = runToEnd(action(scene.service, QStringLiteral("cmd-%1").arg(++command)));
            ASSERT_TRUE(result.ok()) << result.errorMessage().toStdString();
            EXPECT_EQ(result.value(), answer.expected);
        }
    }
    // Port 0 lets the system pick a free port. The server is destroyed when the lambda returns, so
    // the port in the URL is one on which nothing listens any more.
    PeerScene closed(hubUrl([] {
        QTcpServer server;
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        return server.serverPort();
    }()));
    for (const auto& [name, action] : allActions()) {
        SCOPED_TRACE(name);
        // One id can serve all six actions because none of them succeeds and so none writes an
        // audit row.
        const auto result = runToEnd(action(closed.service, QStringLiteral("cmd-x")));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value(), HubManagerRecoveryResult::failure(unreachable));
    }
    EXPECT_TRUE(auditsOf(scene.database.database()).empty());
    EXPECT_TRUE(auditsOf(closed.database.database()).empty());
}

// The local audit is written after the hub has acted, so a failing write cannot undo the act. The
// caller has to see it as an error and not as a refusal.
TEST(HubManagerRecoveryClientTest, AFailedLocalAuditReachesTheCaller) {
    FakeCustomerApi peer;
    // A reply without auditEventId is enough for success; the field is optional.
    answerAll(peer, 200, R"({"ok":true})");
    PeerScene scene(peer.baseUrl());
    ASSERT_TRUE(runToEnd(scene.service.releaseTable(QStringLiteral("cmd-1"), QStringLiteral("m"), kManagerPin,
                                                    QStringLiteral("t1")))
                    .ok());
    // The same command id again: the main register acted, but the audit row cannot be written.
    const auto again = runToEnd(scene.service.releaseTable(QStringLiteral("cmd-1"), QStringLiteral("m"),
                                                           kManagerPin, QStringLiteral("t1")));
    // Here the outer result fails, unlike a refusal, which comes back as an ok task with a result
    // that is not ok.
    EXPECT_FALSE(again.ok());
    // Each act asks for a nonce first: two challenges, two acts.
    EXPECT_EQ(peer.requestsTo(QStringLiteral("/hub/v1/manager/recovery/release")).size(), 2u);
    // The row of the first call is still there, and the second call added none.
    EXPECT_EQ(auditsOf(scene.database.database()).size(), 1u);
}

} // namespace hub_manager_recovery_service_test
