/*
 * Checks the gift-card code field at three levels: the sizing rules, the translation of a single
 * physical key, and the real QML field in a window. Physical keys go through posKeyOf() and
 * kadobonFysiekeToets(), which append at the end in upper case or leave the key to the rest of the
 * screen. The on-screen keyboard instead edits at the caret and keeps the case that was tapped.
 * The screen tests load a small inline page through QmlScreenHarness, send window key events or
 * clicks, and read the text and the confirmations back from the root item. They skip themselves
 * when no GUI application is available.
 */
#include "app/controls/input/gift_card_code_field.h"

#include "support/qml_screen_harness.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace gift_card_code_field_test {

using venquil::testing::QmlScreenHarness;

// The width is the screen's less a margin, 24 when compact and 64 otherwise, with a ceiling of
// 720. So 760 gives 736 on a high screen and 696 on a low one, while 900 less 64 is 836 and is cut
// to 720.
TEST(KadobonCodeVeld, ContentWidthAndKeyboardHeightFollowTheScreen) {
    struct Case {
        QSizeF screen;
        bool compact;
        double width;
    };
    const QList<Case> cases{
        {{1920, 1080}, false, 720}, // capped at 720
        {{760, 1000}, true, 736},   // narrower than 900 and higher than wide
        {{760, 600}, false, 696},   // the width minus 64
        {{699, 400}, true, 675},    // narrower than 700
        {{900, 1200}, false, 720},  // higher than wide but not narrower than 900
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width());
        KadobonCodeVeldModel model;
        model.setSchermBreedte(c.screen.width());
        model.setSchermHoogte(c.screen.height());
        EXPECT_EQ(model.compact(), c.compact);
        // The model must agree with the free function checked below: 360 for a compact screen, 300
        // for the others.
        EXPECT_EQ(model.toetsenbordHoogte(), c.compact ? 360 : 300);
        EXPECT_DOUBLE_EQ(kadobonVensterBreedte(c.screen), c.width);
    }
    EXPECT_EQ(kadobonToetsenbordHoogte(true), 360);
    EXPECT_EQ(kadobonToetsenbordHoogte(false), 300);
}

