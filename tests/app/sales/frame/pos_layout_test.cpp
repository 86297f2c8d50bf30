/*
 * Pins down how a window size becomes a layout mode, a UI mode, a bill column width and a set of
 * metrics. The tables put sizes on both sides of a limit, and the PosLayoutQml wrappers must agree
 * with the C++ functions. Layout mode looks at the logical size, while UI mode also multiplies the
 * width by the pixel ratio.
 */
#include "app/sales/frame/pos_layout.h"
#include "app/sales/frame/pos_layout_qml.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_layout_test {

TEST(PosLayout, ResolvesTheLayoutModeOfASize) {
    struct Case {
        double width;
        double height;
        PosLayoutMode mode;
    };
    // Landscape changes mode at 700 and 1100, and the limit itself belongs to the higher mode.
    // Once the height exceeds the width the step lies at 900 instead: 899 x 1200 is compact, 900 x
    // 1200 is portrait.
    const Case cases[] = {
        {699, 500, PosLayoutMode::compact},    {700, 500, PosLayoutMode::standard},
        {1099, 700, PosLayoutMode::standard},  {1100, 700, PosLayoutMode::wide},
        {899, 1200, PosLayoutMode::compact},   {900, 1200, PosLayoutMode::portrait},
        {1000, 1000, PosLayoutMode::standard}, // a square counts as landscape
        {390, 844, PosLayoutMode::compact},    {1920, 1080, PosLayoutMode::wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(PosLayoutResolver::resolve(c.width, c.height), c.mode);
        EXPECT_EQ(PosLayoutQml().resolve(c.width, c.height), valueName(c.mode));
    }
}

TEST(PosLayout, TheUiModeFollowsThePhysicalWidthOfALandscapeScreen) {
    struct Case {
        double width;
        double height;
        double ratio;
        PosUiMode mode;
    };
    // Portrait and a logical width under 700 are decided before the pixels count. So 699 at ratio
    // 4 is handheld despite its 2796 physical pixels, while 700 at the same ratio has 2800 and is
    // wide.
    const Case cases[] = {
        {1920, 1080, 1.0, PosUiMode::standard},
        {1920, 1080, 1.25, PosUiMode::large},   // 2400 physical
        {1920, 1080, 1.5, PosUiMode::wide},     // 2880 physical
        {1080, 1920, 3.0, PosUiMode::handheld}, // portrait, whatever its pixels
        {699, 400, 4.0, PosUiMode::handheld},
        {700, 400, 4.0, PosUiMode::wide},
        {1999, 1000, 1.0, PosUiMode::standard},
        {2000, 1000, 1.0, PosUiMode::large},
        {2600, 1000, 1.0, PosUiMode::wide},
        // A ratio the platform did not report counts as 1.
        {2000, 1000, 0.0, PosUiMode::large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " @ " << c.ratio);
        EXPECT_EQ(resolvePosUiMode(c.width, c.height, c.ratio), c.mode);
    }
    EXPECT_EQ(PosLayoutQml().uiMode(1920, 1080, 1.25), QStringLiteral("large"));

    EXPECT_DOUBLE_EQ(displayWidthPx(1280, 1.5), 1920);
    EXPECT_FALSE(isWideDisplay(1280, 1.5));
    EXPECT_TRUE(isWideDisplay(1280, 2.0));
    EXPECT_TRUE(isWideDisplay(2000, 1.0));
}

TEST(PosLayout, TheBillColumnFollowsTheUiModeAndTheScaleFactor) {
    // The scale is the logical width divided by 1366, held between 1 and 1.5: 1639.2 gives 1.2,
    // 2732 would give 2 but stops at 1.5, and 800 stays at 1.
    EXPECT_DOUBLE_EQ(posMaatSchaal(1366), 1.0);
    EXPECT_NEAR(posMaatSchaal(1639.2), 1.2, 1e-9);
    EXPECT_DOUBLE_EQ(posMaatSchaal(2732), 1.5);
    EXPECT_DOUBLE_EQ(posMaatSchaal(800), 1.0);

    // The base width of the mode is multiplied by the scale, as in 380 x 1.2 = 456 for large and
    // 400 x 1.5 = 600 for wide. Handheld keeps 320 even at scale 1.5.
    EXPECT_DOUBLE_EQ(posBillPanelWidth(PosUiMode::handheld, 1.5), 320);
    EXPECT_DOUBLE_EQ(posBillPanelWidth(PosUiMode::standard, 1.0), 350);
    EXPECT_DOUBLE_EQ(posBillPanelWidth(PosUiMode::large, 1.2), 456);
    EXPECT_DOUBLE_EQ(posBillPanelWidth(PosUiMode::wide, 1.5), 600);

    // 1600 wide at ratio 1 is the standard UI mode: 350 × 1600 / 1366.
    EXPECT_NEAR(posBillPanelWidthForScreen(1600, 900, 1.0), 409.96, 0.01);
    // A ratio below 1 keeps a broad window in standard mode: 2049 x 0.9 is 1844.1 physical pixels.
    // The scale still uses the logical width, 2049 / 1366 = 1.5, so the column is 350 x 1.5 = 525.
    EXPECT_EQ(resolvePosUiMode(2049, 1000, 0.9), PosUiMode::standard);
    EXPECT_DOUBLE_EQ(posBillPanelWidthForScreen(2049, 1000, 0.9), 525);
    EXPECT_DOUBLE_EQ(posBillPanelWidthForScreen(4000, 2000, 0.4), 525);
    EXPECT_DOUBLE_EQ(posBillPanelWidthForScreen(800, 1280, 1.0), 320);
    EXPECT_DOUBLE_EQ(PosLayoutQml().billPanelWidth(1600, 900, 1.0),
                     posBillPanelWidthForScreen(1600, 900, 1.0));
}

TEST(PosLayout, MetricsScaleTheirFirstElevenValues) {
    const PosUiMetrics normal = PosUiMetrics::normalPreset();
    // A factor this close to 1 returns the preset unchanged, so exact equality holds.
    EXPECT_EQ(normal.schaal(1.005), normal);
    EXPECT_EQ(normal.schaal(0.995), normal);

    // Values 1 to 11 scale, 12 to 15 stay.
    const PosUiMetrics scaled = normal.schaal(1.2);
    const std::pair<double, double> scaledAndExpected[] = {
        {scaled.panelPadding, 14.4},   {scaled.keypadKeyHeight, 86.4}, {scaled.methodButtonGap, 9.6},
        {scaled.cashButtonSpacing, 6}, {scaled.coinButtonSize, 56},    {scaled.noteButtonWidth, 98},
        {scaled.noteButtonHeight, 50},
    };
    for (const auto& [value, expected] : scaledAndExpected)
        EXPECT_DOUBLE_EQ(value, expected);

    const PosUiMetrics wide = PosUiMetrics::wideDisplayPreset();
    // Keep this in the order of the expected array below, because the two are compared by index.
    const double wideValues[] = {wide.panelPadding,       wide.cardPadding,     wide.headlineGap,
                                 wide.sectionGap,         wide.columnGap,       wide.smallGap,
                                 wide.keypadKeyHeight,    wide.auxSizeLarge,    wide.auxSizeSmall,
                                 wide.methodButtonHeight, wide.methodButtonGap, wide.cashButtonSpacing,
                                 wide.coinButtonSize,     wide.noteButtonWidth, wide.noteButtonHeight};
    const double expected[] = {14, 12, 10, 12, 12, 10, 86, 38, 24, 80, 10, 8, 70, 126, 60};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_DOUBLE_EQ(wideValues[i], expected[i]) << "value " << i + 1;

    // A screen picks the preset by its physical width and scales it by its logical width.
    EXPECT_EQ(PosUiMetrics::forScreen(1280, 2.0), wide);
    EXPECT_EQ(PosUiMetrics::forScreen(1280, 1.0), normal);
    // 2732 physical pixels pick the wide preset, whose key height of 86 grows by the capped scale:
    // 86 x 1.5 = 129.
    EXPECT_DOUBLE_EQ(PosUiMetrics::forScreen(2732, 1.0).keypadKeyHeight, 129);
    const QVariantMap byName = PosLayoutQml().uiMetrics(1280, 2.0);
    EXPECT_EQ(byName.size(), 15);
    EXPECT_EQ(byName.value(QStringLiteral("noteButtonWidth")).toDouble(), 126);
}

} // namespace pos_layout_test
