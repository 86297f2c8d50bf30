/*
 * Builds the two-coloured logo from the product name; the overload for a given bar starts from the
 * plain logo and replaces at most the leading colour.
 */
#include "app/branding/venquil_branding.h"

#include "app/branding/venquil_app_theme.h"
#include "app/branding/venquil_brand_colors.h"

namespace venquil {

VenquilLogoText VenquilBranding::topBarLogoText(double fontSize) {
    // The name is split after its first syllable.
    static constexpr qsizetype leadingLength = 3;
    const QString name = QString::fromLatin1(productName);
    // Both parts are cut at the same index, so joined they give the whole name again.
    return VenquilLogoText{
        .leading = {name.left(leadingLength), VenquilBrandColors::slate},
        .trailing = {name.mid(leadingLength), VenquilBrandColors::green},
        .fontWeight = 700,
        .fontSize = fontSize,
    };
}

VenquilLogoText VenquilBranding::topBarLogoText(double fontSize, VenquilBrightness bar) {
    VenquilLogoText logo = topBarLogoText(fontSize);
    if (bar == VenquilBrightness::dark)
        logo.leading.color = venquilAppTheme(VenquilBrightness::dark).appBarForeground;
    return logo;
}

} // namespace venquil
