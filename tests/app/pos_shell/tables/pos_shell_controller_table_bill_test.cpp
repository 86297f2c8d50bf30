// The bill print of a table (the whole table, or only the bill on the screen) and the list of recently
// paid table receipts with its skip rules, labels, payment methods and customer names.

#include "app/pos_shell/pos_shell_controller_print_fixture.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "support/qstring_print.h"

#include <QSignalSpy>

using namespace venquil;

namespace pos_shell_controller_table_bill_test {

using venquil::pos_shell_controller_print_fixture::PrintShopController;
using venquil::pos_shell_controller_print_fixture::printTime;
using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;

// Seeds one table with two bills and reads the printed bill back from the stored print documents,
// so the tests can check which orders were put on it and not just the message on the screen.
class TableBillTest : public PrintShopController {
protected:
    // Three orders with a line each, turned into open orders of "table-05": bills 1, 2 and 2.
    QStringList seedTableWithTwoBills() {
        QStringList ids;
        for (const qint64 bill : {1, 2, 2}) {
            tap("prod-cola");
            ids.append(activeOrder());
            // Parks the order so that the tap in the next round starts a new one; the tests need
            // three different ids.
            QCoro::waitFor(controller->parkCurrentOrder());
            const QString id = ids.back();
            // Changes the order in the database, past the controller. Status, type, table and bill
            // number together turn a parked counter order into an open order of table-05.
            db.run([id, bill](AppDatabase& d) {
                OrderFoundationRepository orders(d);
                OrderFoundationEntry order = *orders.findById(id);
                order.status = QStringLiteral("open");
                order.orderType = QStringLiteral("table");
                order.tableId = QStringLiteral("table-05");
                order.tableBillNumber = bill;
                orders.update(order);
            });
        }
        // The table's own record must name the same orders. The ids stay in the order of creation,
        // so ids[0] is bill 1 and ids[1] and ids[2] are bill 2.
        db.run([ids](AppDatabase& d) {
            OpenTableStateRepository(d).upsert(
                {"table-05", kSalesTenant, kSalesLocation, "occupied", ids, printTime(0), printTime(0)});
        });
        return ids;
    }
    // Sets just the active table and order in the screen state; nothing is opened in the database.
    // Tests use it to make the active table equal to, or different from, the table being printed.
    void showTableBill(const std::optional<QString>& tableId, const QString& orderId) {
        PosShellStateUpdate changes;
        changes.activeTableId = tableId;
        changes.activeOrderId = orderId;
        PosShellReceiptsTestAccess::setState(*controller, changes);
    }
    // Looks through the twenty latest print documents and returns the first of type bill, or
    // nullopt when there is none.
    std::optional<PrintDocumentEntry> billDocument() {
        return db.run([](AppDatabase& d) {
            for (const PrintDocumentEntry& document : PrintDocumentRepository(d).listLatest(20))
                if (document.type == QLatin1String("bill"))
                    return std::optional<PrintDocumentEntry>(document);
            // Both returns spell out the optional type, because a lambda with a deduced return
            // type needs them to agree.
            return std::optional<PrintDocumentEntry>();
        });
    }
    // Takes the ids from the payload in their stored order. Without a bill document the list is
    // empty, so a missing print shows up as a failed comparison and not as a crash.
    QStringList billOrderIds() {
        QStringList ids;
        const std::optional<PrintDocumentEntry> document = billDocument();
        if (!document)
            return ids;
        const Json payload = Json::parse(document->payloadJson.toStdString());
        for (const Json& id : payload["orderIds"])
            ids.append(id.get<QString>());
        return ids;
    }
};

TEST_F(TableBillTest, OnTheActiveTableOnlyTheBillOnTheScreenIsPrinted) {
    started();
    const QStringList ids = seedTableWithTwoBills();
    // ids[1] is one of the two orders with bill number 2. Printing must therefore pick up ids[2]
    // as well: the bill on the screen is every order with that number, not just the active order.
    showTableBill(QStringLiteral("table-05"), ids[1]);
    // The spy must exist before the print, or it would miss the request.
    QSignalSpy requests(&publisher, &PrintEventPublisher::events);

    QCoro::waitFor(controller->printTableBill(ids, QStringLiteral("table-05"), QStringLiteral("Tafel 5")));
    EXPECT_EQ(error(), "");
    // The suffix -2 is the bill number; a print of the whole table names the table without a
    // suffix.
    EXPECT_EQ(feedback(), "Rekening voor Tafel 5-2 in de wachtrij gezet.");
    ASSERT_TRUE(billDocument().has_value());
    EXPECT_EQ(billOrderIds(), (QStringList{ids[1], ids[2]})) << billDocument()->payloadJson.toStdString();
    // The bill goes to the print pipeline through a print request, not as a journal copy.
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.front(), (QList<QVariant>{billDocument()->id, false}));
    // Only orders on the printed bill are marked. Bill 1 was passed in too but left off the paper,
    // so it keeps no print time.
    EXPECT_FALSE(order(ids[0])->billPrintedAt.has_value());
    EXPECT_TRUE(order(ids[1])->billPrintedAt.has_value());
    EXPECT_TRUE(waitForHandledPrintRequests(1));
}

