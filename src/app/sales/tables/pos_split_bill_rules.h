#pragma once

// The split-bill sheet's rules: how it writes quantities and amounts, what a chosen part of a bill line
// costs, how a choice moves by one, and how the choice per bill line becomes selections on order lines.
// Pure functions; the sheet's state (PosTableChoiceDialogs) and its tests use them.

#include <QHash>
#include <QList>
#include <QString>

namespace venquil {

struct PosOrderLineView;
struct PosReceiptLineView;
struct SplitLineSelection;

// A whole number without decimals (2.0 → "2"), any other value in plain decimal form with a point ("2.5").
QString splitAantalTekst(double quantity);
// "-" for a negative amount, then "€ ", the whole euros, "," and two-digit cents (-150 → "-€ 1,50").
QString splitEuro(qint64 cents);
// The line's total divided by its quantity, rounded to whole cents (halves away from zero); 0 for a
// quantity of 0 or less.
qint64 splitStuksprijs(const PosReceiptLineView& line);
// What `chosen` of the line costs: its total when all of it is chosen, else the unit price times `chosen`,
// rounded to whole cents.
qint64 splitDeelBedrag(const PosReceiptLineView& line, double chosen);
// A choice moved by `step` (+1 or -1) from `current` (0 when none), held between 0 and the line's quantity.
// 0 means: no choice for this line.
double splitGewijzigd(double current, double step, double lineQuantity);
// The sum of the parts' amounts over the lines with a choice above 0.
qint64 splitGeselecteerdTotaal(const QList<PosReceiptLineView>& lines, const QHash<QString, double>& chosen);
// At least one choice above 0.
bool splitIetsGekozen(const QHash<QString, double>& chosen);
// Per bill line in order, its choice taken from its order lines in their order, each at most that order
// line's quantity; ids missing from `orderLines` (or without a quantity) are skipped and the rest goes to the
// following ids.
QList<SplitLineSelection> splitNaarSelecties(const QList<PosReceiptLineView>& lines,
                                             const QList<PosOrderLineView>& orderLines,
                                             const QHash<QString, double>& chosen);

} // namespace venquil
