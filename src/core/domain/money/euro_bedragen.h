#pragma once

// The Dutch euro text of an amount and the reading of a typed amount, as the cash-up, invoice, payment and
// customer screens use them.

#include <QString>
#include <QtGlobal>

namespace venquil {

// "€ 1234,56"; a negative amount is written "- € 0,05". No thousands separator.
QString formatteerEuroUitCenten(qint64 cents);

// The cents of a typed amount, 0 when the text is not an amount. A comma is the decimal sign and a dot a
// thousands separator ("1.234,56", "1.250"), except that in a text without a comma a single dot followed by
// exactly one or two digits is the decimal point ("12.50", "0.5"). Halves of a cent round away from zero.
qint64 euroTekstNaarCenten(const QString& text);

} // namespace venquil
