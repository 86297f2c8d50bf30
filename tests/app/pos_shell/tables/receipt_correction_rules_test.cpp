// Why a paid receipt cannot be brought back to its table, how its lines go back on the table, the payment
// methods of a receipt as one text, and the label of a paid table receipt.

#include "app/pos_shell/tables/receipt_correction_rules.h"

#include "core/database/app_database.h"
#include "core/repositories/money/sales_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace receipt_correction_rules_test {

// Builds a paid, finalized sale in memory; a test that needs it stored has to call createSale
// itself. The order type is left to the caller because the blockade tests turn on it, and the
// default number 37 comes back in the message expected by OtherReceiptsAreNoTableReceipts.
SaleEntry saleOf(const QString& id, const std::optional<QString>& orderType, qint64 receiptNumber = 37) {
    SaleEntry sale;
    sale.id = id;
    sale.tenantId = QStringLiteral("tenant-1");
    sale.locationId = QStringLiteral("loc-1");
    sale.orderId = "o-" + id;
    sale.orderTypeSnapshot = orderType;
    sale.receiptNumber = receiptNumber;
    sale.status = QStringLiteral("finalized");
    sale.settlementType = QStringLiteral("immediate");
    sale.paymentStatus = QStringLiteral("paid");
    sale.currencyCode = QStringLiteral("EUR");
    sale.createdAt = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    return sale;
}

// Each line is a "Cola" at 250 cents, whatever its type, so tests overwrite name and price where
// they matter. The order line id is derived from the line id: "k" gives "ol-k", which the reason
// line test expects back as key. A parent id makes the line a child of that sale line.
SaleLineEntry lineOf(const QString& id, const QString& saleId, double quantity,
                     const std::optional<QString>& parent = std::nullopt, const QString& type = "product") {
    SaleLineEntry line;
    line.id = id;
    line.saleId = saleId;
    line.sourceOrderLineId = "ol-" + id;
    line.parentSaleLineId = parent;
    line.productId = QStringLiteral("prod-cola");
    line.lineType = type;
    line.name = QStringLiteral("Cola");
    line.quantity = quantity;
    line.unitPriceCents = 250;
    // The total follows the sign of the quantity: 2 gives 500, and a returned -1 gives -250.
    line.totalCents = qint64(250 * quantity);
    return line;
}

// GoogleTest constructs the fixture anew for each test, so every test has its own db object and
// the fixed ids "s-1" and "r-1" are inserted through it only once.
class CorrigeerBonBlokkadeTest : public ::testing::Test {
protected:
    // The origin "s-1" (2 cola, an option of 50 under it) and, when asked, a return of `returned` cola.
    std::optional<QString> blockadeAfterReturning(double returned) {
        return db.run([returned](AppDatabase& d) {
            SalesRepository sales(d);
            const SaleEntry origin = saleOf("s-1", QStringLiteral("table"));
            sales.createSale(origin);
            std::vector<SaleLineEntry> lines{lineOf("l-1", "s-1", 2),
                                             lineOf("l-2", "s-1", 1, QStringLiteral("l-1"), "modifier")};
            // lineOf priced the option at 250 as well. Unit price and total are both corrected
            // before the loop, because the same vector is first stored and then handed to the
            // rule.
            lines[1].unitPriceCents = 50;
            lines[1].totalCents = 50;
            for (const SaleLineEntry& line : lines)
                sales.createSaleLine(line);
            // With 0 no return sale is created at all, rather than one with an empty quantity.
            if (returned > 0) {
                SaleEntry retour = saleOf("r-1", QStringLiteral("table"), 38);
                retour.saleType = SaleType::linked_retour;
                // This id ties the return to the origin. The return is not passed to
                // corrigeerBonBlokkade, so the rule can learn of it only through the repository.
                retour.correctionOriginSaleId = QStringLiteral("s-1");
                sales.createSale(retour);
                // Returned goods are booked as a negative quantity: returning 1 stores quantity -1
                // and total -250.
                SaleLineEntry back = lineOf("rl-1", "r-1", -returned);
                // Replaces the "ol-rl-1" that lineOf filled in. On this return line the field
                // holds the id of the origin's sale line, not that of an order line.
                back.sourceOrderLineId = QStringLiteral("l-1");
                sales.createSaleLine(back);
            }
            return corrigeerBonBlokkade(lines, origin, sales);
        });
    }

    venquil::testing::TempAppDatabase db;
};

