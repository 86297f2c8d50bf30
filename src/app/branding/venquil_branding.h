#pragma once

#include <QString>
#include <QtGui/qrgb.h>

namespace venquil {

enum class VenquilBrightness;

// The product name as the top bar's two-coloured logo: two adjacent spans in bold.
struct VenquilLogoText {
    struct Span {
        QString text;
        QRgb color;
        bool operator==(const Span&) const = default;
    };
    Span leading;
    Span trailing;
    int fontWeight = 700;
    double fontSize = 0;

    QString plainText() const { return leading.text + trailing.text; }
    bool operator==(const VenquilLogoText&) const = default;
};

struct VenquilBranding {
    static constexpr const char* productName = "Venquil";

    // "Ven" in the slate and "quil" in the brand green, bold at the given size.
    static VenquilLogoText topBarLogoText(double fontSize);
    // The same for a bar of the given brightness: on a dark bar the slate would vanish, so the leading part
    // takes the dark bar's text colour there.
    static VenquilLogoText topBarLogoText(double fontSize, VenquilBrightness bar);
};

} // namespace venquil
