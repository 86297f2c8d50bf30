// The checkout's blocks on screen over the real controller state of the example shop (the overpayment chips,
// the attempt list and its retry), the electronic payment view in each phase, the redeem dialog and the
// printer error dialog's retries.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_checkout_methods.h"
#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "app/sales/dialogs/gift_cards/pos_gift_card_dialog.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>

namespace pos_checkout_parts_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The fixture signs in to a register of the example shop and builds a page state on its session,
// and each test loads one or more blocks as inline QML around that page. Clicks on named items
// travel through the page to the controller, and the tests then read the controller's state, the
// item properties or the database. Much of that work finishes later, so a test waits for a
// condition after a click before it checks the result. Dialog flows run as coroutines that stay
// open while the test presses the buttons they are waiting for.
class PosCheckoutPartsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no test meets a page that
        // was not built.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        reg.initialize();
        reg.signIn();
        // Comes after signing in because the page is built on the session, which is dereferenced
        // here.
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    const PosShellState& state() { return reg.controller().state(); }

    // Overriding the price makes the order amount known, whatever the first product of the example
    // shop costs. It needs at least one product in the state.
    void ringUp(qint64 cents) {
        PosAddProductOptions options;
        options.overridePriceCents = cents;
        // Runs the event loop until the coroutine is done, so the order line exists when this
        // returns.
        QCoro::waitFor(reg.controller().addProduct(state().products().first(), options));
    }

    // The body is placed inside the root rectangle, so a body can add properties to that root,
    // such as a counter, and its items reach them through "parent".
    bool load(QmlScreenHarness& screen, const QByteArray& body) {
        const QByteArray source = "import QtQuick\nimport Venquil.Sales\nRectangle {\n    color: \"white\"\n"
                                  "    required property PosShellPageState thePage\n" +
                                  body + "\n}\n";
        // thePage is a required property, so it must be given at creation or the root cannot be
        // made. QML gets a plain pointer; the fixture keeps ownership, and the screens, being
        // local to the tests, are gone before the page is.
        return screen.loadInline(source, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}});
    }

    // Declared before the page on purpose: members are destroyed in reverse order, so the page
    // goes while the session it was built on still exists.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(PosCheckoutPartsScreenTest, CashOverpaymentChipsSetTheResolution) {
    ringUp(1235);
    QCoro::waitFor(reg.controller().openCheckout());
    QmlScreenHarness screen;
    // The extra is given to the panel as a property and not typed on the keypad, so the
    // controller's resolution can change here through the clicks alone.
    ASSERT_TRUE(load(screen, "CheckoutOverpaymentIntentPanel { page: thePage; x: 16; y: 16; width: 420;"
                             " cashSelected: true; pendingExtraCents: 765 }"))
        << screen.errors().toStdString();
    ASSERT_TRUE(screen.isShown("checkout-intent-cash-change"));
    EXPECT_FALSE(screen.isShown("checkout-intent-card-cashback"));
    EXPECT_EQ(screen.property("checkout-intent-title", "text").toString(), "Verwerk overschot");
    // Showing the chips must not choose one: the operator has to decide between change and tip.
    EXPECT_EQ(state().checkoutCashOverpaymentResolution(), std::nullopt);

    ASSERT_TRUE(screen.click("checkout-intent-cash-change"));
    // The click returns before the controller has necessarily handled it, hence the wait instead
    // of a direct comparison.
    ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutCashOverpaymentResolution() == "change"; }));
    ASSERT_TRUE(screen.click("checkout-intent-cash-tip"));
    ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutCashOverpaymentResolution() == "tip"; }));
    screen.saveScreenshot("checkout-overpayment");

    // Puts something in the amount field, so that the correction below has both an amount and a
    // choice to clear.
    reg.controller().appendCheckoutNumpad(QStringLiteral("5"));
    ASSERT_TRUE(screen.click("checkout-intent-correct"));
    EXPECT_TRUE(reg.waitUntil([&] {
        return !state().checkoutCashOverpaymentResolution() && state().checkoutAmountInput().isEmpty();
    }));
}

