/*
 * Reads typed values out of JSON objects and writes optional values back as JSON. The readers go
 * through member, which folds a missing key and a null into one absent result, and then check the
 * type themselves. Absent values are written as null, so they read back as absent.
 */
#include "core/domain/kitchen/kitchen_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace venquil::kitchen_json {

namespace {

// Never returns, which is why the readers can go on without a check after calling it and
// numberToInt can end on it.
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw KitchenCodecError(
        QStringLiteral("veld \"%1\": %2 verwacht").arg(QLatin1String(key), QLatin1String(expected)));
}

} // namespace

const Json* member(const Json& object, const char* key) {
    if (!object.is_object())
        throw KitchenCodecError(QStringLiteral("object verwacht bij \"%1\"").arg(QLatin1String(key)));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into the given object, so it is valid only while that object lives and the member is
    // not removed.
    return &*it;
}

std::optional<QString> optString(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "tekst");
    return QString::fromStdString(value->get<std::string>());
}

int numberToInt(const Json& value, const char* key) {
    constexpr auto lo = static_cast<double>(std::numeric_limits<int>::min());
    constexpr auto hi = static_cast<double>(std::numeric_limits<int>::max());
    if (value.is_number_integer()) {
        // Unsigned values are compared as unsigned first, because one above the signed 64-bit
        // range would turn negative in the read below. 3000000000 becomes 2147483647 here.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                       ? std::numeric_limits<int>::max()
                       : static_cast<int>(u);
        }
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        if (v > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        return static_cast<int>(v);
    }
    if (value.is_number_float()) {
        // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2.
        const double d = std::trunc(value.get<double>());
        // Must come before the clamp: NaN passes through std::clamp unchanged, and converting it
        // to int is undefined.
        if (!std::isfinite(d))
            wrongType(key, "getal");
        // Both limits of int are exact as doubles, so the clamped value always fits the
        // conversion.
        return static_cast<int>(std::clamp(d, lo, hi));
    }
    wrongType(key, "getal");
}

std::optional<int> optInt(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    return numberToInt(*value, key);
}

std::optional<bool> optBool(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(key, "waar of onwaar");
    return value->get<bool>();
}

QStringList stringList(const Json& object, const char* key, bool dropOthers) {
    QStringList list;
    const Json* value = member(object, key);
    if (!value)
        return list;
    if (!value->is_array())
        wrongType(key, "lijst");
    for (const auto& element : *value) {
        // With dropOthers, ["a", 1, "b"] gives "a" and "b"; without it the 1 makes the whole read
        // fail. A null element counts as no string too.
        if (element.is_string())
            list.push_back(QString::fromStdString(element.get<std::string>()));
        else if (!dropOthers)
            wrongType(key, "lijst van teksten");
    }
    return list;
}

Json optionalText(const std::optional<QString>& value) {
    return value ? Json(*value) : Json();
}

Json optionalInt(const std::optional<int>& value) {
    return value ? Json(*value) : Json();
}

QString isoTime(const QDateTime& time) {
    return time.toString(Qt::ISODateWithMs);
}

Json optionalTime(const std::optional<QDateTime>& time) {
    return time ? Json(isoTime(*time)) : Json();
}

// More lenient than the other readers: a number or other non-text value gives none instead of
// throwing. Only a parent that is no JSON object still throws, from member.
std::optional<QDateTime> readTime(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const QDateTime time =
        QDateTime::fromString(QString::fromStdString(value->get<std::string>()), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace venquil::kitchen_json
