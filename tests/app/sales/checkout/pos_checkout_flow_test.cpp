#include "pos_payment_overlay_test_terminal.h"

#include "app/sales/sales_receipt_printer.h"

#include "app/pos_shell/checkout/checkout_method_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/checkout/pos_checkout_methods.h"
#include "app/sales/checkout/pos_checkout_panel_model.h"
#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "app/sales/page/pos_display_formats.h"
#include "core/database/app_database.h"
#include "core/domain/print_entries.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "services/printing/print_orchestrator.h"
#include "support/fake_escpos_printer.h"
#include "support/qml_screen_harness.h"

#include <QCoroTimer>
#include <QFuture>
#include <QObject>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace pos_checkout_flow_test {

using namespace venquil;
using namespace std::chrono_literals;
using venquil::pos_payment_overlay_test_terminal::ringUpCheapProduct;
using venquil::pos_payment_overlay_test_terminal::useLoopbackCardTerminal;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::FakeOpiScript;
using venquil::testing::FakeOpiTerminal;
using venquil::testing::QmlScreenHarness;

const QByteArray kCheckoutLayerSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                        "    required property PosShellPageState thePage\n"
                                        "    PosCheckoutLayer { page: thePage; anchors.fill: parent }\n}\n";

// The example shop with a signed-in manager, a bill with one product and a page that does not run its
// start-up chain. The controller's waits are short real waits; the result view stays 400 ms.
class CheckoutFlow : public ::testing::Test {
protected:
    void SetUp() override {
        reg.initialize();
        reg.signIn();
        reg.controller().setSleep([](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(duration >= 5000ms ? 400 : 20);
            auto pausing = qCoro(timer).waitForTimeout();
            co_await pausing;
        });
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    const PosShellState& state() { return reg.controller().state(); }

    // The example shop's cash method.
    PaymentMethodEntry cashMethod() {
        const std::vector<PaymentMethodEntry> methods =
            QCoro::waitFor(activeCheckoutPaymentMethods(*reg.deps));
        const auto cash = std::find_if(methods.begin(), methods.end(), [](const PaymentMethodEntry& m) {
            return m.behavior == QLatin1String("cash");
        });
        EXPECT_NE(cash, methods.end());
        return cash == methods.end() ? PaymentMethodEntry{} : *cash;
    }

    bool openedByController() {
        return reg.waitUntil([&] { return state().isCheckoutOpen() && !state().isBusy(); });
    }

    // Answers the e-mail question with `answer` (none: cancelled) and counts the questions.
    void answerEmailWith(std::optional<QString> answer) {
        page->setBillInputAsker(
            [this, answer](QString kind, QVariantMap options, QPointer<QObject>) -> QCoro::Task<QVariant> {
                asked.append(kind + QLatin1Char('|') + options.value(QStringLiteral("title")).toString() +
                             QLatin1Char('|') + options.value(QStringLiteral("confirmLabel")).toString());
                co_return answer ? QVariant(*answer) : QVariant();
            });
    }

    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    QStringList asked;
};

TEST_F(CheckoutFlow, OpensOnceAndClosesEveryWayThroughTheController) {
    ringUpCheapProduct(reg);
    QSignalSpy closed(page.get(), &PosShellPageState::checkoutPanelClosed);
    page->_guardedOpenCheckout();
    ASSERT_TRUE(reg.waitUntil([&] { return page->checkoutPanelOpen(); }));
    EXPECT_EQ(page->modalDepth(), 1);
    ASSERT_TRUE(openedByController());

    // A second open while the panel is shown makes no second panel.
    const int number = page->checkoutPanelNumber();
    page->_guardedOpenCheckout();
    reg.waitUntil([] { return false; }, 50);
    EXPECT_EQ(page->checkoutPanelNumber(), number);

    page->_onCheckoutOutsideTap();
    EXPECT_FALSE(page->checkoutPanelOpen());
    EXPECT_FALSE(state().isCheckoutOpen());
    EXPECT_EQ(page->modalDepth(), 0);
    EXPECT_EQ(closed.count(), 1);

    // Opened again: a new panel that the close button ends.
    page->_guardedOpenCheckout();
    ASSERT_TRUE(openedByController());
    EXPECT_GT(page->checkoutPanelNumber(), number);
    page->_onCheckoutCloseButton();
    EXPECT_FALSE(page->checkoutPanelOpen());
    EXPECT_FALSE(state().isCheckoutOpen());
    EXPECT_EQ(state().receiptLines().size(), 1); // the sale itself is untouched
}

TEST_F(CheckoutFlow, WithoutOperatorOrOrderNothingOpensOrItWaitsForATapOutside) {
    reg.signOut();
    page->_guardedOpenCheckout();
    EXPECT_FALSE(page->checkoutPanelOpen());
    ASSERT_TRUE(page->lastNotice());
    EXPECT_EQ(page->lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));

