// Every page, sheet and dialog of the register fits the window, at the register's 1280 × 720 and at the
// narrow width just under 700 where the pages turn to their narrow layouts: no label is cut off that may not
// end in an ellipsis, and nothing lies outside the window (the screen-fit check). The sales page with a long
// business name and long product names, its drawer and menu tooltip, every back-office page and tab, the
// return sheet, the closeout with its cash count and the kitchen display's settings sheet. The shop has three
// new web orders waiting, so that the online orders button and tile show their count.

#include "app/kds/kds_page_rig.h"
#include "app/kds/settings/kds_settings_sheet_model.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/location_info.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/sql/connection.h"
#include "core/domain/sales/bonnummer.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/fake_online_api.h"
#include "support/qml_screen_harness.h"
#include "support/screen_fit_check.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace screen_fit_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The register's window, and the widest window in which the pages use their narrow layouts.
const QList<QSize> kSizes{QSize(1280, 720), QSize(699, 720)};

const QByteArray kPageSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                               "    required property PosShellPageState thePage\n"
                               "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";

QString sizeName(QSize size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Runs the check over the whole window and saves a screenshot of what it checked.
void expectFits(QmlScreenHarness& screen, const QString& what) {
    screen.settle();
    const QString name = what + QLatin1Char('_') + sizeName(screen.view().size());
    screen.saveScreenshot(QStringLiteral("fit_") + name);
    const QList<venquil::testing::ScreenFitFinding> findings =
        venquil::testing::screenFitFindings(screen.view());
    EXPECT_TRUE(findings.isEmpty()) << name.toStdString() << ":\n"
                                    << venquil::testing::describeScreenFitFindings(findings).toStdString();
}

// The objectNames with this prefix of the visible items, in scene order.
void namesWithPrefix(const QQuickItem* item, const QString& prefix, QStringList& names) {
    if (!item->isVisible())
        return;
    if (item->objectName().startsWith(prefix) && !names.contains(item->objectName()))
        names << item->objectName();
    const QList<QQuickItem*> children = item->childItems();
    for (const QQuickItem* child : children)
        namesWithPrefix(child, prefix, names);
}

QStringList namesWithPrefix(QmlScreenHarness& screen, const QString& prefix) {
    QStringList names;
    namesWithPrefix(screen.view().contentItem(), prefix, names);
    return names;
}

// The example shop with a long business name and long product names, signed in, and its page state.
struct Shop {
    explicit Shop(bool signedIn = true) {
        reg.db.run([](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, venquil::testing::kSalesLocation);
            // The first products get the long names that operators give them.
            d.connection().execute(
                "UPDATE products SET name = 'Tosti ham kaas extra belegd met tomaat' WHERE id IN "
                "(SELECT id FROM products ORDER BY id LIMIT 1)");
            d.connection().execute(
                "UPDATE products SET name = 'Huisgemaakte appeltaart met slagroom' WHERE id IN "
                "(SELECT id FROM products ORDER BY id LIMIT 1 OFFSET 1)");
            // Five revenue groups, two of them named with one long word each, as a restaurant names its
            // courses (the sales page's category rail and the revenue table of the reports show them).
            RevenueGroupRepository groups(d);
            MasterdataEntry group = groups.findById(QStringLiteral("rev-food")).value_or(MasterdataEntry{});
            group.id = QStringLiteral("rev-main");
            group.name = QStringLiteral("Hoofdgerechten");
            groups.create(group);
            d.connection().execute("UPDATE revenue_groups SET name = 'Voorgerechten' WHERE id = 'rev-food'");
            d.connection().execute("UPDATE products SET revenue_group_id = 'rev-main' WHERE id IN "
                                   "('prod-tosti', 'prod-uitsmijter', 'prod-broodje-kip')");
            // A team of twelve: more users than "Kies gebruiker" shows at once.
            LocalUserRepository users(d);
            const schema::LocalUser cashier =
                users.findById(QStringLiteral("user-cashier")).value_or(schema::LocalUser{});
            for (int i = 1; i <= 10; ++i) {
                schema::LocalUser user = cashier;
                user.id = QStringLiteral("user-team-%1").arg(i);
                user.displayName = QStringLiteral("Medewerker %1").arg(i);
                user.loginCode = QStringLiteral("T%1").arg(i);
                users.insert(user);
            }
        });
        locationInfoProvider().setValue(
            {QStringLiteral("Eetcafé De Gouden Leeuw aan het Spaarne"), QStringLiteral("Haarlem centrum")});
        // Three new web orders wait for acceptance in the web shop.
        for (int i = 1; i <= 3; ++i)
            webShop.addOrder(Json{{"id", QStringLiteral("web-%1").arg(i)},
                                  {"publicCode", QStringLiteral("W%1").arg(i)},
                                  {"status", "awaiting_acceptance"},
                                  {"fulfillmentType", "pickup"},
                                  {"paymentMode", "pay_on_pickup"},
                                  {"paymentStatus", "pending"},
                                  {"customerName", "Eva"},
                                  {"totalCents", 1000},
                                  {"lines", Json::array()}});
        reg.deps->customerApi =
            std::make_unique<CustomerApiClient>(webShop.baseUrl(), reg.deps->deviceId, reg.tenant);
        if (signedIn)
            reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }
    ~Shop() { locationInfoProvider().setValue({}); }

    bool load(QmlScreenHarness& screen) {
        return screen.loadInline(kPageSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}});
    }
    bool waitUntilShown(QmlScreenHarness& screen, const char* objectName) {
        return reg.waitUntilPageShows(screen, objectName);
    }
    const PosShellState& state() { return reg.controller().state(); }
    // Once the page counted the web orders.
    bool waitForWebOrders(QmlScreenHarness& screen) {
        return screen.waitFor([&] { return page->onlineNewOrdersCount() == 3; }, 10000);
    }

    venquil::testing::FakeOnlineApi webShop;
    // A shop of the portal (its tenant a UUID), which the web shop's orders reach.
    SalesRegister reg{
        QStringLiteral("device-1"), {}, nullptr, QStringLiteral("0b7d5a34-2f0e-4c8e-9d3a-6f1c2b3a4d5e")};
    std::unique_ptr<PosShellPageState> page;
};

