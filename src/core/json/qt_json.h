#pragma once

// One adapter so that QString converts to and from nlohmann JSON both ways (UTF-8).

#include <QString>

#include <nlohmann/json.hpp>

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

} // namespace venquil
