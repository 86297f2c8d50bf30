#pragma once

// Name tables for the shared enumerations. Each enumeration E specialises EnumNames<E> with its type name and
// the names of its values in declaration order (optionally a storage text per value); the helpers below give
// the stored text, the debug text, the exact parse and the list of all values from that one table.

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace venquil {

template <typename E> struct EnumNames;

template <typename E>
concept NamedEnum = requires {
    EnumNames<E>::typeName;
    EnumNames<E>::names;
};

namespace enum_detail {
inline QLatin1String latin1(std::string_view text) {
    return QLatin1String(text.data(), static_cast<qsizetype>(text.size()));
}

template <NamedEnum E> constexpr std::string_view storedName(std::size_t index) {
    if constexpr (requires { EnumNames<E>::storage; }) {
        const std::string_view storage = EnumNames<E>::storage[index];
        if (!storage.empty())
            return storage;
    }
    return EnumNames<E>::names[index];
}
} // namespace enum_detail

template <NamedEnum E> constexpr std::size_t enumCount() {
    return EnumNames<E>::names.size();
}

// Every value of E in declaration order.
template <NamedEnum E> constexpr std::array<E, enumCount<E>()> allValues() {
    std::array<E, enumCount<E>()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

// The value's own name as declared (e.g. "defaultPrice").
template <NamedEnum E> QString valueName(E value) {
    return enum_detail::latin1(EnumNames<E>::names[static_cast<std::size_t>(value)]);
}

// The text stored or transmitted for the value: its name unless the table gives a storage text.
template <NamedEnum E> QString toString(E value) {
    return enum_detail::latin1(enum_detail::storedName<E>(static_cast<std::size_t>(value)));
}

// "TypeName.valueName", for logs.
template <NamedEnum E> QString debugText(E value) {
    return enum_detail::latin1(EnumNames<E>::typeName) + QLatin1Char('.') + valueName(value);
}

// The first value whose stored text equals the text exactly (case-sensitive, untrimmed).
template <NamedEnum E> std::optional<E> parseEnum(const QString& text) {
    for (std::size_t i = 0; i < enumCount<E>(); ++i) {
        if (text == enum_detail::latin1(enum_detail::storedName<E>(i)))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// True when some value's name equals the text exactly (case-sensitive, untrimmed).
template <NamedEnum E> bool isValueName(const QString& text) {
    for (const std::string_view name : EnumNames<E>::names) {
        if (text == enum_detail::latin1(name))
            return true;
    }
    return false;
}

} // namespace venquil