class ScreenFit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
    }
};
// The screens in suites of their own: each suite is one CTest entry with its own time limit, and the
// entries run side by side.
class ScreenFitSalesPage : public ScreenFit {};
class ScreenFitCheckout : public ScreenFit {};
class ScreenFitBackOffice : public ScreenFit {};

TEST_F(ScreenFit, TheCheckFindsCutOffLabelsAndItemsOutsideTheWindowOnly) {
    QmlScreenHarness screen(QSize(400, 300));
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
Item {
    Text { objectName: "cut"; width: 40; text: "Een veel te lange naam"; elide: Text.ElideRight }
    Text { width: 40; text: "Met opzet afgekort"; elide: Text.ElideRight; property bool mayElide: true }
    Text { y: 20; width: 200; text: "Past"; elide: Text.ElideRight }
    Text { y: 40; width: 40; text: "Loopt door zonder afkorting" }
    Text { objectName: "broken"; y: 60; width: 40; wrapMode: Text.Wrap; text: "Voorgerechten" }
    Text { x: 100; y: 60; width: 80; wrapMode: Text.Wrap; text: "Voor-\ngerech-\nten" }
    Text { x: 200; y: 60; width: 40; height: 20; wrapMode: Text.WordWrap; fontSizeMode: Text.HorizontalFit
           minimumPixelSize: 4; text: "Voorgerechten" }
    Rectangle { objectName: "below"; y: 280; width: 50; height: 40 }
    Rectangle { objectName: "hidden"; y: 500; width: 50; height: 40; visible: false }
    Flickable {
        y: 100; width: 200; height: 100; contentHeight: 600
        Rectangle { y: 500; width: 50; height: 40 }
    }
    Item {
        y: 200; width: 100; height: 50; clip: true
        Rectangle { x: 380; width: 50; height: 40 }
    }
})")) << screen.errors().toStdString();
    const QList<venquil::testing::ScreenFitFinding> findings =
        venquil::testing::screenFitFindings(screen.view());
    QStringList found;
    for (const venquil::testing::ScreenFitFinding& finding : findings)
        found << finding.where.section(QLatin1Char(' '), -1);
    EXPECT_EQ(found, (QStringList{"cut", "broken", "below"}))
        << venquil::testing::describeScreenFitFindings(findings).toStdString();
    EXPECT_EQ(findings.value(0).kind, venquil::testing::ScreenFitFinding::Kind::cutOffText);
    EXPECT_EQ(findings.value(1).kind, venquil::testing::ScreenFitFinding::Kind::brokenWord);
    EXPECT_EQ(findings.value(2).kind, venquil::testing::ScreenFitFinding::Kind::outsideWindow);
}

