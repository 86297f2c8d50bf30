/*
 * Turns parsed JSON lists into rows whose typed readers either give a value or raise an error.
 * pulledRows wraps the entries of one list, and section writers then ask each row for its keys.
 * The readers look a key up through find, check its kind and hand a mismatch to fail, which builds
 * the error from the section and id kept in the row. Rows point into the JSON they were made from,
 * so that JSON has to stay alive and unchanged while they are used.
 */
#include "core/portal_sync/pulled_row.h"

#include "core/json/peer_json.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace venquil {

namespace {

// Runs in the initialiser list, before the constructor body has checked the kind of the value, so
// it must cope with a non-object itself. A missing or non-text id gives "?" here; a section that
// needs the id fails when it reads it as text.
QString rowIdOf(const Json& value) {
    if (!value.is_object())
        return QStringLiteral("?");
    const auto it = value.find("id");
    if (it == value.end() || !it->is_string())
        return QStringLiteral("?");
    return it->get<QString>();
}

} // namespace

PulledRow::PulledRow(QString section, const Json& value)
    : _section(std::move(section)), _value(&value), _id(rowIdOf(value)) {
    if (!value.is_object())
        throw PulledRowError(QStringLiteral("section=%1 row is no object").arg(_section));
}

void PulledRow::fail(const char* key, const char* expected) const {
    throw PulledRowError(QStringLiteral("section=%1 id=%2 key=%3 expected=%4")
                             .arg(_section, _id, QString::fromLatin1(key), QString::fromLatin1(expected)));
}

const Json* PulledRow::find(const char* key) const {
    const auto it = _value->find(key);
    return it == _value->end() ? nullptr : &*it;
}

bool PulledRow::has(const char* key) const {
    const Json* value = find(key);
    return value && !value->is_null();
}

QString PulledRow::text(const char* key) const {
    const Json* value = find(key);
    // fail never returns, so past this check the pointer is set and holds a string. The other
    // readers lean on the same guarantee.
    if (!value || !value->is_string())
        fail(key, "text");
    return value->get<QString>();
}

QString PulledRow::text(const char* key, const QString& fallback) const {
    const Json* value = find(key);
    // Only an absent key gives the fallback. A key sent as null reaches the kind check and fails,
    // unlike in textOrNull.
    if (!value)
        return fallback;
    if (!value->is_string())
        fail(key, "text");
    return value->get<QString>();
}

std::optional<QString> PulledRow::textOrNull(const char* key) const {
    const Json* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        fail(key, "text or null");
    return value->get<QString>();
}

qint64 PulledRow::integer(const char* key) const {
    const Json* value = find(key);
    const std::optional<std::int64_t> number = value ? peerJsonInt64(*value) : std::nullopt;
    if (!number)
        fail(key, "integer");
    return *number;
}

qint64 PulledRow::integer(const char* key, qint64 fallback) const {
    if (!find(key))
        return fallback;
    return integer(key);
}

std::optional<qint64> PulledRow::integerOrNull(const char* key) const {
    const Json* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    const std::optional<std::int64_t> number = peerJsonInt64(*value);
    if (!number)
        fail(key, "integer or null");
    return *number;
}

bool PulledRow::boolean(const char* key, bool fallback) const {
    const Json* value = find(key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        fail(key, "boolean");
    return value->get<bool>();
}

std::optional<bool> PulledRow::booleanOrNull(const char* key) const {
    const Json* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_boolean())
        fail(key, "boolean or null");
    return value->get<bool>();
}

std::optional<Json> PulledRow::list(const char* key) const {
    const Json* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_array())
        fail(key, "list");
    // This is a copy, so rows built from its entries must not outlive the returned list.
    return *value;
}

std::optional<Json> PulledRow::object(const char* key) const {
    const Json* value = find(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_object())
        fail(key, "object");
    return *value;
}

std::vector<PulledRow> pulledRows(const QString& section, const Json& exportBody, const char* key) {
    std::vector<PulledRow> rows;
    if (!exportBody.is_object())
        throw PulledRowError(QStringLiteral("section=%1 export is no object").arg(section));
    const auto it = exportBody.find(key);
    if (it == exportBody.end() || it->is_null())
        return rows;
    if (!it->is_array())
        throw PulledRowError(
            QStringLiteral("section=%1 key=%2 expected=list").arg(section, QString::fromLatin1(key)));
    rows.reserve(it->size());
    for (const Json& item : *it)
        rows.emplace_back(section, item);
    return rows;
}

QStringList idLijst(const Json& value) {
    QStringList ids;
    if (!value.is_array())
        return ids;
    // Entries that are not text are passed over without an error: ["a", 3, "b"] gives a and b.
    for (const Json& item : value) {
        if (item.is_string())
            ids.push_back(item.get<QString>());
    }
    return ids;
}

qint64 pulledVersion(std::optional<qint64> storedVersion, const QDateTime& now) {
    const qint64 synthetic = syntheticVersion(now);
    if (!storedVersion)
        return synthetic;
    // With 7 stored, a synthetic version of 5 gives 8 and one of 100 gives 100, so a stored row
    // moves up either way.
    return std::max(*storedVersion + 1, synthetic);
}

} // namespace venquil
