/*
 * Puts the sales layout into a real Quick view and checks which named items are visible, how wide
 * they are and what clicks on them do. Most tests build a signed-in register with a page over it,
 * hand that page to an inline QML item and then change the page's flags or click. Outcomes are
 * read in two places, from the items in the view and from the page and controller behind them.
 * Page flags change within the call, whereas animations and controller work finish later and have
 * to be waited for. Every test skips itself when no GUI is available.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace venquil;

namespace pos_sales_layout_screen_test {

using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The required property means this item can only be created when the page is passed along as an
// initial property, under exactly this name. Filling the parent gives the layout the size of the
// view, which the width checks rely on.
const QByteArray kScreen = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosSalesLayout { page: thePage; anchors.fill: parent }
})";

// A signed-in register with one line on the bill, and a page in the given layout mode.
struct ShownRegister {
    // The order matters: the tap needs an operator and a loaded product list, because first() on
    // an empty list is not allowed. The layout mode reaches the controller only after the current
    // event, hence the wait at the end. That wait's result is not reported here, so a test that
    // depends on the mode asserts it itself.
    explicit ShownRegister(PosLayoutMode mode) {
        reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        QCoro::waitFor(page->_handleProductTap(reg.controller().state().products().first()));
        page->_syncLayoutMode(valueName(mode));
        reg.waitUntil([&] { return reg.controller().state().layoutMode() == mode; });
    }
    // The view gets a bare pointer and the page stays owned by this struct. Declare the
    // ShownRegister before the harness, so that the view is destroyed first and its bindings never
    // outlive the page.
    bool load(QmlScreenHarness& screen) {
        const bool loaded = screen.loadInline(kScreen, {{"thePage", QVariant::fromValue(page.get())}});
        screen.settle();
        return loaded;
    }

    // Declared before the page, so it is destroyed after it; the page is built on this register's
    // session.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
};

// Clicks an item near its top edge (the centre of a layer may lie under a panel).
void clickNearTop(QmlScreenHarness& screen, QQuickItem* item) {
    // The item's own coordinates are turned into scene coordinates, which are what the click on
    // the view takes. A layer 1280 wide at the scene's origin is clicked at (640, 10).
    const QPointF point = item->mapToScene(QPointF(item->width() / 2, 10));
    QTest::mouseClick(&screen.view(), Qt::LeftButton, {}, point.toPoint());
}

TEST(PosSalesLayoutScreen, ArrangesEachLayoutMode) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    struct Case {
        PosLayoutMode mode;
        QSize size;
        double billWidth; // 0: no bill column
    };
    // Only the wide bill column scales with the screen: 350 * 1400 / 1366 is about 358.71. At a
    // width of 1000 the standard column stays at 350 and does not shrink in proportion.
    const Case cases[] = {
        {PosLayoutMode::standard, {1000, 700}, 350},
        {PosLayoutMode::wide, {1400, 800}, 350.0 * 1400 / 1366},
        {PosLayoutMode::portrait, {1000, 1300}, 320}, // a portrait screen is handheld
        {PosLayoutMode::compact, {600, 900}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(valueName(c.mode).toStdString());
        // A fresh register per case keeps the mode and the bill of one case out of the next.
        ShownRegister shown(c.mode);
        ASSERT_EQ(shown.reg.controller().state().layoutMode(), c.mode);
        QmlScreenHarness screen(c.size);
        ASSERT_TRUE(shown.load(screen)) << screen.errors().toStdString();

        // The two arrangements exclude each other, so this one flag decides both which items must
        // be shown and which must be absent. The product panel is expected either way.
        const bool columns = c.billWidth > 0;
        EXPECT_EQ(screen.isShown(QStringLiteral("pos-order-panel")), columns);
        EXPECT_EQ(screen.isShown(QStringLiteral("pos-function-area")), columns);
        EXPECT_EQ(screen.isShown(QStringLiteral("pos-sales-columns")), columns);
        EXPECT_EQ(screen.isShown(QStringLiteral("pos-sales-compact")), !columns);
        EXPECT_TRUE(screen.isShown(QStringLiteral("pos-product-panel")));
        EXPECT_FALSE(screen.isShown(QStringLiteral("pos-actions-dismiss-layer")));
        EXPECT_FALSE(screen.isShown(QStringLiteral("pos-voorraad-meld-balk")));
        if (columns) {
            // The divider starts exactly where the bill ends, so its x equals the bill's width.
            // The tolerance is there for the wide case, whose width is a fraction.
            EXPECT_NEAR(screen.property(QStringLiteral("pos-order-panel"), "width").toDouble(), c.billWidth,
                        0.01);
            EXPECT_NEAR(screen.property(QStringLiteral("pos-sales-divider"), "x").toDouble(), c.billWidth,
                        0.01);
            EXPECT_EQ(screen.property(QStringLiteral("pos-sales-divider"), "width").toDouble(), 1.0);
        } else {
            // A loose sale has no table bar.
            EXPECT_FALSE(screen.isShown(QStringLiteral("compact-table-bar")));
        }
        screen.saveScreenshot(QStringLiteral("sales-layout-") + valueName(c.mode));
    }
}

TEST(PosSalesLayoutScreen, TheParkedOrdersPanelSlidesInAndResumesAnOrder) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    ShownRegister shown(PosLayoutMode::standard);
    // Parks the line that the constructor rang up. The order's id is kept because the tile's
    // object name is built from it.
    QCoro::waitFor(shown.reg.controller().parkCurrentOrder());
    ASSERT_EQ(shown.reg.controller().state().parkedOrders().size(), 1);
    const QString orderId = shown.reg.controller().state().parkedOrders().first().orderId;
    QmlScreenHarness screen({1000, 700});
    ASSERT_TRUE(shown.load(screen)) << screen.errors().toStdString();

    shown.page->setParkedOrdersPanelOpen(true);
    const QString tile = QStringLiteral("parked-order-") + orderId;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(tile); }));
    // The panel grows to its natural height in its animation.
    QQuickItem* slide = screen.find(QStringLiteral("pos-slide-panel"));
    QQuickItem* panel = screen.find(QStringLiteral("pos-parked-orders-panel"));
    ASSERT_TRUE(slide && panel);
    // Equal heights alone could also mean that both are still zero, so the height must be above
    // zero as well before the panel counts as open.
    EXPECT_TRUE(
        screen.waitFor([&] { return slide->height() > 0 && slide->height() == panel->implicitHeight(); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("pos-actions-dismiss-layer")));
    screen.saveScreenshot(QStringLiteral("sales-layout-parked-orders"));

    // The click closes the panel at once but the order loads afterwards. That is why the flag is
    // checked directly, while the active order, its single line and the end of the busy state are
    // awaited together.
    ASSERT_TRUE(screen.click(tile));
    EXPECT_FALSE(shown.page->parkedOrdersPanelOpen());
    EXPECT_TRUE(shown.reg.waitUntil([&] {
        const PosShellState& state = shown.reg.controller().state();
        return state.activeOrderId() == orderId && state.receiptLines().size() == 1 && !state.isBusy();
    }));
    EXPECT_TRUE(screen.waitFor([&] { return slide->height() == 0; }));

    // Opened again to try the panel's own close button, which has to clear the same flag without a
    // tile being chosen.
    shown.page->setParkedOrdersPanelOpen(true);
    ASSERT_TRUE(screen.waitFor([&] { return slide->height() == panel->implicitHeight(); }));
    ASSERT_TRUE(screen.click(QStringLiteral("parked-orders-close")));
    EXPECT_FALSE(shown.page->parkedOrdersPanelOpen());
}

TEST(PosSalesLayoutScreen, ATapOnTheProductAreaClosesAnOpenPanel) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    ShownRegister shown(PosLayoutMode::wide);
    QmlScreenHarness screen({1280, 720});
    ASSERT_TRUE(shown.load(screen)) << screen.errors().toStdString();

    shown.page->_toggleActionsPanel();
    ASSERT_TRUE(shown.page->actionsPanelOpen());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-actions-dismiss-layer")); }));
    // The actions panel slides in at its own height.
    QQuickItem* slide = screen.find(QStringLiteral("pos-slide-panel"));
    QQuickItem* actions = screen.find(QStringLiteral("pos-actions-area"));
    ASSERT_TRUE(slide && actions);
    EXPECT_TRUE(
        screen.waitFor([&] { return slide->height() > 0 && slide->height() == actions->implicitHeight(); }));
    screen.saveScreenshot(QStringLiteral("sales-layout-actions"));
    // Taken before the click as the reference for the last check; the bill already holds the line
    // from the constructor.
    const int lines = shown.reg.controller().state().receiptLines().size();
    clickNearTop(screen, screen.find(QStringLiteral("pos-actions-dismiss-layer")));
    EXPECT_FALSE(shown.page->actionsPanelOpen());
    EXPECT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("pos-actions-dismiss-layer")); }));
    // The tap did not reach the products.
    shown.reg.waitUntil([] { return false; }, 100);
    // The condition of the wait above never holds, so it runs its full 100 ms. A product tap that
    // slipped through gets that time to add its line before the count is compared.
    EXPECT_EQ(shown.reg.controller().state().receiptLines().size(), lines);
}

TEST(PosSalesLayoutScreen, TheStockReportBarListsAndEndsTheMode) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    // One mode with columns and one without, since the bar has to work in both arrangements. The
    // view size below goes with the mode.
    for (PosLayoutMode mode : {PosLayoutMode::standard, PosLayoutMode::compact}) {
        SCOPED_TRACE(valueName(mode).toStdString());
        ShownRegister shown(mode);
        QmlScreenHarness screen(mode == PosLayoutMode::compact ? QSize(600, 900) : QSize(1000, 700));
        ASSERT_TRUE(shown.load(screen)) << screen.errors().toStdString();

        shown.page->setVoorraadMeldModus(true);
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-voorraad-meld-balk")); }));
        EXPECT_EQ(screen.property(QStringLiteral("pos-voorraad-meld-ondertitel"), "text").toString(),
                  QStringLiteral("Tik een artikel aan · sauzen en keuzes onder Lijst"));
        screen.saveScreenshot(QStringLiteral("sales-layout-voorraad-") + valueName(mode));

        ASSERT_TRUE(screen.click(QStringLiteral("pos-voorraad-lijst")));
        // The list dialog is opened, closed and seen to be closed before the next click, so that
        // ending the mode is tested from the bar with no dialog open.
        ASSERT_TRUE(screen.waitFor([&] { return shown.page->pageDialogs().lijstOpen(); }));
        shown.page->pageDialogs().closeLijst();
        ASSERT_TRUE(screen.waitFor([&] { return !shown.page->pageDialogs().lijstOpen(); }));
        ASSERT_TRUE(screen.click(QStringLiteral("pos-voorraad-klaar")));
        EXPECT_FALSE(shown.page->voorraadMeldModus());
        EXPECT_TRUE(
            screen.waitFor([&] { return !screen.isShown(QStringLiteral("pos-voorraad-meld-balk")); }));
    }
}

TEST(PosSalesLayoutScreen, AHiddenScrollbarStripDragsWithTheMouse) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    // A view 400 wide over content of 2000 leaves 1600 to scroll sideways, far more than the drag
    // below uses.
    QmlScreenHarness screen({400, 100});
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    PosHiddenScrollbarFlickable {
        objectName: "strip"
        anchors.fill: parent
        horizontal: true
        contentWidth: 2000
        contentHeight: height
        Rectangle { width: 2000; height: 100; color: "steelblue" }
    }
})")) << screen.errors().toStdString();
    screen.settle();
    QQuickView& view = screen.view();
    QPoint at(300, 50);
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    // Ten steps of 20 take the pointer from x 300 to x 100, a drag of 200 to the left. Small steps
    // with 16 ms between them look like a real drag, where a single jump would not.
    for (int step = 0; step < 10; ++step) {
        at.rx() -= 20;
        QTest::mouseMove(&view, at, 16);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at, 16);
    // Dragging left raises contentX. The limit of 50 is well below the 200 dragged, because a
    // flickable takes up the drag only past a threshold.
    EXPECT_TRUE(
        screen.waitFor([&] { return screen.property(QStringLiteral("strip"), "contentX").toDouble() > 50; }));
    EXPECT_EQ(screen.property(QStringLiteral("strip"), "contentY").toDouble(), 0.0);
}

} // namespace pos_sales_layout_screen_test
