/*
 * Reads typed fields out of a JSON snapshot and reports a bad field with its name, expected type
 * and actual value. The readers share one lookup that treats a missing key and a null alike, and
 * differ in what they do next: throw, return nothing or use a fallback. A present value of the
 * wrong type throws in all of them. Date fields are then handed to parseIso8601, which has its own
 * error type for text it cannot read and returns UTC.
 */
#include "core/masterdata/masterdata_snapshot_codec.h"

#include "core/domain/masterdata_source.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace venquil {

namespace {

// The member, or nullptr when it is missing or null (or the map is no object).
const Json* snapshotMember(const Json& map, std::string_view key) {
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(std::string(key));
    if (it == map.end() || it->is_null())
        return nullptr;
    // Points into the caller's map, so it is valid only while that map lives and is not changed.
    return &*it;
}

// A list or map from another machine may be nested arbitrarily deep or be very large: its text in an error
// message shows a few levels and a few hundred characters, the rest as "…". A full dump would recurse once
// per level and could overflow the stack.
constexpr int kMasterdataValueTextDepth = 8;
constexpr std::size_t kMasterdataValueTextLength = 300;

// Writes compact JSON into one shared buffer, so the length already used counts across all levels.
// Nested values recurse with depth + 1, which bounds the recursion.
void appendValueText(const Json& value, int depth, std::string& out) {
    if (out.size() >= kMasterdataValueTextLength) {
        out += "\u2026";
        return;
    }
    if (!value.is_structured()) {
        out += value.dump();
        return;
    }
    const bool isObject = value.is_object();
    // An empty list or map at the limit is still written as it is, since it needs no further
    // recursion. Of nine nested lists around a number, the first eight are opened normally and the
    // ninth, at depth 8, becomes a bracketed "…".
    if (depth >= kMasterdataValueTextDepth && !value.empty()) {
        out += isObject ? "{\u2026}" : "[\u2026]";
        return;
    }
    out += isObject ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        // Ends the loop itself. Without this test every remaining element would still be visited,
        // and each would add its own "…".
        if (out.size() >= kMasterdataValueTextLength) {
            out += "\u2026";
            break;
        }
        if (isObject) {
            // Dumping the key as a JSON string gives it quotes and escapes.
            out += Json(it.key()).dump();
            out += ':';
        }
        appendValueText(*it, depth + 1, out);
    }
    // Also reached after a break, so a shortened list or map still gets its closing bracket.
    out += isObject ? '}' : ']';
}

// A string at the top level is shown without JSON quotes or escapes; strings inside a list or map
// keep them.
QString valueText(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    std::string out;
    appendValueText(value, 0, out);
    return QString::fromStdString(out);
}

// A JSON number's integer part; nothing for a value that is no number or lies outside 64 bits.
std::optional<qint64> truncatedNumber(const Json& value) {
    // The library's integer test is also true for unsigned numbers, so these are excluded here and
    // get their own range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // 9223372036854775807 still fits; one more would turn negative in the cast and gives
        // nothing instead.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (value.is_number_float()) {
        // Truncation goes toward zero: 12.9 becomes 12 and -12.9 becomes -12. The range test must
        // come before the cast, because casting a double that does not fit is undefined behaviour.
        const double d = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or above it (or NaN, infinity) does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return std::nullopt;
}

} // namespace

// Both integer kinds share one name, since the difference between signed and unsigned storage
// means nothing to a reader of the message. Kinds without their own case are named "null".
QString masterdataJsonKindName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return QStringLiteral("String");
    case Json::value_t::boolean:
        return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("int");
    case Json::value_t::number_float:
        return QStringLiteral("double");
    case Json::value_t::object:
        return QStringLiteral("Map");
    case Json::value_t::array:
        return QStringLiteral("List");
    default:
        return QStringLiteral("null");
    }
}

// Builds the error and returns it, leaving the throw to the caller. A null pointer stands for an
// absent member and reads "got null (null)". For a key "price" holding the text abc, an int reader
// reports: masterdata snapshot field "price" expected int, got String (abc).
MasterdataSnapshotStateError MasterdataSnapshotCodec::missing(std::string_view key, const Json* value,
                                                              const QString& expected) {
    const QString type = value ? masterdataJsonKindName(*value) : QStringLiteral("null");
    const QString text = value ? valueText(*value) : QStringLiteral("null");
    return MasterdataSnapshotStateError(QStringLiteral("masterdata snapshot field \"") +
                                        QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())) +
                                        QStringLiteral("\" expected ") + expected + QStringLiteral(", got ") +
                                        type + QStringLiteral(" (") + text + QLatin1Char(')'));
}

QString MasterdataSnapshotCodec::stringField(const Json& map, std::string_view key) {
    const Json* v = snapshotMember(map, key);
    if (!v || !v->is_string())
        throw missing(key, v, QStringLiteral("String"));
    return QString::fromStdString(v->get<std::string>());
}