// Each row gives a key, the text before it and the expected outcome. A key that is not taken must
// leave the text alone and must not confirm, since it still goes on to the rest of the screen.
TEST(KadobonCodeVeld, PhysicalKeysAppendCodeCharactersInUpperCase) {
    struct Case {
        const char* name;
        QEvent::Type type;
        int key;
        QString text;
        QString before;
        bool actief;
        bool verwerkt;
        bool bevestig;
        // No value means the text stays as it was. That differs from an empty string, which would
        // clear the field.
        std::optional<QString> after;
    };
    const QEvent::Type down = QEvent::KeyPress;
    const QList<Case> cases{
        {"a letter in upper case", down, Qt::Key_A, "a", "AB", true, true, false, QString("ABA")},
        {"a digit", down, Qt::Key_1, "1", "", true, true, false, QString("1")},
        {"a hyphen", down, Qt::Key_Minus, "-", "ABCD", true, true, false, QString("ABCD-")},
        {"Enter confirms", down, Qt::Key_Return, "\r", "ABCD", true, true, true, std::nullopt},
        {"keypad Enter confirms", down, Qt::Key_Enter, "\r", "ABCD", true, true, true, std::nullopt},
        {"backspace removes the last", down, Qt::Key_Backspace, "\b", "ABC", true, true, false,
         QString("AB")},
        {"backspace on empty is still taken", down, Qt::Key_Backspace, "\b", "", true, true, false,
         std::nullopt},
        {"a space is passed on", down, Qt::Key_Space, " ", "AB", true, false, false, std::nullopt},
        {"an underscore is passed on", down, Qt::Key_Underscore, "_", "AB", true, false, false, std::nullopt},
        {"an accented letter is passed on", down, Qt::Key_unknown, "é", "AB", true, false, false,
         std::nullopt},
        {"a key without text is passed on", down, Qt::Key_F5, "", "AB", true, false, false, std::nullopt},
        {"key-up never changes the text", QEvent::KeyRelease, Qt::Key_A, "a", "AB", true, false, false,
         std::nullopt},
        {"nothing while a dialog lies over it", down, Qt::Key_A, "a", "AB", false, false, false,
         std::nullopt},
        {"no Enter while a dialog lies over it", down, Qt::Key_Return, "\r", "AB", false, false, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What reaches the field: a key that means something while the field is active (the window listener
        // passes nothing else on).
        const PosKey key = posKeyOf(c.type, c.key, c.text, Qt::NoModifier);
        // Plays the part of the listener: the two rows with actief false never reach
        // kadobonFysiekeToets() and must equal a default outcome, which is not taken, does not
        // confirm and has no new text.
        const KadobonToetsUitkomst uitkomst = c.actief && key.action != PosKeyAction::none
                                                  ? kadobonFysiekeToets(key, c.before)
                                                  : KadobonToetsUitkomst{};
        EXPECT_EQ(uitkomst.verwerkt, c.verwerkt);
        EXPECT_EQ(uitkomst.bevestig, c.bevestig);
        EXPECT_EQ(uitkomst.nieuweTekst, c.after);
    }
}

// The field on a page, an item that records the keys that reach the rest of the screen, and a dialog that
// can lie over the page.
const QByteArray kKadobonScreen = R"(
import QtQuick
import QtQuick.Controls.Basic
import Venquil.Controls
Item {
    id: root
    property int bevestigd: 0
    property string doorgegeven: ""
    property string fout: ""
    property bool bezig: false
    property alias code: veld.text
    Item {
        id: rest
        objectName: "rest"
        focus: true
        Keys.onPressed: event => { root.doorgegeven += event.text; event.accepted = true }
    }
    KadobonCodeVeld {
        id: veld
        objectName: "veld"
        x: 24; y: 24
        width: parent.width - 48
        hint: "XXXX-XXXX-XXXX of scan de barcode"
        foutmelding: root.fout
        bezig: root.bezig
        onBevestig: root.bevestigd++
    }
    Popup {
        id: dialog
        objectName: "dialog"
        modal: true
        x: 100; y: 100; width: 200; height: 100
        function show() { open() }
    }
}
)";

// One long session on a single page: each block builds on the text and the counters that the block
// before it left behind, so moving a block changes the expected values after it.
TEST(KadobonCodeVeldScreen, PhysicalKeysAndAScannerFillTheFieldWhereverTheFocusIs) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(1280, 720));
    ASSERT_TRUE(harness.loadInline(kKadobonScreen)) << harness.errors().toStdString();
    QQuickItem* rootItem = harness.root();
    QQuickItem* rest = harness.find("rest");
    ASSERT_NE(rest, nullptr);
    // This item accepts the keys it gets and collects their text in doorgegeven. An empty
    // doorgegeven therefore shows that the field took a key before the focused item saw it.
    rest->forceActiveFocus();

    // The focus stays elsewhere; the keys still reach the field, in upper case at the end.
    for (const char c : QByteArray("abcd-12"))
        QTest::keyClick(&harness.view(), c);
    EXPECT_EQ(rootItem->property("code").toString(), "ABCD-12");
    // The caret follows the appended text: ABCD-12 has seven characters.
    EXPECT_EQ(harness.property("kadobon-code-veld", "cursorPosition").toInt(), 7);
    EXPECT_EQ(rootItem->property("doorgegeven").toString(), "");

    // A space, an underscore and an accented letter go on to the rest of the screen.
    QTest::keyClick(&harness.view(), Qt::Key_Space);
    QTest::keyClick(&harness.view(), '_');
    // Sent with an explicit text because Qt::Key_unknown says nothing about the letter; the field
    // has to judge the é by its text.
    QTest::sendKeyEvent(QTest::Click, &harness.view(), Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);
    EXPECT_EQ(rootItem->property("code").toString(), "ABCD-12");
    // All three arrive in the order they were typed, so a refused key is passed on and not
    // swallowed.
    EXPECT_EQ(rootItem->property("doorgegeven").toString(), " _é");

    // Backspace removes from the end wherever the caret stands, and on an empty field changes nothing.
    rootItem->setProperty("code", "AB");
    // With the caret at the start an ordinary backspace would find nothing to remove. Here the B
    // goes, which shows that physical keys work from the end.
    harness.find("kadobon-code-veld")->setProperty("cursorPosition", 0);
    QTest::keyClick(&harness.view(), Qt::Key_Backspace);
    EXPECT_EQ(rootItem->property("code").toString(), "A");
    // The first press removes the A, the second meets an empty field.
    QTest::keyClick(&harness.view(), Qt::Key_Backspace);
    QTest::keyClick(&harness.view(), Qt::Key_Backspace);
    EXPECT_EQ(rootItem->property("code").toString(), "");
    // Unchanged, so the backspace on the empty field was taken too and did not leak to the focused
    // item.
    EXPECT_EQ(rootItem->property("doorgegeven").toString(), " _é");

    // A scanner types the code and Enter: the field fills and confirms once.
    for (const char c : QByteArray("WXYZ-2345-abcd"))
        QTest::keyClick(&harness.view(), c);
    // The Enter that ends a scan is an ordinary key press. It raises the counter and leaves the
    // code in place.
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(rootItem->property("code").toString(), "WXYZ-2345-ABCD");
    EXPECT_EQ(rootItem->property("bevestigd").toInt(), 1);
    // The Enter of the numeric keypad has another key code and carries a modifier, yet it confirms
    // in the same way, so the count becomes two.
    QTest::keyClick(&harness.view(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(rootItem->property("bevestigd").toInt(), 2);

    // While a dialog lies over the page, the keys do not reach the field.
    QObject* dialog = harness.findObject("dialog");
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "open");
    // The popup has to be showing before the keys are sent, or they would still belong to the
    // page.
    ASSERT_TRUE(harness.waitFor([&] { return dialog->property("visible").toBool(); }));
    QTest::keyClick(&harness.view(), 'q');
    // Enter is tried as well as a letter: a confirmation behind an open dialog would act on a page
    // the user cannot reach.
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(rootItem->property("code").toString(), "WXYZ-2345-ABCD");
    EXPECT_EQ(rootItem->property("bevestigd").toInt(), 2);
    QMetaObject::invokeMethod(dialog, "close");
    ASSERT_TRUE(harness.waitFor([&] { return !dialog->property("visible").toBool(); }));
    // The same letter as before, now accepted: the block lasts as long as the dialog and the text
    // is still there to append to.
    QTest::keyClick(&harness.view(), 'q');
    EXPECT_EQ(rootItem->property("code").toString(), "WXYZ-2345-ABCDQ");

    // Hidden, the field takes no keys either.
    harness.find("veld")->setVisible(false);
    // Visibility is a condition of its own, for no dialog is open at this point.
    QTest::keyClick(&harness.view(), 'r');
    EXPECT_EQ(rootItem->property("code").toString(), "WXYZ-2345-ABCDQ");
}

