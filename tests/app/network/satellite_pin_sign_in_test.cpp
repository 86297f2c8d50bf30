// An extra register that took its users from a real hub over loopback keeps only the hashes of their PINs
// and signs its operators in against them, also when the main register is gone.

#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/settings/pin_hash.h"
#include "services/masterdata_distribution/masterdata_satellite_fixture.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/hub_masterdata_seed.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>

using namespace venquil;

namespace satellite_pin_sign_in_test {

using venquil::testing::hubSeedUserChange;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::MasterdataSatellite;
using venquil::testing::putChangesOnHub;
using venquil::testing::runToEnd;

TEST(SatellitePinSignIn, OperatorsSignInAgainstTheHashWithTheMainRegisterGone) {
    MasterdataSatellite satellite;
    {
        auto hub = std::make_unique<HubTestServer>();
        putChangesOnHub(*hub, {hubSeedUserChange(QStringLiteral("u-anna"))}); // PIN 1234
        const HubTestDevice device = hub->pairDevice(QStringLiteral("sat-1"));
        auto client = satellite.clientFor(venquil::testing::masterdataHubUrl(hub->port()), device);
        const auto applied = runToEnd(satellite.resync->resync(*client, QStringLiteral("tenant-1"), 200));
        ASSERT_TRUE(applied.ok()) << applied.errorMessage().toStdString();
        ASSERT_EQ(applied.value(), 1);
    } // the main register is gone from here on

    const QString stored = satellite.db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<QString>("SELECT pin_code FROM local_users WHERE id = 'u-anna'")
            .value_or(QString());
    });
    EXPECT_TRUE(PinHash::parse(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("1234")));

    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)};
    SequenceIdSource ids{QStringLiteral("id")};
    VenquilSettingsProviders session;
    VenquilSupportOwnerAdminService owner(satellite.db.database(), session, QStringLiteral("tenant-1"),
                                          QStringLiteral("loc-1"), QStringLiteral("sat-1"), clock, ids);
    VenquilPosAuthService auth(satellite.db.database(), session, owner, QStringLiteral("tenant-1"),
                               QStringLiteral("loc-1"), QStringLiteral("sat-1"), {}, clock, ids);
    const auto signIn = [&](const char* pin, std::optional<QString> user) {
        return QCoro::waitFor(auth.loginWithPin(QString::fromLatin1(pin), std::move(user)));
    };

    EXPECT_EQ(signIn("4321", QStringLiteral("u-anna")),
              VenquilLoginResult(VenquilLoginFail{QStringLiteral("Onjuiste PIN"), false}));
    EXPECT_FALSE(session.userContext().userId);
    EXPECT_EQ(signIn("1234", QStringLiteral("u-anna")), VenquilLoginResult(VenquilLoginOk{}));
    EXPECT_EQ(session.userContext().userId, QStringLiteral("u-anna"));
    auth.logout();
    EXPECT_EQ(signIn("1234", std::nullopt), VenquilLoginResult(VenquilLoginOk{}));
    EXPECT_EQ(session.userContext().userId, QStringLiteral("u-anna"));
}

// What a main register of an older release kept for a user: a PBKDF2 hash of the PIN, with its key beside it.
void keepPbkdf2Hash(AppDatabase& database, const QString& userId, const QString& pin) {
    const QByteArray salt = newPinSalt();
    const QByteArray key = derivePinKey(pin, salt, PinHash::kIterations);
    PinHash hash = hashPinWith(pin, salt, PinHash::kIterations);
    Json entry = Json::object();
    entry["hash"] = hash.encoded().toStdString();
    entry["key"] = key.toBase64().toStdString();
    database
        .run([&](AppDatabase& d) {
            PosLocalKvRepository(d).setString(QStringLiteral("hub_pin_hash.") + userId, jsonText(entry));
            d.connection().execute("UPDATE local_users SET pin_code = ? WHERE id = ?", hash.encoded(),
                                   userId);
        })
        .waitForFinished();
}

QString storedPin(venquil::testing::TempAppDatabase& db, const char* userId) {
    return db.run([userId](AppDatabase& d) {
        return d.connection()
            .queryScalar<QString>("SELECT pin_code FROM local_users WHERE id = ?",
                                  QString::fromLatin1(userId))
            .value_or(QString());
    });
}

