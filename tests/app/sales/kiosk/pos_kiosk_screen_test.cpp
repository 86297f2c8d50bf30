/*
 * Drives the kiosk's QML in a window over a sales register and checks both what is displayed and
 * what the page state holds afterwards. KioskScreen prepares the device, the register and the page
 * in a fixed order; start() then loads the QML and waits until the session is quiet, so a test
 * must call it before touching the screen. The tests choose the idle times through the JSON they
 * pass, act by object name or by key press, and wait for the outcome because it arrives through
 * the event loop. Without a GUI they are skipped, and they end by checking that the QML reported
 * no errors.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/service_mode_rules.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "support/qml_screen_harness.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace pos_kiosk_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The property is required, so the scene cannot be created unless the loader gets a value under
// exactly the name thePage, as start() does.
const QByteArray kKioskPageSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                    "    required property PosShellPageState thePage\n"
                                    "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";
// The kiosk layer alone over a page-coloured background.
const QByteArray kKioskLayerSource =
    "import QtQuick\nimport Venquil.Theme\nimport Venquil.Sales\nRectangle {\n"
    "    required property PosShellPageState thePage\n"
    "    color: Theme.background\n"
    "    PosKioskLayer { page: thePage; anchors.fill: parent }\n}\n";

// A kiosk on which nobody is signed in, shown as the whole sales page (which signs the kiosk user in after
// its first frame) or as the kiosk layer alone (whose page is given its reactions here).
struct KioskScreen {
    // The screensaver settings arrive as JSON text, so a test can pick a period short enough to
    // wait for or one long enough never to interfere.
    explicit KioskScreen(const QString& screensaverJson, bool wholePage = false,
                         QSize size = QSize(1280, 800))
        : screen(size), _wholePage(wholePage) {
        // Device number and kiosk type are in place before reg.initialize(), so the register comes
        // up as a kiosk instead of turning into one while it runs.
        reg.db.run([](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, venquil::testing::kSalesLocation);
        });
        reg.session->settings().setLocalDeviceSettings(
            DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        page->_updateKioskScreensaverConfig(screensaverJson);
    }

    // Loads the screen and waits until the kiosk user is signed in and the session has settled.
    bool start() {
        if (!screen.loadInline(_wholePage ? kKioskPageSource : kKioskLayerSource,
                               {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            return false;
        if (!_wholePage)
            page->_registerReactions();
        // Counts an unbroken quiet stretch: whenever the controller is loading or the kiosk user
        // is not signed in, the 400 ms start again. Stopping at the first moment of being signed
        // in would let a test begin while a load that follows the sign-in is still changing the
        // state. The whole wait is limited to 10 seconds.
        QDeadlineTimer quiet(400);
        return screen.waitFor(
            [&] {
                if (reg.controller().state().isLoading() || !signedIn())
                    quiet.setRemainingTime(400);
                return quiet.hasExpired();
            },
            10000);
    }
    // Compares with the kiosk's own user id, so it also turns false when a staff member takes over
    // the session. The PIN tests rely on that.
    bool signedIn() const {
        return reg.session->settings().userContext().userId == QStringLiteral("kiosk-device-1");
    }
    // Reads the text from the QML item and not from the page, so a broken binding shows up as a
    // difference.
    QString text(const char* objectName) {
        return screen.property(QString::fromLatin1(objectName), "text").toString();
    }

    // Members are destroyed in reverse order: first the screen that shows the page, then the page,
    // then the register whose session the page uses. Moving them around would leave the QML with a
    // page that is gone.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    QmlScreenHarness screen;

private:
    bool _wholePage = false;
};

TEST(PosKioskScreen, TheScreensaverComesAfterTheIdlePeriodAndATouchDismissesIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // One idle second brings the screensaver within the wait below. The whole page is used here,
    // so the sign-in comes from the page itself.
    KioskScreen kiosk(QStringLiteral(R"({"inactivitySeconds":1})"), true);
    ASSERT_TRUE(kiosk.start()) << kiosk.screen.errors().toStdString();
    // The kiosk user signs in without anyone at the register, so the login gate must not be in the
    // way.
    EXPECT_FALSE(kiosk.screen.isShown(QStringLiteral("pos-login-gate")));

    ASSERT_TRUE(
        kiosk.screen.waitFor([&] { return kiosk.screen.isShown(QStringLiteral("kiosk-screensaver")); }));
    EXPECT_EQ(kiosk.text("kiosk-screensaver-hint"), QStringLiteral("Tik om te bestellen"));
    ASSERT_TRUE(kiosk.screen.click(QStringLiteral("kiosk-screensaver-tap")));
    EXPECT_TRUE(
        kiosk.screen.waitFor([&] { return !kiosk.screen.isShown(QStringLiteral("kiosk-screensaver")); }));
    // The touch must also start the idle period again, otherwise the screensaver would come only
    // once.
    EXPECT_TRUE(kiosk.page->kioskIdleTimerActive());
    EXPECT_TRUE(kiosk.screen.errors().isEmpty()) << kiosk.screen.errors().toStdString();
}

TEST(PosKioskScreen, APaidOrderShowsTheThankYouScreenWithItsNumber) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Both periods are much longer than the steps below need, so it is the button and not a timer
    // that ends the thank-you screen.
    KioskScreen kiosk(QStringLiteral(R"({"inactivitySeconds":120,"afterOrderSeconds":60})"));
    ASSERT_TRUE(kiosk.start()) << kiosk.screen.errors().toStdString();
    PosShellController& c = kiosk.reg.controller();
    // The checkout steps build on each other's state, so each one is awaited before the next
    // starts.
    QCoro::waitFor(c.addProduct(c.state().products().front()));
    QCoro::waitFor(c.openCheckout());
    QCoro::waitFor(c.startCheckoutPayment());
    QCoro::waitFor(c.finalizeCheckout());
    // Stops here if the sale was not finished; otherwise the wait for the thank-you screen would
    // run out without showing the cause.
    ASSERT_TRUE(c.state().lastReceiptSaleId());

    ASSERT_TRUE(kiosk.screen.waitFor(
        [&] { return kiosk.screen.isShown(QStringLiteral("kiosk-bedankt-bonnummer")); }));
    // Compared with the page's own text instead of a fixed number, so this checks the display and
    // not the numbering.
    EXPECT_EQ(kiosk.text("kiosk-bedankt-bonnummer"), kiosk.page->kioskBedanktBonnummerText());
    EXPECT_EQ(kiosk.text("kiosk-bedankt-titel"), QStringLiteral("Bedankt voor je bestelling!"));
    EXPECT_EQ(kiosk.text("kiosk-bedankt-doorgegeven"),
              QStringLiteral("Je bestelling is doorgegeven en wordt klaargemaakt."));
    EXPECT_DOUBLE_EQ(kiosk.screen.find(QStringLiteral("kiosk-bedankt-cirkel"))->width(),
                     220); // wide from 1200
    kiosk.screen.settle();
    kiosk.screen.saveScreenshot(QStringLiteral("kiosk_bedankt_1280x800"));

    ASSERT_TRUE(kiosk.screen.click(QStringLiteral("kiosk-bedankt-nieuwe-bestelling")));
    EXPECT_TRUE(
        kiosk.screen.waitFor([&] { return !kiosk.screen.isShown(QStringLiteral("kiosk-bedankt-overlay")); }));
    // The customer has to land on the ordering screen again, not on the screensaver.
    EXPECT_FALSE(kiosk.page->screensaverVisible());
    EXPECT_TRUE(kiosk.screen.errors().isEmpty()) << kiosk.screen.errors().toStdString();
}

TEST(PosKioskScreen, TheStaffPinOpensTheDrawer) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    KioskScreen kiosk(QStringLiteral(R"({"inactivitySeconds":120})"));
    ASSERT_TRUE(kiosk.start()) << kiosk.screen.errors().toStdString();

    kiosk.page->_showKioskAdminPinDialog();
    ASSERT_TRUE(kiosk.screen.waitFor([&] { return kiosk.screen.isShown(QStringLiteral("kiosk-pin-1")); }));
    EXPECT_EQ(kiosk.text("kiosk-pin-display"), QStringLiteral("Voer PIN in"));
    // Four presses of the same key have to appear as four dots; the digits themselves are never
    // displayed.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(kiosk.screen.click(QStringLiteral("kiosk-pin-1")));
    EXPECT_EQ(kiosk.text("kiosk-pin-display"), QStringLiteral("\u25CF\u25CF\u25CF\u25CF"));
    EXPECT_EQ(kiosk.text("kiosk-pin-open"), QStringLiteral("Openen"));
    kiosk.screen.settle();
    kiosk.screen.saveScreenshot(QStringLiteral("kiosk_staff_pin"));

    ASSERT_TRUE(kiosk.screen.click(QStringLiteral("kiosk-pin-open")));
    EXPECT_TRUE(kiosk.screen.waitFor([&] { return kiosk.page->drawerOpen(); }));
    EXPECT_FALSE(kiosk.screen.isShown(QStringLiteral("kiosk-pin-1")));
    // Opening the drawer ends the kiosk user's session, so the screensaver user is not left signed
    // in behind the staff member.
    EXPECT_FALSE(kiosk.signedIn());
    EXPECT_TRUE(kiosk.screen.errors().isEmpty()) << kiosk.screen.errors().toStdString();
}

// The staff PIN on a physical keyboard: Escape leaves the dialog, Enter opens with the typed digits.
TEST(PosKioskScreen, TheStaffPinTypedOnThePhysicalKeyboardOpensTheDrawer) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    KioskScreen kiosk(QStringLiteral(R"({"inactivitySeconds":120})"));
    ASSERT_TRUE(kiosk.start()) << kiosk.screen.errors().toStdString();
    QWindow* window = &kiosk.screen.view();

    kiosk.page->_showKioskAdminPinDialog();
    ASSERT_TRUE(kiosk.screen.waitFor([&] { return kiosk.screen.isShown(QStringLiteral("kiosk-pin-1")); }));
    // The letter is dropped and the two digits stay, hence two dots.
    kiosk.screen.typeKeys(QStringLiteral("1x1"));
    EXPECT_EQ(kiosk.text("kiosk-pin-display"), QStringLiteral("\u25CF\u25CF"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(kiosk.screen.waitFor([&] { return !kiosk.screen.isShown(QStringLiteral("kiosk-pin-1")); }));
    EXPECT_FALSE(kiosk.page->drawerOpen());

    kiosk.page->_showKioskAdminPinDialog();
    ASSERT_TRUE(kiosk.screen.waitFor([&] { return kiosk.screen.isShown(QStringLiteral("kiosk-pin-1")); }));
    // The digits typed before Escape must not come back when the dialog is opened again.
    EXPECT_EQ(kiosk.text("kiosk-pin-display"), QStringLiteral("Voer PIN in"));
    // Five digits and one Backspace leave the four ones that the test above clicks. Were the fifth
    // digit ignored, the Backspace would leave three and the drawer would stay shut.
    kiosk.screen.typeKeys(QStringLiteral("11112"));
    QTest::keyClick(window, Qt::Key_Backspace);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(kiosk.screen.waitFor([&] { return kiosk.page->drawerOpen(); }));
    EXPECT_FALSE(kiosk.signedIn());
    EXPECT_TRUE(kiosk.screen.errors().isEmpty()) << kiosk.screen.errors().toStdString();
}

TEST(PosKioskScreen, TheCheckoutDialogWaitsForTheServiceMode) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    KioskScreen kiosk(QStringLiteral(R"({"inactivitySeconds":120})"));
    VenquilSettingsProviders& settings = kiosk.reg.session->settings();
    settings.setPinIntegrationPrefs(
        settings.pinIntegrationPrefs().copyWith({.electronicProviderCode = QStringLiteral("ccv_its")}));
    // Written to the local store before start(), so the setting is already there when the screen
    // and its reactions begin to work.
    kiosk.reg.db.run([&](AppDatabase&) {
        kiosk.reg.deps->localKv->setString(QString::fromLatin1(kServiceModeEnabledKey), QStringLiteral("1"));
    });
    ASSERT_TRUE(kiosk.start()) << kiosk.screen.errors().toStdString();
    PosShellController& c = kiosk.reg.controller();
    for (int i = 0; i < 2; ++i)
        QCoro::waitFor(c.addProduct(c.state().products().at(i)));

    kiosk.page->_openKioskCheckout();
    ASSERT_TRUE(
        kiosk.screen.waitFor([&] { return kiosk.screen.isShown(QStringLiteral("kiosk-checkout-pay")); }));
    EXPECT_EQ(kiosk.text("kiosk-checkout-title"), QStringLiteral("Je bestelling"));
    // With the service mode switched on, paying stays disabled until the customer has chosen one.
    EXPECT_FALSE(kiosk.screen.property(QStringLiteral("kiosk-checkout-pay"), "enabled").toBool());
    ASSERT_TRUE(kiosk.screen.click(QStringLiteral("kiosk-checkout-mode-eat_in")));
    EXPECT_TRUE(kiosk.screen.waitForProperty(QStringLiteral("kiosk-checkout-pay"), "enabled", true));
    kiosk.screen.settle();
    kiosk.screen.saveScreenshot(QStringLiteral("kiosk_checkout_dialog"));

    ASSERT_TRUE(kiosk.screen.click(QStringLiteral("kiosk-checkout-add-more")));
    EXPECT_TRUE(
        kiosk.screen.waitFor([&] { return !kiosk.screen.isShown(QStringLiteral("kiosk-checkout-pay")); }));
    // A dialog that is gone from the screen but still counted would leave the page believing that
    // something is open.
    EXPECT_EQ(kiosk.page->modalDepth(), 0);
    // The choice belongs to the order and not to the dialog, so it must survive going back to add
    // more.
    EXPECT_EQ(c.serviceModes().modeFor(c.state().activeOrderId()),
              std::optional<QString>(QStringLiteral("eat_in")));
    EXPECT_TRUE(kiosk.screen.errors().isEmpty()) << kiosk.screen.errors().toStdString();
}

} // namespace pos_kiosk_screen_test
