#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace venquil::runner {

// One monitor as the window placement sees it: its rectangle in the desktop's coordinates, whether it is
// the primary monitor and its scale relative to 96 DPI (1.5 at 144 DPI).
struct ScreenInfo {
    QRect geometry;
    bool primary = false;
    qreal dpiScale = 1.0;
};

struct WindowPlacement {
    int screenIndex = -1; // into the list the placement was computed from; -1 when the list is empty
    QRect geometry;       // where the window goes
    bool fullMonitor = false;
};

// The origin of the customer-display window: 10 pixels into the first non-primary monitor, in list order.
std::optional<QPoint> findDisplayMonitorOrigin(const QList<ScreenInfo>& screens);

// The monitor that contains `point`, else the one nearest to it; -1 for an empty list.
int screenNearestTo(const QList<ScreenInfo>& screens, QPoint point);

// Windowed: `origin` and `size` (logical pixels) scaled by the DPI of the monitor nearest to `origin`,
// truncated toward zero. Full-monitor: that monitor's whole rectangle.
WindowPlacement placeWindow(const QList<ScreenInfo>& screens, QPoint origin, QSize size, bool windowed);

} // namespace venquil::runner
