/*
 * Reads single fields from JSON that another register wrote, so a missing key, a wrong type or a
 * parent that is no object gives a null, an empty optional, a zero or an empty list instead of an
 * exception. The readers look their key up through veldVan and then apply their own type check.
 */
#include "core/use_cases/returns/retour_bon_velden.h"

#include "core/json/qt_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace venquil::retour_bon_velden {

namespace {

// The pointer refers into `object`, so it is valid only while that JSON lives unchanged.
const Json* veldVan(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

std::optional<QString> tekst(const Json& object, const char* key) {
    const Json* value = veldVan(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const QString trimmed = QString::fromStdString(value->get<std::string>()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<qint64> geheelOfNull(const Json& object, const char* key) {
    const Json* value = veldVan(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer()) {
        // get<qint64> would wrap an unsigned value above the signed maximum into a negative
        // number.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value->get<qint64>();
    }
    // Truncation goes toward zero, so 3.7 gives 3 and -3.7 gives -3.
    const double real = std::trunc(value->get<double>());
    // 2^63 itself does not fit; every double below it does.
    if (!std::isfinite(real) || real < -9.2233720368547758e18 || real >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<qint64>(real);
}

qint64 geheel(const Json& object, const char* key) {
    return geheelOfNull(object, key).value_or(0);
}

double getal(const Json& object, const char* key) {
    const Json* value = veldVan(object, key);
    if (!value || !value->is_number())
        return 0.0;
    return value->get<double>();
}

std::vector<const Json*> regels(const Json& bon) {
    std::vector<const Json*> out;
    const Json* lines = veldVan(bon, "lines");
    if (!lines || !lines->is_array())
        return out;
    for (const Json& line : *lines) {
        // The pointers refer into `bon`, so the caller must keep the receipt alive and unmodified
        // while using them.
        if (line.is_object())
            out.push_back(&line);
    }
    return out;
}

} // namespace venquil::retour_bon_velden