TEST_F(TableBillTest, FromTheTablesSheetWhileAnotherTableIsActiveAllOrdersArePrinted) {
    started();
    const QStringList ids = seedTableWithTwoBills();
    // The active order belongs to table-05 but the active table does not match. The active order
    // alone must not narrow the print to its bill.
    showTableBill(QStringLiteral("table-01"), ids[1]);

    QCoro::waitFor(controller->printTableBill(ids, QStringLiteral("table-05"), QStringLiteral("Tafel 5")));
    EXPECT_EQ(feedback(), "Rekening voor Tafel 5 in de wachtrij gezet.");
    // All three orders, from both bills, in the order in which they were passed.
    EXPECT_EQ(billOrderIds(), ids);
    EXPECT_TRUE(waitForHandledPrintRequests(1));
}

TEST_F(TableBillTest, NothingToPrintIsRefused) {
    started();
    // An empty list is refused with a feedback message. Ids that lead to no lines, as further
    // down, are refused by the command and come back through the error text, with a different
    // wording.
    QCoro::waitFor(controller->printTableBill({}, QStringLiteral("table-05"), QStringLiteral("Tafel 5")));
    EXPECT_EQ(feedback(), "Er staat niets op deze tafel.");
    EXPECT_EQ(feedbackKind(), "error");

    // Orders without lines: the command's refusal.
    QCoro::waitFor(controller->printTableBill({QStringLiteral("order-weg")}, QStringLiteral("table-05"),
                                              QStringLiteral("Tafel 5")));
    EXPECT_TRUE(error().contains("Er staat niets op deze tafel om af te drukken.")) << error().toStdString();
    EXPECT_EQ(billDocument(), std::nullopt);
}

// ---- paid table receipts ----

struct PaidSale {
    // The other ids are built from this one: sale t07 gets order o-t07, sale line l-t07 and
    // payments p-t07-1, p-t07-2 and so on.
    QString id;
    // The defaults describe a receipt that belongs in the list, so a test states only what makes a
    // sale different, such as a direct sale, a voided one or a return.
    QString orderType = QStringLiteral("table");
    QString status = QStringLiteral("finalized");
    SaleType saleType = SaleType::normal;
    std::optional<QString> origin; // the sale a return is booked against
};