TEST_F(ScreenFit, TheOverlapCheckFindsButtonsAndLabelsOverOneAnother) {
    QmlScreenHarness screen(QSize(400, 300));
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import QtQuick.Controls.Basic
Item {
    objectName: "root"
    Button { objectName: "a"; width: 100; height: 40; text: "A" }
    Button { objectName: "b"; x: 80; width: 100; height: 40; text: "B" }
    Text { objectName: "label"; y: 60; width: 300; text: "Kop" }
    Button { objectName: "c"; x: 200; y: 55; width: 100; height: 30; text: "C" }
    Button { objectName: "d"; y: 100; width: 100; height: 40; text: "Met eigen tekst" }
    Item {
        y: 150; width: 100; height: 40; clip: true
        Button { objectName: "e"; width: 100; height: 40; text: "E" }
        Button { objectName: "f"; y: 45; width: 100; height: 40; text: "F" }
    }
    Button { objectName: "g"; y: 195; width: 100; height: 40; text: "G" }
})")) << screen.errors().toStdString();
    const QList<venquil::testing::ScreenFitFinding> findings =
        venquil::testing::screenFitOverlaps(screen.find(QStringLiteral("root")), QRectF(0, 0, 400, 300));
    QStringList pairs;
    for (const venquil::testing::ScreenFitFinding& finding : findings) {
        EXPECT_EQ(finding.kind, venquil::testing::ScreenFitFinding::Kind::overlapping);
        pairs << finding.text;
    }
    // A and B overlap; the label's painted text stays left of C; the clipped F is out of view, so only where
    // G meets F's clipped part would count, which is none.
    EXPECT_EQ(pairs, QStringList{QStringLiteral("A / B")})
        << venquil::testing::describeScreenFitFindings(findings).toStdString();
}

