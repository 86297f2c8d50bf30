/*
 * Shows a fixed palette as swatches and turns the dialog's number back into a colour. The number
 * is a position in the palette, so kdsKleurStalen and kdsKleurAntwoord must use the same order.
 * kiesKdsKleur opens the dialog, awaits its closing and translates the answer.
 */
#include "app/kds/kds_colour_picker.h"

#include "app/controls/venquil_dialog_host.h"

#include <QColor>
#include <QVariantMap>

namespace venquil {

const std::array<qint64, 25>& kdsKleurPalet() {
    static const std::array<qint64, 25> palet = {0xFF880E4F, 0xFFC62828, 0xFFFF7043, 0xFFBF360C, 0xFFEF6C00,
                                                 0xFFF9A825, 0xFFFDD835, 0xFF9E9D24, 0xFF7CB342, 0xFF2E7D32,
                                                 0xFF1B5E20, 0xFF00897B, 0xFF00ACC1, 0xFF42A5F5, 0xFF0277BD,
                                                 0xFF1A237E, 0xFF3949AB, 0xFF5E35B1, 0xFF8E24AA, 0xFFBA68C8,
                                                 0xFFD81B60, 0xFFA1887F, 0xFF6D4C41, 0xFF546E7A, 0xFF757575};
    return palet;
}

QString kdsArgbTekst(const KdsKleur& argb) {
    if (!argb)
        return QString();
    // 0xFF880E4F becomes "#ff880e4f", alpha first.
    return QColor::fromRgba(static_cast<QRgb>(*argb)).name(QColor::HexArgb);
}

std::optional<KdsKleurKeuze> kdsKleurAntwoord(int answer) {
    // A filled optional whose colour is empty: the caller can tell "no colour chosen" from
    // "nothing chosen", which is nullopt.
    if (answer == kKdsKleurGeen)
        return KdsKleurKeuze{};
    if (answer >= 0 && answer < static_cast<int>(kdsKleurPalet().size()))
        return KdsKleurKeuze{kdsKleurPalet()[static_cast<std::size_t>(answer)]};
    return std::nullopt;
}

QVariantList kdsKleurStalen(const KdsKleur& current) {
    QVariantList swatches;
    // Marking needs the exact ARGB value, so a current colour from outside the palette marks no
    // swatch.
    for (qint64 colour : kdsKleurPalet())
        swatches.push_back(QVariantMap{{QStringLiteral("colour"), kdsArgbTekst(colour)},
                                       {QStringLiteral("marked"), current && *current == colour}});
    return swatches;
}

QCoro::Task<std::optional<KdsKleurKeuze>> kiesKdsKleur(QPointer<QQuickItem> context, KdsStrings strings,
                                                       KdsKleur current) {
    const KdsStrings texts = strings;
    const KdsKleur marked = current;
    QPointer<QObject> dialog = venquilOpenDialog(context.data(), QString::fromLatin1(kKdsDialogModule),
                                                 QStringLiteral("KdsColourPicker.qml"),
                                                 {{QStringLiteral("title"), texts.colourTitle()},
                                                  {QStringLiteral("noColourLabel"), texts.noColour()},
                                                  {QStringLiteral("swatches"), kdsKleurStalen(marked)}});
    // To the caller, a dialog that could not open looks the same as a dismissed one.
    if (!dialog)
        co_return std::nullopt;
    auto closing = venquilDialogClosed(dialog);
    // An invalid QVariant would convert to 0, the first swatch, so validity is tested before
    // toInt().
    const QVariant answer = co_await closing;
    // Gone with its window, it answers nothing.
    co_return kdsKleurAntwoord(answer.isValid() ? answer.toInt() : kKdsKleurWeg);
}

} // namespace venquil
