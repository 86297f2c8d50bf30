#include "app/sales/products/pos_product_tile_at.h"

#include <QList>
#include <QQuickItem>
#include <QString>

#include <algorithm>

namespace venquil {

QQuickItem* posProductTileAt(QQuickItem* root, QPointF scenePoint, const QQuickItem* skip) {
    if (!root || root == skip || !root->isVisible() || !root->isEnabled())
        return nullptr;
    if (root->objectName().startsWith(QLatin1String("add-product-")))
        return root->contains(root->mapFromScene(scenePoint)) ? root : nullptr;
    // A clipping item shows nothing of its children outside itself.
    if (root->clip() && !root->contains(root->mapFromScene(scenePoint)))
        return nullptr;
    // The top-most first: a higher z, and among equal z the later child (drawn over the earlier ones).
    QList<QQuickItem*> children = root->childItems();
    std::reverse(children.begin(), children.end());
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() > b->z(); });
    for (QQuickItem* child : children)
        if (QQuickItem* tile = posProductTileAt(child, scenePoint, skip))
            return tile;
    return nullptr;
}

} // namespace venquil
