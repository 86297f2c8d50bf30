// The multiplier keypad beside the product grid and the function bar below the bill, both read from the
// current state.

#include "app/pos_shell/pos_shell_controller.h"

#include "app/pos_shell/multiplier_keypad.h"

namespace venquil {

void PosShellController::handleMultiplierKeypadKey(const QString& key) {
    const MultiplierKeypad current = multiplierKeypadOf(_state);
    const MultiplierKeypad next = multiplierKeypadAfterKey(current, key, _state.isBusy());
    if (next != current)
        update({.pendingQuantity = next.pendingQuantity, .isMultiplyMode = next.isMultiplyMode});
}

qint64 PosShellController::consumePendingQuantity() {
    const MultiplierKeypad current = multiplierKeypadOf(_state);
    const MultiplierQuantity consumed = consumeMultiplierQuantity(current);
    if (consumed.keypad != current)
        update({.pendingQuantity = consumed.keypad.pendingQuantity,
                .isMultiplyMode = consumed.keypad.isMultiplyMode});
    return consumed.quantity;
}

void PosShellController::_clearPendingQuantity() {
    update({.pendingQuantity = QString(), .isMultiplyMode = false});
}

PosFunctionBarResolvedLayout PosShellController::functionBarLayout() const {
    return PosFunctionVisibilityResolver::resolveLayout(PosFunctionVisibilityResolver::resolve(
        posFunctionBarFactsFromState(_state, _receiptPrinterConfigured)));
}

void PosShellController::setReceiptPrinterConfigured(bool configured) {
    if (configured == _receiptPrinterConfigured)
        return;
    _receiptPrinterConfigured = configured;
    // The bar is read from the state: tell the screens to read it again.
    Q_EMIT stateChanged();
}

} // namespace venquil