// As in the gift-card dialogs: the field inside a dialog, with a confirmation that can open over it.
const QByteArray kKadobonInDialoog = R"(
import QtQuick
import QtQuick.Controls.Basic
import Venquil.Controls
Item {
    id: root
    property alias code: veld.text
    Popup {
        objectName: "saldo-dialoog"
        visible: true
        modal: true
        x: 20; y: 20; width: 760; height: 520
        KadobonCodeVeld { id: veld; width: parent.width }
    }
    Popup {
        objectName: "bevestiging"
        modal: true
        x: 200; y: 200; width: 200; height: 100
    }
}
)";

// A modal dialog over the field stops its keys, but the dialog that contains the field must not
// count as such. The first popup here is the field's own and the second one lies over it.
TEST(KadobonCodeVeldScreen, InsideItsOwnDialogTheFieldTakesKeysUntilAnotherDialogOpensOverIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(800, 600));
    ASSERT_TRUE(harness.loadInline(kKadobonInDialoog)) << harness.errors().toStdString();
    QObject* saldo = harness.findObject("saldo-dialoog");
    ASSERT_NE(saldo, nullptr);
    // Waits for opened and not just visible, as a popup is opened only when its enter transition
    // has finished.
    ASSERT_TRUE(harness.waitFor([&] { return saldo->property("opened").toBool(); }));
    QTest::keyClick(&harness.view(), 'x');
    EXPECT_EQ(harness.root()->property("code").toString(), "X");

    QObject* bevestiging = harness.findObject("bevestiging");
    QMetaObject::invokeMethod(bevestiging, "open");
    ASSERT_TRUE(harness.waitFor([&] { return bevestiging->property("visible").toBool(); }));
    QTest::keyClick(&harness.view(), 'y');
    // Still X: the y was not appended, although the field and its own dialog remain visible
    // underneath.
    EXPECT_EQ(harness.root()->property("code").toString(), "X");
}

