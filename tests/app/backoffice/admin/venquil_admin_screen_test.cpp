// The back-office building blocks on screen: a page of tabs, toolbar and list table in its wide and narrow
// layouts, a tap on the selected tab, the search field that keeps what is typed, rows with and without a
// tap action, and the narrow master-detail that builds its detail only when shown.

#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace venquil_admin_screen_test {

using venquil::testing::QmlScreenHarness;

constexpr const char* kScaffoldPage = R"(import QtQuick
import Venquil.Backoffice
Item {
    id: host
    property string tab: "lijst"
    property int tabTaps: 0
    property var edits: []
    property string query: ""
    property string filter: "actief"
    property int primaries: 0
    property int rowTaps: 0
    VenquilAdminPage {
        anchors.fill: parent
        title: "Artikelen"
        titleKey: "demo-page-title"
        tabs: Component {
            VenquilAdminTabs {
                items: [{value: "lijst", label: "Lijst", id: "lijst", icon: "\u2261"},
                        {value: "groepen", label: "Groepen", id: "groepen", icon: "\u25A6"}]
                selected: host.tab
                onTabSelected: (value) => { host.tab = value; host.tabTaps += 1 }
            }
        }
        toolbar: Component {
            VenquilAdminToolbar {
                primaryLabel: "Nieuw artikel"
                searchQuery: host.query
                activeFilter: host.filter
                onPrimary: host.primaries += 1
                onSearchChanged: (text) => { host.edits = host.edits.concat([text]); host.query = text }
                onActiveFilterChosen: (value) => host.filter = value
            }
        }
        body: Component {
            VenquilAdminTable {
                columns: [{label: "Code", flex: 1}, {label: "Naam", flex: 3}, {label: "Prijs", flex: 3},
                          {label: "Actief", flex: 1}]
                rows: [{id: "k1", cells: ["K1", "Koffie", "2,50", "Ja"], onTap: () => host.rowTaps += 1},
                       {id: "t2", cells: ["T2", "", "-", "Nee"], inactive: true}]
            }
        }
    }
})";