TEST_F(ScreenFit, TheEdgeCheckFindsContentCutOffWhereNoScrollBarShows) {
    QmlScreenHarness screen(QSize(600, 400));
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import QtQuick.Controls.Basic
Item {
    Flickable {
        objectName: "noBar"; width: 100; height: 100; contentHeight: 300; clip: true
        Text { y: 150; text: "Verborgen" }
    }
    Flickable {
        objectName: "withBar"; x: 120; width: 100; height: 100; contentHeight: 300; clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        Text { y: 90; text: "Half" }
        Text { y: 150; text: "Verderop" }
    }
    Flickable {
        objectName: "idleBar"; x: 480; y: 100; width: 100; height: 100; contentHeight: 300; clip: true
        ScrollBar.vertical: ScrollBar {}
        Text { y: 150; text: "Onzichtbaar" }
    }
    Flickable {
        objectName: "byDesign"; x: 240; width: 100; height: 100; contentHeight: 300; clip: true
        property bool scrollsWithoutBar: true
        Button { y: 150; text: "Onder" }
    }
    Flickable {
        objectName: "sideways"; x: 360; width: 100; height: 50; contentWidth: 300; clip: true
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOn }
        Text { x: 80; text: "Afgesneden" }
        Text { x: 200; text: "Verder" }
    }
    Item {
        objectName: "box"; y: 200; width: 100; height: 40; clip: true
        Button { y: 30; height: 40; text: "Knop" }
    }
    Flickable {
        objectName: "fits"; y: 300; width: 100; height: 100; contentHeight: 100; clip: true
        Text { text: "Past" }
    }
    Item {
        objectName: "between"; x: 120.4; y: 300; width: 100; height: 40; clip: true
        Button { width: parent.width; height: 40; text: "Rand" }
    }
    Item {
        objectName: "onPixels"; x: 240; y: 300; width: 100; height: 40; clip: true
        Button { width: parent.width; height: 40; text: "Heel" }
    }
})")) << screen.errors().toStdString();
    const QList<venquil::testing::ScreenFitFinding> findings =
        venquil::testing::screenFitFindings(screen.view());
    QStringList found;
    for (const venquil::testing::ScreenFitFinding& finding : findings) {
        EXPECT_EQ(finding.kind, venquil::testing::ScreenFitFinding::Kind::cutAtEdge);
        found << finding.where.section(QLatin1Char(' '), -1);
    }
    // A list with a bar may cut a row at its bottom and hide more below, as may a strip that scrolls without
    // one by design; a label cut at the side is cut with or without a bar, and a bar that only shows while
    // one scrolls tells nothing. A clip between pixels cuts the border of the button on its edge.
    EXPECT_EQ(found, (QStringList{"noBar", "idleBar", "sideways", "box", "between"}))
        << venquil::testing::describeScreenFitFindings(findings).toStdString();
}

TEST_F(ScreenFitSalesPage, TheSalesPageItsBillAndItsDrawer) {
    for (const QSize size : kSizes) {
        Shop shop;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        // A bill with the long-named products.
        for (int i = 0; i < 2; ++i)
            QCoro::waitFor(shop.reg.controller().addProduct(shop.state().products()[i]));
        ASSERT_TRUE(shop.reg.waitUntil([&] { return !shop.state().isBusy(); }));
        expectFits(screen, QStringLiteral("sales"));

        // The menu button's tooltip (shown as when the pointer rests on the button) hangs under the bar and
        // leaves the bar readable.
        QObject* tip = screen.findObject(QStringLiteral("topbar-menu-button-tooltip"));
        ASSERT_TRUE(tip);
        tip->setProperty("visible", true);
        ASSERT_TRUE(screen.waitFor([&] { return tip->property("opened").toBool(); }));
        const QQuickItem* bar = screen.find(QStringLiteral("pos-top-bar"));
        const auto* tipItem = tip->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(bar && tipItem);
        EXPECT_GE(tipItem->mapToScene(QPointF(0, 0)).y(), bar->mapToScene(QPointF(0, bar->height())).y());
        expectFits(screen, QStringLiteral("sales_menu_tooltip"));
        tip->setProperty("visible", false);

        // "Kies gebruiker" with more users than its grid shows at once.
        ASSERT_TRUE(screen.click(size.width() < 700 ? QStringLiteral("topbar-user-button-compact")
                                                    : QStringLiteral("topbar-user-chip")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("user-menu-user-pick")); }));
        ASSERT_TRUE(screen.click(QStringLiteral("user-menu-user-pick")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("user-menu-tile-user-team-1")); }));
        screen.waitFor([&] { return false; }, 300);
        expectFits(screen, QStringLiteral("user_pick"));
        shop.page->setUserMenuOpen(false);
        ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("user-menu-overlay")); }));

        ASSERT_TRUE(screen.click(QStringLiteral("topbar-menu-button")));
        ASSERT_TRUE(screen.waitFor([&] { return shop.page->drawerOpen(); }));
        screen.waitFor([&] { return false; }, 400);
        expectFits(screen, QStringLiteral("drawer"));
    }
}

