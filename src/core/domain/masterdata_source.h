/*
 * Defines the origin of a master-data record together with the text names that its parse and
 * validity functions work from.
 */
#pragma once

#include "core/domain/enum_names.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

// Where a master-data record came from.
enum class MasterdataSource { local, cloud, system };

template <> struct EnumNames<MasterdataSource> {
    static constexpr std::string_view typeName = "MasterdataSource";
    // Kept in the order of the enumerators; a new enumerator needs its name here and a larger
    // array size.
    static constexpr std::array<std::string_view, 3> names{"local", "cloud", "system"};
};

std::optional<MasterdataSource> parseMasterdataSource(const QString& text);
bool isValidMasterdataSource(const QString& text);

} // namespace venquil
