#pragma once

// The one text encoder of the thermal printers: any text becomes printable 7-bit ASCII, so no printer code
// page is ever assumed.

#include <QByteArray>
#include <QString>

namespace venquil {

// Walks the text by code point: ASCII passes unchanged, Latin letters with accents lose them (ß → "ss",
// Œ → "OE"), typographic quotes and dashes become their plain forms, the euro sign is dropped and every
// other character becomes one "?".
QByteArray thermalTextBytes(const QString& text);

} // namespace venquil
