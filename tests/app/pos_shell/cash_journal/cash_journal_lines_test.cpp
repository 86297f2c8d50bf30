// The cash journal's detail lines: which lines merge, what a merged line adds up to (net- and gross-priced),
// the options under their product line, the VAT lines per rate, and the payment method names.

#include "app/pos_shell/cash_journal/cash_journal_lines.h"

#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace cash_journal_lines_test {

namespace {

// A line priced gross: the stored total is the net part, so it differs from quantity × unit price.
SaleLineEntry saleLine(const QString& id, const QString& name, double quantity, qint64 unitCents,
                       std::optional<QString> parent = std::nullopt) {
    SaleLineEntry line;
    line.id = id;
    line.saleId = QStringLiteral("sale-1");
    // The parent is moved into the line here, so the line type further down is read from the line
    // and no longer from the argument.
    line.parentSaleLineId = std::move(parent);
    line.productId = QStringLiteral("prod-") + name.toLower();
    line.lineType = line.parentSaleLineId ? QStringLiteral("modifier") : QStringLiteral("product");
    line.name = name;
    line.quantity = quantity;
    line.unitPriceCents = unitCents;
    // A Cola of 1 x 250 stores 250 / 1.21 = 206.6, rounded to 207. That differs from 1 x 250,
    // which is what makes the line count as gross priced.
    line.totalCents = qRound64(quantity * static_cast<double>(unitCents) / 1.21);
    line.taxRateId = QStringLiteral("btw-hoog");
    line.revenueGroupId = QStringLiteral("rg-drank");
    // 2100 basis points is the 21 % behind the 1.21 divisor above. Change one without the other
    // and the expected VAT amounts no longer follow from the totals.
    line.taxRatePercentBasisPoints = 2100;
    return line;
}

// Copies the sale line field by field, with its id and parent id, so that option lines still find
// their product line and one set of fixtures can drive both the sale and the order functions.
OrderLineEntry orderLineFrom(const SaleLineEntry& sale) {
    OrderLineEntry line;
    line.id = sale.id;
    line.orderId = QStringLiteral("order-1");
    line.parentOrderLineId = sale.parentSaleLineId;
    line.productId = sale.productId;
    line.lineType = sale.lineType;
    line.name = sale.name;
    line.quantity = sale.quantity;
    line.unitPriceCents = sale.unitPriceCents;
    line.totalCents = sale.totalCents;
    line.taxRateId = sale.taxRateId;
    line.revenueGroupId = sale.revenueGroupId;
    line.taxRatePercentBasisPoints = sale.taxRatePercentBasisPoints;
    return line;
}

std::vector<OrderLineEntry> orderLinesFrom(const std::vector<SaleLineEntry>& lines) {
    std::vector<OrderLineEntry> result;
    for (const SaleLineEntry& line : lines)
        result.push_back(orderLineFrom(line));
    return result;
}

// "Cola 3 x 250 = 750", with "  " in front of an option line.
QStringList describe(const QList<PosCashJournalLineView>& views) {
    QStringList texts;
    // The option indent and the name go into one arg call, which fills both places in a single
    // pass. The numbers follow in their own calls.
    for (const PosCashJournalLineView& view : views)
        texts << QStringLiteral("%1%2 %3 x %4 = %5")
                     .arg(view.isChild ? QStringLiteral("  ") : QString(), view.name)
                     .arg(view.quantity)
                     .arg(view.unitPriceCents)
                     .arg(view.totalCents);
    return texts;
}

// Gives rate in basis points, net total and VAT, so "900: 300 btw 27" is 300 net at 9 % with 27
// VAT.
QStringList describe(const QList<PosCashJournalTaxLineView>& views) {
    QStringList texts;
    for (const PosCashJournalTaxLineView& view : views)
        texts << QStringLiteral("%1: %2 btw %3")
                     .arg(view.basisPoints)
                     .arg(view.lineTotalCents)
                     .arg(view.taxCents);
    return texts;
}

} // namespace

