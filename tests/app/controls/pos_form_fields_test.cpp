/*
 * Checks the form fields in three layers: the conversion between cents and euro text, the field
 * model on its own, and a QML page whose fields open their dialogs. The text lives in a
 * PosTextController; the field follows it for display and writes dialog results back into it. The
 * model tests carry their state from one step to the next, so the order of the setters matters.
 * The screen tests follow a value from a tap or a key through the dialog to the page's change
 * handler, and are skipped where no GUI is available.
 */
#include "app/controls/input/pos_form_fields.h"
#include "app/controls/input/pos_form_text_controller.h"

#include "support/qml_screen_harness.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_form_fields_test {

using venquil::testing::QmlScreenHarness;

// Zero and negative cents both give empty text, so a field without an amount stays blank. Reading
// is not the exact mirror of this: a negative text keeps its sign, as -0,005 shows with its result
// of -1.
TEST(PosFormFields, EuroTextAndCents) {
    EXPECT_EQ(posCentsToEuroText(0), "");
    EXPECT_EQ(posCentsToEuroText(-250), "");
    // Amounts under one euro get a leading zero and two cent digits, so 5 becomes 0,05 and not
    // 0,5.
    EXPECT_EQ(posCentsToEuroText(5), "0,05");
    EXPECT_EQ(posCentsToEuroText(1250), "12,50");
    // No thousands separator is written. The reader below turns 1.234,56 into 0, so a separator
    // here would make the field's own text unreadable on the way back.
    EXPECT_EQ(posCentsToEuroText(123456), "1234,56");

    struct Case {
        const char* text;
        qint64 cents;
    };
    // A comma and a point both work as the decimal sign and spaces around the number are ignored,
    // but a text holding both signs gives 0, as blanks and letters do. 1e400 is too large for a
    // double and gives 0 as well. Half a cent rounds away from zero: 0,005 gives 1 and -0,005
    // gives -1. The 0.285 case guards the rounding itself: times 100 it is 28.499999999999996 in a
    // double, so simply multiplying and rounding would give 28 instead of 29.
    const Case cases[] = {
        {"12,50", 1250}, {"12.5", 1250}, {" 0,1 ", 10},  {"", 0},      {"   ", 0},    {"abc", 0},
        {"1.234,56", 0}, {"0,005", 1},   {"-0,005", -1}, {"1e400", 0}, {"0.285", 29}, {"2,675", 268},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(posEuroTextToCents(c.text), c.cents);
    }
}

TEST(PosFormFields, WhatTheFieldShowsAndWhenItReacts) {
    // Declared before the field, so it is destroyed after the field that points to it.
    PosTextController controller;
    PosFormFieldModel field;
    field.setController(&controller);
    // Attached after setController, so the count holds what setText causes and not the linking
    // itself.
    QSignalSpy changes(&field, &PosFormFieldModel::changed);
    controller.setText("1234");
    EXPECT_EQ(changes.count(), 1); // the field follows its controller

    field.setKind("int");
    field.setObscure(true);
    field.setSuffix("%");
    // One dot stands for each character, so 1234 gives four. The length of the value stays
    // visible, its digits do not.
    EXPECT_EQ(field.displayText(), "\u2022\u2022\u2022\u2022");
    // The model puts the space before the suffix; the caller passes only the bare sign.
    EXPECT_EQ(field.suffixText(), " %");
    EXPECT_EQ(field.icon(), "dialpad");
    EXPECT_TRUE(field.labelFloating());
    // A read-only number field keeps its text but loses everything that invites a tap: the dialpad
    // icon and the clear button, even though there is a value to clear.
    field.setReadOnly(true);
    EXPECT_FALSE(field.interactive());
    EXPECT_EQ(field.icon(), "");
    EXPECT_FALSE(field.showClear());

    // Only the kind changes here. Read-only, obscure and the suffix stay set from the number
    // field, which is what the next checks rely on.
    field.setKind("price");
    controller.setText("12,50");
    EXPECT_TRUE(field.interactive()); // read-only belongs to the number field
    EXPECT_EQ(field.prefixText(), "€ ");
    // Obscure is still on, yet the amount is readable: masking does not carry over to a price.
    EXPECT_EQ(field.displayText(), "12,50");
    field.setEnabled(false);
    EXPECT_EQ(field.icon(), "");

    // Read-only is still set here too, and the keyboard icon shows all the same, so the flag does
    // not count for a text field either.
    field.setKind("text");
    field.setEnabled(true);
    // With the text gone the label no longer floats, the opposite of the number field above, which
    // held 1234.
    controller.setText("");
    EXPECT_EQ(field.icon(), "keyboard");
    EXPECT_FALSE(field.labelFloating());
    EXPECT_EQ(field.prefixText(), "");
}

