// A kitchen display and an extra register pair with a main register on 127.0.0.1 and join it, each through
// the program's own LAN runtime, pairing and join: the kitchen display signs no operators in, so it tells
// the main register so and receives no PIN verifier, neither in the join's master data nor on its event
// stream, while the register receives each operator's verifier.

#include "app/network/lan_e2e_fixture.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/hub/hub_shared_pins.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/settings/pin_hash.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <utility>

using namespace venquil;

namespace lan_kitchen_display_pins_e2e_test {

using venquil::testing::lanE2ePairAndJoin;
using venquil::testing::lanE2ePinHubPort;
using venquil::testing::LanE2eSatellite;
using venquil::testing::lanE2eStartMainRegister;
using venquil::testing::LanRegister;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;

QString storedPinOf(LanE2eSatellite& device, const QString& userId) {
    return device.reg.db.run([userId](AppDatabase& d) {
        return d.connection()
            .queryScalar<QString>("SELECT pin_code FROM local_users WHERE id = ?", userId)
            .value_or(QString());
    });
}

// The snapshot of the last user change the device's event stream brought, none before one came.
std::optional<Json> lastUserChange(const LanE2eSatellite& device) {
    for (auto it = device.events.rbegin(); it != device.events.rend(); ++it)
        if (it->eventType == QLatin1String("masterdata.user.updated"))
            return it->payload.value("snapshot", Json::object());
    return std::nullopt;
}

TEST(LanKitchenDisplayPins, AKitchenDisplayReceivesNoPinVerifierARegisterDoes) {
    LanRegister hub(QStringLiteral("kassa-1"));
    const quint16 port = lanE2eStartMainRegister(hub); // "u-anna", PIN 1234
    ASSERT_NE(port, 0);
    lanE2ePinHubPort(hub, port);

    LanE2eSatellite extra(QStringLiteral("kassa-2"));
    LanE2eSatellite kitchen(QStringLiteral("keuken-1"));
    // The kitchen display is a device of type "kds", as its settings page makes it.
    PosShellSessionOptions sessionOptions;
    sessionOptions.priceListsFile = QString();
    sessionOptions.wireLanReaders = false;
    PosShellSession kitchenSession(*kitchen.reg.deps, sessionOptions);
    kitchenSession.settings().setLocalDeviceSettings(
        kitchenSession.settings().localDeviceSettings().copyWith(QStringLiteral("kds")));

    lanE2ePairAndJoin(extra, hub, port);
    lanE2ePairAndJoin(kitchen, hub, port);
    ASSERT_EQ(extra.join().state, SatelliteJoinState::runtimeReady);
    ASSERT_EQ(kitchen.join().state, SatelliteJoinState::runtimeReady);

    // The join's master data: the register holds Anna's verifier, the kitchen display a PIN that matches
    // nothing.
    const std::optional<PinHash> verifier = PinHash::parse(storedPinOf(extra, QStringLiteral("u-anna")));
    ASSERT_TRUE(verifier);
    EXPECT_TRUE(pinMatchesHash(*verifier, QStringLiteral("1234")));
    const QString kitchenPin = storedPinOf(kitchen, QStringLiteral("u-anna"));
    EXPECT_EQ(kitchenPin, QLatin1String(kWithheldPinHash));
    EXPECT_FALSE(storedPinMatches(kitchenPin, QStringLiteral("1234")));

    // Anna's PIN changes on the main register; the change reaches both over their event streams.
    const auto [anna, version] = hub.db.run([](AppDatabase& d) {
        schema::LocalUser user = *schema::localUsersTable().selectOne(d.connection(), "WHERE \"id\" = ?",
                                                                      QStringLiteral("u-anna"));
        user.pinCode = QStringLiteral("5791");
        schema::localUsersTable().upsert(d.connection(), user);
        const qint64 recorded =
            MasterdataChangelogRepository(d).latestVersionFor(user.id, QStringLiteral("user")).value_or(0);
        return std::make_pair(user, recorded + 1);
    });
    MasterdataRecordRequest change;
    change.entityType = QStringLiteral("user");
    change.entityId = anna.id;
    change.version = version;
    change.snapshot = localUserSnapshot(anna);
    change.sourceDeviceId = hub.deviceId;
    change.tenantId = QStringLiteral("tenant-1");
    const TaskOutcome<MasterdataRecordResult> recorded =
        runToEnd(hub.masterdata().distribution().recordHubChange(change));
    ASSERT_TRUE(recorded.ok()) << recorded.errorMessage().toStdString();
    ASSERT_TRUE(lanWaitUntil([&] { return lastUserChange(extra) && lastUserChange(kitchen); }));

    const std::optional<PinHash> changed =
        PinHash::parse(QString::fromStdString(lastUserChange(extra)->value("pinHash", std::string())));
    ASSERT_TRUE(changed);
    EXPECT_TRUE(pinMatchesHash(*changed, QStringLiteral("5791")));
    EXPECT_EQ(lastUserChange(kitchen)->value("pinHash", std::string()), kWithheldPinHash);
    EXPECT_FALSE(lastUserChange(kitchen)->contains("pinCode"));
}

} // namespace lan_kitchen_display_pins_e2e_test
