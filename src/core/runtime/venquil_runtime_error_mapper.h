#pragma once

#include <QString>

#include <optional>

namespace venquil {

// Turns an error text of the form "code: message" (possibly wrapped as "Bad state: ...") into the Dutch
// sentence an operator sees: the fixed sentence of a known code, else the message. Gives nothing when the
// text has no code prefix, or when an unknown code comes without a message; the caller then applies its own
// fallback.
class VenquilRuntimeErrorMapper {
public:
    static std::optional<QString> tryTranslatePrefixedError(const QString& text);
};

} // namespace venquil
