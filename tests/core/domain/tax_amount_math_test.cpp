/*
 * Fixes the cent results of the VAT arithmetic: tax on a net base, tax and net inside an inclusive
 * price, gross from net, and line totals built from a unit price and quantity. Amounts are whole
 * cents and rates are in ten-thousandths, so 2100 is 21%. The tests are tables whose negative rows
 * mirror positive ones, because returns and discounts must round just like sales. A missing rate
 * is a valid input throughout and means that no VAT is added or taken out.
 */
#include "core/domain/sales/tax_amount_math.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace venquil::tax_amount_math_test {
namespace {

// A typed constant lets a table row say that the rate is absent, which differs from a rate of 0
// even where both give the same result.
constexpr std::optional<qint64> noRate = std::nullopt;

// What cents holds depends on the test that uses the table: a net base, a net line or a VAT
// inclusive amount.
struct SplitCase {
    qint64 cents;
    std::optional<qint64> rate;
    qint64 expected;
};

// 50 at 2100 is 10.5 cents and becomes 11, while -50 becomes -11 and not -10. Below a half the
// fraction is dropped: 24 gives 5.04 and so 5, and 1 gives 0.21 and so 0.
TEST(TaxAmountMathTest, TaxOnNetBaseRoundsHalvesAwayFromZeroWithTheSignOfTheBase) {
    const std::vector<SplitCase> cases = {
        {1000, 2100, 210}, {-1000, 2100, -210}, {50, 2100, 11}, {-50, 2100, -11},  {1, 2100, 0},
        {3, 2100, 1},      {-3, 2100, -1},      {24, 2100, 5},  {100, 900, 9},     {100, 2100, 21},
        {-100, 2100, -21}, {0, 2100, 0},        {1000, 0, 0},   {1000, noRate, 0},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(TaxAmountMath::taxCentsFromNetTaxableBase(c.cents, c.rate), c.expected)
            << c.cents << " at " << c.rate.value_or(-1);
}

// Tax is worked out for each amount and then added up, so a discount of -100 has to yield -21
// against the 21 of the product. If the sign were lost or rounding leaned one way, a fully
// discounted product could leave VAT behind.
TEST(TaxAmountMathTest, ProductAndEqualDiscountCancelOutInVat) {
    const qint64 vat = TaxAmountMath::taxCentsFromNetTaxableBase(100, 2100) +
                       TaxAmountMath::taxCentsFromNetTaxableBase(-100, 2100);
    EXPECT_EQ(vat, 0);
}

// The tax share is amount * rate / (10000 + rate): 1210 * 2100 / 12100 is 210, and 100 * 900 /
// 10900 is 8.26, so 8. A negative rate counts as no tax, just like zero or a missing rate.
TEST(TaxAmountMathTest, VatInsideAnInclusiveAmount) {
    const std::vector<SplitCase> cases = {
        {1210, 2100, 210}, {-1210, 2100, -210}, {100, 900, 8}, {-100, 900, -8},   {121, 2100, 21},
        {0, 2100, 0},      {1210, 0, 0},        {1210, -1, 0}, {1210, noRate, 0},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(TaxAmountMath::taxCentsFromGrossInclusiveLine(c.cents, c.rate), c.expected)
            << c.cents << " at " << c.rate.value_or(-1);
}

// Net and VAT must add up to the gross again: 100 at 900 holds 8 VAT and therefore 92 net. Without
// a positive rate the amount comes back unchanged, as -5 does at a rate of -100.
TEST(TaxAmountMathTest, NetPartOfAnInclusiveAmount) {
    const std::vector<SplitCase> cases = {
        {1210, 2100, 1000}, {-1210, 2100, -1000}, {100, 900, 92}, {0, 2100, 0},
        {1210, 0, 1210},    {1210, noRate, 1210}, {-5, -100, -5},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(TaxAmountMath::netCentsFromGrossInclusiveLineSplit(c.cents, c.rate), c.expected)
            << c.cents << " at " << c.rate.value_or(-1);
}

// The tax is rounded before it is added: 50 at 2100 carries 10.5, rounded to 11, which makes 61.
TEST(TaxAmountMathTest, GrossOfANetLine) {
    const std::vector<SplitCase> cases = {
        {1000, 2100, 1210}, {-1000, 2100, -1210}, {50, 2100, 61}, {1000, 0, 1000}, {1000, noRate, 1000},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(TaxAmountMath::grossCentsFromNetLineTotal(c.cents, c.rate), c.expected)
            << c.cents << " at " << c.rate.value_or(-1);
}

// An unknown price setting is treated like false, so the total is taken as net already. With the
// setting true, 7 at 2100 holds 1.21 VAT, rounded to 1, which leaves 6.
TEST(TaxAmountMathTest, NetLineTotalFromCatalogueLineTotalSplitsOnlyWhenPricesIncludeVat) {
    struct Case {
        qint64 lineTotal;
        std::optional<bool> pricesIncludeVat;
        std::optional<qint64> rate;
        qint64 expected;
    };
    const std::vector<Case> cases = {
        {1210, true, 2100, 1000},
        {-1210, true, 2100, -1000},
        {1210, false, 2100, 1210},
        {1210, std::nullopt, 2100, 1210},
        {0, true, 2100, 0},
        {1210, true, 0, 1210},
        {1210, true, noRate, 1210},
        // The split is made on the magnitude: -1 and 1 give opposite nets.
        {1, true, 2100, 1},
        {-1, true, 2100, -1},
        {7, true, 2100, 6},
        {-7, true, 2100, -6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            TaxAmountMath::netLineTotalCentsFromCatalogLineTotal(c.lineTotal, c.pricesIncludeVat, c.rate),
            c.expected)
            << c.lineTotal;
}

// Unit price times quantity seldom lands on a whole cent when goods are sold in fractions: 250 *
// 1.25 is 312.5 and becomes 313. A return mirrors the sale, so 101 * -0.5 gives -51, not -50.
TEST(TaxAmountMathTest, NetLineTotalFromUnitPriceRoundsTheLineTotalHalvesAwayFromZero) {
    struct Case {
        qint64 unitPrice;
        std::optional<bool> pricesIncludeVat;
        std::optional<qint64> rate;
        double quantity;
        qint64 expected;
    };
    // Converting NaN or an infinity to an integer is undefined in C++, so the function has to
    // answer 0 for such a quantity before it makes a cent amount of it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {121, true, 2100, -1, -100},
        {121, true, 2100, 1, 100},
        {121, false, 2100, 2, 242},
        {100, false, 2100, 0.5, 50},
        {101, false, 2100, 0.5, 51},   // 50.5 rounds up
        {101, false, 2100, -0.5, -51}, // -50.5 rounds away from zero
        {250, false, 900, 1.25, 313},  // 312.5 rounds up
        {121, true, 2100, 0, 0},
        // Quantities that are not numbers have no line total.
        {121, true, 2100, nan, 0},
        {121, false, 2100, infinity, 0},
        {121, false, 2100, -infinity, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaxAmountMath::netLineTotalCentsFromCatalogUnit(c.unitPrice, c.pricesIncludeVat, c.rate,
                                                                  c.quantity),
                  c.expected)
            << c.unitPrice << " x " << c.quantity;
}

// The line does not say whether its unit price includes VAT, so the stored net decides. A unit
// price of 100 times 1 equals the net of 100, so VAT goes on top and 121 is payable. A price of
// 121 differs from that net, so it already includes VAT and is payable as it stands. Without a
// positive rate the stored net is returned, but a quantity that is not a number gives 0 whatever
// the net.
TEST(TaxAmountMathTest, GrossPayableTellsNetAndInclusivePricesApartByTheStoredNet) {
    struct Case {
        const char* what;
        qint64 unitPrice;
        qint64 netLineTotal;
        std::optional<qint64> rate;
        double quantity;
        qint64 expected;
    };
    const std::vector<Case> cases = {
        {"inclusive price", 121, 100, 2100, 1, 121},
        {"net price plus VAT", 100, 100, 2100, 1, 121},
        {"inclusive price, two pieces", 121, 200, 2100, 2, 242},
        {"net price, return", 100, -100, 2100, -1, -121},
        {"inclusive price, return", 121, -100, 2100, -1, -121},
        {"no rate: the net", 121, 100, noRate, 1, 100},
        {"zero rate: the net", 121, 100, 0, 1, 100},
        {"quantity not a number", 121, 100, 2100, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaxAmountMath::grossPayableCentsForCatalogBackedLine(c.unitPrice, c.netLineTotal, c.rate,
                                                                       c.quantity),
                  c.expected)
            << c.what;
}

// Multiplying this amount by 2100 directly would not fit in a qint64, and signed overflow is
// undefined behaviour.
TEST(TaxAmountMathTest, ExtremeAmountsDoNotOverflow) {
    constexpr qint64 big = std::numeric_limits<qint64>::max() / 2;
    // The expected value splits the base into whole ten-thousands and a remainder, so each product
    // stays in range. Adding 5000, half the divisor, rounds the remainder part to the nearest
    // cent.
    EXPECT_EQ(TaxAmountMath::taxCentsFromNetTaxableBase(big, 2100),
              (big / 10000) * 2100 + ((big % 10000) * 2100 + 5000) / 10000);
    // For the inclusive split only the sign is pinned, not the amount.
    EXPECT_GT(TaxAmountMath::taxCentsFromGrossInclusiveLine(big, 2100), 0);
    EXPECT_LT(TaxAmountMath::taxCentsFromGrossInclusiveLine(-big, 2100), 0);
}

} // namespace
} // namespace venquil::tax_amount_math_test
