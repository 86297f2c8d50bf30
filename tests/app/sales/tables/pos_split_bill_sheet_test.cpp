// The split-bill sheet through the real QML over the example shop: units chosen per bill line with their
// amounts, the actions the order allows, a part split off and paid and the rest paid after it, and a sheet
// closed without a choice.

#include "pos_table_choice_test_register.h"

#include "app/sales/tables/pos_split_bill_rules.h"
#include "app/sales/tables/pos_split_bill_sheet.h"
#include "core/repositories/money/sales_repository.h"
#include "support/qstring_print.h"

namespace pos_split_bill_sheet_test {

using namespace venquil;
using venquil::pos_table_choice_test_register::start;
using venquil::pos_table_choice_test_register::Started;
using venquil::pos_table_choice_test_register::TableChoiceRegister;
using venquil::testing::QmlScreenHarness;

struct SplitRegister : TableChoiceRegister {
    Started<std::optional<PosSplitResult>> openSheet() { return start(page._showPosSplitBillSheet()); }

    // Table 5 with three of the first product and one of the second; the bill line of three first.
    QList<PosReceiptLineView> ringUpTable() {
        QCoro::waitFor(reg.controller().openTable(QStringLiteral("table-05")));
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(reg.controller().addProduct(products[0]));
        QCoro::waitFor(reg.controller().addProduct(products[1]));
        QList<PosReceiptLineView> lines = state().receiptLines();
        if (lines.size() == 2 && lines[0].quantity != 3)
            std::swap(lines[0], lines[1]);
        return lines;
    }

    // Pays the active order in cash through the controller; the sale's total.
    qint64 payCash() {
        PosShellController& c = reg.controller();
        const QString orderId = state().activeOrderId().value_or(QString());
        if (!state().isCheckoutOpen())
            QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        EXPECT_EQ(state().errorMessage(), std::nullopt);
        QCoro::waitFor(c.finishCheckoutResult());
        const std::optional<SaleEntry> sale =
            reg.deps->database
                .run([orderId](AppDatabase& d) { return SalesRepository(d).findByOrderId(orderId); })
                .result();
        return sale ? sale->totalCents : -1;
    }
};

// Table 5 with its two bill lines, and the layer on screen.
class SplitBillSheetScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        ASSERT_GE(s.products.size(), 2);
        lines = s.ringUpTable();
        ASSERT_EQ(lines.size(), 2);
        harness.emplace(QSize(1024, 768));
        ASSERT_TRUE(s.loadLayer(*harness)) << harness->errors().toStdString();
    }

    SplitRegister s;
    QList<PosReceiptLineView> lines;
    std::optional<QmlScreenHarness> harness;
};

TEST_F(SplitBillSheetScreen, ChoosesUnitsWithTheirAmountsAndSplitsThemOff) {
    QmlScreenHarness& screen = *harness;
    const PosReceiptLineView three = lines[0];
    ASSERT_EQ(three.quantity, 3);

    const auto answer = s.openSheet();
    const QString plus = QStringLiteral("split-plus-") + three.id;
    const QString minus = QStringLiteral("split-minus-") + three.id;
    const QString text = QStringLiteral("split-line-text-") + three.id;
    // Once the sheet has its layout.
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.isShown(plus) && screen.isShown(QStringLiteral("split-all-lines")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("split-nothing-chosen")));
    EXPECT_EQ(screen.property(text, "text").toString(),
              QStringLiteral("0 / 3 · ") + splitEuro(three.totalCents));
    // A table order offers the new bill too; nothing is chosen yet, so no action can be taken.
    EXPECT_TRUE(screen.isShown(QStringLiteral("split-new-bill-button")));
    EXPECT_FALSE(screen.click(QStringLiteral("split-checkout-button")));
    EXPECT_FALSE(screen.click(QStringLiteral("split-move-button")));
    EXPECT_FALSE(screen.click(minus));

    // Plus goes to the line's quantity and then no further.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(screen.click(plus));
    EXPECT_FALSE(screen.click(plus));
    EXPECT_EQ(screen.property(text, "text").toString(),
              QStringLiteral("3 / 3 · ") + splitEuro(three.totalCents));
    ASSERT_TRUE(screen.click(minus));
    const qint64 part = splitDeelBedrag(three, 2);
    EXPECT_EQ(part, 2 * splitStuksprijs(three));
    EXPECT_EQ(screen.property(QStringLiteral("split-selected-amount-") + three.id, "text").toString(),
              splitEuro(part));
    EXPECT_EQ(screen.property(QStringLiteral("split-selected-total"), "text").toString(), splitEuro(part));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("split-bill-sheet"));

    ASSERT_TRUE(screen.click(QStringLiteral("split-checkout-button")));
    ASSERT_TRUE(screen.waitFor([&] { return answer.done(); }));
    ASSERT_TRUE(answer.value());
    const PosSplitResult result = *answer.value();
    EXPECT_EQ(result.mode, QStringLiteral("afrekenen"));
    double quantity = 0;
    for (const SplitLineSelection& selection : result.selections) {
        EXPECT_TRUE(three.lineIds.contains(selection.orderLineId));
        quantity += selection.quantity;
    }
    EXPECT_EQ(quantity, 2);
    EXPECT_EQ(s.page.modalDepth(), 0);
    EXPECT_FALSE(screen.isShown(QStringLiteral("split-bill-sheet")));
}