    // No active order: the panel shows its progress until the operator taps outside.
    reg.signIn();
    page->_guardedOpenCheckout();
    ASSERT_TRUE(reg.waitUntil([&] { return page->checkoutPanelOpen(); }));
    reg.waitUntil([] { return false; }, 100);
    EXPECT_TRUE(page->checkoutPanelOpen());
    EXPECT_FALSE(state().isCheckoutOpen());
    page->_onCheckoutOutsideTap();
    EXPECT_FALSE(page->checkoutPanelOpen());
}

TEST_F(CheckoutFlow, QuickCheckoutStartsTheMappedMethod) {
    const struct {
        const char* behavior;
        const char* selected; // none: nothing is started
    } rows[] = {{"cash", "cash"},
                {"barter", "cash"},
                {"voucher", nullptr},
                // A card on a separate terminal waits in the opened checkout for the operator's confirmation.
                {"electronic", nullptr}};
    const PaymentMethodEntry cash = cashMethod();
    for (const auto& row : rows) {
        ringUpCheapProduct(reg);
        PaymentMethodEntry method = cash;
        method.behavior = QString::fromLatin1(row.behavior);
        page->_guardedQuickCheckout(method);
        ASSERT_TRUE(openedByController()) << row.behavior;
        if (row.selected) {
            // Nothing typed: the open amount is paid at once and the sale is finalized.
            ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutResultVisible(); })) << row.behavior;
            EXPECT_EQ(state().checkoutSelectedMethod(), QString::fromLatin1(row.selected));
            EXPECT_EQ(state().checkoutSelectedPaymentMethodId(), method.id);
            // The result ends by itself, the panel closes itself after it.
            ASSERT_TRUE(reg.waitUntil([&] { return !page->checkoutPanelOpen(); })) << row.behavior;
            EXPECT_TRUE(state().receiptLines().isEmpty());
        } else {
            reg.waitUntil([] { return false; }, 100);
            EXPECT_TRUE(state().checkoutAttempts().isEmpty());
            EXPECT_EQ(state().checkoutSelectedMethod(), QStringLiteral("cash")); // the default, untouched
            page->_onCheckoutCloseButton();
            QCoro::waitFor(reg.controller().clearOrder());
        }
        EXPECT_FALSE(page->checkoutPanelOpen());
        EXPECT_EQ(page->modalDepth(), 0);
    }
}

TEST_F(CheckoutFlow, PrintOnTheResultOfAQuickCashSaleKeepsTheResultUntilSluiten) {
    ringUpCheapProduct(reg);
    page->_guardedQuickCheckout(cashMethod());
    ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutResultVisible(); }));
    ASSERT_TRUE(
        reg.waitUntil([&] { return state().lastReceiptSaleId() && state().lastReceiptPrintDocumentId(); }));
    const qint64 feedbackBefore = state().feedbackVersion();
    page->_onCheckoutResultAction(QStringLiteral("print"));
    // The reprint reports its outcome; the result outlasts its automatic end (400 ms here).
    ASSERT_TRUE(
        reg.waitUntil([&] { return state().feedbackVersion() > feedbackBefore && !state().isBusy(); }));
    reg.waitUntil([] { return false; }, 800);
    EXPECT_TRUE(state().checkoutResultVisible());
    EXPECT_TRUE(page->checkoutPanelOpen());
    page->_onCheckoutResultAction(QStringLiteral("close"));
    ASSERT_TRUE(reg.waitUntil([&] { return !page->checkoutPanelOpen(); }));
    EXPECT_TRUE(state().receiptLines().isEmpty());
}

