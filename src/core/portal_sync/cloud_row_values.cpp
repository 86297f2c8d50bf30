/*
 * Reads single values from a JSON row and turns them into optional Qt values. The row readers
 * fetch the member through present(), so absent and null take the same path to nullopt. For texts
 * and numbers a wrong type goes to wrongType(), which throws with the key and the expected kind;
 * the time reader gives none instead.
 */
#include "core/portal_sync/cloud_row_values.h"

#include "core/json/json_writer.h"
#include "core/json/peer_json.h"

#include <cmath>

namespace venquil::cloud_row {

namespace cloud_row_values_detail {

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw CloudRowValueError(
        QStringLiteral("\"%1\" is no %2").arg(QString::fromLatin1(key), QString::fromLatin1(expected)));
}

// nullopt here means unusable, not absent: the caller has already ruled out absent and null, and
// turns it into an error.
std::optional<qint64> wholePart(const Json& value) {
    if (value.is_number_integer())
        return peerJsonInt64(value);
    if (!value.is_number_float())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    // The bounds of a 64-bit integer that a double can hold exactly.
    constexpr double kLimit = 9223372036854775808.0;
    const double whole = std::trunc(number);
    // Casting a double outside the 64-bit range is undefined behaviour, so this check must come
    // before the cast. 2^63 itself is refused, while -2^63 still fits and passes.
    if (whole >= kLimit || whole < -kLimit)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

} // namespace cloud_row_values_detail

const Json* present(const Json& row, const char* key) {
    return peerJsonField(row, key);
}

std::optional<QString> textOrNone(const Json& row, const char* key) {
    const Json* value = present(row, key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_string())
        cloud_row_values_detail::wrongType(key, "text");
    return value->get<QString>();
}

std::optional<qint64> wholeNumberOrNone(const Json& row, const char* key) {
    const Json* value = present(row, key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_number())
        cloud_row_values_detail::wrongType(key, "number");
    const std::optional<qint64> whole = cloud_row_values_detail::wholePart(*value);
    if (!whole)
        cloud_row_values_detail::wrongType(key, "number in range");
    return whole;
}

std::optional<qint64> wholeNumberOrNumericText(const Json& row, const char* key) {
    const Json* value = present(row, key);
    // Absent, null and non-text values follow wholeNumberOrNone. A text is trimmed and must be
    // whole: " 50000 " gives 50000, while "3.5" and an empty text raise.
    if (value == nullptr || !value->is_string())
        return wholeNumberOrNone(row, key);
    bool ok = false;
    const qint64 number = value->get<QString>().trimmed().toLongLong(&ok);
    if (!ok)
        cloud_row_values_detail::wrongType(key, "whole number");
    return number;
}

std::optional<QDateTime> utcTimeOrNone(const Json& row, const char* key) {
    const Json* value = present(row, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    const QString text = value->get<QString>().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

QByteArray boundUtf8(const std::string& text) {
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Text that would change on its way through QString takes the copying path below, where the
    // result owns its data.
    if (utf8KeepsItsBytes(bytes))
        return QByteArray::fromRawData(text.data(), bytes.size());
    return QString::fromUtf8(bytes).toUtf8();
}

} // namespace venquil::cloud_row
