/*
 * Pins down how CSV text is cut into records and how raw bytes become text. One table goes through
 * readCsvRecords and is compared as whole records, so a wrong starting line fails just like a
 * wrong cell; the decoder is checked apart from it, on bytes written as hex escapes.
 */
#include "core/domain/csv_records.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace venquil::csv_records_test {
namespace {

struct Case {
    const char* name;
    const char* text;
    std::vector<CsvRecord> expected;
};

TEST(CsvRecordsTest, SplitsRecordsAndKnowsTheLineWhereEachStarts) {
    const Case cases[] = {
        {"plain", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"final line feed starts nothing", "a,b\n", {{1, {"a", "b"}}}},
        {"empty fields", ",,\n", {{1, {"", "", ""}}}},
        {"empty line is a record of one empty cell", "a\n\nb", {{1, {"a"}}, {2, {""}}, {3, {"b"}}}},
        {"quoted comma", "\"a,b\",c", {{1, {"a,b", "c"}}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x", {{1, {"say \"hi\"", "x"}}}},
        {"quoted line feed counts as a line",
         "h\n\"two\nlines\",x\nnext",
         {{1, {"h"}}, {2, {"two\nlines", "x"}}, {4, {"next"}}}},
        {"carriage returns stay in the cells", "a,b\r\nc\r\n", {{1, {"a", "b\r"}}, {2, {"c\r"}}}},
        {"empty quoted field", "\"\",x", {{1, {"", "x"}}}},
        // Broken quoting never fails.
        {"stray quote inside a field is kept", "ab\"c,d", {{1, {"ab\"c", "d"}}}},
        {"text after a closing quote joins the field", "\"ab\"cd,e", {{1, {"abcd", "e"}}}},
        {"unclosed quote runs to the end", "\"ab,c\nd", {{1, {"ab,c\nd"}}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readCsvRecords(QString::fromUtf8(c.text)), c.expected) << c.name;
}

TEST(CsvRecordsTest, DecodesUtf8ElseLatin1) {
    EXPECT_EQ(decodeUtf8OrLatin1(QByteArray("Caf\xc3\xa9,\xe2\x82\xac")), QStringLiteral("Café,€"));
    // Not valid UTF-8: every byte is its own character, also a lone byte at the very end.
    EXPECT_EQ(decodeUtf8OrLatin1(QByteArray("Cr\xe8me br\xfbl\xe9")), QStringLiteral("Crème brûlé"));
    // Byte 0x80 becomes U+0080, as in Latin-1, not the euro sign that Windows-1252 has there.
    EXPECT_EQ(decodeUtf8OrLatin1(QByteArray("\x80 2,50")), QString(QChar(0x80)) + QStringLiteral(" 2,50"));
    EXPECT_EQ(decodeUtf8OrLatin1(QByteArray()), QString());
}

} // namespace
} // namespace venquil::csv_records_test
