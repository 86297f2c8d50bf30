#pragma once

// Reading JSON that arrives from other machines (portal, hub, another register, a payment service).
// The size and the nesting depth are checked before any value is built, so hostile input ends in a
// clear refusal instead of a crash or a memory blow-up; numbers are range-checked before conversion.

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace venquil {

using Json = nlohmann::ordered_json;

struct PeerJsonLimits {
    std::size_t maxDepth = 64;               // nested arrays/objects
    std::size_t maxBytes = 32 * 1024 * 1024; // whole text
};

enum class PeerJsonError { None, TooLarge, TooDeep, Malformed };

// Parses peer text. On refusal the result is a discarded value (is_discarded() is true) and *error,
// when given, says why. Never throws.
Json parsePeerJson(std::string_view text, PeerJsonError* error = nullptr, const PeerJsonLimits& limits = {});
Json parsePeerJson(const QString& text, PeerJsonError* error = nullptr, const PeerJsonLimits& limits = {});
Json parsePeerJson(const QByteArray& text, PeerJsonError* error = nullptr, const PeerJsonLimits& limits = {});

// For readers that expect a parse to throw: text that is too large or too deep throws std::invalid_argument
// with the Dutch text; malformed text throws the parser's own error, as an unchecked parse would.
Json parsePeerJsonOrThrow(std::string_view text, const PeerJsonLimits& limits = {});
Json parsePeerJsonOrThrow(const QString& text, const PeerJsonLimits& limits = {});
Json parsePeerJsonOrThrow(const QByteArray& text, const PeerJsonLimits& limits = {});

// Dutch operator text for a refusal ("" for None).
QString peerJsonErrorText(PeerJsonError error);

// True when the text is well-formed JSON nested no deeper than maxDepth (builds no values).
bool peerJsonWithinDepth(std::string_view text, std::size_t maxDepth);
// True when an already built value is nested no deeper than maxDepth (walks it without recursion), so it
// can safely be dumped or walked recursively.
bool peerJsonWithinDepth(const Json& value, std::size_t maxDepth);

// An integral JSON number that fits in 64 bits (integral floats such as 12.0 included); nullopt for
// text, arrays, objects, fractions and numbers out of range.
// A present, non-null member of an object; null when it is absent or null.
const Json* peerJsonField(const Json& object, const char* key);

std::optional<std::int64_t> peerJsonInt64(const Json& value);
// Same, limited to [min, max].
std::optional<std::int64_t> peerJsonIntInRange(const Json& value, std::int64_t min, std::int64_t max);

} // namespace venquil
