#pragma once

// The one reader of decimal numbers typed in the back office (prices, surcharges, percentages): exact on the
// typed digits, never through binary floating point.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace venquil {

// The typed number times 10^scale, rounded to a whole number with halves away from zero; none when the text
// is not a number or the result does not fit. Accepted, after trimming: an optional sign, digits with at most
// one decimal separator (a comma or a point; ",5" and "5," read as 0,5 and 5) and an optional exponent ("e"
// or "E", an optional sign, digits). Not accepted: an empty text, thousands separators, spaces inside, a
// currency or percent sign, "inf" and "nan".
std::optional<qint64> scaledDecimalFromText(const QString& text, int scale);

// Euros to cents: "12,50" and "12.5" give 1250, "0,005" gives 1, "-0,005" gives -1.
std::optional<qint64> centsFromDecimalText(const QString& text);

// A percentage from 0 to 100 (both included, compared before rounding) to basis points: "21" gives 2100,
// "5,5" gives 550, "0,004" gives 0; "100,01", "-1", "21%" and "1.000,5" give none.
std::optional<qint64> basisPointsFromPercentText(const QString& text);

} // namespace venquil