class PaidTableReceiptsTest : public TableBillTest {
protected:
    // One sale a minute, each with one line of 2 and one cash payment; its order sits on `tableId` with the
    // bill number and customer name given.
    void addSale(const PaidSale& paid, int minute,
                 const std::optional<QString>& tableId = QStringLiteral("table-01"),
                 std::optional<qint64> bill = std::nullopt, std::optional<QString> customer = std::nullopt,
                 std::vector<std::pair<QString, QString>> payments = {{"cash", "recorded"}}) {
        db.run([=](AppDatabase& d) {
            OrderFoundationEntry order =
                venquil::testing::sampleOrder("o-" + paid.id, std::nullopt, std::nullopt);
            order.tenantId = kSalesTenant;
            order.locationId = kSalesLocation;
            order.orderType = paid.orderType;
            order.status = QStringLiteral("closed");
            // Table, bill number and customer name are stored on the order, not on the sale; the
            // receipt list has to find them through the sale's orderId.
            order.tableId = tableId;
            order.tableBillNumber = bill;
            order.customerName = customer;
            venquil::testing::seedOrder(d, order);

            SaleEntry sale;
            sale.id = paid.id;
            sale.tenantId = kSalesTenant;
            sale.locationId = kSalesLocation;
            sale.orderId = order.id;
            sale.orderTypeSnapshot = paid.orderType;
            sale.receiptNumber = minute + 1;
            sale.saleType = paid.saleType;
            sale.correctionOriginSaleId = paid.origin;
            sale.status = paid.status;
            sale.settlementType = QStringLiteral("immediate");
            sale.paymentStatus = QStringLiteral("paid");
            sale.totalCents = 500;
            sale.currencyCode = QStringLiteral("EUR");
            // The minute decides the place in the list: minute 3 is 180 seconds after printTime(0)
            // and so newer than minute 2. Give each sale its own minute, or newest first is no
            // longer clear-cut.
            sale.createdAt = printTime(0).addSecs(60 * minute);
            SalesRepository sales(d);
            sales.createSale(sale);

            SaleLineEntry line;
            line.id = "l-" + paid.id;
            line.saleId = paid.id;
            // A return line names the origin's line.
            line.sourceOrderLineId = paid.origin ? "l-" + *paid.origin : "ol-" + paid.id;
            line.productId = QStringLiteral("prod-cola");
            line.lineType = QStringLiteral("product");
            line.name = QStringLiteral("Cola");
            line.quantity = paid.saleType == SaleType::linked_retour ? -2 : 2;
            line.unitPriceCents = 250;
            line.totalCents = 500;
            sales.createSaleLine(line);
            // Numbers the payments, so that two with the same method still get different ids.
            int n = 0;
            // Each payment is booked for the full 500, also when there are several. The tests look
            // at methods and statuses, not at the sum.
            for (const auto& [method, status] : payments)
                sales.createSalePayment({QStringLiteral("p-%1-%2").arg(paid.id).arg(++n), paid.id, method,
                                         500, "EUR", status, sale.createdAt});
        });
    }
};

TEST_F(PaidTableReceiptsTest, ListsTheNewest30OfTheTableReceipts) {
    // 45 table receipts among direct sales, drafts and returns, all within the newest 200.
    QStringList tableSales;
    // Runs on over all kinds of sale: 45 table receipts, 15 direct sales, 9 voided ones and 1
    // return make 70 sales, at minutes 0 to 69.
    int minute = 0;
    for (int i = 0; i < 45; ++i) {
        const QString id = QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'));
        addSale({id}, minute++);
        // Prepending keeps the newest in front, from t44 down to t00, which is the order the list
        // must have.
        tableSales.prepend(id);
        if (i % 3 == 0)
            addSale({QStringLiteral("d%1").arg(i), QStringLiteral("direct_sale")}, minute++);
        if (i % 5 == 0)
            addSale({QStringLiteral("v%1").arg(i), QStringLiteral("table"), QStringLiteral("voided")},
                    minute++);
    }
    // This return is the newest sale of all, so it would head the list if returns were not
    // skipped.
    addSale(
        {"r-1", QStringLiteral("table"), QStringLiteral("finalized"), SaleType::linked_retour, "x-unrelated"},
        minute++);
    started();

    const QList<AfgerekendeTafelbon> receipts = QCoro::waitFor(controller->afgerekendeTafelbonnen());
    QStringList ids;
    for (const AfgerekendeTafelbon& receipt : receipts)
        ids.append(receipt.sale.id);
    // These are t44 down to t15. The limit of 30 applies after the skipping: the newest 30 sales
    // of all kinds would hold fewer than 30 table receipts.
    EXPECT_EQ(ids, tableSales.mid(0, 30));
    ASSERT_FALSE(receipts.isEmpty());
    EXPECT_EQ(receipts.front().lines.size(), 1u);
    EXPECT_EQ(receipts.front().payments.size(), 1u);
    EXPECT_EQ(receipts.front().tafelLabel, "Tafel 1");
}

