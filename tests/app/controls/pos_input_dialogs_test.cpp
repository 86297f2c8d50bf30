/*
 * Checks the price, numeric, weight and text input dialogs at three levels: the plain functions
 * that edit, format and size, the models behind the dialogs, and the QML screens driven by taps.
 * The model tests call begin() with an option map, press keys and count the finished signal, which
 * carries the value on confirm and an invalid QVariant on cancel. The screen tests load one small
 * QML page, open a dialog through callOpen(), tap with tapAll() and wait until the page's answered
 * counter goes up. They are skipped where no GUI application is available.
 */
#include "app/controls/input/pos_input_dialog_keypad_model.h"
#include "app/controls/input/pos_input_dialog_text_model.h"
#include "app/controls/input/pos_input_dialogs.h"

#include "support/qml_screen_harness.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_input_dialogs_test {

using venquil::testing::QmlScreenHarness;

TEST(PosInputDialogEntry, KeysChangeTheTypedText) {
    struct Case {
        const char* text;
        const char* key;
        // The limit counts characters of the text, so "123456" takes a 7 under a limit of 7 and
        // stays as it is under a limit of 6.
        qsizetype maxLength;
        const char* expected;
    };
    // A key is CLEAR, BACKSPACE or one single digit. "X" and "00" leave "12" untouched, so a
    // two-digit key is refused as a whole, not typed as two zeros. Clearing or deleting from an
    // empty text gives an empty text.
    const Case cases[] = {
        {"12", "CLEAR", 6, ""},        {"", "CLEAR", 6, ""},  {"12", "BACKSPACE", 6, "1"},
        {"", "BACKSPACE", 6, ""},      {"12", "3", 6, "123"}, {"123456", "7", 6, "123456"},
        {"123456", "7", 7, "1234567"}, {"12", "X", 6, "12"},  {"12", "00", 6, "12"},
    };
    for (const Case& c : cases) {
        // The trace names the row, for example "12 + BACKSPACE", in a failure message from inside
        // the loop.
        SCOPED_TRACE(std::string(c.text) + " + " + c.key);
        EXPECT_EQ(posKeypadEntryAfterKey(c.text, c.key, c.maxLength), c.expected);
    }
}

TEST(PosInputDialogEntry, ReadsAndShowsCentsAndGrams) {
    EXPECT_EQ(posParseCentInput("125"), 125);
    EXPECT_EQ(posParseCentInput("0007"), 7);
    // Only the digits count: sign, space and comma drop out and "€ 1,25" reads as 125, so a
    // formatted amount can be read back.
    EXPECT_EQ(posParseCentInput("€ 1,25"), 125);
    EXPECT_EQ(posParseCentInput(""), 0);
    // Twenty nines do not fit in a signed 64-bit number, which ends near 9.2 × 10^18. Such input
    // reads as 0, the same as empty input.
    EXPECT_EQ(posParseCentInput("99999999999999999999"), 0);

    EXPECT_EQ(posFormatEuroCents(0), "€ 0,00");
    // A negative amount is shown as zero; no minus sign reaches the display.
    EXPECT_EQ(posFormatEuroCents(-5), "€ 0,00");
    EXPECT_EQ(posFormatEuroCents(5), "€ 0,05");
    EXPECT_EQ(posFormatEuroCents(125), "€ 1,25");
    // Thousands get no separator, so 123456 cents has just the decimal comma.
    EXPECT_EQ(posFormatEuroCents(123456), "€ 1234,56");

    EXPECT_EQ(posFormatGrams(0), "0 g");
    EXPECT_EQ(posFormatGrams(999), "999 g");
    // From 1000 grams on the text switches to kilograms. The comma is the decimal mark and three
    // decimals are kept, so 1250 g becomes "1,250 kg" and no gram is rounded away.
    EXPECT_EQ(posFormatGrams(1000), "1,000 kg");
    EXPECT_EQ(posFormatGrams(1250), "1,250 kg");
    EXPECT_EQ(posFormatGrams(999999), "999,999 kg");
}