// Only absence or null gives nothing; a number under this key throws instead of being converted.
// The "?" in the expected type tells the message apart from that of the required reader.
std::optional<QString> MasterdataSnapshotCodec::stringFieldOrNull(const Json& map, std::string_view key) {
    const Json* v = snapshotMember(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw missing(key, v, QStringLiteral("String?"));
    return QString::fromStdString(v->get<std::string>());
}

// An empty string is a present value and is returned as such, not replaced by the fallback.
QString MasterdataSnapshotCodec::stringFieldOr(const Json& map, std::string_view key,
                                               const QString& fallback) {
    const Json* v = snapshotMember(map, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw missing(key, v, QStringLiteral("String"));
    return QString::fromStdString(v->get<std::string>());
}

// Accepts a fractional number and drops its fraction. A missing key, a non-number and a number
// outside 64 bits all end in the same error.
qint64 MasterdataSnapshotCodec::intField(const Json& map, std::string_view key) {
    const Json* v = snapshotMember(map, key);
    const auto n = v ? truncatedNumber(*v) : std::nullopt;
    if (!n)
        throw missing(key, v, QStringLiteral("int"));
    return *n;
}

std::optional<qint64> MasterdataSnapshotCodec::intFieldOrNull(const Json& map, std::string_view key) {
    const Json* v = snapshotMember(map, key);
    if (!v)
        return std::nullopt;
    const auto n = truncatedNumber(*v);
    if (!n)
        throw missing(key, v, QStringLiteral("int?"));
    return n;
}

// The fallback covers absence only. A number that is present but does not fit in 64 bits throws,
// so damaged data is not hidden behind a default.
qint64 MasterdataSnapshotCodec::intFieldOr(const Json& map, std::string_view key, qint64 fallback) {
    const Json* v = snapshotMember(map, key);
    if (!v)
        return fallback;
    const auto n = truncatedNumber(*v);
    if (!n)
        throw missing(key, v, QStringLiteral("int"));
    return *n;
}

// Numbers such as 0 and 1 are not taken as booleans.
bool MasterdataSnapshotCodec::boolField(const Json& map, std::string_view key) {
    const Json* v = snapshotMember(map, key);
    if (!v || !v->is_boolean())
        throw missing(key, v, QStringLiteral("bool"));
    return v->get<bool>();
}

bool MasterdataSnapshotCodec::boolFieldOr(const Json& map, std::string_view key, bool fallback) {
    const Json* v = snapshotMember(map, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        throw missing(key, v, QStringLiteral("bool"));
    return v->get<bool>();
}

// Two error types can leave here: a missing or non-string value gives the state error, and a
// string that is no valid date gives the format error from parseIso8601.
QDateTime MasterdataSnapshotCodec::dateTimeField(const Json& map, std::string_view key) {
    const Json* v = snapshotMember(map, key);
    if (!v || !v->is_string())
        throw missing(key, v, QStringLiteral("ISO 8601 String"));
    return parseIso8601(QString::fromStdString(v->get<std::string>()));
}

std::optional<QDateTime> MasterdataSnapshotCodec::dateTimeFieldOrNull(const Json& map, std::string_view key) {
    const Json* v = snapshotMember(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw missing(key, v, QStringLiteral("ISO 8601 String?"));
    return parseIso8601(QString::fromStdString(v->get<std::string>()));
}

// More lenient than the other fallback readers: a string that is not a known source name also
// gives the fallback. A value that is no string still throws.
QString MasterdataSnapshotCodec::sourceNameFieldOr(const Json& map, std::string_view key,
                                                   const QString& fallback) {
    const Json* v = snapshotMember(map, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw missing(key, v, QStringLiteral("MasterdataSource name"));
    const QString name = QString::fromStdString(v->get<std::string>());
    return isValidMasterdataSource(name) ? name : fallback;
}

// Works in three steps: match the shape, check date and time as calendar values, then apply the
// zone and convert. For example, 2024-03-05T10:15:30.5+02:00 becomes 08:15:30.500 UTC on the same
// day.
QDateTime MasterdataSnapshotCodec::parseIso8601(const QString& text) {
    // Separators are optional, so 20240305 matches as well. Groups 1 to 7 are year, month, day,
    // hour, minute, second and fraction; 8 is the whole zone, 9 its sign, 10 and 11 its hours and
    // minutes. The zone sits inside the optional time part, so a date alone cannot carry one.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto fail = [&text]() {
        return MasterdataSnapshotFormatError(QStringLiteral("Invalid date format: ") + text);
    };
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        throw fail();
    // An absent group counts as 0, which makes a date without a time midnight and an offset such
    // as +02 a whole number of hours.
    const auto number = [&m](int group) {
        return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt();
    };
    const QDate date(number(1), number(2), number(3));
    int msec = 0;
    // Keeps the first three digits and pads on the right, because the digits are a decimal
    // fraction: "5" is 500 ms, and "123987" is cut to 123 ms.
    if (!m.captured(7).isEmpty())
        msec = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(number(4), number(5), number(6), msec);
    // The pattern checks only digit counts, so a value such as 30 February or hour 25 is caught
    // here.
    if (!date.isValid() || !time.isValid())
        throw fail();
    QDateTime result;
    // Text without a zone is read in the machine's local time, so its UTC result depends on that
    // machine's time zone setting.
    if (m.captured(8).isEmpty()) {
        result = QDateTime(date, time, Qt::LocalTime);
    } else if (m.captured(9).isEmpty()) {
        result = QDateTime(date, time, Qt::UTC);
    } else {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            throw fail();
        // The sign applies to hours and minutes together: -05:30 gives -(5 * 3600 + 30 * 60) =
        // -19800 seconds.
        const int sign = m.captured(9) == QStringLiteral("-") ? -1 : 1;
        result = QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
    }
    if (!result.isValid())
        throw fail();
    // Whichever zone branch was taken, callers receive UTC and can compare results directly.
    return result.toUTC();
}

} // namespace venquil
