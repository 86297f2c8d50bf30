// The portal's location settings on a main register with an extra register over loopback, both built by
// the composition root with a portal sync: the main register broadcasts each new object once, and the
// extra register takes it over for its own location without its terminal coupling, its printers or any
// forwarding.

#include "app/network/lan_e2e_fixture.h"

#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;

namespace lan_location_settings_e2e_test {

using venquil::testing::FakeCustomerApi;
using venquil::testing::LanE2eSatellite;
using venquil::testing::LanRegister;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;

TEST(LanLocationSettings, TheMainRegisterBroadcastsANewObjectOnceAndTheExtraRegisterKeepsItsOwnHardware) {
    FakeCustomerApi portal; // never asked: the tenant is no cloud tenant
    // The main register's signature files go to a folder of this test.
    QTemporaryDir support;
    qputenv("VENQUIL_SUPPORT_DIR", support.path().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("VENQUIL_SUPPORT_DIR"); });
    LanRegister hub(QStringLiteral("kassa-1"), QStringLiteral("loc-1"), QStringLiteral("tenant-1"),
                    portal.baseUrl());
    const quint16 port = venquil::testing::lanE2eStartMainRegister(hub);
    ASSERT_NE(port, 0);
    venquil::testing::lanE2ePinHubPort(hub, port);
    ASSERT_NE(hub.deps->portalSync, nullptr);

    LanE2eSatellite extra(QStringLiteral("kassa-2"), portal.baseUrl());
    venquil::testing::lanE2ePairAndJoin(extra, hub, port);
    ASSERT_TRUE(lanWaitUntil([&] { return extra.status() == NetworkUiStatus::hubConnected; }));
    PortalSyncService* extraPortal = extra.reg.deps->portalSync.get();
    ASSERT_NE(extraPortal, nullptr);
    const QString extraLocation = extra.reg.deps->locationId;
    // The extra register's own terminal.
    extra.reg.db.run([extraLocation](AppDatabase& d) {
        PinColumnWrites pin;
        pin.electronicProvider = QStringLiteral("multisafepay");
        LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
            extraLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
            VenquilPosProductTileVisualMode::colorOnly, pin);
    });

    const Json settings = Json::parse(
        R"({"masterdataPushEnabled":true,"locationId":"loc-portaal","tafelNaamVragen":true,)"
        R"("printerRoutingMode":"per_artikel","pinCouplingType":"ccv","assignedCcvTerminalIp":"192.168.1.50",)"
        R"("printerRouting":{"v":2,"printers":[{"id":"p1","label":"Bar","host":"10.0.0.9","port":9100}],)"
        R"("receiptPrinterId":"p1"}})");
    ASSERT_TRUE(runToEnd(hub.deps->portalSync->_applyLocationSettings(settings)).ok());
    ASSERT_TRUE(runToEnd(hub.deps->portalSync->_applyLocationSettings(settings)).ok());

    ASSERT_TRUE(lanWaitUntil([&] {
        return extra.eventsOfType(QStringLiteral("location.settings.updated")) == 1 &&
               extra.reg.db.run([extraLocation](AppDatabase& d) {
                   return LocalPosPresentationPrefsRepository(d)
                       .loadForLocation(extraLocation)
                       .tafelNaamVragen;
               }) == std::optional<bool>(true);
    }));
    venquil::testing::lanSpin(300);
    EXPECT_EQ(extra.eventsOfType(QStringLiteral("location.settings.updated")), 1);

    // Stored for the extra register's own location; nothing forwarded; its terminal and printers stay.
    const PresentationPrefsSnapshot own = extra.reg.db.run([extraLocation](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadForLocation(extraLocation);
    });
    EXPECT_EQ(own.pinElectronicProvider, std::optional<QString>("multisafepay"));
    EXPECT_EQ(own.pinCcvItsConfigJson, std::nullopt);
    const auto routing =
        extra.reg.db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    ASSERT_TRUE(routing.has_value());
    EXPECT_EQ(routing->printerRoutingMode, std::optional<QString>("per_artikel"));
    EXPECT_EQ(routing->extendedRoutingJson, std::nullopt);
    EXPECT_EQ(extraPortal->lastForwardedLocationSettingsJson(), std::nullopt);
    EXPECT_TRUE(extraPortal->masterdataPushEnabled());
    EXPECT_EQ(extra.reg.db.run([](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d)
            .loadForLocation(QStringLiteral("loc-portaal"))
            .tafelNaamVragen;
    }),
              std::nullopt);
    EXPECT_TRUE(portal.requests().empty());
}

} // namespace lan_location_settings_e2e_test
