#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace venquil::sql {

// One dynamically typed SQLite value, for generic binding and reading.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

// Date-times are stored as whole Unix seconds in UTC; the fraction of a second is dropped.
inline qint64 toUnixSeconds(const QDateTime& value) {
    const qint64 ms = value.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// Read back as a local-time date-time of the same instant.
inline QDateTime fromUnixSeconds(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

// A date-time as a read gives it back once it is stored.
inline QDateTime asStored(const QDateTime& value) {
    return fromUnixSeconds(toUnixSeconds(value));
}
inline std::optional<QDateTime> asStored(const std::optional<QDateTime>& value) {
    return value ? std::optional<QDateTime>(asStored(*value)) : std::nullopt;
}

} // namespace venquil::sql
