#include "app/kds/kds_colour_picker.h"

#include <QColor>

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
    return QColor::fromRgba(static_cast<QRgb>(*argb)).name(QColor::HexArgb);
}

// The picker's screen comes with the stations dialog; until then it answers nothing.
QCoro::Task<std::optional<KdsKleurKeuze>> kiesKdsKleur(QPointer<QQuickItem> context, KdsStrings strings,
                                                       KdsKleur current) {
    Q_UNUSED(context);
    Q_UNUSED(strings);
    Q_UNUSED(current);
    co_return std::nullopt;
}

} // namespace venquil
