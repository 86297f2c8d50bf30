/*
 * Exposes the current palette and the fixed layout measures to QML, split by how a binding keeps
 * up with them. Colours share the signal colorsChanged, so one step of the fade refreshes all
 * bound colours together. Texts, fonts, sizes and glyphs are CONSTANT, so their getters must
 * return the same value for the object's whole life. dark has a signal of its own and changes at
 * once, ahead of the colours. A new colour needs a property, a getter and, if it is a new role, an
 * entry in the blending lists of setDark.
 */
#pragma once

#include "app/branding/venquil_app_theme.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

namespace venquil {

// The theme as QML sees it (singleton `Theme` of Venquil.Theme): the colours of the light or dark theme,
// the semantic colours, the brand's logo spans, the one font family and the text sizes. Switching `dark`
// fades every colour to the other theme in `animationDuration` ms.
class VenquilTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor mutedText READ mutedText NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY colorsChanged)
    Q_PROPERTY(QColor card READ card NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor snackbarBackground READ snackbarBackground NOTIFY colorsChanged)

    Q_PROPERTY(QColor success READ success NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSuccess READ onSuccess NOTIFY colorsChanged)
    Q_PROPERTY(QColor successContainer READ successContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSuccessContainer READ onSuccessContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY colorsChanged)
    Q_PROPERTY(QColor onWarning READ onWarning NOTIFY colorsChanged)
    Q_PROPERTY(QColor warningContainer READ warningContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onWarningContainer READ onWarningContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY colorsChanged)
    Q_PROPERTY(QColor onDanger READ onDanger NOTIFY colorsChanged)
    Q_PROPERTY(QColor dangerContainer READ dangerContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onDangerContainer READ onDangerContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor info READ info NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInfo READ onInfo NOTIFY colorsChanged)
    Q_PROPERTY(QColor infoContainer READ infoContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInfoContainer READ onInfoContainer NOTIFY colorsChanged)

    Q_PROPERTY(QString logoLeadingText READ logoLeadingText CONSTANT)
    Q_PROPERTY(QString logoTrailingText READ logoTrailingText CONSTANT)
    Q_PROPERTY(QColor logoLeadingColor READ logoLeadingColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor logoTrailingColor READ logoTrailingColor NOTIFY colorsChanged)
    Q_PROPERTY(int logoFontWeight READ logoFontWeight CONSTANT)

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString monoFontFamily READ monoFontFamily CONSTANT)
    Q_PROPERTY(int fontSizeCaption READ fontSizeCaption CONSTANT)
    Q_PROPERTY(int fontSizeBody READ fontSizeBody CONSTANT)
    Q_PROPERTY(int fontSizeSubtitle READ fontSizeSubtitle CONSTANT)
    Q_PROPERTY(int fontSizeTitle READ fontSizeTitle CONSTANT)
    Q_PROPERTY(int fontSizeHeadline READ fontSizeHeadline CONSTANT)
    Q_PROPERTY(int spacingSmall READ spacingSmall CONSTANT)
    Q_PROPERTY(int spacing READ spacing CONSTANT)
    Q_PROPERTY(int spacingLarge READ spacingLarge CONSTANT)
    Q_PROPERTY(int contentMaxWidth READ contentMaxWidth CONSTANT)
    Q_PROPERTY(int formMaxWidth READ formMaxWidth CONSTANT)
    Q_PROPERTY(int appBarHeight READ appBarHeight CONSTANT)
    Q_PROPERTY(int busyIndicatorSize READ busyIndicatorSize CONSTANT)
    Q_PROPERTY(int dialogBodyMaxWidth READ dialogBodyMaxWidth CONSTANT)
    Q_PROPERTY(int fontSizeDetail READ fontSizeDetail CONSTANT)
    Q_PROPERTY(QString iconRefresh READ iconRefresh CONSTANT)
    Q_PROPERTY(QString iconExpand READ iconExpand CONSTANT)
    Q_PROPERTY(QString iconCollapse READ iconCollapse CONSTANT)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(int controlHeight READ controlHeight CONSTANT)
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)

