// The sales page's three small notices on the example shop, through their real QML: the printer error
// dialog's retry loop, the card refund notice and the cancel-sale confirmation, each also closed by a tap
// beside it.

#include "app/sales/tables/pos_table_choice_test_register.h"

#include "app/sales/checkout/pos_printer_error_dialog.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "app/sales/tables/pos_card_refund_notice.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickView>
#include <QTest>

namespace pos_notices_flow_test {

using namespace venquil;
using venquil::pos_table_choice_test_register::TableChoiceRegister;
using venquil::testing::QmlScreenHarness;

// Runs the page's printer loop to its end and marks it done.
QCoro::Task<void> printLoop(PosShellPageState* page, ReceiptPrintOutcome first,
                            PosShellPageState::ReceiptPrintRetry retry, bool* done) {
    // A local in this coroutine's frame, so the retry stays alive for as long as the loop may call
    // it.
    PosShellPageState::ReceiptPrintRetry again = retry;
    // A QCoro task starts running at the call, so the dialog can be open before the caller gets
    // control back.
    auto looping = page->_showPrinterErrorDialogIfNeeded(first, again);
    co_await looping;
    *done = true;
}

// The flag is written after the wait ends and the page is not touched again, so this can finish
// after the page is gone. The flag itself has to outlive the task.
QCoro::Task<void> refundNotice(PosShellPageState* page, qint64 cents, bool* closed) {
    auto showing = page->toonPinTeruggestortMelding(cents);
    co_await showing;
    *closed = true;
}

// The answer stays empty until the question closes, which lets a test tell "not answered yet" from
// "no".
QCoro::Task<void> cancelQuestion(PosShellPageState* page, std::optional<bool>* answer) {
    auto asking = page->showPosCancelSaleConfirmDialog();
    const bool confirmed = co_await asking;
    *answer = confirmed;
}

// A tap on the dimmed page, away from any dialog.
void tapBeside(QmlScreenHarness& screen) {
    // A fixed point near the top left corner of the window. It is a plain mouse click that waits
    // for nothing, so callers first make sure the dialog is open.
    QTest::mouseClick(&screen.view(), Qt::LeftButton, {}, QPoint(8, 8));
}

// Adds loaders that put a single QML layer over the register's page. The QML holds a plain pointer
// to that page, so the tests declare the register before the screen and the screen is destroyed
// first.
struct NoticesRegister : TableChoiceRegister {
    // The layer with the printer error dialog. thePage is a required property, so it is handed
    // over at creation; without it the item would not load.
    bool loadCheckoutParts(QmlScreenHarness& screen) {
        return screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property PosShellPageState thePage; PosCheckoutPartsLayer { page: thePage; anchors.fill: parent } })",
                                 {{"thePage", QVariant::fromValue(&page)}});
    }
    // The layer with the page's questions, such as the one about cancelling a sale.
    bool loadDialogs(QmlScreenHarness& screen) {
        return screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property PosShellPageState thePage; PosDialogsLayer { page: thePage; anchors.fill: parent } })",
                                 {{"thePage", QVariant::fromValue(&page)}});
    }
};

