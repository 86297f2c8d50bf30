#pragma once

// The small keypad beside the product grid: digits typed and then X make the quantity of the next article;
// digits without X are the price of the next open-price article. The typed text and the X flag live in
// PosShellState (pendingQuantity, isMultiplyMode); these functions compute the next value. None waits or
// touches a store.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace venquil {

class PosShellState;

struct MultiplierKeypad {
    static constexpr qsizetype kMaxTypedCharacters = 6;

    QString pendingQuantity; // at most 6 characters
    bool isMultiplyMode = false;

    bool operator==(const MultiplierKeypad&) const = default;
};

// The typed text read as a whole number after trimming; 0 when empty or not a whole number.
qint64 multiplierPendingQuantityValue(const QString& pendingQuantity);

// The keypad after a key: "0" to "9", "00", "X" or "CLEAR". CLEAR empties it even while busy; every other
// key is ignored while busy. X arms the multiplier only on a typed value above 0 (and disarms it otherwise);
// digits are appended, cut to 6 characters, without changing the X flag. Any other key is ignored.
MultiplierKeypad multiplierKeypadAfterKey(const MultiplierKeypad& keypad, const QString& key, bool busy);

struct MultiplierQuantity {
    qint64 quantity = 1;
    MultiplierKeypad keypad; // the keypad after the article took its quantity
};

// The quantity for the article being added: without X 1, and the typed digits stay (they may be an open
// price); with X the typed value (1 when it is not above 0), and the keypad is idle again.
MultiplierQuantity consumeMultiplierQuantity(const MultiplierKeypad& keypad);

// The typed digits as the price in cents of an open-price article: only when something is typed and X is
// not armed.
std::optional<qint64> multiplierOpenPriceCents(const MultiplierKeypad& keypad);

// The keypad fields of a state, and a state with the keypad fields replaced.
MultiplierKeypad multiplierKeypadOf(const PosShellState& state);
PosShellState withMultiplierKeypad(const PosShellState& state, const MultiplierKeypad& keypad);

} // namespace venquil
