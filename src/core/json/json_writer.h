#pragma once

// A JSON text written in one pass into a byte array, without a tree of values first. The bytes are the
// compact form that `Json::dump()` gives for the same values: no spaces, keys in the order written,
// non-ASCII text as UTF-8, quotes, backslashes and control characters escaped ("\u001f" in lower case),
// texts converted to UTF-8 the way QString does (an unpaired surrogate becomes "?", bytes that are no
// UTF-8 become U+FFFD, a leading byte-order mark is dropped).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string_view>

namespace venquil {

// True when QString::fromUtf8 followed by toUtf8 gives these bytes back (well-formed UTF-8 that does not
// open with a byte-order mark), so the stored bytes can stand for the text they are read as.
bool utf8KeepsItsBytes(QByteArrayView text);

class JsonWriter {
public:
    explicit JsonWriter(qsizetype reserve = 0) { _out.reserve(reserve); }

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The key of the next value; `name` is written as a JSON text.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(const QString& text);
    // A text given as the bytes SQLite or another store holds (meant as UTF-8).
    JsonWriter& utf8(QByteArrayView text);
    JsonWriter& value(qint64 number);
    JsonWriter& value(int number) { return value(static_cast<qint64>(number)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(const char*) = delete; // would silently become a yes/no
    JsonWriter& null();
    template <typename T> JsonWriter& value(const std::optional<T>& maybe) {
        return maybe ? value(*maybe) : null();
    }
    // A value that is JSON text already, written as it is.
    JsonWriter& raw(QByteArrayView json);

    template <typename T> JsonWriter& field(std::string_view name, const T& fieldValue) {
        key(name);
        return value(fieldValue);
    }

    void reserve(qsizetype bytes) { _out.reserve(bytes); }
    const QByteArray& text() const { return _out; }
    QByteArray take() { return std::move(_out); }

    // The compact JSON text of one text, as `value` writes it.
    static QByteArray quoted(const QString& text);

private:
    void separate() {
        if (_afterValue)
            _out.append(',');
    }
    void escaped(QByteArrayView utf8);

    QByteArray _out;
    bool _afterValue = false;
};

} // namespace venquil
