// An extra register that took its users from a real hub over loopback keeps only the hashes of their PINs
// and signs its operators in against them, also when the main register is gone.

#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/settings/pin_hash.h"
#include "services/masterdata_distribution/masterdata_satellite_fixture.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/hub_masterdata_seed.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"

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

} // namespace satellite_pin_sign_in_test