TEST_F(CheckoutFlow, EmailOfTheLastReceiptIsAskedCheckedAndQueued) {
    // Without a stored receipt nothing is asked.
    answerEmailWith(QStringLiteral("klant@voorbeeld.nl"));
    QCoro::waitFor(page->_promptEmailLastReceiptFlow());
    EXPECT_TRUE(asked.isEmpty());

    // A cash sale leaves its receipt.
    ringUpCheapProduct(reg);
    page->_guardedQuickCheckout(cashMethod());
    ASSERT_TRUE(reg.waitUntil([&] { return !page->checkoutPanelOpen() && !state().isBusy(); }));
    ASSERT_TRUE(
        reg.waitUntil([&] { return state().lastReceiptSaleId() && state().lastReceiptPrintDocumentId(); }));

    const struct {
        std::optional<QString> answer;
        const char* notice; // the notice shown after it; none: no new notice
    } rows[] = {{std::nullopt, nullptr},
                {QStringLiteral("   "), nullptr},
                {QStringLiteral("a@b.nl\nc@d.nl"),
                 "Ongeldig e-mailadres. Vul één e-mailadres in, bijv. naam@voorbeeld.nl."}};
    for (const auto& row : rows) {
        answerEmailWith(row.answer);
        page->setActionsPanelOpen(true);
        const int noticesBefore = page->noticeVersion();
        const qint64 feedbackBefore = state().feedbackVersion();
        QCoro::waitFor(page->_promptEmailLastReceiptFlow());
        EXPECT_FALSE(page->actionsPanelOpen());
        EXPECT_EQ(state().feedbackVersion(), feedbackBefore); // nothing queued
        if (row.notice) {
            ASSERT_TRUE(page->lastNotice());
            EXPECT_EQ(page->lastNotice()->text, QString::fromUtf8(row.notice));
        } else {
            EXPECT_EQ(page->noticeVersion(), noticesBefore);
        }
    }
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.first(), QStringLiteral("text|E-mail bon|Verzenden"));

    // A plausible address goes to the controller, which reports it.
    answerEmailWith(QStringLiteral("  klant@voorbeeld.nl "));
    const qint64 feedbackBefore = state().feedbackVersion();
    QCoro::waitFor(page->_promptEmailLastReceiptFlow());
    EXPECT_GT(state().feedbackVersion(), feedbackBefore);
}

TEST_F(CheckoutFlow, PanelModelFollowsTheState) {
    PosCheckoutPanelModel model;
    model.setScreenWidth(1920);
    model.setScreenHeight(1080);
    model.setDevicePixelRatio(1);
    model.setPageObject(page.get());
    EXPECT_DOUBLE_EQ(model.frameMaxWidth(), 980);
    EXPECT_DOUBLE_EQ(model.frameMaxHeight(), 700);
    model.setDevicePixelRatio(1.25);
    EXPECT_DOUBLE_EQ(model.frameMaxWidth(), 1220);
    EXPECT_DOUBLE_EQ(model.frameMaxHeight(), 820);
    EXPECT_FALSE(model.dense());

    const qint64 price = ringUpCheapProduct(reg);
    QCoro::waitFor(reg.controller().openCheckout());
    ASSERT_TRUE(reg.waitUntil([&] { return model.activeMethods().has_value(); }));
    EXPECT_EQ(model.headerTitle(), QStringLiteral("Afrekenen"));
    EXPECT_EQ(model.totalText(), formatEuroNl(price));
    EXPECT_EQ(model.amountToPayText(), formatEuroNl(price));
    EXPECT_EQ(model.inputText(), QStringLiteral("€ 0,00"));
    EXPECT_EQ(model.restText(), model.amountToPayText());

    // The 5-euro note twice on an empty input; CLEAR; then digits on the keypad.
    model.addCash(500);
    model.addCash(500);
    EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("1000"));
    model.pressKey(QStringLiteral("CLEAR"));
    for (const char* key : {"2", "0", "0", "0", "9"})
        model.pressKey(QString::fromLatin1(key));
    model.pressKey(QStringLiteral("BACKSPACE"));
    EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("2000"));
    EXPECT_EQ(model.receivedText(), QStringLiteral("€ 20,00"));
    EXPECT_EQ(model.restText(), QStringLiteral("€ 0,00"));
    EXPECT_TRUE(model.showExtra());
    EXPECT_EQ(model.extraText(), formatEuroNl(2000 - price));

    // "Gepast" replaces what was typed with the open amount.
    model.quickAmount(QStringLiteral("gepast"));
    EXPECT_EQ(state().checkoutAmountInput(), QString::number(state().checkoutRemainingCents()));
    model.quickAmount(QStringLiteral("1000"));
    EXPECT_EQ(state().checkoutAmountInput(), QString::number(state().checkoutRemainingCents() + 1000));

    // The narrow layout below 600 and its keypad.
    model.setPanelWidth(599);
    model.setPanelHeight(700);
    EXPECT_TRUE(model.telefoon());
    EXPECT_GE(model.telefoonKeypadHeight(), 230);
    EXPECT_LE(model.telefoonKeypadHeight(), 352);
    model.setPanelWidth(600);
    EXPECT_FALSE(model.telefoon());

    // The kiosk hides the keypad and the cash zone.
    EXPECT_TRUE(model.showKeypad());
    page->setCheckoutKioskMode(true);
    EXPECT_FALSE(model.showKeypad());
    EXPECT_FALSE(model.showCashZone());
}

