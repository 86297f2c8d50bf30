// "Tafel terughalen" through the real controller on the example shop: a paid table comes back onto its table
// after the refund question; a direct sale, an unknown number and a cancelled question change nothing. The
// dialogs are answered through the page's dialog object, and once through the real QML.

#include "pos_table_choice_test_register.h"

#include "app/sales/tables/pos_card_refund_notice.h"
#include "core/domain/sales/bonnummer.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

namespace pos_table_retrieval_flow_test {

using namespace venquil;
using venquil::pos_table_choice_test_register::TableChoiceRegister;
using venquil::testing::QmlScreenHarness;

// The example shop with a few ways to pay.
struct RetrievalRegister : TableChoiceRegister {
    // Receipts carry this register's number (1) before its receipt number.
    RetrievalRegister() {
        // Waits for the write, so that the device number is in place before a test pays its first
        // sale and reads its receipt number.
        reg.deps->database
            .run([](AppDatabase& d) {
                DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, venquil::testing::kSalesLocation);
            })
            .waitForFinished();
    }
    // The checkout steps must run in this order, each one finished before the next: open, fill in
    // the amount, pay, then close the result. A failed ASSERT leaves only this helper, not the
    // calling test, so the checkout result then stays unfinished.
    void payCash() {
        PosShellController& c = reg.controller();
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        ASSERT_EQ(c.state().errorMessage(), std::nullopt);
        QCoro::waitFor(c.finishCheckoutResult());
    }
    // Pays a table's order (two of the product) in cash; the sale's displayed receipt number.
    QString payTable(const QString& tableId) {
        // The table is opened first so that both articles land on its order. Adding the same
        // product twice gives one receipt line with quantity 2.
        QCoro::waitFor(reg.controller().openTable(tableId));
        add();
        add();
        return payAndNumber();
    }
    // Opens no table, so it gives a direct sale only while no table is active: on a fresh register
    // or after an earlier order has been paid.
    QString payDirectSale() {
        add();
        return payAndNumber();
    }
    QString payAndNumber() {
        // Read before paying, because finishing the checkout leaves the order, and the sale is
        // looked up by this id.
        const QString orderId = state().activeOrderId().value_or(QString());
        payCash();
        const std::optional<SaleEntry> sale =
            reg.deps->database
                .run([orderId](AppDatabase& d) { return SalesRepository(d).findByOrderId(orderId); })
                .result();
        // Without a sale or a number this gives an empty text instead of failing here; the
        // callers' comparisons show the problem.
        return sale ? BonnummerVanVerkoop::bonnummer(*sale).value_or(QString()) : QString();
    }
    QString rowTitles() {
        QStringList titles;
        for (const QVariant& row : dialogs().rows())
            titles << row.toMap().value(QStringLiteral("titel")).toString();
        return titles.join(QLatin1Char(','));
    }
};

TEST(TafelTerughalenFlow, APaidTableComesBackOntoItsTableWithItsArticles) {
    RetrievalRegister r;
    const QString receipt = r.payTable(QStringLiteral("table-03"));
    // The table must be left after payment, otherwise finding it active at the end would prove
    // nothing.
    ASSERT_EQ(r.state().activeTableId(), std::nullopt);

    // Opened first, so that the check below shows that starting the retrieval closes the panel.
    r.page.setActionsPanelOpen(true);
    r.page._openTafelTerughalenModal();
    ASSERT_TRUE(r.waitForDialog("lijst"));
    EXPECT_FALSE(r.page.actionsPanelOpen());
    EXPECT_EQ(r.page.modalDepth(), 1);
    ASSERT_EQ(r.dialogs().rows().size(), 1);
    const QVariantMap row = r.dialogs().rows().first().toMap();
    EXPECT_EQ(row.value(QStringLiteral("titel")).toString(), QStringLiteral("Tafel 3"));
    // Only the start is compared, because the time of the sale follows it.
    EXPECT_TRUE(row.value(QStringLiteral("onderregel"))
                    .toString()
                    .startsWith(QStringLiteral("Bon ") + receipt + QStringLiteral(" · ")));
    // A row is answered with its sale id; the same dialog takes "zoeken" for the number search.
    r.dialogs().answer(row.value(QStringLiteral("saleId")));

    // A cash sale: the card option is the manual one.
    ASSERT_TRUE(r.waitForDialog("vraag"));
    // Coming from the list, the question is named after the table. After a number search it is
    // named after the receipt.
    EXPECT_EQ(r.dialogs().title(), QStringLiteral("Tafel 3 terughalen?"));
    QStringList answers;
    for (const QVariant& button : r.dialogs().buttons())
        answers << button.toMap().value(QStringLiteral("answer")).toString();
    // The empty answer is cancel. The card answer is "pin-handmatig" and not "pin", because a cash
    // sale has no card payment to send back.
    EXPECT_EQ(answers, (QStringList{QString(), QStringLiteral("pin-handmatig"), QStringLiteral("contant")}));
    r.dialogs().answer(QStringLiteral("contant"));

    // The controller reports the recall once the table is open again with its articles.
    const QString recalled =
        QStringLiteral("Tafelbon ") + receipt + QStringLiteral(" teruggehaald; de tafel staat weer open.");
    // Answering only starts the recall, so the test waits for its closing message. On failure the
    // output shows the dialog that was open instead.
    ASSERT_TRUE(r.reg.waitUntil([&] { return r.state().feedbackMessage() == recalled; }))
        << r.dialogs().title().toStdString() << ": " << r.dialogs().text().toStdString();
    EXPECT_EQ(r.state().activeTableId(), QStringLiteral("table-03"));
    ASSERT_EQ(r.state().receiptLines().size(), 1);
    // Both articles are back as the single line they were before payment.
    EXPECT_EQ(r.state().receiptLines().first().quantity, 2);
    EXPECT_EQ(r.page.modalDepth(), 0);
    EXPECT_EQ(r.page.lastNotice(), std::nullopt);

    // Once only: the list no longer offers it.
    r.page._openTafelTerughalenModal();
    // The list still opens when nothing can be retrieved; it is just empty.
    ASSERT_TRUE(r.waitForDialog("lijst"));
    EXPECT_TRUE(r.dialogs().rows().isEmpty());
    r.dialogs().dismiss();
    EXPECT_EQ(r.page.modalDepth(), 0);
}