// Fits the window (expectFits) and, below the item, no button or label lies over another.
void expectFitsWithoutOverlaps(QmlScreenHarness& screen, const QString& what, const QString& within) {
    expectFits(screen, what);
    ASSERT_TRUE(screen.find(within)) << within.toStdString();
    // A list still laying out its rows on a busy machine overlaps for a moment; a real overlap stays.
    QList<venquil::testing::ScreenFitFinding> overlaps;
    screen.waitFor(
        [&] {
            overlaps = venquil::testing::screenFitOverlaps(
                screen.find(within), QRectF(QPointF(0, 0), QSizeF(screen.view().size())));
            return overlaps.isEmpty();
        },
        3000);
    EXPECT_TRUE(overlaps.isEmpty()) << what.toStdString() << " "
                                    << sizeName(screen.view().size()).toStdString() << ":\n"
                                    << venquil::testing::describeScreenFitFindings(overlaps).toStdString();
}

// Every tile of the actions sheet lies wholly inside the sheet's scrolling view or wholly outside it.
void expectNoTileCutBySheet(QmlScreenHarness& screen) {
    QQuickItem* view = screen.find(QStringLiteral("pos-actions-scroll"));
    ASSERT_NE(view, nullptr);
    int whole = 0;
    QStringList names;
    namesWithPrefix(view, QStringLiteral("pos-actions-"), names);
    for (const QString& name : names) {
        if (name.startsWith(QStringLiteral("pos-actions-groep-")) ||
            name == QStringLiteral("pos-actions-scroll"))
            continue;
        QQuickItem* tile = screen.find(name);
        const QRectF shown = tile->mapRectToItem(view, QRectF(0, 0, tile->width(), tile->height()));
        const bool inside = shown.top() >= -0.5 && shown.bottom() <= view->height() + 0.5;
        const bool outside = shown.top() >= view->height() - 0.5 || shown.bottom() <= 0.5;
        EXPECT_TRUE(inside || outside)
            << name.toStdString() << " " << sizeName(screen.view().size()).toStdString() << ": "
            << shown.top() << ".." << shown.bottom() << " in a view of " << view->height();
        whole += inside ? 1 : 0;
    }
    EXPECT_GT(whole, 0);
}

TEST_F(ScreenFitCheckout, TheCheckoutWithALongBillAndAnAmountTypedAndTheActionsSheet) {
    for (const QSize size : kSizes) {
        Shop shop;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        // A long bill: every product of the example shop, the long-named ones first.
        const QList<PosProductView> products = shop.state().products();
        for (qsizetype i = 0; i < std::min<qsizetype>(products.size(), 14); ++i)
            QCoro::waitFor(shop.reg.controller().addProduct(products[i]));
        ASSERT_TRUE(shop.reg.waitUntil([&] { return !shop.state().isBusy(); }));
        expectFits(screen, QStringLiteral("sales_long_bill"));

        shop.page->_guardedOpenCheckout();
        ASSERT_TRUE(
            shop.reg.waitUntil([&] { return shop.state().isCheckoutOpen() && !shop.state().isBusy(); }));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-key-1")); }));
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("checkout-modal"), "opacity", 1.0));
        expectFitsWithoutOverlaps(screen, QStringLiteral("checkout"), QStringLiteral("checkout-frame"));

        // An amount typed: the extra line shows, the keypad stays clear of the methods.
        for (const char* key :
             {"checkout-key-9", "checkout-key-9", "checkout-key-0", "checkout-key-0", "checkout-key-0"})
            ASSERT_TRUE(screen.click(QString::fromLatin1(key)));
        ASSERT_TRUE(shop.reg.waitUntil([&] {
            return shop.state().checkoutAmountInput() == QStringLiteral("99000");
        })) << shop.state().checkoutAmountInput().toStdString()
            << (screen.saveScreenshot(QStringLiteral("fit_checkout_typing_") + sizeName(size)), "");
        expectFitsWithoutOverlaps(screen, QStringLiteral("checkout_amount"),
                                  QStringLiteral("checkout-frame"));
        shop.page->_onCheckoutCloseButton();
        ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-modal")); }));

        // The actions sheet over the long bill, its orders tile counting the web orders.
        ASSERT_TRUE(shop.waitForWebOrders(screen));
        shop.page->setActionsPanelOpen(true);
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-actions-panel")); }));
        screen.waitFor([&] { return false; }, 400);
        expectFitsWithoutOverlaps(screen, QStringLiteral("actions"), QStringLiteral("pos-actions-panel"));
        // The sheet ends below a whole row of tiles: a tile is in its view whole or not at all.
        expectNoTileCutBySheet(screen);
        // Scrolled to its orders tile: its label whole.
        ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("pos-actions-web-orders")));
        screen.waitFor([&] { return false; }, 300);
        EXPECT_TRUE(venquil::testing::isFullyInView(screen.find(QStringLiteral("pos-actions-web-orders")),
                                                    QRectF(QPointF(0, 0), QSizeF(screen.view().size()))));
        expectFitsWithoutOverlaps(screen, QStringLiteral("actions_orders"),
                                  QStringLiteral("pos-actions-panel"));
        shop.page->setActionsPanelOpen(false);
    }
}

