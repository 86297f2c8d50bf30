#pragma once

// The back office's colour palette dialog: 47 fixed colours (30 deep, 17 pale tones) for tabs, grid cells
// and tiles of the sales screen. The dialog answers the tapped colour's ARGB value, −1 for "Wissen" (back to
// the theme's colour) or no value for "Annuleren" and a tap beside it; callers keep their colour then.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <optional>

class QQuickItem;

namespace venquil {

// The answer of "Wissen".
inline constexpr qint64 kVenquilColorCleared = -1;

// The palette in display order.
const std::array<quint32, 47>& venquilColorPalette();

// The WCAG 2 relative luminance (0 … 1) of an sRGB colour; alpha is ignored.
double venquilRelativeLuminance(quint32 argb);

// A swatch's border: 3 in the primary colour for the current value; else 1.5, grey (0xFF8E95A0) for a light
// colour (luminance above 0.55), the theme's outline colour otherwise.
struct VenquilSwatchBorder {
    enum class Look { primary, grey, outline };
    double width = 0;
    Look look = Look::outline;

    bool operator==(const VenquilSwatchBorder&) const = default;
};
inline constexpr quint32 kVenquilSwatchGrey = 0xFF8E95A0;
VenquilSwatchBorder venquilSwatchBorder(quint32 argb, std::optional<qint64> current);

// The swatches for the dialog: [{colour "#AARRGGBB", borderWidth, borderLook "primary" | "grey" |
// "outline"}], in palette order.
QVariantList venquilColorPaletteSwatches(std::optional<qint64> current);

// The dialog's `answer` (a swatch position, −1 for "Wissen", anything else for no choice) as the result.
std::optional<qint64> venquilColorPaletteResult(const QVariant& answer);

// Opens the dialog over the window of `context` and completes with its answer; no value when it cannot be
// shown.
QCoro::Task<std::optional<qint64>> showVenquilColorPalettePickerDialog(QPointer<QQuickItem> context,
                                                                       QString message,
                                                                       std::optional<qint64> currentArgb,
                                                                       QString title);

} // namespace venquil