// Whether VAT is added depends on comparing the stored total with quantity x unit price. 1 x 1000
// equals the stored 1000, so the price was net and 21 % comes on top: 1210. 2 x 250 = 500 is not
// the stored 413, so 500 already is what the customer paid.
TEST(CashJournalLineGross, FollowsHowTheLineWasPriced) {
    struct Case {
        const char* what;
        double quantity;
        qint64 unitCents;
        qint64 totalCents;
        std::optional<qint64> basisPoints;
        qint64 gross;
    };
    // With no rate or rate 0 the stored total is returned as it is, even where it differs from
    // quantity x price (480 against 500). The weight row needs rounding to whole cents: 0.333 x
    // 1000 gives 333.
    const Case cases[] = {
        {"net priced: total equals quantity x price, VAT added", 1, 1000, 1000, 2100, 1210},
        {"gross priced: the catalogue amount is paid", 2, 250, 413, 2100, 500},
        {"no VAT rate: the stored total", 2, 250, 480, std::nullopt, 480},
        {"rate 0: the stored total", 1, 250, 250, 0, 250},
        {"a returned gross-priced line keeps its sign", -1, 250, -207, 2100, -250},
        {"weight: quantity x price rounded", 0.333, 1000, 275, 900, 333},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cashJournalLineGrossCents(c.quantity, c.unitCents, c.totalCents, c.basisPoints), c.gross)
            << c.what;
}

// The two Cola lines at 250 merge although a Bier stands between them, and the result keeps the
// place of the first one. The Cola at 200 stays a line of its own, since adding it in would hide
// that two prices were charged.
TEST(CashJournalLines, MergesEqualLinesAndKeepsOtherPricesApart) {
    const std::vector<SaleLineEntry> lines = {
        saleLine("l1", "Cola", 1, 250), saleLine("l2", "Bier", 1, 300), saleLine("l3", "Cola", 2, 250),
        saleLine("l4", "Cola", 1, 200), // another price
    };
    EXPECT_EQ(describe(consolidateCashJournalLines(lines)),
              (QStringList{"Cola 3 x 250 = 750", "Bier 1 x 300 = 300", "Cola 1 x 200 = 200"}));
    // The order lines carry the same values, so the order variant has to give the same three
    // lines.
    EXPECT_EQ(describe(consolidateCashJournalOrderLines(orderLinesFrom(lines))),
              (QStringList{"Cola 3 x 250 = 750", "Bier 1 x 300 = 300", "Cola 1 x 200 = 200"}));
}

TEST(CashJournalLines, KeyTellsLinesApartOnEveryField) {
    const SaleLineEntry base = saleLine("l1", "Cola", 1, 250);
    std::vector<std::pair<const char*, SaleLineEntry>> variants;
    SaleLineEntry v = base;
    v.productId = QStringLiteral("prod-other");
    variants.push_back({"product", v});
    // Going back to the base undoes the previous change. Without it the differences would pile up,
    // and a field left out of the key would go unnoticed behind an earlier one.
    v = base;
    // A line without a product must not merge with a product line that has the same name and
    // price.
    v.productId = std::nullopt;
    variants.push_back({"no product", v});
    v = base;
    v.name = QStringLiteral("Cola zero");
    variants.push_back({"name", v});
    v = base;
    v.taxRateId = QStringLiteral("btw-laag");
    variants.push_back({"tax rate", v});
    v = base;
    v.revenueGroupId = std::nullopt;
    variants.push_back({"revenue group", v});
    v = base;
    v.lineType = QStringLiteral("deposit");
    variants.push_back({"line type", v});
    for (auto& [what, other] : variants) {
        // The second line gets its own id, as two lines of one sale would have. The id does not
        // split them: the hash check at the end has lines with different ids and expects one key.
        other.id = QStringLiteral("l2");
        // Checked twice: through the merge, which must leave two lines, and on the key itself, so
        // a failure shows which of the two is wrong.
        EXPECT_EQ(consolidateCashJournalLines({base, other}).size(), 2) << what;
        EXPECT_NE(CashJournalLineGroupKey::fromSaleLine(base), CashJournalLineGroupKey::fromSaleLine(other))
            << what;
    }
    // Lines l1 and l9 differ in id, quantity and stored total (207 against 620), and still hash
    // alike. None of those three may enter the hash, or equal lines would land in different
    // groups.
    EXPECT_EQ(qHash(CashJournalLineGroupKey::fromSaleLine(base)),
              qHash(CashJournalLineGroupKey::fromSaleLine(saleLine("l9", "Cola", 3, 250))));
}

