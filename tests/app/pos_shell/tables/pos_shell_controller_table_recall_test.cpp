// Recalling a paid table receipt: the receipt is returned in full and the table reopens with its lines, at
// the price they were sold for and with their discounts, notes and reason lines; receipts that are no table
// receipt, or whose lines went back already, are refused.

#include "app/pos_shell/checkout/pos_shell_controller_finalize_fixture.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/orders/attached_line_commands.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/tables/open_table_commands.h"
#include "support/qstring_print.h"

#include <algorithm>

using namespace venquil;

namespace pos_shell_controller_table_recall_test {

using venquil::pos_shell_controller_finalize_fixture::FinalizeShopController;

// Sells table orders, recalls their receipts through the controller and checks what comes back on
// the table. Orders and lines are built with the real commands, and settle() pays and finalizes
// them so that a stored sale exists to recall. recall() then returns nothing on success or the
// text for the cashier when it is refused or goes wrong halfway. To compare the reopened order
// with the sold one, both are turned into text without ids, since the new order and its lines have
// their own. All helpers work on this one table.
const QString kRecallTable = QStringLiteral("table-01");

// A stored line as one text: type, name, quantity, unit price, price delta and reason.
QString describe(const OrderLineEntry& line) {
    // A missing delta or reason becomes "-", so an absent delta differs from one of 0. Passing all
    // seven texts to one arg call fills the places in a single pass, so a percent sign in a name
    // or reason is not taken for a place to fill.
    return QStringLiteral("%1 %2 x%3 @%4 d%5 %6/%7")
        .arg(line.lineType, line.name, QString::number(line.quantity), QString::number(line.unitPriceCents),
             line.priceDeltaCents ? QString::number(*line.priceDeltaCents) : QStringLiteral("-"),
             line.reasonCode.value_or(QStringLiteral("-")), line.reasonText.value_or(QStringLiteral("-")));
}

// Each article line followed by its children, articles by product and children by type, so the picture
// does not depend on the order of equal creation times.
QStringList picture(std::vector<OrderLineEntry> lines) {
    std::sort(lines.begin(), lines.end(), [](const OrderLineEntry& a, const OrderLineEntry& b) {
        // Ties on product are broken by line type and then name. An article without a product
        // sorts first, as an empty optional is less than one with a value.
        return std::tie(a.productId, a.lineType, a.name) < std::tie(b.productId, b.lineType, b.name);
    });
    QStringList texts;
    for (const OrderLineEntry& article : lines) {
        // Child lines are skipped here because the inner loop writes them, indented, below their
        // article. That makes a line attached to the wrong parent show up as a difference.
        if (article.parentOrderLineId)
            continue;
        texts << describe(article);
        for (const OrderLineEntry& child : lines)
            if (child.parentOrderLineId == article.id)
                texts << QStringLiteral("  ") + describe(child);
    }
    return texts;
}

// Adds the steps of a table sale to the checkout fixture: opening bills, ringing up lines,
// settling and recalling. The constructor starts the controller, so a test can begin with its
// orders at once.
class PosTableRecallTest : public FinalizeShopController {
protected:
    PosTableRecallTest() { startedWith(); }

    // Opens the free table with its first bill, or adds a bill to the occupied table; the order id.
    QString openBill(bool addToOccupied = false) {
        // Both branches run one command in a transaction and unwrap its result, so a refused
        // command ends the test with its message instead of passing on an empty id. The table must
        // be free for the default branch and occupied for the other.
        return db.run([this, addToOccupied](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            if (addToOccupied) {
                AddOrderToTableCommandExecutor executor(d);
                const AddOrderToTableCommand command{next(),
                                                     kRecallTable,
                                                     QStringLiteral("device-main"),
                                                     QStringLiteral("user-manager"),
                                                     QStringLiteral("Kassa 1"),
                                                     QStringLiteral("Manager"),
                                                     true};
                return unwrap(bus.handler.run(command, executor, {.runInTransaction = true}));
            }
            FiscalJournalService journal(d);
            OpenTableCommandExecutor executor(d, journal, nullptr, {}, {});
            const OpenTableCommand command{next(),
                                           kRecallTable,
                                           QStringLiteral("device-main"),
                                           QStringLiteral("user-manager"),
                                           {},
                                           QStringLiteral("Kassa 1"),
                                           QStringLiteral("Manager")};
            return unwrap(bus.handler.run(command, executor, {.runInTransaction = true}));
        });
    }

