#pragma once

// Reading master-data rows pulled from the cloud portal: one strict set of readers for every section, the
// facts shared by one pull run, and the version rule of pulled rows. A row that cannot be read raises a
// PulledRowError naming the section, the row's id, the key and the expected kind, never the value (a users
// row holds PINs and login codes).

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace venquil {

// What every section writer of one pull run shares: the run's one time stamp and the sync's own tenant
// and location.
struct PortalPullRun {
    QDateTime now;
    QString tenantId;
    QString locationId;
};

class PulledRowError : public std::runtime_error {
public:
    explicit PulledRowError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// One JSON object of an export list. Absent, null and a value of the wrong type are told apart: a
// required key must be present with its kind; an optional key gives its default when absent (and, for the
// "OrNull" readers, none when null); any other type fails.
class PulledRow {
public:
    // Fails when `value` is no object. The row's id (read as text when present) names it in errors.
    PulledRow(QString section, const Json& value);

    const Json& json() const { return *_value; }
    const QString& id() const { return _id; }
    bool has(const char* key) const; // present and not null

    QString text(const char* key) const;
    QString text(const char* key, const QString& fallback) const;
    std::optional<QString> textOrNull(const char* key) const;
    // An integral number (12.0 included) that fits 64 bits.
    qint64 integer(const char* key) const;
    qint64 integer(const char* key, qint64 fallback) const;
    std::optional<qint64> integerOrNull(const char* key) const;
    bool boolean(const char* key, bool fallback) const;
    std::optional<bool> booleanOrNull(const char* key) const;
    // A list or an object; absent or null give none.
    std::optional<Json> list(const char* key) const;
    std::optional<Json> object(const char* key) const;

    // The error for this row's key (for rules beyond the kind, such as a colour that is no hex text).
    [[noreturn]] void fail(const char* key, const char* expected) const;

private:
    const Json* find(const char* key) const; // nullptr when absent
    QString _section;
    const Json* _value;
    QString _id;
};

// The objects of the list under `key` of an export (absent or null: none); anything else fails.
std::vector<PulledRow> pulledRows(const QString& section, const Json& exportBody, const char* key);

// The text entries of a list, in order; an empty list for anything that is not a list.
QStringList idLijst(const Json& value);

// The version a pulled row gets: never below what is stored, never below the run's synthetic version.
qint64 pulledVersion(std::optional<qint64> storedVersion, const QDateTime& now);

} // namespace venquil
