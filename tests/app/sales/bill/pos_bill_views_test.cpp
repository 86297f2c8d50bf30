/*
 * Checks the functions that turn a shell state or a receipt line into the texts, chips, sizes and
 * looks of the bill screens, with no window or register involved. Small builders make lines and
 * states from default values, and most tests run a table of cases through one function. The
 * expected texts are Dutch and exact, down to the decimal sign and the spaces around the dot, and
 * they differ between the order panel, the receipt sheet and the compact strip.
 */
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/bill/pos_bill_views.h"
#include "app/sales/page/pos_display_formats.h"
#include "core/navigation/venquil_navigation_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace pos_bill_views_test {

using namespace venquil;

// Builds a product line that stands for one order line. The id is the lowercased name, so two
// lines with the same name would share an id. For a weighed line the quantity is in kilograms:
// 0.25 is shown as "0,250 kg". totalCents is the total of the whole line, not the price of one
// piece.
PosReceiptLineView billLine(const QString& name, double quantity, qint64 totalCents, bool weighed = false) {
    PosReceiptLineView line;
    line.id = name.toLower();
    line.name = name;
    line.lineType = QStringLiteral("product");
    line.quantity = quantity;
    line.totalCents = totalCents;
    line.lineIds = {line.id};
    line.isWeightLine = weighed;
    return line;
}

// Starts from a default state, so only the lines and the fields set in update differ from an empty
// register. The lines argument replaces any receiptLines already in update.
PosShellState withLines(const QList<PosReceiptLineView>& lines, PosShellStateUpdate update = {}) {
    update.receiptLines = lines;
    return PosShellState().copyWith(update);
}

// Keeps the order of the chips, so comparing the result also checks their sequence.
QStringList chipLabels(const QList<PosReceiptQuickChip>& chips) {
    QStringList labels;
    for (const PosReceiptQuickChip& chip : chips)
        labels.append(chip.label);
    return labels;
}

