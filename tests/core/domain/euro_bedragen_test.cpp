#include "core/domain/money/euro_bedragen.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace venquil::euro_bedragen_test {
namespace {

TEST(EuroBedragenTest, FormatsCentsAsDutchEuroText) {
    struct Case {
        qint64 cents;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {123456, "€ 1234,56"},
        {-5, "- € 0,05"},
        {0, "€ 0,00"},
        {5, "€ 0,05"},
        {100, "€ 1,00"},
        {-1250, "- € 12,50"},
        {100000000, "€ 1000000,00"},
        {std::numeric_limits<qint64>::min(), "- € 92233720368547758,08"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatteerEuroUitCenten(c.cents).toStdString(), c.expected) << c.cents;
}

TEST(EuroBedragenTest, ReadsTypedAmounts) {
    struct Case {
        const char* text;
        qint64 expected;
    };
    const std::vector<Case> cases = {
        // Comma is the decimal sign, dots separate thousands.
        {"1.234,56", 123456},
        {"12.5", 1250},
        {"-12.50", -1250},
        {"1.2", 120},
        {"12,50", 1250},
        {"-3,2", -320},
        {"1.250", 125000},
        {"1.234.567", 123456700},
        {"12", 1200},
        {"  7,25  ", 725},
        {"+4", 400},
        {"12,", 1200},
        {",5", 50},
        // A single dot followed by one or two digits, in a text without comma, is the decimal point.
        {"12.50", 1250},
        {"0.5", 50},
        {"12.5", 1250},
        {"-12.50", -1250},
        {"1.2", 120},
        {"-0.05", -5},
        {".5", 50},
        {"5.", 500},
        // Fractions of a cent round halves away from zero.
        {"0,005", 1},
        {"-0,005", -1},
        {"0,0049", 0},
        {"1,235", 124},
        {"1,234", 123},
        // Not an amount.
        {"€ 5", 0},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {".", 0},
        {",", 0},
        {"-", 0},
        {"1,2,3", 0},
        {"1e3", 0},
        {"inf", 0},
        {"nan", 0},
        {"12 50", 0},
        {"5€", 0},
        {"99999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(euroTekstNaarCenten(QString::fromUtf8(c.text)), c.expected) << c.text;
}

} // namespace
} // namespace venquil::euro_bedragen_test
