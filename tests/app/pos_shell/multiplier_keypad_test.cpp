// The multiplier keypad: keys typed before an article become its quantity (after X) or its open price.

#include "app/pos_shell/multiplier_keypad.h"
#include "app/pos_shell/pos_shell_state.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace multiplier_keypad_test {

namespace {

// Feeds the keys one by one, each result being the input for the next key. The start argument lets
// a test continue from a keypad typed earlier, for example with busy switched on.
MultiplierKeypad typed(const QStringList& keys, bool busy = false, MultiplierKeypad start = {}) {
    for (const QString& key : keys)
        start = multiplierKeypadAfterKey(start, key, busy);
    return start;
}

} // namespace

TEST(MultiplierKeypad, KeysThenAnArticle) {
    // A keypad is written as its digits and whether X is active. The case checks it after the keys
    // and again after an article has taken the quantity.
    struct Case {
        const char* name;
        QStringList keys;
        MultiplierKeypad afterKeys;
        qint64 quantity;
        MultiplierKeypad afterArticle;
    };
    // With X active the digits become the quantity and the keypad is emptied. Without X the
    // quantity is 1 and the digits stay. X does not switch on for nothing or for 0. The digits are
    // kept as typed, so "05" counts as 5, and a seventh digit is dropped.
    const std::vector<Case> cases = {
        {"1 2 X", {"1", "2", "X"}, {"12", true}, 12, {}},
        {"digits after X extend the multiplier", {"3", "X", "2"}, {"32", true}, 32, {}},
        {"X on nothing", {"X"}, {"", false}, 1, {"", false}},
        {"X on 0", {"0", "X"}, {"0", false}, 1, {"0", false}},
        {"a leading zero", {"0", "5", "X"}, {"05", true}, 5, {}},
        {"seven digits keep six",
         {"1", "2", "3", "4", "5", "6", "7"},
         {"123456", false},
         1,
         {"123456", false}},
        {"00 after 1", {"1", "00"}, {"100", false}, 1, {"100", false}},
        {"a letter is ignored", {"1", "A", "2"}, {"12", false}, 1, {"12", false}},
        {"digits without X stay for an open price", {"4", "5", "0"}, {"450", false}, 1, {"450", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MultiplierKeypad keypad = typed(c.keys);
        EXPECT_EQ(keypad, c.afterKeys);
        // Consuming leaves its argument as it is and returns the next keypad, which the caller has
        // to store.
        const MultiplierQuantity consumed = consumeMultiplierQuantity(keypad);
        EXPECT_EQ(consumed.quantity, c.quantity);
        EXPECT_EQ(consumed.keypad, c.afterArticle);
    }
}

TEST(MultiplierKeypad, WhileBusyOnlyClearWorks) {
    const MultiplierKeypad armed = typed({"3", "X"});
    EXPECT_EQ(typed({"4"}, true, armed), armed);
    // Starts without X active, so a change of the flag would show as well.
    EXPECT_EQ(typed({"X"}, true, typed({"0"})), typed({"0"}));
    EXPECT_EQ(typed({"CLEAR"}, true, armed), MultiplierKeypad{});
}

TEST(MultiplierKeypad, OpenPriceOnlyFromDigitsWithoutX) {
    EXPECT_EQ(multiplierOpenPriceCents(typed({"4", "5", "0"})), 450);
    EXPECT_EQ(multiplierOpenPriceCents(typed({"4", "X"})), std::nullopt);
    EXPECT_EQ(multiplierOpenPriceCents({}), std::nullopt);
    // Spaces around the number are accepted. Empty text and text that is not wholly a number, such
    // as "1x", give 0.
    EXPECT_EQ(multiplierPendingQuantityValue(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(multiplierPendingQuantityValue(QStringLiteral("")), 0);
    EXPECT_EQ(multiplierPendingQuantityValue(QStringLiteral("1x")), 0);
}

TEST(MultiplierKeypad, ReadsAndWritesTheStateFields) {
    // The total stands for the fields the keypad must leave alone.
    const PosShellState start = PosShellState().copyWith({.totalCents = 300});
    const PosShellState armed = withMultiplierKeypad(start, typed({"2", "X"}));
    EXPECT_EQ(armed.pendingQuantity(), QStringLiteral("2"));
    EXPECT_TRUE(armed.isMultiplyMode());
    EXPECT_EQ(armed.totalCents(), 300);
    EXPECT_EQ(multiplierKeypadOf(armed), typed({"2", "X"}));
    const MultiplierQuantity consumed = consumeMultiplierQuantity(multiplierKeypadOf(armed));
    // After consuming, the whole state must equal the start, so no trace of the keypad may stay
    // behind.
    EXPECT_EQ(withMultiplierKeypad(armed, consumed.keypad), start);
}

} // namespace multiplier_keypad_test
