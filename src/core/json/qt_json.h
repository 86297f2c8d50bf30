#pragma once

// One adapter so that QString converts to and from nlohmann JSON both ways (UTF-8).

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace nlohmann {
template <> struct adl_serializer<QString> {
    static void to_json(json& j, const QString& value) { j = value.toStdString(); }
    static void to_json(ordered_json& j, const QString& value) { j = value.toStdString(); }
    template <typename Json> static void from_json(const Json& j, QString& value) {
        value = QString::fromStdString(j.template get<std::string>());
    }
};
} // namespace nlohmann

namespace venquil {

using Json = nlohmann::ordered_json;

inline QString jsonText(const Json& value) {
    return QString::fromStdString(value.dump());
}

// A time as JSON text: UTC, ISO 8601 with milliseconds.
inline QString jsonUtcTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// The value, or JSON null when absent.
template <typename T> Json jsonOrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}
inline Json jsonOrNull(const std::optional<QDateTime>& time) {
    return time ? Json(jsonUtcTime(*time)) : Json(nullptr);
}

} // namespace venquil
