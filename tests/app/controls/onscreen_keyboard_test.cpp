/*
 * Checks the on-screen keyboard in layers: the key layout as plain data, the pixel placement of
 * those keys, the text edits as functions on a state value, the model that applies them to a
 * field, and finally the QML control tapped in a real window. A key's value links the layers:
 * onscreenKeyboardBlocks hands it out, the placement builds the object name from it, and the model
 * gets it through press. Plain values are typed as they are, while names in braces such as
 * "{back}" are commands. The screen tests find keys by object name, so a changed value or name
 * breaks them too.
 */
#include "app/controls/input/onscreen_keyboard.h"

#include "support/qml_screen_harness.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace onscreen_keyboard_test {

using venquil::testing::QmlScreenHarness;

// The values of a row, left to right.
QStringList values(const OnscreenKeyRow& row) {
    QStringList list;
    for (const OnscreenKey& key : row)
        list << key.value;
    return list;
}

// Gives one entry per QChar, that is per UTF-16 unit. That is right for "€", which is one unit,
// but an emoji would come out as two halves, so keep such characters out of the rows written with
// this helper.
QStringList split(const QString& text) {
    QStringList list;
    for (const QChar c : text)
        list << QString(c);
    return list;
}

// The left list is taken by value, so the append works on a copy and the operands stay as they
// were. Thus split("asdfghjkl") + QStringList{"{enter}"} is a new list of ten values.
QStringList operator+(QStringList a, const QStringList& b) {
    a.append(b);
    return a;
}

// The two bottom rows differ in their first key alone, which carries the layout it leads to:
// "{sym}" while the letters show, "{abc}" while the symbols show.
const QStringList kBottomLetters{"{sym}", "{space}", "{left}", "{right}", "{close}"};
const QStringList kBottomSymbols{"{abc}", "{space}", "{left}", "{right}", "{close}"};

TEST(OnscreenKeyboardLayout, RowsOfEveryModeLeftToRight) {
    struct Case {
        const char* name;
        PosKeyboardMode mode;
        bool shift;
        bool symbols;
        // The rows expected in blocks[0]. The number block that text mode adds is the same in the
        // three text cases, so it is checked once in the loop instead of being repeated here.
        QList<QStringList> firstBlock;
    };
    const QList<Case> cases{
        {"letters",
         PosKeyboardMode::text,
         false,
         false,
         {split("1234567890€") + QStringList{"{back}"}, split("qwertyuiop"),
          split("asdfghjkl") + QStringList{"{enter}"}, QStringList{"{shift}"} + split("zxcvbnm,."),
          kBottomLetters}},
        {"letters with shift",
         PosKeyboardMode::text,
         true,
         false,
         {split("1234567890€") + QStringList{"{back}"}, split("QWERTYUIOP"),
          split("ASDFGHJKL") + QStringList{"{enter}"}, QStringList{"{shift}"} + split("ZXCVBNM,."),
          kBottomLetters}},
        {"symbols (shift changes nothing)",
         PosKeyboardMode::text,
         true,
         true,
         {split("!@#$%^&*()") + QStringList{"{back}"}, split("1234567890"),
          split("-_=+€£;:") + QStringList{"{enter}"}, split("/\\|<>{}[]~"), kBottomSymbols}},
        {"numeric",
         PosKeyboardMode::numeric,
         false,
         false,
         {QStringList{"7", "8", "9", "{back}"}, QStringList{"4", "5", "6", "{close}"},
          QStringList{"1", "2", "3", "{enter}"}, QStringList{"0", "-"}}},
    };
    // The extra key is "-" in every case. It turns up in the numeric rows as the key beside "0",
    // while the text rows keep their own "," and ".".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<OnscreenKeyBlock> blocks = onscreenKeyboardBlocks(c.mode, c.shift, c.symbols, "-");
        // The sizes are asserted, not merely expected, because the indexing below would run past
        // the end of a shorter list. A failed assert leaves the whole test, so later cases do not
        // run either.
        ASSERT_EQ(blocks.size(), c.mode == PosKeyboardMode::text ? 2 : 1);
        ASSERT_EQ(blocks[0].rows.size(), c.firstBlock.size());
        for (int r = 0; r < c.firstBlock.size(); ++r)
            EXPECT_EQ(values(blocks[0].rows[r]), c.firstBlock[r]) << "row " << r + 1;
        if (c.mode == PosKeyboardMode::text) {
            // The number block beside the letters keeps its own comma whatever the extra key is.
            EXPECT_EQ(blocks[0].flex, 4);
            // Flex 4 against 1 splits the width left after the gap into four fifths and one fifth;
            // the placement test below works that out in pixels.
            EXPECT_EQ(blocks[1].flex, 1);
            const QList<QStringList> numbers{
                {"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", ",", "{back}"}};
            ASSERT_EQ(blocks[1].rows.size(), 4);
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(values(blocks[1].rows[r]), numbers[r]);
        }
    }
}

