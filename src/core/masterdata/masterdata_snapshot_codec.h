#pragma once

// Typed readers of one field of a master-data snapshot map (a JSON object with camelCase keys). The
// readers never coerce: a number written as text or a flag written as 0/1 is an error, not a value.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace venquil {

// A snapshot field that is missing where it is required, or holds a value of the wrong kind.
// Message: masterdata snapshot field "<key>" expected <kind>, got <type> (<value>)
// The kind of a JSON value as format errors name it: "String", "bool", "int", "double", "Map", "List" or
// "null".
QString masterdataJsonKindName(const Json& value);

class MasterdataSnapshotStateError : public std::logic_error {
public:
    explicit MasterdataSnapshotStateError(const QString& message)
        : std::logic_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

// A text that should be an ISO 8601 date-time but does not parse: "Invalid date format: <text>".
class MasterdataSnapshotFormatError : public std::runtime_error {
public:
    explicit MasterdataSnapshotFormatError(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

class MasterdataSnapshotCodec {
public:
    MasterdataSnapshotCodec() = delete;

    // A text; anything else, missing or null included, fails with kind "String".
    static QString stringField(const Json& map, std::string_view key);
    // None when missing or null; a text; anything else fails with kind "String?".
    static std::optional<QString> stringFieldOrNull(const Json& map, std::string_view key);
    // The fallback when missing or null; a text; anything else fails with kind "String".
    static QString stringFieldOr(const Json& map, std::string_view key, const QString& fallback);

    // A number's integer part (truncated toward zero); anything else fails with kind "int".
    static qint64 intField(const Json& map, std::string_view key);
    // None when missing or null; otherwise as intField, with kind "int?".
    static std::optional<qint64> intFieldOrNull(const Json& map, std::string_view key);
    // The fallback when missing or null; otherwise as intField.
    static qint64 intFieldOr(const Json& map, std::string_view key, qint64 fallback);

    // true or false; anything else (0, 1, "true" included) fails with kind "bool".
    static bool boolField(const Json& map, std::string_view key);
    // The fallback when missing or null; otherwise as boolField.
    static bool boolFieldOr(const Json& map, std::string_view key, bool fallback);

    // An ISO 8601 text (no zone designator: local time), in UTC. Not a text: kind "ISO 8601 String";
    // a text that does not parse throws MasterdataSnapshotFormatError.
    static QDateTime dateTimeField(const Json& map, std::string_view key);
    // None when missing or null; otherwise as dateTimeField, with kind "ISO 8601 String?".
    static std::optional<QDateTime> dateTimeFieldOrNull(const Json& map, std::string_view key);

    // The fallback when missing or null or when the text names no MasterdataSource ("local", "cloud",
    // "system", exact case); such a name as it stands. A value that is not a text fails with kind
    // "MasterdataSource name".
    static QString sourceNameFieldOr(const Json& map, std::string_view key,
                                     const QString& fallback = QStringLiteral("local"));

    // The error the readers throw for `key` holding `value` (nullptr: missing or null).
    static MasterdataSnapshotStateError missing(std::string_view key, const Json* value,
                                                const QString& expected);

    // Parses an ISO 8601 date-time text (date, optional time with fraction, optional Z or ±hh[:mm]);
    // without a zone designator the text is local time. Result in UTC; throws MasterdataSnapshotFormatError.
    static QDateTime parseIso8601(const QString& text);
};

} // namespace venquil
