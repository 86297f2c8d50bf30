// The electronic payment overlay in the checkout over the real controller of the example shop, with a card
// terminal on loopback: a payment that waits, is declined, is tried again from the overlay and succeeds;
// and the overlay's views of every phase on screen.

#include "pos_payment_overlay_test_terminal.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_electronic_payment_overlay_model.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QCoroTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace pos_payment_overlay_flow_test {

using namespace venquil;
using namespace std::chrono_literals;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::FakeOpiScript;
using venquil::testing::FakeOpiTerminal;
using venquil::testing::QmlScreenHarness;

// Every test gets its own register, page and terminal. Members are destroyed in reverse order, so
// the page goes before the register whose session it was built on. The screen is a local of each
// test and goes before both, which matters because the QML holds a plain pointer to the page.
class PaymentOverlayFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp and the test body does not run, so the page stays null and
        // nothing may count on it.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        reg.initialize();
        reg.signIn();
        // Short real waits; the 1.2 s after a success stays long enough to see the completed view.
        reg.controller().setSleep([](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            // The timer and the duration live in the coroutine frame and survive the suspension.
            // The lambda captures nothing, so there is no captured data that could go out of scope
            // while it waits.
            QTimer timer;
            timer.setSingleShot(true);
            // Waits of 5 s or more become 400 ms, those from 1 s up to 5 s become 1000 ms, and
            // shorter ones 20 ms. So 1200 ms turns into 1000 ms, longer than what remains of a 5 s
            // wait.
            timer.start(duration >= 5000ms ? 400 : (duration >= 1000ms ? 1000 : 20));
            // No event loop runs between the start and the co_await, so even the 20 ms timeout
            // cannot pass unnoticed. The wait ends only while something processes events, which
            // the waiting helpers of the tests do.
            auto pausing = qCoro(timer).waitForTimeout();
            co_await pausing;
        });
        // This dereferences the register's session, so it must stay behind the register's set-up.
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        venquil::pos_payment_overlay_test_terminal::useLoopbackCardTerminal(reg, terminal);
    }

    // Asks the controller again on every call, so a lambda that polls it sees changes made while
    // events are processed.
    const PosShellState& state() { return reg.controller().state(); }

    // An empty phase equals no phase at all, so this keeps waiting both before a payment starts
    // and after the phase is cleared.
    bool phaseIs(ElectronicPaymentPhase phase, int timeoutMs = 10000) {
        return reg.waitUntil([&] { return state().electronicPaymentPhase() == phase; }, timeoutMs);
    }

    // The test that loads the overlay on its own has no checkout-modal, so the fade is awaited
    // only where that item exists. The check on it does not stop the test, so a picture is still
    // saved when the fade never ends.
    void shot(QmlScreenHarness& screen, const QString& name) {
        // The checkout fades in first.
        if (screen.find(QStringLiteral("checkout-modal"))) {
            EXPECT_TRUE(screen.waitForProperty(QStringLiteral("checkout-modal"), "opacity", 1.0));
        }
        // A cross-fade of the status line has ended.
        QTest::qWait(350);
        screen.settle();
        screen.saveScreenshot(name);
    }

    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    FakeOpiTerminal terminal;
};

