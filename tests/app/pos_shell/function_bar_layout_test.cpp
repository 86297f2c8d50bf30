// The function bar below the bill: which functions show and are enabled for the facts of the sale, and how
// the shown ones split into the bar and the overflow.

#include "app/pos_shell/function_bar_layout.h"
#include "app/pos_shell/pos_shell_state.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace function_bar_layout_test {

namespace {

using A = PosFunctionAction;

// A null pointer becomes std::nullopt, which compares unequal to an optional holding an empty
// string. An expectation can therefore tell "no debug code" from an empty one.
std::optional<QString> code(const char* text) {
    return text ? std::optional<QString>(QString::fromLatin1(text)) : std::nullopt;
}

} // namespace

TEST(PosFunctionBar, LayoutsOfTheTypicalSales) {
    // A case gives the facts of a sale and what must come out. The two lists are compared as
    // ordered lists, while expectations names just the functions whose flags or debug code matter
    // for that case.
    struct Case {
        const char* name;
        PosFunctionBarFacts facts;
        QList<A> primary;
        QList<A> overflow;
        std::vector<std::pair<A, PosFunctionVisibility>> expectations;
    };
    // The bar takes five functions in each case and the rest go to the overflow. On a table order
    // suspendTable takes a place, so webOrders moves out: eight shown, five in the bar, three
    // behind it. Visibility decides the split, not whether a function is enabled: cancelSale keeps
    // its place with no_lines. A bill without lines shows parkedSales and one with lines shows
    // parkSale. On the busy table order parkSale still reports table_order_no_park, so that reason
    // goes before busy.
    const std::vector<Case> cases = {
        {"empty direct sale without last receipt",
         {},
         {A::cancelSale, A::tables, A::parkedSales, A::webOrders, A::actions},
         {A::customer, A::journal},
         {{A::cancelSale, {true, false, code("no_lines")}},
          {A::checkout, {true, false, code("no_lines")}},
          {A::parkSale, {false, false, std::nullopt}},
          {A::parkedSales, {true, true, std::nullopt}}}},
        {"table order with lines",
         {.hasLines = true, .tableOrder = true},
         {A::cancelSale, A::suspendTable, A::tables, A::parkSale, A::actions},
         {A::webOrders, A::customer, A::journal},
         {{A::parkSale, {true, false, code("table_order_no_park")}},
          {A::checkout, {true, true, std::nullopt}},
          {A::parkedSales, {false, false, std::nullopt}}}},
        {"direct sale with lines and a printable last receipt",
         {.lastReceiptPrintable = true, .hasLines = true},
         {A::cancelSale, A::tables, A::parkSale, A::webOrders, A::actions},
         {A::customer, A::journal, A::printReceipt},
         {{A::parkSale, {true, true, std::nullopt}}, {A::printReceipt, {true, true, std::nullopt}}}},
        {"no receipt printer configured",
         {.lastReceiptPrintable = true, .hasLines = true, .receiptPrinterConfigured = false},
         {A::cancelSale, A::tables, A::parkSale, A::webOrders, A::actions},
         {A::customer, A::journal},
         {{A::printReceipt, {false, false, std::nullopt}}}},
        {"busy table order",
         {.hasLines = true, .busy = true, .tableOrder = true},
         {A::cancelSale, A::suspendTable, A::tables, A::parkSale, A::actions},
         {A::webOrders, A::customer, A::journal},
         {{A::cancelSale, {true, false, code("busy")}},
          {A::parkSale, {true, false, code("table_order_no_park")}},
          {A::suspendTable, {true, false, code("busy")}},
          {A::checkout, {true, false, code("busy")}},
          {A::actions, {true, false, code("busy")}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosFunctionVisibilityMap map = PosFunctionVisibilityResolver::resolve(c.facts);
        // The map has an entry for hidden functions too, so the count is the same for each set of
        // facts.
        EXPECT_EQ(map.size(), 12);
        // A Qt map also returns a default value for a key it does not hold, so this line alone
        // cannot tell a hidden function from an absent one. The count above covers that.
        EXPECT_EQ(map.value(A::inventory), PosFunctionVisibility{});
        for (const auto& [action, visibility] : c.expectations)
            EXPECT_EQ(map.value(action), visibility) << posFunctionActionText(action).toStdString();

        // The layout is built from the resolved map alone, without the facts, so both steps must
        // agree on what is visible.
        const PosFunctionBarResolvedLayout layout = PosFunctionVisibilityResolver::resolveLayout(map);
        EXPECT_EQ(layout.primary, c.primary);
        EXPECT_EQ(layout.overflow, c.overflow);
        EXPECT_EQ(layout.hasOverflow(), !c.overflow.isEmpty());
        // Checkout has its own trailing place, also when it is disabled as on the empty sale. That
        // is why it appears in neither of the two lists.
        EXPECT_EQ(layout.trailing, A::checkout);
        EXPECT_FALSE(layout.shownBarActions.contains(A::inventory));
        EXPECT_FALSE(layout.primary.contains(A::inventory) || layout.overflow.contains(A::inventory));
        // Every shown bar function is in the bar or the overflow, in display order.
        EXPECT_EQ(layout.shownBarActions.size(), layout.primary.size() + layout.overflow.size());
    }
}

TEST(PosFunctionBar, BusyDisablesEveryShownFunction) {
    // The printable receipt brings printReceipt among the shown functions. There are no lines, so
    // cancelSale and checkout would report no_lines if busy did not go first. The facts leave out
    // tableOrder, because parkSale would then give its own reason instead of busy.
    const PosFunctionVisibilityMap map =
        PosFunctionVisibilityResolver::resolve({.lastReceiptPrintable = true, .busy = true});
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        SCOPED_TRACE(posFunctionActionText(it.key()).toStdString());
        // This holds for hidden functions as well; just the debug code is limited to the visible
        // ones.
        EXPECT_FALSE(it->enabled);
        if (it->visible) {
            EXPECT_EQ(it->debugCode, QStringLiteral("busy"));
        }
    }
}

TEST(PosFunctionBar, FactsFromTheStateAndTextForms) {
    // One default receipt line is enough for hasLines. The sale id is set without a print document
    // id, so the first facts see half of what a printable receipt needs.
    const PosShellState state = PosShellState().copyWith({.receiptLines = QList<PosReceiptLineView>{{}},
                                                          .activeOrderType = QStringLiteral("table"),
                                                          .lastReceiptSaleId = QStringLiteral("s-1")});
    PosFunctionBarFacts facts = posFunctionBarFactsFromState(state);
    EXPECT_TRUE(facts.hasLines);
    EXPECT_TRUE(facts.tableOrder);
    EXPECT_FALSE(facts.busy);
    // Printable only with both the sale and its print document.
    EXPECT_FALSE(facts.lastReceiptPrintable);
    // The sale id is kept from the earlier state and the document id completes it. The false
    // argument arrives as receiptPrinterConfigured and leaves lastReceiptPrintable true: the two
    // stay separate facts, and the resolver combines them when it hides printReceipt.
    facts = posFunctionBarFactsFromState(
        state.copyWith({.lastReceiptPrintDocumentId = QStringLiteral("d-1")}), false);
    EXPECT_TRUE(facts.lastReceiptPrintable);
    EXPECT_FALSE(facts.receiptPrinterConfigured);

    EXPECT_EQ(posFunctionActionText(A::webOrders), QStringLiteral("PosFunctionAction.webOrders"));
    EXPECT_EQ((PosFunctionVisibility{true, false, QStringLiteral("busy")}).toString(),
              QStringLiteral("PosFunctionVisibility(visible=true, enabled=false, debugCode=busy)"));
    // Without a debug code the text leaves that part out instead of printing an empty value.
    EXPECT_EQ(PosFunctionVisibility{}.toString(),
              QStringLiteral("PosFunctionVisibility(visible=false, enabled=false)"));

    // Default facts are the empty direct sale of the first test, so the text must list the same
    // five and two functions.
    const PosFunctionBarResolvedLayout layout =
        PosFunctionVisibilityResolver::resolveLayout(PosFunctionVisibilityResolver::resolve({}));
    EXPECT_EQ(layout.toString(),
              QStringLiteral(
                  "PosFunctionBarResolvedLayout(primary=[PosFunctionAction.cancelSale, "
                  "PosFunctionAction.tables, PosFunctionAction.parkedSales, PosFunctionAction.webOrders, "
                  "PosFunctionAction.actions], overflow=[PosFunctionAction.customer, "
                  "PosFunctionAction.journal], trailing=PosFunctionAction.checkout, hasOverflow=true)"));
    EXPECT_TRUE(layout.isEnabled(A::tables));
    EXPECT_FALSE(layout.isEnabled(A::checkout));
    // A layout that was not resolved from a map answers false for a function it does not know.
    EXPECT_FALSE(PosFunctionBarResolvedLayout{}.isEnabled(A::tables));
}

} // namespace function_bar_layout_test
