#pragma once

// A layout check over a shown QML scene: every visible label that is cut off (a Text whose `truncated` is
// true) and every visible item that lies (partly) outside the window. A label that may end in an ellipsis
// by design carries the QML property `mayElide: true`. Items inside a Flickable (a list, a scrolling page)
// or inside a clipping parent may lie outside the window: they are scrolled or clipped out of view, and the
// Flickable or parent itself is checked instead. Content (a label, a button, a text field) that a Flickable
// or clipping parent cuts off at an edge needs a scroll bar along that edge, drawn as the view stands
// (always on, or active: an idle bar "as needed" is not drawn), or a Flickable marked
// `scrollsWithoutBar: true`, which scrolls without one by design; a label cut at the side is a finding with
// or without one; a clip whose side lies between pixels cuts the border of a button or field on that side.
// A label that wraps must hold each of its words on a line: a word wider than the label is
// broken inside itself (or spills over the side), however the label ends.

#include <QList>
#include <QRectF>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace venquil::testing {

struct ScreenFitFinding {
    enum class Kind { cutOffText, outsideWindow, overlapping, cutAtEdge, brokenWord };
    Kind kind;
    // The item's type, its objectName and the objectNames of its named ancestors, innermost last.
    QString where;
    // The text of a label (or of the first label inside an item), for the report.
    QString text;
    QRectF sceneRect;
};

// The findings of the window's whole scene (pages, overlays and open popups).
QList<ScreenFitFinding> screenFitFindings(QQuickWindow& window);
// The same below one item, against the window's rectangle.
QList<ScreenFitFinding> screenFitFindings(QQuickItem* root, const QRectF& windowRect);

// Buttons, text fields and labels below `root` that lie over one another (neither inside the other), as far
// as each can be seen: a key under a method button, a label under a key. A label counts with its painted text
// only; items hidden by a clipping parent or a Flickable's view count with the part in view. One finding per
// pair, `where` naming both.
QList<ScreenFitFinding> screenFitOverlaps(QQuickItem* root, const QRectF& windowRect);

// Whether the whole item can be seen as it lies now: inside the window and inside every clipping parent
// (a Flickable's view included), so that it needs no scrolling.
bool isFullyInView(const QQuickItem* item, const QRectF& windowRect);

// One line per finding, for a test's failure message; "" when there are none.
QString describeScreenFitFindings(const QList<ScreenFitFinding>& findings);

} // namespace venquil::testing
