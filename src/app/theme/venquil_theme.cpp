/*
 * Computes each theme colour on demand as a blend of two palettes, _from and _to, weighted by
 * _progress. setDark freezes the colours on show into _from, loads the new palette into _to,
 * rewinds _progress and restarts the animation. Each animation step then stores its value in
 * _progress and emits colorsChanged, upon which bindings read the getters again. No blended colour
 * is cached, so the getters agree with one another as long as those three fields change together.
 */
#include "app/theme/venquil_theme.h"

#include "app/branding/venquil_brand_colors.h"
#include "app/branding/venquil_branding.h"

#include <QVariantAnimation>

namespace venquil {

// Both ends start as the light theme, matching _dark == false, so the getters give plain light
// colours before any fade has run. _to copies _from, which works because _from is declared first
// in the class.
VenquilTheme::VenquilTheme(QObject* parent)
    : QObject(parent), _from(venquilAppTheme(VenquilBrightness::light)), _to(_from),
      _fade(new QVariantAnimation(this)) {
    // The animation yields the blending weight, not a colour, so one timer drives all roles. With
    // Qt's default linear easing over 200 ms, 50 ms gives 0.25 and 100 ms gives 0.5.
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    _fade->setDuration(animationDuration());
    // _progress is stored before the signal goes out, because bindings call the getters in
    // response and would otherwise blend with the previous step's weight. Passing this as the
    // context ends the connection with the object.
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _progress = value.toDouble();
        Q_EMIT colorsChanged();
    });
}

VenquilTheme::~VenquilTheme() = default;

void VenquilTheme::setDark(bool dark) {
    // Setting the present value again must neither restart the fade nor emit darkChanged; a repeat
    // during a running fade leaves it running.
    if (_dark == dark)
        return;
    _dark = dark;
    // Fade from whatever is shown now, also when a previous fade has not ended.
    VenquilThemeData shown = _to;
    // The blends below read _from, _to and _progress, so all of them must be done before those
    // fields are overwritten. For a fade interrupted at 0.25, each listed role becomes the blend
    // at weight 0.25.
    const VenquilSemanticColors fromSemantic = VenquilSemanticColors::of(_from);
    const VenquilSemanticColors toSemantic = VenquilSemanticColors::of(_to);
    shown.semanticColors = fromSemantic.lerp(&toSemantic, _progress);
    auto mixScheme = [this](QRgb VenquilColorScheme::*role) {
        return lerpArgb(_from.colorScheme.*role, _to.colorScheme.*role, _progress);
    };
    auto mixTheme = [this](QRgb VenquilThemeData::*role) {
        return lerpArgb(_from.*role, _to.*role, _progress);
    };
    // A role missing from this list would keep the old target's value, since shown began as a copy
    // of _to, and would jump when a fade is interrupted. A new colour in VenquilColorScheme
    // therefore belongs here too. surfaceTint is blended although this class has no getter for it.
    for (auto role : {&VenquilColorScheme::primary,
                      &VenquilColorScheme::onPrimary,
                      &VenquilColorScheme::primaryContainer,
                      &VenquilColorScheme::onPrimaryContainer,
                      &VenquilColorScheme::secondary,
                      &VenquilColorScheme::onSecondary,
                      &VenquilColorScheme::secondaryContainer,
                      &VenquilColorScheme::onSecondaryContainer,
                      &VenquilColorScheme::tertiary,
                      &VenquilColorScheme::onTertiary,
                      &VenquilColorScheme::tertiaryContainer,
                      &VenquilColorScheme::onTertiaryContainer,
                      &VenquilColorScheme::error,
                      &VenquilColorScheme::onError,
                      &VenquilColorScheme::errorContainer,
                      &VenquilColorScheme::onErrorContainer,
                      &VenquilColorScheme::surface,
                      &VenquilColorScheme::onSurface,
                      &VenquilColorScheme::onSurfaceVariant,
                      &VenquilColorScheme::outline,
                      &VenquilColorScheme::outlineVariant,
                      &VenquilColorScheme::surfaceTint,
                      &VenquilColorScheme::surfaceContainerLowest,
                      &VenquilColorScheme::surfaceContainerLow,
                      &VenquilColorScheme::surfaceContainer,
                      &VenquilColorScheme::surfaceContainerHigh,
                      &VenquilColorScheme::surfaceContainerHighest})
        shown.colorScheme.*role = mixScheme(role);
    for (auto role :
         {&VenquilThemeData::scaffoldBackground, &VenquilThemeData::canvas, &VenquilThemeData::card,
          &VenquilThemeData::appBarBackground, &VenquilThemeData::appBarForeground,
          &VenquilThemeData::divider, &VenquilThemeData::shadow})
        shown.*role = mixTheme(role);
    _from = shown;
    _to = venquilAppTheme(dark ? VenquilBrightness::dark : VenquilBrightness::light);
    // With the blend in _from and the weight back at 0.0, the getters start from the palette just
    // frozen instead of leaping to the new one.
    _progress = 0.0;
    // Sent once both ends are in place, so a slot that reads dark() or target() sees the new
    // theme, while the colours still stand at the start of the fade.
    Q_EMIT darkChanged();
    // QVariantAnimation ignores start() while it is running. Without stop(), a change at 100 ms
    // would carry on from there and _progress would leap from 0.0 to about 0.5.
    _fade->stop();
    _fade->start();
}