// A screen of the layer over the real controller: a cash sale with change, and a card payment through the
// fake terminal during which the checkout cannot be dismissed.
class CheckoutScreen : public CheckoutFlow {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        CheckoutFlow::SetUp();
    }

    bool load(QmlScreenHarness& screen) {
        return screen.loadInline(kCheckoutLayerSource,
                                 {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}});
    }

    // Once the fade-in has ended.
    void shot(QmlScreenHarness& screen, const QString& name) {
        EXPECT_TRUE(screen.waitForProperty(QStringLiteral("checkout-modal"), "opacity", 1.0));
        screen.settle();
        screen.saveScreenshot(name);
    }

    // Clicks a keypad key by its objectName.
    void type(QmlScreenHarness& screen, const QString& digits) {
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("checkout-key-") + digit))
                << QString(digit).toStdString();
    }

    FakeOpiTerminal terminal;
};

TEST_F(CheckoutScreen, CashWithChangeShowsTheResultAndClosesItself) {
    const qint64 price = ringUpCheapProduct(reg);
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    EXPECT_FALSE(screen.isShown(QStringLiteral("checkout-modal")));

    page->_guardedOpenCheckout();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-modal")); }));
    ASSERT_TRUE(openedByController());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-left-zone")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("checkout-right-zone")));
    EXPECT_EQ(screen.property(QStringLiteral("checkout-title"), "text").toString(),
              QStringLiteral("Afrekenen"));
    EXPECT_TRUE(screen.property(QStringLiteral("close-checkout-dialog"), "enabled").toBool());
    // The frame at 1280 × 720: 980 wide, 94 % of the height.
    EXPECT_DOUBLE_EQ(screen.property(QStringLiteral("checkout-frame"), "width").toDouble(), 980);
    EXPECT_DOUBLE_EQ(screen.property(QStringLiteral("checkout-frame"), "height").toDouble(), 0.94 * 720);

    // Two 5-euro notes, cleared, then 20,00 on the keypad.
    if (state().checkoutQuickCashEnabled()) {
        EXPECT_TRUE(screen.isShown(QStringLiteral("checkout-cash-zone")));
        ASSERT_TRUE(screen.click(QStringLiteral("cash-image-500")));
        ASSERT_TRUE(screen.click(QStringLiteral("cash-image-500")));
        EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("1000"));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-key-clear")));
    }
    type(screen, QStringLiteral("2000"));
    EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("2000"));
    shot(screen, QStringLiteral("checkout_panel_1280x720"));

    // Change, then cash: the sale is finalized and the result shows total and change.
    if (screen.isShown(QStringLiteral("checkout-intent-cash-change")))
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-intent-cash-change")));
    else
        reg.controller().setCheckoutCashOverpaymentResolution(QStringLiteral("change"));
    if (screen.isShown(QStringLiteral("checkout-method-cash")))
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
    else
        QCoro::waitFor(reg.controller().selectCheckoutMethodAndProcess(
            QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("manual")));
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("checkout-title"), "text").toString() ==
               QLatin1String("Afgerekend");
    }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("checkout-result")));
    EXPECT_EQ(state().checkoutResultTotalCents(), price);
    EXPECT_EQ(state().checkoutResultChangeCents(), 2000 - price);
    EXPECT_DOUBLE_EQ(screen.property(QStringLiteral("checkout-result"), "changeCents").toDouble(),
                     double(2000 - price));
    shot(screen, QStringLiteral("checkout_result_1280x720"));

    // The result ends by itself; the panel goes with it.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-modal")); }));
    EXPECT_FALSE(page->checkoutPanelOpen());
    EXPECT_EQ(page->modalDepth(), 0);
    EXPECT_TRUE(state().receiptLines().isEmpty());
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