TEST_F(ScreenFitCheckout, AnOverpaidSmallBillKeepsItsAmountsWithinReach) {
    for (const QSize size : kSizes) {
        Shop shop;
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        // A bill of € 3,00, paid with 11,00 typed: the overpayment choice opens under the amounts.
        const QList<PosProductView> products = shop.state().products();
        const auto koffie = std::find_if(products.begin(), products.end(),
                                         [](const PosProductView& p) { return p.priceCents == 300; });
        ASSERT_NE(koffie, products.end());
        QCoro::waitFor(shop.reg.controller().addProduct(*koffie));
        shop.page->_guardedOpenCheckout();
        ASSERT_TRUE(
            shop.reg.waitUntil([&] { return shop.state().isCheckoutOpen() && !shop.state().isBusy(); }));
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("checkout-modal"), "opacity", 1.0));
        expectFitsWithoutOverlaps(screen, QStringLiteral("checkout_small"), QStringLiteral("checkout-frame"));
        for (const char* key : {"checkout-key-1", "checkout-key-1", "checkout-key-0", "checkout-key-0"})
            ASSERT_TRUE(screen.click(QString::fromLatin1(key)));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-extra-label")); }));
        screen.waitFor([&] { return false; }, 300);
        expectFitsWithoutOverlaps(screen, QStringLiteral("checkout_overpaid"),
                                  QStringLiteral("checkout-frame"));
        // The amounts to pay, typed and left are in view as the panel stands.
        const QRectF window(QPointF(0, 0), QSizeF(size));
        for (const char* key :
             {"checkout-remaining-label", "checkout-amount-display", "checkout-change-label"})
            EXPECT_TRUE(venquil::testing::isFullyInView(screen.find(QString::fromLatin1(key)), window))
                << key << " " << sizeName(size).toStdString();
    }
}

TEST_F(ScreenFitSalesPage, TheSalesPageWithNobodySignedIn) {
    for (const QSize size : kSizes) {
        Shop shop(false);
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-top-bar"));
        screen.waitFor([&] { return false; }, 300);
        expectFits(screen, QStringLiteral("signed_out"));
    }
}

