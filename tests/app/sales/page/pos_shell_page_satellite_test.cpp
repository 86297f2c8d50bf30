#include "app/network/lan_e2e_fixture.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/page/satellite_sales_page.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <QCoroTask>

#include <map>
#include <string>

namespace pos_shell_page_satellite_test {

using namespace venquil;
using namespace venquil::testing;

// An extra register paired with a real main register on loopback, with the sales page over its session.
TEST(PosShellPageSatelliteTest,
     HubConnectedTakesTheHubsTableStatesKeepsLocalCopiesWithoutSnapshotsAndSurvivesAFailedRead) {
    LanRegister hub(QStringLiteral("hub-main"));
    const quint16 port = lanE2eStartMainRegister(hub);
    ASSERT_NE(port, 0);
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    lanE2ePairAndJoin(sat, hub, port);
    ASSERT_TRUE(lanWaitUntil([&] { return sat.status() == NetworkUiStatus::hubConnected; }, 8000));
    ASSERT_FALSE(sat.claimTable(QStringLiteral("tafel-5")).has_value());

    PosShellSession session(*sat.reg.deps, lanE2eSessionOptions());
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

// A table order of another register too large for the event stream (300 lines, over 64 KB): the extra
// register gets its small fields only and reads the whole order from the main register's list.
TEST(PosShellPageSatelliteTest, ALargeTableOrderOfAnotherRegisterIsStoredWholeFromTheList) {
    LanRegister hub(QStringLiteral("hub-main"));
    const quint16 port = lanE2eStartMainRegister(hub);
    ASSERT_NE(port, 0);
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    lanE2ePairAndJoin(sat, hub, port);

    Json lines = Json::array();
    for (int i = 0; i < 300; ++i)
        lines.push_back(Json{{"lineId", QStringLiteral("r-%1").arg(i).toStdString()},
                             {"name", "Koffie " + std::string(250, 'k')},
                             {"quantity", 1},
                             {"unitPriceCents", 280}});
    const auto tableOrder = [&](const char* orderId, const char* tableId, const Json& orderLines) {
        return Json{{"orderId", orderId},    {"sourceDeviceId", "kassa-3"},
                    {"locationId", "loc-1"}, {"tableId", tableId},
                    {"status", "open"},      {"totalCents", 280 * orderLines.size()},
                    {"lines", orderLines}};
    };
    const auto holdOnTheHub = [&](const Json& order) {
        return lanE2eOnHubStore(hub, [order](HubStateStore& store) {
            return store.upsertTableOrderSnapshot(
                QString::fromStdString(order.at("orderId").get<std::string>()), order);
        });
    };
    const QString location = QStringLiteral("loc-1");
    const auto stored = [&] {
        return sat.reg.db.run([location](AppDatabase& d) {
            std::map<std::string, Json> byId;
            for (const Json& snapshot : RemoteOrderSnapshotRepository(d).listTableOrders(location))
                byId.emplace(snapshot.value("orderId", std::string()), snapshot);
            return byId;
        });
    };
    // A small order on the hub and a stale local copy: the page's first connection replaces the copies
    // with the hub's list, so the large order below can only arrive by its event.
    ASSERT_TRUE(holdOnTheHub(tableOrder("T-klein", "tafel-6", Json::array({lines[0]}))));
    sat.reg.db.run([location](AppDatabase& d) {
        RemoteOrderSnapshotRepository(d).upsertSnapshot(
            location, QStringLiteral("copy-1"), std::nullopt, Json{{"orderId", "copy-1"}},
            QStringLiteral("table_order"), QStringLiteral("kassa-7"), QStringLiteral("tafel-9"));
    });

    PosShellSession session(*sat.reg.deps, lanE2eSessionOptions());
    PosShellPageState page(session, false);
    ASSERT_TRUE(lanE2eConnectPage(page, sat));
    ASSERT_TRUE(lanWaitUntil([&] { return stored().size() == 1 && stored().count("T-klein") == 1; }, 8000));

    const Json large = tableOrder("T-groot", "tafel-5", lines);
    ASSERT_GT(large.dump().size(), HubStateStore::kSnapshotEventInlineBytes);
    ASSERT_TRUE(holdOnTheHub(large));
    ASSERT_TRUE(lanWaitUntil([&] { return stored().count("T-groot") == 1; }, 8000));
    Json copy = stored().at("T-groot");
    EXPECT_EQ(copy["tableId"], "tafel-5");
    EXPECT_EQ(copy["totalCents"], 300 * 280);
    EXPECT_EQ(copy["lines"], lines);
    EXPECT_FALSE(copy.contains("snapshotOmitted"));
    lanSpin(200);
}

// Sanne, a cashier of the main register with PIN 2468.
void addCashierSanne(LanRegister& hub) {
    hub.db.run([](AppDatabase& d) {
        schema::LocalUser user;
        user.id = QStringLiteral("u-sanne");
        user.tenantId = QStringLiteral("tenant-1");
        user.displayName = QStringLiteral("Sanne");
        user.loginCode = QStringLiteral("sanne");
        user.pinCode = QStringLiteral("2468");
        user.role = QStringLiteral("cashier");
        user.permissionsJson = QStringLiteral("[]");
        user.isActive = true;
        user.createdAt = user.updatedAt = kLanE2eSeededAt;
        schema::localUsersTable().insert(d.connection(), user);
    });
}

// The device the main register holds `userId`'s session of, if any.
std::optional<QString> hubSessionDevice(LanRegister& hub, const QString& userId) {
    return lanE2eOnHubStore(hub, [userId](HubStateStore& store) -> std::optional<QString> {
        for (const auto& [key, session] : store.userSessions().entries())
            if (session.userId == userId)
                return session.deviceId;
        return std::nullopt;
    });
}

void signIn(PosShellSession& session, const char* pin, const char* userId) {
    const VenquilLoginResult result =
        QCoro::waitFor(session.auth().loginWithPin(QString::fromLatin1(pin), QString::fromLatin1(userId)));
    ASSERT_TRUE(std::holds_alternative<VenquilLoginOk>(result)) << userId;
}

// The manager worked on the extra register and went back to the main register, while cashier Sanne had
// signed in on the extra register in the meantime: the manager's old session there is revoked, Sanne stays.
// Only when Sanne herself signs in on the main register does the extra register sign her out.
TEST(PosShellPageSatelliteTest, ARevokeOfTheExtraRegistersOldSessionSignsOutOnlyItsOwnUser) {
    LanRegister hub(QStringLiteral("hub-main"));
    lanE2eStockMainRegister(hub);
    addCashierSanne(hub);
    hub.startAsHub();
    const quint16 port = lanE2eHubPort(hub);
    ASSERT_NE(port, 0);
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    lanE2ePairAndJoin(sat, hub, port);
    ASSERT_EQ(sat.rowsOf("local_users", QStringLiteral("u-sanne")), 1);

    PosShellSession satSession(*sat.reg.deps, lanE2eSessionOptions());
    PosShellPageState page(satSession, false);
    ASSERT_TRUE(lanE2eConnectPage(page, sat));
    PosShellSession hubSession(*hub.deps, lanE2eSessionOptions());
    const auto signedInOnTheExtraRegister = [&] { return satSession.settings().userContext().userId; };

    // The manager on the extra register, then Sanne there (signing out keeps the manager's session at the
    // main register).
    signIn(satSession, "1234", "u-anna");
    ASSERT_TRUE(lanWaitUntil([&] { return hubSessionDevice(hub, QStringLiteral("u-anna")) == "kassa-2"; }));
    satSession.auth().logout();
    signIn(satSession, "2468", "u-sanne");
    ASSERT_TRUE(lanWaitUntil([&] { return hubSessionDevice(hub, QStringLiteral("u-sanne")) == "kassa-2"; }));

    // The manager back on the main register: the revoke names the extra register and the manager.
    signIn(hubSession, "1234", "u-anna");
    ASSERT_TRUE(lanWaitUntil([&] { return hubSessionDevice(hub, QStringLiteral("u-anna")) == "hub-main"; }));
    ASSERT_TRUE(lanWaitUntil([&] { return sat.sawStatus(NetworkUiStatus::sessionRevoked); }));
    lanSpin(300);
    EXPECT_EQ(signedInOnTheExtraRegister(), QStringLiteral("u-sanne"));
    EXPECT_TRUE(page.operatorPresent());
    EXPECT_NE(page.noticeText(), QStringLiteral("Uw account is aangemeld op een andere kassa."));

    // Sanne on the main register: now the extra register is meant.
    hubSession.auth().logout();
    signIn(hubSession, "2468", "u-sanne");
    ASSERT_TRUE(lanWaitUntil([&] { return !signedInOnTheExtraRegister().has_value(); }));
    EXPECT_FALSE(page.operatorPresent());
    ASSERT_TRUE(
        lanWaitUntil([&] { return page.noticeText() == "Uw account is aangemeld op een andere kassa."; }));
    EXPECT_EQ(hubSessionDevice(hub, QStringLiteral("u-sanne")), QStringLiteral("hub-main"));
    lanSpin(200);
}

} // namespace pos_shell_page_satellite_test