// A finger on "Print bon" when the result's time runs out: the result waits for the release, and the release
// hands the receipt to the printer.
TEST_F(CheckoutScreen, APressOnAReceiptActionHoldsTheResultUntilTheRelease) {
    ringUpCheapProduct(reg);
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    page->_guardedQuickCheckout(cashMethod());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-result")); }));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("checkout-result-print"), "enabled", true));
    const QString documentId = state().lastReceiptPrintDocumentId().value_or(QString());
    ASSERT_FALSE(documentId.isEmpty());
    QQuickItem* print = screen.find(QStringLiteral("checkout-result-print"));
    ASSERT_NE(print, nullptr);
    const QPoint centre = print->mapToScene(QPointF(print->width() / 2, print->height() / 2)).toPoint();

    QTest::mousePress(&screen.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // Twice the result's time (400 ms here) with the button held down.
    screen.waitFor([] { return false; }, 800);
    ASSERT_TRUE(screen.isShown(QStringLiteral("checkout-result")));
    QTest::mouseRelease(&screen.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // The print goes on behind the screen; the print path takes the receipt: its journal row counts the
    // attempt (printed, or failed visibly).
    const auto journalRow = [&] {
        return reg.deps->database
            .run([documentId](AppDatabase& d) {
                return PrintJournalRepository(d).findByDocumentId(documentId);
            })
            .result();
    };
    EXPECT_TRUE(screen.waitFor([&] {
        const std::optional<PrintJournalEntry> row = journalRow();
        return row && row->attempts >= 1 && row->status != PrintJournalStatuses::pending();
    }));
    EXPECT_FALSE(state().isBusy());
    screen.waitFor([] { return false; }, 800);
    EXPECT_TRUE(screen.isShown(QStringLiteral("checkout-result")));

    // "Sluiten" ends it.
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-sluiten")));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-modal")); }));
    EXPECT_TRUE(state().receiptLines().isEmpty());
}

// Paid with more than due, the excess kept as change or as a tip: "Print bon" on the result hands the receipt
// to the printer at once in both cases.
TEST_F(CheckoutScreen, PrintBonOnTheResultPrintsAfterChangeAndAfterATip) {
    FakeEscPosPrinter printer;
    venquil::sales_receipt_printer::useReceiptPrinter(reg.db, printer);
    for (const char* chip : {"checkout-intent-cash-change", "checkout-intent-cash-tip"}) {
        SCOPED_TRACE(chip);
        const std::size_t jobsBefore = printer.jobs().size();
        ringUpCheapProduct(reg);
        QmlScreenHarness screen(QSize(1280, 720));
        ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
        page->_guardedOpenCheckout();
        ASSERT_TRUE(openedByController());
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-key-1")); }));
        type(screen, QStringLiteral("2000"));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QString::fromLatin1(chip)); }));
        ASSERT_TRUE(screen.click(QString::fromLatin1(chip)));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-result")); }));
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("checkout-result-print"), "enabled", true));
        const QString documentId = state().lastReceiptPrintDocumentId().value_or(QString());
        ASSERT_FALSE(documentId.isEmpty());

        ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-print")));
        ASSERT_TRUE(reg.waitUntil([&] {
            const std::optional<PrintJournalEntry> row =
                reg.deps->database
                    .run([documentId](AppDatabase& d) {
                        return PrintJournalRepository(d).findByDocumentId(documentId);
                    })
                    .result();
            return row && row->status == PrintJournalStatuses::printed();
        })) << "the receipt was not printed";
        // The receipt itself reached the printer.
        ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
        EXPECT_TRUE(screen.isShown(QStringLiteral("checkout-result")));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-sluiten")));
        ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-modal")); }));
    }
}

// "Afgerekend" after an excess kept as a tip shows the tip and no change, wide and on the narrow register;
// after change it shows the change and no tip.
TEST_F(CheckoutScreen, TheResultShowsTheTipOrTheChange) {
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        for (const char* chip : {"checkout-intent-cash-tip", "checkout-intent-cash-change"}) {
            const bool tip = QLatin1String(chip) == QLatin1String("checkout-intent-cash-tip");
            const std::string name =
                QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()).toStdString() + chip;
            SCOPED_TRACE(name);
            const qint64 price = ringUpCheapProduct(reg);
            ASSERT_LT(price, 2000);
            QmlScreenHarness screen(size);
            ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
            // The result stays until "Sluiten": held as soon as it shows.
            const QMetaObject::Connection holding =
                QObject::connect(&reg.controller(), &PosShellController::stateChanged, &reg.controller(),
                                 [this] { reg.controller().houdCheckoutResultaatOpen(); });
            page->_guardedOpenCheckout();
            ASSERT_TRUE(openedByController());
            ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-key-1")); }));
            type(screen, QStringLiteral("2000"));
            ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QString::fromLatin1(chip)); }));
            ASSERT_TRUE(screen.click(QString::fromLatin1(chip)));
            ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("checkout-method-cash")));
            ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
            ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-result")); }));
            QObject::disconnect(holding);

            EXPECT_EQ(state().checkoutResultTipCents(), tip ? 2000 - price : 0);
            EXPECT_EQ(state().checkoutResultChangeCents(), tip ? 0 : 2000 - price);
            EXPECT_EQ(screen.isShown(QStringLiteral("checkout-result-tip")), tip);
            EXPECT_EQ(screen.isShown(QStringLiteral("checkout-result-change")), !tip);
            const QString shown =
                tip ? QStringLiteral("checkout-result-tip") : QStringLiteral("checkout-result-change");
            EXPECT_EQ(screen.property(shown, "text").toString(), formatEuroNl(2000 - price));
            shot(screen, QStringLiteral("checkout_result_%1_%2x%3")
                             .arg(tip ? QStringLiteral("tip") : QStringLiteral("change"))
                             .arg(size.width())
                             .arg(size.height()));
            ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-sluiten")));
            ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-modal")); }));
            EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
        }
    }
}

