#pragma once

// How the sales screens write money and quantities: Dutch notation with a decimal comma, the euro sign in
// front, no thousands separator.

#include <QString>

namespace venquil {

class PosShellState;

// "€ 12345,67", "€ -1,50", "€ -0,05": whole-number arithmetic, so no cent is ever lost to rounding.
QString formatEuroNl(qint64 cents);
// 2, -1 without decimals; any other value with two decimals, half away from zero ("1,50", "0,33").
QString formatAantalNl(double quantity);
// A weighed line with three decimals and " kg" ("0,250 kg"); otherwise formatAantalNl.
QString formatAantalMetEenheid(bool weighed, double quantity);
// Every non-digit removed, the rest read as whole cents; 0 when nothing is left or it does not fit.
qint64 parseCentInput(const QString& text);
// The "Invoer" card of the bill panel: the typed amount, or "× n" in multiply mode; "€ 0,00" when empty.
QString orderPanelInvoerDisplay(const PosShellState& state);

} // namespace venquil