TEST(PosFormFields, DialogResultsGoIntoTheController) {
    PosTextController controller;
    controller.setText("Jansen");
    PosFormFieldModel field;
    field.setController(&controller);
    // Counts only what the field itself reports as an edit. The setText call above came before the
    // spy, so the count starts at zero.
    QSignalSpy edited(&field, &PosFormFieldModel::edited);

    // A cancelled or blank dialog leaves the value and says nothing.
    field.applyResult(QVariant());
    EXPECT_EQ(controller.text(), "Jansen");
    EXPECT_EQ(edited.count(), 0);
    field.applyResult(QString("de Vries"));
    EXPECT_EQ(controller.text(), "de Vries");
    // Must stop the test when it fails, because the next line indexes the first recorded signal.
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toString(), "de Vries");

    // The explicit clear empties it.
    field.clear();
    EXPECT_EQ(controller.text(), "");
    // The last signal is read because the list already holds the one for de Vries. If clear() sent
    // nothing, that older text would be found here and the check would fail.
    EXPECT_EQ(edited.last()[0].toString(), "");
    // With clearable off, clear() does nothing, so the x set on the controller survives it.
    field.setClearable(false);
    controller.setText("x");
    field.clear();
    EXPECT_EQ(controller.text(), "x");

    // A price confirmed as 0 (only with allowZero) becomes empty, not 0,00.
    field.setKind("price");
    // The price dialog's result is a number of cents, not a text, and the field formats it: 995
    // becomes 9,95.
    field.applyResult(QVariant::fromValue<qint64>(995));
    EXPECT_EQ(controller.text(), "9,95");
    // Clearable is still off at this point, so that switch stops clear() but not a confirmed
    // result that empties the field.
    field.applyResult(QVariant::fromValue<qint64>(0));
    EXPECT_EQ(controller.text(), "");
}

// The page behind both screen tests. Three fields report to the same lastChange and changeCount,
// so the count runs on across fields; the read-only and the disabled field have no handler. The
// dash in lastChange tells no change yet apart from a change to an empty text. The name field and
// the disabled field share one controller. Parts are found by the field's objectName plus an
// ending, such as pin-field-value or name-field-clear.
const QByteArray kFormPage = R"(
import QtQuick
import Venquil.Theme
import Venquil.Controls
Rectangle {
    id: root
    color: Theme.surface
    property string lastChange: "-"
    property int changeCount: 0
    PosTextController { id: nameText; text: "Jansen" }
    PosTextController { id: amountText; text: "1.234,56" }
    PosTextController { id: pinText; text: "1234" }
    PosTextController { id: percentText; text: "" }
    Column {
        x: 24; y: 24; width: 360; spacing: 16
        PosTextFormField {
            objectName: "name-field"; width: parent.width
            controller: nameText; label: "Achternaam"
            onChanged: text => { root.lastChange = text; root.changeCount += 1 }
        }
        PosPriceFormField {
            objectName: "amount-field"; width: parent.width
            controller: amountText; label: "Waarde per bon"; errorText: "Vul een bedrag in."
            onChanged: text => { root.lastChange = text; root.changeCount += 1 }
        }
        PosIntFormField {
            objectName: "pin-field"; width: parent.width
            controller: pinText; label: "Pincode"; obscure: true
            onChanged: text => { root.lastChange = text; root.changeCount += 1 }
        }
        PosIntFormField {
            objectName: "percent-field"; width: parent.width
            controller: percentText; label: "Korting"; suffix: "%"; readOnly: true
        }
        PosTextFormField {
            objectName: "disabled-field"; width: parent.width
            controller: nameText; label: "Bedrijf"; enabled: false
        }
    }
}
)";