TEST_F(PaymentOverlayFlow, ACardPaymentIsDeclinedTriedAgainFromTheOverlayAndSucceeds) {
    // The terminal holds the request open, so the waiting phase lasts until the test releases it.
    // Without this the phase could pass before its view is checked.
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    const qint64 price = venquil::pos_payment_overlay_test_terminal::ringUpCheapProduct(reg);
    QmlScreenHarness screen(QSize(1280, 800));
    // A required property must have its value when the item is created, so the page is passed
    // along with the load instead of being set afterwards.
    ASSERT_TRUE(screen.loadInline("import QtQuick\nimport Venquil.Sales\nItem {\n"
                                  "    required property PosShellPageState thePage\n"
                                  "    PosCheckoutLayer { page: thePage; anchors.fill: parent }\n}\n",
                                  {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
        << screen.errors().toStdString();
    // The checkout is opened through the page and not directly on the controller, because the end
    // of the test expects the page's own panel to close.
    page->_guardedOpenCheckout();
    ASSERT_TRUE(reg.waitUntil([&] { return state().isCheckoutOpen() && !state().isBusy(); }));

    // The task is kept and not awaited: the payment cannot finish until this same test answers the
    // terminal further down. It moves on whenever one of the waits below processes events.
    [[maybe_unused]] auto paying = reg.controller().selectCheckoutMethodAndProcess(
        QStringLiteral("card"), QStringLiteral("card"), QStringLiteral("ccv_its"));
    // Waiting for the terminal: the amount, the terminal line and only "Annuleren".
    ASSERT_TRUE(phaseIs(ElectronicPaymentPhase::waiting));
    // The controller's phase changes first and the view follows through its bindings, so each
    // phase is awaited twice before its texts are read.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("electronic-payment-phase-waiting")); }));
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-amount"), "text").toString(),
              electronicPaymentAmountLabel(price));
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-headline"), "text").toString(),
              QStringLiteral("Wachten op terminal…"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("electronic-payment-spinner")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("electronic-payment-cancel")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("electronic-payment-close")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("electronic-payment-retry")));
    shot(screen, QStringLiteral("overlay-flow-waiting"));

    // The terminal declines: "Betaling geweigerd" with "Sluiten" and "Opnieuw".
    terminal.answerHeldRequests(FakeOpiScript::decline());
    // The decline answers the request that was being held, so up to this point the terminal has
    // received a single payment.
    ASSERT_TRUE(phaseIs(ElectronicPaymentPhase::declined));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("electronic-payment-phase-declined")); }));
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-headline"), "text").toString(),
              QStringLiteral("Betaling geweigerd"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("electronic-payment-close")));
    // The declined phase can show before the controller has finished its work. Retrying is left
    // until it is idle, so the second payment does not run into the first.
    ASSERT_TRUE(screen.waitFor([&] { return !state().isBusy(); }));
    shot(screen, QStringLiteral("overlay-flow-declined"));

    // "Opnieuw" pays the failed amount again; the terminal approves now.
    terminal.setPaymentScript(FakeOpiScript::approve({}));
    // The approving script has to be set before this click, as the click starts the new payment
    // and the earlier script would leave it unanswered.
    ASSERT_TRUE(screen.click(QStringLiteral("electronic-payment-retry")));
    ASSERT_TRUE(phaseIs(ElectronicPaymentPhase::completed, 15000));
    // The completed view lasts about a second, the shortened wait after a success. The checks
    // below and the 350 ms pause of the screenshot must fit within it, so slow steps do not belong
    // here.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("electronic-payment-phase-completed")); }));
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-headline"), "text").toString(),
              QStringLiteral("Betaling geslaagd"));
    // The same price as in the first attempt shows that the retry charges the full failed amount.
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-amount"), "text").toString(),
              electronicPaymentAmountLabel(price));
    shot(screen, QStringLiteral("overlay-flow-completed"));

    // The controller clears the phase; the sale is finished and the panel closes itself.
    ASSERT_TRUE(reg.waitUntil([&] { return !state().electronicPaymentPhase().has_value(); }, 10000));
    // Clearing the phase and closing the panel are separate steps, the second following from the
    // controller's state, so each gets its own wait.
    ASSERT_TRUE(screen.waitFor([&] { return !page->checkoutPanelOpen(); }, 15000));
    EXPECT_TRUE(state().receiptLines().isEmpty());
    // Other kinds of request are left out of the count. Two payments are the declined one and the
    // retry; a third would mean that the customer was asked to pay once more than intended.
    int payments = 0;
    for (const auto& request : terminal.requests())
        payments += request.kind == QLatin1String("CardPayment") ? 1 : 0;
    EXPECT_EQ(payments, 2);
}

