/*
 * Pins down how deposit lines are recognised, which order lines follow another line, and which tax
 * rows are dropped from a list. The tests are tables of input and expected result, and they call
 * free functions that need no setup.
 */
#include "core/domain/sales/statiegeld_regel.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::statiegeld_regel_test {
namespace {

// The match is exact: neither case nor a leading space is forgiven. The optional overload has to
// answer false for a missing type. The plain string version cannot express a missing type, so it
// gets an empty string instead.
TEST(StatiegeldRegelTest, DepositTextIsExactlyDeposit) {
    struct Case {
        std::optional<QString> text;
        bool expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("deposit"), true},
        {QStringLiteral("Deposit"), false},
        {QStringLiteral(" deposit"), false},
        {QStringLiteral("product"), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isStatiegeldArtikelType(c.text), c.expected)
            << c.text.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(isStatiegeldRegel(c.text.value_or(QString())), c.expected);
    }
}

// A modifier follows with or without a parent, a deposit only when it has one. A product or note
// with a parent is still a line of its own.
TEST(StatiegeldRegelTest, FollowLines) {
    struct Case {
        const char* lineType;
        std::optional<QString> parent;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"modifier", std::nullopt, true},
        {"modifier", QStringLiteral("line-1"), true},
        {"deposit", QStringLiteral("line-1"), true},
        {"deposit", std::nullopt, false},
        {"product", QStringLiteral("line-1"), false},
        {"note", QStringLiteral("line-1"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVolgregel(QString::fromLatin1(c.lineType), c.parent), c.expected)
            << c.lineType << " parent " << c.parent.has_value();
}

TEST(StatiegeldRegelTest, DropsOnlyEmptyRowsOfUnknownRate) {
    const std::vector<Json> rows = {
        Json{{"taxRateId", "btw-21"}, {"baseCents", 0}, {"taxCents", 0}},
        Json{{"baseCents", 0}, {"taxCents", 0}},
        Json{{"taxRateId", nullptr}, {"baseCents", 100}},
        Json{{"taxRateId", nullptr}, {"baseCents", 0}, {"taxCents", 0}},
        Json::object(),
        Json{{"taxCents", -3}},
        Json{{"taxRateId", "btw-9"}},
        Json{{"baseCents", nullptr}, {"taxCents", nullptr}},
    };
    // Rows 1, 3, 4 and 7 go: they have no rate and no amount, where absent, null and 0 count
    // alike. Row 2 stays for its base of 100, row 5 for its tax of -3, and rows 0 and 6 because
    // they name a rate. The order of the kept rows is unchanged.
    const std::vector<Json> expected = {rows[0], rows[2], rows[5], rows[6]};
    EXPECT_EQ(btwRegelsZonderLegeOnbekende(rows), expected);
    EXPECT_TRUE(btwRegelsZonderLegeOnbekende({}).empty());
}

} // namespace
} // namespace venquil::statiegeld_regel_test
