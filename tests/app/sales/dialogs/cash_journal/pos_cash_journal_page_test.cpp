// The cash journal over the real controller of the example shop: a cash sale, a parked and a cancelled
// order, the journal opened through the page operation, the sale's detail with its VAT, its payment and a
// card terminal's receipt, the reprint on a printer on loopback with the printer error loop, the e-mail
// with its address check, and the journal on screen (normal and compact).

#include "app/sales/sales_page_fixture.h"
#include "app/sales/sales_receipt_printer.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/dialogs/cash_journal/pos_cash_journal_model.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/fake_escpos_printer.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace pos_cash_journal_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::QmlScreenHarness;

// The layer gets its page through a required property, so the component cannot be created without
// the value that load() passes along.
const QByteArray kJournalLayerSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                       "    required property PosShellPageState thePage\n"
                                       "    PosCashJournalLayer { page: thePage; anchors.fill: parent }\n}\n";

// The merchant lines hold an empty string and a lone space on purpose. The detail test expects
// those two to be dropped and the indentation of the first line to be kept, so six stored lines
// become four.
const QString kTerminalReference = QStringLiteral(
    R"({"provider":"ccv_its","authCode":"A7731","terminalId":"40012","cardType":"Maestro","maskedPan":"****1234",)"
    R"("merchantReceiptLines":["   VENQUIL TESTWINKEL","",  "Terminal   40012", "Maestro    ****1234", " ",)"
    R"("BETAALD"],"signatureRequired":false,"identificationRequired":false})");

// Each test gets its own register, printer and page. The helpers drive the real controller to
// create sales and orders, then open the journal through the page, so the rows come from stored
// data and not from hand-made lists.
class PosCashJournalPage : public ::testing::Test {
protected:
    void SetUp() override {
        reg.signIn();
        reg.initialize();
        for (const PosProductView& p : state().products())
            if (p.id == QLatin1String("prod-cola"))
                cola = p;
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on cola
        // being a real product.
        ASSERT_FALSE(cola.id.isEmpty());
        useReceiptPrinter();
        // The refresh comes after the register number and the printer routing have been written to
        // the database behind the controller's back.
        QCoro::waitFor(reg.controller().refreshPrintManagement());
    }

    // Asks the controller anew at each call, so an expectation after an awaited step sees the
    // state as it is then.
    const PosShellState& state() { return reg.controller().state(); }
    // Gives false when the register stays busy or loading until the wait runs out, so callers have
    // to check the result.
    bool quiet() {
        return reg.waitUntil([&] { return !state().isBusy() && !state().isLoading(); });
    }

