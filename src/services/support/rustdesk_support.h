#pragma once

// The remote-support tool on the register's computer: the probe (installed, version, service, client
// configuration file), the launcher, the browser fallback and the adapter that tries one, then the other.
// Every outside step goes through the platform seams with its own time limit; faults become answers.

#include "core/runtime/owner_guard.h"
#include "core/support/support_diagnostics.h"
#include "core/support/support_launch_result.h"
#include "platform/process_runner.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace venquil {

// The system as the probe and the launcher see it.
struct RustDeskSystem {
    platform::ProcessRunner* processes = nullptr;
    platform::FileProbe* files = nullptr;
    platform::DetachedStarter* starter = nullptr;
    std::function<std::optional<QString>(const QString& name)> environment;
    std::function<std::optional<QString>(const QString& path, int timeoutMs)> productVersion;

    static RustDeskSystem real();
};

inline constexpr const char* kRustDeskProgramFiles = "C:\\Program Files\\RustDesk\\rustdesk.exe";
inline constexpr const char* kRustDeskProgramFilesX86 = "C:\\Program Files (x86)\\RustDesk\\rustdesk.exe";

class RustDeskEnvironmentProbe {
public:
    explicit RustDeskEnvironmentProbe(RustDeskSystem system = RustDeskSystem::real())
        : _system(std::move(system)) {}

    // The steps one after another; blocks up to the sum of their limits, so call it off the event loop.
    RustDeskProbeResult evaluateNow() const;
    // The same on a short-lived worker; never fails.
    QCoro::Task<RustDeskProbeResult> evaluate() const;

private:
    RustDeskProbeResult probe() const;
    RustDeskSystem _system;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

class WindowsRustDeskLauncher {
public:
    explicit WindowsRustDeskLauncher(RustDeskSystem system = RustDeskSystem::real())
        : _system(std::move(system)) {}
    SupportLaunchResult launchNow() const;
    QCoro::Task<SupportLaunchResult> launch() const;

private:
    RustDeskSystem _system;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

class SupportStoreFallbackLauncher {
public:
    static constexpr const char* kDefaultFallbackUrl = "https://www.teamviewer.com/nl/";

    explicit SupportStoreFallbackLauncher(platform::LinkOpener* opener = &platform::LinkOpener::system(),
                                          QUrl address = QUrl(QString::fromLatin1(kDefaultFallbackUrl)))
        : _opener(opener), _address(std::move(address)) {}
    SupportLaunchResult openNow() const;
    QCoro::Task<SupportLaunchResult> openRustDesk() const;

private:
    platform::LinkOpener* _opener;
    QUrl _address;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

class RustDeskSupportAdapter {
public:
    RustDeskSupportAdapter(WindowsRustDeskLauncher primary, SupportStoreFallbackLauncher fallback)
        : _primary(std::move(primary)), _fallback(std::move(fallback)) {}
    QCoro::Task<SupportLaunchResult> openRustDesk() const;

private:
    WindowsRustDeskLauncher _primary;
    SupportStoreFallbackLauncher _fallback;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