// "Print bon" pressed again while the receipt of the first press is still on its way to a slow printer: the
// second press says the receipt is being printed, with no printer error and no offer to print it again, and
// the receipt comes out once.
TEST_F(CheckoutScreen, PrintBonAgainWhileTheReceiptIsUnderWayIsNoPrinterError) {
    FakeEscPosPrinter printer;
    venquil::sales_receipt_printer::useReceiptPrinter(reg.db, printer);
    ringUpCheapProduct(reg);
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    page->_guardedQuickCheckout(cashMethod());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-result")); }));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("checkout-result-print"), "enabled", true));
    const QString documentId = state().lastReceiptPrintDocumentId().value_or(QString());
    ASSERT_FALSE(documentId.isEmpty());
    const std::size_t jobsBefore = printer.jobs().size();

    // The printer does not take the connection yet: the first press's print waits in its connect.
    printer.setMode(FakeEscPosPrinter::Mode::stall);
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-print")));
    ASSERT_TRUE(screen.waitFor(
        [&] { return reg.deps->printOrchestrator->documentsInFlight().contains(documentId); }));
    const qint64 feedbackBefore = state().feedbackVersion();
    // On a loaded machine the sale's own "Afrekenen afgerond." may come before or just after the press's
    // answer: every feedback from here on is noted.
    std::vector<std::pair<QString, QString>> feedbacks;
    const QMetaObject::Connection noting =
        QObject::connect(&reg.controller(), &PosShellController::stateChanged, [&] {
            if (state().feedbackVersion() > feedbackBefore && state().feedbackMessage() &&
                (feedbacks.empty() || feedbacks.back().first != *state().feedbackMessage()))
                feedbacks.emplace_back(*state().feedbackMessage(),
                                       state().feedbackKind().value_or(QString()));
        });
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-print")));
    const QString underWay = QStringLiteral("Bon wordt al afgedrukt.");
    const auto answered = [&] {
        return std::find_if(feedbacks.begin(), feedbacks.end(),
                            [&](const auto& feedback) { return feedback.first == underWay; });
    };
    EXPECT_TRUE(screen.waitFor([&] { return answered() != feedbacks.end(); }))
        << state().feedbackMessage().value_or(QString()).toStdString();
    QObject::disconnect(noting);
    if (answered() != feedbacks.end()) {
        EXPECT_NE(answered()->second, QStringLiteral("error"));
    }
    screen.settle();
    EXPECT_FALSE(page->printerErrorDialog().isOpen());

    // The printer takes it: the first press prints the receipt, once.
    printer.setMode(FakeEscPosPrinter::Mode::accept);
    ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1, 15000));
    // The print goes on behind the screen, which is not busy meanwhile: its own answer follows.
    EXPECT_TRUE(screen.waitFor(
        [&] { return state().feedbackMessage() == std::optional<QString>(QStringLiteral("Bon afgedrukt.")); },
        15000))
        << state().feedbackMessage().value_or(QString()).toStdString();
    EXPECT_FALSE(state().isBusy());
    EXPECT_FALSE(page->printerErrorDialog().isOpen());
    screen.waitFor([] { return false; }, 300);
    EXPECT_EQ(printer.jobs().size(), jobsBefore + 1);
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-result-sluiten")));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-modal")); }));
}

TEST_F(CheckoutScreen, APhysicalKeyboardTypesTheAmountInEveryLayout) {
    // Wide, the narrow register (699 wide) and a phone-wide window with the narrow keypad layout.
    for (const QSize size : {QSize(1280, 720), QSize(699, 720), QSize(420, 860)}) {
        SCOPED_TRACE(size.width());
        ringUpCheapProduct(reg);
        QmlScreenHarness screen(size);
        ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
        page->_guardedOpenCheckout();
        ASSERT_TRUE(openedByController());
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-key-1")); }));
        screen.typeKeys(QStringLiteral("11009"));
        QTest::keyClick(&screen.view(), Qt::Key_Backspace);
        EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("1100"));
        // Letters type nothing.
        screen.typeKeys(QStringLiteral("a"));
        EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("1100"));
        page->_onCheckoutCloseButton();
        ASSERT_FALSE(page->checkoutPanelOpen());
        QCoro::waitFor(reg.controller().clearOrder());
    }
}