TEST(CashJournalLines, OptionsFollowTheirMergedProductLine) {
    // p1 and p3 are the same burger and merge, so their options have to come together too: o1, o2
    // and o3 become Kaas 3 x 50 = 150, and o4 stays apart as Spek.
    const std::vector<SaleLineEntry> lines = {
        saleLine("p1", "Burger", 1, 1000),
        saleLine("o1", "Kaas", 1, 50, QStringLiteral("p1")),
        saleLine("o2", "Kaas", 1, 50, QStringLiteral("p1")),
        saleLine("p2", "Friet", 1, 300),
        saleLine("p3", "Burger", 1, 1000),
        saleLine("o3", "Kaas", 1, 50, QStringLiteral("p3")),
        saleLine("o4", "Spek", 1, 100, QStringLiteral("p3")),
        saleLine("o5", "Ui", 1, 25, QStringLiteral("gone")), // its product line is not on the sale
    };
    // Options come right after their merged product line, before Friet, although p3 and its
    // options were entered after Friet. The Ui line does not appear, because no product line has
    // the id "gone".
    EXPECT_EQ(describe(consolidateCashJournalLines(lines)),
              (QStringList{"Burger 2 x 1000 = 2000", "  Kaas 3 x 50 = 150", "  Spek 1 x 100 = 100",
                           "Friet 1 x 300 = 300"}));
    // An order's detail shows no options; their amounts stay in the VAT lines.
    const std::vector<OrderLineEntry> orderLines = orderLinesFrom(lines);
    EXPECT_EQ(describe(consolidateCashJournalOrderLines(orderLines)),
              (QStringList{"Burger 2 x 1000 = 2000", "Friet 1 x 300 = 300"}));
    // The net parts add up to 826 + 41 + 41 + 248 + 826 + 41 + 83 + 21 = 2127. The last 21 is the
    // Ui line, so an option without its product line still counts for VAT.
    qint64 stored = 0;
    for (const SaleLineEntry& line : lines)
        stored += line.totalCents;
    // Stops the test when the list is empty, because first() may not be called on an empty list.
    ASSERT_EQ(buildCashJournalOrderTaxLines(orderLines).size(), 1);
    EXPECT_EQ(buildCashJournalOrderTaxLines(orderLines).first().lineTotalCents, stored);
}

// The merged gross amount divided by the merged quantity gives the unit price. The net line is
// 1210 gross and the other 2 x 1000 = 2000, together 3210, and 3210 / 3 = 1070.
TEST(CashJournalLines, UnitPriceOfAMergedLineIsItsAverageOrTheFirstWithoutQuantity) {
    SaleLineEntry net = saleLine("l1", "Soep", 1, 1000);
    net.totalCents = 1000; // net priced: 1210 gross
    SaleLineEntry gross = saleLine("l2", "Soep", 2, 1000);
    EXPECT_EQ(describe(consolidateCashJournalLines({net, gross})), QStringList{"Soep 3 x 1070 = 3210"});

    // Sale and return cancel out to quantity 0, where no average can be divided out. The unit
    // price then stays that of the first line, 250.
    SaleLineEntry sold = saleLine("l3", "Cola", 1, 250);
    SaleLineEntry returned = saleLine("l4", "Cola", -1, 250);
    EXPECT_EQ(describe(consolidateCashJournalLines({sold, returned})), QStringList{"Cola 0 x 250 = 0"});
}

