/*
 * Gives fixed size rules: the standard layout and mode, a bill panel of 350 and unscaled metrics,
 * whatever size is passed in. Only displayWidthPx computes from its arguments.
 */
#include "app/sales/pos_layout.h"

namespace venquil {

PosLayoutMode PosLayoutResolver::resolve(double /*width*/, double /*height*/) {
    return PosLayoutMode::standard;
}

PosUiMode resolvePosUiMode(double /*logicalWidth*/, double /*logicalHeight*/, double /*devicePixelRatio*/) {
    return PosUiMode::standard;
}

// Logical to physical pixels: 1280 at a ratio of 1.5 gives 1920.
double displayWidthPx(double logicalWidth, double devicePixelRatio) {
    return logicalWidth * devicePixelRatio;
}

bool isWideDisplay(double /*logicalWidth*/, double /*devicePixelRatio*/) {
    return false;
}

double posBillPanelWidth(PosUiMode /*mode*/, double /*maatSchaal*/) {
    return 350;
}

PosUiMetrics PosUiMetrics::normalPreset() {
    return {};
}

PosUiMetrics PosUiMetrics::wideDisplayPreset() {
    return {};
}

PosUiMetrics PosUiMetrics::schaal(double /*factor*/) const {
    return *this;
}

} // namespace venquil
