/*
 * Works out the function bar in two steps from a handful of facts about the sale. resolve turns
 * the facts into an entry per function: hidden, enabled, or shown but blocked with a code.
 * resolveLayout then looks only at the visible flags and divides the functions over the bar and
 * the overflow. A disabled function therefore keeps its place, and a busy controller greys buttons
 * out without moving them.
 */
#include "app/pos_shell/function_bar_layout.h"

#include "app/pos_shell/pos_shell_state.h"

#include <QStringList>

#include <algorithm>

namespace venquil {

namespace function_bar_layout_detail {

const char* const kBusyCode = "busy";
const char* const kNoLinesCode = "no_lines";
const char* const kTableOrderNoParkCode = "table_order_no_park";

// The default entry is neither visible nor enabled and has no code, the same as what a missing
// entry reads as in resolveLayout.
PosFunctionVisibility hiddenFunction() {
    return {};
}

// A shown function, enabled unless a blocking code is given.
PosFunctionVisibility shownFunction(const char* blockingCode) {
    if (!blockingCode)
        return {true, true, std::nullopt};
    return {true, false, QString::fromLatin1(blockingCode)};
}

const char* busyBlock(const PosFunctionBarFacts& facts) {
    return facts.busy ? kBusyCode : nullptr;
}

// Busy is tested first, so an empty bill during a running operation reports "busy" and not
// "no_lines".
const char* busyOrNoLinesBlock(const PosFunctionBarFacts& facts) {
    if (facts.busy)
        return kBusyCode;
    return facts.hasLines ? nullptr : kNoLinesCode;
}

QString actionListText(const QList<PosFunctionAction>& actions) {
    QStringList names;
    for (const PosFunctionAction action : actions)
        names.append(posFunctionActionText(action));
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace function_bar_layout_detail

QString posFunctionActionText(PosFunctionAction action) {
    using namespace function_bar_layout_detail;
    return QStringLiteral("PosFunctionAction.") + valueName(action);
}

QString PosFunctionVisibility::toString() const {
    using namespace function_bar_layout_detail;
    QString text = QStringLiteral("PosFunctionVisibility(visible=%1, enabled=%2")
                       .arg(visible ? QStringLiteral("true") : QStringLiteral("false"),
                            enabled ? QStringLiteral("true") : QStringLiteral("false"));
    if (debugCode)
        text += QStringLiteral(", debugCode=") + *debugCode;
    return text + QLatin1Char(')');
}

PosFunctionBarFacts posFunctionBarFactsFromState(const PosShellState& state, bool receiptPrinterConfigured) {
    using namespace function_bar_layout_detail;
    PosFunctionBarFacts facts;
    facts.lastReceiptPrintable = state.lastReceiptSaleId() && state.lastReceiptPrintDocumentId();
    facts.hasLines = !state.receiptLines().isEmpty();
    facts.busy = state.isBusy();
    facts.tableOrder = state.activeOrderType() == QStringLiteral("table");
    facts.receiptPrinterConfigured = receiptPrinterConfigured;
    return facts;
}

bool PosFunctionBarResolvedLayout::isEnabled(PosFunctionAction action) const {
    using namespace function_bar_layout_detail;
    // Looks the entry up without inserting one, so asking for an unknown function leaves the map
    // unchanged.
    const auto found = visibility.constFind(action);
    return found != visibility.cend() && found->enabled;
}

QString PosFunctionBarResolvedLayout::toString() const {
    using namespace function_bar_layout_detail;
    return QStringLiteral(
               "PosFunctionBarResolvedLayout(primary=%1, overflow=%2, trailing=%3, hasOverflow=%4)")
        .arg(actionListText(primary), actionListText(overflow), posFunctionActionText(trailing),
             hasOverflow() ? QStringLiteral("true") : QStringLiteral("false"));
}

PosFunctionVisibilityMap PosFunctionVisibilityResolver::resolve(const PosFunctionBarFacts& facts) {
    using namespace function_bar_layout_detail;
    using A = PosFunctionAction;
    PosFunctionVisibilityMap map;
    map.insert(A::cancelSale, shownFunction(busyOrNoLinesBlock(facts)));
    // parkSale and parkedSales take turns: with lines the sale can be parked, without lines a
    // parked one can be opened. On a table order the table code goes before "busy", because
    // parking stays blocked there after the operation ends.
    map.insert(A::parkSale, facts.hasLines
                                ? shownFunction(facts.tableOrder ? kTableOrderNoParkCode : busyBlock(facts))
                                : hiddenFunction());
    map.insert(A::parkedSales, facts.hasLines ? hiddenFunction() : shownFunction(busyBlock(facts)));
    map.insert(A::tables, shownFunction(busyBlock(facts)));
    map.insert(A::suspendTable, facts.tableOrder ? shownFunction(busyBlock(facts)) : hiddenFunction());
    map.insert(A::customer, shownFunction(busyBlock(facts)));
    map.insert(A::actions, shownFunction(busyBlock(facts)));
    map.insert(A::checkout, shownFunction(busyOrNoLinesBlock(facts)));
    map.insert(A::printReceipt, facts.lastReceiptPrintable && facts.receiptPrinterConfigured
                                    ? shownFunction(busyBlock(facts))
                                    : hiddenFunction());
    map.insert(A::journal, shownFunction(busyBlock(facts)));
    map.insert(A::inventory, hiddenFunction());
    map.insert(A::webOrders, shownFunction(busyBlock(facts)));
    return map;
}

PosFunctionBarResolvedLayout
PosFunctionVisibilityResolver::resolveLayout(const PosFunctionVisibilityMap& visibility) {
    using namespace function_bar_layout_detail;
    using A = PosFunctionAction;
    // These two do not compete for a place. The others get the remaining places in the order of
    // `priority`, which is separate from the order in which buttons appear.
    const QList<A> fixed = {A::cancelSale, A::actions};
    const QList<A> priority = {A::suspendTable, A::tables,  A::parkedSales,  A::parkSale, A::webOrders,
                               A::customer,     A::journal, A::printReceipt, A::inventory};
    // An action must be in this list as well to become a button, because the loop that fills the
    // bar walks only this list.
    const QList<A> displayOrder = {A::cancelSale, A::suspendTable, A::tables,  A::parkedSales,
                                   A::parkSale,   A::customer,     A::journal, A::printReceipt,
                                   A::webOrders,  A::actions};
    // A function without an entry gets a default-made value here and so counts as hidden.
    const auto isShown = [&](A action) { return visibility.value(action).visible; };

    // Gives 5 - 2 = 3 places. The fixed functions keep theirs reserved even when hidden, and the
    // clamp keeps the number from going negative if that list grows.
    const int freePlaces = std::clamp(kBarCapacity - static_cast<int>(fixed.size()), 0, kBarCapacity);
    QList<A> candidates;
    for (const A action : priority) {
        if (isShown(action))
            candidates.append(action);
    }
    // For a direct sale with lines the candidates are tables, parkSale, webOrders, customer and
    // journal. The first three get a place and the last two go to the overflow. In display order
    // the bar reads cancelSale, tables, parkSale, webOrders, actions.
    const QList<A> inBar = candidates.mid(0, freePlaces);

    PosFunctionBarResolvedLayout layout;
    layout.overflow = candidates.mid(inBar.size());
    for (const A action : displayOrder) {
        if (!isShown(action))
            continue;
        const bool isFixed = fixed.contains(action);
        if (isFixed || inBar.contains(action))
            layout.primary.append(action);
        // Also takes the functions that went to the overflow, so this list does not depend on the
        // bar's capacity.
        if (isFixed || candidates.contains(action))
            layout.shownBarActions.append(action);
    }
    layout.visibility = visibility;
    // Checkout stands in none of the lists above and takes none of the five places.
    layout.trailing = A::checkout;
    return layout;
}

} // namespace venquil
