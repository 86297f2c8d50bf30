#pragma once

// The one picture encoder of the thermal printers: an image becomes a single ESC/POS raster block
// (GS v 0, normal mode) of black and white dots. The renderers add alignment and feeds around it.

#include <QByteArray>
#include <QString>

#include <optional>

class QImage;

namespace venquil {

// At most this many rows are printed; taller pictures are scaled down proportionally.
inline constexpr int kEscPosRasterMaxRows = 480;

// Reads and decodes the file at the (trimmed) path, recognising the format from its content, and encodes it
// as buildEscPosRasterFromImage does. None for a blank path, a missing, unreadable or undecodable file.
std::optional<QByteArray> buildEscPosRasterFromImageFile(const QString& path, int maxWidthDots);

// Scales the image down to the maximum width and to at most 480 rows, then sets a dot for every pixel whose
// alpha is above 128 and whose luminance is below 128. None for a maximum width below 8 or an empty image.
std::optional<QByteArray> buildEscPosRasterFromImage(const QImage& image, int maxWidthDots);

} // namespace venquil
