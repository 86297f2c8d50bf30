// The back office inside the real sales page of the example shop (real register database): each target
// shows its page; the screen layout page opens article management
// by its target and follows the product screen category mode; snack messages reach the page's notice; the
// replica notice shows above a wrapped body on an extra register and goes when the role changes, without a
// restart.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/sales_page_fixture.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>

namespace backoffice_page_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Gives each test a signed-in register and the sales page state on top of it, without any QML.
// Tests that need a screen load their own, and that screen is a local of the test body, so it goes
// before the page state it shows.
class BackofficePageScreenTest : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so the bodies may use `reg` and `page`
    // without a null check. The register is signed in and initialized before the page state is
    // built on its session.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        reg->initialize();
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    // The key has to equal the `required property` name in the inline QML, or loading fails. The
    // QML receives a bare pointer; the fixture keeps ownership.
    QVariantMap pageProperty() { return {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}; }

    VenquilBackofficeContext& context() {
        return *qobject_cast<VenquilBackofficeContext*>(page->backofficeObject());
    }

    // Replaces the network settings while the page is live, which is how a test changes the role
    // without rebuilding anything.
    void setRole(VenquilDeviceRole role) {
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("device-1");
        settings.role = role;
        reg->deps->networkProviders->setSettings(settings);
    }

    // Declared before `page` so that it is destroyed after it: the page state refers to this
    // register's session.
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

// Checks the table from target to file first, then the same navigation on a loaded screen, and
// finally that a settings change moves the page that is already open.
TEST_F(BackofficePageScreenTest, PageTableChoosesThePageOfTheTarget) {
    EXPECT_EQ(venquilBackofficePageFile(VenquilNavigationTarget::schermIndeling),
              QStringLiteral("ScreenLayoutPage.qml"));
    EXPECT_EQ(venquilBackofficePageFile(VenquilNavigationTarget::opties), QStringLiteral("OptionsPage.qml"));
    // Support has no entry in this table, yet its page does appear on screen further down, so a
    // missing entry does not mean an unreachable target.
    EXPECT_EQ(venquilBackofficePageFile(VenquilNavigationTarget::ondersteuning), std::nullopt);
    EXPECT_EQ(context().pageUrl(QStringLiteral("schermIndeling")),
              QUrl(QStringLiteral("qrc:/qt/qml/Venquil/Backoffice/ScreenLayoutPage.qml")));
    // A name that matches no target gives an empty address instead of some default page.
    EXPECT_TRUE(context().pageUrl(QStringLiteral("geen-doel")).isEmpty());

    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
    VenquilAppDrawer { page: thePage; anchors.fill: parent }
})",
                                  pageProperty()))
        << screen.errors().toStdString();

    // "Ondersteuning" shows the support page.
    page->_handleDrawerNavigation(QStringLiteral("ondersteuning"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("support-page")); }));

    // "Indeling" (a sub-page of the article management, reached from the rail) opens the screen layout page,
    // on the groups tab for revenue groups.
    page->_handleDrawerNavigation(QStringLiteral("schermIndeling"));
    EXPECT_EQ(page->navigationTarget(), VenquilNavigationTarget::schermIndeling);
    // Navigation changes the target at once, as the check above shows, but the QML follows through
    // the event loop, so what is on screen has to be waited for.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("screen-layout-page")); }));
    EXPECT_EQ(screen.property(QStringLiteral("screen-layout-page"), "initialTab").toString(),
              QStringLiteral("groepen"));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("article-management-page-title")); }));
    // `initialTab` is only what the page was asked to open; this confirms that the controller
    // really took the tab over.
    ASSERT_TRUE(screen.waitFor([&] {
        return reg->session->articleManagementController().state().activeTab == ArticleManagementTab::groepen;
    }));
    screen.saveScreenshot(QStringLiteral("backoffice-screen-layout"));

    // The current settings are read, changed in one field and written back, so the other local
    // settings keep their values.
    SystemLocationSettingsPatch location = reg->session->settings().localSystemSettings();
    location.posProductScreenCategoryMode = VenquilPosProductScreenCategoryMode::manualGridLayout;
    reg->session->settings().setLocalSystemSettings(location);
    // There is no new navigation here: the page that is already open has to pick up the category
    // mode itself, going from `groepen` to `schermkoppeling`.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("screen-layout-page"), "initialTab",
                                       QStringLiteral("schermkoppeling")));
    // The page switches to the screen links tab on the next frame.
    ASSERT_TRUE(screen.waitFor([&] {
        return reg->session->articleManagementController().state().activeTab ==
               ArticleManagementTab::schermkoppeling;
    }));
}

