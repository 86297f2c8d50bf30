// The cash journal through the controller over real finalized sales: the sales list with its payments,
// terminal references and receipt numbers (own and translated id pairs), the parked and cancelled order
// lists, the details with consolidated lines and VAT lines, and the journal reprint to a network printer.

#include "app/pos_shell/pos_shell_controller.h"

#include "app/pos_shell/pos_shell_controller_print_fixture.h"
#include "core/database/schema/orders_tables.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/email/api_core_email_delivery_provider.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_cash_journal_test {

using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;

namespace {

const QString kDevice = QStringLiteral("device-main");
const QString kManager = QStringLiteral("user-manager");

QDateTime at(int minute) {
    // The minute must stay within 0 to 59, since QTime does not carry over into the next hour.
    return QDateTime(QDate(2026, 3, 14), QTime(10, minute), Qt::UTC);
}

// Gives the finalize command a fixed answer to whether this register is an extra one with a main
// register, so a test can choose the receipt series without setting up a join.
class FixedSatelliteRole : public SatelliteWithHubSource {
public:
    explicit FixedSatelliteRole(bool satellite) : _satellite(satellite) {}
    bool isSatelliteWithHub() override { return _satellite; }

private:
    bool _satellite;
};

// Stands for a main register that cannot be reached: no number comes back, and an extra register
// has to number the receipt from its own series.
class NoHubReceiptSequence : public HubReceiptSequenceSource {
public:
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

// A line at a gross catalogue price of the 9 % rate: the stored total is its net part.
OrderLineEntry line(const QString& orderId, const QString& id, const QString& productId, const QString& name,
                    double quantity, qint64 unitCents, std::optional<QString> parent = std::nullopt,
                    int second = 0) {
    OrderLineEntry l;
    l.id = id;
    l.tenantId = kSalesTenant;
    l.locationId = kSalesLocation;
    l.orderId = orderId;
    l.parentOrderLineId = std::move(parent);
    l.productId = productId;
    // Read from the line, because the parent argument has been moved from just above.
    l.lineType = l.parentOrderLineId ? QStringLiteral("modifier") : QStringLiteral("product");
    l.name = name;
    l.quantity = quantity;
    l.unitPriceCents = unitCents;
    // Cola at 1 x 325 stores 325 / 1.09 = 298.2, so 298, and 2 x 325 stores 596. The VAT totals in
    // the tests below are sums of these rounded parts.
    l.totalCents = qRound64(quantity * static_cast<double>(unitCents) / 1.09);
    l.taxRateId = QStringLiteral("tax-low");
    l.taxRatePercentBasisPoints = 900;
    l.revenueGroupId = QStringLiteral("rev-drinks");
    l.version = 1;
    // The offset in seconds gives the lines of one order distinct creation times, so that the
    // order in which they are read back is known.
    l.createdAt = l.updatedAt = at(0).addSecs(second);
    return l;
}

PaymentAttemptEntry attempt(const QString& orderId, const QString& id, const QString& method, qint64 cents,
                            std::optional<QString> reference, int second = 0) {
    PaymentAttemptEntry e;
    e.id = id;
    e.orderId = orderId;
    e.amountCents = cents;
    e.currency = QStringLiteral("EUR");
    e.method = method;
    e.paymentMethodId = method; // the example shop's methods are "cash" and "card"
    e.provider = QStringLiteral("manual");
    e.status = QStringLiteral("completed");
    e.externalReference = std::move(reference);
    e.idempotencyKey = QStringLiteral("key-") + id;
    e.createdAt = e.updatedAt = at(0).addSecs(second);
    return e;
}

// Leaves out the method id and shows the display name, because here the names come from the shop's
// own payment methods.
QStringList describe(const QList<PosCashJournalPaymentView>& views) {
    QStringList texts;
    for (const PosCashJournalPaymentView& v : views)
        texts << QStringLiteral("%1 %2 %3")
                     .arg(v.displayName)
                     .arg(v.amountCents)
                     .arg(v.terminalReference.value_or(QStringLiteral("-")));
    return texts;
}

QStringList describe(const QList<PosCashJournalLineView>& views) {
    QStringList texts;
    for (const PosCashJournalLineView& v : views)
        texts << QStringLiteral("%1%2 %3 x %4 = %5")
                     .arg(v.isChild ? QStringLiteral("  ") : QString(), v.name)
                     .arg(v.quantity)
                     .arg(v.unitPriceCents)
                     .arg(v.totalCents);
    return texts;
}

QStringList describe(const QList<PosCashJournalTaxLineView>& views) {
    QStringList texts;
    for (const PosCashJournalTaxLineView& v : views)
        texts << QStringLiteral("%1: %2 btw %3").arg(v.basisPoints).arg(v.lineTotalCents).arg(v.taxCents);
    return texts;
}

} // namespace

class PosShellCashJournalTest : public venquil::pos_shell_controller_print_fixture::PrintShopController {
protected:
    PosShellCashJournalTest() {
        // Device number 3 is what the register series prints in front of its numbers. It is set
        // before a test makes a sale.
        db.run([](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, kSalesLocation);
        });
    }