QColor VenquilTheme::schemeColor(QRgb VenquilColorScheme::*role) const {
    // fromRgba keeps the alpha channel; the QColor constructor that takes a QRgb would ignore it
    // and make translucent colours opaque.
    return QColor::fromRgba(lerpArgb(_from.colorScheme.*role, _to.colorScheme.*role, _progress));
}

QColor VenquilTheme::themeColor(QRgb VenquilThemeData::*role) const {
    return QColor::fromRgba(lerpArgb(_from.*role, _to.*role, _progress));
}

QColor VenquilTheme::semanticColor(QRgb VenquilSemanticColors::*role) const {
    // lerp takes its other end by pointer, so the target set needs a named local that outlives the
    // call. The whole set is blended and one role is then picked from it.
    const VenquilSemanticColors to = VenquilSemanticColors::of(_to);
    return QColor::fromRgba(VenquilSemanticColors::of(_from).lerp(&to, _progress).*role);
}

// clang-format off
QColor VenquilTheme::primary() const { return schemeColor(&VenquilColorScheme::primary); }
QColor VenquilTheme::onPrimary() const { return schemeColor(&VenquilColorScheme::onPrimary); }
QColor VenquilTheme::primaryContainer() const { return schemeColor(&VenquilColorScheme::primaryContainer); }
QColor VenquilTheme::onPrimaryContainer() const { return schemeColor(&VenquilColorScheme::onPrimaryContainer); }
QColor VenquilTheme::secondary() const { return schemeColor(&VenquilColorScheme::secondary); }
QColor VenquilTheme::onSecondary() const { return schemeColor(&VenquilColorScheme::onSecondary); }
QColor VenquilTheme::secondaryContainer() const { return schemeColor(&VenquilColorScheme::secondaryContainer); }
QColor VenquilTheme::onSecondaryContainer() const { return schemeColor(&VenquilColorScheme::onSecondaryContainer); }
QColor VenquilTheme::tertiary() const { return schemeColor(&VenquilColorScheme::tertiary); }
QColor VenquilTheme::onTertiary() const { return schemeColor(&VenquilColorScheme::onTertiary); }
QColor VenquilTheme::tertiaryContainer() const { return schemeColor(&VenquilColorScheme::tertiaryContainer); }
QColor VenquilTheme::onTertiaryContainer() const { return schemeColor(&VenquilColorScheme::onTertiaryContainer); }
QColor VenquilTheme::error() const { return schemeColor(&VenquilColorScheme::error); }
QColor VenquilTheme::onError() const { return schemeColor(&VenquilColorScheme::onError); }
QColor VenquilTheme::errorContainer() const { return schemeColor(&VenquilColorScheme::errorContainer); }
QColor VenquilTheme::onErrorContainer() const { return schemeColor(&VenquilColorScheme::onErrorContainer); }
QColor VenquilTheme::surface() const { return schemeColor(&VenquilColorScheme::surface); }
QColor VenquilTheme::onSurface() const { return schemeColor(&VenquilColorScheme::onSurface); }
QColor VenquilTheme::mutedText() const { return schemeColor(&VenquilColorScheme::onSurfaceVariant); }
QColor VenquilTheme::outline() const { return schemeColor(&VenquilColorScheme::outline); }
QColor VenquilTheme::outlineVariant() const { return schemeColor(&VenquilColorScheme::outlineVariant); }
QColor VenquilTheme::surfaceContainerLowest() const { return schemeColor(&VenquilColorScheme::surfaceContainerLowest); }
QColor VenquilTheme::surfaceContainerLow() const { return schemeColor(&VenquilColorScheme::surfaceContainerLow); }
QColor VenquilTheme::surfaceContainer() const { return schemeColor(&VenquilColorScheme::surfaceContainer); }
QColor VenquilTheme::surfaceContainerHigh() const { return schemeColor(&VenquilColorScheme::surfaceContainerHigh); }
QColor VenquilTheme::surfaceContainerHighest() const { return schemeColor(&VenquilColorScheme::surfaceContainerHighest); }
QColor VenquilTheme::background() const { return themeColor(&VenquilThemeData::scaffoldBackground); }
QColor VenquilTheme::canvas() const { return themeColor(&VenquilThemeData::canvas); }
QColor VenquilTheme::card() const { return themeColor(&VenquilThemeData::card); }
QColor VenquilTheme::appBarBackground() const { return themeColor(&VenquilThemeData::appBarBackground); }
QColor VenquilTheme::appBarForeground() const { return themeColor(&VenquilThemeData::appBarForeground); }
QColor VenquilTheme::divider() const { return themeColor(&VenquilThemeData::divider); }
QColor VenquilTheme::shadow() const { return themeColor(&VenquilThemeData::shadow); }