TEST(PosInputDialogLayout, CompactScreensAndSizes) {
    // The width limit depends on the height: at 400 high a screen is compact below 700 wide, at
    // 1200 high below 900. Each pair tests the last compact width and the first one that is not.
    EXPECT_TRUE(posInputIsCompactScreen({699, 400}));
    EXPECT_FALSE(posInputIsCompactScreen({700, 400}));
    EXPECT_TRUE(posInputIsCompactScreen({899, 1200}));
    EXPECT_FALSE(posInputIsCompactScreen({900, 1200}));
    EXPECT_FALSE(posInputIsCompactScreen({1280, 720}));

    // The fields are, in order, compact, dialog width, side inset, top and bottom inset, and
    // keypad height. In the compact rows the width is the screen less both side insets: 600 - 2 ×
    // 12 = 576 and 800 - 2 × 12 = 776.
    EXPECT_EQ(posKeypadDialogLayout({1280, 720}), (PosInputDialogLayout{false, 320, 40, 24, 290}));
    EXPECT_EQ(posKeypadDialogLayout({600, 900}), (PosInputDialogLayout{true, 576, 12, 16, 340}));
    EXPECT_EQ(posTextDialogLayout({1280, 720}), (PosInputDialogLayout{false, 720, 40, 24, 300}));
    EXPECT_EQ(posTextDialogLayout({800, 1200}), (PosInputDialogLayout{true, 776, 12, 16, 360}));
    // 720 or the width minus 64, and never past the insets on the sides.
    EXPECT_EQ(posTextDialogLayout({770, 600}).width, 690);
    // At 780 wide the width minus 64 would be 716, but two side insets of 40 leave 700, so the
    // insets decide. At 770 the same sum gives 690.
    EXPECT_EQ(posTextDialogLayout({780, 600}).width, 700);
    // With no screen size yet the width stops at 0 and does not go negative.
    EXPECT_EQ(posTextDialogLayout({0, 0}).width, 0);

    // The keypad keeps its height while the dialog fits, and gives way on a low screen.
    const PosInputDialogLayout keypad = posKeypadDialogLayout({1280, 720});
    // The last argument is the height the rest of the dialog needs. The room left is 720 - 2 × 24
    // - 200 = 472, more than the wanted 290, so the keypad stays at 290.
    EXPECT_DOUBLE_EQ(posInputDialogPadHeight(keypad, {1280, 720}, 200), 290);
    // Here 400 - 2 × 24 - 200 leaves 152, so the keypad shrinks to that. On a screen 100 high the
    // sum is negative and the height ends at 0.
    EXPECT_DOUBLE_EQ(posInputDialogPadHeight(keypad, {1280, 400}, 200), 152);
    EXPECT_DOUBLE_EQ(posInputDialogPadHeight(keypad, {1280, 100}, 200), 0);
}

// The same model is begun twice to show that begin() starts over with the new amount.
TEST(PosInputDialogEntry, PriceDialog) {
    PosKeypadInputModel price;
    QSignalSpy finished(&price, &PosKeypadInputModel::finished);
    price.begin(PosKeypadEntryKind::price, {{"initialCents", 250}});
    EXPECT_EQ(price.keyPrefix(), "price-input");
    EXPECT_EQ(price.displayText(), "€ 2,50");
    // Backspace edits the proposed amount: 250 loses its last digit and becomes 25 cents. Once it
    // has been edited, the next digit is appended, so 1 makes 251.
    price.press("BACKSPACE");
    EXPECT_EQ(price.displayText(), "€ 0,25");
    price.press("1");
    EXPECT_EQ(price.displayText(), "€ 2,51");
    // The shown amount is a proposal: a first digit starts a new amount.
    price.begin(PosKeypadEntryKind::price, {{"initialCents", 9500}});
    // The 7 replaces the proposed 9500 and the 0 is appended to it, which gives 70 cents.
    price.press("7");
    price.press("0");
    EXPECT_EQ(price.displayText(), "€ 0,70");
    price.press("CLEAR");
    EXPECT_EQ(price.displayText(), "€ 0,00");
    // Zero is not a valid price unless allowZero is set. confirm() checks this itself, so a call
    // that does not come from the button sends nothing either.
    EXPECT_FALSE(price.confirmEnabled());
    price.confirm();
    EXPECT_EQ(finished.count(), 0);
    // Eight digits are pressed and seven fit. The closing 1 shows that an extra digit is dropped
    // and does not push out the first one.
    for (const char* digit : {"9", "9", "9", "9", "9", "9", "9", "1"})
        price.press(digit);
    EXPECT_EQ(price.value(), 9999999);
    EXPECT_EQ(price.displayText(), "€ 99999,99");
    price.confirm();
    price.cancel(); // after the value, nothing more goes out
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toLongLong(), 9999999);

    PosKeypadInputModel zero;
    QSignalSpy zeroFinished(&zero, &PosKeypadInputModel::finished);
    zero.begin(PosKeypadEntryKind::price, {{"initialCents", 0}, {"allowZero", true}});
    // An initial amount of 0 leaves the text empty, while the value still reads as 0.
    EXPECT_EQ(zero.text(), "");
    EXPECT_TRUE(zero.confirmEnabled());
    zero.confirm();
    ASSERT_EQ(zeroFinished.count(), 1);
    // A cancel also emits finished, but with an invalid QVariant. The receiver needs isValid() to
    // tell a confirmed 0 from a cancel, because toLongLong() gives 0 for both.
    EXPECT_TRUE(zeroFinished[0][0].isValid());
    EXPECT_EQ(zeroFinished[0][0].toLongLong(), 0);
}

