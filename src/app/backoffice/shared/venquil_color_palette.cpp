/*
 * Supplies the colour picker: the fixed palette, the border that keeps each swatch visible, and
 * the coroutine that opens the dialog and turns its answer into a colour. The dialog gets the
 * swatches as a list and answers with a position in it, so the swatch list and the decoding both
 * go through venquilColorPalette() and must keep the same order.
 */
#include "app/backoffice/shared/venquil_color_palette.h"

#include "app/backoffice/admin/venquil_admin_layout.h"
#include "app/controls/venquil_dialog_host.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <cmath>

namespace venquil {

namespace {

// The preferred content width of the dialog.
constexpr double kPaletteDialogWidth = 520;

// Undoes the sRGB gamma for one channel of 0 to 255. Dark values take the straight part of the
// curve: 10 / 255 is about 0.039 and gives about 0.003, while 11 and up use the power.
double linearChannel(quint32 value8) {
    const double c = value8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Pads to eight hex digits with alpha first, so 0xFF0D47A1 becomes "#FF0D47A1".
QString argbText(quint32 argb) {
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The array size is written out by hand: an extra colour without a new size does not compile, but
// a missing one leaves a zero entry at the end. Update the size here and in the header together.
const std::array<quint32, 47>& venquilColorPalette() {
    static constexpr std::array<quint32, 47> palette{
        // Deep tones.
        0xFF0D47A1,
        0xFF1565C0,
        0xFF0277BD,
        0xFF01579B,
        0xFF006064,
        0xFF00838F, //
        0xFF004D40,
        0xFF00695C,
        0xFF1B5E20,
        0xFF2E7D32,
        0xFF33691E,
        0xFF558B2F, //
        0xFF827717,
        0xFFF57F17,
        0xFFEF6C00,
        0xFFE65100,
        0xFFD84315,
        0xFFBF360C, //
        0xFFB71C1C,
        0xFFC62828,
        0xFFAD1457,
        0xFF880E4F,
        0xFF4A148C,
        0xFF6A1B9A, //
        0xFF4527A0,
        0xFF311B92,
        0xFF1A237E,
        0xFF283593,
        0xFF37474F,
        0xFF263238, //
        // Pale tones.
        0xFFE3F2FD,
        0xFFBBDEFB,
        0xFFE0F7FA,
        0xFFB2EBF2,
        0xFFE8F5E9,
        0xFFC8E6C9, //
        0xFFFFFDE7,
        0xFFFFF9C4,
        0xFFFFF8E1,
        0xFFFFECB3,
        0xFFFFCDD2,
        0xFFFCE4EC, //
        0xFFF8BBD0,
        0xFFF3E5F5,
        0xFFE1BEE7,
        0xFFE8EAF6,
        0xFFECEFF1,
    };
    return palette;
}

// The weights add up to 1, so white gives 1 and black gives 0.
double venquilRelativeLuminance(quint32 argb) {
    return 0.2126 * linearChannel((argb >> 16) & 0xFF) + 0.7152 * linearChannel((argb >> 8) & 0xFF) +
           0.0722 * linearChannel(argb & 0xFF);
}

VenquilSwatchBorder venquilSwatchBorder(quint32 argb, std::optional<qint64> current) {
    // Both sides are compared as 64-bit numbers, so 0xFF0D47A1 matches 4279060385 and not its
    // negative 32-bit form. The cleared value −1 matches no swatch.
    if (current && *current == qint64(argb))
        return {3, VenquilSwatchBorder::Look::primary};
    // 0xFFE3F2FD has a luminance of about 0.87 and gets grey; 0xFF0D47A1, at about 0.07, gets the
    // outline colour.
    return {1.5, venquilRelativeLuminance(argb) > 0.55 ? VenquilSwatchBorder::Look::grey
                                                       : VenquilSwatchBorder::Look::outline};
}

QVariantList venquilColorPaletteSwatches(std::optional<qint64> current) {
    QVariantList swatches;
    for (const quint32 argb : venquilColorPalette()) {
        const VenquilSwatchBorder border = venquilSwatchBorder(argb, current);
        const char* look = border.look == VenquilSwatchBorder::Look::primary ? "primary"
                           : border.look == VenquilSwatchBorder::Look::grey  ? "grey"
                                                                             : "outline";
        swatches.append(QVariantMap{{QStringLiteral("colour"), argbText(argb)},
                                    {QStringLiteral("borderWidth"), border.width},
                                    {QStringLiteral("borderLook"), QString::fromLatin1(look)}});
    }
    return swatches;
}

// Position 0 gives the first colour and 46 the last; 47 and answers that are no number give no
// value.
std::optional<qint64> venquilColorPaletteResult(const QVariant& answer) {
    bool ok = false;
    const int position = answer.toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Has to precede the range check, which would otherwise reject −1 as a negative position.
    if (position == -1)
        return kVenquilColorCleared;
    if (position < 0 || position >= int(venquilColorPalette().size()))
        return std::nullopt;
    return qint64(venquilColorPalette()[std::size_t(position)]);
}

QCoro::Task<std::optional<qint64>> showVenquilColorPalettePickerDialog(QPointer<QQuickItem> context,
                                                                       QString message,
                                                                       std::optional<qint64> currentArgb,
                                                                       QString title) {
    // Without an item or window the width is 0, and the inset and box width are worked out from
    // that.
    const double windowWidth = context && context->window() ? context->window()->width() : 0;
    const VenquilAdminDialogInset inset = venquilAdminDialogInset(windowWidth);
    QPointer<QObject> dialog = venquilOpenDialog(
        context.data(), QString::fromLatin1(kBackofficeDialogModule),
        QStringLiteral("VenquilColorPalettePickerDialog.qml"),
        {{QStringLiteral("title"), title},
         {QStringLiteral("message"), message},
         {QStringLiteral("swatches"), venquilColorPaletteSwatches(currentArgb)},
         {QStringLiteral("boxWidth"), venquilAdminDialogWidth(windowWidth, kPaletteDialogWidth)},
         {QStringLiteral("insetSide"), inset.left},
         {QStringLiteral("insetTop"), inset.top}});
    if (!dialog)
        co_return std::nullopt;
    auto closing = venquilDialogClosed(dialog);
    const QVariant answer = co_await closing;
    co_return venquilColorPaletteResult(answer);
}

} // namespace venquil
