// The parked orders panel: its height on screens of every size, the texts of a tile (time, units, amount,
// badge, owner, customer), the tile grid, and the panel on the demonstration register: a parked bill
// shows as a tile and a tap puts it back on the bill.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/bill/pos_parked_orders_panel_model.h"
#include "app/sales/page/pos_display_formats.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QTimeZone>

#include <limits>

namespace pos_parked_orders_panel_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Both limits give way to the screen. 42 % of 800 is 336, still under 360; the 360 is reached at a
// screen of about 857, so 1000 and 2000 give the same height. A screen of 0 gives 0, not the
// minimum of 220.
TEST(PosParkedOrdersPanelRules, HeightFollowsTheScreen) {
    struct Case {
        double screen;
        double height;
    };
    // 360, at most 42 % and at least 220; below about 524 the 42 % wins over the 220.
    const Case cases[] = {{1000, 360},   {2000, 360}, {800, 336}, {600, 252},
                          {524, 220.08}, {500, 210},  {0, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(posParkedOrdersPanelHeight(c.screen), c.height, 1e-9) << c.screen;
}

// The date matters: 7 March is before the change to summer time, so Amsterdam is one hour ahead of
// UTC. The same UTC time in May would read 19:05.
TEST(PosParkedOrdersPanelRules, TimeAndUnitsTexts) {
    // 17:05 UTC is 18:05 in Amsterdam in March.
    EXPECT_EQ(posParkedOrderTimeText(QDateTime(QDate(2026, 3, 7), QTime(17, 5), QTimeZone::utc())),
              QStringLiteral("2026-03-07 18:05"));
    // An order without a time gets an empty text, not a placeholder.
    EXPECT_EQ(posParkedOrderTimeText(std::nullopt), QString());
    struct Case {
        double units;
        const char* text;
    };
    // Only exactly 1 takes the singular; 0 and every fraction here take the plural. Whole numbers
    // show no decimals, the others two, with a point and not the comma of the amounts: 0.333
    // becomes 0.33.
    const Case cases[] = {{1, "1 artikel"},        {3, "3 artikelen"},      {0, "0 artikelen"},
                          {2.5, "2.50 artikelen"}, {1.5, "1.50 artikelen"}, {0.333, "0.33 artikelen"}};
    for (const Case& c : cases)
        EXPECT_EQ(posParkedOrderUnitsText(c.units), QString::fromLatin1(c.text)) << c.units;
}

TEST(PosParkedOrdersPanelRules, TileShowsNumberBadgeOwnerAndCustomer) {
    // One order is changed step by step through this test, so each check builds on the fields set
    // before it. A tile is a value: it keeps its texts until it is built again from the changed
    // order.
    PosParkedOrderView order;
    order.orderId = QStringLiteral("3f2a9c1e-77aa-4b1c-9d0e-123456789abc");
    order.customerName = QStringLiteral("  Jansen ");
    order.articleUnits = 2;
    order.totalCents = 1995;
    order.isOwn = true;
    PosParkedOrderTileView tile = posParkedOrderTileView(order);
    // The key carries the whole order id, while the title shows just its first eight characters.
    // The screen test below finds its tile by this key.
    EXPECT_EQ(tile.key, QStringLiteral("parked-order-3f2a9c1e-77aa-4b1c-9d0e-123456789abc"));
    EXPECT_EQ(tile.title, QStringLiteral("Bon 3f2a9c1e"));
    EXPECT_EQ(tile.amountText, QStringLiteral("€ 19,95"));
    EXPECT_EQ(tile.unitsText, QStringLiteral("2 artikelen"));
    EXPECT_EQ(tile.customerName, QStringLiteral("  Jansen ")); // shown as stored
    EXPECT_FALSE(tile.otherUser);

    // Badges: free, held here, held elsewhere.
    struct Case {
        bool locked;
        bool lockedByMe;
        const char* text;
        const char* kind;
    };
    // isLockedByMe chooses between the two texts of a locked bill; both have the kind "warning".
    const Case cases[] = {{false, false, "Vrij", "success"},
                          {true, true, "Deze sessie", "warning"},
                          {true, false, "Ander apparaat", "warning"}};
    for (const Case& c : cases) {
        order.isLocked = c.locked;
        order.isLockedByMe = c.lockedByMe;
        tile = posParkedOrderTileView(order);
        EXPECT_EQ(tile.badgeText, QString::fromLatin1(c.text));
        EXPECT_EQ(tile.badgeKind, QString::fromLatin1(c.kind));
    }

    // Another operator's bill, a blank customer name.
    order.isOwn = false;
    // A name of nothing but spaces becomes empty, whereas "  Jansen " above kept its spaces.
    order.customerName = QStringLiteral("   ");
    tile = posParkedOrderTileView(order);
    EXPECT_TRUE(tile.otherUser);
    EXPECT_EQ(tile.otherUserText, QStringLiteral("Andere gebruiker"));
    EXPECT_EQ(tile.customerName, QString());
    // The parker named when the register knows them.
    order.ownerName = QStringLiteral("Sanne");
    // This view is not assigned to tile, which stays the one built before the owner's name and the
    // reason were set. The check for an empty notAtHubText below relies on that.
    EXPECT_EQ(posParkedOrderTileView(order).otherUserText, QStringLiteral("Andere gebruiker: Sanne"));
    // A bill only this register holds says why.
    EXPECT_EQ(tile.notAtHubText, QString());
    order.notAtHubReason = QStringLiteral("niet bereikbaar");
    EXPECT_EQ(posParkedOrderTileView(order).notAtHubText,
              QStringLiteral("Niet op de hoofdkassa: niet bereikbaar"));
}

TEST(PosParkedOrdersPanelRules, TilesAtMost280WideAndTenApart) {
    struct Case {
        double width;
        int columns;
        double tileWidth;
    };
    // The grid takes the fewest columns that keep a tile within 280, with gaps of 10 between them.
    // 570 fits two of 280 and one gap; 571 needs a third column, so (571 - 20) / 3 = 183.67. A
    // width below 280 gives one tile as wide as the grid.
    const Case cases[] = {{280, 1, 280},    {300, 2, 145}, {570, 2, 280}, {571, 3, 183.66666666666666},
                          {1000, 4, 242.5}, {100, 1, 100}};
    for (const Case& c : cases) {
        const PosParkedOrdersGrid grid = posParkedOrdersGrid(c.width);
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        EXPECT_NEAR(grid.tileWidth, c.tileWidth, 1e-9) << c.width;
        EXPECT_NEAR(grid.tileHeight, c.tileWidth / 1.35, 1e-9) << c.width;
    }
    // Zero and infinity give the default grid; no column count is worked out from them.
    EXPECT_EQ(posParkedOrdersGrid(0), PosParkedOrdersGrid{});
    EXPECT_EQ(posParkedOrdersGrid(std::numeric_limits<double>::infinity()), PosParkedOrdersGrid{});
}

// ---- On the demonstration register ----

const QByteArray kAreaSource = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosSalesLayoutModel { id: layoutModel; page: thePage }
    PosSalesProductArea { page: thePage; model: layoutModel; anchors.fill: parent }
}
)";