    // An open direct sale of the manager with these lines and completed attempts, finalized at `when`
    // through the bus as the register does; as an extra register without its main register, the receipt
    // number comes from the register series "kassa".
    void sell(const QString& saleId, const std::vector<OrderLineEntry>& lines,
              const std::vector<PaymentAttemptEntry>& attempts, const QDateTime& when,
              bool offlineExtraRegister = false) {
        // The order id is taken from the first line, so the list may not be empty and its lines
        // must belong to one order.
        const QString orderId = lines.front().orderId;
        db.run([&](AppDatabase& d) {
            OrderFoundationEntry order = venquil::testing::sampleOrder(orderId, kManager, kManager);
            // The times run in the order of a real sale: the order two minutes before the sale,
            // the lock one minute before, the finalizing at `when`.
            order.createdAt = order.updatedAt = when.addSecs(-120);
            venquil::testing::seedOrder(d, order);
            for (const OrderLineEntry& l : lines)
                OrderLineRepository(d).create(l);
            for (const PaymentAttemptEntry& a : attempts)
                PaymentAttemptRepository(d).create(a);
            // Device and user are the same as lockDeviceId and lockUserId in the command below, so
            // the order is finalized by the one who holds its lock.
            OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, orderId, kDevice, kManager,
                                           when.addSecs(-60),
                                           QString::fromLatin1(OrderLockRepository::kActiveEdit));
            FinalizeSaleCommand command;
            // The command id is derived from the sale id, so two sales in one test run as two
            // different commands.
            command.metadata =
                CommandMetadata{saleId + QStringLiteral("-cmd"), kDevice, when, kManager, false};
            command.saleId = saleId;
            command.orderId = orderId;
            command.cashierUserId = kManager;
            command.cashierDisplayName = QStringLiteral("Manager");
            command.lockDeviceId = kDevice;
            command.lockUserId = kManager;
            command.cashOverpaymentResolution = QStringLiteral("change");
            // The generated ids start with the sale id, which keeps those of a second sale in the
            // same test apart from the first.
            SequenceIdSource ids(saleId + QStringLiteral("-id"));
            FiscalJournalService fiscal(d, nullptr, ids);
            VoorraadBoeking& stock = *deps->voorraadBoeking;
            // With the flag set, this role together with the hub that gives no number leads to the
            // register series "kassa". Both objects are declared before the executor that gets
            // them, and so outlive it.
            FixedSatelliteRole satellite(offlineExtraRegister);
            NoHubReceiptSequence hub;
            FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub}, {},
                                                 db.folder(), ids);
            venquil::testing::Bus bus(d);
            const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            // A failed ASSERT inside a lambda leaves the lambda and not the test. The test is
            // marked as failed but runs on, so later failures may just follow from this one.
            ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        });
    }

    // A stored order of another status with its lines and totals.
    void storeOrder(OrderFoundationEntry order, const std::vector<OrderLineEntry>& lines,
                    std::optional<qint64> totalCents) {
        db.run([&](AppDatabase& d) {
            venquil::testing::seedOrder(d, order);
            for (const OrderLineEntry& l : lines)
                OrderLineRepository(d).create(l);
            // Without a total no totals row is written, which gives the order list its case of an
            // order with no stored totals.
            if (totalCents) {
                schema::OrderTotal totals;
                totals.orderId = order.id;
                // The 10 cents of tax are deliberately unrelated to the lines. A detail that shows
                // 10 has read the stored row, and one that worked it out from the lines would show
                // another amount.
                totals.subtotalCents = *totalCents - 10;
                totals.taxCents = 10;
                totals.totalCents = *totalCents;
                totals.calculatedAt = order.updatedAt;
                schema::orderTotalsTable().insert(d.connection(), totals);
            }
        });
    }

    std::optional<SaleEntry> storedSale(const QString& saleId) {
        return db.run([saleId](AppDatabase& d) { return SalesRepository(d).findById(saleId); });
    }

    // Runs the event loop until the task is done and returns its result, so a test can use the
    // controller's coroutines as plain calls.
    template <typename T> T await(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }
};

