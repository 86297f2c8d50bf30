/*
 * Reduces text to plain ASCII bytes for a thermal printer, so the output does not depend on the
 * printer's code page for accented letters. thermalTextBytes walks the UTF-16 text by code point,
 * copies ASCII as it is and asks transliterate for the rest. A code point without a replacement
 * becomes a question mark, so unsupported text never stops a print.
 */
#include "core/printing/thermal_text.h"

namespace venquil {

namespace {

// The printable replacement of a code point above U+007F; nullptr for one that is not in the table.
const char* transliterate(char32_t codePoint) {
    if (codePoint >= 0x00C0 && codePoint <= 0x00C5)
        return "A";
    if (codePoint >= 0x00E0 && codePoint <= 0x00E5)
        return "a";
    if (codePoint >= 0x00C8 && codePoint <= 0x00CB)
        return "E";
    if (codePoint >= 0x00E8 && codePoint <= 0x00EB)
        return "e";
    if (codePoint >= 0x00CC && codePoint <= 0x00CF)
        return "I";
    if (codePoint >= 0x00EC && codePoint <= 0x00EF)
        return "i";
    // The range stops at U+00D6 and U+00D8 is added apart because U+00D7 between them is the
    // multiplication sign, no letter. The lowercase test below leaves out the division sign U+00F7
    // in the same way.
    if ((codePoint >= 0x00D2 && codePoint <= 0x00D6) || codePoint == 0x00D8)
        return "O";
    if ((codePoint >= 0x00F2 && codePoint <= 0x00F6) || codePoint == 0x00F8)
        return "o";
    if (codePoint >= 0x00D9 && codePoint <= 0x00DC)
        return "U";
    if (codePoint >= 0x00F9 && codePoint <= 0x00FC)
        return "u";
    switch (codePoint) {
    case 0x00C7:
        return "C";
    case 0x00E7:
        return "c";
    case 0x00D1:
        return "N";
    case 0x00F1:
        return "n";
    case 0x00DD:
        return "Y";
    case 0x00FD:
    case 0x00FF:
        return "y";
    case 0x00C6:
        return "AE";
    case 0x00E6:
        return "ae";
    case 0x0152:
        return "OE";
    case 0x0153:
        return "oe";
    case 0x00DF:
        return "ss";
    case 0x00D0:
        return "D";
    case 0x00F0:
        return "d";
    case 0x00DE:
        return "Th";
    case 0x00FE:
        return "th";
    case 0x2018:
    case 0x2019:
        return "'";
    case 0x201C:
    case 0x201D:
        return "\"";
    case 0x2013:
    case 0x2014:
        return "-";
    case 0x20AC:
        return ""; // the euro sign is left out, not spelled
    default:
        return nullptr;
    }
}

} // namespace

QByteArray thermalTextBytes(const QString& text) {
    QByteArray bytes;
    // Only a starting size: a letter such as ß gives two bytes, and the array grows when needed.
    bytes.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        char32_t codePoint = unit.unicode();
        // A surrogate pair is one character, so an emoji gives one question mark instead of two. A
        // surrogate without its partner stays a single unit, is not in the table and gives a
        // question mark as well.
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, text.at(i + 1));
            ++i;
        }
        // Control characters are in this range too, so line breaks and escape bytes in the text
        // reach the output unchanged.
        if (codePoint <= 0x7F) {
            bytes.append(static_cast<char>(codePoint));
            continue;
        }
        const char* replacement = transliterate(codePoint);
        // An empty replacement and nullptr differ: the first adds nothing, the second a question
        // mark. "Café €5" therefore becomes "Cafe 5".
        bytes.append(replacement != nullptr ? replacement : "?");
    }
    return bytes;
}

} // namespace venquil