// Needs no QML, because the notice is read directly from the page state. The first call leaves out
// the kind and must give `default`; the second passes `error` and must replace the earlier notice.
TEST_F(BackofficePageScreenTest, SnackMessagesUseThePageNotice) {
    context().showSnack(QStringLiteral("Gebruiker opgeslagen."), 2000);
    ASSERT_TRUE(page->lastNotice().has_value());
    EXPECT_EQ(page->lastNotice()->text, QStringLiteral("Gebruiker opgeslagen."));
    EXPECT_EQ(page->lastNotice()->durationMs, 2000);
    EXPECT_EQ(page->lastNotice()->kind, QStringLiteral("default"));
    context().showSnack(QStringLiteral("Opslaan mislukt"), 4000, QStringLiteral("error"));
    EXPECT_EQ(page->lastNotice()->kind, QStringLiteral("error"));
}

// Takes one loaded screen through no settings, satellite and hub. The body must shrink for the
// banner and get its full height back afterwards.
TEST_F(BackofficePageScreenTest, ReplicaNoticeFollowsTheRoleLive) {
    QmlScreenHarness screen(QSize(900, 600));
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
import Venquil.Backoffice
Item {
    required property PosShellPageState thePage
    MasterdataReplicaBanner {
        anchors.fill: parent
        context: thePage.backoffice
        Rectangle { objectName: "wrapped-body"; anchors.fill: parent; color: "white" }
    }
})",
                                  pageProperty()))
        << screen.errors().toStdString();
    // No LAN settings count as the main register.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("wrapped-body")); }));
    // Checked only after the body is visible; before that, a missing banner would prove nothing.
    EXPECT_FALSE(screen.isShown(QStringLiteral("masterdata-replica-banner")));
    // The harness window is 600 high, so a body of 600 shows that the hidden banner takes up no
    // space.
    EXPECT_DOUBLE_EQ(screen.find(QStringLiteral("wrapped-body"))->height(), 600);

    setRole(VenquilDeviceRole::satellite);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("masterdata-replica-banner")); }));
    // Compared with the text of the read-only error itself, so the banner and that error cannot
    // drift apart in wording.
    EXPECT_EQ(screen.property(QStringLiteral("masterdata-replica-banner-text"), "text").toString(),
              MasterdataReadOnlyError::fixedMessage());
    QQuickItem* banner = screen.find(QStringLiteral("masterdata-replica-banner"));
    QQuickItem* body = screen.find(QStringLiteral("wrapped-body"));
    // The body must start exactly where the banner ends and fill the rest: a banner of 50 would
    // put it at y 50 with a height of 550. The banner's real height is read, not fixed, so its
    // text may wrap.
    EXPECT_DOUBLE_EQ(body->mapToScene(QPointF(0, 0)).y(), banner->height());
    EXPECT_DOUBLE_EQ(body->height(), 600 - banner->height());
    screen.saveScreenshot(QStringLiteral("backoffice-replica-banner"));

    // Moves to an explicit hub role instead of back to absent settings, so both states without a
    // banner are covered.
    setRole(VenquilDeviceRole::hub);
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("masterdata-replica-banner")); }));
    EXPECT_DOUBLE_EQ(screen.find(QStringLiteral("wrapped-body"))->height(), 600);
}

} // namespace backoffice_page_screen_test