// Whole quantities have no decimals and others get two, with a point: 1.5 becomes "1.50". The
// compact strip writes the same quantity with a comma, so the two formats cannot be swapped.
TEST(PosBillViews, QuantitiesOnThePanelUseADecimalPointAndTheItemCountAddsThemUp) {
    EXPECT_EQ(posOrderPanelAantalText(2), QStringLiteral("Aantal 2"));
    EXPECT_EQ(posOrderPanelAantalText(1.5), QStringLiteral("Aantal 1.50"));
    EXPECT_EQ(posOrderPanelAantalText(-1), QStringLiteral("Aantal -1"));

    struct Case {
        QList<PosReceiptLineView> lines;
        QString expected;
    };
    // The count adds up quantities, not lines: 2 and 1 give "3 artikelen" from two lines, and a
    // weighed 1.5 counts as 1.50. The singular is for exactly 1, so an empty bill takes the
    // plural.
    const Case cases[] = {
        {{}, QStringLiteral("0 artikelen")},
        {{billLine(QStringLiteral("Cola"), 1, 250)}, QStringLiteral("1 artikel")},
        {{billLine(QStringLiteral("Kaas"), 1.5, 900, true)}, QStringLiteral("1.50 artikelen")},
        {{billLine(QStringLiteral("Cola"), 2, 500), billLine(QStringLiteral("Bier"), 1, 300)},
         QStringLiteral("3 artikelen")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posOrderPanelArtikelenText(withLines(c.lines)), c.expected) << c.expected.toStdString();
}

TEST(PosBillViews, ChipsFollowThePermissionsAndTheChildLines) {
    PosReceiptLineView plain = billLine(QStringLiteral("Cola"), 1, 250);
    // A copy of plain whose only difference is one modifier child, so the extra "Aanpassen" chip
    // in the cases can only come from that child.
    PosReceiptLineView withOption = plain;
    PosOrderLineView option;
    option.id = QStringLiteral("opt-1");
    option.lineType = QStringLiteral("modifier");
    option.name = QStringLiteral("Extra ijs");
    withOption.children = {option};

    struct Case {
        std::set<VenquilPermission> held;
        const PosReceiptLineView* line;
        QStringList expected;
    };
    // The note chip needs no permission and comes first, and "Aanpassen" depends on the child line
    // and comes last. The discount permission brings two chips at once, the other three bring one
    // each. The final row shows that missing permissions leave no gap: "Breuk" directly follows
    // "Opmerking".
    const Case cases[] = {
        {{}, &plain, {QStringLiteral("Opmerking")}},
        {{}, &withOption, {QStringLiteral("Opmerking"), QStringLiteral("Aanpassen")}},
        {{VenquilPermission::applyDiscount},
         &plain,
         {QStringLiteral("Opmerking"), QStringLiteral("Korting €"), QStringLiteral("Korting %")}},
        {{VenquilPermission::applyDiscount, VenquilPermission::salesRepresentation,
          VenquilPermission::salesOwnUse, VenquilPermission::salesBreakage},
         &withOption,
         {QStringLiteral("Opmerking"), QStringLiteral("Korting €"), QStringLiteral("Korting %"),
          QStringLiteral("Representatie"), QStringLiteral("Eigen gebruik"), QStringLiteral("Breuk"),
          QStringLiteral("Aanpassen")}},
        {{VenquilPermission::salesBreakage}, &plain, {QStringLiteral("Opmerking"), QStringLiteral("Breuk")}},
    };
    for (const Case& c : cases) {
        const auto canAccess = [&c](VenquilPermission p) { return c.held.count(p) > 0; };
        EXPECT_EQ(chipLabels(posReceiptQuickChips(*c.line, canAccess)), c.expected)
            << c.expected.join(QLatin1Char(',')).toStdString();
    }
    const QList<PosReceiptQuickChip> all =
        posReceiptQuickChips(withOption, [](VenquilPermission) { return true; });
    // With everything allowed and a child line present all seven chips appear. Their object names
    // are fixed here because the screen tests find and click the chips by these names.
    QStringList keys;
    for (const PosReceiptQuickChip& chip : all)
        keys.append(chip.objectName);
    EXPECT_EQ(keys,
              (QStringList{
                  QStringLiteral("receipt-inline-note"), QStringLiteral("receipt-inline-discount-eur"),
                  QStringLiteral("receipt-inline-discount-pct"),
                  QStringLiteral("receipt-inline-representation"), QStringLiteral("receipt-inline-own-use"),
                  QStringLiteral("receipt-inline-waste"), QStringLiteral("receipt-inline-adjust")}));
}

// Typed digits count as cents, so "7" is € 0,07. In multiply mode the same "7" is a plain factor,
// and with nothing typed the card shows a zero amount instead of staying blank.
TEST(PosBillViews, TheInvoerCardShowsTheTypedSevenAsAmountOrMultiplier) {
    EXPECT_EQ(orderPanelInvoerDisplay(PosShellState().copyWith({.pendingQuantity = QStringLiteral("7")})),
              QStringLiteral("€ 0,07"));
    EXPECT_EQ(orderPanelInvoerDisplay(
                  PosShellState().copyWith({.pendingQuantity = QStringLiteral("7"), .isMultiplyMode = true})),
              QStringLiteral("× 7"));
    EXPECT_EQ(orderPanelInvoerDisplay(PosShellState()), QStringLiteral("€ 0,00"));
}

TEST(PosBillViews, TheHeaderNamesALooseSaleOrTheTableWithItsBillsAndTheCustomersOpenInvoices) {
    const PosShellState loose;
    EXPECT_EQ(posOrderContextTitle(loose), QStringLiteral("Losse verkoop"));
    EXPECT_EQ(posOrderContextBillsText(loose), QString());

    // The order index is added to the table name when the table has more than one bill: name "5"
    // with index 2 of 2 gives "5-2". With one bill both the suffix and the bill count are left
    // out.
    const PosShellState secondBill = PosShellState().copyWith({.activeOrderType = QStringLiteral("table"),
                                                               .activeTableId = QStringLiteral("table-05"),
                                                               .activeTableName = QStringLiteral("5"),
                                                               .activeTableOrderIndex = 2,
                                                               .activeTableOrderCount = 2});
    EXPECT_EQ(posOrderContextTitle(secondBill), QStringLiteral("Tafel: 5-2"));
    EXPECT_EQ(posOrderContextBillsText(secondBill), QStringLiteral("2 rekeningen"));
    const PosShellState oneBill = PosShellState().copyWith({.activeOrderType = QStringLiteral("table"),
                                                            .activeTableName = QStringLiteral("5"),
                                                            .activeTableOrderCount = 1});
    EXPECT_EQ(posOrderContextTitle(oneBill), QStringLiteral("Tafel: 5"));
    EXPECT_EQ(posOrderContextBillsText(oneBill), QString());

    struct Case {
        std::optional<QString> customerId;
        qint64 balance;
        qint64 count;
        QString expected;
    };
    // Open invoices are shown only for an order with a customer. The last row has the same 1250
    // cents and 2 invoices as the first, but no customer id, so its text is empty. A customer who
    // owes nothing gets an empty text too.
    const Case cases[] = {
        {QStringLiteral("c-1"), 1250, 2, QStringLiteral("Open: € 12,50 · 2 facturen")},
        {QStringLiteral("c-1"), 500, 1, QStringLiteral("Open: € 5,00 · 1 factuur")},
        {QStringLiteral("c-1"), 0, 0, QString()},
        {std::nullopt, 1250, 2, QString()},
    };
    for (const Case& c : cases) {
        PosShellStateUpdate update{.activeOrderCustomerOpenBalanceCents = c.balance,
                                   .activeOrderCustomerOpenInvoiceCount = c.count};
        update.activeOrderCustomerId = c.customerId;
        EXPECT_EQ(posOrderContextOpenItemsText(PosShellState().copyWith(update)), c.expected);
    }
}

TEST(PosBillViews, TheKeypadTakesPartOfThePanelWithinItsBounds) {
    // 500 gives 210, which is 42 percent of it. The result goes no lower than 110, even when only
    // 100 is available, and no higher than 300. A zero, negative or infinite height is no usable
    // measure and gives 300, not the lower bound.
    const std::pair<double, double> cases[] = {{100, 110},  {500, 210},
                                               {1000, 300}, {0, 300},
                                               {-1, 300},   {std::numeric_limits<double>::infinity(), 300}};
    for (const auto& [available, expected] : cases)
        EXPECT_DOUBLE_EQ(posOrderPanelKeypadHeight(available), expected) << available;
}

TEST(PosBillViews, TheReceiptSheetWritesQuantitiesPerForm) {
    struct Case {
        PosReceiptLineView line;
        QString wideCaption; // empty for none
        QString narrow;
    };
    // The wide form leaves out the caption for a single piece, while the narrow form writes "1x".
    // A weighed line always has its quantity, even at exactly 1, with three decimals and a comma.
    const Case cases[] = {
        {billLine(QStringLiteral("Cola"), 1, 250), QString(), QStringLiteral("1x")},
        {billLine(QStringLiteral("Cola"), 2, 500), QStringLiteral("2 x"), QStringLiteral("2x")},
        {billLine(QStringLiteral("Kaas"), 1, 900, true), QStringLiteral("1,000 kg x"),
         QStringLiteral("1,000 kgx")},
        {billLine(QStringLiteral("Kaas"), 0.25, 225, true), QStringLiteral("0,250 kg x"),
         QStringLiteral("0,250 kgx")},
    };
    for (const Case& c : cases) {
        // value_or turns a missing caption into an empty string, so that the table can hold plain
        // strings.
        EXPECT_EQ(posFullReceiptQuantityCaption(c.line).value_or(QString()), c.wideCaption);
        EXPECT_EQ(posFullReceiptNarrowQuantity(c.line), c.narrow);
    }
    EXPECT_EQ(posFullReceiptLineCountText(3), QStringLiteral("3 regels"));
    // The narrow form ends just below 700; a width of 700 already gets the wide one.
    EXPECT_TRUE(posFullReceiptIsNarrow(699));
    EXPECT_FALSE(posFullReceiptIsNarrow(700));
}

TEST(PosBillViews, TheSheetSettlesBetweenHalfAndAlmostFullOrCloses) {
    // A drag is measured in pixels against the full height, and downwards is positive. Up 100 of
    // 1000 would take 0.9 to 1.0, but the sheet stops at 0.95. Down 300 takes it to 0.6.
    EXPECT_DOUBLE_EQ(posFullReceiptSheetFractionAfterDrag(0.9, -100, 1000), 0.95);
    EXPECT_DOUBLE_EQ(posFullReceiptSheetFractionAfterDrag(0.9, 300, 1000), 0.6);
    // After release a sheet slightly below half springs back to 0.5 and one above half stays where
    // it is. No value means that the sheet must close, as at 0.3, so a caller has to handle the
    // empty result.
    EXPECT_EQ(posFullReceiptSheetSettledFraction(0.45), 0.5);
    EXPECT_EQ(posFullReceiptSheetSettledFraction(0.7), 0.7);
    EXPECT_EQ(posFullReceiptSheetSettledFraction(0.3), std::nullopt);
}

TEST(PosBillViews, TheCompactStripWritesItsLinesAndSummaryLabel) {
    struct LineCase {
        PosReceiptLineView line;
        QString expected;
    };
    // A single piece is just its name. Other piece counts go in front, with two decimals when they
    // are not whole, and a weighed line keeps its three decimals even at exactly 1 kilogram.
    const LineCase lineCases[] = {
        {billLine(QStringLiteral("Cola"), 1, 250), QStringLiteral("Cola")},
        {billLine(QStringLiteral("Cola"), 2, 500), QStringLiteral("2x Cola")},
        {billLine(QStringLiteral("Soep"), 1.5, 600), QStringLiteral("1,50x Soep")},
        {billLine(QStringLiteral("Kaas"), 0.25, 225, true), QStringLiteral("0,250 kgx Kaas")},
        {billLine(QStringLiteral("Kaas"), 1, 900, true), QStringLiteral("1,000 kgx Kaas")},
    };
    for (const LineCase& c : lineCases)
        EXPECT_EQ(posCompactBonStrookLineText(c.line), c.expected);

    QList<PosReceiptLineView> five;
    for (int i = 1; i <= 5; ++i)
        five.append(billLine(QStringLiteral("Regel %1").arg(i), 1, 100));
    struct LabelCase {
        PosShellState state;
        QString expected;
    };
    // The line count joins the label from three lines on: two lines give "Terras" alone, three
    // already give a count. The first part is the table name, or the customer name when there is
    // no table name, or else "Totaal".
    const LabelCase labelCases[] = {
        {withLines({}), QStringLiteral("Totaal")},
        {withLines(five, {.activeTableName = QStringLiteral("Terras")}),
         QStringLiteral("Terras  ·  5 regels")},
        {withLines(five.mid(0, 2), {.activeTableName = QStringLiteral("Terras")}), QStringLiteral("Terras")},
        // A table named by its number alone.
        {withLines(five.mid(0, 2), {.activeTableName = QStringLiteral("8")}), QStringLiteral("Tafel 8")},
        {withLines(five, {.activeTableName = QStringLiteral("12")}), QStringLiteral("Tafel 12  ·  5 regels")},
        {withLines({}, {.activeOrderCustomerName = QStringLiteral("Jansen")}), QStringLiteral("Jansen")},
        {withLines(five.mid(0, 3)), QStringLiteral("Totaal  ·  3 regels")},
        // A table without a name: the strip shows "Totaal".
        {withLines({},
                   {.activeOrderType = QStringLiteral("table"), .activeTableId = QStringLiteral("table-09")}),
         QStringLiteral("Totaal")},
    };
    for (const LabelCase& c : labelCases)
        EXPECT_EQ(posCompactBonStrookLabel(c.state), c.expected);
}

TEST(PosBillViews, TheTableBarNamesTheTableAndItsBills) {
    EXPECT_EQ(posCompactTableBarText(PosShellState().copyWith({.activeOrderType = QStringLiteral("table"),
                                                               .activeTableName = QStringLiteral("4"),
                                                               .activeTableOrderIndex = 2,
                                                               .activeTableOrderCount = 3})),
              QStringLiteral("Tafel: 4-2  ·  3 rekeningen"));
    // Without a name the bar falls back to the table id, unlike the compact strip, which shows
    // "Totaal" for this same state.
    EXPECT_EQ(posCompactTableBarText(PosShellState().copyWith(
                  {.activeOrderType = QStringLiteral("table"), .activeTableId = QStringLiteral("table-09")})),
              QStringLiteral("Tafel: table-09"));
}

TEST(PosBillViews, BottomBarButtonsAreFilledOrOutlinedAndDimmedWithoutAction) {
    struct Case {
        bool primary;
        bool enabled;
        PosCompactBalkKnopLook expected;
    };
    // The two kinds of button show a missing action differently. A primary button stays filled at
    // full strength but changes its fill and text colours. An outlined button keeps its outline,
    // gets the muted text colour and drops from 1.0 to 0.5.
    const Case cases[] = {
        {true, true, {QStringLiteral("primary"), QString(), QStringLiteral("onPrimary"), 1.0, true}},
        {true,
         false,
         {QStringLiteral("surfaceContainerHighest"), QString(), QStringLiteral("mutedText"), 1.0, true}},
        {false, true, {QString(), QStringLiteral("outline"), QStringLiteral("primary"), 1.0, false}},
        {false, false, {QString(), QStringLiteral("outline"), QStringLiteral("mutedText"), 0.5, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posCompactBalkKnopLook(c.primary, c.enabled), c.expected) << c.primary << c.enabled;
}

} // namespace pos_bill_views_test