QColor VenquilTheme::success() const { return semanticColor(&VenquilSemanticColors::success); }
QColor VenquilTheme::onSuccess() const { return semanticColor(&VenquilSemanticColors::onSuccess); }
QColor VenquilTheme::successContainer() const { return semanticColor(&VenquilSemanticColors::successContainer); }
QColor VenquilTheme::onSuccessContainer() const { return semanticColor(&VenquilSemanticColors::onSuccessContainer); }
QColor VenquilTheme::warning() const { return semanticColor(&VenquilSemanticColors::warning); }
QColor VenquilTheme::onWarning() const { return semanticColor(&VenquilSemanticColors::onWarning); }
QColor VenquilTheme::warningContainer() const { return semanticColor(&VenquilSemanticColors::warningContainer); }
QColor VenquilTheme::onWarningContainer() const { return semanticColor(&VenquilSemanticColors::onWarningContainer); }
QColor VenquilTheme::danger() const { return semanticColor(&VenquilSemanticColors::danger); }
QColor VenquilTheme::onDanger() const { return semanticColor(&VenquilSemanticColors::onDanger); }
QColor VenquilTheme::dangerContainer() const { return semanticColor(&VenquilSemanticColors::dangerContainer); }
QColor VenquilTheme::onDangerContainer() const { return semanticColor(&VenquilSemanticColors::onDangerContainer); }
QColor VenquilTheme::info() const { return semanticColor(&VenquilSemanticColors::info); }
QColor VenquilTheme::onInfo() const { return semanticColor(&VenquilSemanticColors::onInfo); }
QColor VenquilTheme::infoContainer() const { return semanticColor(&VenquilSemanticColors::infoContainer); }
QColor VenquilTheme::onInfoContainer() const { return semanticColor(&VenquilSemanticColors::onInfoContainer); }
// clang-format on

QColor VenquilTheme::snackbarBackground() const {
    // The snackbar colour is derived from a scheme, not stored in one, so it is worked out for
    // each end and then blended.
    return QColor::fromRgba(lerpArgb(VenquilBrandColors::snackbarBackground(_from.colorScheme),
                                     VenquilBrandColors::snackbarBackground(_to.colorScheme), _progress));
}

QString VenquilTheme::logoLeadingText() const {
    // Called without a brightness, as the text takes no part in the fade; the property is
    // CONSTANT, so the text must not vary with the theme.
    return VenquilBranding::topBarLogoText(0).leading.text;
}
QString VenquilTheme::logoTrailingText() const {
    return VenquilBranding::topBarLogoText(0).trailing.text;
}
QColor VenquilTheme::logoLeadingColor() const {
    // The branding gives this colour per brightness, so each end is looked up separately and
    // _progress blends the two: light to dark for setDark(true) at rest.
    return QColor::fromRgba(
        lerpArgb(VenquilBranding::topBarLogoText(0, _from.colorScheme.brightness).leading.color,
                 VenquilBranding::topBarLogoText(0, _to.colorScheme.brightness).leading.color, _progress));
}
QColor VenquilTheme::logoTrailingColor() const {
    return QColor::fromRgba(
        lerpArgb(VenquilBranding::topBarLogoText(0, _from.colorScheme.brightness).trailing.color,
                 VenquilBranding::topBarLogoText(0, _to.colorScheme.brightness).trailing.color, _progress));
}
int VenquilTheme::logoFontWeight() const {
    return VenquilBranding::topBarLogoText(0).fontWeight;
}

} // namespace venquil