// Three runs on the same page, so each also shows that the run before it left nothing open.
TEST(PrinterErrorNotice, RetriesWhileItFailsAndStopsOnClosePrintOrTapBeside) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    NoticesRegister r;
    QmlScreenHarness screen(QSize(1024, 700));
    ASSERT_TRUE(r.loadCheckoutParts(screen)) << screen.errors().toStdString();
    // The retry prints once `printsAfter` retries have run; each failure names the bar printer.
    int retries = 0;
    int printsAfter = 0;
    // The counters are captured by reference, so each run below can reset them and use the same
    // retry again.
    const PosShellPageState::ReceiptPrintRetry retry =
        [&]() -> QCoro::Task<std::optional<ReceiptPrintOutcome>> {
        ++retries;
        // With printsAfter at 100 the retries in this test keep failing; with 1 the first retry
        // already prints.
        co_return ReceiptPrintOutcome{retries >= printsAfter, QStringLiteral("Bar")};
    };
    // The first failure names another printer than the retries do, so the dialog's title tells
    // which outcome it is showing.
    const ReceiptPrintOutcome failed{false, QStringLiteral("Bonprinter")};
    const QString close = QStringLiteral("printer-error-dialog-close");
    const QString again = QStringLiteral("printer-error-dialog-retry");

    // Keeps failing: the dialog comes back after every retry until "Sluiten".
    printsAfter = 100;
    bool done = false;
    // Not awaited here: the loop waits for a tap, and the test has to go on to give it.
    auto first = printLoop(&r.page, failed, retry, &done);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(again); }));
    EXPECT_EQ(screen.property("printer-error-dialog-title", "text").toString(), "Printerfout — Bonprinter");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("printer-error"));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(screen.click(again));
        // The counter goes up before the new outcome reaches the page, so the count alone does not
        // mean that the dialog is back. The next wait is for the QML to show it.
        ASSERT_TRUE(screen.waitFor([&] { return retries == round && r.page.printerErrorDialog().isOpen(); }));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(again); }));
        EXPECT_EQ(r.page.printerErrorDialog().titel(), "Printerfout — Bar");
    }
    ASSERT_TRUE(screen.click(close));
    ASSERT_TRUE(r.reg.waitUntil([&] { return done; }));
    // Two taps on retry gave two retries; closing added none.
    EXPECT_EQ(retries, 2);
    EXPECT_EQ(r.page.modalDepth(), 0);

    // Prints on the first retry: one retry, no dialog after it.
    retries = 0;
    printsAfter = 1;
    done = false;
    auto second = printLoop(&r.page, failed, retry, &done);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(again); }));
    ASSERT_TRUE(screen.click(again));
    ASSERT_TRUE(r.reg.waitUntil([&] { return done; }));
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(r.page.printerErrorDialog().isOpen());

    // A tap beside the dialog counts as "Sluiten": no retry.
    retries = 0;
    done = false;
    auto third = printLoop(&r.page, failed, retry, &done);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(again); }));
    screen.settle();
    tapBeside(screen);
    ASSERT_TRUE(r.reg.waitUntil([&] { return done; }));
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(r.page.modalDepth(), 0);
}

// Needs no screen, because the question is answered in code.
TEST(PrinterErrorNotice, NothingToShowOrARetryWithoutOutcomeEndsTheLoop) {
    NoticesRegister r;
    QStringList asked;
    // Answers "retry" each time, so the loop can end through an outcome alone. A failure without a
    // printer name is noted as "-".
    r.page.setPrinterErrorAsker([&asked](ReceiptPrintOutcome outcome, bool) -> QCoro::Task<bool> {
        asked << outcome.failedPrinterLabel.value_or(QStringLiteral("-"));
        co_return true;
    });
    int retries = 0;
    const PosShellPageState::ReceiptPrintRetry nothing =
        [&retries]() -> QCoro::Task<std::optional<ReceiptPrintOutcome>> {
        ++retries;
        // No outcome must end the loop. If it counted as another failure, the asker's standing
        // "retry" would keep the loop going.
        co_return std::nullopt;
    };
    // Neither a missing outcome nor a successful print may ask anything. The failure after them
    // asks once and retries once.
    QCoro::waitFor(r.page._showPrinterErrorDialogIfNeeded(std::nullopt, nothing));
    QCoro::waitFor(r.page._showPrinterErrorDialogIfNeeded(ReceiptPrintOutcome{true, std::nullopt}, nothing));
    EXPECT_TRUE(asked.isEmpty());
    QCoro::waitFor(r.page._showPrinterErrorDialogIfNeeded(ReceiptPrintOutcome{false, std::nullopt}, nothing));
    EXPECT_EQ(asked, QStringList{"-"});
    EXPECT_EQ(retries, 1);
}

TEST(CardRefundNotice, TextNamesTheAmountWithCommaAndTwoDecimals) {
    // Starts with a space because it follows directly on the amount.
    const QString rest = QStringLiteral(
        " gaat terug op de pas waarmee de klant betaalde. De klant hoeft niet te pinnen; de pinautomaat doet "
        "niets.\n\nHet kan tot 14 werkdagen duren voordat het bedrag weer op de rekening van de klant "
        "staat.");
    // Five cents needs the zeros filled in, and € 1234,00 has no thousands separator.
    EXPECT_EQ(pinTeruggestortTekst(5), QStringLiteral("€ 0,05") + rest);
    EXPECT_EQ(pinTeruggestortTekst(1250), QStringLiteral("€ 12,50") + rest);
    EXPECT_EQ(pinTeruggestortTekst(123400), QStringLiteral("€ 1234,00") + rest);
}