TEST(OnscreenKeyboardLayout, SpecialKeysHaveTheirShareLookAndGlyph) {
    const QList<OnscreenKeyBlock> letters = onscreenKeyboardBlocks(PosKeyboardMode::text, false, false, ",");
    // The first row holds eleven plain keys and then delete, so last() is the delete key. It shows
    // an icon and has an empty label, which is why both are checked.
    const OnscreenKey back = letters[0].rows[0].last();
    EXPECT_EQ(back.flex, 14);
    EXPECT_EQ(back.kind, OnscreenKeyKind::modifier);
    EXPECT_TRUE(back.label.isEmpty());
    EXPECT_FALSE(back.icon.isEmpty());
    const OnscreenKey enter = letters[0].rows[2].last();
    EXPECT_EQ(enter.flex, 16);
    EXPECT_EQ(enter.kind, OnscreenKeyKind::accent);
    EXPECT_EQ(letters[0].rows[3].first().flex, 14);

    const OnscreenKeyRow bottom = letters[0].rows[4];
    // Written out in full to pin label, value, flex, look and the empty icon together. The label
    // is what the user reads and the value is what press receives, so "spatie" may be translated
    // without touching the "{space}" command.
    EXPECT_EQ(bottom[0], (OnscreenKey{"&?#", "{sym}", 16, OnscreenKeyKind::modifier, {}}));
    EXPECT_EQ(bottom[1], (OnscreenKey{"spatie", "{space}", 60, OnscreenKeyKind::modifier, {}}));
    EXPECT_EQ(bottom[2].flex, 14);
    EXPECT_EQ(bottom[3].flex, 14);
    EXPECT_EQ(bottom[4].flex, 16);
    EXPECT_EQ(bottom[4].kind, OnscreenKeyKind::danger);
    // With symbols on, the same position holds the key back to the letters, labelled "ABC".
    EXPECT_EQ(onscreenKeyboardBlocks(PosKeyboardMode::text, false, true, ",")[0].rows[4][0].label, "ABC");

    const QList<OnscreenKeyBlock> numeric =
        onscreenKeyboardBlocks(PosKeyboardMode::numeric, false, false, ",");
    EXPECT_EQ(numeric[0].rows[1].last().kind, OnscreenKeyKind::danger);
    // The last numeric row has just two keys of flex 20, so each takes half of the row. The extra
    // key passed in, here ",", serves as both label and value.
    EXPECT_EQ(numeric[0].rows[3][0].flex, 20);
    EXPECT_EQ(numeric[0].rows[3][1], (OnscreenKey{",", ",", 20, OnscreenKeyKind::normal, {}}));

    // Icons 22, short labels 20, long labels 15.
    EXPECT_EQ(onscreenKeyFontSize(back), 22);
    // One character gets 20 while the three of "&?#" already count as long and get 15. The key
    // built from two values leaves its flex, look and icon at their defaults.
    EXPECT_EQ(onscreenKeyFontSize(OnscreenKey{"€", "€"}), 20);
    EXPECT_EQ(onscreenKeyFontSize(bottom[0]), 15);
    EXPECT_EQ(onscreenKeyFontSize(bottom[1]), 15);
}