TEST_F(ScreenFitBackOffice, EveryBackOfficePageAndTab) {
    const QStringList targets{QStringLiteral("rapportage"),
                              QStringLiteral("kassaAfsluiting"),
                              QStringLiteral("kasBeheer"),
                              QStringLiteral("gebruikers"),
                              QStringLiteral("klanten"),
                              QStringLiteral("facturen"),
                              QStringLiteral("artikelen"),
                              QStringLiteral("opties"),
                              QStringLiteral("instellingen"),
                              QStringLiteral("ondersteuning"),
                              QStringLiteral("printersEnApparaten")};
    for (const QSize size : kSizes) {
        Shop shop;
        // A sale of every product, so that the reports have a row for each of the five revenue groups.
        PosShellController& c = shop.reg.controller();
        for (const PosProductView& product : shop.state().products())
            QCoro::waitFor(c.addProduct(product));
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        QCoro::waitFor(c.finishCheckoutResult());
        ASSERT_TRUE(shop.reg.waitUntil([&] { return !shop.state().isBusy(); }));
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        for (const QString& target : targets) {
            shop.page->_handleDrawerNavigation(target);
            ASSERT_TRUE(screen.waitFor([&] { return shop.page->navigationTargetName() == target; }))
                << target.toStdString();
            screen.waitFor([&] { return false; }, 300);
            expectFitsWithoutOverlaps(screen, target, QStringLiteral("pos-backoffice-page"));
            const QStringList tabs = namesWithPrefix(screen, QStringLiteral("admin-tab-"));
            for (const QString& tab : tabs) {
                if (!screen.find(tab))
                    continue;
                screen.swipeIntoView(tab);
                if (!screen.click(tab))
                    continue;
                screen.waitFor([&] { return false; }, 300);
                expectFitsWithoutOverlaps(screen, target + QLatin1Char('_') + tab.mid(10),
                                          QStringLiteral("pos-backoffice-page"));
            }
        }
    }
}

TEST_F(ScreenFitSalesPage, TheReturnSheetItsSearchAndItsLines) {
    for (const QSize size : kSizes) {
        Shop shop;
        PosShellController& c = shop.reg.controller();
        // A receipt of five lines: longer than the sheet shows at 720 high.
        for (int i = 0; i < 5; ++i)
            QCoro::waitFor(c.addProduct(shop.state().products()[i]));
        const QString orderId = shop.state().activeOrderId().value_or(QString());
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        QCoro::waitFor(c.finishCheckoutResult());
        ASSERT_TRUE(shop.reg.waitUntil([&] { return !shop.state().isBusy(); }));
        const SaleEntry sale =
            shop.reg.db.run([orderId](AppDatabase& d) { return SalesRepository(d).findByOrderId(orderId); })
                .value_or(SaleEntry{});
        const QString number = BonnummerVanVerkoop::bonnummer(sale).value_or(QString());
        ASSERT_FALSE(number.isEmpty());

        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        shop.page->_openLinkedRetourModal();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("retour-bonnummer")); }));
        expectFits(screen, QStringLiteral("return_search"));
        for (const QChar key : number)
            ASSERT_TRUE(screen.click(QStringLiteral("onscreen-key-") + key));
        ASSERT_TRUE(screen.click(QStringLiteral("retour-zoeken")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("retour-bevestigen")); }));
        expectFits(screen, QStringLiteral("return_lines"));
        // The confirmation is in view without scrolling, however long the receipt.
        EXPECT_TRUE(venquil::testing::isFullyInView(screen.find(QStringLiteral("retour-bevestigen")),
                                                    QRectF(QPointF(0, 0), QSizeF(size))));
    }
}

