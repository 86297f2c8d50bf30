// The first-PIN dialog's steps, limits and keys, with a save callback that answers like the first-start
// caller does.

#include "app/controls/login/eerste_pincode_dialog.h"

#include "app/controls/input/pos_hardware_keys.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace eerste_pincode_dialog_test {

// Drives the dialog's model without its QML. open() starts a round, type() and verder() play the
// user, and the test ends by waiting on the task for the dialog's bool result. The save callback
// reaches saved and answer through the fixture, which outlives the round.
class EerstePincodeDialoogTest : public ::testing::Test {
protected:
    // A QCoro task starts running at once, so the dialog is already open when this returns and its
    // texts can be read directly. Keep the returned task: its result is true after a stored PIN
    // and false after later().
    QCoro::Task<bool> open() {
        return dialoog.toon(QStringLiteral("Manager"),
                            [this](QString pinArgument) -> QCoro::Task<std::optional<QString>> {
                                // Records the PIN before answering, so refused attempts end up in
                                // saved too. The answer is read when the save runs, so set it
                                // before the second verder().
                                const QString pin = pinArgument;
                                saved.append(pin);
                                co_return answer;
                            });
    }
    void type(const char* digits) {
        for (const char* d = digits; *d; ++d)
            dialoog.key(QString(QLatin1Char(*d)));
    }

    EerstePincodeDialoogModel dialoog;
    QStringList saved;
    // No value means the PIN was stored. A text refuses it and becomes the dialog's error; an
    // empty QString also refuses, and the dialog then shows its own general text.
    std::optional<QString> answer;
};

TEST_F(EerstePincodeDialoogTest, TextsOfBothSteps) {
    auto shown = open();
    EXPECT_EQ(dialoog.titel(), QStringLiteral("Kies een pincode voor Manager"));
    EXPECT_EQ(dialoog.instructie(),
              QStringLiteral("Hiermee open je straks het beheer op de kassa. Kies 4 tot 8 cijfers."));
    EXPECT_EQ(dialoog.plaatshouder(), QStringLiteral("Nieuwe pincode"));
    EXPECT_EQ(dialoog.verderTekst(), QStringLiteral("Volgende"));
    EXPECT_EQ(dialoog.noot(),
              QStringLiteral("Zonder pincode kan iedereen als Manager inloggen. Later wijzigen "
                             "kan bij Gebruikers of in de portal."));
    // Four digits is the shortest length that lets verder() move on to the repeat step.
    type("1234");
    dialoog.verder();
    EXPECT_EQ(dialoog.titel(), QStringLiteral("Herhaal de pincode"));
    EXPECT_EQ(dialoog.instructie(), QStringLiteral("Voer dezelfde pincode nog een keer in."));
    EXPECT_EQ(dialoog.plaatshouder(), QStringLiteral("Herhaal pincode"));
    EXPECT_EQ(dialoog.verderTekst(), QStringLiteral("Opslaan"));
    EXPECT_TRUE(dialoog.leeg());
    dialoog.later();
    EXPECT_FALSE(QCoro::waitFor(std::move(shown)));
    EXPECT_TRUE(saved.isEmpty()); // "Later" stores nothing
}