public:
    // QML creates the singleton itself by way of the default argument, so the class must stay
    // constructible without arguments. A new object is light and at rest.
    explicit VenquilTheme(QObject* parent = nullptr);
    // Needs no cleanup of its own: the animation is a child of this object, and QObject deletes
    // its children.
    ~VenquilTheme() override;

    // The chosen mode, not what is on show: after setDark(true) it is true at once, while the
    // colours need 200 ms to follow.
    bool dark() const { return _dark; }
    // Does nothing if the value is unchanged; otherwise emits darkChanged once and leaves
    // colorsChanged to the animation. A reference obtained from target() stays valid, but the call
    // replaces its contents.
    void setDark(bool dark);

    // The theme the colours are moving to (the one in force once a fade has ended).
    const VenquilThemeData& target() const { return _to; }

    // The colour getters compute their blend at each call and return it by value, so a colour kept
    // by C++ code goes stale with the next colorsChanged.
    QColor primary() const;
    QColor onPrimary() const;
    QColor primaryContainer() const;
    QColor onPrimaryContainer() const;
    QColor secondary() const;
    QColor onSecondary() const;
    QColor secondaryContainer() const;
    QColor onSecondaryContainer() const;
    QColor tertiary() const;
    QColor onTertiary() const;
    QColor tertiaryContainer() const;
    QColor onTertiaryContainer() const;
    QColor error() const;
    QColor onError() const;
    QColor errorContainer() const;
    QColor onErrorContainer() const;
    QColor surface() const;
    QColor onSurface() const;
    // Reads the scheme's onSurfaceVariant role; the name in QML differs from the name of the role.
    QColor mutedText() const;
    QColor outline() const;
    QColor outlineVariant() const;
    QColor surfaceContainerLowest() const;
    QColor surfaceContainerLow() const;
    QColor surfaceContainer() const;
    QColor surfaceContainerHigh() const;
    QColor surfaceContainerHighest() const;
    // Reads scaffoldBackground. From here to shadow the colours come from VenquilThemeData itself,
    // not from its colour scheme.
    QColor background() const;
    QColor canvas() const;
    QColor card() const;
    QColor appBarBackground() const;
    QColor appBarForeground() const;
    QColor divider() const;
    QColor shadow() const;
    // Worked out by VenquilBrandColors from the colour scheme at both ends of the fade, so it has
    // no entry of its own in the blending lists.
    QColor snackbarBackground() const;

    QColor success() const;
    QColor onSuccess() const;
    QColor successContainer() const;
    QColor onSuccessContainer() const;
    QColor warning() const;
    QColor onWarning() const;
    QColor warningContainer() const;
    QColor onWarningContainer() const;
    QColor danger() const;
    QColor onDanger() const;
    QColor dangerContainer() const;
    QColor onDangerContainer() const;
    QColor info() const;
    QColor onInfo() const;
    QColor infoContainer() const;
    QColor onInfoContainer() const;

    QString logoLeadingText() const;
    QString logoTrailingText() const;
    QColor logoLeadingColor() const;
    QColor logoTrailingColor() const;
    int logoFontWeight() const;

    // Names the family only: the font has to be available to Qt under this name, or Qt substitutes
    // another.
    QString fontFamily() const { return QStringLiteral("DejaVu Sans"); }
    QString monoFontFamily() const { return QStringLiteral("DejaVu Sans Mono"); }
    // The text sizes rise 12, 14, 16, 20, 24, with fontSizeDetail below them at 11.
    int fontSizeCaption() const { return 12; }
    int fontSizeBody() const { return 14; }
    int fontSizeSubtitle() const { return 16; }
    int fontSizeTitle() const { return 20; }
    int fontSizeHeadline() const { return 24; }
    int spacingSmall() const { return 8; }
    int spacing() const { return 16; }
    int spacingLarge() const { return 24; }
    // Widest column of running text (failure screen, notices) and of a form.
    int contentMaxWidth() const { return 720; }
    int formMaxWidth() const { return 480; }
    int appBarHeight() const { return 56; }
    int busyIndicatorSize() const { return 48; }
    // Running text in a dialog, and the small monospace of support details.
    int dialogBodyMaxWidth() const { return 460; }
    int fontSizeDetail() const { return 11; }
    // Glyphs of the packaged font used as icons.
    QString iconRefresh() const { return QStringLiteral("\u21BB"); }
    QString iconExpand() const { return QStringLiteral("\u25B8"); }
    QString iconCollapse() const { return QStringLiteral("\u25BE"); }
    int radius() const { return 4; }
    int controlHeight() const { return 40; }
    // In milliseconds. The constructor hands this value to the fade, and QML can bind to it to
    // keep other animations in step.
    int animationDuration() const { return 200; }

Q_SIGNALS:
    // Emitted by setDark after the new target is in place and before the fade restarts.
    void darkChanged();
    // Emitted for every value change the animation reports, so many times in one fade; slots
    // should stay cheap.
    void colorsChanged();

private:
    // Blends the given role of _from and _to by _progress. The pointer to member lets one function
    // serve all the scheme getters.
    QColor schemeColor(QRgb VenquilColorScheme::*role) const;
    QColor themeColor(QRgb VenquilThemeData::*role) const;
    QColor semanticColor(QRgb VenquilSemanticColors::*role) const;

    // Agrees with _to whenever setDark is not running: false goes with the light theme, also at
    // construction.
    bool _dark = false;
    // Start of the fade. After an interrupted fade it holds a blend that matches neither theme, so
    // do not take it for a plain light or dark one. It must stay declared before _to, which the
    // constructor copies from it.
    VenquilThemeData _from;
    // End of the fade, always a complete theme from venquilAppTheme and never a blend.
    VenquilThemeData _to;
    // Weight of _to in the blend, from 0.0 (start of a fade) to 1.0 (its end). It starts at 1.0
    // because no fade is due at construction, and only setDark and the animation's slot write it.
    double _progress = 1.0;
    // Owned through the QObject parent, so it must not be deleted by hand.
    QVariantAnimation* _fade = nullptr;
};

} // namespace venquil