TEST_F(ScreenFitCheckout, TheCloseoutAndItsCashCountStayStillWhileOneTypes) {
    for (const QSize size : kSizes) {
        Shop shop;
        shop.reg.db.run([tenant = shop.reg.tenant](AppDatabase& d) {
            CashDrawerLedgerRepository(d).startCashDrawerSession(
                QStringLiteral("open-1"), tenant, venquil::testing::kSalesLocation,
                QStringLiteral("device-1"), QDateTime::currentDateTime().addSecs(-60), 10000);
        });
        SystemLocationSettingsPatch patch = shop.reg.session->settings().localSystemSettings();
        patch.kasbeheerModus = VenquilKasbeheerModus::verplicht;
        shop.reg.session->settings().setLocalSystemSettings(patch);
        QmlScreenHarness screen(size);
        ASSERT_TRUE(shop.load(screen)) << screen.errors().toStdString();
        ASSERT_TRUE(shop.waitUntilShown(screen, "pos-sales-layout"));
        shop.page->_handleDrawerNavigation(QStringLiteral("kassaAfsluiting"));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("closeout-figures")); }, 10000));
        expectFits(screen, QStringLiteral("closeout"));

        ASSERT_TRUE(screen.click(QStringLiteral("closeout-z-button")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("closeout-z-expected")); }));
        expectFits(screen, QStringLiteral("cash_count"));
        const QVariant dialogAt = screen.property(QStringLiteral("closeout-cash-count-dialog"), "y");

        // "10,00" typed key by key on the amount keypad (it has no comma: the last two digits are the cents):
        // every key lands where it was when the dialog opened.
        ASSERT_TRUE(screen.click(QStringLiteral("closeout-z-counted")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("price-input-dialog")); }));
        expectFits(screen, QStringLiteral("cash_count_keypad"));
        const QQuickItem* keypad = screen.find(QStringLiteral("price-input-dialog"));
        ASSERT_TRUE(keypad);
        const QPointF keypadAt = keypad->mapToScene(QPointF(0, 0));
        for (const QChar key : QStringLiteral("1000")) {
            ASSERT_TRUE(screen.click(QStringLiteral("price-input-") + key)) << QString(key).toStdString();
            EXPECT_EQ(keypad->mapToScene(QPointF(0, 0)), keypadAt) << "after " << QString(key).toStdString();
        }
        expectFits(screen, QStringLiteral("cash_count_keypad_typed"));
        ASSERT_TRUE(screen.click(QStringLiteral("price-input-confirm")));
        ASSERT_TRUE(screen.waitFor(
            [&] { return screen.findObject(QStringLiteral("price-input-dialog")) == nullptr; }));
        EXPECT_EQ(screen.property(QStringLiteral("closeout-z-counted-value"), "text").toString(),
                  QStringLiteral("€ 10,00"));
        // The difference line appeared under the fields; the dialog stayed where it opened.
        EXPECT_TRUE(screen.isShown(QStringLiteral("closeout-z-variance")));
        EXPECT_EQ(screen.property(QStringLiteral("closeout-cash-count-dialog"), "y"), dialogAt);
        expectFits(screen, QStringLiteral("cash_count_typed"));
    }
}

TEST_F(ScreenFit, TheKitchenDisplayAndItsSettingsSheet) {
    using namespace venquil::kds_page_rig;
    for (const QSize size : kSizes) {
        KdsDevice device;
        VenquilSettingsProviders& settings = device.session->settings();
        settings.setLocalDeviceSettings(settings.localDeviceSettings().copyWith(QStringLiteral("kds")));
        QmlScreenHarness screen(size);
        ASSERT_TRUE(loadKdsPage(screen, device)) << screen.errors().toStdString();
        const auto page = [&] { return kdsPageState(screen); };
        ASSERT_TRUE(
            screen.waitFor([&] { return page() && (page()->isReady() || page()->startError()); }, 10000));
        expectFits(screen, QStringLiteral("kds"));
        ASSERT_TRUE(screen.click(QStringLiteral("kds-settings-button")));
        ASSERT_TRUE(screen.waitFor(
            [&] { return screen.isShown(QStringLiteral("kds-settings-sheet")) && !page()->sheetBusy(); }));
        // The sheet from top to bottom: a main screen, one fed by a TouchPoint till and an extra screen
        // (the rows of address and port fields).
        const auto scrollThrough = [&](const QString& what) {
            QQuickItem* flick = screen.find(QStringLiteral("kds-settings-scroll"));
            ASSERT_TRUE(flick);
            flick->setProperty("contentY", 0);
            expectFits(screen, what);
            const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            for (double y = flick->height() / 2; y < most + flick->height() / 2; y += flick->height() / 2) {
                flick->setProperty("contentY", std::min(y, most));
                expectFits(screen, what + QStringLiteral("_at_%1").arg(int(std::min(y, most))));
            }
        };
        scrollThrough(QStringLiteral("kds_settings"));
        page()->settingsSheet().setPosSystem(QStringLiteral("icrtouch"));
        scrollThrough(QStringLiteral("kds_settings_touchpoint"));
        page()->settingsSheet().setRole(QStringLiteral("client"));
        scrollThrough(QStringLiteral("kds_settings_extra_screen"));
        QTest::qWait(300);
    }
}

} // namespace screen_fit_screen_test