    // The fake printer as the receipt printer of the print routing; receipts carry register number 1.
    void useReceiptPrinter() {
        reg.db.run([](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, venquil::testing::kSalesLocation);
        });
        venquil::sales_receipt_printer::useReceiptPrinter(reg.db, printer);
    }

    // Adds the product one at a time, each addition awaited before the next. The assertion below
    // ends just this helper: a caller goes on after a failure.
    void ring(int times = 1) {
        for (int i = 0; i < times; ++i)
            QCoro::waitFor(reg.controller().addProduct(cola));
        ASSERT_TRUE(quiet());
    }

    // Two colas paid in cash; the sale's id.
    QString sellInCash() {
        ring(2);
        PosShellController& c = reg.controller();
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        // This function returns a value, which rules out the ASSERT macros. A failed checkout is
        // recorded here and the function carries on.
        EXPECT_EQ(state().errorMessage(), std::nullopt);
        // The id is read before the checkout result is finished. Without a receipt it becomes an
        // empty string, so a caller can test for that.
        const QString saleId = state().lastReceiptSaleId().value_or(QString());
        QCoro::waitFor(c.finishCheckoutResult());
        EXPECT_TRUE(quiet());
        return saleId;
    }

    // The sale's payment as if a card terminal had made it: its completed attempt keeps the terminal's
    // reference.
    void storeTerminalReference(const QString& saleId) {
        // Just the reference changes; the payment method stays cash. That is why the detail later
        // names the payment "Contant" and still has terminal lines.
        reg.db.run([saleId](AppDatabase& d) {
            d.connection().execute("UPDATE payment_attempts SET external_reference = ? WHERE sale_id = ?",
                                   kTerminalReference, saleId);
        });
    }

    // Leaves one parked order with one cola and one cancelled order with three. The wait after
    // parking lets the register settle, so that the three colas start a new order.
    void parkAndCancelOrders() {
        ring();
        QCoro::waitFor(reg.controller().parkCurrentOrder());
        ASSERT_TRUE(quiet());
        ring(3);
        QCoro::waitFor(reg.controller().clearOrder());
        ASSERT_TRUE(quiet());
    }

    PosCashJournalModel* openJournal() {
        // The call is not awaited, since the page operation lasts until the journal is closed. The
        // model appears some time later, so it is polled for, and a timeout gives a null pointer.
        page._openJournalThenClosePanel();
        if (!reg.waitUntil([&] { return page.cashJournal() != nullptr; }))
            return nullptr;
        // Once the journal is closed, page.cashJournal() turns null. The tests therefore do not
        // use this pointer after closing.
        return page.cashJournal();
    }

    // An unknown id gives an empty map, which lets a test tell a missing row from a row with wrong
    // values.
    QVariantMap row(const QVariantList& rows, const QString& id) {
        for (const QVariant& entry : rows)
            if (entry.toMap().value("id").toString() == id)
                return entry.toMap();
        return {};
    }

    // Members are destroyed in reverse order. The page refers to the register's session, so the
    // register has to be declared before it and outlive it.
    SalesRegister reg;
    FakeEscPosPrinter printer;
    PosShellPageState page{*reg.session, false};
    PosProductView cola;
};

