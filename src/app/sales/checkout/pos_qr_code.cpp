#include "pos_qr_code.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace venquil {

PosQrModules posQrModules(const QString& text) {
    PosQrModules modules;
    if (text.isEmpty())
        return modules;
    const QByteArray bytes = text.toUtf8();
    // Byte mode over the exact bytes (a NUL inside the text is kept, not cut off); version 0 lets the
    // library pick the smallest symbol that holds them.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!code || code->width <= 0 || !code->data)
        return modules;
    const int size = code->width;
    modules.size = size;
    modules.dark.resize(std::size_t(size) * std::size_t(size));
    // The lowest bit of each byte tells whether the module is dark; the others are the library's own.
    for (std::size_t i = 0; i < modules.dark.size(); ++i)
        modules.dark[i] = (code->data[i] & 1) != 0;
    return modules;
}

void paintPosQrCode(QPainter& painter, const PosQrModules& modules, const QRectF& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.fillRect(area, Qt::white);
    const int total = modules.size + 2 * kPosQrQuietZoneModules;
    const double extent = std::min(area.width(), area.height());
    if (!modules.isEmpty() && extent > 0) {
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // Whole device pixels per module where they fit; a fraction only on an area too small for that.
        const double wholePixels = std::floor(extent * ratio / total);
        const double unit = wholePixels >= 1 ? wholePixels / ratio : extent / total;
        const double side = unit * total;
        const double left = std::round((area.left() + (area.width() - side) / 2) * ratio) / ratio;
        const double top = std::round((area.top() + (area.height() - side) / 2) * ratio) / ratio;
        for (int y = 0; y < modules.size; ++y) {
            // Runs of dark modules in a row as one rectangle: fewer seams between neighbours.
            int x = 0;
            while (x < modules.size) {
                if (!modules.isDark(x, y)) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < modules.size && modules.isDark(x, y))
                    ++x;
                painter.fillRect(QRectF(left + (start + kPosQrQuietZoneModules) * unit,
                                        top + (y + kPosQrQuietZoneModules) * unit, (x - start) * unit, unit),
                                 Qt::black);
            }
        }
    }
    painter.restore();
}

PosQrCode::PosQrCode(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setFillColor(Qt::white);
    setOpaquePainting(true);
}

void PosQrCode::setText(const QString& text) {
    if (text == _text)
        return;
    const bool wasEncoded = encoded();
    _text = text;
    _modules = posQrModules(_text);
    Q_EMIT textChanged();
    if (encoded() != wasEncoded)
        Q_EMIT encodedChanged();
    update();
}

void PosQrCode::paint(QPainter* painter) {
    paintPosQrCode(*painter, _modules, QRectF(0, 0, width(), height()));
}

} // namespace venquil
