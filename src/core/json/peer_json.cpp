/*
 * Parses JSON from other machines in two passes. The first, checkText, measures the size and then
 * streams the text through a counter that builds no values; only text that passes is parsed into a
 * Json value. The two entry families share that check and differ in how they refuse: parsePeerJson
 * returns a discarded value with an error code, parsePeerJsonOrThrow throws. The remaining
 * functions inspect values that are already built: their depth, their fields and their whole
 * numbers.
 */
#include "core/json/peer_json.h"

#include "core/json/qt_json.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace venquil::peer_json_detail {

// Counts nesting while the parser walks the text; refuses as soon as the limit is passed, so deep
// input costs no memory and no recursion.
class DepthCheckSax {
public:
    explicit DepthCheckSax(std::size_t maxDepth) : _maxDepth(maxDepth) {}

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    // Objects and arrays share one counter. Returning false from a handler makes sax_parse stop
    // there: with a limit of 2, the text [[[ is refused at its third bracket, whatever follows.
    bool start_object(std::size_t) { return enter(); }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) { return enter(); }
    bool end_array() { return leave(); }
    // Records the error and stops instead of throwing, so checkText can report it as a code.
    bool parse_error(std::size_t, const std::string&, const Json::exception&) {
        _malformed = true;
        return false;
    }

    bool tooDeep() const { return _tooDeep; }
    bool malformed() const { return _malformed; }

private:
    bool enter() {
        if (++_depth > _maxDepth) {
            _tooDeep = true;
            return false;
        }
        return true;
    }
    bool leave() {
        --_depth;
        return true;
    }

    std::size_t _maxDepth;
    std::size_t _depth = 0;
    bool _tooDeep = false;
    bool _malformed = false;
};

PeerJsonError checkText(std::string_view text, const PeerJsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        return PeerJsonError::TooLarge;
    DepthCheckSax sax(limits.maxDepth);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &sax);
    // Asked before `ok`, because stopping at the depth limit also makes sax_parse return false and
    // would otherwise be reported as malformed.
    if (sax.tooDeep())
        return PeerJsonError::TooDeep;
    if (!ok || sax.malformed())
        return PeerJsonError::Malformed;
    return PeerJsonError::None;
}

} // namespace venquil::peer_json_detail

namespace venquil {

Json parsePeerJson(std::string_view text, PeerJsonError* error, const PeerJsonLimits& limits) {
    PeerJsonError result = peer_json_detail::checkText(text, limits);
    // Starts as discarded, so a refused text returns that marker and not a JSON null, which is a
    // valid value.
    Json value(Json::value_t::discarded);
    if (result == PeerJsonError::None) {
        value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded())
            result = PeerJsonError::Malformed;
    }
    // Written on success too, with None, so a caller may reuse the same variable for several
    // texts.
    if (error)
        *error = result;
    return value;
}

Json parsePeerJson(const QString& text, PeerJsonError* error, const PeerJsonLimits& limits) {
    // Every UTF-16 unit becomes at least one UTF-8 byte: refuse oversized text before converting it.
    if (static_cast<std::size_t>(text.size()) > limits.maxBytes) {
        if (error)
            *error = PeerJsonError::TooLarge;
        return Json(Json::value_t::discarded);
    }
    const QByteArray utf8 = text.toUtf8();
    return parsePeerJson(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), error,
                         limits);
}

Json parsePeerJson(const QByteArray& text, PeerJsonError* error, const PeerJsonLimits& limits) {
    return parsePeerJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), error,
                         limits);
}

Json parsePeerJsonOrThrow(std::string_view text, const PeerJsonLimits& limits) {
    const PeerJsonError checked = peer_json_detail::checkText(text, limits);
    // Malformed is let through on purpose: the parse below meets the same error and throws its own
    // exception with the position.
    if (checked == PeerJsonError::TooLarge || checked == PeerJsonError::TooDeep)
        throw std::invalid_argument(peerJsonErrorText(checked).toStdString());
    return Json::parse(text.begin(), text.end());
}

Json parsePeerJsonOrThrow(const QString& text, const PeerJsonLimits& limits) {
    if (static_cast<std::size_t>(text.size()) > limits.maxBytes)
        throw std::invalid_argument(peerJsonErrorText(PeerJsonError::TooLarge).toStdString());
    const QByteArray utf8 = text.toUtf8();
    return parsePeerJsonOrThrow(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                                limits);
}

Json parsePeerJsonOrThrow(const QByteArray& text, const PeerJsonLimits& limits) {
    return parsePeerJsonOrThrow(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                limits);
}

QString peerJsonErrorText(PeerJsonError error) {
    switch (error) {
    case PeerJsonError::None:
        return QString();
    case PeerJsonError::TooLarge:
        return QStringLiteral("Ontvangen gegevens zijn te groot.");
    case PeerJsonError::TooDeep:
        return QStringLiteral("Ontvangen gegevens zijn te diep genest.");
    case PeerJsonError::Malformed:
        return QStringLiteral("Ontvangen gegevens zijn geen geldige JSON.");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // about a new code without a text.
    return QString();
}

bool peerJsonWithinDepth(std::string_view text, std::size_t maxDepth) {
    PeerJsonLimits limits;
    limits.maxDepth = maxDepth;
    // Switches off the size limit, so that false means too deep or malformed and never too large.
    limits.maxBytes = std::numeric_limits<std::size_t>::max();
    return peer_json_detail::checkText(text, limits) == PeerJsonError::None;
}

bool peerJsonWithinDepth(const Json& value, std::size_t maxDepth) {
    // Each entry is a container and how deep it sits (1 for the top level).
    std::vector<std::pair<const Json*, std::size_t>> pending;
    // Only containers are queued. A plain number or text has depth 0 and passes even a limit of 0.
    if (value.is_structured())
        pending.emplace_back(&value, 1);
    while (!pending.empty()) {
        // The pair is copied because pop_back destroys the entry. For [[1]] the walk sees depths 1
        // and 2, so a limit of 1 gives false.
        const auto [container, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth)
            return false;
        for (const Json& child : *container) {
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
        }
    }
    return true;
}

std::optional<std::int64_t> peerJsonInt64(const Json& value) {
    // Unsigned has to come first: is_number_integer is also true for unsigned numbers, and reading
    // one above the signed maximum as signed would wrap to a negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<Json::number_unsigned_t>();
        if (number > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<Json::number_integer_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        // The lower bound is allowed, since -2^63 itself fits. 12.0 gives 12, while 12.5, infinity
        // and 2^63 give nullopt. The range must be checked before the cast, which is undefined for
        // a value that does not fit.
        if (!std::isfinite(number) || std::trunc(number) != number || number >= limit || number < -limit)
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

std::optional<std::int64_t> peerJsonIntInRange(const Json& value, std::int64_t min, std::int64_t max) {
    const auto number = peerJsonInt64(value);
    if (!number || *number < min || *number > max)
        return std::nullopt;
    return number;
}

// A value that is no object has no members either: find then returns end() and the result is null.
// The pointer refers into `object`, so it holds only while that lives and is not changed; adding a
// member may move the others.
const Json* peerJsonField(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

} // namespace venquil