    // Rings up a product; the line id.
    QString addArticle(const QString& orderId, const QString& productId, double quantity,
                       std::optional<qint64> priceCents = std::nullopt) {
        return db.run([&](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            AddProductToOrderCommandExecutor executor(d);
            AddProductToOrderCommand command;
            // next() has to come before the line id is built, because it raises the counter the id
            // is made from. In a test that starts with openBill, which uses number 1, the first
            // article becomes line-2. Swapping the two would reuse the number of the previous
            // command.
            command.metadata = next();
            command.lineId = QStringLiteral("line-%1").arg(_sequence);
            command.orderId = orderId;
            command.productId = productId;
            command.name = productId;
            command.quantity = quantity;
            command.overridePriceCents = priceCents;
            return unwrap(bus.handler.run(command, executor, {.runInTransaction = true}));
        });
    }

    // Adds a priced option below an article. The price is passed as a delta in cents, and the tax
    // rate and revenue group are given here because the option has no product to name them.
    void addOption(const QString& orderId, const QString& parentLineId, const QString& name, double quantity,
                   qint64 priceCents) {
        db.run([&](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            AddModifierToOrderCommandExecutor executor(d);
            AddModifierToOrderCommand command;
            command.metadata = next();
            command.lineId = QStringLiteral("line-%1").arg(_sequence);
            command.orderId = orderId;
            command.parentLineId = parentLineId;
            command.name = name;
            command.quantity = quantity;
            command.priceDeltaCents = priceCents;
            command.taxRateId = QStringLiteral("tax-low");
            command.revenueGroupId = QStringLiteral("rev-drinks");
            unwrap(bus.handler.run(command, executor, {.runInTransaction = true}));
        });
    }

    // Adds a line of the given kind below an article: a note needs just its name, a discount also
    // an amount in gross cents, and representation a quantity and a reason.
    void attach(const QString& orderId, const QString& parentLineId, PosOrderAttachedLineKind kind,
                const QString& name, double quantity = 1, std::optional<qint64> discountCents = std::nullopt,
                std::optional<QString> reasonCode = std::nullopt,
                std::optional<QString> reasonText = std::nullopt) {
        db.run([&](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            AddAttachedOrderLineCommandExecutor executor(d);
            AddAttachedOrderLineCommand command;
            command.metadata = next();
            command.lineId = QStringLiteral("line-%1").arg(_sequence);
            command.orderId = orderId;
            command.parentLineId = parentLineId;
            command.kind = kind;
            command.name = name;
            command.quantity = quantity;
            command.discountGrossCents = discountCents;
            command.reasonCode = reasonCode;
            command.reasonText = reasonText;
            unwrap(bus.handler.run(command, executor, {.runInTransaction = true}));
        });
    }

    // Pays the order in cash and settles it through the controller (as a table bill when `onTable`); the
    // sale. The result view has ended when it returns.
    SaleEntry settle(const QString& orderId, bool onTable = true) {
        // Paying exactly the total of the stored lines leaves nothing open, which finalizing needs
        // to settle the order in one go.
        const qint64 total = db.run([orderId](AppDatabase& d) {
            return OrderTotalsCalculator::instance()
                .calculate(OrderLineRepository(d).listByOrder(orderId))
                .totalCents;
        });
        payCompleted(orderId, total);
        // The helpers build orders behind the controller's back, so the active order and total are
        // put into its state by hand. The type and table are added for a table bill; a direct sale
        // goes without them.
        PosShellStateUpdate shown{.activeOrderId = orderId, .totalCents = total};
        if (onTable) {
            shown.activeOrderType = QStringLiteral("table");
            shown.activeTableId = kRecallTable;
        }
        PosShellFinalizeTestAccess::setState(*controller, shown);
        settleCheckout();
        QCoro::waitFor(controller->finalizeCheckout());
        EXPECT_EQ(error(), QString());
        const std::optional<SaleEntry> sale = saleOfOrder(orderId);
        // Throws because the method returns a value, where a gtest ASSERT cannot be used. Going on
        // without a sale would leave nothing to recall.
        if (!sale)
            throw std::runtime_error("not settled");
        // Finalizing may leave a timed wait running for the result view. Releasing it lets the
        // view end, so that it does not run into the recall that follows.
        if (!sleep.pendingDurations().empty())
            sleep.release(0);
        return *sale;
    }

    // The repository gives a vector and the controller calls take a QList, hence the copy.
    QList<SaleLineEntry> saleLines(const QString& saleId) {
        const std::vector<SaleLineEntry> lines =
            db.run([saleId](AppDatabase& d) { return SalesRepository(d).listSaleLines(saleId); });
        return QList<SaleLineEntry>(lines.begin(), lines.end());
    }

