// What paired devices learn of the operators' PINs from a real hub over loopback: the master-data snapshot,
// the changes feed and the event stream carry a salted hash of each PIN, never the PIN.

#include "core/database/app_database.h"
#include "core/hub/hub_shared_pins.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/settings/pin_hash.h"
#include "services/hub/hub_register_database.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "support/hub_masterdata_seed.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace venquil;

namespace hub_shared_pins_test {

using venquil::testing::hubSeedUserChange;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::putChangesOnHub;

// The user snapshots of a feed answer's events, by user id.
std::map<std::string, Json> userStates(const Json& answer) {
    // Events other than users are skipped. When a user occurs more than once, the later event
    // overwrites the earlier one, so the map holds one state per user id and its size counts
    // distinct users, not events.
    std::map<std::string, Json> users;
    for (const Json& event : answer["events"])
        if (event["entityType"] == "user")
            users[event["entityId"].get<std::string>()] = event["snapshot"];
    return users;
}

// Runs the same checks against both routes, with three users whose recordings and rows differ in a
// deliberate way, so that a hash taken from the wrong source shows up.
TEST(HubSharedPins, SnapshotAndChangesGiveAPinHashInsteadOfThePin) {
    HubTestServer hub;
    // "u-anna" as the main register holds her (PIN 1234, as recorded); "u-bert" changed his PIN after
    // the recording; "u-cas" has none.
    putChangesOnHub(hub,
                    {hubSeedUserChange(QStringLiteral("u-anna")), hubSeedUserChange(QStringLiteral("u-bert")),
                     hubSeedUserChange(QStringLiteral("u-cas"))});
    // The row is written after the recording, so the two disagree about this PIN. The checks on
    // "u-bert" below accept only 8642, which proves that the hash follows the row and not the
    // recorded snapshot.
    hub.addUser(QStringLiteral("u-bert"), QStringLiteral("cashier"), true, QStringLiteral("8642"));
    hub.addUser(QStringLiteral("u-cas"), QStringLiteral("cashier"), true, QString());
    const HubTestDevice device = hub.pairDevice(QStringLiteral("kassa-a"));

    // Lives outside the loop so that the hash seen on the first route can be compared with the one
    // from the second.
    std::optional<std::string> firstHashOfAnna;
    for (const char* target : {"/hub/v1/masterdata/snapshot", "/hub/v1/masterdata/changes"}) {
        SCOPED_TRACE(target);
        const auto reply = hub.get(QString::fromLatin1(target), &device);
        ASSERT_EQ(reply.status, 200);
        // The quotes are part of the search: it looks for the PIN as a whole JSON string, so the
        // same four digits inside a hash, an id or a time do not trip it.
        EXPECT_FALSE(reply.body.contains("\"1234\""));
        EXPECT_FALSE(reply.body.contains("\"8642\""));
        const std::map<std::string, Json> users = userStates(reply.json());
        // Must stop the test on failure, because the lookups with at() below throw for a user that
        // is not in the answer.
        ASSERT_EQ(users.size(), 3u);
        // Reading with value() keeps a snapshot that lacks the field from throwing; the outcome is
        // then judged by the ASSERT on the parsed hashes, which also guards the dereferences after
        // it.
        const auto hashOf = [&](const char* id) {
            return PinHash::parse(QString::fromStdString(users.at(id).value("pinHash", std::string())));
        };
        const std::optional<PinHash> anna = hashOf("u-anna");
        const std::optional<PinHash> bert = hashOf("u-bert");
        ASSERT_TRUE(anna && bert);
        EXPECT_TRUE(pinMatchesHash(*anna, QStringLiteral("1234")));
        // The refusals matter as much as the matches: a comparison that accepted every PIN would
        // pass the positive checks alone.
        EXPECT_FALSE(pinMatchesHash(*anna, QStringLiteral("4321")));
        EXPECT_TRUE(pinMatchesHash(*bert, QStringLiteral("8642")));
        EXPECT_FALSE(pinMatchesHash(*bert, QStringLiteral("1234")));
        EXPECT_EQ(anna->kdf, PinHash::Kdf::argon2id);
        EXPECT_TRUE(anna->isCurrent());
        EXPECT_FALSE(users.at("u-anna").contains("pinCode"));
        EXPECT_FALSE(users.at("u-bert").contains("pinCode"));
        // The fallback "-" differs from the expected value, so a snapshot without the field fails
        // here as well. A user with no PIN keeps the plain field and gets no hash.
        EXPECT_EQ(users.at("u-cas").value("pinCode", std::string("-")), "");
        EXPECT_FALSE(users.at("u-cas").contains("pinHash"));
        // The hash is derived once: both routes, and every request, give the same.
        const std::string annaText = users.at("u-anna")["pinHash"].get<std::string>();
        // On the first pass this makes the comparison below trivially true; the second pass is the
        // real check. Because the hash is salted, equal text means that one derivation was reused,
        // whereas a new salt would give other text for the same PIN.
        if (!firstHashOfAnna)
            firstHashOfAnna = annaText;
        EXPECT_EQ(annaText, *firstHashOfAnna);
    }
}

// A device that signs no operators in gets no verifier: a kitchen screen (its event stream names its screen
// key) and a device that asks for none. Its users carry a stored PIN that matches nothing.
TEST(HubSharedPins, DevicesThatSignNoOperatorsInGetNoPinHashes) {
    HubTestServer hub;
    putChangesOnHub(hub, {hubSeedUserChange(QStringLiteral("u-anna"))});
    const HubTestDevice registerDevice = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice kitchen = hub.pairDevice(QStringLiteral("keuken-1"));
    const HubTestDevice signage = hub.pairDevice(QStringLiteral("scherm-1"));
    // The kitchen screen's requests below carry the same empty query as the register's, so this
    // stream is what sets the two apart. The variable keeps the stream open for the whole loop,
    // although nothing is read from it.
    auto kitchenStream = hub.openEvents(kitchen, "kdsScreenKey=warm");
    struct Case {
        const char* name;
        const HubTestDevice* device;
        const char* query;
        bool verifier;
    };
    // Three devices times two routes gives six requests. Only the register expects a verifier; the
    // SCOPED_TRACE text tells which combination failed.
    for (const Case& c :
         {Case{"register", &registerDevice, "", true}, Case{"kitchen screen", &kitchen, "", false},
          Case{"asks for none", &signage, "?pinHashes=0", false}}) {
        for (const char* route : {"/hub/v1/masterdata/snapshot", "/hub/v1/masterdata/changes"}) {
            SCOPED_TRACE(std::string(c.name) + " " + route);
            const auto reply = hub.get(QString::fromLatin1(route) + QLatin1String(c.query), c.device);
            ASSERT_EQ(reply.status, 200);
            const Json anna = userStates(reply.json()).at("u-anna");
            const QString stored = QString::fromStdString(anna.value("pinHash", std::string()));
            // Compares both ways: the register's value must parse as a hash, and the value given
            // to the other two must not.
            EXPECT_EQ(PinHash::parse(stored).has_value(), c.verifier);
            // Only bites when no verifier is expected. For the register the second operand is
            // false, so the check passes whatever the match gives; for the others the right PIN,
            // 1234, must be refused.
            EXPECT_FALSE(storedPinMatches(stored, QStringLiteral("1234")) && !c.verifier);
            EXPECT_FALSE(anna.contains("pinCode"));
        }
    }
}

// The main register derives its users' verifiers ahead: at the hub's start for users it holds, and after a
// PIN changed. The first snapshot a device asks for carries them without a derivation on the request path
// (a request that comes while they are being derived waits for them), and later pages hand out the same.
TEST(HubSharedPins, TheVerifiersAreDerivedAheadOfTheFirstRequest) {
    const std::vector<std::pair<QString, QString>> users = {
        {QStringLiteral("u-anna"), QStringLiteral("1234")},
        {QStringLiteral("u-bert"), QStringLiteral("8642")},
        {QStringLiteral("u-cas"), QStringLiteral("1357")},
        {QStringLiteral("u-dirk"), QStringLiteral("5791")}};
    // Shared between the test and the log callback, which holds its own reference, so the list
    // exists for as long as either of them does.
    auto log = std::make_shared<QStringList>();
    HubTestServer::Config config;
    config.log = [log](const QString& line) { log->append(line); };
    // Fills the register before the hub starts, so that the derivation at start finds these users.
    // The captures by reference hold because the call waits for the database task to finish before
    // it returns.
    config.beforeStart = [&users](VenquilHubServer& server) {
        server.context()
            .registerDatabase()
            .run([&users](AppDatabase& d) {
                MasterdataChangelogRepository changelog(d);
                for (const auto& [id, pin] : users) {
                    MasterdataChangeEvent change = hubSeedUserChange(id);
                    // Gives the recording the same PIN as the row inserted below; here, unlike in
                    // the first test, the two agree for each user.
                    change.snapshot["pinCode"] = pin.toStdString();
                    // The last argument is built from the user id, for example "u-anna-log", so it
                    // differs for each of the four changes.
                    changelog.appendApplied(change, QString(), id + QStringLiteral("-log"));
                    schema::LocalUser user;
                    user.id = id;
                    user.tenantId = QStringLiteral("tenant-1");
                    user.displayName = id;
                    user.loginCode = id;
                    user.pinCode = pin;
                    user.role = QStringLiteral("cashier");
                    user.permissionsJson = QStringLiteral("[]");
                    user.isActive = true;
                    user.createdAt = user.updatedAt = venquil::testing::kHubSeedChangedAt;
                    LocalUserRepository(d).insert(user);
                }
            })
            .waitForFinished();
    };
    HubTestServer hub(config);
    const HubTestDevice device = hub.pairDevice(QStringLiteral("kassa-a"));

    // Uses EXPECT for the status because a gtest ASSERT returns without a value and cannot be used
    // in a lambda that returns a map.
    const auto verifiersOf = [&](const char* target) {
        const auto reply = hub.get(QString::fromLatin1(target), &device);
        EXPECT_EQ(reply.status, 200);
        std::map<std::string, std::string> hashes;
        for (const auto& [id, state] : userStates(reply.json()))
            hashes[id] = state.value("pinHash", std::string());
        return hashes;
    };
    const std::map<std::string, std::string> first = verifiersOf("/hub/v1/masterdata/snapshot");
    ASSERT_EQ(first.size(), users.size());
    for (const auto& [id, pin] : users) {
        const std::optional<PinHash> hash =
            PinHash::parse(QString::fromStdString(first.at(id.toStdString())));
        ASSERT_TRUE(hash) << id.toStdString();
        EXPECT_TRUE(pinMatchesHash(*hash, pin)) << id.toStdString();
    }
    // One derivation for each of the four users, so a count of 4. A higher number would mean that
    // a verifier was derived again.
    EXPECT_EQ(hub.server().sharedPinsDerivedAhead(), static_cast<int>(users.size()));
    // The Dutch fragment means "on the request path". The test recognises a derivation done during
    // a request by this text in the log, so the wording there and here must stay the same.
    EXPECT_FALSE(log->join(QLatin1Char('\n')).contains(QStringLiteral("op het verzoekpad")));
    // Compares the hash texts themselves, so a fresh derivation with another salt would fail even
    // though the PINs are unchanged.
    EXPECT_EQ(verifiersOf("/hub/v1/masterdata/changes"), first);

    // Dirk's PIN changes on the main register: his new verifier is derived ahead too, and the next page
    // hands it out (the others stay as they were).
    hub.registerDatabase()
        .run([](AppDatabase& d) {
            LocalUserRepository(d).updateById(
                QStringLiteral("u-dirk"),
                schema::LocalUsersCompanion().set(&schema::LocalUser::pinCode, QStringLiteral("2468")));
        })
        .waitForFinished();
    QElapsedTimer waited;
    waited.start();
    // Keeps this thread's event loop turning while the derivation runs, and gives up after 30
    // seconds so that a missing derivation ends in a failure and not in a hang.
    while (hub.server().sharedPinsDerivedAhead() < static_cast<int>(users.size()) + 1 &&
           waited.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Exactly 5, that is 4 at the start plus 1 for the changed PIN. The loop above also ends on a
    // higher count, which this refuses: the other three users must not be derived again.
    ASSERT_EQ(hub.server().sharedPinsDerivedAhead(), static_cast<int>(users.size()) + 1);
    std::map<std::string, std::string> after = verifiersOf("/hub/v1/masterdata/changes");
    const std::optional<PinHash> dirk = PinHash::parse(QString::fromStdString(after.at("u-dirk")));
    ASSERT_TRUE(dirk);
    EXPECT_TRUE(pinMatchesHash(*dirk, QStringLiteral("2468")));
    // The changed user is taken out of both maps, so the comparison below covers the three others
    // by exact text.
    after.erase("u-dirk");
    std::map<std::string, std::string> before = first;
    before.erase("u-dirk");
    EXPECT_EQ(after, before);
    EXPECT_FALSE(log->join(QLatin1Char('\n')).contains(QStringLiteral("op het verzoekpad")));
}

// Sends one PIN change through a distribution service wired to the test hub and compares what two
// open streams receive: one of a register, one of a kitchen screen.
TEST(HubSharedPins, AUserChangeReachesTheEventStreamWithTheHashOnly) {
    HubTestServer hub;
    const HubTestDevice device = hub.pairDevice(QStringLiteral("kassa-a"));
    MasterdataApplyRegistry registry;
    RuntimeMasterdataAuthorityGuard authority([] { return RuntimeMasterdataAuthority::authority; });
    MasterdataDistributionParts parts;
    // The parts hold plain pointers to the hub's database, the guard and the registry. These are
    // declared before the service and so are destroyed after it; keep that order.
    parts.database = &hub.registerDatabase();
    parts.guard = &authority;
    parts.applyRegistry = &registry;
    parts.hubStore = [&hub] {
        return std::optional<MasterdataHubAccess>({&hub.hubDatabase(), &hub.store()});
    };
    RuntimeMasterdataDistributionService mainRegister(std::move(parts));
    // Both streams are opened before the change is recorded, so the event reaches connections that
    // already exist.
    auto stream = hub.openEvents(device);
    const HubTestDevice kitchen = hub.pairDevice(QStringLiteral("keuken-1"));
    auto kitchenStream = hub.openEvents(kitchen, "kdsScreenKey=warm");

    // The main register changed the user's PIN (the row first, then its recording).
    hub.addUser(QStringLiteral("u-dirk"), QStringLiteral("cashier"), true, QStringLiteral("5791"));
    schema::LocalUser user;
    user.id = QStringLiteral("u-dirk");
    user.tenantId = QStringLiteral("tenant-1");
    user.displayName = QStringLiteral("Dirk");
    user.loginCode = QStringLiteral("u-dirk");
    user.pinCode = QStringLiteral("5791");
    user.role = QStringLiteral("cashier");
    user.permissionsJson = QStringLiteral("[]");
    user.isActive = true;
    user.createdAt = hub.clock.nowUtc();
    user.updatedAt = hub.clock.nowUtc();
    MasterdataRecordRequest change;
    change.entityType = QStringLiteral("user");
    change.entityId = user.id;
    change.version = 1;
    change.snapshot = localUserSnapshot(user);
    // The previous state deliberately carries an old PIN, 1357, in the clear, so that the checks
    // below can show it does not get through either.
    change.previous = Json{{"id", "u-dirk"}, {"pinCode", "1357"}};
    change.sourceDeviceId = QStringLiteral("hub-main");
    change.tenantId = QStringLiteral("tenant-1");
    // The task must have ended well before the streams are read; without a recorded change the
    // waits below would have no event to find.
    ASSERT_TRUE(venquil::testing::runToEnd(mainRegister.recordHubChange(change)).ok());

    const auto frame = stream->waitForEvent("masterdata.user.updated");
    const auto kitchenFrame = kitchenStream->waitForEvent("masterdata.user.updated");
    ASSERT_TRUE(kitchenFrame);
    // The kitchen screen still receives the event, but with the fixed withheld value in place of a
    // usable hash.
    EXPECT_EQ(kitchenFrame->envelope()["payload"]["snapshot"]["pinHash"], kWithheldPinHash);
    ASSERT_TRUE(frame);
    // Searches the raw text of the whole frame, without quotes, so a PIN in any field of the
    // envelope would be found, not only one in the snapshot.
    EXPECT_FALSE(frame->data.contains("5791"));
    EXPECT_FALSE(frame->data.contains("1357"));
    const Json payload = frame->envelope()["payload"];
    EXPECT_FALSE(payload["snapshot"].contains("pinCode"));
    // The old state keeps the field but loses its content, while the new snapshot drops the field
    // and carries the hash instead.
    EXPECT_EQ(payload["previous"]["pinCode"], "");
    const std::optional<PinHash> hash =
        PinHash::parse(QString::fromStdString(payload["snapshot"].value("pinHash", std::string())));
    ASSERT_TRUE(hash);
    EXPECT_TRUE(pinMatchesHash(*hash, QStringLiteral("5791")));
}

} // namespace hub_shared_pins_test