// Unlike the physical keys, the keyboard below the field inserts at the caret and leaves lower
// case alone, so the expected text here is in mixed case.
TEST(KadobonCodeVeldScreen, TheOnscreenKeyboardBelowEditsTheCodeAndConfirms) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(768, 520));
    ASSERT_TRUE(harness.loadInline(kKadobonScreen)) << harness.errors().toStdString();
    QQuickItem* rootItem = harness.root();
    harness.saveScreenshot("kadobon-code-veld-leeg");

    // 768 wide and less high: not compact, keyboard 300 high, 12 below the field.
    QQuickItem* keyboard = harness.find("kadobon-toetsenbord");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_DOUBLE_EQ(keyboard->height(), 300);
    QQuickItem* field = harness.find("kadobon-code-veld");
    // Read-only for the text input itself, so typed characters cannot also enter by the normal
    // route and appear twice.
    EXPECT_TRUE(field->property("readOnly").toBool());
    EXPECT_TRUE(harness.isShown("kadobon-code-caret"));
    EXPECT_EQ(field->property("placeholderText").toString(), "XXXX-XXXX-XXXX of scan de barcode");

    for (const char* key : {"onscreen-key-shift", "onscreen-key-K", "onscreen-key-d", "onscreen-numpad-4",
                            "onscreen-key-left", "onscreen-key-b"})
        ASSERT_TRUE(harness.click(key)) << key;
    // Shift holds for one letter, giving K and then d. After the 4 the text is Kd4, left puts the
    // caret before the 4, and b lands there: Kdb4.
    EXPECT_EQ(rootItem->property("code").toString(), "Kdb4");
    ASSERT_TRUE(harness.click("onscreen-key-enter"));
    EXPECT_EQ(rootItem->property("bevestigd").toInt(), 1);

    // Both are root properties bound to the field, so the error and the busy sign can be set
    // without a real lookup.
    rootItem->setProperty("fout", "Kadobon niet gevonden.");
    rootItem->setProperty("bezig", true);
    // Lets the bindings and the layout catch up before the items are measured.
    harness.settle();
    EXPECT_TRUE(harness.isShown("kadobon-code-fout"));
    EXPECT_TRUE(harness.isShown("kadobon-code-bezig"));
    EXPECT_DOUBLE_EQ(harness.find("kadobon-code-bezig")->width(), 16);
    harness.saveScreenshot("kadobon-code-veld-fout-bezig");
}

// 600 by 900 is compact by its width alone, being under 700. The keyboard then gets 360 instead of
// 300, which checks that the QML passes its screen size to the model.
TEST(KadobonCodeVeldScreen, ACompactScreenGetsTheTallerKeyboard) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(600, 900));
    ASSERT_TRUE(harness.loadInline(kKadobonScreen)) << harness.errors().toStdString();
    EXPECT_DOUBLE_EQ(harness.find("kadobon-toetsenbord")->height(), 360);
    harness.saveScreenshot("kadobon-code-veld-compact");
}

} // namespace gift_card_code_field_test