TEST(PosInputDialogEntry, NumericAndWeightDialogs) {
    PosKeypadInputModel numeric;
    QSignalSpy finished(&numeric, &PosKeypadInputModel::finished);
    numeric.begin(PosKeypadEntryKind::numeric, {{"suffix", "x"}, {"title", "Aantal"}});
    // An empty entry shows an en dash without the suffix; the suffix appears with the first digit.
    EXPECT_EQ(numeric.displayText(), "\u2013");
    EXPECT_FALSE(numeric.confirmEnabled());
    numeric.press("3");
    EXPECT_EQ(numeric.displayText(), "3 x");
    numeric.press("CLEAR");
    // The numeric dialog returns text, not a number, so leading zeros survive. A code such as
    // "007" would lose them as an integer.
    for (const char* digit : {"0", "0", "7"})
        numeric.press(digit);
    numeric.confirm();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toString(), "007");

    // A PIN field asks for up to 12 digits.
    PosKeypadInputModel pin;
    pin.begin(PosKeypadEntryKind::numeric, {{"maxLength", 12}});
    // Two presses more than the limit of 12 show that the surplus is ignored.
    for (int i = 0; i < 14; ++i)
        pin.press("5");
    EXPECT_EQ(pin.text(), "555555555555");

    // A prefilled value (the printer's port 9100): the first digit starts a new value, other keys edit it.
    struct Case {
        std::vector<const char*> keys;
        const char* text;
    };
    // In the first row the 9 replaces "9100" and the rest is appended. In the second, Backspace
    // leaves "910" and the 1 is appended to that, so both rows reach "9101" by different ways.
    // With no key at all the prefilled value stays, and a lone 0 replaces it like any other digit.
    for (const Case& c : {Case{{"9", "1", "0", "1"}, "9101"}, Case{{"BACKSPACE", "1"}, "9101"},
                          Case{{"CLEAR", "8", "0"}, "80"}, Case{{}, "9100"}, Case{{"0"}, "0"}}) {
        // Each row needs a fresh model, since the replacing first digit works just once after
        // begin().
        PosKeypadInputModel port;
        port.begin(PosKeypadEntryKind::numeric, {{"title", "Poort"}, {"initialValue", "9100"}});
        for (const char* key : c.keys)
            port.press(key);
        EXPECT_EQ(port.text(), c.text) << c.keys.size();
    }

    PosKeypadInputModel weight;
    QSignalSpy weighed(&weight, &PosKeypadInputModel::finished);
    weight.begin(PosKeypadEntryKind::weight, {{"confirmLabel", "Wegen"}});
    // The weight dialog does not take over a confirmLabel option; its button stays "OK".
    EXPECT_EQ(weight.confirmLabel(), "OK");
    EXPECT_EQ(weight.displayText(), "0 g");
    for (const char* digit : {"9", "9", "9"})
        weight.press(digit);
    EXPECT_EQ(weight.displayText(), "999 g");
    // Seven nines have been pressed by now. Six are kept, so the display ends at 999999 g.
    for (const char* digit : {"9", "9", "9", "9"})
        weight.press(digit);
    EXPECT_EQ(weight.displayText(), "999,999 kg");
    weight.cancel();
    ASSERT_EQ(weighed.count(), 1);
    EXPECT_FALSE(weighed[0][0].isValid());
}

TEST(PosInputDialogEntry, TextDialogTrimsAndTreatsBlankAsNothing) {
    EXPECT_EQ(posTextInputResult("  Jansen  "), QString("Jansen"));
    // Blank text gives nullopt and not an empty string, so the caller sees one kind of "nothing".
    EXPECT_EQ(posTextInputResult("   "), std::nullopt);
    EXPECT_EQ(posTextInputResult(""), std::nullopt);

    PosTextInputModel text;
    QSignalSpy finished(&text, &PosTextInputModel::finished);
    text.begin({{"initialValue", "Tafel 4"}});
    EXPECT_EQ(text.confirmLabel(), "OK");
    text.confirm(" Tafel 5 ");
    // The first confirm has already answered, so this one must not emit a second value.
    text.confirm("Tafel 6");
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toString(), "Tafel 5");
}

