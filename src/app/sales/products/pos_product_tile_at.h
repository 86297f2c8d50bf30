#pragma once

// Finds the product grid's tile under a point of the window, for a tap that lands on a layer over the grid.

#include <QPointF>

class QQuickItem;

namespace venquil {

// The tile item named "add-product-…" that is shown under `scenePoint` below `root`, the top-most one;
// `skip` and what lies in it are passed over (the layer the tap landed on). Null when there is none.
QQuickItem* posProductTileAt(QQuickItem* root, QPointF scenePoint, const QQuickItem* skip);

} // namespace venquil
