#pragma once

#include <QtGlobal>

namespace venquil::platform {

// The runner's few operating-system steps around its windows. On Linux most are nothing (Qt itself follows
// screen DPI, fonts and the desktop's theme); on Windows they talk to the system.

// Sends standard output and error to the console of the parent process when there is one (started from a
// command prompt); otherwise, with a debugger attached, opens a console of its own.
void attachParentConsole();

// The main thread's COM apartment (single-threaded) for as long as this object lives.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    [[maybe_unused]] bool _initialised = false; // used by the Windows build only
};

// Gives the window's title bar the user's light or dark app colour mode (when the system says which).
void applyTitleBarTheme(quintptr nativeWindow);

// Keeps the system's input-method editor off for this window (the register has its own keyboards).
void disableInputMethodEditor(quintptr nativeWindow);

} // namespace venquil::platform
