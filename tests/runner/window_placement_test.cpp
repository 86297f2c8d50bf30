/*
 * Checks how a window finds its monitor, using plain lists of screen rectangles so that no real
 * display is needed. One function picks a point on a monitor for the customer display, another
 * turns a point, a size and a windowed flag into a screen index and a geometry, and a third
 * settles which monitor is nearest to a point. The first test chains two of them by hand: the
 * point the search yields, (1930, 10), goes into the placement.
 */
#include "runner/window_placement.h"

#include <gtest/gtest.h>

namespace window_placement_test {

using namespace venquil::runner;

namespace {

// The rectangles touch but do not overlap: x 1920 is the first column of secondRight and y 1080
// the first row of thirdBelow.
const ScreenInfo primaryHd{QRect(0, 0, 1920, 1080), true, 1.0};
const ScreenInfo secondRight{QRect(1920, 0, 1024, 768), false, 1.0};
const ScreenInfo thirdBelow{QRect(0, 1080, 1280, 1024), false, 1.0};

} // namespace

TEST(WindowPlacement, CustomerDisplayGoesOnTheFirstNonPrimaryMonitorInListOrder) {
    EXPECT_EQ(findDisplayMonitorOrigin({primaryHd}), std::nullopt);
    EXPECT_EQ(findDisplayMonitorOrigin({}), std::nullopt);
    // The point is the chosen monitor's top-left corner plus 10 on both axes: 1920 + 10 and 0 +
    // 10.
    EXPECT_EQ(findDisplayMonitorOrigin({primaryHd, secondRight, thirdBelow}), QPoint(1930, 10));
    EXPECT_EQ(findDisplayMonitorOrigin({thirdBelow, primaryHd, secondRight}), QPoint(10, 1090));

    const QList<ScreenInfo> screens{primaryHd, secondRight};
    const WindowPlacement display = placeWindow(screens, QPoint(1930, 10), QSize(1280, 720), false);
    EXPECT_EQ(display.screenIndex, 1);
    EXPECT_TRUE(display.fullMonitor);
    EXPECT_EQ(display.geometry, secondRight.geometry);
}

TEST(WindowPlacement, FullMonitorCoversTheMonitorAtTheOrigin) {
    const QList<ScreenInfo> screens{secondRight, primaryHd};
    const WindowPlacement main = placeWindow(screens, QPoint(10, 10), QSize(1280, 720), false);
    EXPECT_EQ(main.screenIndex, 1);
    EXPECT_TRUE(main.fullMonitor);
    EXPECT_EQ(main.geometry, primaryHd.geometry);
}

TEST(WindowPlacement, WindowedScalesOriginAndSizeByTheMonitorsDpiTruncated) {
    // The 1.25 row tells truncation from rounding: 10 becomes 12.5 and then 12, and 723 becomes
    // 903.75 and then 903, not 904.
    const struct {
        qreal scale;
        QSize size;
        QRect expected;
    } cases[] = {
        {1.0, {1280, 720}, {10, 10, 1280, 720}},
        {1.5, {1280, 720}, {15, 15, 1920, 1080}},
        {1.25, {1001, 723}, {12, 12, 1251, 903}},
    };
    for (const auto& c : cases) {
        const ScreenInfo screen{QRect(0, 0, 3840, 2160), true, c.scale};
        const WindowPlacement placement = placeWindow({screen}, QPoint(10, 10), c.size, true);
        EXPECT_EQ(placement.geometry, c.expected) << c.scale;
        EXPECT_FALSE(placement.fullMonitor);
        EXPECT_EQ(placement.screenIndex, 0);
    }
}

TEST(WindowPlacement, AnOriginOutsideEveryMonitorTakesTheNearest) {
    const QList<ScreenInfo> screens{primaryHd, secondRight, thirdBelow};
    EXPECT_EQ(screenNearestTo(screens, QPoint(5000, 300)), 1);
    EXPECT_EQ(screenNearestTo(screens, QPoint(-100, -100)), 0);
    EXPECT_EQ(screenNearestTo(screens, QPoint(600, 3000)), 2);
    // The last pixel inside primaryHd; one column further would belong to secondRight.
    EXPECT_EQ(screenNearestTo(screens, QPoint(1919, 1079)), 0);
    EXPECT_EQ(screenNearestTo({}, QPoint(10, 10)), -1);
}

} // namespace window_placement_test