TEST(TafelTerughalenFlow, CancellingBeforeTheQuestionIsAnsweredChangesNothing) {
    RetrievalRegister r;
    r.payTable(QStringLiteral("table-04"));
    r.page._openTafelTerughalenModal();
    ASSERT_TRUE(r.waitForDialog("lijst"));
    r.dialogs().answer(r.dialogs().rows().first().toMap().value(QStringLiteral("saleId")));
    ASSERT_TRUE(r.waitForDialog("vraag"));
    // Dismissing the question must count as cancel, the same as its empty answer.
    r.dialogs().dismiss();
    // The condition is never true, so this just runs out the wait and gives a wrongly started
    // recall time to show itself in the checks below.
    r.reg.waitUntil([] { return false; }, 200);
    EXPECT_EQ(r.state().activeTableId(), std::nullopt);
    EXPECT_TRUE(r.state().receiptLines().isEmpty());

    // Cancelling the number search, too.
    r.page._openTafelTerughalenModal();
    ASSERT_TRUE(r.waitForDialog("lijst"));
    // The sale is still offered, so the cancelled question did not use it up.
    EXPECT_EQ(r.rowTitles(), QStringLiteral("Tafel 4"));
    r.dialogs().answer(QStringLiteral("zoeken"));
    ASSERT_TRUE(r.reg.waitUntil([&] { return !r.asked.isEmpty(); }));
    // `typed` is not set, so the input dialog returns an invalid value, which stands for cancel.
    // The record holds the dialog's kind and title.
    EXPECT_EQ(r.asked, QStringList{QStringLiteral("numeric:Tafel terughalen")});
    r.reg.waitUntil([] { return false; }, 100);
    // Cancelling the input ends the retrieval; it does not go back to the list.
    EXPECT_TRUE(r.dialogs().dialog().isEmpty());
    EXPECT_EQ(r.state().activeTableId(), std::nullopt);
}

TEST(TafelTerughalenFlow, NumberSearchFindsATableSaleAndRefusesOthers) {
    RetrievalRegister r;
    // Paid before any table is opened, so that it counts as a direct sale.
    const QString direct = r.payDirectSale();
    const QString tafel = r.payTable(QStringLiteral("table-06"));
    // The cases share one register. That works because none of them goes through with a recall:
    // the last one stops at the question, which leaves the table sale as it was.
    const struct {
        const char* name;
        QString number;
        const char* dialog;
        QString title;
        QString textPart;
    } cases[] = {
        {"a direct sale", direct, "melding",
         QStringLiteral("Bon ") + direct + QStringLiteral(" niet terug te halen"),
         QStringLiteral("Retour op bon")},
        {"an unknown number", QStringLiteral("9999"), "melding", QStringLiteral("Tafel terughalen"),
         QStringLiteral("Bon niet gevonden")},
        {"the table sale", tafel, "vraag",
         QStringLiteral("Tafelbon ") + tafel + QStringLiteral(" terughalen?"),
         QStringLiteral("De klant betaalde met: ")},
    };
    for (const auto& c : cases) {
        // The dialog answer is read when the input is asked for, so it has to be set before
        // "zoeken" is chosen.
        r.typed = c.number;
        r.page._openTafelTerughalenModal();
        ASSERT_TRUE(r.waitForDialog("lijst")) << c.name;
        r.dialogs().answer(QStringLiteral("zoeken"));
        ASSERT_TRUE(r.waitForDialog(c.dialog)) << c.name;
        EXPECT_EQ(r.dialogs().title(), c.title) << c.name;
        EXPECT_TRUE(r.dialogs().text().contains(c.textPart))
            << c.name << ": " << r.dialogs().text().toStdString();
        r.dialogs().dismiss();
        // The next case must start without a dialog, so that its waits can't be met by one left
        // over from this case.
        ASSERT_TRUE(r.reg.waitUntil([&] { return r.dialogs().dialog().isEmpty(); }));
    }
    EXPECT_EQ(r.state().activeTableId(), std::nullopt);
    EXPECT_EQ(r.page.modalDepth(), 0);
}

