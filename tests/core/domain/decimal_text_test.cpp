/*
 * Checks the conversion of typed decimal text to scaled whole numbers: cents, basis points and a
 * freely chosen number of decimals. Tables of text and expected result run through each converter,
 * covering notation, rounding, range limits and refusals.
 */
#include "core/domain/decimal_text.h"

#include <gtest/gtest.h>

namespace venquil::decimal_text_test {
namespace {

struct Case {
    const char* text;
    // Empty means the text is refused, which is distinct from a valid zero: "0" gives 0, "" gives
    // no value.
    std::optional<qint64> expected;
};

// Halves round away from zero: "2.675" is 267.5 cents and becomes 268, "-2.675" becomes -268. The
// range applies to the rounded result, so "92233720368547758,075" is refused: its half cent would
// round up to one past the largest qint64.
TEST(DecimalTextTest, AmountsToCents) {
    const Case cases[] = {
        // Comma or point, sign, separator at either end, spaces around.
        {"12,50", 1250},
        {"12.5", 1250},
        {" 0,1 ", 10},
        {"+3", 300},
        {"-1,50", -150},
        {",5", 50},
        {"5,", 500},
        {"007,10", 710},
        {"0", 0},
        {"-0", 0},
        // Exact on the typed digits: no binary rounding on the way ("0.285" is 28.499… as a double).
        {"0.285", 29},
        {"1.005", 101},
        {"2.675", 268},
        {"-2.675", -268},
        {"0,0049", 0},
        {"0,005", 1},
        {"-0,005", -1},
        {"0,00499999999999999999999", 0},
        // Exponents.
        {"1e3", 100000},
        {"1,5E-2", 2},
        {"125e-4", 1},
        {"2E+1", 2000},
        {"0e999999999", 0},
        {"1e-999999999", 0},
        // The largest amount that fits, and one beyond.
        {"92233720368547758,07", 9223372036854775807},
        {"-92233720368547758,07", -9223372036854775807},
        {"92233720368547758,08", std::nullopt},
        {"92233720368547758,075", std::nullopt},
        {"1e400", std::nullopt},
        // Not a number.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.234,56", std::nullopt},
        {"12 50", std::nullopt},
        {"€ 5", std::nullopt},
        {"5€", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"e5", std::nullopt},
        {"1e2.5", std::nullopt},
        {"--1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"١٢", std::nullopt}, // digits of another script
    };
    for (const Case& c : cases)
        EXPECT_EQ(centsFromDecimalText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The range of 0 to 100 applies to the typed value, before rounding. "99,995" is 9999.5 basis
// points and may round up to 10000, but "100,001" is refused although it would round to 10000 as
// well, and so is "-0,001" although it would round to 0.
TEST(DecimalTextTest, PercentagesToBasisPoints) {
    const Case cases[] = {
        {"21", 2100},
        {"5,5", 550},
        {"5.50", 550},
        {"9,25", 925},
        {"0,004", 0},
        {"0,005", 1},
        {"100", 10000},
        {"0", 0},
        {"-0", 0},
        {"1e1", 1000},
        {",5", 50},
        {"99,995", 10000},
        {"100,01", std::nullopt},
        {"100,001", std::nullopt},
        {"1e3", std::nullopt},
        {"-1", std::nullopt},
        {"-0,001", std::nullopt},
        {"21%", std::nullopt},
        {"1.000,5", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(basisPointsFromPercentText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The second argument is the number of decimals kept: "1,2345" with 3 is 1234.5 and rounds to
// 1235, while 0 rounds to whole units.
TEST(DecimalTextTest, OtherScales) {
    EXPECT_EQ(scaledDecimalFromText(QStringLiteral("1,2345"), 3), 1235);
    EXPECT_EQ(scaledDecimalFromText(QStringLiteral("1,5"), 0), 2);
    EXPECT_EQ(scaledDecimalFromText(QStringLiteral("-1,5"), 0), -2);
    EXPECT_EQ(scaledDecimalFromText(QStringLiteral("1,4"), 0), 1);
}

} // namespace
} // namespace venquil::decimal_text_test
