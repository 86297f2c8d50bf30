// Finalizing a sale from the register: pre-check notices, the credit limit, the drawer decision, the
// numbered sale with its receipt, the result view and its reset, the main register's numbers, the rolled-
// back sale's receipt number, and an order recovered at start-up.

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/tables/open_table_commands.h"
#include "pos_shell_controller_finalize_fixture.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "support/cash_drawer_fixture.h"

#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include <QTest>

using namespace venquil;

namespace pos_shell_controller_finalize_test {

using venquil::pos_shell_controller_finalize_fixture::FinalizeShopController;
using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestServer;

// Each test rings up a bill with tap or addProduct, records payments with payCompleted, puts the
// checkout in a finished state with settleCheckout and then awaits finalizeCheckout or
// autoFinalizeRecoveredOrder. The outcome is read on two sides: the controller's state (error,
// feedback, result view, active order) and the stored rows (sale, order, audit events). The
// controller has to be started before the bill is rung up, and settling comes right before
// finalizing. The timer of the result view runs on a fake sleep that a test releases by index, so
// it ends exactly when the test says so. Storage failures are provoked by renaming a table or
// adding a trigger under the running controller.
const QString kLocation = venquil::testing::kSalesLocation;

// Reads and filters the events within one database job and hands back copies, in the order
// auditEventsOf gives them. An empty vector means that no event of this type was recorded.
std::vector<venquil::testing::StoredAuditEvent> auditOfType(venquil::testing::TempAppDatabase& db,
                                                            const QString& type) {
    return db.run([type](AppDatabase& d) {
        std::vector<venquil::testing::StoredAuditEvent> events;
        for (const auto& event : venquil::testing::auditEventsOf(d))
            if (event.type == type)
                events.push_back(event);
        return events;
    });
}

// Raw SQL that bypasses the repositories and commands, to break the schema or bend rows while a
// controller runs. A test that renames a table has to rename it back before the steps that need it
// again.
void execSql(venquil::testing::TempAppDatabase& db, const char* sql) {
    db.run([sql](AppDatabase& d) { d.connection().exec(sql); });
}

// Adds nothing to the shared fixture but a suite name of its own; tap, payCompleted,
// settleCheckout, saleOfOrder and the other helpers are inherited.
class PosShellFinalizeTest : public FinalizeShopController {};

// Follows one cash sale from the bill to the emptied register: the stored sale and order first,
// then what the cashier sees, then the end of the result view.
TEST_F(PosShellFinalizeTest, CashSaleBecomesANumberedSaleShowsTheResultAndResets) {
    addReceiptPrinter();
    PosShellController& c = startedWith({.autoReceiptPrint = [] { return true; }});
    tap("prod-cola");
    tap("prod-koffie", 2);
    const QString orderId = activeOrder();
    const qint64 total = state().totalCents();
    ASSERT_GT(total, 0);
    // The customer hands over 500 cents more than is due, and the same 500 is settled as change
    // below. With a bill of 700, the payment would be 1200 and the change 500.
    payCompleted(orderId, total + 500);
    settleCheckout(QStringLiteral("immediate"), 500, QStringLiteral("change"));

    QCoro::waitFor(c.finalizeCheckout());

    EXPECT_EQ(error(), QString());
    const std::optional<SaleEntry> sale = saleOfOrder(orderId);
    ASSERT_TRUE(sale);
    // The sale is booked for the bill, not for the amount handed over, so the 500 of change must
    // not show up here.
    EXPECT_EQ(sale->totalCents, total);
    EXPECT_EQ(sale->deviceNumber, 3);
    EXPECT_EQ(sale->receiptNumber, 1);
    // An ordinary number carries no series. A register that has to number by itself because its
    // main register refuses stores a series name, as the satellite test shows.
    EXPECT_EQ(sale->receiptSeries, std::nullopt);
    EXPECT_EQ(order(orderId)->status, QStringLiteral("finalized"));
    EXPECT_TRUE(state().checkoutResultVisible());
    EXPECT_EQ(state().checkoutResultTotalCents(), total);
    EXPECT_EQ(state().checkoutResultChangeCents(), 500);
    EXPECT_EQ(feedback(), QStringLiteral("Afrekenen afgerond."));
    EXPECT_EQ(state().lastReceiptSaleId(), sale->id);
    EXPECT_TRUE(state().lastReceiptPrintDocumentId() && !state().lastReceiptPrintDocumentId()->isEmpty());
    // Waits for the job rather than checking at once, because printing may finish after
    // finalizeCheckout has returned.
    EXPECT_TRUE(printer.waitForJobs(1));

    // The 5-second result view ends through the (virtual) sleep and empties the bill.
    ASSERT_EQ(sleep.pendingDurations(), (std::vector<std::chrono::milliseconds>{std::chrono::seconds(5)}));
    // The expectations follow without any wait, so the reset has to run to its end inside this
    // call. Comparing the whole list above also proves that the sale started exactly one timer.
    sleep.release(0);
    EXPECT_FALSE(state().checkoutResultVisible());
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
}

// All cases run on the same open bill, for which no payment is recorded. Each must end in an error
// notice, and the checks after the loop prove that none of them left a sale behind.
TEST_F(PosShellFinalizeTest, UnsettledCheckoutShowsTheNoticeAndWritesNothing) {
    PosShellController& c = startedWith();
    tap("prod-cola");
    const QString orderId = activeOrder();
    struct Case {
        qint64 remaining;
        const char* intent;
        QString notice;
    };
    // The notice depends on the remaining amount and the intent together. With 1234 cents left the
    // amount is named as € 12,34; with nothing left, an account checkout gets the general text and
    // an immediate one is asked what the surplus is meant for.
    const Case cases[] = {
        {1234, "immediate",
         QStringLiteral("Nog te betalen: € 12,34 (inclusief btw). Vul het restbedrag in of kies een andere "
                        "betaalwijze.")},
        {0, "account", QStringLiteral("Resterend bedrag moet 0 zijn voor afronden.")},
        {0, "immediate",
         QStringLiteral("Kies eerst of overschot wisselgeld, fooi of cashback is (via de knoppen onder het "
                        "verschil).")},
    };
    for (const Case& cs : cases) {
        // Every case writes all three fields, so nothing of the previous case decides the next
        // notice.
        PosShellFinalizeTestAccess::setState(c, {.checkoutSettlementIntent = QString::fromLatin1(cs.intent),
                                                 .checkoutRemainingCents = cs.remaining,
                                                 .checkoutCanFinalize = false});
        QCoro::waitFor(c.finalizeCheckout());
        EXPECT_EQ(feedback(), cs.notice);
        EXPECT_EQ(state().feedbackKind(), QStringLiteral("error"));
    }
    EXPECT_FALSE(saleOfOrder(orderId));
    EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
    // A result view would have started its timer, so an empty list shows that none was opened, not
    // even briefly.
    EXPECT_TRUE(sleep.pendingDurations().empty());
}

// Three attempts on one bill: over the limit, with an unreadable balance, and without a limit. A
// refusal has to leave the order usable, because the next attempt goes on with the same one.
TEST_F(PosShellFinalizeTest, AccountSaleRespectsTheCreditLimitAndFailsClosed) {
    PosShellController& c = startedWith();
    db.run([](AppDatabase& d) {
        CustomerEntry customer;
        customer.id = QStringLiteral("cust-1");
        customer.tenantId = venquil::testing::kSalesTenant;
        customer.name = QStringLiteral("Bakkerij Jansen");
        customer.isActive = true;
        // Selling on account is allowed for this customer, so the first refusal can only come from
        // the limit.
        customer.allowAccountSales = true;
        customer.creditLimitCents = 10000;
        customer.createdAt = customer.updatedAt = QDateTime::currentDateTimeUtc();
        CustomerRepository(d).create(customer);
        InvoiceEntry invoice;
        invoice.id = QStringLiteral("inv-1");
        invoice.tenantId = venquil::testing::kSalesTenant;
        invoice.customerId = QStringLiteral("cust-1");
        invoice.status = QStringLiteral("open");
        // The open balance counts what is still owed, not the invoice total: 9500 - 500 = 9000.
        // Counting the full 9500 would give an excess of 1000 instead of the 500 expected in the
        // notice.
        invoice.totalCents = 9500;
        invoice.paidCents = 500;
        invoice.currencyCode = QStringLiteral("EUR");
        invoice.invoiceDate = invoice.dueDate = QDateTime::currentDateTimeUtc();
        invoice.createdAt = invoice.updatedAt = QDateTime::currentDateTimeUtc();
        InvoiceRepository(d).create(invoice);
    });
    tap("prod-cola");
    QCoro::waitFor(c.assignCustomerToActiveOrder(QStringLiteral("cust-1")));
    const QString orderId = activeOrder();
    // The bill is set to 1500 so that open balance 9000 + 1500 exceeds the limit of 10000 by 500.
    PosShellFinalizeTestAccess::setState(c, {.totalCents = 1500});
    // No payment is recorded before this, since a sale on account leaves the amount owed by the
    // customer.
    settleCheckout(QStringLiteral("account"));
    QCoro::waitFor(c.finalizeCheckout());
    EXPECT_EQ(feedback(),
              QStringLiteral("Kredietlimiet overschreden met € 5,00. Open saldo + deze verkoop is "
                             "hoger dan de limiet van de klant."));
    EXPECT_FALSE(saleOfOrder(orderId));

    // The open balance cannot be read: refused as well.
    execSql(db, "ALTER TABLE invoices RENAME TO invoices_weg");
    // The refusal left the order and its account settlement in place, so the call can be repeated
    // as it is. Only the missing table differs, which ties the new notice to the failed read.
    QCoro::waitFor(c.finalizeCheckout());
    EXPECT_EQ(feedback(),
              QStringLiteral("Het openstaande saldo van de klant kan niet worden gelezen. Verkoop op "
                             "rekening is niet mogelijk; probeer het opnieuw of kies een andere "
                             "betaalwijze."));
    EXPECT_FALSE(saleOfOrder(orderId));
    // The table has to be back before the last attempt, so that the missing limit is the only
    // thing that differs from the first one.
    execSql(db, "ALTER TABLE invoices_weg RENAME TO invoices");

    // Without a limit no check is made and the sale goes on account.
    db.run([](AppDatabase& d) {
        CustomerRepository customers(d);
        CustomerEntry customer = *customers.findById(QStringLiteral("cust-1"));
        // Zero stands for no limit, not for a limit of nothing: the customer still owes 9000,
        // which would exceed a real limit of 0 at once.
        customer.creditLimitCents = 0;
        customers.update(customer);
    });
    PosShellFinalizeTestAccess::setState(c, {.totalCents = state().totalCents()});
    QCoro::waitFor(c.finalizeCheckout());
    EXPECT_EQ(error(), QString());
    ASSERT_TRUE(saleOfOrder(orderId));
    EXPECT_EQ(feedback(), QStringLiteral("Afrekenen afgerond."));
}

// Asks the drawer decision directly, with made-up payment attempts, so no sale is needed. The
// stored payment methods are prepared first because the decision reads their flag.
TEST_F(PosShellFinalizeTest, DrawerOpensOnlyForAMethodThatOpensIt) {
    PosShellController& c = startedWith();
    db.run([](AppDatabase& d) {
        PaymentMethodRepository methods(d);
        PaymentMethodEntry cash = *methods.findById(QStringLiteral("cash"));
        // Set explicitly, so the outcome does not depend on how the example shop stores its cash
        // method.
        cash.opensCashDrawer = true;
        methods.update(cash);
        // A copy of the cash method with its own id and name. The flag is the only setting that
        // differs, so a different answer must come from the flag.
        PaymentMethodEntry voucher = cash;
        voucher.id = QStringLiteral("pm-bon");
        voucher.name = QStringLiteral("Bon");
        voucher.opensCashDrawer = false;
        methods.create(voucher);
    });
    // Builds an attempt in which only the method text, the method id and the status vary. The
    // amount is the same in every case and so cannot explain a different answer.
    const auto attempt = [](const char* method, std::optional<QString> id, const char* status) {
        return PosPaymentAttemptView{QStringLiteral("a"),
                                     QString::fromLatin1(method),
                                     std::move(id),
                                     QStringLiteral("manual"),
                                     1000,
                                     QString::fromLatin1(status),
                                     std::nullopt};
    };
    struct Case {
        const char* name;
        QList<PosPaymentAttemptView> attempts;
        bool opens;
    };
    // The stored method goes before the method text: text cash with id pm-bon stays shut, while
    // text other with id cash opens. Without an id the text decides, as in the last case. Failed
    // and cancelled attempts do not count, and one completed payment that opens the drawer is
    // enough, whatever stands before it.
    const Case cases[] = {
        {"cash method", {attempt("cash", QStringLiteral("cash"), "completed")}, true},
        {"method with the flag off", {attempt("cash", QStringLiteral("pm-bon"), "completed")}, false},
        {"unknown id cash", {attempt("other", QStringLiteral("cash"), "completed")}, true},
        {"card", {attempt("card", QStringLiteral("card"), "completed")}, false},
        {"only failed and cancelled",
         {attempt("cash", QStringLiteral("cash"), "failed"),
          attempt("cash", QStringLiteral("cash"), "cancelled")},
         false},
        {"card then cash",
         {attempt("card", QStringLiteral("card"), "completed"), attempt("cash", std::nullopt, "completed")},
         true},
    };
    // The case name is added to the message because all cases fail on this same line.
    for (const Case& cs : cases)
        EXPECT_EQ(PosShellFinalizeTestAccess::opensDrawer(c, cs.attempts), cs.opens) << cs.name;

    // The methods cannot be read: cash still opens the drawer.
    execSql(db, "ALTER TABLE payment_methods RENAME TO payment_methods_weg");
    // The same attempt was answered with false while the table could be read. Now that the flag is
    // out of reach, the method text cash decides.
    EXPECT_TRUE(
        PosShellFinalizeTestAccess::opensDrawer(c, {attempt("cash", QStringLiteral("pm-bon"), "completed")}));
    // The fallback is not simply to open: a card payment keeps the drawer shut without the table
    // too.
    EXPECT_FALSE(
        PosShellFinalizeTestAccess::opensDrawer(c, {attempt("card", QStringLiteral("card"), "completed")}));
    execSql(db, "ALTER TABLE payment_methods_weg RENAME TO payment_methods");
}

// Two sales in a row leave two timers running. Each timer may end only the result view it was
// started for, or a late one would wipe the next customer's result off the screen.
TEST_F(PosShellFinalizeTest, SecondResultViewOwnsTheReset) {
    PosShellController& c = startedWith();
    QStringList orders;
    // The first pass closes its result view by hand and the second leaves it open, so that both
    // timers are still waiting after the loop.
    for (int sale = 0; sale < 2; ++sale) {
        tap("prod-water");
        orders.append(activeOrder());
        payCompleted(activeOrder(), state().totalCents());
        settleCheckout();
        QCoro::waitFor(c.finalizeCheckout());
        ASSERT_EQ(error(), QString());
        if (sale == 0) {
            // The operator goes on before the first view ended: the bill is emptied at once.
            QCoro::waitFor(c.finishCheckoutResult());
        }
    }
    // Closing the view by hand does not cancel its sleep, so the first timer is still pending next
    // to the second.
    ASSERT_EQ(sleep.pendingDurations().size(), 2u);
    // The first sale's timer fires late: the second result stays.
    sleep.release(0);
    EXPECT_TRUE(state().checkoutResultVisible());
    EXPECT_EQ(state().activeOrderId(), orders[1]);
    // The index still counts from the first sleep: releasing number 0 did not move the second one
    // up.
    sleep.release(1);
    EXPECT_FALSE(state().checkoutResultVisible());
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
}

// The reset empties the bill only while it is still the one that was sold. Without that check the
// timer would throw away an order the cashier had just taken up.
TEST_F(PosShellFinalizeTest, ResetLeavesABillThatCameUpMeanwhile) {
    PosShellController& c = startedWith();
    tap("prod-water");
    payCompleted(activeOrder(), state().totalCents());
    settleCheckout();
    QCoro::waitFor(c.finalizeCheckout());
    ASSERT_EQ(error(), QString());
    // Another bill is taken up while the result is shown: the timer only ends the result view.
    PosShellFinalizeTestAccess::setState(c, {.activeOrderId = QStringLiteral("order-elders")});
    // The active order differs from the sold one by now. Comparing the ids is all the reset needs,
    // as no order with this id is stored here.
    sleep.release(0);
    EXPECT_FALSE(state().checkoutResultVisible());
    EXPECT_EQ(state().activeOrderId(), QStringLiteral("order-elders"));
}

// Two separate sales share this test: an overpayment left as a tip, and an order whose type and
// table do not fit together.
TEST_F(PosShellFinalizeTest, TipLeavesNoChangeAndATableOrderWithoutTableIsRefused) {
    PosShellController& c = startedWith();
    tap("prod-water");
    const QString orderId = activeOrder();
    payCompleted(orderId, state().totalCents() + 200);
    // The surplus is 200 just as it would be for change, but its purpose is tip, so the result
    // view must show 0 to hand back.
    settleCheckout(QStringLiteral("immediate"), 200, QStringLiteral("tip"));
    QCoro::waitFor(c.finalizeCheckout());
    ASSERT_EQ(error(), QString());
    EXPECT_EQ(state().checkoutResultChangeCents(), 0);
    // Ends the result view by hand so that the next tap starts a new bill instead of meeting the
    // sold one.
    QCoro::waitFor(c.finishCheckoutResult());

    // An order of type table without a table id runs the direct-sale command, which refuses it.
    tap("prod-water");
    const QString tableOrder = activeOrder();
    db.run([tableOrder](AppDatabase& d) {
        // Written straight into the row, because an order rung up by tapping is not a table order.
        // The state gets the same type below, while no table id is set in either place.
        d.connection().execute("UPDATE orders SET order_type = 'table' WHERE id = ?", tableOrder);
    });
    payCompleted(tableOrder, state().totalCents());
    PosShellFinalizeTestAccess::setState(c, {.activeOrderType = QStringLiteral("table")});
    settleCheckout();
    QCoro::waitFor(c.finalizeCheckout());
    EXPECT_NE(error(), QString());
    EXPECT_EQ(state().feedbackKind(), QStringLiteral("error"));
    EXPECT_FALSE(saleOfOrder(tableOrder));
    // After the refusal the bill stays active, so the cashier keeps the order and can go on with
    // it.
    EXPECT_EQ(state().activeOrderId(), tableOrder);
    EXPECT_FALSE(state().checkoutResultVisible());
}

// The drawer hangs on a fake printer that records what it receives, which lets the test compare
// the bytes sent and not just the decision.
TEST_F(PosShellFinalizeTest, DrawerIsKickedAfterACashSale) {
    venquil::testing::FakeEscPosPrinter drawer;
    // The drawer is set up in the store before the controller starts, so the register knows it
    // from its first sale on.
    db.run([&drawer](AppDatabase& d) { venquil::testing::kickDrawerOnCashAt(d, kLocation, drawer); });
    PosShellController& c = startedWith();
    tap("prod-water");
    payCompleted(activeOrder(), state().totalCents());
    settleCheckout();
    QCoro::waitFor(c.finalizeCheckout());
    ASSERT_EQ(error(), QString());
    // Waits for the job, because the kick may still be under way when finalizeCheckout returns.
    ASSERT_TRUE(drawer.waitForJobs(1));
    // The first job equals the pulse exactly, so nothing else, such as receipt text, is sent along
    // with it.
    EXPECT_EQ(drawer.jobs()[0], CashDrawerKickService::kDrawerPulse());
}

// A kick that fails (the drawer's printer refuses the connection) is told after the sale's own notice, so
// the cashier reads that the drawer stayed shut and opens it by key.
TEST_F(PosShellFinalizeTest, ADrawerThatDidNotOpenAfterACashSaleIsSaidAfterTheSale) {
    venquil::testing::FakeEscPosPrinter drawer;
    // The printer has to refuse before the sale is made, or the kick could still get through.
    drawer.setMode(venquil::testing::FakeEscPosPrinter::Mode::refuse);
    db.run([&drawer](AppDatabase& d) { venquil::testing::kickDrawerOnCashAt(d, kLocation, drawer); });
    PosShellController& c = startedWith();
    tap("prod-water");
    payCompleted(activeOrder(), state().totalCents());
    settleCheckout();
    QCoro::waitFor(c.finalizeCheckout());
    ASSERT_EQ(error(), QString());
    // The sale does not depend on the drawer: it is booked and its result is shown, whether or not
    // the kick succeeds.
    EXPECT_TRUE(state().checkoutResultVisible());
    // The notice arrives some time after finalizeCheckout has returned, so the test lets the event
    // loop run for up to 5 seconds. Only the start and the end of the text are checked, since the
    // part in between may differ with the cause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return feedback().startsWith("Lade niet geopend: "); }, 5000))
        << feedback().toStdString();
    EXPECT_TRUE(feedback().endsWith(" Open de lade met de sleutel.")) << feedback().toStdString();
    EXPECT_EQ(state().feedbackKind(), QStringLiteral("error"));
    // Nothing of the sale replaces it afterwards.
    QTest::qWait(100);
    EXPECT_TRUE(feedback().startsWith("Lade niet geopend: "));
}

// Cash can be paid only in steps of five cents, so a bill of 1002 is covered by 1000. Without the
// rounding, 2 cents would stay open and the sale would be refused.
TEST_F(PosShellFinalizeTest, RoundedCashPaymentCoversTheDue) {
    PosShellController& c = startedWith();
    PosAddProductOptions options;
    // A fixed price gives a total that is no multiple of five, whatever the product costs in the
    // example shop.
    options.overridePriceCents = 1002;
    QCoro::waitFor(c.addProduct(product(QStringLiteral("prod-water")), options));
    ASSERT_EQ(state().totalCents(), 1002);
    const QString orderId = activeOrder();
    // 1000 in cash on 1002 with the cash method's five-cent rounding.
    payCompleted(orderId, 1000);
    settleCheckout();
    QCoro::waitFor(c.finalizeCheckout());
    EXPECT_EQ(error(), QString());
    const std::optional<SaleEntry> sale = saleOfOrder(orderId);
    ASSERT_TRUE(sale);
    // The sale keeps the exact total of the bill. The 2 cents of rounding belong to the payment
    // and do not lower the sale to 1000.
    EXPECT_EQ(sale->totalCents, 1002);
}

// The order is opened and filled with commands, outside the controller, and then put into the
// controller's state. Finalizing has to store the sale and free the table as well.
TEST_F(PosShellFinalizeTest, TableOrderIsClosedIntoOneSale) {
    PosShellController& c = startedWith();
    int sequence = 0;
    // Gives each command metadata under a name of its own, tafel-1 and then tafel-2, so that the
    // second is not taken for a repeat of the first. Device and user are those of the example
    // shop.
    const auto next = [&sequence] {
        CommandMetadata meta = venquil::testing::metadataFor(QStringLiteral("tafel-%1").arg(++sequence));
        meta.sourceDeviceId = QStringLiteral("device-main");
        meta.actorUserId = QStringLiteral("user-manager");
        return meta;
    };
    const QString orderId = db.run([&](AppDatabase& d) {
        venquil::testing::Bus bus(d);
        FiscalJournalService journal(d);
        OpenTableCommandExecutor opening(d, journal, nullptr, {}, {});
        const OpenTableCommand open{
            next(), QStringLiteral("table-01"), QStringLiteral("device-main"), QStringLiteral("user-manager"),
            {},     QStringLiteral("Kassa 1"),  QStringLiteral("Manager")};
        // The checks in this lambda use EXPECT, because the ASSERT macros return without a value
        // and do not compile in a lambda that returns the order id.
        const auto opened = bus.handler.run(open, opening, {.runInTransaction = true});
        EXPECT_TRUE(opened.isSuccess());
        AddProductToOrderCommandExecutor adding(d);
        AddProductToOrderCommand line;
        line.metadata = next();
        line.lineId = QStringLiteral("tafel-regel-1");
        line.orderId = opened.value();
        line.productId = QStringLiteral("prod-bier");
        line.name = QStringLiteral("Bier");
        line.quantity = 2;
        EXPECT_TRUE(bus.handler.run(line, adding, {.runInTransaction = true}).isSuccess());
        return opened.value();
    });
    // Calculated from the stored lines, because the controller has not loaded this order and its
    // state holds no total for it.
    const qint64 total = db.run([orderId](AppDatabase& d) {
        return OrderTotalsCalculator::instance()
            .calculate(OrderLineRepository(d).listByOrder(orderId))
            .totalCents;
    });
    ASSERT_GT(total, 0);
    payCompleted(orderId, total);
    // Does by hand what taking up the table would do. The type and the table id go together: with
    // the type alone the sale is refused, as the tip test shows.
    PosShellFinalizeTestAccess::setState(c, {.activeOrderId = orderId,
                                             .totalCents = total,
                                             .activeOrderType = QStringLiteral("table"),
                                             .activeTableId = QStringLiteral("table-01")});
    settleCheckout();
    QCoro::waitFor(c.finalizeCheckout());
    ASSERT_EQ(error(), QString());
    const std::optional<SaleEntry> sale = saleOfOrder(orderId);
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->totalCents, total);
    EXPECT_EQ(order(orderId)->status, QStringLiteral("finalized"));
    const auto tableState = db.run(
        [](AppDatabase& d) { return OpenTableStateRepository(d).findByTableId(QStringLiteral("table-01")); });
    // A table is free in two ways: no state row at all, or a row without active orders. Either is
    // accepted.
    EXPECT_TRUE(!tableState || tableState->activeOrderIds.isEmpty());
    EXPECT_TRUE(state().checkoutResultVisible());
    EXPECT_EQ(feedback(), QStringLiteral("Afrekenen afgerond."));
}