TEST_F(PosCheckoutPartsScreenTest, AttemptListRetriesAFailedCardAttempt) {
    ringUp(1235);
    // A copy and not a reference, because the lambdas that use the id run against the database
    // while the state goes on changing.
    const QString orderId = *state().activeOrderId();
    // The failed attempt is written straight to the database, which gives this state without a
    // payment that really fails.
    reg.db.run([orderId](AppDatabase& d) {
        PaymentAttemptEntry failed;
        failed.id = QStringLiteral("att-failed");
        failed.orderId = orderId;
        // Differs from the order's 1235, so a retry can be seen to repeat the attempt's amount and
        // not the whole order.
        failed.amountCents = 500;
        failed.currency = QStringLiteral("EUR");
        failed.method = QStringLiteral("card");
        failed.paymentMethodId = QStringLiteral("card");
        failed.provider = QStringLiteral("manual");
        failed.status = QStringLiteral("failed");
        failed.idempotencyKey = QStringLiteral("key-failed");
        failed.createdAt = failed.updatedAt = QDateTime::currentDateTimeUtc();
        PaymentAttemptRepository(d).create(failed);
    });
    // Opened after the insert, so that the checkout finds the attempt; the count below confirms
    // it.
    QCoro::waitFor(reg.controller().openCheckout());
    ASSERT_EQ(state().checkoutAttempts().size(), 1);

    QmlScreenHarness screen;
    ASSERT_TRUE(load(screen, "CheckoutAttemptList { page: thePage; x: 16; y: 16; width: 420 }"))
        << screen.errors().toStdString();
    ASSERT_TRUE(screen.isShown("checkout-attempt-att-failed"));
    EXPECT_EQ(screen.property("checkout-attempt-status-att-failed", "text").toString(), "Betaling mislukt");
    // A failed attempt can be retried, but there is nothing left to cancel or to complete by hand.
    EXPECT_TRUE(screen.isShown("checkout-retry-att-failed"));
    EXPECT_FALSE(screen.isShown("checkout-cancel-att-failed"));
    EXPECT_FALSE(screen.isShown("checkout-complete-manual-att-failed"));
    screen.saveScreenshot("checkout-attempts");

    ASSERT_TRUE(screen.click("checkout-retry-att-failed"));
    // A second attempt in the list is not enough: the controller must also be idle before the
    // database is read.
    ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutAttempts().size() == 2 && !state().isBusy(); }));
    const auto attempts =
        reg.db.run([orderId](AppDatabase& d) { return PaymentAttemptRepository(d).listByOrderId(orderId); });
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts.back().amountCents, 500); // the failed amount again
    EXPECT_EQ(attempts.back().method, "card");
    screen.saveScreenshot("checkout-attempts-retried");
}