// Sales are finalized with the real command instead of written as rows, so receipt numbers, totals
// and payments are those the register itself would store.
TEST_F(PosShellCashJournalTest, ListsOwnSalesNewestFirstWithPaymentsReferencesAndReceiptNumbers) {
    PosShellController& c = started();
    // Sold as an extra register without its main register, so this sale gets its number from the
    // "kassa" series. The second sale uses the location's own series.
    sell("sale-a", {line("order-a", "a1", "prod-cola", "Cola 25cl", 2, 325)},
         {attempt("order-a", "att-a", "card", 650, "TERM-A")}, at(10), true);
    // Split over cash and card of the same amount: only the card payment carries the terminal's reference.
    sell("sale-b",
         {line("order-b", "b1", "prod-tosti", "Tosti Ham/Kaas", 1, 595),
          line("order-b", "b2", "prod-water", "Spa Blauw", 1, 295, std::nullopt, 1)},
         {attempt("order-b", "att-b1", "cash", 445, std::nullopt, 0),
          attempt("order-b", "att-b2", "card", 445, "TERM-B", 1)},
         at(20));
    db.run([](AppDatabase& d) {
        // A copy of a valid sale with another id, location and time. At 10:30 it is the newest of
        // the three, so without the location condition it would be at the top of the list.
        SaleEntry elsewhere = *SalesRepository(d).findById(QStringLiteral("sale-a"));
        elsewhere.id = QStringLiteral("sale-elsewhere");
        elsewhere.locationId = QStringLiteral("loc-2");
        elsewhere.createdAt = at(30);
        SalesRepository(d).createSale(elsewhere);
    });

    const QList<PosCashJournalSaleView> sales = await(c.loadCashJournalSales());
    // The checks below index the list, so the test stops here when the size is wrong.
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[0].saleId, QStringLiteral("sale-b"));
    EXPECT_EQ(sales[1].saleId, QStringLiteral("sale-a"));
    EXPECT_EQ(describe(sales[0].payments), (QStringList{"Contant 445 -", "Pin (handmatig) 445 TERM-B"}));
    EXPECT_EQ(describe(sales[1].payments), QStringList{"Pin (handmatig) 650 TERM-A"});
    // The totals are the gross amounts paid: 595 + 295 = 890, paid as 445 + 445, and 2 x 325 =
    // 650.
    EXPECT_EQ(sales[0].totalCents, 890);
    EXPECT_EQ(sales[1].totalCents, 650);
    EXPECT_EQ(sales[0].createdAt, at(20));
    EXPECT_EQ(sales[0].orderTypeSnapshot, std::optional<QString>("direct_sale"));
    // The register series shows the device number in front; the location's own series the number alone.
    const SaleEntry storedA = *storedSale("sale-a");
    const SaleEntry storedB = *storedSale("sale-b");
    ASSERT_EQ(storedA.receiptSeries, std::optional<QString>("kassa"));
    // Both numbers are dereferenced below, and dereferencing an empty optional is undefined.
    ASSERT_TRUE(storedA.receiptNumber && storedB.receiptNumber);
    EXPECT_EQ(sales[1].receiptNumber, storedA.receiptNumber);
    EXPECT_EQ(sales[1].bonnummer(), QStringLiteral("3-%1").arg(*storedA.receiptNumber));
    EXPECT_EQ(sales[0].receiptNumber, storedB.receiptNumber);
    EXPECT_EQ(sales[0].bonnummer(), QString::number(*storedB.receiptNumber));
    EXPECT_EQ(sales[0].saleNumber, storedB.saleNumber);
}