TEST_F(EerstePincodeDialoogTest, FourToEightDigitsFromKeypadOrKeyboard) {
    auto shown = open();
    // The physical keys as the dialog's QML wires them: keypad keys to key(), Enter to verder() while the
    // step button is enabled; Escape is not the dialog's.
    PosKeypadKeys keys;
    keys.setEscapeCancels(false);
    QObject::connect(&keys, &PosKeypadKeys::keypadKey, &dialoog, &EerstePincodeDialoogModel::key);
    QObject::connect(&keys, &PosKeypadKeys::enter, &dialoog, &EerstePincodeDialoogModel::verder);
    // Enter is enabled or disabled just before each key, because no binding keeps the two objects
    // in step here. The result tells whether the key was taken, not whether it changed anything.
    const auto press = [&](int key, const QString& text) {
        keys.setEnterEnabled(dialoog.verderMag());
        return keys.take(posKeyOf(QEvent::KeyPress, key, text, Qt::NoModifier));
    };
    type("123");
    EXPECT_FALSE(dialoog.verderMag());
    EXPECT_TRUE(press(Qt::Key_Return, QStringLiteral("\r"))); // handled, does nothing
    EXPECT_FALSE(dialoog.tweedeStap());
    EXPECT_TRUE(press(Qt::Key_4, QStringLiteral("4")));
    EXPECT_TRUE(dialoog.verderMag());
    type("5678");
    EXPECT_TRUE(press(Qt::Key_9, QStringLiteral("9"))); // a ninth digit is ignored
    dialoog.key(QStringLiteral("9"));
    // 123, 4 and 5678 make eight digits; the two nines after them, one from the keyboard and one
    // from the keypad, add no dot.
    EXPECT_EQ(dialoog.stippen().size(), 8);
    // Letters and other keys are not the dialog's; they reach the screen around it.
    EXPECT_FALSE(press(Qt::Key_A, QStringLiteral("a")));
    EXPECT_FALSE(press(Qt::Key_Escape, QString()));
    EXPECT_FALSE(press(Qt::Key_Minus, QStringLiteral("-")));
    EXPECT_TRUE(press(Qt::Key_Backspace, QString()));
    EXPECT_EQ(dialoog.stippen().size(), 7);
    dialoog.key(QStringLiteral("CLEAR"));
    dialoog.key(QStringLiteral("BACKSPACE")); // nothing to remove
    EXPECT_TRUE(dialoog.leeg());
    type("2468");
    EXPECT_TRUE(press(Qt::Key_Enter, QStringLiteral("\r")));
    EXPECT_TRUE(dialoog.tweedeStap());
    type("2468");
    press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(QCoro::waitFor(std::move(shown)));
    // One entry: the first step does not call the callback, and the equal repetition calls it
    // once.
    EXPECT_EQ(saved, QStringList({QStringLiteral("2468")}));
}

TEST_F(EerstePincodeDialoogTest, MismatchAndRefusedSaveStartAgain) {
    auto shown = open();
    type("1234");
    dialoog.verder();
    type("4321");
    dialoog.verder();
    EXPECT_EQ(dialoog.error(), QStringLiteral("De pincodes zijn niet gelijk. Kies er opnieuw een."));
    EXPECT_FALSE(dialoog.tweedeStap());
    EXPECT_EQ(dialoog.titel(), QStringLiteral("Kies een pincode voor Manager"));
    EXPECT_TRUE(dialoog.leeg());
    // This digit also counts as input: with the 555 typed below it makes 5555, which the
    // repetition has to match.
    dialoog.key(QStringLiteral("5")); // a digit clears the error
    EXPECT_EQ(dialoog.error(), QString());

    answer = QStringLiteral("Deze pincode is al in gebruik. Kies een andere.");
    type("555");
    dialoog.verder();
    type("5555");
    dialoog.verder();
    // The save is a coroutine, so its error may be read only once saving() has dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoog.saving(); }, 2000));
    EXPECT_EQ(dialoog.error(), QStringLiteral("Deze pincode is al in gebruik. Kies een andere."));
    EXPECT_FALSE(dialoog.tweedeStap());
    EXPECT_TRUE(dialoog.isOpen());

    // Not the same as answer.reset(): the optional holds a value here, so the save counts as
    // failed.
    answer = QString(); // a failure without text
    type("6666");
    dialoog.verder();
    type("6666");
    dialoog.verder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoog.saving(); }, 2000));
    EXPECT_EQ(dialoog.error(), QStringLiteral("Opslaan mislukt."));

    answer.reset();
    type("7777");
    dialoog.verder();
    type("7777");
    dialoog.verder();
    EXPECT_TRUE(QCoro::waitFor(std::move(shown)));
    EXPECT_FALSE(dialoog.isOpen());
    // 5555, 6666 and 7777. The unequal pair 1234 and 4321 was turned down before the callback.
    EXPECT_EQ(saved.size(), 3);
}

} // namespace eerste_pincode_dialog_test