TEST_F(CorrigeerBonBlokkadeTest, TableReceiptIsFreeUntilItsLinesWereReturned) {
    // An empty optional means nothing blocks the correction; otherwise it holds the text of the
    // reason.
    EXPECT_EQ(blockadeAfterReturning(0), std::nullopt);
}

TEST_F(CorrigeerBonBlokkadeTest, PartlyReturnedTableReceiptIsBlocked) {
    // Recalling the whole receipt would return more than is left.
    const std::optional<QString> reason = blockadeAfterReturning(1);
    // ASSERT ends the test here when there is no reason, so the empty optional is not dereferenced
    // below.
    ASSERT_TRUE(reason.has_value());
    EXPECT_TRUE(reason->contains("Cola")) << reason->toStdString();
}

TEST_F(CorrigeerBonBlokkadeTest, FullyReturnedTableReceiptIsBlocked) {
    // Both cola are returned while the option "l-2" has no return line of its own, and the receipt
    // still counts as returned.
    const std::optional<QString> reason = blockadeAfterReturning(2);
    ASSERT_TRUE(reason.has_value());
    EXPECT_TRUE(reason->startsWith("Deze bon is al teruggeboekt (Cola)")) << reason->toStdString();
}

// A sale without an order type is refused just like a direct sale. Neither sale is stored and the
// line list is empty, so the order type alone has to settle the answer.
TEST_F(CorrigeerBonBlokkadeTest, OtherReceiptsAreNoTableReceipts) {
    for (const std::optional<QString>& type :
         {std::optional<QString>(QStringLiteral("direct_sale")), std::optional<QString>()}) {
        const std::optional<QString> reason = db.run([type](AppDatabase& d) {
            SalesRepository sales(d);
            return corrigeerBonBlokkade({}, saleOf("s-9", type), sales);
        });
        EXPECT_EQ(reason,
                  QStringLiteral(
                      "Bon 37 is geen tafelbon. Wil je geld teruggeven, gebruik dan \"Retour op bon\"."));
    }
}

