#pragma once

// The stored form of printer role key lists (and of kitchen display screen key lists, which use the same
// form): the trimmed, non-blank keys as a compact JSON array text, or NULL when none remain.

#include "core/json/qt_json.h"

#include <QMap>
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

// Role keys "p1" to "p8" name the (at most eight) printer slots of a device's printer set-up, by position.
class PrinterRoleKeys {
public:
    PrinterRoleKeys() = delete;

    static constexpr int kMaxRoles = 8;

    // "p" and position + 1; not bounded, so position 8 gives "p9", which indexFor rejects.
    static QString forIndex(int index);
    // Position 0 to 7 of "p1" to "p8" ("p01" counts as "p1"); none for anything else.
    static std::optional<int> indexFor(const QString& key);
    // "p1", "p2", … to the ids of the first, second, … slot, for at most the first eight slots.
    static QMap<QString, QString> slotIdByRole(const QStringList& slotIds);
    // The same roles to the order-ticket target id of their slot.
    static QMap<QString, QString> orderTargetIdByRole(const QStringList& slotIds);
};

} // namespace venquil