TEST(VenquilAdminScreen, WidePageTabsToolbarAndTable) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "screen tests need a QGuiApplication";
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(screen.loadInline(kScaffoldPage)) << screen.errors().toStdString();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("admin-page-wide")); }));
    EXPECT_EQ(screen.property(QStringLiteral("demo-page-title"), "text").toString(),
              QStringLiteral("Artikelen"));
    // Tabs in the rail are rows of the full rail width.
    EXPECT_LT(screen.find(QStringLiteral("admin-tab-lijst"))->width(), 220);
    EXPECT_NE(screen.find(QStringLiteral("admin-tab-lijst"))->width(), 148);
    // 1280 - 220 - 32 = 1028 for the table: four columns make a table with a heading band.
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-table-heading")));
    screen.saveScreenshot(QStringLiteral("backoffice-scaffold-wide"));

    QQuickItem* root = screen.root();
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-lijst")));
    EXPECT_EQ(root->property("tabTaps").toInt(), 1);
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-groepen")));
    EXPECT_EQ(root->property("tab").toString(), QStringLiteral("groepen"));

    // Typing "kof": every text reaches the page, whose echo leaves the field and its cursor alone.
    ASSERT_TRUE(screen.typeText(QStringLiteral("admin-toolbar-search-field"), QStringLiteral("kof")));
    EXPECT_EQ(root->property("edits").toStringList(),
              (QStringList{QStringLiteral("k"), QStringLiteral("ko"), QStringLiteral("kof")}));
    QQuickItem* field = screen.find(QStringLiteral("admin-toolbar-search-field"));
    field->setProperty("cursorPosition", 1);
    root->setProperty("query", QStringLiteral("kof"));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 1);
    // A query of the page's own replaces the text, the cursor at its end.
    root->setProperty("query", QStringLiteral("thee"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("thee"));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 4);

    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-active-filter-beide")));
    EXPECT_EQ(root->property("filter").toString(), QStringLiteral("beide"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-toolbar-primary-button")));
    EXPECT_EQ(root->property("primaries").toInt(), 1);

    ASSERT_TRUE(screen.click(QStringLiteral("admin-table-row-k1")));
    EXPECT_EQ(root->property("rowTaps").toInt(), 1);
    // A row without a tap action does not react.
    EXPECT_FALSE(screen.click(QStringLiteral("admin-table-row-t2")));
    EXPECT_EQ(root->property("rowTaps").toInt(), 1);
}

TEST(VenquilAdminScreen, NarrowPageStacksAndShowsCards) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "screen tests need a QGuiApplication";
    // 360 wide: 328 for the table, under 4 × 90, so cards; tabs and toolbar stacked.
    QmlScreenHarness screen(QSize(360, 720));
    ASSERT_TRUE(screen.loadInline(kScaffoldPage)) << screen.errors().toStdString();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("admin-page-narrow")); }));
    EXPECT_DOUBLE_EQ(screen.find(QStringLiteral("admin-tab-lijst"))->width(), 148);
    EXPECT_DOUBLE_EQ(screen.find(QStringLiteral("admin-toolbar-primary-button"))->width(), 328);
    EXPECT_FALSE(screen.isShown(QStringLiteral("admin-table-heading")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-table-row-t2")));
    screen.saveScreenshot(QStringLiteral("backoffice-scaffold-narrow"));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-table-row-k1")));
    EXPECT_EQ(screen.root()->property("rowTaps").toInt(), 1);
}

TEST(VenquilAdminScreen, NarrowMasterDetailBuildsTheDetailOnlyWhenShown) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "screen tests need a QGuiApplication";
    const QByteArray source = R"(import QtQuick
import Venquil.Backoffice
Item {
    id: host
    property bool detail: false
    property int backs: 0
    VenquilAdminMasterDetail {
        anchors.fill: parent
        masterWidth: 280
        showDetail: host.detail
        backLabel: "Terug naar de gebruikers"
        backKey: "users-detail-terug"
        onBack: { host.backs += 1; host.detail = false }
        master: Component { Rectangle { objectName: "demo-master" } }
        detail: Component { Rectangle { objectName: "demo-detail" } }
    }
})";
    {
        QmlScreenHarness narrow(QSize(600, 600));
        ASSERT_TRUE(narrow.loadInline(source)) << narrow.errors().toStdString();
        EXPECT_TRUE(narrow.isShown(QStringLiteral("demo-master")));
        EXPECT_EQ(narrow.findObject(QStringLiteral("demo-detail")), nullptr);
        narrow.root()->setProperty("detail", true);
        ASSERT_TRUE(narrow.waitFor([&] { return narrow.isShown(QStringLiteral("demo-detail")); }));
        EXPECT_FALSE(narrow.isShown(QStringLiteral("demo-master")));
        ASSERT_TRUE(narrow.click(QStringLiteral("users-detail-terug")));
        EXPECT_EQ(narrow.root()->property("backs").toInt(), 1);
        ASSERT_TRUE(narrow.waitFor([&] { return narrow.isShown(QStringLiteral("demo-master")); }));
    }
    {
        // Exactly 700: both side by side, the master at its width; no back button.
        QmlScreenHarness wide(QSize(700, 600));
        ASSERT_TRUE(wide.loadInline(source)) << wide.errors().toStdString();
        ASSERT_TRUE(wide.waitFor([&] { return wide.isShown(QStringLiteral("demo-detail")); }));
        EXPECT_DOUBLE_EQ(wide.find(QStringLiteral("demo-master"))->width(), 280);
        EXPECT_DOUBLE_EQ(wide.find(QStringLiteral("demo-detail"))->width(), 700 - 281);
        EXPECT_FALSE(wide.isShown(QStringLiteral("users-detail-terug")));
    }
}

// Eight chips on a window of 480: the selected last one is scrolled into view, also when chosen later.
TEST(VenquilAdminScreen, NarrowTabsKeepTheSelectedChipInView) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "screen tests need a QGuiApplication";
    QmlScreenHarness screen(QSize(480, 400));
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Backoffice
Item {
    property string tab: "t8"
    VenquilAdminTabs {
        width: parent.width
        items: [1, 2, 3, 4, 5, 6, 7, 8].map(n => ({value: "t" + n, label: "Tab " + n, id: "t" + n}))
        selected: parent.tab
    }
})")) << screen.errors().toStdString();
    auto inView = [&](const char* name) {
        const QQuickItem* chip = screen.find(QString::fromLatin1(name));
        if (!chip)
            return false;
        const QRectF at = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
        return at.left() >= 0 && at.right() <= 480;
    };
    ASSERT_TRUE(screen.waitFor([&] { return inView("admin-tab-t8"); }));
    EXPECT_FALSE(inView("admin-tab-t1"));
    screen.root()->setProperty("tab", QStringLiteral("t1"));
    ASSERT_TRUE(screen.waitFor([&] { return inView("admin-tab-t1"); }));
    EXPECT_FALSE(inView("admin-tab-t8"));
    // The operator reaches the last chip again by swiping.
    ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("admin-tab-t8")));
    EXPECT_TRUE(inView("admin-tab-t8"));
}

} // namespace venquil_admin_screen_test