TEST(PosFormFieldScreen, TapsOpenTheDialogsAndWriteBack) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(1280, 720));
    ASSERT_TRUE(harness.loadInline(kFormPage)) << harness.errors().toStdString();
    // Four dots for 1234 on the page; the dialog opened further down shows the digits themselves.
    EXPECT_EQ(harness.property("pin-field-value", "text").toString(), "\u2022\u2022\u2022\u2022");
    EXPECT_FALSE(harness.isShown("percent-field-icon-dialpad"));
    EXPECT_FALSE(harness.isShown("disabled-field-icon-keyboard"));
    EXPECT_TRUE(harness.isShown("name-field-icon-keyboard"));
    EXPECT_TRUE(harness.isShown("amount-field-error"));
    harness.saveScreenshot("form-fields");

    // A thousands point does not read as an amount: the dialog opens empty; 12,50 typed comes back.
    ASSERT_TRUE(harness.click("amount-field"));
    // 1.234,56 reads as 0 cents, so the display starts at zero and the digits tapped next build a
    // new amount.
    EXPECT_EQ(harness.property("price-input-display", "text").toString(), "€ 0,00");
    // Digits come in from the right as cents: 1, 12, 125 and 1250 stand for 0,01, 0,12, 1,25 and
    // 12,50. No comma is tapped.
    for (const char* key : {"1", "2", "5", "0"})
        ASSERT_TRUE(harness.click(QStringLiteral("price-input-%1").arg(key)));
    ASSERT_TRUE(harness.click("price-input-confirm"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("changeCount").toInt() == 1; }));
    EXPECT_EQ(harness.root()->property("lastChange").toString(), "12,50");
    // The value on the page includes the euro prefix, while the handler above received the bare
    // text.
    EXPECT_EQ(harness.property("amount-field-value", "text").toString(), "€ 12,50");

    // The PIN dialog shows the digits and takes twelve of them; the first digit replaces the shown value.
    ASSERT_TRUE(harness.waitFor([&] { return harness.find("price-input-dialog") == nullptr; }));
    ASSERT_TRUE(harness.click("pin-field"));
    EXPECT_EQ(harness.property("num-input-display", "text").toString(), "1234");
    // Fourteen taps, of which twelve count. Had the first 9 been added to 1234 instead of
    // replacing it, the result would be 1234 followed by eight nines.
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(harness.click("num-input-9"));
    ASSERT_TRUE(harness.click("num-input-confirm"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.root()->property("changeCount").toInt() == 2; }));
    EXPECT_EQ(harness.root()->property("lastChange").toString(), "999999999999");
    EXPECT_EQ(harness.property("pin-field-value", "text").toString(), QString(12, QChar(0x2022)));

    // A read-only or disabled field opens nothing.
    ASSERT_TRUE(harness.waitFor([&] { return harness.find("num-input-dialog") == nullptr; }));
    // The result of these clicks is left unchecked on purpose; what matters is that no dialog
    // exists afterwards.
    harness.click("percent-field");
    harness.click("disabled-field");
    EXPECT_EQ(harness.find("num-input-dialog"), nullptr);
    EXPECT_EQ(harness.find("text-input-dialog"), nullptr);

    // The text field: a blank text keeps the old value, the clear button empties it.
    ASSERT_TRUE(harness.click("name-field"));
    ASSERT_TRUE(harness.isShown("text-input-dialog"));
    EXPECT_EQ(harness.property("text-input-field", "text").toString(), "Jansen");
    harness.saveScreenshot("form-fields-text-dialog");
    ASSERT_TRUE(harness.click("text-input-cancel"));
    ASSERT_TRUE(harness.waitFor([&] { return harness.find("text-input-dialog") == nullptr; }));
    // Still 2, from the price and the PIN: a cancelled dialog does not call the change handler.
    EXPECT_EQ(harness.root()->property("changeCount").toInt(), 2);
    // The clear button acts on the field directly, without a dialog, so the count is read without
    // waiting.
    ASSERT_TRUE(harness.click("name-field-clear"));
    EXPECT_EQ(harness.root()->property("changeCount").toInt(), 3);
    EXPECT_EQ(harness.root()->property("lastChange").toString(), "");
    EXPECT_FALSE(harness.isShown("name-field-clear"));
    harness.saveScreenshot("form-fields-after");
}