// The overlay is driven by its properties alone and no payment takes place. The dismissed counter
// on the root item records each close request, so the clicks below can be checked by number.
TEST_F(PaymentOverlayFlow, EveryPhaseOnScreen) {
    QmlScreenHarness screen(QSize(980, 700));
    ASSERT_TRUE(screen.loadInline(
        "import QtQuick\nimport Venquil.Sales\nRectangle {\n    color: \"white\"\n"
        "    property int dismissed: 0\n"
        "    ElectronicPaymentOverlay { objectName: \"overlay\"; anchors.fill: parent; amountCents: -50;"
        " message: \"De terminal reageert niet. Kijk op de terminal of de betaling gelukt is.\";"
        " statusText: \"Nog geen uitsluitsel van de betaalprovider.\"; canCancel: true; canConfirmPaid: true;"
        " canRecheck: true; onCloseRequested: parent.dismissed++ }\n}\n"))
        << screen.errors().toStdString();
    QObject* overlay = screen.findObject(QStringLiteral("overlay"));
    ASSERT_NE(overlay, nullptr);
    // "verify" must stay last, because the steps after the loop press buttons of that phase
    // without setting it again.
    for (const char* phase :
         {"starting", "waiting", "completed", "declined", "cancelled", "timeout", "verify"}) {
        SCOPED_TRACE(phase);
        // Setting a misspelt name would only add a dynamic property without an error, so the wait
        // for the matching view is what proves the change arrived.
        overlay->setProperty("phase", QString::fromLatin1(phase));
        ASSERT_TRUE(screen.waitFor([&] {
            return screen.isShown(QStringLiteral("electronic-payment-phase-") + QLatin1String(phase));
        }));
        EXPECT_EQ(screen.isShown(QStringLiteral("electronic-payment-amount")),
                  QLatin1String(phase) != "cancelled");
        // A cancelled payment shows no amount, so the text is read only where the item is visible.
        // For -50 cents the whole euros are 0, and the minus must still appear, before the digits.
        if (screen.isShown(QStringLiteral("electronic-payment-amount"))) {
            EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-amount"), "text").toString(),
                      "€ -0,50");
        }
        shot(screen, QStringLiteral("overlay-") + QLatin1String(phase));
    }
    // Verify without a not-paid action: "Niet betaald" closes the overlay.
    ASSERT_TRUE(screen.click(QStringLiteral("electronic-payment-not-paid")));
    // Exactly one shows that stepping through the seven phases sent no close request of its own.
    EXPECT_EQ(screen.root()->property("dismissed").toInt(), 1);

    // While busy the work buttons wait; close and retry of the time-out stay pressable.
    overlay->setProperty("busy", true);
    // The overlay is still in verify, so these buttons exist and the click fails because busy
    // disables them.
    EXPECT_FALSE(screen.click(QStringLiteral("electronic-payment-not-paid")));
    EXPECT_FALSE(screen.click(QStringLiteral("electronic-payment-recheck")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("electronic-payment-spinner")));
    shot(screen, QStringLiteral("overlay-verify-busy"));
    overlay->setProperty("phase", QStringLiteral("timeout"));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("electronic-payment-phase-timeout")); }));
    EXPECT_FALSE(screen.click(QStringLiteral("electronic-payment-confirm-paid")));
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-close"), "text").toString(),
              QStringLiteral("Sluiten (niet betaald)"));
    ASSERT_TRUE(screen.click(QStringLiteral("electronic-payment-close")));
    // The count goes from 1 to 2, so the close button works while busy and the refused clicks
    // before it sent nothing.
    EXPECT_EQ(screen.root()->property("dismissed").toInt(), 2);

    // A payment link: the QR card instead of the spinner; only spaces: the terminal variant.
    overlay->setProperty("busy", false);
    overlay->setProperty("phase", QStringLiteral("waiting"));
    overlay->setProperty("qrUrl", QStringLiteral(" https://pay.example/ideal/abc123 "));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("electronic-payment-qr")); }));
    // The link was set with a space on either side and arrives at the QR code trimmed.
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-qr"), "url").toString(),
              QStringLiteral("https://pay.example/ideal/abc123"));
    EXPECT_FALSE(screen.isShown(QStringLiteral("electronic-payment-spinner")));
    shot(screen, QStringLiteral("overlay-waiting-qr"));
    overlay->setProperty("qrUrl", QStringLiteral("   "));
    // Trimming leaves nothing of the three spaces, so a text that is not empty still counts as no
    // link and the terminal headline returns.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("electronic-payment-qr")); }));
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-headline"), "text").toString(),
              QStringLiteral("Wachten op terminal…"));
}

} // namespace pos_payment_overlay_flow_test
