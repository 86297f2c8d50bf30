// The colour palette dialog: its 47 colours in order, the border of each swatch by the current colour and
// the WCAG luminance, and on screen the answers of a swatch, "Wissen", "Annuleren" and a tap beside it.

#include "app/backoffice/shared/venquil_color_palette.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace venquil_color_palette_test {

using namespace venquil;
using venquil::testing::QmlScreenHarness;
using venquil::testing::runToEnd;

// Checks fixed positions at the edges of both groups: index 29 is the last deep tone and index 30
// the first pale one. A colour inserted or moved would shift them.
TEST(VenquilColorPalette, FortySevenColoursDeepThenPale) {
    const auto& palette = venquilColorPalette();
    ASSERT_EQ(palette.size(), 47u);
    EXPECT_EQ(palette[0], 0xFF0D47A1u);
    EXPECT_EQ(palette[1], 0xFF1565C0u);
    EXPECT_EQ(palette[29], 0xFF263238u);
    EXPECT_EQ(palette[30], 0xFFE3F2FDu);
    EXPECT_EQ(palette[36], 0xFFFFFDE7u);
    EXPECT_EQ(palette[46], 0xFFECEFF1u);
    // The pale tones get the grey border, the deep tones the outline colour.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // No current colour is passed, so the border depends on the luminance of the swatch alone
        // and the width stays at 1.5.
        const VenquilSwatchBorder border = venquilSwatchBorder(palette[i], std::nullopt);
        EXPECT_EQ(border.width, 1.5);
        EXPECT_EQ(border.look, i < 30 ? VenquilSwatchBorder::Look::outline : VenquilSwatchBorder::Look::grey)
            << i;
    }
    EXPECT_DOUBLE_EQ(venquilRelativeLuminance(0xFFFFFFFF), 1.0);
    EXPECT_DOUBLE_EQ(venquilRelativeLuminance(0xFF000000), 0.0);
    // For a grey the three channels are equal, so the luminance is the linear value of one
    // channel: 128 / 255 ≈ 0.502, which the sRGB curve turns into about 0.2159. A plain average
    // would give 0.502.
    EXPECT_NEAR(venquilRelativeLuminance(0xFF808080), 0.2159, 1e-4);
}

TEST(VenquilColorPalette, OnlyTheCurrentColourHasTheThickBorder) {
    // This colour stands at index 1 of the palette, so that swatch must be the one with width 3
    // and the primary look.
    const QVariantList swatches = venquilColorPaletteSwatches(qint64(0xFF1565C0));
    ASSERT_EQ(swatches.size(), 47);
    for (int i = 0; i < swatches.size(); ++i) {
        const QVariantMap swatch = swatches[i].toMap();
        EXPECT_EQ(swatch.value(QStringLiteral("borderWidth")).toDouble(), i == 1 ? 3.0 : 1.5) << i;
        EXPECT_EQ(swatch.value(QStringLiteral("borderLook")).toString() == QStringLiteral("primary"), i == 1);
    }
    EXPECT_EQ(swatches[1].toMap().value(QStringLiteral("colour")).toString(), QStringLiteral("#FF1565C0"));
    // No current colour and a colour outside the palette are treated alike: no swatch is marked.
    for (const std::optional<qint64> current : {std::optional<qint64>(), std::optional<qint64>(0xFF123456)}) {
        for (const QVariant& swatch : venquilColorPaletteSwatches(current))
            EXPECT_EQ(swatch.toMap().value(QStringLiteral("borderWidth")).toDouble(), 1.5);
    }
    // Index 36 is 0xFFFFFDE7, which is 4294966759 and too large for a signed 32-bit number, hence
    // qint64. The answer -1 passes through as "clear the colour", while other indexes outside 0 to
    // 46 and an invalid variant mean no answer.
    EXPECT_EQ(venquilColorPaletteResult(36), std::optional<qint64>(4294966759));
    EXPECT_EQ(venquilColorPaletteResult(-1), std::optional<qint64>(-1));
    EXPECT_EQ(venquilColorPaletteResult(-2), std::nullopt);
    EXPECT_EQ(venquilColorPaletteResult(47), std::nullopt);
    EXPECT_EQ(venquilColorPaletteResult(QVariant()), std::nullopt);
}

