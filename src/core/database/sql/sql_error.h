#pragma once

#include <stdexcept>
#include <string>

namespace venquil::sql {

// A failed SQLite call: carries SQLite's extended result code and its message.
class SqlError : public std::runtime_error {
public:
    SqlError(int extendedCode, const std::string& message)
        : std::runtime_error(message), _extendedCode(extendedCode) {}

    int extendedCode() const noexcept { return _extendedCode; }
    // Primary result code (the low byte of the extended code).
    int primaryCode() const noexcept { return _extendedCode & 0xff; }

private:
    int _extendedCode;
};

} // namespace venquil::sql
