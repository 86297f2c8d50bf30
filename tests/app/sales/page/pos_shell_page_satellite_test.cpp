#include "app/network/lan_e2e_fixture.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "support/qstring_print.h"

namespace pos_shell_page_satellite_test {

using namespace venquil;
using namespace venquil::testing;

// An extra register paired with a real main register on loopback, with the sales page over its session.
TEST(PosShellPageSatelliteTest,
     HubConnectedTakesTheHubsTableStatesKeepsLocalCopiesWithoutSnapshotsAndSurvivesAFailedRead) {
    LanRegister hub(QStringLiteral("hub-main"));
    lanE2eStockMainRegister(hub);
    hub.startAsHub();
    const quint16 port = lanE2eHubPort(hub);
    ASSERT_NE(port, 0);
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    lanE2ePairAndJoin(sat, hub, port);
    ASSERT_TRUE(lanWaitUntil([&] { return sat.status() == NetworkUiStatus::hubConnected; }, 8000));
    ASSERT_FALSE(sat.claimTable(QStringLiteral("tafel-5")).has_value());

    PosShellSessionOptions options;
    options.priceListsFile = QString();
    PosShellSession session(*sat.reg.deps, options);
    PosShellPageState page(session, false);

    VenquilNetworkProviders& lan = sat.reg.providers();
    const HubTableSession stale{QStringLiteral("tafel-9"), QStringLiteral("occupied"),
                                QStringLiteral("kassa-7"), std::nullopt, QDateTime::currentDateTimeUtc()};
    lan.setHubRemoteTableSessions({stale});
    const QString location = QStringLiteral("loc-1");
    sat.reg.db.run([location](AppDatabase& d) {
        RemoteOrderSnapshotRepository(d).upsertSnapshot(
            location, QStringLiteral("copy-1"), std::nullopt, Json{{"orderId", "copy-1"}},
            QStringLiteral("table_order"), QStringLiteral("kassa-7"), QStringLiteral("tafel-9"));
    });
    const auto copies = [&] {
        return sat.reg.db.run([location](AppDatabase& d) {
            return RemoteOrderSnapshotRepository(d).listTableOrders(location).size();
        });
    };

    ASSERT_TRUE(runToEnd(page.onHubConnected()).ok());
    ASSERT_EQ(lan.hubRemoteTableSessions().size(), 1u);
    EXPECT_EQ(lan.hubRemoteTableSessions()[0].tableId, QStringLiteral("tafel-5"));
    EXPECT_EQ(lan.hubRemoteTableSessions()[0].assignedDeviceId, QStringLiteral("kassa-2"));
    // The hub holds no snapshots: the local copies stay.
    EXPECT_EQ(copies(), 1u);

    // The main register is gone: a failed read keeps the list.
    ASSERT_TRUE(runToEnd(hub.notifier().stop()).ok());
    const std::vector<HubTableSession> before = lan.hubRemoteTableSessions();
    ASSERT_TRUE(runToEnd(page.onHubConnected()).ok());
    EXPECT_EQ(lan.hubRemoteTableSessions(), before);
    EXPECT_EQ(copies(), 1u);
    // The work the page started without waiting ends before the session does.
    lanSpin(200);
}

} // namespace pos_shell_page_satellite_test
