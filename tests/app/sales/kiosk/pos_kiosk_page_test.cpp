/*
 * Checks how the page state behaves on a kiosk, without a QML scene: the automatic sign-in, the
 * thank-you screen, the screensaver, the staff PIN and the checkout dialog. The fixture connects
 * the page's reactions, and these sign the kiosk user in whenever nobody else is. That takes a
 * turn of the event loop, so the kiosk tests first wait for this user before they order or type a
 * PIN. The screensaver periods come from a JSON text and run on real timers, which is why the
 * waits have generous limits.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/service_mode_rules.h"
#include "app/sales/kiosk/kiosk_checkout_dialog_model.h"
#include "app/sales/kiosk/pos_kiosk_rules.h"
#include "app/sales/page/pos_display_formats.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"

#include <QElapsedTimer>

namespace pos_kiosk_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// The id that tells a guest session from a staff session: the tests compare the signed-in user
// with it.
const QString kKioskUser = QStringLiteral("kiosk-device-1");

// The example shop on a kiosk, nobody signed in yet, with a page whose start-up chain does not run; the
// page's reactions are connected as the start-up would.
struct KioskPage {
    // The screensaver periods are set before the reactions are connected, so they already hold
    // when the kiosk user signs in. An empty text leaves the page's own periods as they are.
    explicit KioskPage(const QString& screensaverJson = QString()) {
        // Register 3 numbers its receipts.
        reg.db.run([](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, venquil::testing::kSalesLocation);
        });
        VenquilSettingsProviders& settings = reg.session->settings();
        settings.setLocalDeviceSettings(DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        if (!screensaverJson.isEmpty())
            page->_updateKioskScreensaverConfig(screensaverJson);
        page->_registerReactions();
    }

    // Empty when nobody is signed in, so a wait for a real id cannot succeed by accident.
    QString userId() const { return reg.session->settings().userContext().userId.value_or(QString()); }
    bool waitForUser(const QString& id, int timeoutMs = 5000) {
        return reg.waitUntil([&] { return userId() == id; }, timeoutMs);
    }
    // Lets the event loop run for `ms`.
    void settle(int ms) {
        // Meant for checks that something does not happen. `processEvents` returns at once when
        // nothing is pending, so the loop repeats until the time has really passed.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    void addFirstProduct() {
        // Needs an initialised register: `front()` on an empty product list is undefined.
        QCoro::waitFor(reg.controller().addProduct(reg.controller().state().products().front()));
    }
    // A cash sale through the controller; the sale's id.
    QString sell() {
        // The checkout steps build on each other's state, so each is awaited before the next. The
        // result is empty when no sale was recorded, and callers check that first.
        PosShellController& c = reg.controller();
        addFirstProduct();
        QCoro::waitFor(c.openCheckout());
        QCoro::waitFor(c.startCheckoutPayment());
        QCoro::waitFor(c.finalizeCheckout());
        return c.state().lastReceiptSaleId().value_or(QString());
    }
    // Types the PIN key by key, as a person would, and confirms it. An empty PIN skips the loop
    // and only confirms. The check's outcome comes later, so callers wait for the drawer or a
    // notice.
    void enterPin(const char* pin) {
        page->_showKioskAdminPinDialog();
        for (const char* key = pin; *key; ++key)
            page->_kioskPinToets(QString(QLatin1Char(*key)));
        page->_kioskPinOpenen();
    }
    // An empty text stands for no notice at all.
    QString notice() const { return page->lastNotice() ? page->lastNotice()->text : QString(); }
    void useIntegratedTerminal() {
        VenquilSettingsProviders& settings = reg.session->settings();
        // Changes only the provider code and keeps the other preferences. Without this step the
        // register's card method is refused on a kiosk.
        settings.setPinIntegrationPrefs(
            settings.pinIntegrationPrefs().copyWith({.electronicProviderCode = QStringLiteral("ccv_its")}));
    }
    KioskCheckoutDialogModel& dialog() { return page->kioskAfrekenDialoog(); }

    // The page is declared after the register and so destroyed before it, while the session it was
    // built from still exists.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST(PosKioskPage, TheKioskUserIsSignedInAndComesBackAfterStaffSignsOut) {
    KioskPage kiosk;
    ASSERT_TRUE(kiosk.waitForUser(kKioskUser)) << kiosk.userId().toStdString();
    EXPECT_EQ(kiosk.reg.session->settings().userContext().displayName, QStringLiteral("Kiosk"));

    kiosk.reg.signIn();
    EXPECT_NE(kiosk.userId(), kKioskUser);
    // Signing out leaves nobody signed in, and the page's reaction has to fill that gap without
    // any further call.
    kiosk.reg.signOut();
    EXPECT_TRUE(kiosk.waitForUser(kKioskUser));
}

TEST(PosKioskPage, AnOrdinaryRegisterSignsNobodyIn) {
    SalesRegister reg;
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    page._registerReactions();
    // The sign-in flow is called directly as well, so the test also covers the case where
    // something does start it on a register that is not a kiosk.
    QCoro::waitFor(page._zorgKioskAangemeldFlow());
    // The condition never holds, so this only lets the event loop run for 100 ms; the result is
    // ignored on purpose. A late sign-in would show in the next line.
    reg.waitUntil([] { return false; }, 100);
    EXPECT_FALSE(reg.session->settings().userContext().userId.has_value());
}

TEST(PosKioskPage, APaidOrderThanksWithItsNumberThenTheScreensaverComes) {
    // Six seconds after the order: on a loaded machine the number can take seconds to show, and the
    // thank-you screen must still be up then.
    KioskPage kiosk(QStringLiteral(R"({"inactivitySeconds":60,"afterOrderSeconds":6})"));
    ASSERT_TRUE(kiosk.waitForUser(kKioskUser));
    const QString saleId = kiosk.sell();
    ASSERT_FALSE(saleId.isEmpty())
        << kiosk.reg.controller().state().errorMessage().value_or("").toStdString();

    // The thank-you screen may appear before the receipt number is known, so the two are awaited
    // one after the other.
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->kioskBedanktZichtbaar(); }, 5000));
    ASSERT_TRUE(
        kiosk.reg.waitUntil([&] { return !kiosk.page->kioskBedanktBonnummerText().isEmpty(); }, 5000));
    EXPECT_FALSE(kiosk.page->screensaverVisible());
    // The number the receipt shows.
    const std::optional<SaleEntry> sale =
        kiosk.reg.db.run([&](AppDatabase&) { return kiosk.reg.deps->sales->findById(saleId); });
    ASSERT_TRUE(sale);
    // The expected number is derived from the stored sale by the controller, so the thank-you
    // screen must agree with it and not with a text fixed in the test.
    EXPECT_EQ(kiosk.page->kioskBedanktBonnummerText(), kiosk.reg.controller().bonnummerVan(*sale));

    // The after-order period replaces the thank-you screen by the screensaver.
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->screensaverVisible(); }, 20000));
    // The wait above ends after 20 seconds, well under the 60 seconds of inactivity. Only the
    // after-order period of 6 seconds can have brought the screensaver in time.
    EXPECT_FALSE(kiosk.page->kioskBedanktZichtbaar());
    EXPECT_TRUE(kiosk.page->kioskIdleTimerActive());
}

TEST(PosKioskPage, ATouchOnTheThankYouScreenKeepsTheScreensaverAway) {
    // An after-order period long enough that a loaded machine still sees the thank-you screen; the touch
    // puts the inactivity period in its place.
    KioskPage kiosk(QStringLiteral(R"({"inactivitySeconds":60,"afterOrderSeconds":30})"));
    ASSERT_TRUE(kiosk.waitForUser(kKioskUser));
    ASSERT_FALSE(kiosk.sell().isEmpty());
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->kioskBedanktZichtbaar(); }, 10000));

    kiosk.page->_kioskBedanktAangeraakt();
    EXPECT_FALSE(kiosk.page->kioskBedanktZichtbaar());
    // A short wait shows that the touch does not itself bring the screensaver. That the 30 seconds
    // were replaced follows from the interval below: 60 seconds times 1000.
    kiosk.settle(1500);
    EXPECT_FALSE(kiosk.page->screensaverVisible());
    EXPECT_EQ(kiosk.page->kioskIdleTimerIntervalMs(), 60'000);
}

TEST(PosKioskPage, TheScreensaverCancelsAnAbandonedOrderButNotAPaidOne) {
    for (const bool partlyPaid : {false, true}) {
        // A long period while the order is made, so a slow machine cannot hit it first; then a short one.
        KioskPage kiosk(QStringLiteral(R"({"inactivitySeconds":60})"));
        ASSERT_TRUE(kiosk.waitForUser(kKioskUser));
        kiosk.addFirstProduct();
        // A copy of the state, kept to compare the order with after the screensaver has come.
        const PosShellState before = kiosk.reg.controller().state();
        ASSERT_TRUE(before.activeOrderId());
        ASSERT_FALSE(before.receiptLines().isEmpty());
        kiosk.page->_updateKioskScreensaverConfig(QStringLiteral(R"({"inactivitySeconds":1})"));
        if (partlyPaid) {
            // The completed card payment of € 1,00 is written straight to the database, and the
            // controller is told nothing. The order id ties it to this order, which is what must
            // protect the order from being cancelled.
            kiosk.reg.db.run([&](AppDatabase& d) {
                PaymentAttemptEntry attempt;
                attempt.id = QStringLiteral("attempt-1");
                attempt.orderId = before.activeOrderId();
                attempt.amountCents = 100;
                attempt.currency = QStringLiteral("EUR");
                attempt.method = QStringLiteral("card");
                attempt.provider = QStringLiteral("ccv_its");
                attempt.status = QStringLiteral("completed");
                attempt.idempotencyKey = QStringLiteral("attempt-1");
                attempt.createdAt = QDateTime::currentDateTimeUtc();
                attempt.updatedAt = attempt.createdAt;
                PaymentAttemptRepository(d).create(attempt);
            });
        }
        // Started explicitly, so the new period of one second counts from this point and not from
        // the longer one set before.
        kiosk.page->_startKioskIdleTimer();
        ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->screensaverVisible(); }, 3000));
        if (partlyPaid) {
            // A cancellation would come only after the screensaver appears, so it gets half a
            // second to show itself before the order is compared. The other branch waits for the
            // cancellation instead.
            kiosk.settle(500);
            EXPECT_EQ(kiosk.reg.controller().state().activeOrderId(), before.activeOrderId());
            EXPECT_EQ(kiosk.reg.controller().state().receiptLines(), before.receiptLines());
        } else {
            EXPECT_TRUE(kiosk.reg.waitUntil(
                [&] { return kiosk.reg.controller().state().receiptLines().isEmpty(); }, 3000));
        }
        // A touch brings the ordering screen back with a new period.
        kiosk.page->_dismissScreensaver();
        EXPECT_FALSE(kiosk.page->screensaverVisible());
        EXPECT_TRUE(kiosk.page->kioskIdleTimerActive());
    }
}

TEST(PosKioskPage, AStaffPinOpensTheDrawerAndClosingItEndsTheStaffSession) {
    KioskPage kiosk;
    ASSERT_TRUE(kiosk.waitForUser(kKioskUser));

    kiosk.page->_showKioskAdminPinDialog();
    EXPECT_TRUE(kiosk.page->kioskPinOpen());
    // The depth counts open dialogs, so it must rise by one here and return to zero when the PIN
    // is confirmed.
    EXPECT_EQ(kiosk.page->modalDepth(), 1);
    for (const char* key : {"1", "1", "1", "1"})
        kiosk.page->_kioskPinToets(QString::fromLatin1(key));
    // Four keys give four filled dots; the digits themselves are not shown.
    EXPECT_EQ(kiosk.page->kioskPinStippen(), QStringLiteral("\u25CF\u25CF\u25CF\u25CF"));
    kiosk.page->_kioskPinOpenen();
    EXPECT_FALSE(kiosk.page->kioskPinOpen());
    EXPECT_EQ(kiosk.page->modalDepth(), 0);
    // The PIN dialog closes at once, but the check runs on, so the drawer is awaited.
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->drawerOpen(); }, 3000));
    EXPECT_NE(kiosk.userId(), kKioskUser);
    // Not being the kiosk user would also hold with nobody signed in, so the id must not be empty
    // either.
    EXPECT_FALSE(kiosk.userId().isEmpty());

    // Closing the drawer is all it takes to end the staff session: there is no sign-out call here,
    // yet the kiosk user has to come back.
    kiosk.page->setDrawerOpen(false);
    EXPECT_TRUE(kiosk.waitForUser(kKioskUser));
}

TEST(PosKioskPage, TheScreensaverEndsAStaffSession) {
    KioskPage kiosk(QStringLiteral(R"({"inactivitySeconds":1})"));
    ASSERT_TRUE(kiosk.waitForUser(kKioskUser));
    kiosk.enterPin(sales_page_fixture::kManagerPin);
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->drawerOpen(); }, 3000));
    // Restarted once the drawer is open, so the period of one second is measured against a running
    // staff session.
    kiosk.page->_startKioskIdleTimer();
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->screensaverVisible(); }, 3000));
    EXPECT_TRUE(kiosk.waitForUser(kKioskUser));
    EXPECT_FALSE(kiosk.page->drawerOpen());
}

TEST(PosKioskPage, AWrongOrEmptyPinKeepsTheKioskUserAndWrongOnesAreThrottled) {
    KioskPage kiosk;
    ASSERT_TRUE(kiosk.waitForUser(kKioskUser));

    // Closed without input, or confirmed empty: nothing.
    kiosk.page->_showKioskAdminPinDialog();
    kiosk.page->_kioskPinAnnuleren();
    kiosk.enterPin("");
    // Leaves time for a late notice, so its absence below means something.
    kiosk.settle(100);
    EXPECT_FALSE(kiosk.page->lastNotice());
    // Both ways out, cancelling and confirming nothing, must have closed their dialog again.
    EXPECT_EQ(kiosk.page->modalDepth(), 0);

    kiosk.enterPin("9876");
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->lastNotice().has_value(); }, 3000));
    EXPECT_EQ(kiosk.notice(), QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    EXPECT_EQ(kiosk.userId(), kKioskUser);
    EXPECT_FALSE(kiosk.page->drawerOpen());

    // After five wrong ones in a row the sign-in service makes every PIN wait, the right one too.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Every wrong PIN may give the same text, so the text cannot tell a new notice from the
        // old one. The version rises with each notice and can.
        const int version = kiosk.page->noticeVersion();
        kiosk.enterPin("9876");
        ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->noticeVersion() > version; }, 3000));
    }
    const int version = kiosk.page->noticeVersion();
    // One wrong PIN before the loop and four in it make five, so even this correct one has to be
    // refused.
    kiosk.enterPin(sales_page_fixture::kManagerPin);
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.page->noticeVersion() > version; }, 3000));
    EXPECT_TRUE(kiosk.notice().startsWith(QStringLiteral("Te veel onjuiste pogingen.")))
        << kiosk.notice().toStdString();
    EXPECT_EQ(kiosk.page->noticeDurationMs(), 4000);
    EXPECT_FALSE(kiosk.page->drawerOpen());
    EXPECT_EQ(kiosk.userId(), kKioskUser);
}

TEST(PosKioskPage, ACardMethodWithoutAnIntegratedTerminalIsRefused) {
    KioskPage kiosk;
    ASSERT_TRUE(kiosk.waitForUser(kKioskUser));
    std::vector<QString> paid;
    // Takes the place of the real payment and only records the method, so an empty list proves
    // that no payment was started.
    kiosk.page->setKioskSnelAfrekenen([&](const PaymentMethodEntry& m) { paid.push_back(m.id); });
    kiosk.addFirstProduct();

    // The register's card method is left to the operator's confirmation ("manual").
    QCoro::waitFor(kiosk.page->_openKioskCheckoutFlow());
    EXPECT_EQ(kiosk.notice(),
              QStringLiteral("Pin is niet ingericht op deze bestelzuil. Waarschuw het personeel."));
    EXPECT_EQ(kiosk.page->noticeDurationMs(), 4000);
    EXPECT_FALSE(kiosk.dialog().isOpen());
    EXPECT_TRUE(paid.empty());
}

TEST(PosKioskPage, TheCheckoutDialogAsksTheServiceModeAndPaysByCard) {
    KioskPage kiosk;
    ASSERT_TRUE(kiosk.waitForUser(kKioskUser));
    kiosk.useIntegratedTerminal();
    std::vector<QString> paid;
    // Records the behaviour of the method instead of paying, so the test can see both whether and
    // how the dialog would pay.
    kiosk.page->setKioskSnelAfrekenen([&](const PaymentMethodEntry& m) { paid.push_back(m.behavior); });

    // An empty order opens nothing.
    QCoro::waitFor(kiosk.page->_openKioskCheckoutFlow());
    EXPECT_FALSE(kiosk.dialog().isOpen());

    kiosk.addFirstProduct();
    // Service modes off: no question, paying is allowed at once.
    kiosk.page->_openKioskCheckout();
    // Unlike the flow awaited above, this call returns before the dialog is there, so its opening
    // has to be awaited.
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.dialog().isOpen(); }, 10000));
    EXPECT_EQ(kiosk.page->modalDepth(), 1);
    EXPECT_FALSE(kiosk.dialog().vraagBestelwijze());
    EXPECT_TRUE(kiosk.dialog().betaalMag());
    // Kept for the totals here and for the order id that the service mode is looked up by further
    // down.
    const PosShellState state = kiosk.reg.controller().state();
    EXPECT_EQ(kiosk.dialog().regels().size(), state.receiptLines().size());
    EXPECT_EQ(kiosk.dialog().totaalTekst(), formatEuroNl(state.totalCents()));
    kiosk.dialog().betaal();
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return !paid.empty(); }, 10000));
    // Comparing the whole list also proves that the payment was started exactly once.
    EXPECT_EQ(paid, std::vector<QString>{QStringLiteral("electronic")});
    EXPECT_EQ(kiosk.page->modalDepth(), 0);

    // Service modes on: paying waits for the choice, which is stored for the order at once.
    kiosk.reg.db.run([&](AppDatabase&) {
        kiosk.reg.deps->localKv->setString(QString::fromLatin1(kServiceModeEnabledKey), QStringLiteral("1"));
    });
    // Emptied so that the later checks speak only of the second round.
    paid.clear();
    // The switch was written to the local store only and nothing is reloaded, so the next opening
    // has to pick it up by itself.
    kiosk.page->_openKioskCheckout();
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.dialog().isOpen(); }, 10000));
    EXPECT_TRUE(kiosk.dialog().vraagBestelwijze());
    EXPECT_FALSE(kiosk.dialog().betaalMag());
    // Paying without a choice must do nothing: the dialog stays open and no payment is recorded.
    kiosk.dialog().betaal();
    EXPECT_TRUE(kiosk.dialog().isOpen());
    kiosk.dialog()._kies(QStringLiteral("delivery")); // not offered on a kiosk
    EXPECT_FALSE(kiosk.dialog().betaalMag());
    kiosk.dialog()._kies(QStringLiteral("take_away"));
    EXPECT_TRUE(kiosk.dialog().betaalMag());
    // Already stored while the dialog is still open and nothing is paid, so going back cannot lose
    // the choice.
    EXPECT_EQ(kiosk.reg.controller().serviceModes().modeFor(state.activeOrderId()),
              std::optional<QString>(QStringLiteral("take_away")));
    // "Nog iets toevoegen": back to ordering, the choice stays.
    kiosk.dialog().terug();
    // Gives a payment started by mistake the time to show up in `paid`.
    kiosk.settle(50);
    EXPECT_TRUE(paid.empty());
    EXPECT_EQ(kiosk.page->modalDepth(), 0);
    kiosk.page->_openKioskCheckout();
    ASSERT_TRUE(kiosk.reg.waitUntil([&] { return kiosk.dialog().isOpen(); }, 10000));
    // A newly opened dialog takes the choice from the order, so the guest is not asked again and
    // may pay at once.
    EXPECT_EQ(kiosk.dialog().bestelwijzeTekst(), QStringLiteral("take_away"));
    EXPECT_TRUE(kiosk.dialog().betaalMag());
    // A tap outside: nothing.
    kiosk.dialog().sluitZonderKeuze();
    kiosk.settle(50);
    EXPECT_TRUE(paid.empty());
}

} // namespace pos_kiosk_page_test
