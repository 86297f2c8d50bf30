/*
 * Checks the conversion of Unicode text to the plain ASCII bytes sent to a thermal printer. One
 * test pins the replacements for accents, ligatures and typographic signs, the other proves that
 * ASCII itself is left alone.
 */
#include "core/printing/thermal_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::thermal_text_test {
namespace {

TEST(ThermalTextTest, TransliteratesToPrintableAscii) {
    struct Case {
        const char* name;
        QString text;
        QByteArray expected;
    };
    // The output can differ in length from the text: "ß" gives two bytes and the euro sign none. A
    // character without a replacement gives one "?", also when it takes two UTF-16 units, so the
    // emoji in "a😀b" costs a single mark. A surrogate without its partner counts as a character of
    // its own.
    const std::vector<Case> cases = {
        {"accented capitals", QString::fromUtf8("ÀÁÂÃÄÅ ÇÈÉÊË ÌÍÎÏ Ñ ÒÓÔÕÖØ ÙÚÛÜ Ý"),
         "AAAAAA CEEEE IIII N OOOOOO UUUU Y"},
        {"accented small letters", QString::fromUtf8("àáâãäå çèéêë ìíîï ñ òóôõöø ùúûü ýÿ"),
         "aaaaaa ceeee iiii n oooooo uuuu yy"},
        {"ligatures and old letters", QString::fromUtf8("Æ æ Œ œ ß Ð ð Þ þ"), "AE ae OE oe ss D d Th th"},
        {"Dutch words", QString::fromUtf8("Crème brûlée, Scheveningen ë"), "Creme brulee, Scheveningen e"},
        {"typographic quotes and dashes", QString::fromUtf8("‘a’ “b” c–d—e"), "'a' \"b\" c-d-e"},
        {"euro sign is dropped, not spelled", QString::fromUtf8("€ 12,50"), " 12,50"},
        {"multiplication sign and no-break space", QString::fromUtf8("2×\u00A03"), "2??3"},
        {"characters outside the table", QString::fromUtf8("÷ ¿ Ā"), "? ? ?"},
        {"emoji outside the basic plane is one character", QString::fromUtf8("a😀b"), "a?b"},
        {"lone surrogates each count once", QString(QChar(0xD83D)) + "x" + QChar(0xDE00), "?x?"},
        {"empty", QString(), QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thermalTextBytes(c.text), c.expected) << c.name;
}

TEST(ThermalTextTest, EveryAsciiCharacterPassesUnchanged) {
    QString text;
    QByteArray expected;
    // Starts at 0, so the control characters and the zero byte must pass through as well and may
    // not end the text early.
    for (int code = 0; code <= 0x7F; ++code) {
        text.append(QChar(code));
        expected.append(static_cast<char>(code));
    }
    EXPECT_EQ(thermalTextBytes(text), expected);
}

} // namespace
} // namespace venquil::thermal_text_test
