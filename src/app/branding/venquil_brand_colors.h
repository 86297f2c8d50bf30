#pragma once

#include <QtGui/qrgb.h>

namespace venquil {

struct VenquilColorScheme;

struct VenquilBrandColors {
    // Primary and success.
    static constexpr QRgb green = 0xFF2E7D32;
    // Secondary.
    static constexpr QRgb slate = 0xFF1E293B;

    // Background of snack-bar notices: the slate on a dark scheme, a deeper slate on a light one.
    static QRgb snackbarBackground(const VenquilColorScheme& scheme);
};

} // namespace venquil