// Every field's dialog takes the physical keyboard too: typed text at the caret, digits, Backspace, Enter
// to confirm and Escape to cancel.
TEST(PosFormFieldScreen, ThePhysicalKeyboardTypesIntoEveryFieldsDialog) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // A wide and a tall window run through the same steps. Each pass loads its own page, so the
    // texts and changeCount start afresh.
    for (const QSize size : {QSize(1280, 720), QSize(480, 900)}) {
        SCOPED_TRACE(size.width());
        QmlScreenHarness harness(size);
        ASSERT_TRUE(harness.loadInline(kFormPage)) << harness.errors().toStdString();
        QQuickView* window = &harness.view();
        // Waits until the dialog can no longer be found, so that the next click reaches the page
        // and not a dialog that is still closing.
        const auto closed = [&](const char* dialog) {
            return harness.waitFor([&] { return harness.find(QString::fromLatin1(dialog)) == nullptr; });
        };

        // Text: typed after the old value (the caret stands at its end), Backspace, Enter confirms.
        ASSERT_TRUE(harness.click("name-field"));
        ASSERT_TRUE(harness.isShown("text-input-dialog"));
        // Jansen plus this text ends in a z; Backspace and the s that follow turn it into Jansen
        // de Vries, which also shows that the caret stayed at the end.
        harness.typeKeys(" de Vriez");
        QTest::keyClick(window, Qt::Key_Backspace);
        QTest::keyClick(window, 's');
        EXPECT_EQ(harness.property("text-input-field", "text").toString(), "Jansen de Vries");
        harness.saveScreenshot(QStringLiteral("form-fields-text-keyboard-%1").arg(size.width()));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(closed("text-input-dialog"));
        EXPECT_EQ(harness.root()->property("lastChange").toString(), "Jansen de Vries");

        // Escape cancels: the value stays.
        ASSERT_TRUE(harness.click("name-field"));
        harness.typeKeys("xyz");
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(closed("text-input-dialog"));
        // The 1 is the confirmed name from the step before; xyz was typed but never written back.
        EXPECT_EQ(harness.root()->property("changeCount").toInt(), 1);
        EXPECT_EQ(harness.property("name-field-value", "text").toString(), "Jansen de Vries");

        // The red close key of the on-screen keyboard closes the dialog without a value, as Escape does.
        ASSERT_TRUE(harness.click("name-field"));
        harness.typeKeys("xyz");
        ASSERT_TRUE(harness.click("onscreen-key-close"));
        ASSERT_TRUE(closed("text-input-dialog"));
        EXPECT_EQ(harness.root()->property("changeCount").toInt(), 1);

        // Price: digits typed as cents; letters change nothing; Enter confirms.
        ASSERT_TRUE(harness.click("amount-field"));
        // The letter and the comma are both ignored, which leaves 1, 2, 5 and 0, or 1250 cents.
        harness.typeKeys("1a2,50");
        EXPECT_EQ(harness.property("price-input-display", "text").toString(), "€ 12,50");
        // Enter on the numeric keypad has its own key code, Key_Enter, next to the Key_Return used
        // for the other dialogs.
        QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(closed("price-input-dialog"));
        EXPECT_EQ(harness.property("amount-field-value", "text").toString(), "€ 12,50");

        // A number field holding a PIN: digits and Backspace, the field shows dots; Escape cancels.
        ASSERT_TRUE(harness.click("pin-field"));
        // Backspace has to come first. It turns 1234 into 123 and the digits are then added to
        // give 12356, whereas a digit tapped first replaces the whole shown value.
        QTest::keyClick(window, Qt::Key_Backspace);
        harness.typeKeys("56");
        EXPECT_EQ(harness.property("num-input-display", "text").toString(), "12356");
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(closed("num-input-dialog"));
        EXPECT_EQ(harness.root()->property("lastChange").toString(), "12356");
        EXPECT_EQ(harness.property("pin-field-value", "text").toString(), QString(5, QChar(0x2022)));
        ASSERT_TRUE(harness.click("pin-field"));
        harness.typeKeys("7");
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(closed("num-input-dialog"));
        EXPECT_EQ(harness.root()->property("lastChange").toString(), "12356");

        // Enter on an empty price does nothing: the confirm button is not enabled.
        ASSERT_TRUE(harness.click("amount-field-clear"));
        ASSERT_TRUE(harness.click("amount-field"));
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_TRUE(harness.isShown("price-input-dialog"));
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(closed("price-input-dialog"));
    }
}

} // namespace pos_form_fields_test
