// An extra register's "Bon parkeren" on a main register whose parked-order space is full: the bill stays in
// the parked list with the reason, the cashier reads why, and the bill reaches the main register once there
// is room. Real main register and extra register on loopback, the sales page in QML at both widths.

#include "app/network/lan_e2e_fixture.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/page/satellite_sales_page.h"
#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QCoroTask>

namespace pos_shell_page_parked_refusal_test {

using namespace venquil;
using namespace venquil::testing;

const QByteArray kPageSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                               "    required property PosShellPageState thePage\n"
                               "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";

// Other devices' bills until the location's space (lowered to 64 KB, so the lists stay quick to read) is
// full, down to orders of 256 bytes (no real bill is that small). Gives the id of the first.
QString fillParkedSpace(LanRegister& hub) {
    return lanE2eOnHubStore(hub, [](HubStateStore& store) {
        store.parkedOrdersMaxBytes = 64 * 1024;
        int device = 0;
        int order = 0;
        for (std::size_t size = 16 * 1024; size >= 256; size /= 2) {
            for (;;) {
                const QString id = QStringLiteral("vol-%1").arg(order);
                const QString owner = QStringLiteral("ander-%1").arg(device);
                const Json parked{{"orderId", id},
                                  {"sourceDeviceId", owner},
                                  {"createdAt", "2026-03-02T11:00:00"},
                                  {"updatedAt", "2026-03-02T11:00:00"},
                                  {"notes", std::string(size, 'x')}};
                const HubStateStore::ParkedOrderFit fit = store.upsertParkedOrder(id, parked);
                if (fit == HubStateStore::ParkedOrderFit::fits)
                    ++order;
                else if (fit == HubStateStore::ParkedOrderFit::deviceFull)
                    ++device;
                else
                    break;
            }
        }
        return QStringLiteral("vol-0");
    });
}

const PosParkedOrderView* parkedRow(PosShellPageState& page, const QString& orderId) {
    for (const PosParkedOrderView& row : page.controller().state().parkedOrders())
        if (row.orderId == orderId)
            return &row;
    return nullptr;
}

TEST(PosShellPageParkedRefusalTest, ABillTheFullMainRegisterRefusesStaysListedWithItsReasonAndGoesLater) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    LanRegister hub(QStringLiteral("hub-main"));
    const quint16 port = lanE2eStartMainRegister(hub);
    ASSERT_NE(port, 0);
    const QString firstFiller = fillParkedSpace(hub);
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    lanE2ePairAndJoin(sat, hub, port);

    PosShellSession session(*sat.reg.deps, lanE2eSessionOptions());
    PosShellPageState page(session, false);
    ASSERT_TRUE(lanE2eConnectPage(page, sat));
    const VenquilLoginResult login =
        QCoro::waitFor(session.auth().loginWithPin(QStringLiteral("1234"), QStringLiteral("u-anna")));
    ASSERT_TRUE(std::holds_alternative<VenquilLoginOk>(login));
    // The articles carry a VAT rate on this register.
    sat.reg.db.run([](AppDatabase& d) {
        schema::TaxRate rate;
        rate.id = QStringLiteral("btw-9");
        rate.tenantId = QStringLiteral("tenant-1");
        rate.name = QStringLiteral("Laag");
        rate.rateBps = 900;
        rate.isActive = true;
        rate.source = QStringLiteral("local");
        rate.createdAt = rate.updatedAt = kLanE2eSeededAt;
        schema::taxRatesTable().insert(d.connection(), rate);
        d.connection().execute("UPDATE products SET tax_rate_id = ?", QStringLiteral("btw-9"));
    });
    PosShellController& shell = page.controller();
    QCoro::waitFor(shell.initialize());
    ASSERT_FALSE(shell.state().products().isEmpty());