TEST_F(PosCashJournalPage, FindDetailReprintAndMailASale) {
    const QString saleId = sellInCash();
    ASSERT_FALSE(saleId.isEmpty());
    // The reference must be in the database before the detail is loaded, as the terminal lines
    // shown there are taken from it.
    storeTerminalReference(saleId);
    parkAndCancelOrders();

    PosCashJournalModel* journal = openJournal();
    ASSERT_NE(journal, nullptr);
    // The open journal counts as one modal layer. The end of the test waits for this to return to
    // 0.
    EXPECT_EQ(page.modalDepth(), 1);
    // A register without a main register: three tabs.
    EXPECT_EQ(journal->tabLabels(), (QStringList{"Omzet", "Geparkeerd", "Geannuleerd"}));
    const QVariantMap sale = row(journal->salesRows(), saleId);
    ASSERT_FALSE(sale.isEmpty());
    EXPECT_EQ(sale.value("key").toString(), "cash-journal-row-" + saleId);
    EXPECT_TRUE(sale.value("meta").toString().startsWith("Bonnr. "))
        << sale.value("meta").toString().toStdString();
    EXPECT_TRUE(sale.value("meta").toString().endsWith(" · Losse verkoop"));
    EXPECT_EQ(journal->parkedRows().size(), 1);
    ASSERT_EQ(journal->cancelledRows().size(), 1);
    EXPECT_TRUE(journal->cancelledRows()[0].toMap().value("struck").toBool());
    // The 3 comes from the three colas rung up before the order was cleared.
    EXPECT_TRUE(journal->cancelledRows()[0].toMap().value("subtitle").toString().contains("3 regels"));

    // The detail reads like the receipt.
    QCoro::waitFor(journal->openSaleFlow(saleId));
    ASSERT_TRUE(journal->detailOpen());
    const QVariantMap detail = journal->detail();
    ASSERT_TRUE(detail.value("found").toBool());
    EXPECT_TRUE(journal->detailTitle().contains(" · Bonnr. "));
    const QVariantMap line = detail.value("lines").toList().value(0).toMap();
    EXPECT_EQ(line.value("name").toString(), cola.name);
    // The two colas of the sale share one line with quantity 2.
    EXPECT_TRUE(line.value("subtitle").toString().startsWith("× 2 · "))
        << line.value("subtitle").toString().toStdString();
    const QVariantList taxes = detail.value("taxes").toList();
    ASSERT_FALSE(taxes.isEmpty());
    EXPECT_TRUE(taxes[0].toMap().value("label").toString().startsWith("BTW "));
    const QVariantList payments = detail.value("payments").toList();
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].toMap().value("name").toString(), "Contant");
    EXPECT_TRUE(payments[0].toMap().value("hasCcv").toBool());
    EXPECT_EQ(payments[0].toMap().value("ccvLines").toStringList(),
              (QStringList{"   VENQUIL TESTWINKEL", "Terminal   40012", "Maestro    ****1234", "BETAALD"}));
    journal->closeDetail();

    // The reprint prints a journal copy on the receipt printer.
    int asked = 0;
    // Stands in for the error dialog: it counts how often the page asks, and its answer says
    // whether to print again.
    page.setPrinterErrorAsker([&](ReceiptPrintOutcome, bool canRetry) -> QCoro::Task<bool> {
        ++asked;
        EXPECT_TRUE(canRetry);
        // The printer is back when the operator tries again.
        printer.setMode(FakeEscPosPrinter::Mode::accept);
        co_return true;
    });
    // Earlier steps may have reached the printer already, so the test compares with this count and
    // not with zero.
    const int connectionsBefore = printer.connectionCount();
    QCoro::waitFor(journal->printSaleFlow(saleId));
    EXPECT_TRUE(reg.waitUntil([&] { return printer.connectionCount() > connectionsBefore; }));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(state().feedbackMessage(), QStringLiteral("Journaal herafdruk afgedrukt."));

    // A printer that refuses: the error dialog, and its retry prints.
    printer.setMode(FakeEscPosPrinter::Mode::refuse);
    QCoro::waitFor(journal->printSaleFlow(saleId));
    // Exactly one question: the answer first makes the printer accept again, so the second attempt
    // succeeds and the loop ends.
    EXPECT_EQ(asked, 1);
    // The first reprint accounts for one connection above the starting count, so a second one is
    // needed to show that the retry reached the printer.
    EXPECT_TRUE(reg.waitUntil([&] { return printer.connectionCount() > connectionsBefore + 1; }));
    EXPECT_EQ(state().feedbackMessage(), QStringLiteral("Journaal herafdruk afgedrukt."));
    // The journal must be free again after a failed and repeated print, or its other actions would
    // stay blocked.
    EXPECT_FALSE(journal->busy());

    // E-mail: a malformed address stays in the prompt; an empty one goes to the controller, which refuses.
    journal->emailSale(saleId);
    journal->setEmailAddress("klant@@voorbeeld.nl");
    QCoro::waitFor(journal->sendEmailFlow());
    EXPECT_TRUE(journal->emailOpen());
    EXPECT_FALSE(journal->emailError().isEmpty());
    journal->setEmailAddress("");
    QCoro::waitFor(journal->sendEmailFlow());
    // Unlike the malformed address, the empty one closes the prompt. Its refusal is therefore
    // looked for in the page's feedback and not in emailError().
    EXPECT_FALSE(journal->emailOpen());
    ASSERT_TRUE(quiet());
    EXPECT_EQ(state().feedbackMessage(), QStringLiteral("E-mailadres ontbreekt."));
    EXPECT_EQ(state().feedbackKind(), QStringLiteral("error"));
    // A good address reaches the controller, which reports how it went.
    const qint64 feedbackBefore = state().feedbackVersion();
    journal->emailSale(saleId);
    journal->setEmailAddress("klant@voorbeeld.nl");
    QCoro::waitFor(journal->sendEmailFlow());
    ASSERT_TRUE(quiet());
    EXPECT_GT(state().feedbackVersion(), feedbackBefore);

    // "Sluiten" ends the journal and the page operation.
    journal->close();
    // Closing ends the page operation asynchronously, so both the model and the modal layer are
    // waited for.
    ASSERT_TRUE(reg.waitUntil([&] { return page.cashJournal() == nullptr && page.modalDepth() == 0; }));
}