TEST_F(SplitBillSheetScreen, ABillIsPaidInTwoPartsThroughTheSheet) {
    QmlScreenHarness& screen = *harness;
    const qint64 billTotal = lines[0].totalCents + lines[1].totalCents;

    // One of the three and all of the second line.
    [[maybe_unused]] auto splitting = s.page._openSplitsScherm();
    const QString plus = QStringLiteral("split-plus-") + lines[0].id;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(plus); }));
    ASSERT_TRUE(screen.click(plus));
    ASSERT_TRUE(screen.click(QStringLiteral("split-all-") + lines[1].id));
    const qint64 part = splitStuksprijs(lines[0]) + lines[1].totalCents;
    EXPECT_EQ(screen.property(QStringLiteral("split-selected-total"), "text").toString(), splitEuro(part));
    EXPECT_TRUE(screen.isShown(QStringLiteral("split-selected-") + lines[1].id));
    ASSERT_TRUE(screen.click(QStringLiteral("split-checkout-button")));

    // The part becomes a direct sale that the page checks out; it is paid.
    ASSERT_TRUE(s.reg.waitUntil([&] {
        return s.state().feedbackMessage() == QStringLiteral("Deel afgesplitst — nu afrekenen.") &&
               !s.state().isBusy();
    }));
    EXPECT_EQ(s.state().activeOrderType(), QStringLiteral("direct_sale"));
    ASSERT_TRUE(s.reg.waitUntil([&] { return s.page.checkoutPanelOpen(); }));
    EXPECT_EQ(s.payCash(), part);

    // The rest stays on the table and is paid in a second payment.
    QCoro::waitFor(s.reg.controller().openTable(QStringLiteral("table-05")));
    ASSERT_TRUE(s.reg.waitUntil([&] { return !s.state().receiptLines().isEmpty() && !s.state().isBusy(); }));
    ASSERT_EQ(s.state().receiptLines().size(), 1);
    EXPECT_EQ(s.state().receiptLines().first().quantity, 2);
    EXPECT_EQ(s.payCash(), billTotal - part);
}

TEST(SplitBillSheet, ClosingItOrChoosingNothingGivesNone) {
    SplitRegister s;
    QCoro::waitFor(s.reg.controller().addProduct(s.products[0]));
    const auto closed = s.openSheet();
    ASSERT_TRUE(
        s.reg.waitUntil([&] { return s.page.tableChoiceDialogs().dialog() == QStringLiteral("splitsen"); }));
    EXPECT_EQ(s.page.tableChoiceDialogs().title(), QStringLiteral("Splitsen op artikel"));
    // A direct sale cannot go to a new bill of its table.
    EXPECT_FALSE(s.page.tableChoiceDialogs().splitTableOrder());
    EXPECT_FALSE(s.page.tableChoiceDialogs().splitHasSelection());
    EXPECT_EQ(s.page.tableChoiceDialogs().splitSelectedTotal(), QStringLiteral("€ 0,00"));
    s.page.tableChoiceDialogs().dismiss();
    ASSERT_TRUE(s.reg.waitUntil([&] { return closed.done(); }));
    EXPECT_EQ(closed.value(), std::nullopt);

    // Chosen and lowered to nothing again: the line leaves the chosen part, and there is no result.
    const auto empty = s.openSheet();
    ASSERT_TRUE(
        s.reg.waitUntil([&] { return s.page.tableChoiceDialogs().dialog() == QStringLiteral("splitsen"); }));
    const QString key = s.state().receiptLines().first().id;
    s.page.tableChoiceDialogs().stepSplit(key, 1);
    EXPECT_EQ(s.page.tableChoiceDialogs().splitSelected().size(), 1);
    s.page.tableChoiceDialogs().stepSplit(key, -1);
    EXPECT_TRUE(s.page.tableChoiceDialogs().splitSelected().isEmpty());
    EXPECT_FALSE(s.page.tableChoiceDialogs().splitHasSelection());
    EXPECT_TRUE(s.page.tableChoiceDialogs().splitChosen().isEmpty());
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

TEST(SplitBillSheetEmptyScreen, AnEmptyBillShowsNoArticlesAndNoAction) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    SplitRegister s;
    QmlScreenHarness screen(QSize(1024, 768));
    ASSERT_TRUE(s.loadLayer(screen)) << screen.errors().toStdString();
    const auto answer = s.openSheet();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("split-no-lines")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("split-new-bill-button")));
    EXPECT_FALSE(screen.click(QStringLiteral("split-checkout-button")));
    EXPECT_FALSE(screen.click(QStringLiteral("split-move-button")));
    ASSERT_TRUE(screen.click(QStringLiteral("split-close-button")));
    ASSERT_TRUE(screen.waitFor([&] { return answer.done(); }));
    EXPECT_EQ(answer.value(), std::nullopt);
}

} // namespace pos_split_bill_sheet_test
