/*
 * Holds the light and dark sets of meaning colours, chooses the set for a theme and blends two
 * sets. The two sets are shared constants, while choosing and blending return copies, so a caller
 * cannot alter the originals. Blending sends each colour through lerpArgb.
 */
#include "app/branding/venquil_semantic_colors.h"

#include "app/branding/venquil_app_theme.h"

#include <algorithm>
#include <cmath>

namespace venquil {

// The set is built on the first call and lives until the program ends, so the returned reference
// may be kept.
const VenquilSemanticColors& VenquilSemanticColors::light() {
    static const VenquilSemanticColors colors{
        .success = 0xFF2E7D32,
        .onSuccess = 0xFFFFFFFF,
        .successContainer = 0xFFD8FAE8,
        .onSuccessContainer = 0xFF0B2914,
        .warning = 0xFFB45309,
        .onWarning = 0xFFFFFFFF,
        .warningContainer = 0xFFFEF3C7,
        .onWarningContainer = 0xFF3F2D00,
        .danger = 0xFFB91C1C,
        .onDanger = 0xFFFFFFFF,
        .dangerContainer = 0xFFFEE2E2,
        .onDangerContainer = 0xFF7F1D1D,
        .info = 0xFF0369A1,
        .onInfo = 0xFFFFFFFF,
        .infoContainer = 0xFFE0F2FE,
        .onInfoContainer = 0xFF0C2A3A,
    };
    return colors;
}

// Here the main colours are bright with dark text on them, and the containers are deep with pale
// text, the reverse of the light set.
const VenquilSemanticColors& VenquilSemanticColors::dark() {
    static const VenquilSemanticColors colors{
        .success = 0xFF4ADE80,
        .onSuccess = 0xFF0F172A,
        .successContainer = 0xFF14532D,
        .onSuccessContainer = 0xFFD8FAE8,
        .warning = 0xFFFBBF24,
        .onWarning = 0xFF0F172A,
        .warningContainer = 0xFF4A2E05,
        .onWarningContainer = 0xFFFEF3C7,
        .danger = 0xFFF87171,
        .onDanger = 0xFF0F172A,
        .dangerContainer = 0xFF4C1414,
        .onDangerContainer = 0xFFFEE2E2,
        .info = 0xFF38BDF8,
        .onInfo = 0xFF0F172A,
        .infoContainer = 0xFF0C2A3A,
        .onInfoContainer = 0xFFE0F2FE,
    };
    return colors;
}

// A set carried by the theme wins even if it does not fit the scheme's brightness.
VenquilSemanticColors VenquilSemanticColors::of(const VenquilThemeData& theme) {
    if (theme.semanticColors)
        return *theme.semanticColors;
    return theme.colorScheme.isDark() ? dark() : light();
}

// Alpha is blended like the other channels and the colours are not premultiplied. Example: red
// 0x2E to 0x4A at t = 0.5 is 46 + 28 * 0.5 = 60, or 0x3C.
QRgb lerpArgb(QRgb from, QRgb to, double t) {
    const auto channel = [t](int a, int b) {
        const long value = std::lround(a + (b - a) * t);
        // A t outside 0..1, as an overshooting animation may give, would leave the byte range: 0
        // to 255 at t = 1.2 is 306 and becomes 255.
        return static_cast<int>(std::clamp<long>(value, 0, 255));
    };
    return qRgba(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                 channel(qBlue(from), qBlue(to)), channel(qAlpha(from), qAlpha(to)));
}

VenquilSemanticColors VenquilSemanticColors::lerp(const VenquilSemanticColors* other, double t) const {
    if (!other)
        return *this;
    const auto mix = [t](QRgb a, QRgb b) { return lerpArgb(a, b, t); };
    // Each field is named here, so a colour added to the struct must be added here too, or it
    // would come out as transparent black during a blend.
    return VenquilSemanticColors{
        .success = mix(success, other->success),
        .onSuccess = mix(onSuccess, other->onSuccess),
        .successContainer = mix(successContainer, other->successContainer),
        .onSuccessContainer = mix(onSuccessContainer, other->onSuccessContainer),
        .warning = mix(warning, other->warning),
        .onWarning = mix(onWarning, other->onWarning),
        .warningContainer = mix(warningContainer, other->warningContainer),
        .onWarningContainer = mix(onWarningContainer, other->onWarningContainer),
        .danger = mix(danger, other->danger),
        .onDanger = mix(onDanger, other->onDanger),
        .dangerContainer = mix(dangerContainer, other->dangerContainer),
        .onDangerContainer = mix(onDangerContainer, other->onDangerContainer),
        .info = mix(info, other->info),
        .onInfo = mix(onInfo, other->onInfo),
        .infoContainer = mix(infoContainer, other->infoContainer),
        .onInfoContainer = mix(onInfoContainer, other->onInfoContainer),
    };
}

} // namespace venquil