// The same sale database is listed at three moments: before a join, with a translation that is
// still loading, and after it has loaded. Sales under the business's ids may appear at the last of
// these.
TEST_F(PosShellCashJournalTest, ListsSalesBookedUnderTheTranslatedIdsOnlyOnceTheTranslationIsLoaded) {
    PosShellController& c = started();
    sell("sale-own", {line("order-own", "o1", "prod-cola", "Cola 25cl", 1, 325)},
         {attempt("order-own", "att-own", "cash", 325, std::nullopt)}, at(10));
    db.run([](AppDatabase& d) {
        // Same sale content under another tenant and location, so the id pair is the one reason
        // for it to be left out or listed.
        SaleEntry business = *SalesRepository(d).findById(QStringLiteral("sale-own"));
        business.id = QStringLiteral("sale-business");
        business.tenantId = QStringLiteral("tenant-biz");
        business.locationId = QStringLiteral("loc-biz");
        business.createdAt = at(20);
        SalesRepository(d).createSale(business);
    });
    // Loads the list anew on each call, so the controller has to look at the translation at that
    // moment and cannot keep an earlier answer.
    const auto idsOf = [&] {
        QStringList ids;
        for (const PosCashJournalSaleView& sale : await(c.loadCashJournalSales()))
            ids << sale.saleId;
        return ids;
    };
    EXPECT_EQ(idsOf(), QStringList{"sale-own"});
    // The business's ids a join stored, read by a translation that has not loaded yet, then has.
    db.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        kv.setString(QString::fromLatin1(SatellietIdVertaling::kTenantKey), QStringLiteral("tenant-biz"));
        kv.setString(QString::fromLatin1(SatellietIdVertaling::kLocationKey), QStringLiteral("loc-biz"));
    });
    // Replaced in the dependencies after the controller was started, so the controller must read
    // the translation from there when it loads the list.
    deps->satelliteIds =
        std::make_shared<SatellietIdVertaling>(db.database(), deps->tenantId, deps->locationId);
    EXPECT_EQ(idsOf(), QStringList{"sale-own"});
    // gereed() gives a future for the loading. Waiting for it makes the last check independent of
    // how fast the database is read.
    deps->satelliteIds->gereed().waitForFinished();
    // Both id pairs end up in one list, still sorted by time: the business sale of 10:20 comes
    // before the own one of 10:10.
    EXPECT_EQ(idsOf(), (QStringList{"sale-business", "sale-own"}));
}

TEST_F(PosShellCashJournalTest, SaleDetailConsolidatesLinesWithOptionsAndSumsVatPerRate) {
    PosShellController& c = started();
    // The second Cola comes last, after the tosti and its option, so the merge has to reach over
    // them. The card amount covers the gross sum 325 + 595 + 50 + 650 = 1620.
    sell("sale-d",
         {line("order-d", "d1", "prod-cola", "Cola 25cl", 1, 325, std::nullopt, 0),
          line("order-d", "d2", "prod-tosti", "Tosti Ham/Kaas", 1, 595, std::nullopt, 1),
          line("order-d", "d3", "prod-kaas", "Extra kaas", 1, 50, QStringLiteral("d2"), 2),
          line("order-d", "d4", "prod-cola", "Cola 25cl", 2, 325, std::nullopt, 3)},
         {attempt("order-d", "att-d", "card", 1620, "TERM-D")}, at(10));

    const std::optional<PosCashJournalSaleDetailView> detail = await(c.loadCashJournalSaleDetail("sale-d"));
    ASSERT_TRUE(detail.has_value());
    const SaleEntry stored = *storedSale("sale-d");
    EXPECT_EQ(detail->id, QStringLiteral("sale-d"));
    EXPECT_EQ(detail->totalCents, 1620);
    // Subtotal and tax must be those booked with the sale, so they are compared with the stored
    // sale and not with a new calculation.
    EXPECT_EQ(detail->subtotalCents, stored.subtotalCents);
    EXPECT_EQ(detail->taxCents, stored.taxCents);
    // The Cola lines become 3 x 325 = 975 in the place of the first one, and the option stays
    // directly under its tosti.
    EXPECT_EQ(describe(detail->lines), (QStringList{"Cola 25cl 3 x 325 = 975", "Tosti Ham/Kaas 1 x 595 = 595",
                                                    "  Extra kaas 1 x 50 = 50"}));
    // 27 + 49 + 4 + 54 VAT in the gross amounts; the line totals are the stored net parts.
    EXPECT_EQ(describe(detail->taxLines), QStringList{"900: 1486 btw 134"});
    EXPECT_EQ(describe(detail->payments), QStringList{"Pin (handmatig) 1620 TERM-D"});
    EXPECT_EQ(detail->sellerUserId, std::optional<QString>(kManager));
    EXPECT_EQ(detail->sellerName, std::optional<QString>("Manager"));
    EXPECT_EQ(detail->receiptNumber, stored.receiptNumber);
    EXPECT_EQ(detail->bonnummer(), QString::number(*stored.receiptNumber));
    EXPECT_EQ(detail->orderType, std::optional<QString>("direct_sale"));

    // An unknown sale gives no detail rather than an empty one or an error.
    EXPECT_EQ(await(c.loadCashJournalSaleDetail("sale-missing")), std::nullopt);
}

