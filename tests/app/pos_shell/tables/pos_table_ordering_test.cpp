// The natural order of table names: digit runs as numbers, the rest case-insensitively by code unit.

#include "app/pos_shell/tables/pos_table_ordering.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace venquil;

namespace pos_table_ordering_test {

using venquil::pos_table_ordering_detail::_splitsInDelen;

int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(PosTableOrderingTest, SplitsNamesIntoRunsOfAsciiDigitsAndOtherCodePoints) {
    const struct {
        QString name;
        QStringList parts;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("Tafel 12a"), {"Tafel ", "12", "a"}},
        {QStringLiteral("007"), {"007"}},
        {QStringLiteral("1-2"), {"1", "-", "2"}},
        // A surrogate pair is one code point of the non-digit class and never split.
        {QString::fromUtf8("A\xF0\x9F\x8D\xBA"
                           "3"),
         {QString::fromUtf8("A\xF0\x9F\x8D\xBA"), "3"}},
        {QString::fromUtf8("\xF0\x9F\x8D\xBA\xF0\x9F\x8D\xB7"),
         {QString::fromUtf8("\xF0\x9F\x8D\xBA\xF0\x9F\x8D\xB7")}},
        // Only ASCII digits count: Arabic-Indic three and a full-width one are text.
        {QString::fromUtf8("5\xD9\xA3"
                           "6\xEF\xBC\x91"),
         {"5", QString::fromUtf8("\xD9\xA3"), "6", QString::fromUtf8("\xEF\xBC\x91")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_splitsInDelen(c.name), c.parts) << c.name.toStdString();
}

TEST(PosTableOrderingTest, ComparesNumbersByValueAndTextCaseInsensitively) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"2", "10", -1},
        {"Tafel 9", "Tafel 10", -1},
        {"1", "1a", -1},
        {"10", "a", -1},              // a digit code unit sorts before a letter
        {"terras 3", "Terras 03", 0}, // "007" and "7" are the same number
        {"007", "7", 0},
        {"", "", 0},
        {"", "1", -1},
        {"Bar", "bar", 0},
        {"Bar 2", "bar 10", -1},
        {"B", "a", 1},
        // Runs beyond 64 bits are no numbers and compare as text.
        {"99999999999999999999", "100", 1},
        {"99999999999999999998", "99999999999999999999", -1},
        {"9223372036854775807", "9223372036854775806", 1}, // the largest number still counts as one
        {"9223372036854775808", "10", 1},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(vergelijkTafelNaamNatuurlijk(a, b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(vergelijkTafelNaamNatuurlijk(b, a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(PosTableOrderingTest, SortsATableListNaturally) {
    QStringList names{"Tafel 10", "tafel 2", "Tafel 2a", "Bar 1", "Terras"};
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return vergelijkTafelNaamNatuurlijk(a, b) < 0;
    });
    EXPECT_EQ(names, (QStringList{"Bar 1", "tafel 2", "Tafel 2a", "Tafel 10", "Terras"}));
}

} // namespace pos_table_ordering_test
