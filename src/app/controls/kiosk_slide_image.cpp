/*
 * Paints one slide of a screensaver model, taking the image from the model at each paint and
 * asking for a repaint when the model, the index or the loaded images change.
 */
#include "kiosk_slide_image.h"

#include "kiosk_screensaver.h"

#include <QPainter>

namespace venquil {

KioskSlideImage::KioskSlideImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

QObject* KioskSlideImage::model() const {
    return _model.data();
}

void KioskSlideImage::setModel(QObject* model) {
    // An object of another type casts to null and so clears the model, like passing null.
    auto* typed = qobject_cast<KioskScreensaverModel*>(model);
    if (typed == _model)
        return;
    // Otherwise the former model's imagesChanged would go on repainting this item.
    if (_model)
        disconnect(_model, nullptr, this, nullptr);
    _model = typed;
    if (_model)
        connect(_model, &KioskScreensaverModel::imagesChanged, this, [this] { update(); });
    Q_EMIT modelChanged();
    update();
}

void KioskSlideImage::setSlideIndex(int index) {
    if (index == _slideIndex)
        return;
    _slideIndex = index;
    Q_EMIT slideIndexChanged();
    update();
}

void KioskSlideImage::paint(QPainter* painter) {
    if (!_model)
        return;
    const QImage image = _model->slideImage(_slideIndex);
    if (image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Cover the item: scale to the larger ratio and centre, cutting what sticks out.
    const double scale = std::max(width() / image.width(), height() / image.height());
    // A 2000 x 1000 image in a 1000 x 800 item has ratios 0.5 and 0.8; at 0.8 it is drawn 1600 x
    // 800 from x = -300.
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(),
                        drawn.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
}

} // namespace venquil
