// The split-bill sheet in its least form, through the real QML: whole counts per bill line, the modes the
// order allows, and a selection that the controller splits off.

#include "pos_table_choice_test_register.h"

#include "app/sales/pos_split_bill_sheet.h"
#include "support/qstring_print.h"

namespace pos_split_bill_sheet_test {

using namespace venquil;
using venquil::pos_table_choice_test_register::start;
using venquil::pos_table_choice_test_register::Started;
using venquil::pos_table_choice_test_register::TableChoiceRegister;
using venquil::testing::QmlScreenHarness;

// Starts the sheet without waiting for its answer, so a test can work the open sheet first and
// read the result once done() is true.
struct SplitRegister : TableChoiceRegister {
    Started<std::optional<PosSplitResult>> openSheet() { return start(page._showPosSplitBillSheet()); }
};

// Three units of one product and one of another go on a table order; two of the three are split
// off on the screen, and the controller then gets exactly what the sheet returned.
TEST(SplitBillSheetScreen, SplitsTwoOfThreeOffAndTheControllerTakesThem) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    SplitRegister s;
    ASSERT_GE(s.products.size(), 2);
    QCoro::waitFor(s.reg.controller().openTable(QStringLiteral("table-05")));
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(s.reg.controller().addProduct(s.products[0]));
    QCoro::waitFor(s.reg.controller().addProduct(s.products[1]));
    ASSERT_EQ(s.state().receiptLines().size(), 2);
    // Adding one product three times gives a single receipt line of 3. The order of the two lines
    // is not assumed, so the line is picked by its quantity.
    const PosReceiptLineView three = s.state().receiptLines().first().quantity == 3
                                         ? s.state().receiptLines()[0]
                                         : s.state().receiptLines()[1];
    QmlScreenHarness screen;
    ASSERT_TRUE(s.loadLayer(screen)) << screen.errors().toStdString();

    const auto answer = s.openSheet();
    const QString plus = QStringLiteral("split-plus-") + three.id;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(plus); }));
    // A table order offers all three modes; nothing is chosen yet.
    EXPECT_TRUE(screen.isShown(QStringLiteral("split-mode-nieuwe_rekening")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("split-mode-verhuizen")));
    // With no count raised yet, the mode button must not take the click; otherwise the sheet would
    // answer with an empty selection.
    EXPECT_FALSE(screen.click(QStringLiteral("split-mode-afrekenen")));
    // Four presses on a line of 3: presses 0 to 2 must land, while the last may be refused because
    // of "|| i == 3". The click is still tried then, and the count has to stay at 3.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(screen.click(plus) || i == 3);
    EXPECT_EQ(screen.property(QStringLiteral("split-count-") + three.id, "text").toString(),
              QStringLiteral("3"));
    // One step back from the maximum: 3 - 1 = 2, the quantity expected in the rest of the test.
    ASSERT_TRUE(screen.click(QStringLiteral("split-min-") + three.id));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("splits"));
    ASSERT_TRUE(screen.click(QStringLiteral("split-mode-afrekenen")));
    ASSERT_TRUE(screen.waitFor([&] { return answer.done(); }));
    ASSERT_TRUE(answer.value());
    const PosSplitResult result = *answer.value();
    EXPECT_EQ(result.mode, QStringLiteral("afrekenen"));
    double quantity = 0;
    // One receipt line can stand for several order lines, so the two units may come back as one
    // selection of 2 or two of 1. Only the sum and the owning line are checked.
    for (const SplitLineSelection& selection : result.selections) {
        EXPECT_TRUE(three.lineIds.contains(selection.orderLineId));
        quantity += selection.quantity;
    }
    EXPECT_EQ(quantity, 2);
    EXPECT_EQ(s.page.modalDepth(), 0);

    // After the split the active order is the new direct sale with just the two units, no longer
    // the order of table-05.
    QCoro::waitFor(s.reg.controller().splitsEnAfrekenen(result.selections));
    EXPECT_EQ(s.state().feedbackMessage(), QStringLiteral("Deel afgesplitst — nu afrekenen."));
    EXPECT_EQ(s.state().activeOrderType(), QStringLiteral("direct_sale"));
    ASSERT_EQ(s.state().receiptLines().size(), 1);
    EXPECT_EQ(s.state().receiptLines().first().quantity, 2);
}

// Needs no screen: the dialog state is driven directly. A dismissed sheet and a mode answered
// without counts must both end the waiting call with nullopt, so a caller has one "nothing to
// split" case.
TEST(SplitBillSheet, ClosingItOrChoosingNothingGivesNone) {
    SplitRegister s;
    QCoro::waitFor(s.reg.controller().addProduct(s.products[0]));
    const auto closed = s.openSheet();
    ASSERT_TRUE(
        s.reg.waitUntil([&] { return s.page.tableChoiceDialogs().dialog() == QStringLiteral("splitsen"); }));
    // A direct sale cannot go to a new bill of its table.
    QStringList modes;
    for (const QVariant& mode : s.page.tableChoiceDialogs().splitModes())
        modes << mode.toMap().value(QStringLiteral("mode")).toString();
    EXPECT_EQ(modes, (QStringList{QStringLiteral("afrekenen"), QStringLiteral("verhuizen")}));
    s.page.tableChoiceDialogs().dismiss();
    ASSERT_TRUE(s.reg.waitUntil([&] { return closed.done(); }));
    EXPECT_EQ(closed.value(), std::nullopt);

    const auto empty = s.openSheet();
    ASSERT_TRUE(
        s.reg.waitUntil([&] { return s.page.tableChoiceDialogs().dialog() == QStringLiteral("splitsen"); }));
    s.page.tableChoiceDialogs().answer(QStringLiteral("afrekenen"));
    ASSERT_TRUE(s.reg.waitUntil([&] { return empty.done(); }));
    EXPECT_EQ(empty.value(), std::nullopt);

    // Tests and other callers can answer it themselves.
    s.page.setSplitBillAsker([](QList<PosReceiptLineView> lines, bool tableOrder,
                                QList<PosOrderLineView>) -> QCoro::Task<std::optional<PosSplitResult>> {
        PosSplitResult result;
        result.mode = tableOrder ? QStringLiteral("nieuwe_rekening") : QStringLiteral("afrekenen");
        result.selections = {SplitLineSelection{lines.first().lineIds.first(), 1}};
        co_return result;
    });
    const std::optional<PosSplitResult> asked = QCoro::waitFor(s.page._showPosSplitBillSheet());
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->mode, QStringLiteral("afrekenen"));
}

} // namespace pos_split_bill_sheet_test