TEST_F(PosCheckoutPartsScreenTest, ElectronicPaymentViewPerPhase) {
    QmlScreenHarness screen;
    // Counts what the overlay reports in one number: a cancel adds 1 and "not paid" adds 10, so
    // the sum tells which signal came and how often.
    ASSERT_TRUE(load(screen, "property int taps: 0\n"
                             "ElectronicPaymentOverlay { objectName: \"overlay\"; anchors.fill: parent;"
                             " amountCents: 1235; message: \"De terminal gaf geen antwoord.\";"
                             " statusText: \"Wacht op de klant\"; qrUrl: \"https://pay.example/abc\";"
                             " canClose: true; canRetry: true; canCancel: true; canConfirmPaid: true;"
                             " canRecheck: true; canMarkNotPaid: true; onCancelRequested: parent.taps++;"
                             " onMarkNotPaidRequested: parent.taps += 10 }"))
        << screen.errors().toStdString();
    QObject* overlay = screen.findObject("overlay");
    ASSERT_NE(overlay, nullptr);
    const std::vector<std::pair<QString, QStringList>> phases = {
        {"starting", {}},
        {"waiting", {"cancel"}},
        {"completed", {}},
        {"declined", {"close", "retry"}},
        {"cancelled", {"close"}},
        {"timeout", {"close", "retry", "confirm-paid", "recheck"}},
        {"verify", {"confirm-paid", "recheck", "not-paid"}},
    };
    // All six names are checked in each phase, so a button that should be hidden is noticed as
    // well as one that is missing.
    const QStringList all = {"close", "retry", "cancel", "confirm-paid", "recheck", "not-paid"};
    for (const auto& [phase, buttons] : phases) {
        SCOPED_TRACE(phase.toStdString());
        // One overlay goes through the phases by changing its property, so whatever a phase showed
        // must also disappear again.
        overlay->setProperty("phase", phase);
        // phase is a structured binding, which a lambda could not capture by reference before
        // C++20; the init capture gives it an ordinary reference.
        ASSERT_TRUE(screen.waitFor(
            [&, &phase = phase] { return screen.isShown("electronic-payment-phase-" + phase); }));
        for (const QString& button : all) {
            EXPECT_EQ(screen.isShown("electronic-payment-" + button), buttons.contains(button))
                << button.toStdString();
        }
        if (phase == "starting") {
            EXPECT_EQ(screen.property("electronic-payment-headline", "text").toString(),
                      "Verbinden met pinautomaat…");
        }
        if (phase == "waiting") {
            EXPECT_TRUE(screen.isShown("electronic-payment-qr"));
            EXPECT_EQ(screen.property("electronic-payment-amount", "text").toString(), "€ 12,35");
            screen.saveScreenshot("electronic-payment-waiting");
            // The overlay reports the wish to cancel and the phase remains the caller's to change,
            // which the next turn of the loop does.
            ASSERT_TRUE(screen.click("electronic-payment-cancel"));
        }
        if (phase == "verify") {
            screen.saveScreenshot("electronic-payment-verify");
            ASSERT_TRUE(screen.click("electronic-payment-not-paid"));
        }
    }
    // 1 from the cancel while waiting plus 10 from "not paid" in "verify": each was reported once.
    EXPECT_EQ(screen.root()->property("taps").toInt(), 11);
    // An action the caller leaves out is not shown.
    overlay->setProperty("canRecheck", false);
    // The phase is still "verify", in which this button was shown a moment ago, so it vanishes
    // because of the flag.
    EXPECT_TRUE(screen.waitFor([&] { return !screen.isShown("electronic-payment-recheck"); }));
}

TEST_F(PosCheckoutPartsScreenTest, RedeemDialogOnScreen) {
    const GiftCardEntry card = reg.db.run([](AppDatabase& d) {
        // A fixed clock makes the moment of issue the fixture's own time and not that of the test
        // run.
        FixedClock clock(venquil::testing::salesCommandTime());
        GiftCardEntry issued = GiftCardService(d, clock).createGiftCard(
            std::nullopt, venquil::testing::kSalesLocation, clock.nowUtc(), QString(),
            QStringLiteral("sale-0"), venquil::testing::kSalesTenant, std::nullopt, 2500);
        // The service does not take a code from the caller, so a known one is written over it for
        // the test to type in.
        d.connection().execute("UPDATE gift_cards SET code = ? WHERE id = ?",
                               QStringLiteral("SCRN-KAAR-T001"), issued.id);
        // Read again, because the entry the service returned still has the code from before the
        // update.
        return *GiftCardRepository(d).findById(issued.id);
    });
    // Less than the card's 2500, so the redemption pays the order in full and leaves a balance to
    // check.
    ringUp(1840);
    QCoro::waitFor(reg.controller().openCheckout());
    QmlScreenHarness screen(QSize(1280, 800));
    ASSERT_TRUE(
        load(screen, "anchors.fill: parent\nPosCheckoutPartsLayer { page: thePage; anchors.fill: parent }"))
        << screen.errors().toStdString();

    bool done = false;
    // The lambda has a name because a coroutine reads its captures from the closure, which must
    // therefore live until the flow has ended. A temporary would be gone at the first suspension.
    const auto redeemFlow = [&]() -> QCoro::Task<void> {
        co_await page->_showGiftCardRedeemDialog(QStringLiteral("voucher"));
        done = true;
    };
    // Started but not waited for: the flow stays suspended until the dialog closes, and that takes
    // the clicks below.
    auto redeeming = redeemFlow();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("kadobon-controleer"); }));
    // Typed in lower case while the stored code is in capitals, so the lookup has to normalise it.
    page->giftCardDialog().setCode(QStringLiteral("scrn-kaar-t001"));
    ASSERT_TRUE(screen.click("kadobon-controleer"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("kadobon-inwisselen"); }));
    EXPECT_EQ(screen.property("kadobon-saldo", "text").toString(), "€ 25,00");
    screen.saveScreenshot("kadobon-inwisselen");
    ASSERT_TRUE(screen.click("kadobon-inwisselen"));
    // done tells that the dialog flow has returned, and the busy flag that the controller has
    // finished its work as well.
    ASSERT_TRUE(reg.waitUntil([&] { return done && !state().isBusy(); }));
    EXPECT_FALSE(screen.isShown("kadobon-inwisselen"));
    // Asks the database and not the screen: 2500 − 1840 = 660 cents must remain on the card.
    EXPECT_EQ(reg.db.run([&](AppDatabase& d) {
        return GiftCardRepository(d).findById(card.id)->remainingValueCents;
    }),
              660);
}