TEST_F(PosCashJournalPage, AReprintWithoutReceiptShowsNoPrinterDialog) {
    // One parked order and no sale: the sales list stays empty, and the order's id can serve below
    // as an id that has no receipt.
    ring();
    QCoro::waitFor(reg.controller().parkCurrentOrder());
    ASSERT_TRUE(quiet());
    PosCashJournalModel* journal = openJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->salesRows().isEmpty());
    const QString orderId = journal->parkedRows().value(0).toMap().value("id").toString();
    ASSERT_FALSE(orderId.isEmpty());
    int asked = 0;
    page.setPrinterErrorAsker([&](ReceiptPrintOutcome, bool) -> QCoro::Task<bool> {
        ++asked;
        // Answering no would end the retry loop, so a dialog that did appear shows up as a wrong
        // count and not as a test that hangs.
        co_return false;
    });
    // An id without a receipt: the controller's message, no printer error dialog.
    QCoro::waitFor(journal->printSaleFlow(orderId));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(state().feedbackMessage(),
              QStringLiteral("Geen bon-snapshot gevonden. Controleer of printen is geconfigureerd."));

    // The order's detail has no receipt number and no payments.
    QCoro::waitFor(journal->openOrderFlow(orderId));
    ASSERT_TRUE(journal->detailOpen());
    EXPECT_FALSE(journal->detailIsSale());
    const QVariantList meta = journal->detail().value("meta").toList();
    ASSERT_FALSE(meta.isEmpty());
    EXPECT_EQ(meta[0].toMap().value("label").toString(), "Interne ID");
    // The last row of the list is the payment method, which for an unpaid order is a fixed text.
    EXPECT_EQ(meta.last().toMap().value("value").toString(), "Geen betaalwijze");
    journal->close();
    EXPECT_TRUE(reg.waitUntil([&] { return page.cashJournal() == nullptr; }));
}

TEST_F(PosCashJournalPage, PageGoneWhileTheListsLoadShowsNothing) {
    // A page of its own, because the fixture's page cannot be destroyed halfway through a test. It
    // goes away directly after the start, with no wait in between, so the loads finish when their
    // page no longer exists.
    auto doomed = std::make_unique<PosShellPageState>(*reg.session, false);
    doomed->_openJournalThenClosePanel();
    doomed.reset();
    // Nothing is left behind; the lists' loads end into nothing.
    EXPECT_TRUE(quiet());
}

// ---- On screen ----

class PosCashJournalScreen : public PosCashJournalPage {
protected:
    void SetUp() override {
        // The check comes before the base SetUp, so a machine without a GUI skips without building
        // the shop. A skip in SetUp also leaves out the test body.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        PosCashJournalPage::SetUp();
    }
    bool load(QmlScreenHarness& screen) {
        // The page is passed as a pointer and stays owned by the fixture. It outlives the screen,
        // which is a local of the test.
        return screen.loadInline(kJournalLayerSource,
                                 {{QStringLiteral("thePage"), QVariant::fromValue(&page)}});
    }
};

