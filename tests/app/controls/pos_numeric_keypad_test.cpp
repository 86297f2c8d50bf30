/*
 * Checks the numeric keypad from plain measures up to a keypad rendered from QML. The first tests
 * pin the fitting arithmetic, the screen scale and the key order with literal figures. The model
 * test then feeds the same inputs through setters and reads back the key maps. The screen test
 * taps the keys and compares the laid-out items with what fitMaxHeight returns, so its geometry
 * checks lean on the figures pinned earlier.
 */
#include "app/controls/input/pos_numeric_keypad.h"

#include "support/qml_screen_harness.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using namespace venquil;

namespace pos_numeric_keypad_test {

using venquil::testing::QmlScreenHarness;

// Infinity compares greater than any finite needed height, so the scaled measures always fit and
// no shrinking takes place.
constexpr double kUnboundedHeight = std::numeric_limits<double>::infinity();

// The expected measures are listed as key height, gap, corner radius, digit font and label font,
// so a reordering of the config's fields would silently shift the figures in the table.
struct FitCase {
    const char* what;
    PosKeypadSize size;
    double maxHeight;
    double scale;
    PosNumericKeypadConfig expected;
};

// Fitting tries the scaled measures first, then the unscaled base, and shrinks the base only when
// that is too tall as well. Compact at 1.5 needs 327 px: it fits in 400, but in 300 it drops back
// to the base 218.
TEST(PosNumericKeypadConfig, FitsTheGivenHeightAndScale) {
    // Regular needs four keys and three gaps, 4 × 62 + 3 × 8 = 272 px, so a height of 250 shrinks
    // its measures by this ratio.
    const double f = 250.0 / 272.0;
    const FitCase cases[] = {
        {"compact in 262 px keeps its base", PosKeypadSize::compact, 262, 1.0, {50, 6, 7, 16, 12}},
        {"regular in 250 px shrinks by 250/272",
         PosKeypadSize::regular,
         250,
         1.0,
         {62 * f, 8 * f, 8 * f, 24 * f, 15 * f}},
        {"compact at scale 1.5 in 400 px is scaled", PosKeypadSize::compact, 400, 1.5, {75, 9, 10.5, 24, 18}},
        {"compact at scale 1.5 in 300 px falls back to base",
         PosKeypadSize::compact,
         300,
         1.5,
         {50, 6, 7, 16, 12}},
        {"unbounded uses the scaled measures",
         PosKeypadSize::large,
         kUnboundedHeight,
         1.2,
         {78 * 1.2, 10 * 1.2, 8 * 1.2, 30 * 1.2, 18 * 1.2}},
        {"a scale within 0.01 of 1 changes nothing",
         PosKeypadSize::regular,
         kUnboundedHeight,
         1.005,
         {62, 8, 8, 24, 15}},
        {"not laid out yet: unscaled, not shrunk", PosKeypadSize::regular, 0, 1.5, {62, 8, 8, 24, 15}},
        {"NaN height: unscaled, not shrunk", PosKeypadSize::large, std::nan(""), 1.0, {78, 10, 8, 30, 18}},
        {"a tiny height stops at 45 % and the font floors",
         PosKeypadSize::large,
         20,
         1.0,
         {78 * 0.45, 10 * 0.45, 5, 13.5, 10}},
    };
    for (const FitCase& c : cases) {
        // Puts the case's description in the failure output, since the checks below are shared by
        // the whole table.
        SCOPED_TRACE(c.what);
        const PosNumericKeypadConfig got = PosNumericKeypadConfig::fitMaxHeight(c.size, c.maxHeight, c.scale);
        EXPECT_NEAR(got.keyHeight, c.expected.keyHeight, 1e-9);
        EXPECT_NEAR(got.gap, c.expected.gap, 1e-9);
        EXPECT_NEAR(got.cornerRadius, c.expected.cornerRadius, 1e-9);
        EXPECT_NEAR(got.digitFontSize, c.expected.digitFontSize, 1e-9);
        EXPECT_NEAR(got.labelFontSize, c.expected.labelFontSize, 1e-9);
    }
    // The figures an operator would measure on the 1366-wide screen.
    const PosNumericKeypadConfig regular =
        PosNumericKeypadConfig::fitMaxHeight(PosKeypadSize::regular, 250, 1.0);
    // 62 × 250 / 272 is 56.985, hence the wider tolerance here than for the other rounded figures.
    EXPECT_NEAR(regular.keyHeight, 57.0, 0.02);
    EXPECT_NEAR(regular.gap, 7.35, 0.01);
    EXPECT_NEAR(regular.digitFontSize, 22.06, 0.01);
    EXPECT_NEAR(regular.labelFontSize, 13.79, 0.01);
    EXPECT_DOUBLE_EQ(PosNumericKeypadConfig::base(PosKeypadSize::compact).neededHeight(), 218);
    EXPECT_DOUBLE_EQ(PosNumericKeypadConfig::base(PosKeypadSize::compact).schaal(1.5).neededHeight(), 327);
    // The compact keypad's small corner is clamped up to 5, a shrunk font never below its floor.
    const PosNumericKeypadConfig tinyCompact =
        PosNumericKeypadConfig::fitMaxHeight(PosKeypadSize::compact, 10, 1.0);
    // At the 45 % limit the compact corner would be 3.15 and its fonts 7.2 and 5.4, so these three
    // values come from the floors and not from the ratio.
    EXPECT_DOUBLE_EQ(tinyCompact.cornerRadius, 5);
    EXPECT_DOUBLE_EQ(tinyCompact.digitFontSize, 13);
    EXPECT_DOUBLE_EQ(tinyCompact.labelFontSize, 10);
}

// The scale is the screen width divided by 1366, held between 1 and 1.5: 1707.5 gives 1.25, while
// 3840 would give 2.81 and is capped.
TEST(PosNumericKeypadConfig, ScaleFactorAndLabelFont) {
    EXPECT_DOUBLE_EQ(posMaatSchaal(1280), 1.0);
    EXPECT_DOUBLE_EQ(posMaatSchaal(1366), 1.0);
    EXPECT_NEAR(posMaatSchaal(1707.5), 1.25, 1e-12);
    EXPECT_DOUBLE_EQ(posMaatSchaal(2049), 1.5);
    EXPECT_DOUBLE_EQ(posMaatSchaal(3840), 1.5);

    const PosNumericKeypadConfig config = PosNumericKeypadConfig::base(PosKeypadSize::regular);
    EXPECT_DOUBLE_EQ(config.fontSizeFor("CLEAR"), 15);
    EXPECT_DOUBLE_EQ(config.fontSizeFor("clear"), 15);
    EXPECT_DOUBLE_EQ(config.fontSizeFor("Backspace"), 15);
    // Only the words CLEAR and BACKSPACE, in whatever case, get the smaller label font. A short
    // label such as this one keeps the digit font.
    EXPECT_DOUBLE_EQ(config.fontSizeFor("Wis"), 24);
    EXPECT_DOUBLE_EQ(config.fontSizeFor("\u232B"), 24);
    EXPECT_DOUBLE_EQ(config.fontSizeFor("7"), 24);
}

// Flattens the rows left to right and top to bottom, so a whole layout can be compared as one
// string. It collects the reported values, not the labels, which is why a clear key labelled "Wis"
// appears as CLEAR.
QStringList valuesOf(const std::array<std::array<PosNumericKey, 3>, 4>& rows) {
    QStringList values;
    for (const auto& row : rows)
        for (const PosNumericKey& key : row)
            values << key.value;
    return values;
}

TEST(PosNumericKeypadLayout, BothDigitOrdersAndTheThirdKey) {
    const auto calculator = posNumericKeypadRows({.clearLabel = "Wis"});
    EXPECT_EQ(valuesOf(calculator).join(' '), "7 8 9 4 5 6 1 2 3 CLEAR 0 BACKSPACE");
    // The fields are the label shown, the value reported, the suffix of the object name and the
    // kind. A translated label must leave the value and the suffix unchanged.
    EXPECT_EQ(calculator[3][0], (PosNumericKey{"Wis", "CLEAR", "clear", PosNumericKeyKind::clear}));
    EXPECT_EQ(calculator[3][2],
              (PosNumericKey{"\u232B", "BACKSPACE", "backspace", PosNumericKeyKind::neutral}));

    const auto telephone = posNumericKeypadRows({.clearLabel = "Wis", .telephoneOrder = true});
    EXPECT_EQ(valuesOf(telephone).join(' '), "1 2 3 4 5 6 7 8 9 CLEAR 0 BACKSPACE");

    const auto multiply = posNumericKeypadRows({.clearLabel = "CLEAR", .showMultiplyKey = true});
    EXPECT_EQ(multiply[3][2], (PosNumericKey{"X", "X", "X", PosNumericKeyKind::multiply}));
    EXPECT_FALSE(valuesOf(multiply).contains("BACKSPACE"));
    // The neutral option changes the kind of the multiply key and has no effect on which key takes
    // the third place.
    const auto neutral =
        posNumericKeypadRows({.clearLabel = "CLEAR", .showMultiplyKey = true, .neutralMultiplyKey = true});
    EXPECT_EQ(neutral[3][2].kind, PosNumericKeyKind::neutral);
}

TEST(PosNumericKeypadModel, KeysCarryTheirIdentifiersFontsAndColourRoles) {
    PosNumericKeypadModel model;
    model.setKeyPrefix("num-input");
    model.setClearLabel("CLEAR");
    // No size is set before the rows are read, so the expected 24 × 250 / 272 font also pins
    // regular as the default.
    model.setMaxHeight(250);
    model.setScreenWidth(1366);
    const QVariantList rows = model.rows();
    // Stops the test here on a wrong row count, because the lookups below index up to row 3.
    ASSERT_EQ(rows.size(), 4);
    const QVariantMap seven = rows[0].toList()[0].toMap();
    EXPECT_EQ(seven["objectName"].toString(), "num-input-7");
    EXPECT_EQ(seven["bold"].toBool(), false);
    EXPECT_EQ(seven["fill"].toString(), "surfaceContainerHigh");
    EXPECT_NEAR(seven["fontSize"].toDouble(), 24 * 250.0 / 272.0, 1e-9);
    const QVariantMap clear = rows[3].toList()[0].toMap();
    EXPECT_EQ(clear["objectName"].toString(), "num-input-clear");
    EXPECT_EQ(clear["fill"].toString(), "dangerContainer");
    EXPECT_EQ(clear["border"].toString(), "danger");
    EXPECT_EQ(clear["text"].toString(), "onDangerContainer");
    EXPECT_TRUE(clear["bold"].toBool());
    // Holds because the label is the word CLEAR, which takes the label font; both fonts are shrunk
    // by the same ratio.
    EXPECT_LT(clear["fontSize"].toDouble(), seven["fontSize"].toDouble());
    EXPECT_EQ(rows[3].toList()[2].toMap()["objectName"].toString(), "num-input-backspace");

    // A wider screen scales the keys once they fit; the natural height ignores the given height.
    QSignalSpy changes(&model, &PosNumericKeypadModel::settingsChanged);
    model.setSize("compact");
    model.setScreenWidth(2049);
    model.setMaxHeight(400);
    // Each of the three setters changes a value and must announce it; a lower bound leaves room
    // for extra signals.
    EXPECT_GE(changes.count(), 3);
    EXPECT_DOUBLE_EQ(model.keyHeight(), 75);
    EXPECT_DOUBLE_EQ(model.naturalHeight(), 327);
    // The least it shrinks to: 45 % of its unscaled height, whatever height it is given.
    const double least = model.minimumHeight();
    // Compact stops shrinking at 0.45 × 218 = 98.1 px, so in 50 px the keypad needs more height
    // than it was given.
    model.setMaxHeight(50);
    EXPECT_DOUBLE_EQ(model.minimumHeight(), least);
    EXPECT_DOUBLE_EQ(model.neededHeight(), least);
    model.setMaxHeight(400);
    EXPECT_DOUBLE_EQ(model.clearIconSize(), 22);
    EXPECT_DOUBLE_EQ(model.clearIconSpacing(), 8);
}

// The keypad on screen at each size, a tap on every key reported once; screenshots for review.
TEST(PosNumericKeypadScreen, ReportsEveryKeyAndFitsItsHeight) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    struct ScreenCase {
        const char* size;
        int height;
        const char* clearLabel;
        bool icon;
        bool multiply;
    };
    const ScreenCase cases[] = {
        {"compact", 262, "Wis", false, false},
        {"regular", 290, "Wis", false, false},
        {"large", 342, "CLEAR", true, true},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.size);
        // A fresh harness per case starts with an empty list of presses. The window leaves a 20 px
        // margin around the 380 px wide keypad.
        QmlScreenHarness harness(QSize(420, c.height + 40));
        // The size and label are pasted between QML quotes without escaping, so the table's
        // strings must not contain quotes or backslashes. The handler appends each value, so a tap
        // reported twice would lengthen the list.
        const QByteArray source = QByteArray(R"(
import QtQuick
import Venquil.Theme
import Venquil.Controls
Rectangle {
    id: root
    color: Theme.surface
    property var pressed: []
    PosNumericKeypad {
        objectName: "keypad"
        x: 20; y: 20; width: 380; height: )") +
                                  QByteArray::number(c.height) +
                                  R"(
        size: ")" + c.size + R"("
        clearLabel: ")" + c.clearLabel +
                                  R"("
        keyPrefix: "test-key"
        clearWithIcon: )" + (c.icon ? "true" : "false") +
                                  R"(
        showMultiplyKey: )" + (c.multiply ? "true" : "false") +
                                  R"(
        onKeyPressed: (value) => root.pressed = root.pressed.concat([value])
    }
})";
        ASSERT_TRUE(harness.loadInline(source)) << harness.errors().toStdString();
        // These are object name suffixes in layout order: lower case for clear and backspace,
        // unlike the values those keys report.
        const QStringList keys = {"7", "8", "9", "4",     "5", "6",
                                  "1", "2", "3", "clear", "0", c.multiply ? "X" : "backspace"};
        for (const QString& key : keys)
            ASSERT_TRUE(harness.click("test-key-" + key)) << key.toStdString();
        // The first nine digits have the same suffix and value, so they are reused as they are;
        // the bottom row is spelled out with its reported values.
        QStringList expected = keys.mid(0, 9);
        expected << "CLEAR"
                 << "0" << (c.multiply ? "X" : "BACKSPACE");
        EXPECT_EQ(harness.root()->property("pressed").toStringList(), expected);

        // The keys fill the width in three columns and the rows take only the height they need.
        const PosNumericKeypadConfig config =
            PosNumericKeypadConfig::fitMaxHeight(posKeypadSizeFromName(c.size), c.height, 1.0);
        QQuickItem* seven = harness.find("test-key-7");
        QQuickItem* nine = harness.find("test-key-9");
        QQuickItem* zero = harness.find("test-key-0");
        // Guards the dereferences below, as a lookup by object name can come back empty.
        ASSERT_TRUE(seven && nine && zero);
        EXPECT_NEAR(seven->height(), config.keyHeight, 1e-6);
        // The keypad starts at x = 20 and is 380 wide, so the right edge of the third column must
        // land on 400.
        EXPECT_NEAR(nine->mapToScene({nine->width(), 0}).x(), 400, 1e-6);
        // Subtracting the keypad's y offset of 20 turns the bottom of the last row into the height
        // used, for instance 218 of the 262 px given to compact.
        EXPECT_NEAR(zero->mapToScene({0, zero->height()}).y() - 20, config.neededHeight(), 1e-6);
        // The large case is the tight one, with 4 × 78 + 3 × 10 = 342 px needed and exactly 342
        // given.
        EXPECT_LE(config.neededHeight(), c.height);
        harness.saveScreenshot(QStringLiteral("keypad-%1").arg(c.size));
    }
}

} // namespace pos_numeric_keypad_test
