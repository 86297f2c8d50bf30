#pragma once

// The readable text colour on a coloured background. Colours are 32-bit ARGB values.

#include <QtGlobal>

namespace venquil {

// WCAG 2.0 relative luminance of the sRGB channels, 0 to 1; alpha is ignored.
double venquilColorRelativeLuminance(quint32 color);

// Near-black 0xFF111827 on a light background (luminance above 0.5), white 0xFFFFFFFF otherwise.
quint32 venquilOnColorForContrast(quint32 background);

} // namespace venquil