// A page with one button per dialog; each result lands in `result` (and `answered` counts the callbacks).
const QByteArray kDialogPage = R"(
import QtQuick
import Venquil.Theme
import Venquil.Controls
Rectangle {
    id: root
    color: Theme.background
    property var result: null
    property int answered: 0
    function answer(value) { root.result = value; root.answered += 1 }
    Item {
        id: opener
        objectName: "opener"
        anchors.fill: parent
    }
    function openPrice(options) { return PosInputDialogs.showPosPriceInput(opener, options, root.answer) }
    function openNumeric(options) { return PosInputDialogs.showPosNumericInput(opener, options, root.answer) }
    function openWeight() { return PosInputDialogs.showPosWeightInput(opener, root.answer) }
    function openText(options) { return PosInputDialogs.showPosTextInput(opener, options, root.answer) }
}
)";

// Opens a dialog through a function of the page and returns what that function returned. Without
// options the QML function is called with no argument, as openWeight() declares none. Arguments
// and result travel as QVariant, the type QML uses for untyped function parameters.
QVariant callOpen(QmlScreenHarness& harness, const char* function, const QVariant& options = {}) {
    QVariant dialog;
    if (options.isValid())
        QMetaObject::invokeMethod(harness.root(), function, Q_RETURN_ARG(QVariant, dialog),
                                  Q_ARG(QVariant, options));
    else
        QMetaObject::invokeMethod(harness.root(), function, Q_RETURN_ARG(QVariant, dialog));
    harness.settle();
    return dialog;
}

// Stops at the first key that cannot be clicked, so a missing or disabled key fails the test at
// that point and not later on a wrong display.
bool tapAll(QmlScreenHarness& harness, const QString& prefix, const QStringList& keys) {
    for (const QString& key : keys) {
        if (!harness.click(prefix + key))
            return false;
    }
    return true;
}

TEST(PosInputDialogScreen, AnAmountTypedOnTheKeypadComesBackInExactCents) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness;
    ASSERT_TRUE(harness.loadInline(kDialogPage)) << harness.errors().toStdString();

    // The value must be a real object; a null pointer here means that no dialog was created.
    ASSERT_TRUE(callOpen(harness, "openPrice", QVariantMap{{"initialCents", 0}}).value<QObject*>());
    ASSERT_TRUE(harness.isShown("price-input-dialog"));
    EXPECT_EQ(harness.property("price-input-display", "text").toString(), "€ 0,00");
    EXPECT_FALSE(harness.click("price-input-confirm")); // nothing typed: disabled
    // Digits shift in from the right as cents: 1, 19, 199 and then 1995, shown as "€ 19,95".
    ASSERT_TRUE(tapAll(harness, "price-input-", {"1", "9", "9", "5"}));
    EXPECT_EQ(harness.property("price-input-display", "text").toString(), "€ 19,95");
    harness.saveScreenshot("price-input-dialog");
    ASSERT_TRUE(harness.click("price-input-confirm"));
    // The wait is on the counter, not on the result, because a cancel answers too but brings no
    // value.
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("answered").toInt() == 1; }));
    const QVariant cents = harness.root()->property("result");
    EXPECT_EQ(cents.toLongLong(), 1995);
    EXPECT_TRUE(harness.waitFor([&] { return harness.find("price-input-dialog") == nullptr; }));

    // Opened on 2,50: backspace gives 0,25; a tap beside the dialog does not close it; Annuleren gives
    // nothing.
    ASSERT_TRUE(callOpen(harness, "openPrice", QVariantMap{{"initialCents", 250}}).value<QObject*>());
    EXPECT_EQ(harness.property("price-input-display", "text").toString(), "€ 2,50");
    ASSERT_TRUE(harness.click("price-input-backspace"));
    EXPECT_EQ(harness.property("price-input-display", "text").toString(), "€ 0,25");
    QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    harness.settle();
    EXPECT_TRUE(harness.isShown("price-input-dialog"));
    ASSERT_TRUE(harness.click("price-input-cancel"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("answered").toInt() == 2; }));
    // The page still held 1995 from the first dialog, so an invalid value proves that the cancel
    // did answer and replaced it.
    EXPECT_FALSE(harness.root()->property("result").isValid());
}