TEST_F(PosCashJournalScreen, TheJournalItsTabsTheDetailAndTheEmailPrompt) {
    const QString saleId = sellInCash();
    storeTerminalReference(saleId);
    parkAndCancelOrders();
    // The screen is loaded before the journal opens, so the test also covers the layer reacting to
    // a journal that appears later.
    QmlScreenHarness screen;
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    PosCashJournalModel* journal = openJournal();
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("cash-journal-row-" + saleId); }));
    EXPECT_EQ(screen.property("cash-journal-title", "text").toString(), "Kassa journaal");
    EXPECT_TRUE(screen.isShown("cash-journal-print-" + saleId));
    EXPECT_TRUE(screen.isShown("cash-journal-email-" + saleId));
    // The test does not set this width itself: the value shows that the layer passes the window's
    // size on to the model.
    EXPECT_EQ(journal->windowWidth(), 1280);
    screen.saveScreenshot("cash-journal-sales");

    // Tabs are numbered from 0, so 2 is "Geannuleerd", the third label.
    ASSERT_TRUE(screen.click("cash-journal-tab-2"));
    ASSERT_TRUE(screen.waitFor([&] { return journal->currentTab() == 2; }));
    const QString cancelledKey = journal->cancelledRows().value(0).toMap().value("key").toString();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(cancelledKey); }));
    EXPECT_EQ(screen.property(cancelledKey + "-badge", "text").toString(), "Geannuleerd");
    screen.saveScreenshot("cash-journal-cancelled");
    // The sale's row lives in the first tab, so the test has to return there before it can tap it.
    ASSERT_TRUE(screen.click("cash-journal-tab-0"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("cash-journal-row-" + saleId); }));

    // A tap on the row opens the detail over the journal.
    ASSERT_TRUE(screen.click("cash-journal-row-" + saleId));
    ASSERT_TRUE(screen.waitFor([&] { return journal->detailOpen(); }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("journal-detail-close-" + saleId); }));
    EXPECT_TRUE(screen.isShown("journal-detail-print-" + saleId));
    EXPECT_TRUE(screen.isShown("journal-detail-terminal-0"));
    EXPECT_EQ(screen.property("journal-detail-meta-Betaald met", "text").toString(), "Contant");
    screen.saveScreenshot("cash-journal-detail");

    // The detail's e-mail button opens the prompt; "Annuleren" closes it.
    ASSERT_TRUE(screen.click("journal-detail-email-" + saleId));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("cash-journal-email-field"); }));
    // Typed on the physical keyboard, sent with Enter.
    screen.typeKeys("klant@voorbeeld");
    // The field was not clicked first, so the typed text arriving here also proves that the prompt
    // gives it the focus.
    EXPECT_EQ(screen.property("cash-journal-email-field", "text").toString(), "klant@voorbeeld");
    QTest::keyClick(&screen.view(), Qt::Key_Return);
    // The address has no dot after the @, so it is refused and the prompt stays open with the
    // error.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("cash-journal-email-error"); }));
    screen.saveScreenshot("cash-journal-email-refused");
    // Cancelling closes just the prompt. The detail is still open under it and is closed by its
    // own button next, before the journal.
    ASSERT_TRUE(screen.click("cash-journal-email-cancel"));
    ASSERT_TRUE(screen.waitFor([&] { return !journal->emailOpen(); }));

    ASSERT_TRUE(screen.click("journal-detail-close-" + saleId));
    ASSERT_TRUE(screen.waitFor([&] { return !journal->detailOpen(); }));
    ASSERT_TRUE(screen.click("cash-journal-close"));
    ASSERT_TRUE(screen.waitFor([&] { return page.cashJournal() == nullptr && page.modalDepth() == 0; }));
}

TEST_F(PosCashJournalScreen, CompactWindowHasTheButtonsOnlyInTheDetail) {
    const QString saleId = sellInCash();
    // The window is 600 wide, enough to make the layout compact. The content width of 536 checked
    // below is 64 less than that.
    QmlScreenHarness screen(QSize(600, 700));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    PosCashJournalModel* journal = openJournal();
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("cash-journal-row-" + saleId); }));
    EXPECT_TRUE(journal->compact());
    EXPECT_EQ(journal->contentWidth(), 536);
    // The row is on screen by now, so the missing button is due to the layout and not to a row
    // that has yet to load. The same action is found in the detail, opened by a tap on the row.
    EXPECT_FALSE(screen.isShown("cash-journal-print-" + saleId));
    screen.saveScreenshot("cash-journal-compact");
    ASSERT_TRUE(screen.click("cash-journal-row-" + saleId));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("journal-detail-print-" + saleId); }));
    screen.saveScreenshot("cash-journal-compact-detail");
    ASSERT_TRUE(screen.click("journal-detail-close-" + saleId));
    ASSERT_TRUE(screen.waitFor([&] { return !journal->detailOpen(); }));
    // Closed through the model this time; the layer must follow just as it does after a click on
    // the button.
    journal->close();
    ASSERT_TRUE(screen.waitFor([&] { return page.cashJournal() == nullptr; }));
}

} // namespace pos_cash_journal_page_test