TEST(PosParkedOrdersPanelScreen, AParkedBillShowsAsATileAndATapPutsItBack) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellController& shell = reg.controller();
    // Declared after the register and before the screen: destruction runs in reverse, so the QML
    // items go before the page they are bound to, and the page before its session.
    PosShellPageState page(*reg.session, false);
    // The height of 800 decides the 336 expected twice below; another size needs other numbers
    // there.
    QmlScreenHarness screen(QSize(1100, 800));
    ASSERT_TRUE(screen.loadInline(kAreaSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();

    // Nothing parked yet.
    page._guardedOpenParkedOrders();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("parked-orders-empty")); }));
    EXPECT_EQ(screen.property(QStringLiteral("parked-orders-empty"), "text").toString(),
              QStringLiteral("Geen geparkeerde bonnen."));
    EXPECT_FALSE(screen.isShown(QStringLiteral("parked-orders-grid")));
    ASSERT_TRUE(screen.click(QStringLiteral("close-parked-orders-panel")));
    EXPECT_FALSE(page.parkedOrdersPanelOpen());

    // Two products on the bill, then parked.
    const PosProductView first = shell.state().products().first();
    // The product is held as a copy, so it stays usable when the first call changes the state.
    // Adding it twice gives the "2 artikelen" expected on the tile.
    QCoro::waitFor(shell.addProduct(first));
    QCoro::waitFor(shell.addProduct(first));
    ASSERT_TRUE(reg.waitUntil([&] { return !shell.state().isBusy() && !shell.state().lines().isEmpty(); }));
    // The id and the total are read before parking, which empties the bill. They find the tile
    // later and prove that the same bill came back.
    const QString orderId = shell.state().activeOrderId().value_or(QString());
    ASSERT_FALSE(orderId.isEmpty());
    const qint64 total = shell.state().totalCents();
    QCoro::waitFor(shell.parkCurrentOrder());
    ASSERT_TRUE(reg.waitUntil([&] { return shell.state().parkedOrders().size() == 1; }));
    EXPECT_TRUE(shell.state().lines().isEmpty());

    page._guardedOpenParkedOrders();
    const QString key = QStringLiteral("parked-order-") + orderId;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(key); }));
    // The panel has slid in fully.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("pos-slide-panel"))->height() == 336; }));
    screen.settle();
    EXPECT_TRUE(screen.isShown(QStringLiteral("parked-orders-panel")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("parked-orders-empty")));
    EXPECT_EQ(screen.find(QStringLiteral("parked-orders-panel"))->height(), 336); // 42 % of 800
    EXPECT_EQ(screen.property(key + QStringLiteral("-units"), "text").toString(),
              QStringLiteral("2 artikelen"));
    EXPECT_EQ(screen.property(key + QStringLiteral("-total"), "text").toString(), formatEuroNl(total));
    // The moment of parking differs per run, so the expected time comes from the order itself; the
    // format is pinned by the fixed date in the rules test above.
    const PosParkedOrderView parked = shell.state().parkedOrders().first();
    EXPECT_EQ(screen.property(key + QStringLiteral("-time"), "text").toString(),
              posParkedOrderTimeText(parked.updatedAt));
    EXPECT_FALSE(screen.isShown(key + QStringLiteral("-other-user")));
    // An upper bound, because the grid's width depends on the space inside the panel. At the full
    // 1100 the rule would give four tiles of 267.5.
    EXPECT_LE(screen.find(key)->width(), 280);
    screen.saveScreenshot(QStringLiteral("parked-orders-panel"));

    // A tap closes the panel and puts the bill back.
    ASSERT_TRUE(screen.click(key));
    EXPECT_FALSE(page.parkedOrdersPanelOpen());
    // The panel closes with the tap, but the bill comes back later. Waiting for the order id as
    // well as the lines rules out some other bill.
    ASSERT_TRUE(reg.waitUntil([&] {
        return !shell.state().isBusy() && shell.state().activeOrderId() == orderId &&
               !shell.state().lines().isEmpty();
    }));
    // A bill that came back with one of its two units would pass the wait above, but not this.
    EXPECT_EQ(shell.state().totalCents(), total);
}

} // namespace pos_parked_orders_panel_test