TEST(TafelTerughalenFlow, NobodySignedInGetsTheOperatorNotice) {
    RetrievalRegister r;
    r.reg.signOut();
    r.page._openTafelTerughalenModal();
    // Checked without waiting: the refusal comes within the call itself, before a dialog opens.
    ASSERT_TRUE(r.page.lastNotice());
    EXPECT_EQ(r.page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    EXPECT_TRUE(r.dialogs().dialog().isEmpty());
}

// Awaits the card refund notice and marks it closed.
QCoro::Task<void> awaitRefundNotice(PosShellPageState* page, qint64 cents, bool* closed) {
    // Both pointers are used after the coroutine has been suspended, so the page and the flag must
    // outlive the notice.
    auto telling = page->toonPinTeruggestortMelding(cents);
    co_await telling;
    *closed = true;
}

TEST(TafelTerughalenFlow, CardRefundNoticeNamesTheAmount) {
    RetrievalRegister r;
    bool closed = false;
    // A QCoro task runs at once up to its first suspension, so the notice is already open when
    // this returns and needs no wait.
    auto telling = awaitRefundNotice(&r.page, 2550, &closed);
    ASSERT_TRUE(r.page.cardRefundNotice().isOpen());
    EXPECT_TRUE(r.page.cardRefundNotice().tekst().startsWith(
        QStringLiteral("€ 25,50 gaat terug op de pas waarmee de klant betaalde.")));
    EXPECT_EQ(r.page.modalDepth(), 1);
    // Still false while the notice is open: a caller that awaits it is really held up.
    EXPECT_FALSE(closed);
    // It completes once it is closed.
    r.page.cardRefundNotice().sluit();
    // The waiting coroutine may resume a little later through the event loop, so the flag is
    // waited for.
    ASSERT_TRUE(r.reg.waitUntil([&] { return closed; }));
    EXPECT_EQ(r.page.modalDepth(), 0);
    EXPECT_EQ(r.page.lastNotice(), std::nullopt);
}

TEST(TafelTerughalenScreen, TheSheetAndTheQuestionThroughTheLayer) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    RetrievalRegister r;
    // Two paid tables, so that the order of the list matters: the one paid last comes first, which
    // is why the first row leads to table-05 at the end.
    r.payTable(QStringLiteral("table-02"));
    r.payTable(QStringLiteral("table-05"));
    QmlScreenHarness screen;
    ASSERT_TRUE(r.loadLayer(screen)) << screen.errors().toStdString();
    EXPECT_FALSE(screen.isShown(QStringLiteral("tafel-terughalen-dialoog")));
    r.page._openTafelTerughalenModal();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tafel-terughalen-lijst")); }));
    // Lets the screen come to rest before the picture is taken.
    screen.settle();
    screen.saveScreenshot(QStringLiteral("tafel-terughalen-lijst"));
    const QString saleId = r.dialogs().rows().first().toMap().value(QStringLiteral("saleId")).toString();
    // The row's object name ends in the sale id, the same key the rules build for it.
    ASSERT_TRUE(screen.click(QStringLiteral("tafel-terughalen-") + saleId));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tafel-terughalen-contant")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("tafel-terughalen-pin")));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("tafel-terughalen-vraag"));
    ASSERT_TRUE(screen.click(QStringLiteral("tafel-terughalen-contant")));
    // Also waits until the register is no longer busy, since the table can become active before
    // the recall has finished.
    ASSERT_TRUE(r.reg.waitUntil(
        [&] { return r.state().activeTableId() == QStringLiteral("table-05") && !r.state().isBusy(); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("tafel-terughalen-vraag")));
}

} // namespace pos_table_retrieval_flow_test
