/*
 * Builds a complete light or dark theme as a plain value. venquilAppTheme chooses by brightness,
 * takes the colour scheme from one of two helpers and adds the page, card and app bar colours plus
 * the semantic set of the same brightness. Nothing is cached, so a caller gets its own copy and
 * may change it freely. Colours are written as 0xAARRGGBB, so a leading FF means opaque.
 */
#include "app/branding/venquil_app_theme.h"

#include "app/branding/venquil_brand_colors.h"

namespace venquil {

namespace venquil_app_theme_detail {

// Surfaces stay pure white up to surfaceContainer, and only the two highest levels step down to
// light greys. The zero surfaceTint is fully transparent. A role left out of this list would
// become 0 as well, which draws as nothing, so a new field in the struct needs a value in both
// schemes.
VenquilColorScheme lightScheme() {
    return VenquilColorScheme{
        .brightness = VenquilBrightness::light,
        .primary = VenquilBrandColors::green,
        .onPrimary = 0xFFFFFFFF,
        .primaryContainer = 0xFFD8FAE8,
        .onPrimaryContainer = 0xFF0F172A,
        .secondary = VenquilBrandColors::slate,
        .onSecondary = 0xFFFFFFFF,
        .secondaryContainer = 0xFFE9FDF2,
        .onSecondaryContainer = 0xFF0F172A,
        .tertiary = 0xFF475569,
        .onTertiary = 0xFFFFFFFF,
        .tertiaryContainer = 0xFFE2E8F0,
        .onTertiaryContainer = 0xFF0F172A,
        .error = 0xFFBA1A1A,
        .onError = 0xFFFFFFFF,
        .errorContainer = 0xFFFFDAD6,
        .onErrorContainer = 0xFF410002,
        .surface = 0xFFFFFFFF,
        .onSurface = 0xFF1A1C19,
        .onSurfaceVariant = 0xFF424940,
        .outline = 0xFF72796F,
        .outlineVariant = 0xFFC2C9BD,
        .surfaceTint = 0x00000000,
        .surfaceContainerLowest = 0xFFFFFFFF,
        .surfaceContainerLow = 0xFFFFFFFF,
        .surfaceContainer = 0xFFFFFFFF,
        .surfaceContainerHigh = 0xFFF9FAFB,
        .surfaceContainerHighest = 0xFFF3F4F6,
    };
}

// The primary green is the same as in the light scheme, while the other accents turn pale with
// dark text on them. The containers grow lighter with their level, from 0xFF0B1220 to 0xFF1E293B,
// so a higher level stands out from a lower one.
VenquilColorScheme darkScheme() {
    return VenquilColorScheme{
        .brightness = VenquilBrightness::dark,
        .primary = VenquilBrandColors::green,
        // White on the brand green: the palette's own dark tone would hardly read on it.
        .onPrimary = 0xFFFFFFFF,
        .primaryContainer = 0xFF1B5E20,
        .onPrimaryContainer = 0xFFA5D6A7,
        .secondary = 0xFFB9CCB4,
        .onSecondary = 0xFF243424,
        .secondaryContainer = 0xFF3A4B39,
        .onSecondaryContainer = 0xFFD5E8CF,
        .tertiary = 0xFFA0CFD4,
        .onTertiary = 0xFF00363B,
        .tertiaryContainer = 0xFF1F4D52,
        .onTertiaryContainer = 0xFFBCEBF0,
        .error = 0xFFFFB4AB,
        .onError = 0xFF690005,
        .errorContainer = 0xFF93000A,
        .onErrorContainer = 0xFFFFDAD6,
        .surface = 0xFF0F172A,
        .onSurface = 0xFFE2E3DD,
        .onSurfaceVariant = 0xFFC2C9BD,
        .outline = 0xFF8C9388,
        .outlineVariant = 0xFF424940,
        .surfaceTint = 0x00000000,
        .surfaceContainerLowest = 0xFF0B1220,
        .surfaceContainerLow = 0xFF111827,
        .surfaceContainer = 0xFF162032,
        .surfaceContainerHigh = 0xFF1A2436,
        .surfaceContainerHighest = 0xFF1E293B,
    };
}

} // namespace venquil_app_theme_detail

VenquilThemeData venquilAppTheme(VenquilBrightness brightness) {
    using namespace venquil_app_theme_detail;
    if (brightness == VenquilBrightness::dark) {
        // Page, canvas and app bar repeat the scheme's surface colour, 0xFF0F172A; change them
        // together or the flat bar no longer blends into the page.
        return VenquilThemeData{
            .colorScheme = darkScheme(),
            .scaffoldBackground = 0xFF0F172A,
            .canvas = 0xFF0F172A,
            .card = 0xFF111827,
            .appBarBackground = 0xFF0F172A,
            .appBarForeground = 0xFFF3F4F6,
            .appBarElevation = 0,
            .divider = 0xFF1F2937,
            .shadow = 0x55000000,
            .useMaterial3 = false,
            .semanticColors = VenquilSemanticColors::dark(),
        };
    }
    // Light is also the result for a value other than dark. The shadow is much fainter here: alpha
    // 0x14 is 20 of 255, against 0x55, or 85, in the dark theme.
    return VenquilThemeData{
        .colorScheme = lightScheme(),
        .scaffoldBackground = 0xFFFFFFFF,
        .canvas = 0xFFFFFFFF,
        .card = 0xFFFFFFFF,
        .appBarBackground = 0xFFFFFFFF,
        .appBarForeground = 0xFF111827,
        .appBarElevation = 0,
        .divider = 0xFFE5E7EB,
        .shadow = 0x14000000,
        .useMaterial3 = false,
        .semanticColors = VenquilSemanticColors::light(),
    };
}

} // namespace venquil
