/*
 * Checks the static text helpers behind a thermal receipt: lenient JSON readers, number and date
 * formats, wrapping, column lines and the lines of one sale item. Nearly all tests hold tables of
 * cases and a loop that calls the helper and compares the result exactly, so a failure prints the
 * case's name or number. Widths are counted in characters, and the expected strings spell out
 * their padding, because one space too few would shift the amount column. The tests share no state
 * and can run in any order.
 */
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>
#include <optional>
#include <vector>

namespace venquil::receipt_thermal_text_layout_helpers_test {
namespace {

using H = ReceiptTextHelpers;

QString spaces(int n) {
    return QString(n, QLatin1Char(' '));
}

// The three readers disagree on text on purpose: asInt takes JSON numbers and gives 0 for the text
// "37", asIntOrNull also takes whole digit text, and asDoubleQuantity also takes decimal text. So
// "2.5" reads as 0, no value and 2.5. A boolean counts as no number in all three, not as 1.
TEST(ReceiptTextHelpersTest, LenientReaders) {
    struct Case {
        const char* name;
        // An empty optional stands for a key that is absent, while Json(nullptr) is a value that
        // is present and null. Both must read the same.
        std::optional<Json> value;
        qint64 asInt;
        std::optional<qint64> asIntOrNull;
        double quantity;
    };
    const std::vector<Case> cases = {
        {"integer", Json(12), 12, 12, 12.0},
        {"negative integer", Json(-7), -7, -7, -7.0},
        {"fraction truncated toward zero", Json(12.9), 12, 12, 12.9},
        {"negative fraction truncated toward zero", Json(-12.9), -12, -12, -12.9},
        {"digit text", Json("37"), 0, 37, 37.0},
        {"digit text with spaces", Json(" 37 "), 0, 37, 37.0},
        {"decimal text", Json("2.5"), 0, std::nullopt, 2.5},
        {"word", Json("drie"), 0, std::nullopt, 0.0},
        {"null", Json(nullptr), 0, std::nullopt, 0.0},
        {"boolean", Json(true), 0, std::nullopt, 0.0},
        {"absent", std::nullopt, 0, std::nullopt, 0.0},
    };
    for (const auto& c : cases) {
        // The pointer goes into the case itself, so it stays valid for the three calls below; an
        // absent value becomes a null pointer.
        const Json* value = c.value ? &*c.value : nullptr;
        EXPECT_EQ(H::asInt(value), c.asInt) << c.name;
        EXPECT_EQ(H::asIntOrNull(value), c.asIntOrNull) << c.name;
        EXPECT_DOUBLE_EQ(H::asDoubleQuantity(value), c.quantity) << c.name;
    }
}

TEST(ReceiptTextHelpersTest, Formats) {
    struct Case {
        qint64 cents;
        const char* text;
    };
    // Amounts have a decimal comma, two decimals and no thousands separator: 123456 gives
    // "1234,56". The sign stands before the whole amount, so -5 gives "-0,05" although its euro
    // part is zero. The smallest qint64 is included because its magnitude does not fit in a
    // qint64, so plain negation would overflow.
    const std::vector<Case> currency = {
        {0, "0,00"},
        {5, "0,05"},
        {-5, "-0,05"},
        {-1234, "-12,34"},
        {123456, "1234,56"},
        {100000, "1000,00"},
        {std::numeric_limits<qint64>::min(), "-92233720368547758,08"},
    };
    for (const auto& c : currency)
        EXPECT_EQ(H::formatCurrency(c.cents), QString::fromLatin1(c.text)) << c.cents;

    // Here the cents field holds basis points, a hundredth of a percent each: 950 is 9.5 and 5 is
    // 0.05. Trailing zeros go, the separator is a point and not the comma of amounts, and a
    // negative rate shows as "0".
    const std::vector<Case> percent = {
        {0, "0"},     {-100, "0"}, {900, "9"},      {2100, "21"},
        {950, "9.5"}, {50, "0.5"}, {1234, "12.34"}, {5, "0.05"},
    };
    for (const auto& c : percent)
        EXPECT_EQ(H::formatTaxPercentLabel(c.cents), QString::fromLatin1(c.text)) << c.cents;
}

TEST(ReceiptTextHelpersTest, ReceiptQuantity) {
    struct Case {
        const char* name;
        std::optional<Json> value;
        bool weight;
        const char* text;
    };
    // Without the weight flag a number within 1e-9 of a whole one prints as whole, NaN and
    // infinity print as "0", and text passes through unchanged. With the flag the value is read as
    // a number even from text and printed in kilograms with three decimals: 0.3456 is 345.6 grams
    // and becomes "0,346 kg". The sign is decided after rounding, so -0.0001 does not print as a
    // negative zero.
    const std::vector<Case> cases = {
        {"integer", Json(3), false, "3"},
        {"whole floating point", Json(2.0), false, "2"},
        {"less than 1e-9 from whole", Json(2.0000000001), false, "2"},
        {"negative zero", Json(-0.0), false, "0"},
        {"fraction", Json(1.5), false, "1.5"},
        {"negative fraction", Json(-0.25), false, "-0.25"},
        {"not a number", Json(std::numeric_limits<double>::quiet_NaN()), false, "0"},
        {"infinite", Json(std::numeric_limits<double>::infinity()), false, "0"},
        {"text as it is", Json("3 st"), false, "3 st"},
        {"absent", std::nullopt, false, "0"},
        {"weight", Json(0.25), true, "0,250 kg"},
        {"weight rounded to grams", Json(0.3456), true, "0,346 kg"},
        {"weight half a gram rounds up", Json(0.0005), true, "0,001 kg"},
        {"weight from text", Json("1.5"), true, "1,500 kg"},
        {"weight of a return", Json(-1.25), true, "-1,250 kg"},
        {"weight absent", std::nullopt, true, "0,000 kg"},
        {"weight rounding to zero has no sign", Json(-0.0001), true, "0,000 kg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(H::formatReceiptQuantity(c.value ? &*c.value : nullptr, c.weight),
                  QString::fromLatin1(c.text))
            << c.name;
}

TEST(ReceiptTextHelpersTest, ReceiptDateTimeInLocalTime) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        const char* shown;
    };
    // The expected times hold for a local zone one hour ahead of UTC in winter and two in summer,
    // so these cases fail where another zone is in force. An explicit offset is converted first:
    // 10:05 at +02:00 is 08:05 UTC and prints as 09:05. In the summer case 22:30 UTC passes
    // midnight, so the date moves on too. Seconds are dropped, not rounded: 12:34:56 still ends in
    // :34.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, ""},
        {"blank", QStringLiteral("   "), ""},
        {"winter time, one hour ahead", QStringLiteral("2026-12-14T08:05:00.000Z"), "14-12-2026  09:05"},
        {"summer time, two hours ahead", QStringLiteral("2026-07-01T22:30:00Z"), "02-07-2026  00:30"},
        {"microseconds", QStringLiteral("2025-03-01T12:34:56.789123Z"), "01-03-2025  13:34"},
        {"explicit offset", QStringLiteral("2026-12-14T10:05:00+02:00"), "14-12-2026  09:05"},
        {"not a time: unchanged", QStringLiteral("gisteren"), "gisteren"},
    };
    // Text that cannot be read as a time is printed as it came, while blank or absent text gives
    // an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(H::formatReceiptDateTime(c.text), QString::fromLatin1(c.shown)) << c.name;
}