// Stored hashes of the older function keep working everywhere and are derived again with Argon2id at the
// user's next successful sign-in: on the main register for the hash it hands out, on an extra register for
// its own copy.
TEST(SatellitePinSignIn, AnOlderPbkdf2HashKeepsWorkingAndIsUpgradedAtTheNextSignIn) {
    MasterdataSatellite satellite;
    HubTestServer hub;
    putChangesOnHub(hub, {hubSeedUserChange(QStringLiteral("u-anna"))});
    hub.addUser(QStringLiteral("u-anna"), QStringLiteral("manager"), true, QStringLiteral("1234"));
    keepPbkdf2Hash(hub.registerDatabase(), QStringLiteral("u-anna"), QStringLiteral("1234"));
    const HubTestDevice device = hub.pairDevice(QStringLiteral("sat-1"));
    auto client = satellite.clientFor(venquil::testing::masterdataHubUrl(hub.port()), device);
    ASSERT_TRUE(runToEnd(satellite.resync->resync(*client, QStringLiteral("tenant-1"), 200)).ok());
    const std::optional<PinHash> received = PinHash::parse(storedPin(satellite.db, "u-anna"));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->kdf, PinHash::Kdf::pbkdf2Sha256);
    // A manager proof is derived with the parameters of the hash the main register holds.
    Json challenge =
        hub.post(QStringLiteral("/hub/v1/pin/challenge"), Json{{"userId", "u-anna"}}, &device).json();
    EXPECT_EQ(challenge["iterations"], PinHash::kIterations);
    EXPECT_FALSE(challenge.contains("kdf"));

    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)};
    SequenceIdSource ids{QStringLiteral("id")};
    const auto signInOn = [&](AppDatabase& database, const char* deviceId, const char* pin) {
        VenquilSettingsProviders session;
        VenquilSupportOwnerAdminService owner(database, session, QStringLiteral("tenant-1"),
                                              QStringLiteral("loc-1"), QString::fromLatin1(deviceId), clock,
                                              ids);
        VenquilPosAuthService auth(database, session, owner, QStringLiteral("tenant-1"),
                                   QStringLiteral("loc-1"), QString::fromLatin1(deviceId), {}, clock, ids);
        const VenquilLoginResult result =
            QCoro::waitFor(auth.loginWithPin(QString::fromLatin1(pin), std::nullopt));
        // The upgrade runs on a job of its own after the sign-in; a later job sees it done.
        database.run([](AppDatabase&) {}).waitForFinished();
        return result;
    };

    // The extra register: a wrong PIN changes nothing; the right one signs in and strengthens its copy.
    EXPECT_NE(signInOn(satellite.db.database(), "sat-1", "4321"), VenquilLoginResult(VenquilLoginOk{}));
    EXPECT_EQ(PinHash::parse(storedPin(satellite.db, "u-anna"))->kdf, PinHash::Kdf::pbkdf2Sha256);
    EXPECT_EQ(signInOn(satellite.db.database(), "sat-1", "1234"), VenquilLoginResult(VenquilLoginOk{}));
    const std::optional<PinHash> upgraded = PinHash::parse(storedPin(satellite.db, "u-anna"));
    ASSERT_TRUE(upgraded);
    EXPECT_TRUE(upgraded->isCurrent());
    EXPECT_TRUE(pinMatchesHash(*upgraded, QStringLiteral("1234")));
    EXPECT_EQ(signInOn(satellite.db.database(), "sat-1", "1234"), VenquilLoginResult(VenquilLoginOk{}));

    // The main register: its sign-in upgrades the hash it hands out and the proof parameters with it.
    EXPECT_EQ(signInOn(hub.registerDatabase(), "hub-main", "1234"), VenquilLoginResult(VenquilLoginOk{}));
    challenge = hub.post(QStringLiteral("/hub/v1/pin/challenge"), Json{{"userId", "u-anna"}}, &device).json();
    EXPECT_EQ(challenge["kdf"], "argon2id");
    EXPECT_EQ(challenge["memoryKiB"], PinHash::currentParameters().memoryKiB);
    EXPECT_EQ(challenge["iterations"], PinHash::currentParameters().iterations);
    // What the main register hands out from then on (an extra register's own copy stays its own).
    std::optional<PinHash> handedOut;
    const Json snapshot = hub.get(QStringLiteral("/hub/v1/masterdata/snapshot"), &device).json();
    for (const Json& event : snapshot["events"])
        if (event["entityId"] == "u-anna")
            handedOut =
                PinHash::parse(QString::fromStdString(event["snapshot"].value("pinHash", std::string())));
    ASSERT_TRUE(handedOut);
    EXPECT_TRUE(handedOut->isCurrent());
    EXPECT_EQ(handedOut->salt.toBase64().toStdString(), challenge["salt"].get<std::string>());
    EXPECT_TRUE(pinMatchesHash(*handedOut, QStringLiteral("1234")));
}

} // namespace satellite_pin_sign_in_test