    // Returns the sale in full with its complete set of lines and the refund in cash. No value
    // means it worked; a text is the refusal or the failure to show.
    std::optional<QString> recall(const SaleEntry& sale) {
        return QCoro::waitFor(controller->corrigeerBonVolledig(
            saleLines(sale.id), sale, QStringLiteral("cash"), QStringLiteral("manual")));
    }

    std::optional<OpenTableStateEntry> tableState(const QString& tableId) {
        return db.run(
            [tableId](AppDatabase& d) { return OpenTableStateRepository(d).findByTableId(tableId); });
    }

    std::vector<SaleEntry> returnsOf(const QString& saleId) {
        return db.run(
            [saleId](AppDatabase& d) { return SalesRepository(d).findLinkedRetoursBySaleId(saleId); });
    }

private:
    // Numbers the commands recall-1, recall-2 and so on, so no two commands of a test share an id.
    // Device and user are those of the register under test.
    CommandMetadata next() {
        CommandMetadata meta = venquil::testing::metadataFor(QStringLiteral("recall-%1").arg(++_sequence));
        meta.sourceDeviceId = QStringLiteral("device-main");
        meta.actorUserId = QStringLiteral("user-manager");
        return meta;
    }

    // Turns a failed command into an exception carrying its message, which gtest reports as a
    // failure of the test at the point where the setup broke.
    static QString unwrap(const CommandResult<QString>& result) {
        if (result.isFailure())
            throw std::runtime_error(result.error().message.toStdString());
        return result.value();
    }

    // Shared by command ids and line ids, and raised only in next().
    int _sequence = 0;
};

// The check beforehand and the recall itself must give the same text, as the cashier can meet
// either. The list of returns stays empty, so the refusal comes before money goes back.
TEST_F(PosTableRecallTest, DirectSaleIsNoTableReceipt) {
    tap("prod-cola");
    const SaleEntry sale = settle(activeOrder(), false);
    const QString refusal =
        QStringLiteral("Bon ") + QString::number(*sale.receiptNumber) +
        QStringLiteral(" is geen tafelbon. Wil je geld teruggeven, gebruik dan \"Retour op bon\".");

    EXPECT_EQ(QCoro::waitFor(controller->corrigeerBonBlokkade(saleLines(sale.id), sale)), refusal);
    EXPECT_EQ(recall(sale), refusal);
    EXPECT_TRUE(returnsOf(sale.id).empty());
}

TEST_F(PosTableRecallTest, RecalledTableComesBackWithItsPricesDiscountsAndReasons) {
    const QString orderId = openBill();
    // Two beers at a fixed 333 booked as representation, a cola with an option, a discount and a note.
    const QString beer = addArticle(orderId, QStringLiteral("prod-bier"), 2, 333);
    attach(orderId, beer, PosOrderAttachedLineKind::representation, QStringLiteral("Representatie"), 2,
           std::nullopt, QStringLiteral("relatie"), QStringLiteral("Leverancier op bezoek"));
    const QString cola = addArticle(orderId, QStringLiteral("prod-cola"), 1);
    addOption(orderId, cola, QStringLiteral("Citroen"), 1, 25);
    attach(orderId, cola, PosOrderAttachedLineKind::discountFromGrossCents, QStringLiteral("Korting"), 1,
           100);
    attach(orderId, cola, PosOrderAttachedLineKind::note, QStringLiteral("Zonder ijs"));
    // Taken before settling, as the reference for the reopened order. It holds six texts: two
    // articles, one line below the beer and three below the cola.
    const QStringList sold = picture(storedLines(orderId));
    const SaleEntry sale = settle(orderId);

    EXPECT_EQ(recall(sale), std::nullopt);

    // The receipt went back in full as a correction.
    const std::vector<SaleEntry> returns = returnsOf(sale.id);
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].totalCents, -sale.totalCents);
    // The table is open again with a new order holding the same lines: the beers at the delta over the
    // quantity (then zeroed by the representation line with the same value and reason), the cola with its
    // option, a gross discount of 100 and its note.
    const QString reopened = activeOrder();
    // Recalling opens a new order rather than reviving the paid one, so the id must be present and
    // must differ from the sold order's.
    ASSERT_FALSE(reopened.isEmpty());
    EXPECT_NE(reopened, orderId);
    EXPECT_EQ(order(reopened)->tableId, kRecallTable);
    EXPECT_EQ(order(reopened)->status, QStringLiteral("open"));
    EXPECT_EQ(picture(storedLines(reopened)), sold);
    // The kitchen made them already: the lines count as sent.
    for (const OrderLineEntry& line : storedLines(reopened)) {
        // The mark is checked on the articles and not on the lines below them. Without it, the
        // reopened lines would count as new work for the kitchen.
        if (!line.parentOrderLineId) {
            EXPECT_TRUE(line.kitchenAnnouncedAt) << line.name.toStdString();
        }
    }
    ASSERT_TRUE(tableState(kRecallTable));
    EXPECT_EQ(tableState(kRecallTable)->activeOrderIds, QStringList{reopened});
    EXPECT_EQ(state().lines().size(), qsizetype(sold.size()));
    EXPECT_EQ(feedback(), QStringLiteral("Tafelbon ") + QString::number(*sale.receiptNumber) +
                              QStringLiteral(" teruggehaald; de tafel staat weer open."));

    // The returned receipt cannot be recalled again: the local check refuses it.
    const QString refusal =
        QStringLiteral("Deze bon is al teruggeboekt (prod-bier). Er kan niet meer terug dan er "
                       "verkocht is.");
    // The refusal names the beer, and the number of returns stays at one, so the second attempt
    // does not give the money back twice.
    EXPECT_EQ(QCoro::waitFor(controller->corrigeerBonBlokkade(saleLines(sale.id), sale)), refusal);
    EXPECT_EQ(recall(sale), refusal);
    EXPECT_EQ(returnsOf(sale.id).size(), 1u);
}

