/*
 * Pins the brand's light and dark colour values and checks how colours are chosen, blended and
 * faded. The earlier tests work on plain values: a theme is built for a brightness, and its
 * semantic colours come from the theme itself or from a fallback set. The last test drives a live
 * theme object, whose fade moves on while the event loop runs, so it alternates immediate checks
 * with timed waits. Colours are written as 0xAARRGGBB, with opacity in the first byte.
 */
#include "app/branding/venquil_app_theme.h"
#include "app/branding/venquil_brand_colors.h"
#include "app/branding/venquil_branding.h"
#include "app/branding/venquil_semantic_colors.h"
#include "app/theme/venquil_theme.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_theme_test {

TEST(VenquilSemanticColors, OfUsesTheThemesSetOrFallsBackByBrightness) {
    VenquilThemeData theme = venquilAppTheme(VenquilBrightness::light);
    VenquilSemanticColors custom = VenquilSemanticColors::light();
    // One changed field makes this set differ from the standard light one. Without it, a lookup
    // that ignored the theme's own set and went straight to the fallback would still pass.
    custom.info = 0xFF123456;
    theme.semanticColors = custom;
    EXPECT_EQ(VenquilSemanticColors::of(theme), custom);

    // A theme made without the extension still yields a complete set, chosen by the scheme's brightness.
    theme.semanticColors.reset();
    EXPECT_EQ(VenquilSemanticColors::of(theme), VenquilSemanticColors::light());
    VenquilThemeData darkTheme = venquilAppTheme(VenquilBrightness::dark);
    darkTheme.semanticColors.reset();
    const VenquilSemanticColors fromDark = VenquilSemanticColors::of(darkTheme);
    EXPECT_EQ(fromDark, VenquilSemanticColors::dark());
    EXPECT_EQ(fromDark.success, 0xFF4ADE80u);
    EXPECT_EQ(fromDark.onDanger, 0xFF0F172Au);
}

TEST(VenquilSemanticColors, LerpInterpolatesEveryColourAndKeepsItselfWithoutAnother) {
    const VenquilSemanticColors& light = VenquilSemanticColors::light();
    const VenquilSemanticColors& dark = VenquilSemanticColors::dark();

    EXPECT_EQ(light.lerp(&dark, 0.0), light);
    EXPECT_EQ(light.lerp(&dark, 1.0), dark);
    // With no other set to blend towards, the fraction is ignored: 0.7 gives the same result as
    // 0.0.
    EXPECT_EQ(light.lerp(nullptr, 0.7), light);

    const VenquilSemanticColors half = light.lerp(&dark, 0.5);
    // 0xFF2E7D32 → 0xFF4ADE80: each channel halfway, rounded.
    EXPECT_EQ(half.success, 0xFF3CAE59u);
    // White → 0xFF0F172A.
    EXPECT_EQ(half.onWarning, 0xFF878B95u);
    // Alpha takes part too, and values stay within range outside 0..1.
    EXPECT_EQ(lerpArgb(0x00000000, 0xFFFFFFFF, 0.5), 0x80808080u);
    // The fraction itself is not clamped, the resulting channel is: 0 + 255 × 1.5 is above 255 and
    // stops at 0xFF.
    EXPECT_EQ(lerpArgb(0xFF000000, 0xFFFFFFFF, 1.5), 0xFFFFFFFFu);
    // Below zero the blend runs away from the target: 128 − (255 − 128) = 1, hence 0x01 per
    // channel. Clamping the fraction to 0 would have left 0x80. Alpha is 0xFF at both ends and
    // stays there.
    EXPECT_EQ(lerpArgb(0xFF808080, 0xFFFFFFFF, -1.0), 0xFF010101u);
}

