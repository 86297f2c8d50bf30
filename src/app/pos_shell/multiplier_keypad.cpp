/*
 * Computes each keypad step as a new value from the old one and changes nothing itself.
 * multiplierKeypadOf takes the two fields out of PosShellState and withMultiplierKeypad puts them
 * back with copyWith; the functions between them know just the small struct.
 */
#include "app/pos_shell/multiplier_keypad.h"

#include "app/pos_shell/pos_shell_state.h"

namespace venquil {

namespace multiplier_keypad_detail {

bool readsAsWholeNumber(const QString& text) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

} // namespace multiplier_keypad_detail

qint64 multiplierPendingQuantityValue(const QString& pendingQuantity) {
    bool ok = false;
    const qint64 value = pendingQuantity.trimmed().toLongLong(&ok);
    // Text too large for 64 bits fails the conversion as well and counts as 0.
    return ok ? value : 0;
}

MultiplierKeypad multiplierKeypadAfterKey(const MultiplierKeypad& keypad, const QString& key, bool busy) {
    if (key == QLatin1String("CLEAR"))
        return {};
    if (busy)
        return keypad;
    MultiplierKeypad next = keypad;
    if (key == QLatin1String("X")) {
        next.isMultiplyMode = multiplierPendingQuantityValue(keypad.pendingQuantity) > 0;
        return next;
    }
    if (key != QLatin1String("00") && !multiplier_keypad_detail::readsAsWholeNumber(key))
        return keypad;
    // The first characters win: "12345" and then "00" gives "1234500", cut to "123450".
    next.pendingQuantity = (keypad.pendingQuantity + key).left(MultiplierKeypad::kMaxTypedCharacters);
    return next;
}

MultiplierQuantity consumeMultiplierQuantity(const MultiplierKeypad& keypad) {
    if (!keypad.isMultiplyMode)
        return {1, keypad};
    const qint64 value = multiplierPendingQuantityValue(keypad.pendingQuantity);
    // "3" with X gives 3 and an empty keypad, so the article after it gets 1 again.
    return {value > 0 ? value : 1, MultiplierKeypad{}};
}

std::optional<qint64> multiplierOpenPriceCents(const MultiplierKeypad& keypad) {
    if (keypad.pendingQuantity.isEmpty() || keypad.isMultiplyMode)
        return std::nullopt;
    // A typed "0" is a price of 0 cents, which differs from no price at all.
    return multiplierPendingQuantityValue(keypad.pendingQuantity);
}

MultiplierKeypad multiplierKeypadOf(const PosShellState& state) {
    return {state.pendingQuantity(), state.isMultiplyMode()};
}

PosShellState withMultiplierKeypad(const PosShellState& state, const MultiplierKeypad& keypad) {
    PosShellStateUpdate update;
    update.pendingQuantity = keypad.pendingQuantity;
    update.isMultiplyMode = keypad.isMultiplyMode;
    return state.copyWith(update);
}

} // namespace venquil
