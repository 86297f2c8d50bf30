#ifdef _WIN32

#include "platform/platform_window.h"

#include <windows.h>

#include <cstdio>
#include <dwmapi.h>
#include <imm.h>
#include <objbase.h>

#ifdef _MSC_VER
#pragma comment(lib, "dwmapi.lib")
#pragma comment(lib, "imm32.lib")
#pragma comment(lib, "ole32.lib")
#pragma comment(lib, "advapi32.lib")
#endif

namespace venquil::platform {

void attachParentConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS) || (IsDebuggerPresent() && AllocConsole())) {
        FILE* stream = nullptr;
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
    }
}

ComApartment::ComApartment() {
    _initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (_initialised) {
        CoUninitialize();
    }
}

void applyTitleBarTheme(quintptr nativeWindow) {
    DWORD lightTheme = 1;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS) {
        return;
    }
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    // Attribute 20: use the dark title bar.
    DwmSetWindowAttribute(reinterpret_cast<HWND>(nativeWindow), 20, &dark, sizeof(dark));
}

void disableInputMethodEditor(quintptr nativeWindow) {
    ImmAssociateContextEx(reinterpret_cast<HWND>(nativeWindow), nullptr, 0);
}

// Only the thread that made a window can destroy it on Windows; another program cannot.
void watchNativeWindowDestroyed(QWindow&, std::function<void()>) {}

} // namespace venquil::platform

#endif