// The test server's hub as the main register's controller reaches it (owned by the server).
HubStoreAccess accessOf(HubTestServer& hub) {
    // The deleters do nothing, so these pointers share access without owning. The default deleter
    // would delete objects that belong to the test server.
    return HubStoreAccess{std::shared_ptr<HubDatabase>(&hub.hubDatabase(), [](HubDatabase*) {}),
                          std::shared_ptr<HubStateStore>(&hub.store(), [](HubStateStore*) {})};
}

// Number and sale live in two stores. The number is drawn from the hub first, and rolling back the
// sale in the register's own database does not give it back, so the gap must be explained by an
// audit event.
TEST_F(PosShellFinalizeTest, MainRegisterNumbersFromItsHubAndRecordsARolledBackNumber) {
    HubTestServer hub;
    // Draws 41 numbers in advance so that the next is 42. A number taken from the register's own
    // fresh counter would be 1 and stand out at once.
    hub.hub([](HubStateStore& store) {
        for (int i = 0; i < 41; ++i)
            store.nextReceiptSequence(kLocation);
    });
    const HubStoreAccess access = accessOf(hub);
    PosShellController& c =
        startedWith({.hubStateStore = [access] { return std::optional<HubStoreAccess>(access); }});
    EXPECT_TRUE(PosShellFinalizeTestAccess::heeftHoofdkassa(c));
    tap("prod-cola");
    const QString orderId = activeOrder();
    payCompleted(orderId, state().totalCents());
    settleCheckout();

    // A store error while the sale is written rolls it back after number 42 was drawn.
    execSql(
        db,
        "CREATE TRIGGER sale_weigeren BEFORE INSERT ON sales BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
    // The trigger aborts the insert of the sale, so the failure comes after the number was drawn
    // and before anything of the sale is kept.
    QCoro::waitFor(c.finalizeCheckout());
    EXPECT_NE(error(), QString());
    EXPECT_FALSE(saleOfOrder(orderId));
    EXPECT_FALSE(state().checkoutResultVisible());
    const auto unused = auditOfType(db, QStringLiteral("sale.receipt_number_unused"));
    ASSERT_EQ(unused.size(), 1u);
    // The audit event names the number, location and order, enough to account later for the gap
    // between 41 and 43.
    EXPECT_EQ(unused[0].payload.at("receiptNumber").get<qint64>(), 42);
    EXPECT_EQ(unused[0].payload.at("locationId").get<QString>(), kLocation);
    EXPECT_EQ(unused[0].payload.at("orderId").get<QString>(), orderId);

    // The second try gets the next number; the report goes straight into the hub, not to the outbox.
    execSql(db, "DROP TRIGGER sale_weigeren");
    // Nothing is paid or settled again: the rollback left the order and its completed payment as
    // they were.
    QCoro::waitFor(c.finalizeCheckout());
    ASSERT_EQ(error(), QString());
    const std::optional<SaleEntry> sale = saleOfOrder(orderId);
    ASSERT_TRUE(sale);
    // Number 42 is not used again, even though no sale carries it: it is already recorded as
    // unused.
    EXPECT_EQ(sale->receiptNumber, 43);
    // The report may reach the hub after finalizeCheckout has returned, so its arrival is polled.
    // The id is copied into the job.
    EXPECT_TRUE(waitUntil([&] {
        return hub.hub(
            [id = sale->id](HubStateStore& store) { return store.findSaleReceipt(id).has_value(); });
    }));
    EXPECT_TRUE(outboxRows().empty());
}

TEST_F(PosShellFinalizeTest, SatelliteWhoseMainRegisterRefusesUsesTheRegisterSeries) {
    FakeCustomerApi mainRegister;
    // Only the request for a number is refused. The other requests get a plain 200, so nothing
    // else can explain the switch to the register's own series.
    mainRegister.respondJson(QStringLiteral("POST"), QStringLiteral("/hub/v1/sequence/next"), 503,
                             R"({"error":"hub_niet_gereed"})");
    mainRegister.respondToOthers([](const auto&) { return CannedResponse{200, R"({"ok":true})"}; });
    VenquilHubHttpClientOptions options;
    options.deviceSecret = [] { return std::optional<QString>(QStringLiteral("geheim")); };
    auto client =
        std::make_shared<VenquilHubHttpClient>(mainRegister.baseUrl(), QStringLiteral("device-main"),
                                               kLocation, venquil::testing::kSalesTenant, options);
    // These two readers make the register a satellite: one says that it has a main register, the
    // other hands out the client that reaches it.
    PosShellController& c =
        startedWith({.usesMainRegister = [] { return true; }, .hubHttpClient = [client] { return client; }});
    tap("prod-cola");
    const QString orderId = activeOrder();
    payCompleted(orderId, state().totalCents());
    settleCheckout();
    QCoro::waitFor(c.finalizeCheckout());
    ASSERT_EQ(error(), QString());
    const std::optional<SaleEntry> sale = saleOfOrder(orderId);
    ASSERT_TRUE(sale);
    // The series keeps this number 1 apart from the number 1 of the main register, so both can
    // exist at the same location.
    EXPECT_EQ(sale->receiptSeries, QStringLiteral("kassa"));
    EXPECT_EQ(sale->receiptNumber, 1);
    // No local order number on a device with a main register: the device's order counter is untouched.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        // Asking draws a number itself, so it can be done just once. Getting 1 proves that
        // finalizing drew none before.
        return DeviceReceiptSequenceRepository(d).nextOrderSequence(kLocation, 1);
    }),
              1);
    // The main register never gave out a number, so there is none to report as unused.
    EXPECT_TRUE(auditOfType(db, QStringLiteral("sale.receipt_number_unused")).empty());
    // The main register hears that the possibly parked order is finalized.
    EXPECT_TRUE(waitUntil([&] {
        // Searches the paths of the recorded requests for the order id, as the message may come
        // after the sale and among other requests.
        for (const auto& request : mainRegister.requests())
            if (request.path.contains(orderId))
                return true;
        return false;
    }));
}