    const QString expected = PosShellController::parkedNotAtHubFeedback(QStringLiteral("geen ruimte meer"));
    QStringList parkedIds;
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        const QString suffix = QStringLiteral("_%1x720").arg(size.width());
        QmlScreenHarness screen(size);
        ASSERT_TRUE(screen.loadInline(kPageSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
            << screen.errors().toStdString();
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-sales-layout")); }, 10000));
        ASSERT_TRUE(
            screen.waitFor([&] { return !shell.state().isLoading() && !shell.state().isBusy(); }, 10000));
        // The extra register's start-up checklist, at its first screen: "Start kassa".
        if (parkedIds.isEmpty()) {
            ASSERT_TRUE(screen.waitFor(
                [&] { return screen.isShown(QStringLiteral("satellite-checklist-start")); }, 45000));
            ASSERT_TRUE(screen.click(QStringLiteral("satellite-checklist-start")));
        }
        ASSERT_TRUE(screen.waitFor(
            [&] { return !screen.isShown(QStringLiteral("satellite-checklist-start")); }, 5000));
        screen.settle();

        // "Bon parkeren" on a bill with a coffee.
        QCoro::waitFor(shell.addProduct(shell.state().products().first()));
        ASSERT_TRUE(screen.waitFor([&] {
            return !shell.state().isBusy() && !shell.state().lines().isEmpty();
        })) << shell.state().feedbackMessage().value_or(QString()).toStdString();
        const QString orderId = shell.state().activeOrderId().value_or(QString());
        ASSERT_FALSE(orderId.isEmpty());
        parkedIds.append(orderId);
        page._guardedParkOrder();
        ASSERT_TRUE(
            screen.waitFor([&] { return !shell.state().isBusy() && shell.state().lines().isEmpty(); }));
        ASSERT_TRUE(screen.waitFor([&] { return shell.state().feedbackMessage() == expected; }, 10000))
            << shell.state().feedbackMessage().value_or(QString()).toStdString();
        EXPECT_EQ(shell.state().feedbackKind(), QStringLiteral("error"));
        ASSERT_TRUE(screen.waitFor([&] { return page.noticeText() == expected; }));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("page-notice")); }));
        screen.saveScreenshot(QStringLiteral("parked_refused_notice") + suffix);

        // In the parked list with the reason, for this register only.
        ASSERT_TRUE(screen.waitFor(
            [&] {
                const PosParkedOrderView* row = parkedRow(page, orderId);
                return row && row->notAtHubReason == QStringLiteral("geen ruimte meer");
            },
            10000));
        EXPECT_FALSE(
            lanE2eOnHubStore(hub, [orderId](HubStateStore& store) { return store.getParkedOrder(orderId); }));
        page._guardedOpenParkedOrders();
        const QString note = QStringLiteral("parked-order-") + orderId + QStringLiteral("-not-at-hub");
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(note); }, 10000));
        EXPECT_EQ(screen.property(note, "text").toString(),
                  QStringLiteral("Niet op de hoofdkassa: geen ruimte meer"));
        // The notice goes by itself; the tile stays.
        screen.waitFor([&] { return !screen.isShown(QStringLiteral("page-notice")); }, 12000);
        screen.settle();
        screen.saveScreenshot(QStringLiteral("parked_refused_panel") + suffix);
        page.setParkedOrdersPanelOpen(false);
    }

    // Room again on the main register: both bills reach it, and the list shows them as every other.
    lanE2eOnHubStore(hub, [firstFiller](HubStateStore& store) {
        return store.removeParkedOrder(firstFiller, QStringLiteral("hub-main"));
    });
    for (const QString& orderId : parkedIds) {
        EXPECT_TRUE(lanWaitUntil(
            [&] {
                return lanE2eOnHubStore(
                           hub, [orderId](HubStateStore& store) { return store.getParkedOrder(orderId); })
                    .has_value();
            },
            10000))
            << orderId.toStdString();
        EXPECT_TRUE(lanWaitUntil(
            [&] {
                const PosParkedOrderView* row = parkedRow(page, orderId);
                return row && !row->notAtHubReason;
            },
            10000))
            << orderId.toStdString();
    }
    lanSpin(200);
}

} // namespace pos_shell_page_parked_refusal_test