TEST(OnscreenKeyboardLayout, KeysShareTheSpaceInsideTheMarginByFlex) {
    // Numeric: one block of 4 rows inside a 10 px margin, 6 px between rows and keys.
    const auto numeric = onscreenKeyboardPlacement(
        onscreenKeyboardBlocks(PosKeyboardMode::numeric, false, false, "-"), 400, 300, false);
    // Four rows of 4, 4, 4 and 2 keys. The placements are one flat list in reading order, so index
    // 3 is the end of the first row and index 12 the start of the last.
    ASSERT_EQ(numeric.size(), 14);
    // 300 high less two margins is 280; three gaps of 6 leave 262, so a row is 65.5 high. The
    // 280.0 keeps the division in floating point.
    const double rowHeight = (280.0 - 18) / 4;
    EXPECT_EQ(numeric[0].rect, QRectF(10, 10, (380.0 - 18) / 4, rowHeight));
    // A key is (380 - 18) / 4 = 90.5 wide, so the second one starts at 10 + 90.5 + 6 = 106.5.
    EXPECT_DOUBLE_EQ(numeric[1].rect.x(), 10 + (380.0 - 18) / 4 + 6);
    EXPECT_EQ(numeric[12].rect, QRectF(10, 10 + 3 * (rowHeight + 6), (380.0 - 6) / 2, rowHeight));
    // The last key must end exactly at the margin on both sides, 400 - 10 and 300 - 10. A gap
    // counted once too often or too few would show up here.
    EXPECT_DOUBLE_EQ(numeric[13].rect.right(), 390);
    EXPECT_DOUBLE_EQ(numeric[13].rect.bottom(), 290);
    // An object name is a prefix plus the value, so the "-" key ends in two hyphens. For a command
    // the braces are dropped: "{back}" becomes "back".
    EXPECT_EQ(numeric[13].objectName, "onscreen-key--");
    EXPECT_EQ(numeric[3].objectName, "onscreen-key-back");

    // Text: letters four fifths, the number block one fifth, 10 px apart; every block fills the height.
    const auto text = onscreenKeyboardPlacement(
        onscreenKeyboardBlocks(PosKeyboardMode::text, false, false, ","), 1000, 300, false);
    // 980 inside the margins less the gap of 10 is 970, of which the letters get 776 and the
    // number block 194.
    const double lettersWidth = (980.0 - 10) * 4 / 5;
    // Twelve keys have eleven gaps of 6 between them, which leaves 776 - 66 = 710 to share. The
    // flex total is 11 * 10 + 14 = 124, so a digit gets 710 * 10 / 124, about 57.3, and delete
    // about 80.2.
    const double firstRowKeys = lettersWidth - 11 * 6;
    EXPECT_EQ(text[0].rect, QRectF(10, 10, firstRowKeys * 10 / 124, (280.0 - 24) / 5));
    EXPECT_DOUBLE_EQ(text[11].rect.width(), firstRowKeys * 14 / 124);
    EXPECT_DOUBLE_EQ(text[11].rect.right(), 10 + lettersWidth);
    // The number block comes last in the list with 4 rows of 3 keys, so its "7" is twelfth from
    // the end. Its own name prefix keeps it apart from the "7" in the digit row of the letters.
    const OnscreenKeyPlacement& seven = text[text.size() - 12];
    EXPECT_EQ(seven.objectName, "onscreen-numpad-7");
    // Starts at 10 + 776 + 10 = 796. Its four rows are 65.5 high beside letter rows of 51.2, since
    // each block divides the full height by its own number of rows.
    EXPECT_EQ(seven.rect, QRectF(10 + lettersWidth + 10, 10, ((980.0 - 10) / 5 - 12) / 3, (280.0 - 18) / 4));
    EXPECT_DOUBLE_EQ(text.last().rect.right(), 990);
    EXPECT_EQ(text.last().objectName, "onscreen-numpad-back");
}

TEST(OnscreenKeyboardLayout, KeysTakeTheThemeRolesOfTheirLookAndShiftLightsUp) {
    const auto roles = [](const OnscreenKeyPlacement& key) {
        return QStringList{key.fillRole, key.borderRole, key.contentRole};
    };
    // Returns a copy, and a default placement when the name is missing. The roles of that one do
    // not match the expected lists, so a renamed key fails the comparison instead of crashing the
    // test.
    const auto find = [](const QList<OnscreenKeyPlacement>& keys, const QString& name) {
        for (const OnscreenKeyPlacement& key : keys)
            if (key.objectName == name)
                return key;
        return OnscreenKeyPlacement{};
    };
    const auto blocks = onscreenKeyboardBlocks(PosKeyboardMode::text, false, false, ",");
    const auto off = onscreenKeyboardPlacement(blocks, 1000, 300, false);
    EXPECT_EQ(roles(find(off, "onscreen-key-q")),
              (QStringList{"surfaceContainerHigh", "outlineVariant", "onSurface"}));
    EXPECT_EQ(roles(find(off, "onscreen-key-shift")),
              (QStringList{"surfaceContainerHighest", "outlineVariant", "onSurface"}));
    EXPECT_EQ(roles(find(off, "onscreen-key-enter")), (QStringList{"primary", "primary", "onPrimary"}));
    EXPECT_EQ(roles(find(off, "onscreen-key-close")),
              (QStringList{"dangerContainer", "danger", "onDangerContainer"}));
    // Shift is passed twice: to the blocks, which turn the letters into capitals, and to the
    // placement, which gives the shift key the same roles as enter. A caller has to keep the two
    // equal.
    const auto on = onscreenKeyboardPlacement(onscreenKeyboardBlocks(PosKeyboardMode::text, true, false, ","),
                                              1000, 300, true);
    EXPECT_EQ(roles(find(on, "onscreen-key-shift")), (QStringList{"primary", "primary", "onPrimary"}));
}

