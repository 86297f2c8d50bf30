/*
 * Turns a picture, read from a file or handed over in memory, into one raster command followed by
 * its dot data. The file entry point reads and decodes, then passes the image to the encoder,
 * which scales, thresholds and packs the dots in that order. Failures come back as none, so a
 * caller gets a whole block or nothing.
 */
#include "core/printing/escpos_raster.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace {

int scaledSide(qint64 side, qint64 target, qint64 reference) {
    // Proportional side length, rounded, never below one dot.
    const double value =
        std::round(static_cast<double>(side) * static_cast<double>(target) / static_cast<double>(reference));
    // A 2000 x 1 line scaled to 384 dots would round from 0.19 to 0 rows; the lower bound keeps it
    // at one.
    return std::max(1, static_cast<int>(value));
}

} // namespace

std::optional<QByteArray> buildEscPosRasterFromImageFile(const QString& path, int maxWidthDots) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QFileInfo info(trimmed);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    QFile file(trimmed);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    if (content.isEmpty())
        return std::nullopt;
    // No format hint: the decoder recognises PNG, JPEG, BMP, GIF and the like from the bytes themselves.
    const QImage image = QImage::fromData(content);
    if (image.isNull())
        return std::nullopt;
    return buildEscPosRasterFromImage(image, maxWidthDots);
}

std::optional<QByteArray> buildEscPosRasterFromImage(const QImage& source, int maxWidthDots) {
    if (maxWidthDots < 8 || source.isNull() || source.width() < 1 || source.height() < 1)
        return std::nullopt;

    QImage image = source;
    if (image.width() > maxWidthDots) {
        const int height = scaledSide(image.height(), maxWidthDots, image.width());
        image = image.scaled(maxWidthDots, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Runs after the width step, because that step changes the height. The width can only shrink
    // here, so it stays within maxWidthDots: 384 x 1000 becomes 184 x 480.
    if (!image.isNull() && image.height() > kEscPosRasterMaxRows) {
        const int width = scaledSide(image.width(), kEscPosRasterMaxRows, image.height());
        image = image.scaled(width, kEscPosRasterMaxRows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Straight (not premultiplied) 8-bit channels, so the alpha and colour tests read the pixel as drawn.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;

    const int width = image.width();
    const int height = image.height();
    // Rows are padded to whole bytes: 10 dots take 2 bytes, and the 6 spare bits stay 0, which is
    // white.
    const int bytesPerRow = (width + 7) / 8;
    QByteArray dots(static_cast<qsizetype>(bytesPerRow) * height, '\0');
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        char* out = dots.data() + static_cast<qsizetype>(y) * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = row[x];
            if (qAlpha(pixel) <= 128)
                continue;
            // Pure red comes to about 76 and prints black, pure green to about 150 and stays
            // white.
            const double luminance = 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
            // The leftmost dot is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
            if (luminance < 128.0)
                out[x / 8] = static_cast<char>(static_cast<unsigned char>(out[x / 8]) | (0x80u >> (x % 8)));
        }
    }

    QByteArray block;
    block.reserve(8 + dots.size());
    block.append('\x1D');
    block.append('\x76');
    block.append('\x30');
    block.append('\x00');
    // Both sizes go low byte first, the width in bytes and the height in rows: 480 rows are sent
    // as 224, 1.
    block.append(static_cast<char>(bytesPerRow % 256));
    block.append(static_cast<char>(bytesPerRow / 256));
    block.append(static_cast<char>(height % 256));
    block.append(static_cast<char>(height / 256));
    block.append(dots);
    return block;
}

} // namespace venquil
