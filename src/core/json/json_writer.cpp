/*
 * Builds JSON text by appending straight to one byte array, with a single flag that remembers
 * whether a finished value came just before. Whatever starts a value or a key first calls
 * separate(), which adds the comma when the flag is set; opening a container or writing a key
 * clears the flag, and finishing a value or container sets it. Nesting is not tracked, so the
 * caller must pair begin and end calls and write a key before each value in an object. Texts reach
 * the output through appendEscaped, which needs either UTF-8 bytes or pure ASCII code units.
 */
#include "core/json/json_writer.h"

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>

namespace venquil {

namespace json_writer_detail {

// True when QString::fromUtf8 followed by toUtf8 gives the same bytes back: well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF, nothing cut short) that does not open with a
// byte-order mark.
bool keepsItsBytes(QByteArrayView text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    if (text.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return false;
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        // The allowed range of the second byte. Some lead bytes narrow it: after E0 a byte below
        // A0 would be an overlong form, after ED one above 9F a surrogate, after F0 one below 90
        // overlong again, and after F4 one above 8F would pass U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length test must come first: it keeps p[1] and the loop below from reading past the
        // end when a sequence is cut short.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The escape of one ASCII character, or none when it stands as it is.
const char* escapeOf(unsigned char c, char (&buffer)[7]) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    if (c >= 0x20)
        return nullptr;
    static const char kHex[] = "0123456789abcdef";
    buffer[0] = '\\', buffer[1] = 'u', buffer[2] = '0', buffer[3] = '0';
    buffer[4] = kHex[c >> 4], buffer[5] = kHex[c & 0xF], buffer[6] = '\0';
    return buffer;
}

// The bytes each character below 0x100 takes inside a JSON string: 1 as it is, 2 for a short escape, 6
// for "\u00xx".
constexpr std::array<unsigned char, 256> kEscapedLength = [] {
    std::array<unsigned char, 256> lengths{};
    // Control characters get 6 first, then the seven with a short escape are set back to 2. The
    // table must agree with escapeOf, since appendEscaped copies exactly this many bytes of the
    // escape. Bytes from 0x80 up count as 1, so UTF-8 passes through unchanged.
    for (size_t c = 0; c < lengths.size(); ++c)
        lengths[c] = c < 0x20 ? 6 : 1;
    for (const unsigned char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'})
        lengths[c] = 2;
    return lengths;
}();

// Appends `text` (bytes, or UTF-16 code units all below 0x80) quoted and escaped: the length is counted
// first, so the output grows once and is written in place.
template <typename Unit> void appendEscaped(QByteArray& out, const Unit* text, qsizetype size) {
    // Starts at 2 for the quotes. For a"b the sum is 2 + 1 + 2 + 1 = 6, the bytes of "a\"b" with
    // its quotes. `text` must not point into `out`, because the resize may move that buffer.
    qsizetype length = 2;
    for (qsizetype i = 0; i < size; ++i)
        length += kEscapedLength[static_cast<unsigned char>(text[i])];
    const qsizetype start = out.size();
    out.resize(start + length);
    char* o = out.data() + start;
    *o++ = '"';
    bool copied = false;
    if constexpr (sizeof(Unit) == 1) {
        // An empty view may carry no pointer at all, which memcpy must not be given.
        if (length == size + 2 && size > 0) {
            std::memcpy(o, text, static_cast<size_t>(size));
            o += size;
            copied = true;
        }
    }
    if (!copied) {
        char buffer[7];
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (kEscapedLength[c] == 1) {
                *o++ = static_cast<char>(c);
                continue;
            }
            const size_t n = kEscapedLength[c];
            std::memcpy(o, escapeOf(c, buffer), n);
            o += n;
        }
    }
    *o = '"';
}

} // namespace json_writer_detail

using namespace json_writer_detail;

bool utf8KeepsItsBytes(QByteArrayView text) {
    return keepsItsBytes(text);
}

// For beginObject, key a, value 1, key b, value 2, endObject only the second key finds the flag
// set, which gives {"a":1,"b":2}.
JsonWriter& JsonWriter::beginObject() {
    separate();
    _out.append('{');
    _afterValue = false;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    _out.append('}');
    _afterValue = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    _out.append('[');
    _afterValue = false;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    _out.append(']');
    _afterValue = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    escaped(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
    // Clearing the flag after the colon keeps the value that follows from getting a comma of its
    // own.
    _out.append(':');
    _afterValue = false;
    return *this;
}

JsonWriter& JsonWriter::value(const QString& text) {
    separate();
    if (isAscii(text)) {
        // ASCII code units are written without a UTF-8 copy; the check is required because
        // appendEscaped keeps only the low byte of each unit.
        appendEscaped(_out, text.utf16(), text.size());
    } else {
        escaped(text.toUtf8());
    }
    _afterValue = true;
    return *this;
}

JsonWriter& JsonWriter::utf8(QByteArrayView text) {
    separate();
    if (keepsItsBytes(text))
        escaped(text);
    else
        escaped(QString::fromUtf8(text).toUtf8());
    _afterValue = true;
    return *this;
}

JsonWriter& JsonWriter::value(qint64 number) {
    separate();
    // The longest qint64, the minimum with its sign, takes 20 characters, so to_chars has room. It
    // writes no terminator, hence the explicit length.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    _out.append(digits, static_cast<qsizetype>(written.ptr - digits));
    _afterValue = true;
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    _out.append(flag ? QByteArrayView("true") : QByteArrayView("false"));
    _afterValue = true;
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    _out.append(QByteArrayView("null"));
    _afterValue = true;
    return *this;
}

// Nothing is parsed here: `json` must be exactly one complete value, or the commas around it no
// longer fit.
JsonWriter& JsonWriter::raw(QByteArrayView json) {
    separate();
    _out.append(json);
    _afterValue = true;
    return *this;
}

QByteArray JsonWriter::quoted(const QString& text) {
    JsonWriter writer;
    writer.value(text);
    return writer.take();
}

void JsonWriter::escaped(QByteArrayView utf8) {
    appendEscaped(_out, utf8.data(), utf8.size());
}

} // namespace venquil
