#pragma once

#include "app/branding/venquil_semantic_colors.h"

#include <QtGui/qrgb.h>

#include <optional>

namespace venquil {

enum class VenquilBrightness { light, dark };

// The colour roles the screens draw with. Values not fixed by the brand are tones of the brand green's
// palettes, chosen once here so both themes are complete.
struct VenquilColorScheme {
    VenquilBrightness brightness = VenquilBrightness::light;
    QRgb primary;
    QRgb onPrimary;
    QRgb primaryContainer;
    QRgb onPrimaryContainer;
    QRgb secondary;
    QRgb onSecondary;
    QRgb secondaryContainer;
    QRgb onSecondaryContainer;
    QRgb tertiary;
    QRgb onTertiary;
    QRgb tertiaryContainer;
    QRgb onTertiaryContainer;
    QRgb error;
    QRgb onError;
    QRgb errorContainer;
    QRgb onErrorContainer;
    QRgb surface;
    QRgb onSurface;
    QRgb onSurfaceVariant; // muted text
    QRgb outline;
    QRgb outlineVariant;
    QRgb surfaceTint;
    QRgb surfaceContainerLowest;
    QRgb surfaceContainerLow;
    QRgb surfaceContainer;
    QRgb surfaceContainerHigh;
    QRgb surfaceContainerHighest;

    bool isDark() const { return brightness == VenquilBrightness::dark; }
    bool operator==(const VenquilColorScheme&) const = default;
};

// One complete theme: the colour scheme, the backgrounds of pages, cards and the app bar, and the semantic
// colour set it carries (absent only in themes made elsewhere, e.g. in tests).
struct VenquilThemeData {
    VenquilColorScheme colorScheme;
    QRgb scaffoldBackground;
    QRgb canvas;
    QRgb card;
    QRgb appBarBackground;
    QRgb appBarForeground;
    double appBarElevation = 0;
    QRgb divider;
    QRgb shadow;
    // The older component style (flat fills, no tonal surface tint).
    bool useMaterial3 = false;
    std::optional<VenquilSemanticColors> semanticColors;

    bool operator==(const VenquilThemeData&) const = default;
};

// The application's light or dark theme.
VenquilThemeData venquilAppTheme(VenquilBrightness brightness);

} // namespace venquil
