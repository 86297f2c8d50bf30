#pragma once

// Helpers for the copyWith operations of the records: a given value replaces the field, an absent one keeps
// it.

#include <optional>

namespace venquil {

template <typename T> void replaceIfGiven(T& field, const std::optional<T>& given) {
    if (given)
        field = *given;
}

template <typename T> void replaceIfGiven(std::optional<T>& field, const std::optional<T>& given) {
    if (given)
        field = given;
}

} // namespace venquil