TEST(PosInputDialogScreen, NumericAndWeightDialogs) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness;
    ASSERT_TRUE(harness.loadInline(kDialogPage)) << harness.errors().toStdString();

    ASSERT_TRUE(callOpen(harness, "openNumeric",
                         QVariantMap{{"title", "Aantal gasten"},
                                     {"helperText", "Voor hoeveel personen is de tafel?"},
                                     {"suffix", "pers."}})
                    .value<QObject*>());
    // The zeros must survive the whole way through the page, as the result is compared as the text
    // "007".
    ASSERT_TRUE(tapAll(harness, "num-input-", {"0", "0", "7"}));
    EXPECT_EQ(harness.property("num-input-display", "text").toString(), "007 pers.");
    EXPECT_EQ(harness.property("num-input-title", "text").toString(), "Aantal gasten");
    // Calculator order: 7 8 9 on top.
    EXPECT_LT(harness.find("num-input-7")->mapToScene({0, 0}).y(),
              harness.find("num-input-1")->mapToScene({0, 0}).y());
    harness.saveScreenshot("numeric-input-dialog");
    ASSERT_TRUE(harness.click("num-input-confirm"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("answered").toInt() == 1; }));
    EXPECT_EQ(harness.root()->property("result").toString(), "007");

    ASSERT_TRUE(callOpen(harness, "openNumeric", QVariantMap{{"telephoneOrder", true}}).value<QObject*>());
    // Scene y grows downwards, so a greater y for the 7 means that telephone order puts it below
    // the 1.
    EXPECT_GT(harness.find("num-input-7")->mapToScene({0, 0}).y(),
              harness.find("num-input-1")->mapToScene({0, 0}).y());
    ASSERT_TRUE(harness.click("num-input-cancel"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("answered").toInt() == 2; }));

    ASSERT_TRUE(callOpen(harness, "openWeight").value<QObject*>());
    ASSERT_TRUE(tapAll(harness, "weight-input-", {"1", "2", "5", "0"}));
    EXPECT_EQ(harness.property("weight-input-display", "text").toString(), "1,250 kg");
    harness.saveScreenshot("weight-input-dialog");
    ASSERT_TRUE(harness.click("weight-input-confirm"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("answered").toInt() == 3; }));
    // The result is in plain grams; "1,250 kg" is display text only.
    EXPECT_EQ(harness.root()->property("result").toLongLong(), 1250);
}

TEST(PosInputDialogScreen, OnACompactScreenTheDialogTakesTheWidth) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(600, 900));
    ASSERT_TRUE(harness.loadInline(kDialogPage)) << harness.errors().toStdString();
    ASSERT_TRUE(callOpen(harness, "openPrice", QVariantMap{{"initialCents", 1250}}).value<QObject*>());
    QQuickItem* keypad = harness.find("price-input-keypad");
    ASSERT_NE(keypad, nullptr);
    // 340 is the compact keypad height, and 900 high leaves enough room for it. The dialog is 600
    // - 2 × 12 = 576 wide and the keypad 40 narrower.
    EXPECT_DOUBLE_EQ(keypad->height(), 340);
    EXPECT_DOUBLE_EQ(keypad->width(), 576 - 40);
    harness.saveScreenshot("price-input-dialog-compact");
}

TEST(PosInputDialogScreen, TextTypedOnTheKeyboardComesBackTrimmed) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness;
    ASSERT_TRUE(harness.loadInline(kDialogPage)) << harness.errors().toStdString();
    ASSERT_TRUE(callOpen(harness, "openText", QVariantMap{{"title", "E-mail bon"}, {"hint", "Naam klant"}})
                    .value<QObject*>());
    ASSERT_TRUE(harness.isShown("text-input-keyboard"));
    // Shift holds for one letter: the key is named "J" after it, and the next one is "a" again.
    ASSERT_TRUE(tapAll(harness, "onscreen-key-", {"space", "shift", "J", "a", "n", "space"}));
    // The field keeps both spaces; trimming happens on confirm.
    EXPECT_EQ(harness.property("text-input-field", "text").toString(), " Jan ");
    harness.saveScreenshot("text-input-dialog");
    ASSERT_TRUE(harness.click("onscreen-key-enter"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("answered").toInt() == 1; }));
    EXPECT_EQ(harness.root()->property("result").toString(), "Jan");

    // Only spaces is nothing; so is a tap beside the dialog.
    ASSERT_TRUE(callOpen(harness, "openText", QVariantMap{{"initialValue", "  "}}).value<QObject*>());
    ASSERT_TRUE(harness.click("text-input-confirm"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("answered").toInt() == 2; }));
    EXPECT_FALSE(harness.root()->property("result").isValid());
    ASSERT_TRUE(callOpen(harness, "openText", QVariantMap{{"initialValue", "Piet"}}).value<QObject*>());
    // Unlike the price dialog, the text dialog closes on a tap beside it and answers with no
    // value.
    QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("answered").toInt() == 3; }));
    EXPECT_FALSE(harness.root()->property("result").isValid());
}

} // namespace pos_input_dialogs_test
