#pragma once

#include <stdexcept>
#include <string>

namespace venquil::sql {

// What an operator reads when another connection holds the register database (SQLITE_BUSY, SQLITE_LOCKED):
// the failure reaches the screens as it is, so it says in Dutch what to do.
inline constexpr const char* kDatabaseBusyText =
    "De database is even bezet. Probeer het over een paar seconden opnieuw; blijft dit, herstart de kassa.";

// A failed SQLite call: carries SQLite's extended result code and its message. For a busy or locked
// database the text is kDatabaseBusyText; SQLite's own text stays in sqliteMessage().
class SqlError : public std::runtime_error {
public:
    SqlError(int extendedCode, const std::string& message)
        : std::runtime_error(isBusy(extendedCode) ? std::string(kDatabaseBusyText) : message),
          _extendedCode(extendedCode), _sqliteMessage(message) {}

    int extendedCode() const noexcept { return _extendedCode; }
    // Primary result code (the low byte of the extended code).
    int primaryCode() const noexcept { return _extendedCode & 0xff; }
    // Another connection holds the database.
    bool isBusy() const noexcept { return isBusy(_extendedCode); }
    const std::string& sqliteMessage() const noexcept { return _sqliteMessage; }

private:
    // SQLITE_BUSY (5) and SQLITE_LOCKED (6), with their extended forms.
    static bool isBusy(int extendedCode) noexcept {
        const int primary = extendedCode & 0xff;
        return primary == 5 || primary == 6;
    }

    int _extendedCode;
    std::string _sqliteMessage;
};

} // namespace venquil::sql
