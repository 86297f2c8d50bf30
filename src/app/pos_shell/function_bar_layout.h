#pragma once

// Which functions the bar below the bill shows and enables for the current sale, and how the shown ones are
// split into the bar's buttons and an overflow. Pure: the same facts always give the same answer.

#include "core/domain/enum_names.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

class PosShellState;

enum class PosFunctionAction {
    cancelSale,
    parkSale,
    parkedSales,
    tables,
    suspendTable,
    customer,
    actions,
    checkout,
    printReceipt,
    journal,
    inventory,
    webOrders
};
template <> struct EnumNames<PosFunctionAction> {
    static constexpr std::string_view typeName = "PosFunctionAction";
    static constexpr std::array<std::string_view, 12> names{
        "cancelSale", "parkSale", "parkedSales",  "tables",  "suspendTable", "customer",
        "actions",    "checkout", "printReceipt", "journal", "inventory",    "webOrders"};
};

// "PosFunctionAction.cancelSale".
QString posFunctionActionText(PosFunctionAction action);

struct PosFunctionVisibility {
    bool visible = false;
    bool enabled = false;
    // Why a shown function is disabled: "busy", "no_lines" or "table_order_no_park".
    std::optional<QString> debugCode;

    // "PosFunctionVisibility(visible=true, enabled=false, debugCode=busy)"; without a code the last part is
    // left out.
    QString toString() const;

    bool operator==(const PosFunctionVisibility&) const = default;
};

using PosFunctionVisibilityMap = QMap<PosFunctionAction, PosFunctionVisibility>;

// The facts of the sale the bar depends on.
struct PosFunctionBarFacts {
    bool lastReceiptPrintable = false;    // the state has a last receipt sale and its print document
    bool hasLines = false;                // the bill has lines
    bool busy = false;                    // an operation of the controller is running
    bool tableOrder = false;              // the active order is a table order
    bool receiptPrinterConfigured = true; // true until known otherwise
};

// The facts as the sales screen reads them from the state.
PosFunctionBarFacts posFunctionBarFactsFromState(const PosShellState& state,
                                                 bool receiptPrinterConfigured = true);

struct PosFunctionBarResolvedLayout {
    QList<PosFunctionAction> primary;         // the bar's buttons, in display order
    QList<PosFunctionAction> overflow;        // shown functions without a place in the bar, in priority order
    QList<PosFunctionAction> shownBarActions; // every shown bar function, in display order
    PosFunctionVisibilityMap visibility;
    PosFunctionAction trailing = PosFunctionAction::checkout;

    bool hasOverflow() const { return !overflow.isEmpty(); }
    // The function's enabled flag; false for a function without an entry.
    bool isEnabled(PosFunctionAction action) const;
    // "PosFunctionBarResolvedLayout(primary=[PosFunctionAction.cancelSale, …], overflow=[…],
    // trailing=PosFunctionAction.checkout, hasOverflow=true)".
    QString toString() const;

    bool operator==(const PosFunctionBarResolvedLayout&) const = default;
};

class PosFunctionVisibilityResolver {
public:
    // Buttons the bar has room for besides the checkout button.
    static constexpr int kBarCapacity = 5;

    // An entry for every function.
    static PosFunctionVisibilityMap resolve(const PosFunctionBarFacts& facts);
    static PosFunctionBarResolvedLayout resolveLayout(const PosFunctionVisibilityMap& visibility);
};

} // namespace venquil