// Without a reason line the price is the sale line's 250. With one it is the order line's delta
// divided by the quantity and rounded: 1000 / 3 gives 333, and 5 / 2 = 2.5 gives 3. If the delta
// or the order line is absent the price stays empty and does not fall back to 250.
TEST(TafelbonHerstelregelTest, PriceComesFromTheSaleLineOrTheReasonLinesValue) {
    const auto orderLine = [](std::optional<qint64> delta) {
        OrderLineEntry line;
        line.id = QStringLiteral("ol-k");
        line.priceDeltaCents = delta;
        return std::optional<OrderLineEntry>(line);
    };
    const struct {
        const char* name;
        double quantity;
        bool withReasonLine;
        std::optional<OrderLineEntry> kindOrderLine;
        std::optional<qint64> price;
    } cases[] = {
        {"no reason line: the sale line's price", 3, false, std::nullopt, 250},
        {"delta over quantity", 3, true, orderLine(1000), 333},
        {"half a cent away from zero", 2, true, orderLine(5), 3},
        {"no delta", 3, true, orderLine(std::nullopt), std::nullopt},
        {"order line not read", 3, true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const SaleLineEntry article = lineOf("a", "s", c.quantity);
        std::vector<SaleLineEntry> lines{article};
        if (c.withReasonLine)
            lines.push_back(lineOf("k", "s", c.quantity, QStringLiteral("a"), "representation"));
        EXPECT_EQ(tafelbonHerstelregel(lines, article, c.kindOrderLine).priceCents, c.price) << c.name;
        // The key is the order line id behind the reason line. It is expected even when that order
        // line could not be read, so it must come from the sale lines alone.
        EXPECT_EQ(tafelbonSoortregelSleutel(lines, article),
                  c.withReasonLine ? std::optional<QString>(QStringLiteral("ol-k")) : std::nullopt)
            << c.name;
    }
}

// Only direct children of the article count: "x" hangs under "m" and "b" has no parent, so both
// stay out. Modifier and deposit become options; discount, note and waste become attached lines.
// Each group keeps the order of the sale, even where the types alternate.
TEST(TafelbonHerstelregelTest, ChildrenBecomeOptionsAndAttachedLinesInSaleOrder) {
    const SaleLineEntry article = lineOf("a", "s", 2);
    SaleLineEntry discount = lineOf("d", "s", 1, QStringLiteral("a"), "discount");
    // A discount is negative on the sale line but comes back as the positive amount 125.
    discount.unitPriceCents = -125;
    SaleLineEntry freeDiscount = lineOf("f", "s", 1, QStringLiteral("a"), "discount");
    // A discount of zero is dropped from the plan altogether.
    freeDiscount.unitPriceCents = 0;
    SaleLineEntry note = lineOf("n", "s", 1, QStringLiteral("a"), "note");
    note.name = QStringLiteral("Zonder ijs");
    SaleLineEntry waste = lineOf("w", "s", 2, QStringLiteral("a"), "waste");
    waste.name = QStringLiteral("Derving");
    const std::vector<SaleLineEntry> lines{article,
                                           lineOf("m", "s", 2, QStringLiteral("a"), "modifier"),
                                           discount,
                                           freeDiscount,
                                           note,
                                           lineOf("p", "s", 2, QStringLiteral("a"), "deposit"),
                                           waste,
                                           lineOf("x", "s", 1, QStringLiteral("m"), "modifier"),
                                           lineOf("b", "s", 1)};
    // Carries a reason but no price delta, which is why the plan's price is expected to be empty
    // although the article costs 250.
    OrderLineEntry wasteLine;
    wasteLine.reasonCode = QStringLiteral("kapot");
    wasteLine.reasonText = QStringLiteral("Glas gevallen");

    const TafelbonHerstelregel plan = tafelbonHerstelregel(lines, article, wasteLine);

    EXPECT_EQ(plan.priceCents, std::nullopt);
    ASSERT_EQ(plan.options.size(), 2u);
    EXPECT_EQ(plan.options[0].id, QStringLiteral("m"));
    EXPECT_EQ(plan.options[1].id, QStringLiteral("p"));
    // Only the discount carries an amount; the note and the waste line leave it empty despite
    // their unit price of 250. The reason code and text come from the order line passed in and
    // land on the waste line alone.
    const std::vector<TafelbonBijregel> attached{
        {QStringLiteral("discount"), QStringLiteral("Cola"), 1, 125, std::nullopt, std::nullopt},
        {QStringLiteral("note"), QStringLiteral("Zonder ijs"), 1, std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("waste"), QStringLiteral("Derving"), 2, std::nullopt, QStringLiteral("kapot"),
         QStringLiteral("Glas gevallen")},
    };
    EXPECT_EQ(plan.attached, attached);
}

// Payments with status "completed" or "recorded" count, "failed" and "pending" do not, and a dash
// stands for no counted payment. The second iDEAL payment adds nothing. Cash reads "Kas" when the
// lookup knows it and "Contant" when there is no lookup.
TEST(BetaalwijzenVanTest, NamesBookedPaymentsOnceInFirstSeenOrder) {
    const PaymentMethodNameLookup names = [](const QString& id) -> std::optional<QString> {
        if (id == QLatin1String("pm-ideal"))
            return QStringLiteral("iDEAL");
        if (id == QLatin1String("cash"))
            return QStringLiteral("Kas");
        return std::nullopt;
    };
    const auto payment = [](const QString& method, const QString& status) {
        return SalePaymentEntry{"p", "s", method, 100, "EUR", status, QDateTime()};
    };
    const struct {
        std::vector<SalePaymentEntry> payments;
        PaymentMethodNameLookup lookup;
        const char* text;
    } cases[] = {
        {{}, names, "—"},
        {{payment("pm-ideal", "failed"), payment("cash", "pending")}, names, "—"},
        {{payment("pm-ideal", "completed"), payment("cash", "recorded"), payment("pm-ideal", "recorded")},
         names,
         "iDEAL + Kas"},
        // Without a method record: the fixed names of cash and card, else the id.
        {{payment("cash", "recorded"), payment("card", "completed"), payment("pm-x", "completed")},
         nullptr,
         "Contant + Pin + pm-x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(betaalwijzenVan(c.payments, c.lookup), QString::fromUtf8(c.text)) << c.text;
}

// The name is trimmed, and a blank or absent one becomes "Tafel". The bill number is appended only
// above 1, so 1 gives "Terras" and 3 gives "Terras-3".
TEST(AfgerekendeTafelLabelTest, TableNameOrTafelWithTheBillAboveOne) {
    const struct {
        std::optional<QString> name;
        std::optional<qint64> bill;
        const char* label;
    } cases[] = {
        {QStringLiteral(" Tafel 4 "), std::nullopt, "Tafel 4"},
        {QStringLiteral("Terras"), 1, "Terras"},
        {QStringLiteral("Terras"), 3, "Terras-3"},
        {QStringLiteral("   "), 2, "Tafel-2"},
        {std::nullopt, std::nullopt, "Tafel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(afgerekendeTafelLabel(c.name, c.bill), QString::fromUtf8(c.label)) << c.label;
}

} // namespace receipt_correction_rules_test