// Runs the real dialog over an empty root item. Tests go through pick(), which opens the dialog,
// answers it and hands back the result.
class VenquilColorPaletteScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp and the test body is not run, so a build without a GUI
        // application reports these tests as skipped, not failed.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        ASSERT_TRUE(screen.loadInline("import QtQuick\nItem {}\n")) << screen.errors().toStdString();
    }

    // Opens the dialog, lets `act` answer it and returns the result.
    std::optional<qint64> pick(std::optional<qint64> current, const std::function<void()>& act,
                               const QString& screenshot = QString()) {
        // The call gives back a task that stays pending while the dialog is open. The test answers
        // the dialog first and collects the result afterwards.
        auto picking = showVenquilColorPalettePickerDialog(
            screen.root(), QStringLiteral("Kies een vaste kleur uit het palet voor tabs/chips op de kassa."),
            current, QStringLiteral("Tabkleur kassa"));
        EXPECT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("color-palette-swatch-46")); }));
        screen.settle();
        if (!screenshot.isEmpty())
            screen.saveScreenshot(screenshot);
        act();
        // A failed step leaves the dialog open: close it so the wait ends (the result then shows the fault).
        screen.settle();
        // After a normal answer the dialog is already gone and this click is passed over. It
        // matters when an ASSERT inside the callback failed, as that leaves the callback and not
        // pick().
        if (screen.isShown(QStringLiteral("color-palette-annuleren")))
            screen.click(QStringLiteral("color-palette-annuleren"));
        const auto outcome = runToEnd(std::move(picking));
        // Objects handed to deleteLater() are removed now, so a following pick() does not find the
        // old dialog's items under the same names.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return outcome.value();
    }

    QmlScreenHarness screen{QSize(1280, 720)};
};

TEST_F(VenquilColorPaletteScreen, AnswersOfSwatchClearCancelAndOutside) {
    // The current colour is index 1, so its swatch must show the thick border on screen. The
    // tapped swatch 36 then gives the same number as the index rule does.
    EXPECT_EQ(pick(
                  qint64(0xFF1565C0),
                  [&] {
                      EXPECT_EQ(
                          screen.property(QStringLiteral("color-palette-swatch-1"), "borderWidth").toDouble(),
                          3.0);
                      EXPECT_EQ(screen.property(QStringLiteral("color-palette-title"), "text").toString(),
                                QStringLiteral("Tabkleur kassa"));
                      ASSERT_TRUE(screen.click(QStringLiteral("color-palette-swatch-36")));
                  },
                  QStringLiteral("backoffice-color-palette")),
              std::optional<qint64>(4294966759));
    // Clearing is an answer of its own, -1. It must stay different from the empty result of
    // cancelling, which leaves the colour alone.
    EXPECT_EQ(pick(std::nullopt, [&] { ASSERT_TRUE(screen.click(QStringLiteral("color-palette-wissen"))); }),
              std::optional<qint64>(-1));
    EXPECT_EQ(pick(qint64(0xFF1565C0),
                   [&] { ASSERT_TRUE(screen.click(QStringLiteral("color-palette-annuleren"))); }),
              std::nullopt);
    // The point (5, 5) lies in the corner of the window, beside the dialog. A tap there counts as
    // cancelling, not as clearing.
    EXPECT_EQ(pick(qint64(0xFF1565C0),
                   [&] { QTest::mouseClick(&screen.view(), Qt::LeftButton, {}, QPoint(5, 5)); }),
              std::nullopt);
}

TEST_F(VenquilColorPaletteScreen, NarrowWindowKeepsTheDialogInside) {
    screen.view().resize(400, 720);
    screen.settle();
    // The result is not used: the checks happen inside the callback, while the dialog is open in
    // the narrow window.
    pick(std::nullopt, [&] {
        // 400 − 32 − 48 = 320 of content: the title spans it between the dialog's paddings of 24.
        QQuickItem* title = screen.find(QStringLiteral("color-palette-title"));
        // The title is tested for null first, and a missing title is reported as width -1 instead
        // of crashing the test.
        EXPECT_TRUE(title && title->width() == 320) << (title ? title->width() : -1);
        EXPECT_TRUE(screen.isShown(QStringLiteral("color-palette-wissen")));
        screen.saveScreenshot(QStringLiteral("backoffice-color-palette-narrow"));
        EXPECT_TRUE(screen.click(QStringLiteral("color-palette-annuleren")));
    });
}

} // namespace venquil_color_palette_test
