/*
 * Checks the rules that turn the lines of a finalized sale into the input of a linked return,
 * without a database. One predicate says which lines a cashier may pick, and
 * linkedRetourRegelsVoor then expands the picked lines with the child lines that carry money. Two
 * further checks decide which payments count as booked and which sales are refused because they
 * were table sales. The tests build their sale lines through one helper and compare the outcome as
 * short text or field by field.
 */
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace linked_retour_line_rules_test {

namespace {

// The order line, product and name are all derived from the id with different prefixes, so a field
// copied from the wrong source is visible: line "k" has order line "ol-k" and product "p-k".
SaleLineEntry saleLine(const QString& id, const QString& lineType, double quantity, qint64 unitPriceCents,
                       qint64 totalCents, std::optional<QString> parent = std::nullopt) {
    SaleLineEntry line;
    line.id = id;
    line.saleId = QStringLiteral("sale-1");
    line.sourceOrderLineId = QStringLiteral("ol-") + id;
    line.parentSaleLineId = std::move(parent);
    line.productId = QStringLiteral("p-") + id;
    line.lineType = lineType;
    line.name = QStringLiteral("Regel ") + id;
    line.quantity = quantity;
    line.unitPriceCents = unitPriceCents;
    line.totalCents = totalCents;
    line.taxRateId = QStringLiteral("btw-hoog");
    line.revenueGroupId = QStringLiteral("rg-1");
    line.taxRatePercentBasisPoints = 2100;
    return line;
}

// What the rules make of a line: its id and marks, enough to compare selections.
std::string describe(const std::vector<LinkedRetourLineInput>& inputs) {
    // A blank follows each entry, the last one too, so the expected texts below end in a blank.
    std::string text;
    for (const LinkedRetourLineInput& input : inputs) {
        text += input.originSaleLineId.toStdString();
        if (input.korting)
            text += "[korting]";
        if (input.statiegeld)
            text += "[statiegeld]";
        text += " ";
    }
    return text;
}

} // namespace

TEST(LinkedRetourLineRulesTest, ReturnableArticleLines) {
    struct Case {
        const char* name;
        SaleLineEntry line;
        bool returnable;
    };
    // A line qualifies when it is of type product or normal, has a quantity above zero and has no
    // parent. A deposit or gift card fails on its type even as a line of its own.
    const std::vector<Case> cases{
        {"product", saleLine("a", "product", 2, 250, 500), true},
        {"normal", saleLine("a", "normal", 1, 250, 250), true},
        {"negative quantity", saleLine("a", "product", -1, 250, -250), false},
        {"zero quantity", saleLine("a", "product", 0, 250, 0), false},
        {"child line", saleLine("a", "product", 1, 250, 250, QStringLiteral("b")), false},
        {"gift card", saleLine("a", "gift_card", 1, 2500, 2500), false},
        {"deposit of its own", saleLine("a", "deposit", 1, 15, 15), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRetourneerbareArtikelregel(c.line), c.returnable) << c.name;
}

TEST(LinkedRetourLineRulesTest, ChosenLinesTakeTheirMoneyCarryingChildrenAlong) {
    // Money decides whether a child goes along, not its quantity: a-korting has quantity 0 but
    // -100 cents and is taken, while b-korting-nul has quantity 1 but no cents and is dropped.
    // a-mayo-extra hangs under an option, not under the chosen line, and is left out despite its
    // 20 cents.
    const std::vector<SaleLineEntry> sale{
        saleLine("a", "product", 1, 500, 500),
        saleLine("a-free", "modifier", 1, 0, 0, QStringLiteral("a")),
        saleLine("a-mayo", "modifier", 1, 50, 50, QStringLiteral("a")),
        saleLine("b", "product", 2, 300, 600),
        saleLine("a-korting", "discount", 0, -100, -100, QStringLiteral("a")),
        saleLine("a-note", "note", 1, 0, 0, QStringLiteral("a")),
        saleLine("a-mayo-extra", "modifier", 1, 20, 20, QStringLiteral("a-mayo")),
        saleLine("b-statiegeld", "deposit", 2, 15, 30, QStringLiteral("b")),
        saleLine("b-korting-nul", "discount", 1, 0, 0, QStringLiteral("b")),
        saleLine("b-statiegeld-nul", "deposit", 0, 15, 0, QStringLiteral("b")),
    };
    struct Case {
        const char* name;
        std::vector<SaleLineEntry> chosen;
        std::string expected;
    };
    // Children follow directly after their own parent in the order of the sale, while the parents
    // keep the order in which they were chosen.
    const std::vector<Case> cases{
        {"one product with options and a discount", {sale[0]}, "a a-mayo a-korting[korting] "},
        {"a product with a deposit", {sale[3]}, "b b-statiegeld[statiegeld] "},
        {"chosen order is kept",
         {sale[3], sale[0]},
         "b b-statiegeld[statiegeld] a a-mayo a-korting[korting] "},
        {"nothing chosen", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(linkedRetourRegelsVoor(sale, c.chosen)), c.expected) << c.name;
}

TEST(LinkedRetourLineRulesTest, InputCopiesTheSaleLine) {
    // Without a product and a tax rate the two fallbacks come into play: the line's own id and a
    // rate of 0.
    SaleLineEntry discount = saleLine("k", "discount", 0, -100, -100, QStringLiteral("a"));
    discount.productId = std::nullopt;
    discount.taxRatePercentBasisPoints = std::nullopt;
    const std::vector<LinkedRetourLineInput> inputs = linkedRetourRegelsVoor(
        {saleLine("a", "product", 1, 500, 500), discount}, {saleLine("a", "product", 1, 500, 500)});
    ASSERT_EQ(inputs.size(), 2u);
    // The net total loses its sign, -100 becoming 100, while the unit price keeps it. That the
    // line is a discount is carried by the korting mark.
    LinkedRetourLineInput expected;
    expected.productId = QStringLiteral("k"); // no product: the line's own id
    expected.name = QStringLiteral("Regel k");
    expected.quantity = 0;
    expected.unitPriceCents = -100;
    expected.lineNetTotalCents = 100;
    expected.taxRatePercentBasisPoints = 0;
    expected.taxRateId = QStringLiteral("btw-hoog");
    expected.revenueGroupId = QStringLiteral("rg-1");
    expected.originSaleLineId = QStringLiteral("k");
    expected.parentSaleLineId = QStringLiteral("a");
    expected.sourceOrderLineId = QStringLiteral("ol-k");
    expected.korting = true;
    EXPECT_EQ(inputs[1], expected);
    EXPECT_EQ(inputs[0].productId, "p-a");
    EXPECT_EQ(inputs[0].taxRatePercentBasisPoints, 2100);
    EXPECT_FALSE(inputs[0].korting || inputs[0].statiegeld);
}

TEST(LinkedRetourLineRulesTest, BookedPayments) {
    struct Case {
        const char* status;
        bool booked;
    };
    for (const Case& c : std::vector<Case>{
             {"recorded", true}, {"completed", true}, {"failed", false}, {"pending", false}, {"", false}}) {
        SalePaymentEntry payment;
        payment.paymentStatus = QString::fromLatin1(c.status);
        EXPECT_EQ(isGeboekteBetaling(payment), c.booked) << c.status;
    }
}

TEST(LinkedRetourLineRulesTest, TableSalesAreRefused) {
    struct Case {
        const char* name;
        std::optional<QString> orderType;
        std::optional<qint64> receiptNumber;
        std::optional<QString> refusal;
    };
    // An empty refusal means the sale may be returned. Without a receipt number its place in the
    // text stays empty, which leaves two blanks after "Bon".
    const std::vector<Case> cases{
        {"table sale", QStringLiteral("table"), 1042,
         QStringLiteral(
             "Bon 1042 is een tafelbon. Een afgerekende tafel haal je terug met \"Tafel terughalen\".")},
        {"table sale without number", QStringLiteral("table"), std::nullopt,
         QStringLiteral(
             "Bon  is een tafelbon. Een afgerekende tafel haal je terug met \"Tafel terughalen\".")},
        {"direct sale", QStringLiteral("direct_sale"), 7, std::nullopt},
        {"no order type", std::nullopt, 7, std::nullopt},
    };
    for (const Case& c : cases) {
        SaleEntry sale;
        sale.orderTypeSnapshot = c.orderType;
        sale.receiptNumber = c.receiptNumber;
        EXPECT_EQ(retourOpBonBlokkade(sale), c.refusal) << c.name;
    }
}

} // namespace linked_retour_line_rules_test
