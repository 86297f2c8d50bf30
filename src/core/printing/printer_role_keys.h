#pragma once

// The stored form of printer role key lists (and of kitchen display screen key lists, which use the same
// form): the trimmed, non-blank keys as a compact JSON array text, or NULL when none remain.

#include "core/json/qt_json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

// ["p1","p3"] for p1 and " p3 "; none when no key remains. Order and repeats are kept.
std::optional<QString> encodePrinterRoleKeys(const QStringList& keys);

// The keys of any JSON value: the text elements of a list, or of the JSON array a text holds; every other
// value (null, a blank text, text that is not JSON, JSON that is no array, numbers, maps) gives no keys.
QStringList coercePrinterRoleKeys(const Json& value);

// The keys of a stored column value: none and unusable text give no keys.
QStringList coercePrinterRoleKeys(const std::optional<QString>& stored);

} // namespace venquil
