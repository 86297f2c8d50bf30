#pragma once

#include <QtGlobal>

#include <functional>

class QWindow;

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

// Calls `gone` (once, on the window's thread, from its event loop) when another program destroys the
// window's native window (an X11 client destroying it, as `xdotool windowclose` does). Qt itself does not
// notice that: the program would run on without a window. Nothing on systems where another program cannot
// destroy a window. The watch ends with the window.
void watchNativeWindowDestroyed(QWindow& window, std::function<void()> gone);

} // namespace venquil::platform
