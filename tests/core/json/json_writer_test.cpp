// The one-pass JSON writer against nlohmann's dump of the same values: structure, numbers, and texts given
// as QString or as stored bytes (awkward ones from a table, and many random byte strings).

#include "core/json/json_writer.h"
#include "core/json/qt_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace venquil;

namespace json_writer_test {

namespace {

std::string dumpOf(const QString& text) {
    return Json(text).dump();
}

std::string written(const QByteArray& text) {
    return text.toStdString();
}

} // namespace

// Whole texts are compared, so key order matters. The writer puts keys down as they are called,
// and expected must be filled in the same order; this relies on Json keeping insertion order.
TEST(JsonWriterTest, StructureAndNumbersAreWrittenAsDumpWritesThem) {
    JsonWriter writer;
    // An empty optional becomes null, while a null QString, the value of the last key, becomes an
    // empty string. The raw call takes text that is already JSON and adds it as one array element,
    // with the comma before it still supplied by the writer.
    writer.beginObject()
        .field("min", std::numeric_limits<qint64>::min())
        .field("max", std::numeric_limits<qint64>::max())
        .field("negativeCents", qint64(-1250))
        .field("zero", 0)
        .field("yes", true)
        .field("no", false)
        .field("none", std::optional<qint64>())
        .field("some", std::optional<QString>(QStringLiteral("x")))
        .key("empty")
        .beginArray()
        .endArray()
        .key("emptyObject")
        .beginObject()
        .endObject()
        .key("nested")
        .beginArray()
        .beginObject()
        .field("a", 1)
        .endObject()
        .beginArray()
        .value(2)
        .null()
        .endArray()
        .raw("[\"r\"]")
        .endArray()
        .key("k\"\\\n")
        .value(QString())
        .endObject();

    Json expected = Json::object();
    expected["min"] = std::numeric_limits<qint64>::min();
    expected["max"] = std::numeric_limits<qint64>::max();
    expected["negativeCents"] = -1250;
    expected["zero"] = 0;
    expected["yes"] = true;
    expected["no"] = false;
    expected["none"] = nullptr;
    expected["some"] = "x";
    expected["empty"] = Json::array();
    expected["emptyObject"] = Json::object();
    expected["nested"] = Json::parse(R"([{"a":1},[2,null],["r"]])");
    expected["k\"\\\n"] = "";
    EXPECT_EQ(written(writer.text()), expected.dump());
}

TEST(JsonWriterTest, TextsAreEscapedAndEncodedAsDumpDoes) {
    // A high surrogate without its partner is legal inside a QString but has no UTF-8 encoding, so
    // the writer has to replace it in the same way as the QString conversion.
    QString loneSurrogate = QStringLiteral("a");
    loneSurrogate.append(QChar(0xD800));
    loneSurrogate.append(QLatin1Char('b'));
    QString everyControl;
    // Runs through all of ASCII, so it covers NUL and the other control characters as well as the
    // quote, the backslash and DEL.
    for (ushort c = 0; c < 0x80; ++c)
        everyControl.append(QChar(c));
    const std::vector<QString> texts = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("\"quoted\" \\ back/slash"),
        QStringLiteral("Café ü ß 中 😀"),
        everyControl,
        loneSurrogate,
        QString(QChar(0xFEFF)) + QStringLiteral("bom"),
        QStringLiteral("\u2028\u2029\u007f"),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(written(JsonWriter().value(text).take()), dumpOf(text)) << text.toStdString();
        // The static shortcut has to give the same text as a writer holding a single value.
        EXPECT_EQ(written(JsonWriter::quoted(text)), dumpOf(text));
    }
}

TEST(JsonWriterTest, StoredBytesAreWrittenAsTheirQStringWouldBe) {
    // The length 3 is passed because the constructor would otherwise stop at the NUL. The literal
    // before "bom" is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    const std::vector<QByteArray> stored = {
        QByteArray(),
        QByteArray("plain"),
        QByteArray("a\0b", 3),
        QByteArray("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), // é 中 😀
        QByteArray("\xEF\xBB\xBF"
                   "bom"),                          // a leading byte-order mark goes
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"),     // only the first one
        QByteArray("mid\xEF\xBB\xBF"),              // one inside stays
        QByteArray("\xC3("),                        // cut short
        QByteArray("\xC0\xAF"),                     // overlong
        QByteArray("\xED\xA0\x80"),                 // a surrogate
        QByteArray("\xF4\x90\x80\x80"),             // above U+10FFFF
        QByteArray("\xEF\xBF\xBE\xF4\x8F\xBF\xBF"), // noncharacters stay
        QByteArray("\x80\xFF\xFE"),
    };
    for (const QByteArray& bytes : stored) {
        // QString::fromUtf8 sets the standard: it drops a leading byte-order mark and puts
        // replacement characters where bytes are malformed. The writer must produce the same
        // result straight from the bytes.
        const QString text = QString::fromUtf8(bytes);
        EXPECT_EQ(written(JsonWriter().utf8(bytes).take()), dumpOf(text)) << bytes.toHex().toStdString();
        // True exactly when a round trip through QString returns the same bytes. The mark followed
        // by "bom" is six bytes and comes back as three, so the answer is false; with the mark
        // after "mid" nothing changes and it is true.
        EXPECT_EQ(utf8KeepsItsBytes(bytes), text.toUtf8() == bytes) << bytes.toHex().toStdString();
    }

    // Random byte strings, drawn mostly from the bytes that start, continue or break UTF-8 sequences.
    std::mt19937 random(20261219);
    // The values 8f/90 and 9f/a0 lie on either side of the limits that UTF-8 sets for the second
    // byte after f4, f0, ed and e0. The bytes ef, bb and bf are included so that byte-order marks
    // can turn up too.
    const std::vector<char> alphabet = {'a',    '"',    '\\',   '\n',   '\x01', '\x7f', '\x80',
                                        '\x8f', '\x90', '\x9f', '\xa0', '\xbb', '\xbf', '\xc0',
                                        '\xc2', '\xc3', '\xdf', '\xe0', '\xed', '\xef', '\xf0',
                                        '\xf4', '\xf5', '\xfe', '\xff'};
    std::uniform_int_distribution<int> length(0, 10);
    // Both bounds of this distribution are inclusive, hence the minus one. The length above can be
    // 0, so empty strings occur as well.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 5000; ++i) {
        QByteArray bytes;
        for (int n = length(random); n > 0; --n)
            bytes.append(alphabet[pick(random)]);
        const QString text = QString::fromUtf8(bytes);
        // ASSERT ends the test at the first mismatch, and the hex text is enough to repeat that
        // one string.
        ASSERT_EQ(written(JsonWriter().utf8(bytes).take()), dumpOf(text)) << bytes.toHex().toStdString();
        ASSERT_EQ(utf8KeepsItsBytes(bytes), text.toUtf8() == bytes) << bytes.toHex().toStdString();
    }
}

} // namespace json_writer_test
