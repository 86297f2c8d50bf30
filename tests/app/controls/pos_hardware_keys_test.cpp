// The one rule for keys of a physical keyboard, what a digit entry and a text field make of them, and the
// window listener that gives a digit entry its keys wherever the focus is.

#include "app/controls/input/onscreen_keyboard.h"
#include "app/controls/input/pos_hardware_keys.h"

#include "support/qml_screen_harness.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_hardware_keys_test {

using venquil::testing::QmlScreenHarness;

const QEvent::Type kDown = QEvent::KeyPress;
const QEvent::Type kUp = QEvent::KeyRelease;

TEST(PosHardwareKeys, WhatAKeyMeansToAnEntry) {
    // One key event and what it should become: the general meaning in expected, and in keypad the
    // value a digit entry makes of it. No keypad value means that the key is not a keypad key.
    struct Case {
        const char* name;
        QEvent::Type type;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        PosKey expected;
        std::optional<QString> keypad; // on a digit entry
    };
    // A default PosKey stands for a key without a meaning. The cases that must be left alone
    // expect it.
    const PosKey none;
    const auto typed = [](const QString& text) { return PosKey{PosKeyAction::character, text}; };
    // Named keys are told by their key code and their control character is dropped: Backspace
    // comes with \b, yet its result has no text. Windows-style AltGr arrives as Ctrl with Alt and
    // still types, while Ctrl alone makes a shortcut, even with a digit. U+0663 is a digit in
    // Unicode, so a general digit test would let it into a PIN; a digit entry accepts 0 to 9 only.
    const QList<Case> cases{
        {"a digit", kDown, Qt::Key_7, "7", Qt::NoModifier, typed("7"), QString("7")},
        {"a digit of the numeric keypad", kDown, Qt::Key_3, "3", Qt::KeypadModifier, typed("3"),
         QString("3")},
        {"a letter: typed, never a PIN digit", kDown, Qt::Key_A, "a", Qt::NoModifier, typed("a"),
         std::nullopt},
        {"a shifted letter", kDown, Qt::Key_B, "B", Qt::ShiftModifier, typed("B"), std::nullopt},
        {"a space", kDown, Qt::Key_Space, " ", Qt::NoModifier, typed(" "), std::nullopt},
        {"AltGr types the euro sign", kDown, Qt::Key_E, "€", Qt::ControlModifier | Qt::AltModifier,
         typed("€"), std::nullopt},
        {"an accented letter", kDown, Qt::Key_unknown, "é", Qt::NoModifier, typed("é"), std::nullopt},
        {"a digit of another script is no PIN digit", kDown, Qt::Key_unknown, "\u0663", Qt::NoModifier,
         typed("\u0663"), std::nullopt},
        {"Backspace",
         kDown,
         Qt::Key_Backspace,
         "\b",
         Qt::NoModifier,
         {PosKeyAction::backspace, {}},
         QString("BACKSPACE")},
        {"Enter", kDown, Qt::Key_Return, "\r", Qt::NoModifier, {PosKeyAction::enter, {}}, std::nullopt},
        {"Enter of the numeric keypad",
         kDown,
         Qt::Key_Enter,
         "\r",
         Qt::KeypadModifier,
         {PosKeyAction::enter, {}},
         std::nullopt},
        {"Escape", kDown, Qt::Key_Escape, "\x1b", Qt::NoModifier, {PosKeyAction::escape, {}}, std::nullopt},
        {"Delete",
         kDown,
         Qt::Key_Delete,
         "\x7f",
         Qt::NoModifier,
         {PosKeyAction::deleteForward, {}},
         std::nullopt},
        {"paste", kDown, Qt::Key_V, "\x16", Qt::ControlModifier, {PosKeyAction::paste, {}}, std::nullopt},
        {"a shortcut is not typed", kDown, Qt::Key_C, "\x03", Qt::ControlModifier, none, std::nullopt},
        {"Ctrl with a digit is a shortcut", kDown, Qt::Key_1, "1", Qt::ControlModifier, none, std::nullopt},
        {"Tab moves the focus", kDown, Qt::Key_Tab, "\t", Qt::NoModifier, none, std::nullopt},
        {"a caret key has no text", kDown, Qt::Key_Left, "", Qt::NoModifier, none, std::nullopt},
        {"a function key", kDown, Qt::Key_F5, "", Qt::NoModifier, none, std::nullopt},
        {"a key-up never counts", kUp, Qt::Key_7, "7", Qt::NoModifier, none, std::nullopt},
        {"not even for Enter", kUp, Qt::Key_Return, "\r", Qt::NoModifier, none, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The type is part of the input because a key press and its release carry the same key and
        // text. Counting both would enter each digit twice.
        const PosKey key = posKeyOf(c.type, c.key, c.text, c.modifiers);
        EXPECT_EQ(key.action, c.expected.action);
        EXPECT_EQ(key.text, c.expected.text);
        // Takes the result of posKeyOf rather than the raw key, so a key that has no meaning there
        // cannot turn into a digit here.
        EXPECT_EQ(posKeypadValueOf(key), c.keypad);
    }
}

TEST(PosHardwareKeys, ADigitEntryTakesDigitsBackspaceEnterAndEscape) {
    // The three switches are the state of the entry. Taken is the answer of take(): true keeps the
    // key with the entry, false leaves it for others.
    struct Case {
        const char* name;
        int key;
        QString text;
        bool enterEnabled;
        bool escapeCancels;
        bool enabled;
        bool taken;
        QString signal; // "keypad:<value>", "enter", "escape" or empty
    };
    // Taken and acted on are two different things. Enter is kept even while submitting is not
    // allowed, so it cannot set off something else on the page, but no signal follows. Escape
    // without a cancel and any key to a switched-off entry are let go instead.
    const QList<Case> cases{
        {"a digit is a keypad key", Qt::Key_5, "5", true, true, true, true, "keypad:5"},
        {"Backspace is the keypad's", Qt::Key_Backspace, "", true, true, true, true, "keypad:BACKSPACE"},
        {"a letter is passed on", Qt::Key_X, "x", true, true, true, false, ""},
        {"Enter submits", Qt::Key_Return, "\r", true, true, true, true, "enter"},
        {"Enter is taken but does nothing while submitting is not allowed", Qt::Key_Enter, "\r", false, true,
         true, true, ""},
        {"Escape cancels", Qt::Key_Escape, "", true, true, true, true, "escape"},
        {"Escape is passed on where the entry has no cancel", Qt::Key_Escape, "", true, false, true, false,
         ""},
        {"a switched-off entry takes nothing", Qt::Key_5, "5", true, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosKeypadKeys keys;
        keys.setEnterEnabled(c.enterEnabled);
        keys.setEscapeCancels(c.escapeCancels);
        keys.setEnabled(c.enabled);
        QString signal;
        // The lambdas run inside take(), so the text is filled in by the time it returns. It stays
        // empty when nothing was sent, which the silent cases check.
        QObject::connect(&keys, &PosKeypadKeys::keypadKey, [&](const QString& v) { signal = "keypad:" + v; });
        QObject::connect(&keys, &PosKeypadKeys::enter, [&] { signal = "enter"; });
        QObject::connect(&keys, &PosKeypadKeys::escape, [&] { signal = "escape"; });
        // Goes through posKeyOf as a real event would, so the two rules are tested together.
        // Backspace and Escape come without text here and are still recognised by their key code.
        EXPECT_EQ(keys.take(posKeyOf(kDown, c.key, c.text, Qt::NoModifier)), c.taken);
        EXPECT_EQ(signal, c.signal);
    }
}

// A text field as the on-screen keyboard sees it.
struct FakeField {
    // A plain QObject is enough: setProperty creates each name as a dynamic property, and the
    // keyboard model works on its target through those names.
    QObject object;
    FakeField(const QString& text, int cursor) {
        object.setProperty("text", text);
        object.setProperty("selectionStart", cursor);
        // Start and end are equal, which means a bare caret and no selected text.
        object.setProperty("selectionEnd", cursor);
        object.setProperty("cursorPosition", cursor);
    }
    QString text() const { return object.property("text").toString(); }
};

TEST(PosHardwareKeys, ATextFieldTakesTypedTextAtTheCaretAndTheKeyboardsSpecialKeys) {
    // Each case starts from abcd with the caret at 2, between b and c, and gives the text, the
    // signal and whether the key was taken.
    struct Case {
        const char* name;
        bool multiLine;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        bool taken;
        QString after; // the field's text, caret at 2 in "abcd" before
        QString signal;
    };
    // From ab|cd an x gives abxcd, Backspace takes the b and leaves acd, and Delete takes the c
    // and leaves abd. Enter depends on the kind of field: in one line it only sends a signal and
    // leaves the text alone, in a box it adds a line break and sends nothing. Caret keys and
    // shortcuts are not taken, so the field can handle them itself.
    const QList<Case> cases{
        {"a letter goes in at the caret", false, Qt::Key_X, "x", Qt::NoModifier, true, "abxcd", ""},
        {"a euro sign by AltGr", false, Qt::Key_E, "€", Qt::ControlModifier | Qt::AltModifier, true, "ab€cd",
         ""},
        {"Backspace removes before the caret", false, Qt::Key_Backspace, "\b", Qt::NoModifier, true, "acd",
         ""},
        {"Enter confirms a one-line field", false, Qt::Key_Return, "\r", Qt::NoModifier, true, "abcd",
         "enter"},
        {"Enter starts a new line in a box", true, Qt::Key_Enter, "\r", Qt::KeypadModifier, true, "ab\ncd",
         ""},
        {"Escape is the close key", false, Qt::Key_Escape, "\x1b", Qt::NoModifier, true, "abcd", "close"},
        {"Delete removes after the caret", false, Qt::Key_Delete, "\x7f", Qt::NoModifier, true, "abd", ""},
        {"caret keys stay with the field", false, Qt::Key_Left, "", Qt::NoModifier, false, "abcd", ""},
        {"shortcuts stay with the field", true, Qt::Key_C, "\x03", Qt::ControlModifier, false, "abcd", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The field is created before the keyboard that points to it, so it also outlives it.
        FakeField field("abcd", 2);
        OnscreenKeyboardModel keyboard;
        keyboard.setTarget(&field.object);
        keyboard.setMultiLine(c.multiLine);
        QString signal;
        QObject::connect(&keyboard, &OnscreenKeyboardModel::enterPressed, [&] { signal = "enter"; });
        QObject::connect(&keyboard, &OnscreenKeyboardModel::closePressed, [&] { signal = "close"; });
        // The modifiers are passed as a plain int, so the flags have to be converted here.
        EXPECT_EQ(keyboard.hardwareKey(c.key, c.text, int(c.modifiers)), c.taken);
        EXPECT_EQ(field.text(), c.after);
        EXPECT_EQ(signal, c.signal);
    }

    // Delete at the end, or Backspace at the start, changes nothing; a selection goes as a whole.
    struct Removal {
        QString text;
        int start, end;
        std::optional<OnscreenTextState> afterDelete;
    };
    // No result means that nothing changes. In ab the caret at 2 has nothing behind it; in abcd
    // the selection from 1 to 3 removes bc and leaves ad with the caret at 1, where the selection
    // began. Positions of -1 are no place in the text and are refused instead of being used as an
    // index.
    for (const Removal& r : QList<Removal>{{"ab", 2, 2, std::nullopt},
                                           {"abcd", 1, 3, OnscreenTextState{"ad", 1, 1, 1}},
                                           {"ab", -1, -1, std::nullopt}})
        EXPECT_EQ(onscreenDeleteForward(OnscreenTextState{r.text, r.start, r.end, r.start}), r.afterDelete);

    // Pasted text: one line in a field, line breaks kept in a box, control characters left out.
    EXPECT_EQ(onscreenPastedText("Kade 1\r\nZeestad\t\x07!", false), "Kade 1 Zeestad !");
    // A box keeps the break but writes it as a single \n; the tab and the bell are treated as in a
    // one-line field.
    EXPECT_EQ(onscreenPastedText("Kade 1\r\nZeestad\t\x07!", true), "Kade 1\nZeestad !");

    // The physical keyboard has its own shift: the on-screen one stays on for the next tap.
    FakeField field("", 0);
    OnscreenKeyboardModel keyboard;
    keyboard.setTarget(&field.object);
    keyboard.press("{shift}");
    // The a stays small although the on-screen shift is on: the text of a physical key already
    // includes its own shift.
    EXPECT_TRUE(keyboard.hardwareKey(Qt::Key_A, "a", 0));
    // A tap on a letter would be expected to use up the shift. A physical key must not, or the
    // next tap would lose its capital.
    EXPECT_TRUE(keyboard.shift());
    EXPECT_EQ(field.text(), "a");
}

// A page with a digit entry on it and a text field that has the focus, and a dialog that can lie over it.
const QByteArray kEntryPage = R"(
import QtQuick
import QtQuick.Controls.Basic
import Venquil.Controls
Item {
    id: root
    property string typed: ""
    property int submitted: 0
    property int cancelled: 0
    property alias elsewhere: other.text
    TextField { id: other; objectName: "other"; x: 10; y: 10; width: 200; focus: true }
    Item {
        id: entry
        objectName: "entry"
        x: 10; y: 80; width: 200; height: 100
        PosKeypadKeys {
            item: entry
            onKeypadKey: value => root.typed += value === "BACKSPACE" ? "<" : value
            onEnter: root.submitted++
            onEscape: root.cancelled++
        }
    }
    Popup { id: dialog; objectName: "dialog"; modal: true; x: 100; y: 100; width: 200; height: 100 }
}
)";

TEST(PosHardwareKeysScreen, ADigitEntryGetsItsKeysWhereverTheFocusIsUntilADialogLiesOverIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(640, 480));
    ASSERT_TRUE(harness.loadInline(kEntryPage)) << harness.errors().toStdString();
    QQuickItem* root = harness.root();
    // The focus goes to the text field on purpose: the entry has to get its digits without ever
    // having it.
    harness.find("other")->forceActiveFocus();

    // Digits and Backspace reach the entry, never the focused field; letters go on to the field.
    harness.typeKeys("12a3");
    // If this reached the focused field as well, its a would be gone; the page writes Backspace as
    // < so that the order of the keys can be read back.
    QTest::keyClick(&harness.view(), Qt::Key_Backspace);
    EXPECT_EQ(root->property("typed").toString(), "123<");
    EXPECT_EQ(root->property("elsewhere").toString(), "a");

    // An auto-repeat counts as a press; a key-up alone does nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"), true);
    QCoreApplication::sendEvent(&harness.view(), &repeat);
    // Sent without a press before it, so an 8 in the result could only come from the release.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
    QCoreApplication::sendEvent(&harness.view(), &up);
    EXPECT_EQ(root->property("typed").toString(), "123<9");

    // Both keys act on the entry while the text field has the focus, and each is counted once.
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    QTest::keyClick(&harness.view(), Qt::Key_Escape);
    EXPECT_EQ(root->property("submitted").toInt(), 1);
    EXPECT_EQ(root->property("cancelled").toInt(), 1);

    // Under a dialog, or hidden, the entry takes nothing.
    QObject* dialog = harness.findObject("dialog");
    QMetaObject::invokeMethod(dialog, "open");
    // The keys may only be typed once the dialog is really open; before that the entry would still
    // take them.
    ASSERT_TRUE(harness.waitFor([&] { return dialog->property("visible").toBool(); }));
    harness.typeKeys("45");
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    QMetaObject::invokeMethod(dialog, "close");
    // Closing is waited for as well, because the next check expects the entry to be taking keys
    // again.
    ASSERT_TRUE(harness.waitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(posEntryTakesKeys(&harness.view()));
    // Hidden, the entry has to let go of its keys without being destroyed. The same item is shown
    // again at the end.
    harness.find("entry")->setVisible(false);
    harness.typeKeys("67");
    // Neither 45, typed under the dialog, nor 67, typed while hidden, has been added, and Enter
    // under the dialog did not submit a second time.
    EXPECT_EQ(root->property("typed").toString(), "123<9");
    EXPECT_EQ(root->property("submitted").toInt(), 1);

    // Screen-wide listeners (the barcode wedge) keep off while an entry or a focused text field takes keys.
    harness.find("other")->forceActiveFocus();
    // The entry is still hidden here, so the yes comes from the focused text field alone.
    EXPECT_TRUE(posEntryTakesKeys(&harness.view()));
    harness.root()->forceActiveFocus();
    // Neither reason is left: the entry is hidden and the focus is on the page itself. Only now
    // may a screen-wide listener use the keys.
    EXPECT_FALSE(posEntryTakesKeys(&harness.view()));
    harness.find("entry")->setVisible(true);
    // A visible entry is reason enough by itself; the focus is still on the page and no text field
    // is active.
    EXPECT_TRUE(posEntryTakesKeys(&harness.view()));
}

} // namespace pos_hardware_keys_test