TEST(VenquilAppTheme, LightAndDarkThemesCarryTheBrandValues) {
    const VenquilThemeData light = venquilAppTheme(VenquilBrightness::light);
    EXPECT_FALSE(light.colorScheme.isDark());
    EXPECT_FALSE(light.useMaterial3);
    EXPECT_EQ(light.colorScheme.primary, 0xFF2E7D32u);
    EXPECT_EQ(light.colorScheme.onPrimary, 0xFFFFFFFFu);
    EXPECT_EQ(light.colorScheme.secondary, 0xFF1E293Bu);
    EXPECT_EQ(light.colorScheme.tertiary, 0xFF475569u);
    EXPECT_EQ(light.colorScheme.primaryContainer, 0xFFD8FAE8u);
    EXPECT_EQ(light.colorScheme.surface, 0xFFFFFFFFu);
    EXPECT_EQ(light.colorScheme.surfaceContainerHigh, 0xFFF9FAFBu);
    EXPECT_EQ(light.colorScheme.surfaceContainerHighest, 0xFFF3F4F6u);
    // Only the alpha matters here; a fully transparent tint adds no colour to surfaces, whatever
    // its other channels hold.
    EXPECT_EQ(qAlpha(light.colorScheme.surfaceTint), 0);
    EXPECT_EQ(light.scaffoldBackground, 0xFFFFFFFFu);
    EXPECT_EQ(light.appBarForeground, 0xFF111827u);
    EXPECT_EQ(light.appBarElevation, 0);
    EXPECT_EQ(light.divider, 0xFFE5E7EBu);
    EXPECT_EQ(light.shadow, 0x14000000u);
    // An empty optional never equals a value, so this also proves that the theme carries its own
    // set and does not lean on the fallback.
    EXPECT_EQ(light.semanticColors, VenquilSemanticColors::light());

    const VenquilThemeData dark = venquilAppTheme(VenquilBrightness::dark);
    EXPECT_TRUE(dark.colorScheme.isDark());
    EXPECT_FALSE(dark.useMaterial3);
    // The primary green is the same in both themes, unlike the semantic success colour, which
    // turns lighter in the dark one.
    EXPECT_EQ(dark.colorScheme.primary, 0xFF2E7D32u);
    EXPECT_EQ(dark.colorScheme.surface, 0xFF0F172Au);
    EXPECT_EQ(dark.colorScheme.surfaceContainerHighest, 0xFF1E293Bu);
    EXPECT_EQ(dark.scaffoldBackground, 0xFF0F172Au);
    EXPECT_EQ(dark.card, 0xFF111827u);
    EXPECT_EQ(dark.appBarBackground, 0xFF0F172Au);
    EXPECT_EQ(dark.appBarForeground, 0xFFF3F4F6u);
    EXPECT_EQ(dark.divider, 0xFF1F2937u);
    EXPECT_EQ(dark.shadow, 0x55000000u);
    EXPECT_EQ(dark.semanticColors, VenquilSemanticColors::dark());
}

TEST(VenquilBranding, SnackbarAndLogoFollowTheBrand) {
    EXPECT_EQ(VenquilBrandColors::snackbarBackground(venquilAppTheme(VenquilBrightness::dark).colorScheme),
              0xFF1E293Bu);
    // The light theme's snackbar uses the slate that is the dark theme's page colour, while the
    // dark theme needs a lighter slate to stand out from that page.
    EXPECT_EQ(VenquilBrandColors::snackbarBackground(venquilAppTheme(VenquilBrightness::light).colorScheme),
              0xFF0F172Au);

    const VenquilLogoText logo = VenquilBranding::topBarLogoText(22);
    EXPECT_EQ(logo.plainText(), QStringLiteral("Venquil"));
    EXPECT_EQ(logo.leading, (VenquilLogoText::Span{QStringLiteral("Ven"), 0xFF1E293B}));
    EXPECT_EQ(logo.trailing, (VenquilLogoText::Span{QStringLiteral("quil"), 0xFF2E7D32}));
    EXPECT_EQ(logo.fontWeight, 700);
    EXPECT_EQ(logo.fontSize, 22);

    // On a light bar the same spans; on a dark bar the slate part takes the bar's text colour.
    EXPECT_EQ(VenquilBranding::topBarLogoText(22, VenquilBrightness::light), logo);
    const VenquilLogoText onDark = VenquilBranding::topBarLogoText(22, VenquilBrightness::dark);
    EXPECT_EQ(onDark.leading, (VenquilLogoText::Span{QStringLiteral("Ven"), 0xFFF3F4F6}));
    EXPECT_EQ(onDark.trailing, logo.trailing);
}

TEST(VenquilThemeObject, SwitchingFadesToTheOtherThemeWithoutJumps) {
    VenquilTheme theme;
    EXPECT_FALSE(theme.dark());
    EXPECT_EQ(theme.background(), QColor(0xFFFFFFFF));
    EXPECT_EQ(theme.success(), QColor::fromRgba(0xFF2E7D32));

    QSignalSpy darkSpy(&theme, &VenquilTheme::darkChanged);
    theme.setDark(true);
    // The repeated call asks for the state already set, so it must not emit a second signal.
    theme.setDark(true);
    EXPECT_EQ(darkSpy.count(), 1);
    // The fade starts where the screen is.
    EXPECT_EQ(theme.background(), QColor(0xFFFFFFFF));
    // The wait runs the event loop, which lets the fade proceed. The colours below are read
    // without further waiting, so they must have arrived by the time the background has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.background() == QColor::fromRgba(0xFF0F172A); }, 2000));
    EXPECT_EQ(theme.success(), QColor::fromRgba(0xFF4ADE80));
    EXPECT_EQ(theme.snackbarBackground(), QColor::fromRgba(0xFF1E293B));
    EXPECT_EQ(theme.card(), QColor::fromRgba(0xFF111827));
    EXPECT_EQ(theme.logoLeadingColor(), QColor::fromRgba(0xFFF3F4F6));

    // Switching back halfway continues from the colour shown at that moment.
    theme.setDark(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.background() != QColor::fromRgba(0xFF0F172A); }, 2000));
    // No events are handled between this reading and the check after the switch, so a difference
    // could come only from setDark itself jumping to an end colour.
    const QColor shown = theme.background();
    theme.setDark(true);
    EXPECT_EQ(theme.background(), shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.background() == QColor::fromRgba(0xFF0F172A); }, 2000));
}

} // namespace venquil_theme_test
