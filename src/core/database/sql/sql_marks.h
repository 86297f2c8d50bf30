#pragma once

// The "?, ?, …" of an IN list of `count` bound values.

#include <cstddef>
#include <string>

namespace venquil::sql {

inline std::string inListMarks(std::size_t count) {
    std::string marks;
    for (std::size_t i = 0; i < count; ++i)
        marks += i == 0 ? "?" : ", ?";
    return marks;
}

} // namespace venquil::sql