// On the narrow register the stacked checkout scrolls; scrolled down to a payment method on one opening, it
// opens at its top again on the next, with "Te betalen" in view.
TEST_F(CheckoutScreen, OpensAtItsTopOnEveryOpeningOnTheNarrowRegister) {
    ringUpCheapProduct(reg);
    QmlScreenHarness screen(QSize(699, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        page->_guardedOpenCheckout();
        ASSERT_TRUE(openedByController());
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-remaining-label")); }));
        shot(screen, QStringLiteral("checkout_opening_%1_699x720").arg(opening));
        QQuickItem* scroll = screen.find(QStringLiteral("checkout-zones-scroll"));
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->property("contentY").toDouble(), 0.0);
        QQuickItem* label = screen.find(QStringLiteral("checkout-remaining-label"));
        ASSERT_NE(label, nullptr);
        const QRectF shown = label->mapRectToItem(scroll, QRectF(0, 0, label->width(), label->height()));
        EXPECT_GE(shown.top(), 0.0);
        EXPECT_LE(shown.bottom(), scroll->height());

        // The operator scrolls down to the payment methods, then closes the checkout.
        const double bottom = scroll->property("contentHeight").toDouble() - scroll->height();
        ASSERT_GT(bottom, 0.0) << "the stacked checkout fits without scrolling";
        scroll->setProperty("contentY", bottom);
        screen.settle();
        page->_onCheckoutCloseButton();
        ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-modal")); }));
    }
}

TEST_F(CheckoutScreen, CardPaymentShowsTheOverlayAndCannotBeDismissedWhileWaiting) {
    useLoopbackCardTerminal(reg, terminal);
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    ringUpCheapProduct(reg);
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    page->_guardedOpenCheckout();
    ASSERT_TRUE(openedByController());

    [[maybe_unused]] auto paying = reg.controller().selectCheckoutMethodAndProcess(
        QStringLiteral("card"), QStringLiteral("card"), QStringLiteral("ccv_its"));
    ASSERT_TRUE(reg.waitUntil(
        [&] { return state().electronicPaymentPhase() == ElectronicPaymentPhase::waiting; }, 10000));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-electronic-overlay")); }));
    EXPECT_EQ(screen.property(QStringLiteral("checkout-electronic-overlay"), "phase").toString(),
              QStringLiteral("waiting"));
    EXPECT_TRUE(screen.property(QStringLiteral("checkout-electronic-overlay"), "canCancel").toBool());
    EXPECT_FALSE(screen.property(QStringLiteral("checkout-electronic-overlay"), "canClose").toBool());

    // A tap on the dimmed area (a corner of the screen) and the close request change nothing.
    QTest::mouseClick(&screen.view(), Qt::LeftButton, {}, QPoint(8, 8));
    page->_onCheckoutCloseButton();
    page->_onCheckoutOutsideTap();
    EXPECT_TRUE(page->checkoutPanelOpen());
    EXPECT_TRUE(state().isCheckoutOpen());
    shot(screen, QStringLiteral("checkout_card_waiting_1280x720"));

    // The terminal approves: the sale is finalized, the result shows and the panel closes itself.
    terminal.answerHeldRequests(FakeOpiScript::approve({}));
    ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutResultVisible(); }, 15000));
    ASSERT_TRUE(screen.waitFor([&] { return !page->checkoutPanelOpen(); }, 10000));
    EXPECT_TRUE(state().receiptLines().isEmpty());
    EXPECT_EQ(page->modalDepth(), 0);
}