TEST_F(PosShellCashJournalTest, ParkedAndCancelledOrdersWithTheirCountsTablesReasonsAndDetail) {
    PosShellController& c = started();
    OrderFoundationEntry parked = venquil::testing::sampleOrder("order-parked", kManager, kManager);
    parked.status = QStringLiteral("parked");
    parked.orderType = QStringLiteral("table");
    parked.tableId = QStringLiteral("table-01");
    parked.customerName = QStringLiteral("Jansen");
    parked.createdAt = parked.updatedAt = at(5);
    // The stored total is 325 + 50 + 2 x 300 = 975, with the option's amount in it, although the
    // option is not counted as a line below.
    storeOrder(parked,
               {line("order-parked", "p1", "prod-cola", "Cola 25cl", 1, 325, std::nullopt, 0),
                line("order-parked", "p2", "prod-kaas", "Extra kaas", 1, 50, QStringLiteral("p1"), 1),
                line("order-parked", "p3", "prod-koffie", "Koffie", 2, 300, std::nullopt, 2)},
               975);
    OrderFoundationEntry olderParked = venquil::testing::sampleOrder("order-parked-old", kManager, kManager);
    olderParked.status = QStringLiteral("parked");
    olderParked.createdAt = at(1);
    olderParked.updatedAt = at(50); // updated later, still listed by creation
    storeOrder(olderParked, {line("order-parked-old", "q1", "prod-cola", "Cola 25cl", 1, 325)}, std::nullopt);

    OrderFoundationEntry cancelled = venquil::testing::sampleOrder("order-cancelled", kManager, kManager);
    cancelled.status = QStringLiteral("cancelled");
    cancelled.createdAt = cancelled.updatedAt = at(7);
    // The three lines of the cancelled order are marked deleted, yet the journal must still count
    // and show them, or a cancelled order would look empty.
    OrderLineEntry first = line("order-cancelled", "c1", "prod-cola", "Cola 25cl", 1, 325, std::nullopt, 0);
    // A blank reason has to be passed over. The first real text, on the second line, is the one
    // expected in the list, and the third line's reason is not used.
    first.reasonText = QStringLiteral("  ");
    first.deletedAt = at(8);
    OrderLineEntry second = line("order-cancelled", "c2", "prod-koffie", "Koffie", 1, 300, std::nullopt, 1);
    second.reasonText = QStringLiteral("Klant vertrokken");
    second.deletedAt = at(8);
    OrderLineEntry third = line("order-cancelled", "c3", "prod-thee", "Thee", 1, 290, std::nullopt, 2);
    third.reasonText = QStringLiteral("Verkeerd aangeslagen");
    third.deletedAt = at(8);
    storeOrder(cancelled, {first, second, third}, 915);
    // Cancelled too, but the order itself is deleted. Unlike deleted lines in a cancelled order, a
    // deleted order must stay out of the list.
    OrderFoundationEntry removed = venquil::testing::sampleOrder("order-removed", kManager, kManager);
    removed.status = QStringLiteral("cancelled");
    removed.deletedAt = at(9);
    storeOrder(removed, {}, std::nullopt);

    const QList<PosCashJournalOrderView> parkedList = await(c.loadCashJournalParkedOrders());
    ASSERT_EQ(parkedList.size(), 2);
    // Newest creation first: 10:05 comes before 10:01, although the older order was updated last.
    EXPECT_EQ(parkedList[0].orderId, QStringLiteral("order-parked"));
    EXPECT_EQ(parkedList[1].orderId, QStringLiteral("order-parked-old"));
    // Three lines are stored, but the option belongs to its Cola and does not count.
    EXPECT_EQ(parkedList[0].lineCount, 2);
    EXPECT_EQ(parkedList[0].totalCents, 975);
    EXPECT_EQ(parkedList[0].tableName, std::optional<QString>("Tafel 1"));
    EXPECT_EQ(parkedList[0].customerName, std::optional<QString>("Jansen"));
    EXPECT_EQ(parkedList[0].orderType, std::optional<QString>("table"));
    EXPECT_EQ(parkedList[0].status, QStringLiteral("parked"));
    EXPECT_EQ(parkedList[0].reason, std::nullopt);
    // This order has no totals row, so the list shows 0 and does not add up the 325 of its line.
    EXPECT_EQ(parkedList[1].totalCents, 0);
    EXPECT_EQ(parkedList[1].tableName, std::nullopt);

    const QList<PosCashJournalOrderView> cancelledList = await(c.loadCashJournalCancelledOrders());
    ASSERT_EQ(cancelledList.size(), 1);
    EXPECT_EQ(cancelledList[0].orderId, QStringLiteral("order-cancelled"));
    EXPECT_EQ(cancelledList[0].lineCount, 3);
    EXPECT_EQ(cancelledList[0].reason, std::optional<QString>("Klant vertrokken"));
    EXPECT_EQ(cancelledList[0].totalCents, 915);

    const auto cancelledDetail = await(c.loadCashJournalOrderDetail("order-cancelled"));
    ASSERT_TRUE(cancelledDetail.has_value());
    // The deleted lines come back in the detail with their gross amounts, 325 + 300 + 290 = 915,
    // equal to the stored total.
    EXPECT_EQ(describe(cancelledDetail->lines),
              (QStringList{"Cola 25cl 1 x 325 = 325", "Koffie 1 x 300 = 300", "Thee 1 x 290 = 290"}));

    const auto parkedDetail = await(c.loadCashJournalOrderDetail("order-parked"));
    ASSERT_TRUE(parkedDetail.has_value());
    EXPECT_EQ(describe(parkedDetail->lines),
              (QStringList{"Cola 25cl 1 x 325 = 325", "Koffie 2 x 300 = 600"}));
    // The option is not shown but its amount stays in the VAT line: 298 + 46 + 550 stored, 27 + 4 + 50 VAT.
    EXPECT_EQ(describe(parkedDetail->taxLines), QStringList{"900: 894 btw 81"});
    EXPECT_EQ(parkedDetail->totalCents, 975);
    // These 10 cents come from the stored totals row, while the VAT line above works out 81 from
    // the lines. The two are read separately.
    EXPECT_EQ(parkedDetail->taxCents, 10);
    EXPECT_EQ(parkedDetail->subtotalCents, 965);
    // An order that was never finalized has no payments and no receipt number, so both stay empty
    // in the shared detail view.
    EXPECT_TRUE(parkedDetail->payments.isEmpty());
    EXPECT_EQ(parkedDetail->bonnummer(), std::nullopt);
    EXPECT_EQ(parkedDetail->sellerName, std::optional<QString>("Manager"));
    EXPECT_EQ(parkedDetail->orderType, std::optional<QString>("table"));

    EXPECT_EQ(await(c.loadCashJournalOrderDetail("order-missing")), std::nullopt);
}

