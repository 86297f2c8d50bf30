/*
 * Maps screen and body sizes to layout modes, UI modes and panel sizes. The layout mode looks at
 * logical sizes alone, while the UI mode and the wide-display check go through displayWidthPx, so
 * a 1366-wide screen at ratio 1.5 has 2049 physical pixels and counts as large. Nothing is stored
 * between calls.
 */
#include "app/sales/frame/pos_layout.h"

#include <cmath>

namespace venquil {

PosLayoutMode PosLayoutResolver::resolve(double width, double height) {
    const bool portrait = height > width;
    // The compact test must come first: 800 × 1000 is compact, 950 × 1200 reaches the portrait
    // line, and 800 × 600 ends as standard.
    if (width < 700 || (portrait && width < 900))
        return PosLayoutMode::compact;
    if (portrait)
        return PosLayoutMode::portrait;
    if (width >= 1100)
        return PosLayoutMode::wide;
    return PosLayoutMode::standard;
}

PosUiMode resolvePosUiMode(double logicalWidth, double logicalHeight, double devicePixelRatio) {
    // Tested on logical pixels before the ratio is applied, so 600 wide at ratio 4 stays handheld
    // despite its 2400 physical pixels.
    if (logicalWidth < 700 || logicalHeight > logicalWidth)
        return PosUiMode::handheld;
    const double physical = displayWidthPx(logicalWidth, devicePixelRatio);
    if (physical >= 2600)
        return PosUiMode::wide;
    if (physical >= 2000)
        return PosUiMode::large;
    return PosUiMode::standard;
}

double displayWidthPx(double logicalWidth, double devicePixelRatio) {
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return logicalWidth * ratio;
}

bool isWideDisplay(double logicalWidth, double devicePixelRatio) {
    return displayWidthPx(logicalWidth, devicePixelRatio) >= 2000;
}

double posBillPanelWidth(PosUiMode mode, double maatSchaal) {
    switch (mode) {
    case PosUiMode::handheld:
        return 320;
    case PosUiMode::large:
        return 380 * maatSchaal;
    case PosUiMode::wide:
        return 400 * maatSchaal;
    case PosUiMode::standard:
        break;
    }
    return 350 * maatSchaal;
}

double posBillPanelWidthForScreen(double logicalWidth, double logicalHeight, double devicePixelRatio) {
    return posBillPanelWidth(resolvePosUiMode(logicalWidth, logicalHeight, devicePixelRatio),
                             posMaatSchaal(logicalWidth));
}

PosUiMetrics PosUiMetrics::normalPreset() {
    return {};
}

PosUiMetrics PosUiMetrics::wideDisplayPreset() {
    // Filled by position, so the values must follow the field order of PosUiMetrics.
    return {14, 12, 10, 12, 12, 10, 86, 38, 24, 80, 10, 8, 70, 126, 60};
}

PosUiMetrics PosUiMetrics::forScreen(double logicalWidth, double devicePixelRatio) {
    const PosUiMetrics preset =
        isWideDisplay(logicalWidth, devicePixelRatio) ? wideDisplayPreset() : normalPreset();
    return preset.schaal(posMaatSchaal(logicalWidth));
}

PosUiMetrics PosUiMetrics::schaal(double factor) const {
    // A NaN or infinite factor also leaves the set unscaled.
    if (!std::isfinite(factor) || std::abs(factor - 1.0) < 0.01)
        return *this;
    PosUiMetrics scaled = *this;
    // The cash, coin and note sizes are left out and keep their preset values: at factor 1.5 a key
    // height of 86 becomes 129, while a note height of 60 stays 60.
    for (double* value : {&scaled.panelPadding, &scaled.cardPadding, &scaled.headlineGap, &scaled.sectionGap,
                          &scaled.columnGap, &scaled.smallGap, &scaled.keypadKeyHeight, &scaled.auxSizeLarge,
                          &scaled.auxSizeSmall, &scaled.methodButtonHeight, &scaled.methodButtonGap})
        *value *= factor;
    return scaled;
}

} // namespace venquil
