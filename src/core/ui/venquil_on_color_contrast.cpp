#include "core/ui/venquil_on_color_contrast.h"

#include <cmath>

namespace venquil {

namespace {

double linearChannel(quint32 color, int shift) {
    const double value = static_cast<double>((color >> shift) & 0xFFu) / 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

double venquilColorRelativeLuminance(quint32 color) {
    return 0.2126 * linearChannel(color, 16) + 0.7152 * linearChannel(color, 8) +
           0.0722 * linearChannel(color, 0);
}

quint32 venquilOnColorForContrast(quint32 background) {
    return venquilColorRelativeLuminance(background) > 0.5 ? 0xFF111827u : 0xFFFFFFFFu;
}

} // namespace venquil