// The same order is tried in turn with too little paid, with a payment still running, fully paid,
// and already sold. Only the third try may return true and write a sale.
TEST_F(PosShellFinalizeTest, RecoveredOrderIsFinalizedOnlyWhenFullyPaid) {
    PosShellController& c = startedWith({.cashManagementEnabled = [] { return true; }});
    tap("prod-cola");
    const QString orderId = activeOrder();
    const qint64 total = state().totalCents();

    // Paid 1 cent short, then with an attempt still running: not eligible, nothing written.
    payCompleted(orderId, total - 1, QStringLiteral("card"), QStringLiteral("card"));
    EXPECT_FALSE(QCoro::waitFor(c.autoFinalizeRecoveredOrder(orderId)));
    // payCompleted leaves finished payments only, so the running one is made with the commands
    // themselves: first created, then marked as in progress, each in its own transaction.
    db.run([orderId](AppDatabase& d) {
        venquil::testing::Bus bus(d);
        CreatePaymentAttemptCommand create{venquil::testing::metadataFor(QStringLiteral("run-create")),
                                           QStringLiteral("pa-run"),
                                           orderId,
                                           1,
                                           QStringLiteral("EUR"),
                                           QStringLiteral("card"),
                                           QStringLiteral("card"),
                                           QStringLiteral("ccv_its"),
                                           QStringLiteral("run-key")};
        CreatePaymentAttemptCommandExecutor creating(d);
        bus.handler.run(create, creating, {.runInTransaction = true});
        MarkPaymentInProgressCommand progress{venquil::testing::metadataFor(QStringLiteral("run-progress")),
                                              QStringLiteral("pa-run"), std::nullopt};
        MarkPaymentInProgressCommandExecutor progressing(d);
        bus.handler.run(progress, progressing, {.runInTransaction = true});
    });
    // Completed payments now add up to the total, (total - 1) + 1, so the running attempt is the
    // only thing that still holds the order back.
    payCompleted(orderId, 1, QStringLiteral("card"), QStringLiteral("card"));
    EXPECT_FALSE(QCoro::waitFor(c.autoFinalizeRecoveredOrder(orderId)));
    EXPECT_FALSE(saleOfOrder(orderId));

    // Paid in full in cash, nothing running any more.
    execSql(db, "UPDATE payment_attempts SET status = 'failed'");
    // The update above also turned the completed card payments into failed ones, so nothing counts
    // as paid any more and the whole total is paid again.
    payCompleted(orderId, total);
    // As at start-up, where the session start released the register's leftover edit locks.
    execSql(db, "DELETE FROM order_locks");
    EXPECT_TRUE(QCoro::waitFor(c.autoFinalizeRecoveredOrder(orderId)));
    ASSERT_TRUE(saleOfOrder(orderId));
    // Cash management is on: the recovered cash sale books its drawer movements.
    EXPECT_GT(db.run([](AppDatabase& d) {
        // A missing result counts as 0 and so fails the check, just as an empty table does.
        return d.connection()
            .queryScalar<qint64>("SELECT COUNT(*) FROM cash_drawer_transactions")
            .value_or(0);
    }),
              0);
    // It was the active order: the bill is emptied, without a result view or notice.
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_FALSE(state().checkoutResultVisible());
    // Without a result view there is no timer that could reset the register later.
    EXPECT_TRUE(sleep.pendingDurations().empty());
    // A second run finds the order finalized.
    EXPECT_FALSE(QCoro::waitFor(c.autoFinalizeRecoveredOrder(orderId)));
}

} // namespace pos_shell_controller_finalize_test
