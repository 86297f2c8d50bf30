/*
 * Passes QML's calls on to the pure bill view functions and reshapes their results into types QML
 * can read, without keeping any state.
 */
#include "app/sales/bill/pos_bill_looks.h"

#include "app/sales/bill/pos_bill_views.h"

namespace venquil {

QVariantMap PosBillLooks::balkKnop(bool primary, bool enabled) const {
    const PosCompactBalkKnopLook look = posCompactBalkKnopLook(primary, enabled);
    return {{QStringLiteral("background"), look.background},
            {QStringLiteral("border"), look.border},
            {QStringLiteral("content"), look.content},
            {QStringLiteral("contentOpacity"), look.contentOpacity},
            {QStringLiteral("bold"), look.bold}};
}

double PosBillLooks::sheetFractionAfterDrag(double startFraction, double deltaY, double screenHeight) const {
    return posFullReceiptSheetFractionAfterDrag(startFraction, deltaY, screenHeight);
}

double PosBillLooks::sheetSettledFraction(double fraction) const {
    // The shares that can come back lie between 0.5 and 0.95, so -1 cannot be mistaken for one:
    // 0.39 gives -1, 0.45 gives 0.5.
    return posFullReceiptSheetSettledFraction(fraction).value_or(-1.0);
}

} // namespace venquil