TEST_F(PosCheckoutPartsScreenTest, PrinterErrorDialogRepeatsWhileRetriesFail) {
    // Through the test hook: two failed retries, then printed.
    QStringList asked;
    // Replaces the dialog by a function that notes each question and answers true, which means
    // retry.
    page->setPrinterErrorAsker([&asked](ReceiptPrintOutcome outcome, bool canRetry) -> QCoro::Task<bool> {
        asked.append(outcome.failedPrinterLabel.value_or(QString()) + (canRetry ? "+" : "-"));
        co_return true;
    });
    int retries = 0;
    const auto retry = [&retries]() -> QCoro::Task<std::optional<ReceiptPrintOutcome>> {
        ++retries;
        // Fails twice and succeeds on the third call. The printer named changes from "Bar" to
        // "Keuken" after the first call, to show that each question uses the latest outcome.
        co_return ReceiptPrintOutcome{retries >= 3,
                                      retries == 1 ? QStringLiteral("Bar") : QStringLiteral("Keuken")};
    };
    QCoro::waitFor(
        page->_showPrinterErrorDialogIfNeeded(ReceiptPrintOutcome{false, QStringLiteral("Bar")}, retry));
    // The first "Bar" is the outcome passed in, the second comes from retry 1 and "Keuken" from
    // retry 2. Retry 3 prints, so no fourth question follows. The "+" notes that a retry was on
    // offer.
    EXPECT_EQ(asked, (QStringList{"Bar+", "Bar+", "Keuken+"}));
    EXPECT_EQ(retries, 3);

    // Printed, or nothing to print: no dialog at all.
    QCoro::waitFor(page->_showPrinterErrorDialogIfNeeded(ReceiptPrintOutcome{true, std::nullopt}, retry));
    QCoro::waitFor(page->_showPrinterErrorDialogIfNeeded(std::nullopt, retry));
    EXPECT_EQ(asked.size(), 3);

    // The real dialog: "Sluiten" ends the loop without a retry.
    page->setPrinterErrorAsker({});
    QmlScreenHarness screen(QSize(1024, 700));
    ASSERT_TRUE(
        load(screen, "anchors.fill: parent\nPosCheckoutPartsLayer { page: thePage; anchors.fill: parent }"))
        << screen.errors().toStdString();
    bool done = false;
    // Runs beside the test as in the redeem test, since the dialog has to be closed from here
    // before the flow can end.
    const auto printFlow = [&]() -> QCoro::Task<void> {
        co_await page->_showPrinterErrorDialogIfNeeded(
            ReceiptPrintOutcome{false, QStringLiteral("Bonprinter")}, retry);
        done = true;
    };
    auto printing = printFlow();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("printer-error-dialog-close"); }));
    EXPECT_EQ(screen.property("printer-error-dialog-title", "text").toString(), "Printerfout — Bonprinter");
    EXPECT_EQ(screen.property("printer-error-dialog-text", "text").toString(),
              "De bon kon niet worden afgedrukt. Hij blijft in de afdrukbuffer staan — er is geen bon "
              "uitgeprint.");
    EXPECT_TRUE(screen.isShown("printer-error-dialog-retry"));
    screen.saveScreenshot("printer-fout");
    ASSERT_TRUE(screen.click("printer-error-dialog-close"));
    ASSERT_TRUE(reg.waitUntil([&] { return done; }));
    // Still 3 from the first part, so closing the dialog started no new print.
    EXPECT_EQ(retries, 3);
    // The dialog must also take itself off the page's count of open modals.
    EXPECT_EQ(page->modalDepth(), 0);
}

