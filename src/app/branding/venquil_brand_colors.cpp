/*
 * Picks the notice background from the scheme's brightness alone, ignoring its other colours.
 */
#include "app/branding/venquil_brand_colors.h"

#include "app/branding/venquil_app_theme.h"

namespace venquil {

QRgb VenquilBrandColors::snackbarBackground(const VenquilColorScheme& scheme) {
    return scheme.isDark() ? 0xFF1E293B : 0xFF0F172A;
}

} // namespace venquil