// In a state the text is followed by the start and end of the selection and then the caret; -1
// means that there is none, and edits then work at the end of the text. With a selection, {1, 4,
// 4} moved right gives 5, counted from 4 and not from 1.
TEST(OnscreenKeyboardEdits, InsertDeleteAndCaretMoves) {
    using S = OnscreenTextState;
    struct Case {
        const char* name;
        S before;
        const char* action; // "insert:<text>", "back", "move:<delta>"
        // Empty means that nothing was changed, as for delete at the start. A move against the
        // edge is different: it returns the same state again, not an empty result.
        std::optional<S> after;
    };
    const QList<Case> cases{
        {"insert at the caret", S{"abef", 2, 2, 2}, "insert:cd", S{"abcdef", 4, 4, 4}},
        {"insert replaces the selection", S{"abXXef", 2, 4, 4}, "insert:c", S{"abcef", 3, 3, 3}},
        {"insert without a selection appends", S{"abc", -1, -1, -1}, "insert:d", S{"abcd", 4, 4, 4}},
        {"delete before the caret", S{"abc", 2, 2, 2}, "back", S{"ac", 1, 1, 1}},
        {"delete removes the whole selection", S{"abcdef", 1, 4, 1}, "back", S{"aef", 1, 1, 1}},
        {"delete without a selection removes the last", S{"abc", -1, -1, -1}, "back", S{"ab", 2, 2, 2}},
        {"delete at the start does nothing", S{"abc", 0, 0, 0}, "back", std::nullopt},
        {"delete in an empty text does nothing", S{"", -1, -1, -1}, "back", std::nullopt},
        {"left", S{"abc", 2, 2, 2}, "move:-1", S{"abc", 1, 1, 1}},
        {"left at the start stays", S{"abc", 0, 0, 0}, "move:-1", S{"abc", 0, 0, 0}},
        {"right at the end stays", S{"abc", 3, 3, 3}, "move:1", S{"abc", 3, 3, 3}},
        {"a move collapses a selection from its base", S{"abcdef", 1, 4, 4}, "move:1", S{"abcdef", 5, 5, 5}},
        {"without a selection a move starts at the end", S{"abc", -1, -1, -1}, "move:-1", S{"abc", 2, 2, 2}},
        // Positions count UTF-16 units, but a character of two units (an emoji) is never split.
        {"delete an emoji whole", S{"a😀", 3, 3, 3}, "back", S{"a", 1, 1, 1}},
        {"left over an emoji", S{"a😀b", 3, 3, 3}, "move:-1", S{"a😀b", 1, 1, 1}},
        {"right over an emoji", S{"a😀b", 1, 1, 1}, "move:1", S{"a😀b", 3, 3, 3}},
        {"the euro sign is one unit", S{"a€b", 2, 2, 2}, "back", S{"ab", 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoded as UTF-8 because the source strings may hold more than ASCII. The offsets 7 and
        // 5 below are the lengths of "insert:" and "move:", so "move:-1" leaves "-1" for toInt.
        const QString action = QString::fromUtf8(c.action);
        std::optional<S> result;
        if (action.startsWith("insert:"))
            result = onscreenInsert(c.before, action.mid(7));
        else if (action == "back")
            result = onscreenBackspace(c.before);
        else
            result = onscreenMoveCursor(c.before, action.mid(5).toInt());
        EXPECT_EQ(result, c.after);
    }
}

// A stand-in for a text field: the model reads and writes the same properties as on a TextInput.
struct FakeField {
    // A plain QObject takes these names as dynamic properties. They are independent of each other:
    // setting cursorPosition does not clear the selection as it would on a real text input, so a
    // test that moves the caret by hand must set all three.
    QObject object;
    FakeField(const QString& text, int start, int end, int cursor) {
        object.setProperty("text", text);
        object.setProperty("selectionStart", start);
        object.setProperty("selectionEnd", end);
        object.setProperty("cursorPosition", cursor);
    }
    QString text() const { return object.property("text").toString(); }
    int cursor() const { return object.property("cursorPosition").toInt(); }
};

TEST(OnscreenKeyboardModelTest, KeysEditTheTargetAndReportChangesButNotCaretMoves) {
    FakeField field("", 0, 0, 0);
    OnscreenKeyboardModel model;
    // The field is declared before the model and so outlives it, which keeps the target pointer
    // valid for the model's whole life.
    model.setTarget(&field.object);
    QSignalSpy edited(&model, &OnscreenKeyboardModel::edited);
    QSignalSpy enter(&model, &OnscreenKeyboardModel::enterPressed);
    QSignalSpy close(&model, &OnscreenKeyboardModel::closePressed);

    // One-shot shift: Ab.
    model.press("{shift}");
    // Shift stays on until a character is typed. The test presses "A" and not "a" because the
    // layout already hands out capitals while shift is on.
    EXPECT_TRUE(model.shift());
    model.press("A");
    EXPECT_FALSE(model.shift());
    model.press("b");
    EXPECT_EQ(field.text(), "Ab");
    // A space does not use up the shift: " C".
    model.press("{shift}");
    model.press("{space}");
    EXPECT_TRUE(model.shift());
    model.press("C");
    EXPECT_EQ(field.text(), "Ab C");
    // Four reports for A, b, the space and C; the two shift presses changed no text and add none.
    EXPECT_EQ(edited.count(), 4);
    EXPECT_EQ(edited.last().at(0).toString(), "Ab C");

    // Caret moves report nothing; the next key goes in at the caret.
    model.press("{left}");
    model.press("{left}");
    // From the end of "Ab C", position 4, two steps left give 2. The delete that follows therefore
    // takes the "b" and leaves the caret at 1.
    EXPECT_EQ(field.cursor(), 2);
    EXPECT_EQ(edited.count(), 4);
    model.press("{back}");
    EXPECT_EQ(field.text(), "A C");
    EXPECT_EQ(field.cursor(), 1);

    // Symbol keys "{" and "}" insert themselves; switching layouts keeps the shift.
    model.press("{shift}");
    model.press("{sym}");
    EXPECT_TRUE(model.symbols());
    EXPECT_TRUE(model.shift());
    // A lone brace is an ordinary character, so commands have to be recognised by their full name
    // and not by a leading "{". Both go in at caret 1 and turn "A C" into "A{} C".
    model.press("{");
    model.press("}");
    EXPECT_EQ(field.text(), "A{} C");
    model.press("{abc}");
    EXPECT_FALSE(model.symbols());

    // Delete at the start: no change, no report.
    field.object.setProperty("cursorPosition", 0);
    field.object.setProperty("selectionStart", 0);
    field.object.setProperty("selectionEnd", 0);
    // Taken just before the press, so the check holds however many reports the earlier steps have
    // given.
    const int before = int(edited.count());
    model.press("{back}");
    EXPECT_EQ(field.text(), "A{} C");
    EXPECT_EQ(edited.count(), before);

    model.press("{enter}");
    model.press("{close}");
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(close.count(), 1);

    // Shown again: shift and symbols start off.
    model.press("{shift}");
    model.press("{sym}");
    model.reset();
    EXPECT_FALSE(model.shift());
    EXPECT_FALSE(model.symbols());
}

// The keyboard in a screen with the field it edits; counts the callbacks it gives.
const QByteArray kOskScreen = R"(
import QtQuick
import QtQuick.Controls.Basic
import Venquil.Controls
Item {
    id: root
    property string mode: "text"
    property string extraKey: ","
    property int enters: 0
    property int closes: 0
    property int edits: 0
    property string lastEdit: ""
    TextField {
        id: field
        objectName: "field"
        x: 10; y: 10; width: parent.width - 20; height: 40
        font.pixelSize: 18
    }
    OnscreenKeyboard {
        objectName: "keyboard"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 300
        target: field
        mode: root.mode
        extraKey: root.extraKey
        onEnter: root.enters++
        onCloseRequested: root.closes++
        onEdited: text => { root.edits++; root.lastEdit = text }
    }
}
)";

TEST(OnscreenKeyboardScreen, TypingByTappingKeysIntoATextField) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // The keyboard is 300 high at the bottom of 380, which leaves 80 above it for the field at y
    // 10 to 50.
    QmlScreenHarness harness(QSize(1000, 380));
    ASSERT_TRUE(harness.loadInline(kOskScreen)) << harness.errors().toStdString();
    QQuickItem* field = harness.find("field");
    ASSERT_NE(field, nullptr);
    // Focus is set before the first tap, so the check further down can tell whether tapping keys
    // took it away.
    field->forceActiveFocus();
    harness.saveScreenshot("onscreen-keyboard-letters");

    // Names follow the layout on show: "onscreen-key-H" exists only while shift is on, and
    // "onscreen-key-a" only once it has gone off again. The taps thus also prove that the keys are
    // rebuilt after each change.
    for (const char* key :
         {"onscreen-key-shift", "onscreen-key-H", "onscreen-key-a", "onscreen-key-l", "onscreen-key-l",
          "onscreen-key-o", "onscreen-key-space", "onscreen-numpad-1", "onscreen-numpad-,", "onscreen-key-5"})
        ASSERT_TRUE(harness.click(key)) << key;
    EXPECT_EQ(field->property("text").toString(), "Hallo 1,5");
    // Ten taps but nine edits, one per character of "Hallo 1,5"; shift reports nothing.
    EXPECT_EQ(harness.root()->property("edits").toInt(), 9);
    EXPECT_EQ(harness.root()->property("lastEdit").toString(), "Hallo 1,5");
    // The keys take no focus: the field keeps its caret.
    EXPECT_TRUE(field->hasActiveFocus());

    // Three left, delete, type: the change lands at the caret.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(harness.click("onscreen-key-left"));
    // The caret goes from 9 to 6, just after the space. Delete takes the space, and "!" lands at 5
    // and leaves the caret at 6.
    ASSERT_TRUE(harness.click("onscreen-key-back"));
    ASSERT_TRUE(harness.click("onscreen-key-sym"));
    ASSERT_TRUE(harness.click("onscreen-key-!"));
    EXPECT_EQ(field->property("text").toString(), "Hallo!1,5");
    EXPECT_EQ(field->property("cursorPosition").toInt(), 6);
    harness.saveScreenshot("onscreen-keyboard-symbols");
    ASSERT_TRUE(harness.click("onscreen-key-abc"));

    // A selection is replaced by the typed key.
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 0), Q_ARG(int, 5));
    ASSERT_TRUE(harness.click("onscreen-key-j"));
    EXPECT_EQ(field->property("text").toString(), "j!1,5");
    ASSERT_TRUE(harness.click("onscreen-key-shift"));
    EXPECT_TRUE(harness.property("keyboard", "shift").toBool());
    harness.saveScreenshot("onscreen-keyboard-shift");

    ASSERT_TRUE(harness.click("onscreen-key-enter"));
    ASSERT_TRUE(harness.click("onscreen-key-close"));
    EXPECT_EQ(harness.root()->property("enters").toInt(), 1);
    EXPECT_EQ(harness.root()->property("closes").toInt(), 1);
}

TEST(OnscreenKeyboardScreen, NumericModeWithItsExtraKey) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(420, 380));
    // The two values replace the defaults of the root item, from which the keyboard's bindings
    // take its mode and extra key.
    ASSERT_TRUE(harness.loadInline(kOskScreen, {{"mode", "numeric"}, {"extraKey", "-"}}))
        << harness.errors().toStdString();
    // The letters must not exist at all in numeric mode, not even hidden, or a lookup by name
    // would find them.
    EXPECT_EQ(harness.find("onscreen-key-q"), nullptr);
    for (const char* key : {"onscreen-key-2", "onscreen-key-0", "onscreen-key--", "onscreen-key-7"})
        ASSERT_TRUE(harness.click(key)) << key;
    EXPECT_EQ(harness.property("field", "text").toString(), "20-7");
    harness.saveScreenshot("onscreen-keyboard-numeric");
    ASSERT_TRUE(harness.click("onscreen-key-back"));
    EXPECT_EQ(harness.property("field", "text").toString(), "20-");
    ASSERT_TRUE(harness.click("onscreen-key-enter"));
    EXPECT_EQ(harness.root()->property("enters").toInt(), 1);
}

} // namespace onscreen_keyboard_test
