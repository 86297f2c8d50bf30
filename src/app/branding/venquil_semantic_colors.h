#pragma once

#include <QtGui/qrgb.h>

namespace venquil {

struct VenquilThemeData;

// The four meaning colours every screen uses (success, warning, danger, info), each with its text colour,
// container and text-on-container colour. One set per brightness; colours are 32-bit ARGB.
struct VenquilSemanticColors {
    QRgb success;
    QRgb onSuccess;
    QRgb successContainer;
    QRgb onSuccessContainer;
    QRgb warning;
    QRgb onWarning;
    QRgb warningContainer;
    QRgb onWarningContainer;
    QRgb danger;
    QRgb onDanger;
    QRgb dangerContainer;
    QRgb onDangerContainer;
    QRgb info;
    QRgb onInfo;
    QRgb infoContainer;
    QRgb onInfoContainer;

    bool operator==(const VenquilSemanticColors&) const = default;

    static const VenquilSemanticColors& light();
    static const VenquilSemanticColors& dark();

    // The set the theme carries; a theme without one gets the set of its colour scheme's brightness.
    static VenquilSemanticColors of(const VenquilThemeData& theme);

    // Every colour interpolated channel by channel between this set (t = 0) and `other` (t = 1), for
    // animated theme changes. Without another set this set comes back unchanged.
    VenquilSemanticColors lerp(const VenquilSemanticColors* other, double t) const;
};

// Linear interpolation of two ARGB colours per channel, rounded and kept within 0..255.
QRgb lerpArgb(QRgb from, QRgb to, double t);

} // namespace venquil
