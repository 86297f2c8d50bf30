/*
 * Runs the real QML of the sales functions, back-office navigation and search results against a
 * live register. The fixture signs a user in and creates the page state; each test loads a small
 * inline scene around that page. Taps go through the harness by object name, and results are read
 * from the page, the controller or the items on screen. The scene updates through the event loop,
 * so most checks on it wait for a condition first.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "support/qml_screen_harness.h"

#include <QQuickItem>

namespace pos_sales_functions_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Owns the register and the page for one test. When there is no GUI application the skip leaves
// both pointers null, and the test body does not run.
class PosSalesFunctionsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        reg->initialize();
        // The price list button in the bar scene depends on this permission, so the page is
        // created once the permission has arrived.
        ASSERT_TRUE(reg->waitUntil(
            [&] { return reg->session->settings().settings().permissions.canSwitchPriceList; }));
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    // Hands the page to QML as a plain pointer, so the fixture keeps ownership. The name must
    // match the required property thePage in the scenes, since QML refuses to create an object
    // whose required property is not set.
    QVariantMap pageProperty() { return {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}; }

    std::unique_ptr<SalesRegister> reg;
    // Declared after the register so that it is destroyed first: the page was built on the
    // register's session. The harness is local to each test and goes before both.
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(PosSalesFunctionsScreenTest, BarAndPanelDriveTheSale) {
    QmlScreenHarness screen;
    // The actions area is anchored to the top of the function bar, so both are laid out as one
    // column and the panel opens above the bar.
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosActionsArea { page: thePage; anchors.left: parent.left; anchors.right: parent.right
                     anchors.bottom: bar.top; height: implicitHeight; availableHeight: 600 }
    PosFunctionArea { id: bar; page: thePage; anchors.left: parent.left; anchors.right: parent.right
                      anchors.bottom: parent.bottom; height: implicitHeight }
})",
                                  pageProperty()))
        << screen.errors().toStdString();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-function-bar")); }));
    // An empty bill offers the parked orders but no parking, and checkout is visible yet disabled.
    // Adding one line below brings the park button and enables checkout.
    EXPECT_TRUE(screen.isShown(QStringLiteral("open-parked-orders-button")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("park-order-button")));
    EXPECT_FALSE(screen.property(QStringLiteral("order-open-checkout-button"), "enabled").toBool());
    EXPECT_TRUE(screen.isShown(QStringLiteral("pos-actions-prijslijst-member")));
    screen.saveScreenshot(QStringLiteral("functions-empty-sale"));

    QCoro::waitFor(reg->controller().addProduct(reg->controller().state().products().first()));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("park-order-button")); }));
    EXPECT_TRUE(screen.property(QStringLiteral("order-open-checkout-button"), "enabled").toBool());
    screen.saveScreenshot(QStringLiteral("functions-with-line"));

    // The panel's park tile parks the bill and closes the panel.
    page->setActionsPanelOpen(true);
    // The tap starts the parking and the bill reaches the parked list some time later, so the
    // result is waited for.
    ASSERT_TRUE(screen.click(QStringLiteral("pos-actions-park-sale")));
    ASSERT_TRUE(reg->waitUntil([&] { return reg->controller().state().parkedOrders().size() == 1; }));
    EXPECT_FALSE(page->actionsPanelOpen());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("open-parked-orders-button")); }));

    // The bar's parked orders button opens the parked orders panel.
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.property(QStringLiteral("open-parked-orders-button"), "enabled").toBool(); }));
    // Being shown is not enough for this tap, which is why the wait above asks for the enabled
    // state; a disabled button would ignore the click.
    ASSERT_TRUE(screen.click(QStringLiteral("open-parked-orders-button")));
    ASSERT_TRUE(reg->waitUntil([&] { return page->parkedOrdersPanelOpen(); }));
}

TEST_F(PosSalesFunctionsScreenTest, RailBackOfficePageAndDrawerNavigate) {
    QmlScreenHarness screen;
    // The drawer comes last in the scene, so it is stacked over the rail and the page. The rail
    // gets the width of the whole body, because its 760 limit concerns the body and not the rail
    // itself.
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    Row {
        id: body
        anchors.fill: parent
        PosBackofficeRail { id: rail; page: thePage; height: parent.height; bodyWidth: body.width }
        PosBackofficePage { page: thePage; width: body.width - rail.width; height: parent.height }
    }
    VenquilAppDrawer { page: thePage; anchors.fill: parent }
})",
                                  pageProperty()))
        << screen.errors().toStdString();
    // The till has no rail.
    EXPECT_FALSE(screen.isShown(QStringLiteral("backoffice-shortcut-navigation-rail")));

    // Navigation starts from code because the till shows no rail to tap. From here on the rail is
    // visible and the taps go through it.
    page->_handleDrawerNavigation(QStringLiteral("groepen"));
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.isShown(QStringLiteral("backoffice-shortcut-navigation-rail")); }));
    // The groups target opens article management.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("article-management-page-title")); }));
    EXPECT_EQ(screen.property(QStringLiteral("article-management-page-title"), "text").toString(),
              QStringLiteral("Artikel beheer"));
    screen.saveScreenshot(QStringLiteral("backoffice-groepen-rail"));

    ASSERT_TRUE(screen.click(QStringLiteral("backoffice-rail-ondersteuning")));
    EXPECT_EQ(page->navigationTarget(), VenquilNavigationTarget::ondersteuning);

    ASSERT_TRUE(screen.click(QStringLiteral("backoffice-rail-full-menu")));
    ASSERT_TRUE(page->drawerOpen());
    // The drawer's sheet slides in, and its items are at their final place only when its x is 0.
    // Tapping earlier could miss them. The null check covers a sheet that does not exist yet.
    ASSERT_TRUE(screen.waitFor([&] {
        auto* sheet = screen.find(QStringLiteral("pos-app-drawer-sheet"));
        return sheet && sheet->x() == 0;
    }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("menu-item-printers-apparaten")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("menu-item-afsluiten")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("drawer-support-details")));
    screen.saveScreenshot(QStringLiteral("drawer-open"));

    // "Kas & lade" opens the cash management page.
    ASSERT_TRUE(screen.click(QStringLiteral("menu-item-kas-beheer")));
    EXPECT_EQ(page->navigationTarget(), VenquilNavigationTarget::kasBeheer);
    EXPECT_FALSE(page->drawerOpen());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("cash-mgmt-page")); }));

    // "Opties" opens its page; the drawer's way back leads to the till. The page just opened may still be
    // settling in a slow build: the rail's button and the drawer's item are tapped until they take it.
    ASSERT_TRUE(screen.waitFor([&] {
        return page->drawerOpen() ||
               (screen.click(QStringLiteral("backoffice-rail-full-menu")) && page->drawerOpen());
    }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("menu-item-opties")); }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.click(QStringLiteral("menu-item-opties")); }));
    EXPECT_EQ(page->navigationTarget(), VenquilNavigationTarget::opties);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("options-page")); }));
    page->_handleDrawerNavigation(QStringLiteral("kassa"));
    EXPECT_EQ(page->navigationTarget(), VenquilNavigationTarget::kassa);
}

TEST_F(PosSalesFunctionsScreenTest, ChoosingASearchResultRingsItUp) {
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosSearchResultsDropdown { page: thePage; x: 40; y: 8; dropdownWidth: 620 }
})",
                                  pageProperty()))
        << screen.errors().toStdString();
    EXPECT_FALSE(screen.isShown(QStringLiteral("search-results-dropdown")));

    // Taken as a copy, because the search and the sale replace the controller's state while the
    // test still needs the product's id and name.
    const PosProductView product = reg->controller().state().products().first();
    page->_onSearchInputChanged(product.name.left(2));
    const QString row = QStringLiteral("search-result-") + product.id;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(row); })) << product.name.toStdString();
    const qsizetype results = reg->controller().state().searchResults().size();
    EXPECT_LE(results, 5);
    // Rows are 52 high with a line of 1 between them, held between 56 and 264. One result would
    // give 52 and becomes 56, three give 158, and five give 5 x 52 + 4 = 264, exactly the maximum.
    EXPECT_DOUBLE_EQ(screen.find(QStringLiteral("search-results-dropdown"))->height(),
                     std::clamp(results * 52.0 + (results - 1), 56.0, 264.0));
    screen.saveScreenshot(QStringLiteral("search-results"));

    ASSERT_TRUE(screen.click(row));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("search-results-dropdown")); }));
    EXPECT_FALSE(reg->controller().state().isSearchOpen());
    // The dropdown closes before the product is certain to be on the bill, so the line is waited
    // for separately.
    ASSERT_TRUE(reg->waitUntil([&] { return !reg->controller().state().receiptLines().isEmpty(); }));
    EXPECT_EQ(reg->controller().state().receiptLines().first().name, product.name);
}

} // namespace pos_sales_functions_screen_test
