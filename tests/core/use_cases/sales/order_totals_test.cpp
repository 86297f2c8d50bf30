/*
 * Checks how order lines turn into net, tax and gross cents, first summed for a whole order and
 * then grouped by tax rate. Both tests run a table of cases built with line() and deleted() and
 * compare complete result values, printing the case name on a mismatch. Rates are in basis points,
 * so 2100 is 21 percent.
 */
#include "core/use_cases/sales/finalize/sale_tax_summary.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace order_totals_test {

namespace {

// Unit price and total are passed separately because their relation decides the tax: 3 × 1000 with
// total 3000 is a net price, while 1 × 1210 with total 1000 already contains 210 of tax.
OrderLineEntry line(const char* id, double quantity, qint64 unitPrice, qint64 total,
                    std::optional<qint64> basisPoints, const char* type = "product",
                    std::optional<QString> taxRateId = std::nullopt) {
    OrderLineEntry l;
    l.id = QString::fromLatin1(id);
    l.lineType = QString::fromLatin1(type);
    l.quantity = quantity;
    l.unitPriceCents = unitPrice;
    l.totalCents = total;
    l.taxRatePercentBasisPoints = basisPoints;
    l.taxRateId = taxRateId;
    return l;
}

// Works on its own copy. The moment is arbitrary; having one is what marks the line as deleted.
OrderLineEntry deleted(OrderLineEntry l) {
    l.deletedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    return l;
}

TEST(OrderTotalsCalculatorTest, SumsNetTotalsAndLineTax) {
    struct Case {
        const char* name;
        std::vector<OrderLineEntry> lines;
        OrderTotalsComputation expected;
    };
    // Expected values are net, tax and gross. In the last case 0.5 × 1001 is 500.5, which rounds
    // to 501 and matches the line total, so 9 percent is added on top: 45.09, kept as 45.
    const std::vector<Case> cases = {
        {"empty", {}, {0, 0, 0}},
        {"priced without VAT: tax on the net base", {line("a", 3, 1000, 3000, 2100)}, {3000, 630, 3630}},
        {"priced with VAT: tax contained in the gross", {line("a", 1, 1210, 1000, 2100)}, {1000, 210, 1210}},
        {"no rate and zero rate give no tax",
         {line("a", 1, 500, 500, std::nullopt), line("b", 2, 100, 200, 0)},
         {700, 0, 700}},
        {"deleted lines are skipped",
         {line("a", 1, 500, 500, 900), deleted(line("b", 1, 900, 900, 900))},
         {500, 45, 545}},
        {"deposit lines count in the totals", {line("a", 1, 15, 15, 0, "deposit")}, {15, 0, 15}},
        {"return line keeps its sign", {line("a", -2, 1210, -2000, 2100)}, {-2000, -420, -2420}},
        {"half a cent in quantity × price rounds away from zero",
         {line("a", 0.5, 1001, 501, 900)},
         {501, 45, 546}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrderTotalsCalculator::instance().calculate(c.lines), c.expected) << c.name;
        EXPECT_EQ(OrderTotalsCalculator().calculate(c.lines).currencyCode, QStringLiteral("EUR")) << c.name;
    }
}

TEST(SaleTaxSummaryTest, GroupsByRateInOrderOfFirstLine) {
    const QString high = QStringLiteral("tr-high");
    const QString low = QStringLiteral("tr-low");
    struct Case {
        const char* name;
        std::vector<OrderLineEntry> lines;
        std::vector<SaleTaxGroup> expected;
    };
    // Expected groups hold rate id, basis points, net and tax. In the first case the low rate
    // collects 81 on the 900 net line and the 90 contained in 1090, together 171.
    const std::vector<Case> cases = {
        {"groups summed, first occurrence first",
         {line("a", 1, 900, 900, 900, "product", low), line("b", 3, 1000, 3000, 2100, "product", high),
          line("c", 1, 1090, 1000, 900, "modifier", low)},
         {{low, 900, 1900, 171}, {high, 2100, 3000, 630}}},
        {"deposit and gift-card lines stay out",
         {line("a", 1, 15, 15, 0, "deposit"), line("b", 1, 2500, 2500, 0, "gift_card"),
          line("c", 1, 200, 200, 900, "product", low)},
         {{low, 900, 200, 18}}},
        {"line without rate joins a group with rate 0 and no id",
         {line("a", 1, 300, 300, std::nullopt)},
         {{std::nullopt, 0, 300, 0}}},
        {"empty group without rate id is left out, one with an id stays",
         {line("a", 1, 0, 0, std::nullopt), line("b", 1, 0, 0, 900, "product", low)},
         {{low, 900, 0, 0}}},
        {"same id with another rate is another group",
         {line("a", 1, 100, 100, 900, "product", low), line("b", 1, 100, 100, 2100, "product", low)},
         {{low, 900, 100, 9}, {low, 2100, 100, 21}}},
        {"deleted lines are skipped", {deleted(line("a", 1, 100, 100, 900, "product", low))}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saleTaxSummaryOf(c.lines), c.expected) << c.name;
}

} // namespace

} // namespace order_totals_test