TEST_F(PaidTableReceiptsTest, BuildsLabelPaymentMethodsAndCustomerAndLeavesReturnedReceiptsOut) {
    // Soft-deletes the table while a later order still points at it, so its name can no longer be
    // used for the label.
    db.run([](AppDatabase& d) {
        TableRepository tables(d);
        TableFoundationEntry removed = *tables.findById("table-02");
        removed.deletedAt = printTime(0);
        tables.softDelete(removed);
    });
    // Covers three rules at once: the spaces around the name are trimmed, the two cash payments
    // give one label, and the failed ideal payment is left out. The result is "Contant + Pin
    // (handmatig)" for "Jansen".
    addSale({"s-paid"}, 1, QStringLiteral("table-03"), 1, QStringLiteral("  Jansen "),
            {{"cash", "recorded"}, {"card", "completed"}, {"cash", "completed"}, {"ideal", "failed"}});
    // A name of spaces only counts as no customer.
    addSale({"s-bill2"}, 2, QStringLiteral("table-03"), 2, QStringLiteral("   "));
    addSale({"s-removed-table"}, 3, QStringLiteral("table-02"), 2);
    addSale({"s-no-table"}, 4, std::nullopt);
    // This sale and the return booked against it must both stay out, which leaves four of the six
    // sales.
    addSale({"s-returned"}, 5);
    addSale({"s-return", QStringLiteral("table"), QStringLiteral("finalized"), SaleType::linked_retour,
             "s-returned"},
            6);
    started();

    const QList<AfgerekendeTafelbon> receipts = QCoro::waitFor(controller->afgerekendeTafelbonnen());
    // Must be an ASSERT: the loop below uses the same index for the expected rows, and a longer
    // list would read past their end.
    ASSERT_EQ(receipts.size(), 4);
    // Newest first, from minute 4 back to minute 1. A label is the table's name plus the bill
    // number from 2 on: bill 1 gives "Tafel 3" and bill 2 "Tafel 3-2". Without a usable table the
    // name falls back to "Tafel", so the removed table with bill 2 becomes "Tafel-2".
    const struct {
        const char* saleId;
        const char* label;
        const char* methods;
        std::optional<QString> customer;
    } expected[] = {
        {"s-no-table", "Tafel", "Contant", std::nullopt},
        {"s-removed-table", "Tafel-2", "Contant", std::nullopt},
        {"s-bill2", "Tafel 3-2", "Contant", std::nullopt},
        {"s-paid", "Tafel 3", "Contant + Pin (handmatig)", QStringLiteral("Jansen")},
    };
    for (int i = 0; i < receipts.size(); ++i) {
        SCOPED_TRACE(expected[i].saleId);
        EXPECT_EQ(receipts[i].sale.id, expected[i].saleId);
        EXPECT_EQ(receipts[i].tafelLabel, expected[i].label);
        EXPECT_EQ(receipts[i].betaalwijzen, QString::fromUtf8(expected[i].methods));
        EXPECT_EQ(receipts[i].customerName, expected[i].customer);
    }
}

} // namespace pos_shell_controller_table_bill_test
