#pragma once

// Typed reads of kitchen JSON objects, shared by the payload and snapshot codecs. A missing key and a null
// both count as absent; a value of another JSON type throws KitchenCodecError.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace venquil {

// A kitchen JSON object that cannot be read as a whole.
class KitchenCodecError : public std::runtime_error {
public:
    explicit KitchenCodecError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace kitchen_json {

// The member, or nullptr when it is missing or null. Throws when `object` is no JSON object.
const Json* member(const Json& object, const char* key);

std::optional<QString> optString(const Json& object, const char* key);
// A JSON number cut to an integer (decimals dropped, limited to the range of int).
std::optional<int> optInt(const Json& object, const char* key);
std::optional<bool> optBool(const Json& object, const char* key);
// An array of strings; `dropOthers` skips elements that are no strings instead of failing.
QStringList stringList(const Json& object, const char* key, bool dropOthers);

// A JSON number cut to an integer; throws for anything else.
int numberToInt(const Json& value, const char* key);

Json optionalText(const std::optional<QString>& value);
Json optionalInt(const std::optional<int>& value);

// ISO 8601 of the time as held: local times without a zone, UTC with "Z".
QString isoTime(const QDateTime& time);
Json optionalTime(const std::optional<QDateTime>& time);
// Any ISO 8601 date-time text; no text or unparseable text gives none.
std::optional<QDateTime> readTime(const Json& object, const char* key);

} // namespace kitchen_json
} // namespace venquil