// Both ways of closing run on one page, so the second round also shows that the notice can open
// again.
TEST(CardRefundNotice, TheDialogWaitsForOkOrATapBeside) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    NoticesRegister r;
    QmlScreenHarness screen(QSize(1024, 700));
    ASSERT_TRUE(r.loadLayer(screen)) << screen.errors().toStdString();
    EXPECT_FALSE(screen.isShown(QStringLiteral("pin-teruggestort-melding")));

    bool closed = false;
    // The task is kept and not awaited, so the test can look at the open notice and then close it.
    auto showing = refundNotice(&r.page, 5, &closed);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pin-teruggestort-melding")); }));
    EXPECT_EQ(screen.property("pin-teruggestort-melding-titel", "text").toString(), "Teruggestort op de pas");
    EXPECT_TRUE(screen.property("pin-teruggestort-melding-tekst", "text")
                    .toString()
                    .startsWith("€ 0,05 gaat terug op de pas waarmee de klant betaalde."));
    EXPECT_EQ(r.page.modalDepth(), 1);
    screen.settle();
    screen.saveScreenshot(QStringLiteral("pin-teruggestort-melding"));
    // The caller is still waiting while the notice is on screen; only the tap below lets it go on.
    EXPECT_FALSE(closed);
    ASSERT_TRUE(screen.click(QStringLiteral("pin-teruggestort-melding-ok")));
    ASSERT_TRUE(r.reg.waitUntil([&] { return closed; }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("pin-teruggestort-melding")));
    EXPECT_EQ(r.page.modalDepth(), 0);

    closed = false;
    auto again = refundNotice(&r.page, 1250, &closed);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pin-teruggestort-melding")); }));
    tapBeside(screen);
    ASSERT_TRUE(r.reg.waitUntil([&] { return closed; }));
    EXPECT_EQ(r.page.modalDepth(), 0);
}

// Destroying the page while its notice is open must resume the waiting caller, or that caller
// would hang for good.
TEST(CardRefundNotice, APageThatGoesEndsTheWait) {
    bool closed = false;
    // Declared outside the block, as is the flag, so that both outlive the page.
    std::optional<QCoro::Task<void>> showing;
    {
        NoticesRegister r;
        showing.emplace(refundNotice(&r.page, 500, &closed));
        // Holds without any waiting, because the task has run up to its first suspension by the
        // time the call returns.
        ASSERT_TRUE(r.page.cardRefundNotice().isOpen());
    }
    // The register and its own wait function are gone by now, so Qt's wait runs the event loop,
    // for at most two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 2000));
}

// Asks the question directly first and then through the operation that would void the sale.
TEST(CancelSaleNotice, ATapBesideLeavesTheSaleAndBackAnswersNo) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    NoticesRegister r;
    // Puts a line on the receipt, so that there is something to lose.
    r.add();
    QmlScreenHarness screen(QSize(1024, 700));
    ASSERT_TRUE(r.loadDialogs(screen)) << screen.errors().toStdString();

    std::optional<bool> answer;
    auto asking = cancelQuestion(&r.page, &answer);
    ASSERT_TRUE(screen.waitFor([&] { return r.page.pageDialogs().questionOpen(); }));
    screen.settle();
    tapBeside(screen);
    ASSERT_TRUE(r.reg.waitUntil([&] { return answer.has_value(); }));
    // A real "no", not a missing answer: the wait above ended because a value had come in.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(r.page.modalDepth(), 0);

    // Through the page operation: a tap beside voids nothing.
    r.page._confirmAndVoidSaleOrder();
    ASSERT_TRUE(screen.waitFor([&] { return r.page.pageDialogs().questionOpen(); }));
    screen.settle();
    tapBeside(screen);
    ASSERT_TRUE(screen.waitFor([&] { return !r.page.pageDialogs().questionOpen(); }));
    // The condition stays false, so this runs the event loop for the whole 200 ms. A void started
    // by mistake gets that time to show up before the checks below.
    r.reg.waitUntil([] { return false; }, 200);
    EXPECT_EQ(r.state().receiptLines().size(), 1);
    // This message appears when a sale is voided, so its absence backs up the line count.
    EXPECT_NE(r.state().feedbackMessage(), std::optional<QString>(QStringLiteral("Bon geannuleerd.")));
}

} // namespace pos_notices_flow_test
