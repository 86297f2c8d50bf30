#pragma once

// The size rules the sales screens share: the layout mode of a size, the UI density of the screen, the scale
// factor, the wide-display check and the checkout panel's size set. Pure functions of sizes (logical pixels;
// physical = logical × device pixel ratio).

#include "app/controls/input/pos_numeric_keypad.h" // posMaatSchaal
#include "app/pos_shell/pos_shell_views.h"         // PosLayoutMode

#include <QString>

#include <array>
#include <string_view>

namespace venquil {

enum class PosUiMode { handheld, standard, large, wide };
template <> struct EnumNames<PosUiMode> {
    static constexpr std::string_view typeName = "PosUiMode";
    static constexpr std::array<std::string_view, 4> names{"handheld", "standard", "large", "wide"};
};

struct PosLayoutResolver {
    // compact < 700 wide (or portrait below 900), portrait, wide from 1100, else standard. A square counts as
    // landscape.
    static PosLayoutMode resolve(double width, double height);
};

// From the screen's logical size and device pixel ratio: handheld below 700 wide or in portrait; otherwise
// by the physical width wide from 2600, large from 2000, else standard.
PosUiMode resolvePosUiMode(double logicalWidth, double logicalHeight, double devicePixelRatio);
// posMaatSchaal (logical screen width / 1366, clamped to 1.0 … 1.5) comes with the controls.
// Logical width × device pixel ratio (a ratio that is not a positive number counts as 1).
double displayWidthPx(double logicalWidth, double devicePixelRatio);
// At least 2000 physical pixels wide.
bool isWideDisplay(double logicalWidth, double devicePixelRatio);
// The bill column of the sales layout: handheld 320, standard 350, large 380, wide 400 (the last three
// times the scale factor).
double posBillPanelWidth(PosUiMode mode, double maatSchaal);
// The same for a screen: its UI mode and its scale factor.
double posBillPanelWidthForScreen(double logicalWidth, double logicalHeight, double devicePixelRatio);

// The checkout panel's fifteen sizes.
struct PosUiMetrics {
    double panelPadding = 12;
    double cardPadding = 10;
    double headlineGap = 8;
    double sectionGap = 10;
    double columnGap = 10;
    double smallGap = 8;
    double keypadKeyHeight = 72;
    double auxSizeLarge = 34;
    double auxSizeSmall = 22;
    double methodButtonHeight = 68;
    double methodButtonGap = 8;
    double cashButtonSpacing = 6;
    double coinButtonSize = 56;
    double noteButtonWidth = 98;
    double noteButtonHeight = 50;

    static PosUiMetrics normalPreset();
    static PosUiMetrics wideDisplayPreset();
    // The set for a screen: the wide-display preset on a wide display, else the normal one, scaled by the
    // screen's posMaatSchaal.
    static PosUiMetrics forScreen(double logicalWidth, double devicePixelRatio);
    // The first eleven values times `factor`; the same set when the factor is within 0.01 of 1.
    PosUiMetrics schaal(double factor) const;

    bool operator==(const PosUiMetrics&) const = default;
};

} // namespace venquil