TEST(ReceiptTextHelpersTest, Wrapping) {
    // Five characters longer than the width of 40, so a cut leaves pieces of 40 and 5.
    const QString word45(45, QLatin1Char('w'));
    struct Case {
        const char* name;
        // A plain function pointer lets one table drive all three wrappers; it requires them to be
        // static and to keep this exact signature.
        QStringList (*wrapper)(const QString&, int);
        QString text;
        int width;
        QStringList lines;
    };
    // The wrappers differ on long words and on empty input. wrap leaves a word of 45 whole at
    // width 40 and returns no lines for blank text; wrapPlain cuts the word and returns one empty
    // line, but no lines at all for width 0. In "ab cdefghij k l" at width 4 the long word does
    // not fill up the line of "ab". Centring adds spaces in front only: "ab cd" has 3 characters
    // of room at width 8 and gets 1.
    const std::vector<Case> cases = {
        {"wrap fills greedily",
         &H::wrap,
         QStringLiteral("een twee  drie\tvier"),
         9,
         {QStringLiteral("een twee"), QStringLiteral("drie vier")}},
        {"wrap keeps a long word whole", &H::wrap, word45, 40, {word45}},
        {"wrap of no words", &H::wrap, QStringLiteral("  \n "), 40, {}},
        {"plain wrap cuts a long word", &H::wrapPlain, word45, 40, {word45.left(40), word45.mid(40)}},
        {"plain wrap starts afresh after a cut word",
         &H::wrapPlain,
         QStringLiteral("ab cdefghij k l"),
         4,
         {QStringLiteral("ab"), QStringLiteral("cdef"), QStringLiteral("ghij"), QStringLiteral("k l")}},
        {"plain wrap of no words is one empty line", &H::wrapPlain, QString(), 10, {QString()}},
        {"plain wrap to no width", &H::wrapPlain, QStringLiteral("tekst"), 0, {}},
        {"centred: half of the room in front",
         &H::wrapCenter,
         QStringLiteral("Venquil 9"),
         40,
         {spaces(15) + QStringLiteral("Venquil 9")}},
        {"centred: odd room rounds down",
         &H::wrapCenter,
         QStringLiteral("ab cd"),
         8,
         {QStringLiteral(" ab cd")}},
        {"centred: a full line stays",
         &H::wrapCenter,
         QStringLiteral("abcd efgh"),
         4,
         {QStringLiteral("abcd"), QStringLiteral("efgh")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wrapper(c.text, c.width), c.lines) << c.name;
}

TEST(ReceiptTextHelpersTest, PaddingAndColumns) {
    struct Case {
        const char* name;
        // The helper calls run while the table is being built, so the loop below only compares
        // finished strings.
        QString actual;
        QString expected;
    };
    // A label and its value need at least one space between them: "Ref:" and 6 characters fill
    // width 11 exactly. With 7 the value moves below the label, right-aligned, inside the same
    // string after a newline, so one list element can print as two lines. In two columns the right
    // text wins: 9 - 3 - 1 leaves 5 characters for "abcdef". Both pad functions keep the first
    // characters when they cut.
    const std::vector<Case> cases = {
        {"fill", H::fill(3, QLatin1Char('-')), QStringLiteral("---")},
        {"pad right", H::padRight(QStringLiteral("ab"), 4), QStringLiteral("ab  ")},
        {"pad right cuts", H::padRight(QStringLiteral("abcdef"), 3), QStringLiteral("abc")},
        {"pad left", H::padLeft(QStringLiteral("ab"), 4), QStringLiteral("  ab")},
        {"pad left cuts from the left end", H::padLeft(QStringLiteral("abcdef"), 3), QStringLiteral("abc")},
        {"label and value with a gap",
         H::labelValueLine(QStringLiteral("Totaal:"), QStringLiteral(" 5,00 "), 20),
         QStringLiteral("Totaal:") + spaces(9) + QStringLiteral("5,00")},
        {"label without colon gets one",
         H::labelValueLine(QStringLiteral("Auth."), QStringLiteral("1234"), 14),
         QStringLiteral("Auth.:    1234")},
        {"label and value of exactly the width",
         H::labelValueLine(QStringLiteral("Ref:"), QStringLiteral("abcdef"), 11),
         QStringLiteral("Ref: abcdef")},
        {"one character more: value under the label",
         H::labelValueLine(QStringLiteral("Ref:"), QStringLiteral("abcdefg"), 11),
         QStringLiteral("Ref: \n    abcdefg")},
        {"empty value pads to the width", H::labelValueLine(QStringLiteral("Datum/tijd:"), QString(), 14),
         QStringLiteral("Datum/tijd:   ")},
        {"two columns", H::twoColumnLine(QStringLiteral("ORDER: 37"), QStringLiteral("PAGER: 12"), 24),
         QStringLiteral("ORDER: 37      PAGER: 12")},
        {"two columns, no left", H::twoColumnLine(QString(), QStringLiteral("PAGER: 12"), 12),
         QStringLiteral("PAGER: 12   ")},
        {"two columns, no right", H::twoColumnLine(QStringLiteral("ORDER: 37"), QString(), 12),
         QStringLiteral("ORDER: 37   ")},
        {"two columns touching: left cut",
         H::twoColumnLine(QStringLiteral("abcdef"), QStringLiteral("xyz"), 9), QStringLiteral("abcde xyz")},
        {"two columns, no room for left", H::twoColumnLine(QStringLiteral("abc"), QStringLiteral("wxyz"), 5),
         QStringLiteral("wxyz")},
        {"two columns, right cut to the width",
         H::twoColumnLine(QStringLiteral("abc"), QStringLiteral("vwxyz"), 4), QStringLiteral("vwxy")},
        {"two columns, negative width", H::twoColumnLine(QStringLiteral("abc"), QStringLiteral("xyz"), -1),
         QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    // The two spaces of indent count towards the width, so at 6 four characters of the text
    // remain; shorter lines are not padded at the end.
    EXPECT_EQ(H::indentReceiptLines({QStringLiteral("abc"), QStringLiteral("abcdef")}, 6),
              (QStringList{QStringLiteral("  abc"), QStringLiteral("  abcd")}));
}

TEST(ReceiptTextHelpersTest, ProductLinesAtForty) {
    // The price column is 10 wide for ordinary lines and 13 for weight lines, whose price ends in
    // "/kg". The name column gives up those 3 characters, 22 to 19, so the total stays 40.
    const auto price = [](const char* text, int width = 10) {
        return QString::fromUtf8(text).rightJustified(width);
    };
    // rightJustified pads but does not cut, so an expected amount over 8 characters would make the
    // line too long.
    const auto amount = [](const char* text) { return QString::fromUtf8(text).rightJustified(8); };
    const auto name = [](const QString& text, int width = 22) { return text.leftJustified(width); };
    struct Case {
        const char* name;
        const char* line;
        QStringList expected;
    };
    // A total is taken as net, and VAT is added to it. For two colas at 900 basis points a net 500
    // becomes 545, and 545 / 2 prints as 2,73. A net 459 becomes 500, which is again 2 x 250, so
    // the unit price stays 2,50. Quantity 0 cannot be divided by and shows the line's own price.
    // Continued names are indented by the length of "1 x ", leaving 18 characters; a quantity that
    // fills the whole column leaves none, and then the amount stands alone.
    const std::vector<Case> cases = {
        {"two colas",
         R"({"name":" Cola ","quantity":2.0,"unitPriceCents":250,"totalCents":500})",
         {name("2 x Cola") + price("@ 2,50") + amount("5,00")}},
        {"net price gets its VAT added",
         R"({"name":"Cola","quantity":2.0,"unitPriceCents":250,"totalCents":500,"taxRatePercentBasisPoints":900})",
         {name("2 x Cola") + price("@ 2,73") + amount("5,45")}},
        {"gross price is paid as it is",
         R"({"name":"Cola","quantity":2.0,"unitPriceCents":250,"totalCents":459,"taxRatePercentBasisPoints":900})",
         {name("2 x Cola") + price("@ 2,50") + amount("5,00")}},
        {"fractional quantity",
         R"({"name":"Taart","quantity":1.5,"unitPriceCents":300,"totalCents":450})",
         {name("1.5 x Taart") + price("@ 3,00") + amount("4,50")}},
        {"weight line",
         R"({"name":"Kaas","quantity":0.3456,"isWeightLine":true,"unitPriceCents":1999,"totalCents":691})",
         {name("0,346 kg x Kaas", 19) + price("@ 19,99/kg", 13) + amount("6,91")}},
        {"weight flag must be exactly true",
         R"({"name":"Kaas","quantity":0.5,"isWeightLine":"true","unitPriceCents":1000,"totalCents":500})",
         {name("0.5 x Kaas") + price("@ 10,00") + amount("5,00")}},
        {"quantity 0 shows the own unit price",
         R"({"name":"Cola","quantity":0,"unitPriceCents":250,"totalCents":0})",
         {name("0 x Cola") + price("@ 2,50") + amount("0,00")}},
        {"return line",
         R"({"name":"Cola","quantity":-1.0,"unitPriceCents":250,"totalCents":-250})",
         {name("-1 x Cola") + price("@ 2,50") + amount("-2,50")}},
        {"long name wraps, price on the last line",
         R"({"name":"Grote pizza margherita met extra kaas","quantity":1.0,"unitPriceCents":1250,"totalCents":1250})",
         {QStringLiteral("1 x Grote pizza").leftJustified(40),
          QStringLiteral("    margherita met").leftJustified(40),
          name("    extra kaas") + price("@ 12,50") + amount("12,50")}},
        {"a word longer than the column is cut",
         R"({"name":"Supercalifragilisticexpialidocious","quantity":1,"unitPriceCents":100,"totalCents":100})",
         {QStringLiteral("1 x Supercalifragilist").leftJustified(40),
          name("    icexpialidocious") + price("@ 1,00") + amount("1,00")}},
        {"no room for the name: amount alone",
         R"({"name":"Cola","quantity":"1234567890123456789","unitPriceCents":0,"totalCents":250})",
         {QStringLiteral("2,50").rightJustified(40)}},
        {"empty line object", R"({})", {name("0 x ") + price("@ 0,00") + amount("0,00")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(H::productLines(Json::parse(c.line), 40), c.expected) << c.name;
}

TEST(ReceiptTextHelpersTest, AttachedLines) {
    struct Case {
        const char* name;
        const char* line;
        int width;
        QStringList expected;
    };
    // The indent is taken from the room of the text: a note at width 14 wraps at 12, where
    // "Opmerking: graag" does not fit. A modifier gives up 2 characters of its name column, so its
    // price and amount stay right below those of the main line. A nameless representation line
    // still yields one element, holding the indent.
    const std::vector<Case> cases = {
        {"note",
         R"({"lineType":"note","name":" zonder ui "})",
         40,
         {QStringLiteral("  Opmerking: zonder ui")}},
        {"note without name", R"({"lineType":"note","name":null})", 40, {QStringLiteral("  Opmerking")}},
        {"long note wraps to the width less two",
         R"({"lineType":"note","name":"graag extra heet"})",
         14,
         {QStringLiteral("  Opmerking:"), QStringLiteral("  graag extra"), QStringLiteral("  heet")}},
        {"reason line", R"({"lineType":"waste","name":"Gevallen"})", 40, {QStringLiteral("  Gevallen")}},
        {"representation without name", R"({"lineType":"representation"})", 40, {QStringLiteral("  ")}},
        {"modifier: indented product line",
         R"({"lineType":"modifier","name":"Extra kaas","quantity":1.0,"unitPriceCents":100,"totalCents":100})",
         40,
         {QStringLiteral("  1 x Extra kaas").leftJustified(22) + QStringLiteral("@ 1,00").rightJustified(10) +
          QStringLiteral("1,00").rightJustified(8)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(H::attachedReceiptLineLines(Json::parse(c.line), c.width), c.expected) << c.name;
}

TEST(ReceiptTextHelpersTest, NormalizesForComparison) {
    // Trims the ends, turns a run of whitespace into one space and lowers the case.
    EXPECT_EQ(H::normalizeText(QStringLiteral("  Zonder\t  UI \n")), QStringLiteral("zonder ui"));
}

} // namespace
} // namespace venquil::receipt_thermal_text_layout_helpers_test
