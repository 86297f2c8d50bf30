// The split sheet's figures: quantity and amount texts, unit prices and parts, the steps of a choice and
// how a choice per bill line becomes selections on its order lines.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/tables/pos_split_bill_rules.h"
#include "core/use_cases/sales/tables/split_order_lines_command.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace pos_split_bill_rules_test {

using namespace venquil;

// A bill line of that key (also its name), quantity and total, standing for its own order line or `ids`.
PosReceiptLineView billLine(const QString& key, double quantity, qint64 total, QStringList ids = {}) {
    return {.id = key,
            .name = key,
            .quantity = quantity,
            .totalCents = total,
            .lineIds = ids.isEmpty() ? QStringList{key} : ids};
}

TEST(SplitBillTexts, QuantitiesAndAmounts) {
    EXPECT_EQ(splitAantalTekst(2.0), "2");
    EXPECT_EQ(splitAantalTekst(0), "0");
    EXPECT_EQ(splitAantalTekst(2.5), "2.5");
    EXPECT_EQ(splitAantalTekst(0.1 + 0.2), "0.3");
    EXPECT_EQ(splitEuro(1250), "€ 12,50");
    EXPECT_EQ(splitEuro(-150), "-€ 1,50");
    EXPECT_EQ(splitEuro(5), "€ 0,05");
}

TEST(SplitBillAmounts, UnitPriceIsRoundedBeforeItIsMultiplied) {
    const PosReceiptLineView three = billLine("a", 3, 1000);
    EXPECT_EQ(splitStuksprijs(three), 333);
    EXPECT_EQ(splitDeelBedrag(three, 1), 333);
    EXPECT_EQ(splitDeelBedrag(three, 2), 666);
    // All of it: the line's own total, not three unit prices.
    EXPECT_EQ(splitDeelBedrag(three, 3), 1000);
    // Halves away from zero.
    EXPECT_EQ(splitStuksprijs(billLine("b", 2, 5)), 3);
    EXPECT_EQ(splitStuksprijs(billLine("c", 2, -5)), -3);
    EXPECT_EQ(splitStuksprijs(billLine("d", 0, 500)), 0);
    EXPECT_EQ(splitStuksprijs(billLine("e", -1, 500)), 0);

    const QList<PosReceiptLineView> lines = {three, billLine("f", 2.5, 1250)};
    EXPECT_EQ(splitGeselecteerdTotaal(lines, {{"a", 1}, {"f", 2.5}}), 333 + 1250);
    EXPECT_EQ(splitGeselecteerdTotaal(lines, {}), 0);
}

TEST(SplitBillSteps, PlusStopsAtTheLineQuantityAndMinusAtZero) {
    // A line of 2.5: 0, 1, 2, 2.5, and then no further.
    double chosen = 0;
    std::vector<double> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(chosen = splitGewijzigd(chosen, 1, 2.5));
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 2.5, 2.5}));
    EXPECT_EQ(splitGewijzigd(2.5, -1, 2.5), 1.5);
    EXPECT_EQ(splitGewijzigd(1, -1, 3), 0);
    EXPECT_EQ(splitGewijzigd(0, -1, 3), 0);
    EXPECT_FALSE(splitIetsGekozen({}));
    EXPECT_TRUE(splitIetsGekozen({{"a", 0.5}}));
}

TEST(SplitBillSelections, AChoiceIsTakenFromTheOrderLinesInOrder) {
    const QList<PosOrderLineView> orderLines = {{.id = "o1", .quantity = 1},
                                                {.id = "o2", .quantity = 1},
                                                {.id = "o3", .quantity = 2},
                                                {.id = "o4", .quantity = 3}};
    const QList<PosReceiptLineView> lines = {billLine("a", 2, 800, {"o1", "o2"}),
                                             billLine("b", 5, 900, {"o3", "missing", "o4"})};
    struct Case {
        const char* name;
        QHash<QString, double> chosen;
        QList<std::pair<QString, double>> expected;
    };
    const std::vector<Case> cases = {
        {"half into the second line", {{"a", 1.5}}, {{"o1", 1}, {"o2", 0.5}}},
        {"a missing id is skipped", {{"b", 4}}, {{"o3", 2}, {"o4", 2}}},
        {"bill order over lines", {{"b", 1}, {"a", 1}}, {{"o1", 1}, {"o3", 1}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        QList<std::pair<QString, double>> got;
        for (const SplitLineSelection& selection : splitNaarSelecties(lines, orderLines, c.chosen))
            got << std::pair{selection.orderLineId, selection.quantity};
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

} // namespace pos_split_bill_rules_test