TEST_F(PosShellCashJournalTest, JournalReprintPrintsACopyOrNamesThePrinterThatFailed) {
    // The receipt printer is set up before the controller starts and before the sale is made.
    addTarget("bon", "receipt");
    PosShellController& c = started();
    sell("sale-r", {line("order-r", "r1", "prod-cola", "Cola 25cl", 1, 325)},
         {attempt("order-r", "att-r", "cash", 325, std::nullopt)}, at(10));

    const std::optional<ReceiptPrintOutcome> printed = await(c.prepareCashJournalReceiptReprint("sale-r"));
    // Success names no printer; the label is filled in just for a failure.
    EXPECT_EQ(printed, (ReceiptPrintOutcome{true, std::nullopt}));
    EXPECT_EQ(feedback(), QStringLiteral("Journaal herafdruk afgedrukt."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("success"));
    // The printer receives the job on its own connection, so the test waits for it before looking
    // at the first job.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().front().contains("** JOURNAAL AFDRUK **"));

    // The same sale is printed again with the printer refusing, so the printer is the one thing
    // that differs from the successful run.
    printer.setMode(venquil::testing::FakeEscPosPrinter::Mode::refuse);
    const std::optional<ReceiptPrintOutcome> failed = await(c.prepareCashJournalReceiptReprint("sale-r"));
    // A failed print still returns an outcome. An empty result is kept for a sale without a
    // receipt document, as the next test shows.
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->printed);
    EXPECT_EQ(feedback(), QStringLiteral("Journaal herafdruk kon niet worden afgedrukt."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    // The label joins the printer's name and address, so the cashier can tell which device to
    // check.
    EXPECT_EQ(failed->failedPrinterLabel, std::optional<QString>(QStringLiteral("bon (127.0.0.1)")));
}

TEST_F(PosShellCashJournalTest, ReprintWithoutReceiptDocumentSaysSoAndRunsNoCommand) {
    PosShellController& c = started();
    // No sale with this id exists, so there is no stored receipt to copy. The empty result and the
    // message tell this apart from a printer that failed.
    EXPECT_EQ(await(c.prepareCashJournalReceiptReprint("sale-without-receipt")), std::nullopt);
    EXPECT_EQ(feedback(),
              QStringLiteral("Geen bon-snapshot gevonden. Controleer of printen is geconfigureerd."));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    // The early way out must not leave the screen marked as busy, which would block the cashier.
    EXPECT_FALSE(state().isBusy());
}

TEST_F(PosShellCashJournalTest, ReceiptEmailOfAJournalSaleGoesOutWithItsReceiptDocument) {
    venquil::testing::FakeCustomerApi api;
    api.respondJson("POST", "/customer/v1/email/receipt", 202, R"({"externalMessageId":"m-1"})");
    QNetworkAccessManager network;
    // The provider gets the address of the local fake server. Both are put in the dependencies
    // before the controller below is built from them.
    deps->emailConfig = ApiCoreEmailConfig{api.baseUrl()};
    deps->emailProvider = std::make_unique<ApiCoreEmailDeliveryProvider>(deps->emailConfig, network);
    PosShellReaders readers;
    readers.actorUserId = [this] { return actor; };
    readers.hubTenantId = [] { return std::optional<QString>("5b0c7a1e-2f3d-4c5b-9a8e-7d6c5b4a3f21"); };
    // Built here instead of through started(), because this test needs its own readers, with a
    // tenant id of the main register in them.
    controller = std::make_unique<PosShellController>(*deps, true, readers);
    QCoro::waitFor(controller->initialize());
    sell("sale-m", {line("order-m", "m1", "prod-cola", "Cola 25cl", 1, 325)},
         {attempt("order-m", "att-m", "cash", 325, std::nullopt)}, at(10));
    // Finalizing the sale stored the receipt document. Its id is fetched here to check that the
    // mail refers to that document and not to the sale.
    const QString documentId = db.run([](AppDatabase& d) {
        return PrintDocumentRepository(d).findLatestByReferenceIdAndType("receipt", "sale-m")->id;
    });

    QCoro::waitFor(controller->prepareCashJournalReceiptEmail("sale-m", "gast@example.com"));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(feedback(), QStringLiteral("Bon per e-mail verstuurd."));
    // Stops the test when nothing was sent, because front() on an empty list is undefined.
    ASSERT_EQ(api.requests().size(), 1u);
    const Json body = Json::parse(api.requests().front().body.toStdString());
    EXPECT_EQ(body.value("to", std::string()), "gast@example.com");
    EXPECT_EQ(body.value("printDocumentId", std::string()), documentId.toStdString());

    // Refusals come through the busy wrapper as errors, without a request.
    QCoro::waitFor(controller->prepareCashJournalReceiptEmail("sale-m", "  "));
    EXPECT_EQ(feedbackKind(), QStringLiteral("error"));
    EXPECT_TRUE(error().contains(QStringLiteral("E-mailadres ontbreekt."))) << error().toStdString();
    // Still the one request from before: the blank address is refused before anything goes to the
    // server.
    EXPECT_EQ(api.requests().size(), 1u);
    // A refusal must also release the busy state, or the next action would find the register still
    // occupied.
    EXPECT_FALSE(state().isBusy());
}

} // namespace pos_shell_controller_cash_journal_test
