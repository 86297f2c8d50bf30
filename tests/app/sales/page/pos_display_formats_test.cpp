/*
 * Checks the conversions between numbers and the Dutch text on the sales page: amounts in cents,
 * quantities with or without a unit, and typed amounts back to cents.
 */
#include "app/sales/page/pos_display_formats.h"

#include <gtest/gtest.h>

#include <limits>

namespace pos_display_formats_test {

using namespace venquil;

TEST(PosDisplayFormatsTest, EuroAmountsInDutchNotation) {
    // The minus sign stands after the euro sign, also when the euros are zero, and thousands get
    // no separator.
    const struct {
        qint64 cents;
        const char* text;
    } cases[] = {
        {0, "€ 0,00"},     {5, "€ 0,05"},         {-5, "€ -0,05"},         {150, "€ 1,50"},
        {-150, "€ -1,50"}, {100000, "€ 1000,00"}, {1234567, "€ 12345,67"}, {-1234567, "€ -12345,67"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatEuroNl(c.cents), QString::fromUtf8(c.text)) << c.cents;
    // The extreme value keeps every digit.
    EXPECT_EQ(formatEuroNl(std::numeric_limits<qint64>::min()), QStringLiteral("€ -92233720368547758,08"));
}

TEST(PosDisplayFormatsTest, QuantitiesWithAndWithoutUnit) {
    EXPECT_EQ(formatAantalNl(3.0), QStringLiteral("3"));
    EXPECT_EQ(formatAantalNl(-1.0), QStringLiteral("-1"));
    EXPECT_EQ(formatAantalNl(2.5), QStringLiteral("2,50"));
    EXPECT_EQ(formatAantalNl(1.0 / 3.0), QStringLiteral("0,33"));
    // 0.125 is exact in binary, so this is a true tie; it rounds away from zero on both sides.
    EXPECT_EQ(formatAantalNl(0.125), QStringLiteral("0,13"));
    EXPECT_EQ(formatAantalNl(-0.125), QStringLiteral("-0,13"));
    // The kg form keeps three decimals even for a whole number.
    EXPECT_EQ(formatAantalMetEenheid(true, 2.0), QStringLiteral("2,000 kg"));
    EXPECT_EQ(formatAantalMetEenheid(true, 0.25), QStringLiteral("0,250 kg"));
    EXPECT_EQ(formatAantalMetEenheid(false, 2.0), QStringLiteral("2"));
}

TEST(PosDisplayFormatsTest, CentInputKeepsOnlyDigits) {
    EXPECT_EQ(parseCentInput(QStringLiteral("1250")), 1250);
    EXPECT_EQ(parseCentInput(QStringLiteral("€ 12,50")), 1250);
    EXPECT_EQ(parseCentInput(QString()), 0);
    EXPECT_EQ(parseCentInput(QStringLiteral("abc")), 0);
    // Twenty digits do not fit in a qint64, and such input gives 0, like input without digits.
    EXPECT_EQ(parseCentInput(QStringLiteral("99999999999999999999")), 0);
}

} // namespace pos_display_formats_test
