/*
 * Works out, from a list of screens passed in, which monitor a window belongs on and which
 * rectangle it gets. placeWindow picks the monitor through screenNearestTo, then either scales the
 * asked rectangle or takes the monitor's whole one.
 */
#include "runner/window_placement.h"

#include <cmath>
#include <limits>

namespace venquil::runner {

std::optional<QPoint> findDisplayMonitorOrigin(const QList<ScreenInfo>& screens) {
    for (const ScreenInfo& screen : screens) {
        if (!screen.primary) {
            return screen.geometry.topLeft() + QPoint(10, 10);
        }
    }
    return std::nullopt;
}

int screenNearestTo(const QList<ScreenInfo>& screens, QPoint point) {
    int nearest = -1;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect& rect = screens.at(i).geometry;
        if (rect.contains(point)) {
            return i;
        }
        // Distance from the point to the rectangle (0 along an axis where the point lies within it).
        const qint64 dx = point.x() < rect.left()    ? rect.left() - point.x()
                          : point.x() > rect.right() ? point.x() - rect.right()
                                                     : 0;
        const qint64 dy = point.y() < rect.top()      ? rect.top() - point.y()
                          : point.y() > rect.bottom() ? point.y() - rect.bottom()
                                                      : 0;
        // Squares are enough for comparing. For the point (2000, 500) and a 1920x1080 monitor at
        // the origin, right() is 1919, so dx is 81, dy is 0 and the distance 6561.
        const qint64 distance = dx * dx + dy * dy;
        // Strictly less, so of two equally near monitors the earlier one in the list wins.
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

WindowPlacement placeWindow(const QList<ScreenInfo>& screens, QPoint origin, QSize size, bool windowed) {
    WindowPlacement placement;
    placement.screenIndex = screenNearestTo(screens, origin);
    placement.fullMonitor = !windowed;
    // Without screens the scale is 1.0 and the monitor's rectangle is empty.
    const ScreenInfo screen = placement.screenIndex >= 0 ? screens.at(placement.screenIndex) : ScreenInfo{};
    if (windowed) {
        // At scale 1.5 a value of 101 becomes 151, and -101 becomes -151.
        const auto scaled = [&](int value) { return static_cast<int>(std::trunc(value * screen.dpiScale)); };
        placement.geometry =
            QRect(scaled(origin.x()), scaled(origin.y()), scaled(size.width()), scaled(size.height()));
    } else {
        placement.geometry = screen.geometry;
    }
    return placement;
}

} // namespace venquil::runner