// The table is still occupied by the second bill when the first is recalled. The recalled lines
// must get an order of their own, added after the existing one, and not be mixed into the bill of
// the other guests.
TEST_F(PosTableRecallTest, TableThatStillListsBillsGetsANewBill) {
    const QString first = openBill();
    addArticle(first, QStringLiteral("prod-koffie"), 2);
    const QString second = openBill(true);
    addArticle(second, QStringLiteral("prod-thee"), 1);
    const SaleEntry sale = settle(first);
    // Settling took the first order off the table; without that, the list after the recall would
    // prove nothing about a new order.
    ASSERT_EQ(tableState(kRecallTable)->activeOrderIds, QStringList{second});

    EXPECT_EQ(recall(sale), std::nullopt);

    const QString reopened = activeOrder();
    ASSERT_FALSE(reopened.isEmpty());
    EXPECT_NE(reopened, second);
    EXPECT_EQ(order(reopened)->tableId, kRecallTable);
    EXPECT_EQ(tableState(kRecallTable)->activeOrderIds, (QStringList{second, reopened}));
    ASSERT_EQ(storedLines(reopened).size(), 1u);
    EXPECT_EQ(storedLines(reopened)[0].productId, QStringLiteral("prod-koffie"));
    EXPECT_EQ(storedLines(reopened)[0].quantity, 2);
    // The other bill keeps its own line.
    ASSERT_EQ(storedLines(second).size(), 1u);
    EXPECT_EQ(storedLines(second)[0].productId, QStringLiteral("prod-thee"));
}

// The return and the refilling of the table are not undone together. When refilling stops at the
// tea, the money has already gone back, so the return stays and the coffee added before it stays
// as well.
TEST_F(PosTableRecallTest, PrefillThatFailsKeepsTheReturnAndWhatWasAdded) {
    const QString orderId = openBill();
    addArticle(orderId, QStringLiteral("prod-koffie"), 1);
    addArticle(orderId, QStringLiteral("prod-thee"), 1);
    const SaleEntry sale = settle(orderId);
    // The tea is taken out of the assortment after the sale: it cannot be rung up again.
    db.run([](AppDatabase& d) {
        // Changed directly in the database and after settling, so the sale itself is normal and
        // just the new ringing up of the tea fails.
        d.connection().exec("UPDATE products SET is_active = 0 WHERE id = 'prod-thee'");
    });

    // The text says both that the refund is done and that the table needs attention, so the
    // cashier does not repeat the return.
    EXPECT_EQ(recall(sale),
              QStringLiteral("Retour is verwerkt (geld terug), maar het voorvullen van de nieuwe bon "
                             "ging mis. Open de tafel/bon handmatig en boek opnieuw."));

    EXPECT_EQ(returnsOf(sale.id).size(), 1u);
    const QString reopened = activeOrder();
    ASSERT_FALSE(reopened.isEmpty());
    EXPECT_EQ(order(reopened)->tableId, kRecallTable);
    ASSERT_EQ(storedLines(reopened).size(), 1u);
    EXPECT_EQ(storedLines(reopened)[0].productId, QStringLiteral("prod-koffie"));
    // The screen shows the same single line as the stored order, so the cashier sees how far the
    // refilling got.
    EXPECT_EQ(state().lines().size(), 1);
}

} // namespace pos_shell_controller_table_recall_test