TEST(CashJournalTaxLines, OneLinePerRateIdAndBasisPointsInOrderOfAppearance) {
    SaleLineEntry net = saleLine("n1", "Soep", 1, 1000);
    net.totalCents = 1000;
    SaleLineEntry gross = saleLine("g1", "Cola", 1, 250); // 43 VAT in 250
    // 1 x 327 differs from the stored 300, so 327 is the gross amount and the VAT is 327 - 300 =
    // 27.
    SaleLineEntry low = saleLine("w1", "Brood", 1, 327);
    low.taxRateId = QStringLiteral("btw-laag");
    low.taxRatePercentBasisPoints = 900;
    low.totalCents = 300;
    SaleLineEntry noRate = saleLine("u1", "Statiegeld", 1, 15);
    noRate.taxRateId = std::nullopt;
    noRate.taxRatePercentBasisPoints = std::nullopt;
    noRate.totalCents = 15;
    // Keeps the 2100 basis points but has no rate id. Its 21 VAT (121 - 100) therefore gets its
    // own line instead of joining the "btw-hoog" lines of the same percentage.
    SaleLineEntry noRateButHigh = saleLine("u2", "Emmer", 1, 121);
    noRateButHigh.taxRateId = std::nullopt;
    noRateButHigh.totalCents = 100;
    SaleLineEntry option = saleLine("o1", "Room", 1, 50, QStringLiteral("n1"));
    option.totalCents = 50; // net-priced option: 10.5 → 11 VAT

    const std::vector<SaleLineEntry> lines = {net, gross, low, noRate, noRateButHigh, option};
    // The first line is 1000 + 207 + 50 = 1257 net with 210 + 43 + 11 = 264 VAT, the option
    // included. A line without a percentage is shown as rate 0.
    const QStringList expected{"2100: 1257 btw 264", "900: 300 btw 27", "0: 15 btw 0", "2100: 100 btw 21"};
    EXPECT_EQ(describe(buildCashJournalTaxLines(lines)), expected);
    EXPECT_EQ(describe(buildCashJournalOrderTaxLines(orderLinesFrom(lines))), expected);
    // The journal shows the gross unit price, so a net-priced 1000 appears as 1210 even when
    // nothing was merged.
    EXPECT_EQ(describe(consolidateCashJournalLines({net})), QStringList{"Soep 1 x 1210 = 1210"});
}

TEST(CashJournalPaymentName, StoredNameElseBuiltInElseId) {
    // The blank name for "card" counts as no name, so the built-in "Pin" is shown. For "cash" the
    // stored "Kas" wins. An id that is neither stored nor built in, such as "pm-gone", is shown as
    // it is.
    const QHash<QString, QString> names{{"pm-1", "Pin Ziggo"}, {"card", "  "}, {"cash", "Kas"}};
    const std::pair<const char*, const char*> cases[] = {
        {"pm-1", "Pin Ziggo"},      {"cash", "Kas"},        {"card", "Pin"}, {"voucher", "Voucher"},
        {"account", "Op rekening"}, {"pm-gone", "pm-gone"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(cashJournalPaymentDisplayName(QString::fromUtf8(id), names), QString::fromUtf8(name)) << id;
}

TEST(CashJournalBonnummer, DisplayTextElseNumberElseNone) {
    struct Case {
        std::optional<QString> text;
        std::optional<qint64> number;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {QStringLiteral("3-17"), 17, QStringLiteral("3-17")},
        {std::nullopt, 17, QStringLiteral("17")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The list view and the detail view each have their own bonnummer(), and both must show
        // the same text for the same sale.
        PosCashJournalSaleView sale;
        sale.receiptNumberText = c.text;
        sale.receiptNumber = c.number;
        PosCashJournalSaleDetailView detail;
        detail.receiptNumberText = c.text;
        detail.receiptNumber = c.number;
        EXPECT_EQ(sale.bonnummer(), c.shown);
        EXPECT_EQ(detail.bonnummer(), c.shown);
    }
}

} // namespace cash_journal_lines_test
