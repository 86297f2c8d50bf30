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

// A time as JSON text: UTC, ISO 8601 with milliseconds, as Qt writes it. Years 1000 to 9999 are written
// here at a fraction of Qt's cost (every change record and event carries one); others go through Qt.
inline QString jsonUtcTime(const QDateTime& time) {
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    if (!utc.isValid() || date.year() < 1000 || date.year() > 9999)
        return utc.toString(Qt::ISODateWithMs);
    const QTime clock = utc.time();
    const int fields[] = {date.year(),    date.month(),   date.day(),  clock.hour(),
                          clock.minute(), clock.second(), clock.msec()};
    const int widths[] = {4, 2, 2, 2, 2, 2, 3};
    const char after[] = {'-', '-', 'T', ':', ':', '.', 'Z'};
    QChar text[24];
    int at = 0;
    for (int i = 0; i < 7; ++i) {
        for (int digit = widths[i] - 1, value = fields[i]; digit >= 0; --digit, value /= 10)
            text[at + digit] = QChar(static_cast<char16_t>(u'0' + value % 10));
        at += widths[i];
        text[at++] = QLatin1Char(after[i]);
    }
    return QString(text, at);
}

// The value, or JSON null when absent.
template <typename T> Json jsonOrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}
inline Json jsonOrNull(const std::optional<QDateTime>& time) {
    return time ? Json(jsonUtcTime(*time)) : Json(nullptr);
}

} // namespace venquil
