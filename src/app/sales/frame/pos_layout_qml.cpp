/*
 * Passes the size rules on to QML. Each call forwards to the plain C++ function, turning enum
 * results into their names and the checkout size set into a map; no screen size is remembered, so
 * QML must call again when its screen changes.
 */
#include "app/sales/frame/pos_layout_qml.h"

#include "app/sales/frame/pos_layout.h"

namespace venquil {

QString PosLayoutQml::resolve(double width, double height) const {
    return valueName(PosLayoutResolver::resolve(width, height));
}

QString PosLayoutQml::uiMode(double screenWidth, double screenHeight, double devicePixelRatio) const {
    return valueName(resolvePosUiMode(screenWidth, screenHeight, devicePixelRatio));
}

double PosLayoutQml::maatSchaal(double screenWidth) const {
    return posMaatSchaal(screenWidth);
}

double PosLayoutQml::billPanelWidth(double screenWidth, double screenHeight, double devicePixelRatio) const {
    return posBillPanelWidthForScreen(screenWidth, screenHeight, devicePixelRatio);
}

bool PosLayoutQml::isWideDisplay(double screenWidth, double devicePixelRatio) const {
    // The namespace must be spelled out: inside the class the bare name finds this member, which
    // would then call itself without end. The same goes for displayWidthPx below.
    return venquil::isWideDisplay(screenWidth, devicePixelRatio);
}

double PosLayoutQml::displayWidthPx(double screenWidth, double devicePixelRatio) const {
    return venquil::displayWidthPx(screenWidth, devicePixelRatio);
}

QVariantMap PosLayoutQml::uiMetrics(double screenWidth, double devicePixelRatio) const {
    const PosUiMetrics m = PosUiMetrics::forScreen(screenWidth, devicePixelRatio);
    // The keys are what QML looks up, so renaming a field in C++ means keeping its key or changing
    // the QML with it. A QVariantMap sorts by key, so the order written here is not kept.
    return {{QStringLiteral("panelPadding"), m.panelPadding},
            {QStringLiteral("cardPadding"), m.cardPadding},
            {QStringLiteral("headlineGap"), m.headlineGap},
            {QStringLiteral("sectionGap"), m.sectionGap},
            {QStringLiteral("columnGap"), m.columnGap},
            {QStringLiteral("smallGap"), m.smallGap},
            {QStringLiteral("keypadKeyHeight"), m.keypadKeyHeight},
            {QStringLiteral("auxSizeLarge"), m.auxSizeLarge},
            {QStringLiteral("auxSizeSmall"), m.auxSizeSmall},
            {QStringLiteral("methodButtonHeight"), m.methodButtonHeight},
            {QStringLiteral("methodButtonGap"), m.methodButtonGap},
            {QStringLiteral("cashButtonSpacing"), m.cashButtonSpacing},
            {QStringLiteral("coinButtonSize"), m.coinButtonSize},
            {QStringLiteral("noteButtonWidth"), m.noteButtonWidth},
            {QStringLiteral("noteButtonHeight"), m.noteButtonHeight}};
}

} // namespace venquil