// "Pin" on a register without a terminal integration: the card payment is recorded only after the operator
// confirmed that the separate terminal approved it, wide and narrow; the demonstration register pays at once.
TEST_F(CheckoutScreen, CardWithoutTerminalIsRecordedOnlyAfterTheOperatorConfirmedIt) {
    const struct {
        QSize size;
        const char* name;
    } screens[] = {{QSize(1280, 720), "1280x720"}, {QSize(400, 800), "400x800"}};
    for (const auto& shown : screens) {
        const qint64 price = ringUpCheapProduct(reg);
        QmlScreenHarness screen(shown.size);
        ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
        page->_guardedOpenCheckout();
        ASSERT_TRUE(openedByController()) << shown.name;
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-method-card")); }))
            << shown.name;
        EXPECT_FALSE(screen.isShown(QStringLiteral("checkout-card-confirm"))) << shown.name;

        // Asked first; "Annuleren" records nothing.
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-card"))) << shown.name;
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-card-confirm")); }))
            << shown.name;
        EXPECT_EQ(screen.property(QStringLiteral("checkout-card-confirm-text"), "text").toString(),
                  cardConfirmationText(price))
            << shown.name;
        EXPECT_TRUE(state().checkoutAttempts().isEmpty()) << shown.name;
        shot(screen, QStringLiteral("checkout_card_confirm_") + QLatin1String(shown.name));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-card-confirm-no"))) << shown.name;
        ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("checkout-card-confirm")); }))
            << shown.name;
        reg.waitUntil([] { return false; }, 50);
        EXPECT_TRUE(state().checkoutAttempts().isEmpty()) << shown.name;
        EXPECT_FALSE(state().checkoutResultVisible()) << shown.name;

        // Confirmed: the payment is recorded and the sale is finalized.
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-card"))) << shown.name;
        ASSERT_TRUE(screen.waitFor([&] {
            return screen.isShown(QStringLiteral("checkout-card-confirm-yes"));
        })) << shown.name;
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-card-confirm-yes"))) << shown.name;
        ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutResultVisible(); })) << shown.name;
        EXPECT_EQ(state().checkoutResultTotalCents(), price) << shown.name;
        ASSERT_TRUE(screen.waitFor([&] { return !page->checkoutPanelOpen(); })) << shown.name;
        EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
    }

    // The demonstration register: the demonstration provider pays without a question.
    reg.deps->demonstrationRegister = true;
    ringUpCheapProduct(reg);
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    page->_guardedOpenCheckout();
    ASSERT_TRUE(openedByController());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-method-card")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-card")));
    ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutResultVisible(); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("checkout-card-confirm")));
}

// A part paid by card, then more than the rest typed: the excess is cash (change or tip), not the card's
// cashback, wide and on the narrow register.
TEST_F(CheckoutScreen, AnAmountTypedAfterAPartPaidByCardIsACashExcess) {
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const qint64 price = ringUpCheapProduct(reg);
        ASSERT_GE(price, 10);
        const qint64 byCard = price / 2 / 5 * 5; // the cash rest needs no rounding
        const qint64 typed = price;              // the whole price again: the rest is price - byCard
        QmlScreenHarness screen(size);
        ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
        page->_guardedOpenCheckout();
        ASSERT_TRUE(openedByController()) << name.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-method-card")); }));
        type(screen, QString::number(byCard));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-card")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-card-confirm-yes")); }));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-card-confirm-yes")));
        ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutPaidCents() == byCard && !state().isBusy(); }))
            << name.toStdString();

        type(screen, QString::number(typed));
        ASSERT_TRUE(screen.waitFor([&] {
            return screen.isShown(QStringLiteral("checkout-intent-cash-change"));
        })) << name.toStdString();
        EXPECT_TRUE(screen.isShown(QStringLiteral("checkout-intent-cash-tip")));
        EXPECT_FALSE(screen.isShown(QStringLiteral("checkout-intent-card-cashback"))) << name.toStdString();
        EXPECT_FALSE(screen.isShown(QStringLiteral("checkout-intent-card-tip"))) << name.toStdString();
        shot(screen, QStringLiteral("checkout_cash_excess_after_card_") + name);

        // Change, then cash: the sale ends with the excess handed back.
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-intent-cash-change")));
        ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("checkout-method-cash")));
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-method-cash")));
        ASSERT_TRUE(reg.waitUntil([&] { return state().checkoutResultVisible(); })) << name.toStdString();
        EXPECT_EQ(state().checkoutResultChangeCents(), typed - (price - byCard)) << name.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return !page->checkoutPanelOpen(); })) << name.toStdString();
        EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
    }
}

TEST_F(CheckoutScreen, PhoneLayoutBelow600) {
    ringUpCheapProduct(reg);
    QmlScreenHarness screen(QSize(400, 800));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    page->_guardedOpenCheckout();
    ASSERT_TRUE(openedByController());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("checkout-telefoon")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("checkout-left-zone")));
    if (state().checkoutQuickCashEnabled()) {
        ASSERT_TRUE(screen.click(QStringLiteral("checkout-snelbedrag-2000")));
        EXPECT_EQ(state().checkoutAmountInput(), QStringLiteral("2000"));
    } else {
        type(screen, QStringLiteral("2000"));
    }
    EXPECT_TRUE(screen.isShown(QStringLiteral("checkout-amount-display")));
    shot(screen, QStringLiteral("checkout_phone_400x800"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_checkout_flow_test