TEST_F(PosCheckoutPartsScreenTest, MethodButtonsInRowsOfTwoReportTheirOption) {
    // Two options share the kind "card", so the buttons are named after the payment method id,
    // which tells them apart.
    std::vector<CheckoutMethodOption> options = {
        {"payments", "cash", "Contant", "cash", "manual"},
        {"point_of_sale", "card", "Pin", "m-pin", "ccv_its"},
        {"qr_code", "card", "QR", "m-qr", "multisafepay_qr"},
        {"receipt", "account", "Op rekening", "account", "manual"},
        {"card_giftcard", "voucher", "Kadobon", "voucher", "manual"}};
    QmlScreenHarness screen;
    ASSERT_TRUE(load(screen,
                     "property string chosen\n"
                     "PaymentMethodPanel { objectName: \"panel\"; page: thePage; x: 16; y: 16; width: 420;"
                     " selectedPaymentMethodId: \"m-pin\"; buttonHeight: 56;"
                     " onSelected: (id, provider, methodId) => parent.chosen = id + \"|\" + provider + \"|\" "
                     "+ methodId }"))
        << screen.errors().toStdString();
    QObject* panel = screen.findObject("panel");
    ASSERT_NE(panel, nullptr);
    // Set after loading, in the variant form QML can read, so the panel has to build its buttons
    // when the property changes.
    panel->setProperty("options", checkoutMethodOptionsToVariant(options));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("checkout-method-voucher"); }));
    // Five options: three rows of 56 with 8 between them, the last one alone on the left.
    EXPECT_EQ(screen.find("panel")->height(), 3 * 56 + 2 * 8);
    EXPECT_EQ(screen.find("checkout-method-voucher")->mapToScene({0, 0}).x(),
              screen.find("checkout-method-cash")->mapToScene({0, 0}).x());
    // The selection compares the payment method id, "m-pin", and not the kind "card".
    EXPECT_TRUE(screen.property("checkout-method-m-pin", "isSelected").toBool());
    EXPECT_FALSE(screen.property("checkout-method-cash", "isSelected").toBool());
    screen.saveScreenshot("checkout-methods");

    ASSERT_TRUE(screen.click("checkout-method-m-qr"));
    // The provider and the method id travel with the kind, as "card" alone would not tell this
    // button from the Pin one.
    EXPECT_EQ(screen.root()->property("chosen").toString(), "card|multisafepay_qr|m-qr");

    // Busy: no button reacts.
    panel->setProperty("busy", true);
    // Clears the answer of the previous click, which would otherwise still be there and hide
    // whether the busy button reacted.
    screen.root()->setProperty("chosen", QString());
    screen.click("checkout-method-cash");
    EXPECT_EQ(screen.root()->property("chosen").toString(), "");

    // No options: nothing of size.
    panel->setProperty("options", QVariantList());
    // The height follows the emptied list with a delay, so this waits for it to reach 0.
    EXPECT_TRUE(screen.waitFor([&] { return screen.find("panel")->height() == 0; }));
}

} // namespace pos_checkout_parts_screen_test
