#include "services/support/rustdesk_support.h"
#include "core/runtime/owner_guard.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace venquil {

namespace {

constexpr int kRustDeskWhereProbeMs = 3000;
constexpr int kRustDeskWhereLaunchMs = 4000;
constexpr int kRustDeskVersionMs = 4000;
constexpr int kRustDeskServiceMs = 3000;

QString rustDeskFaultText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("onbekende fout");
    }
}

bool rustDeskExistsQuietly(platform::FileProbe& files, const QString& path) {
    try {
        return files.exists(path);
    } catch (...) {
        return false;
    }
}

const QStringList& rustDeskFixedLocations() {
    static const QStringList locations{QString::fromLatin1(kRustDeskProgramFiles),
                                       QString::fromLatin1(kRustDeskProgramFilesX86)};
    return locations;
}

// The trimmed first line of a successful `where rustdesk`; none otherwise.
std::optional<QString> rustDeskWhereFirstLine(platform::ProcessRunner& processes, int timeoutMs) {
    const platform::ProcessOutcome outcome =
        processes.run(QStringLiteral("where"), {QStringLiteral("rustdesk")}, timeoutMs);
    if (!outcome.started || outcome.timedOut || outcome.exitCode != 0)
        return std::nullopt;
    const QString first = outcome.standardOutput.split(QLatin1Char('\n')).value(0).trimmed();
    return first.isEmpty() ? std::nullopt : std::optional<QString>(first);
}

SupportTriState rustDeskServiceState(platform::ProcessRunner& processes) {
    try {
        const platform::ProcessOutcome outcome = processes.run(
            QStringLiteral("sc"), {QStringLiteral("query"), QStringLiteral("RustDesk")}, kRustDeskServiceMs);
        if (!outcome.started || outcome.timedOut)
            return SupportTriState::unknown;
        const QString text = (outcome.standardOutput + outcome.standardError).toUpper();
        if (text.contains(QLatin1String("RUNNING")))
            return SupportTriState::yes;
        if (text.contains(QLatin1String("STOPPED")) || text.contains(QLatin1String("STATE")))
            return SupportTriState::no;
        return SupportTriState::unknown;
    } catch (...) {
        return SupportTriState::unknown;
    }
}

SupportTriState rustDeskConfigFilePresent(const RustDeskSystem& system) {
    try {
        const std::optional<QString> appData =
            system.environment ? system.environment(QStringLiteral("APPDATA")) : std::nullopt;
        if (!appData || appData->trimmed().isEmpty())
            return SupportTriState::unknown;
        const QString path = appData->trimmed() + QStringLiteral("\\RustDesk\\config\\RustDesk.toml");
        return system.files->exists(path) ? SupportTriState::yes : SupportTriState::no;
    } catch (...) {
        return SupportTriState::unknown;
    }
}

} // namespace

RustDeskSystem RustDeskSystem::real() {
    RustDeskSystem system;
    system.processes = &platform::ProcessRunner::system();
    system.files = &platform::FileProbe::system();
    system.starter = &platform::DetachedStarter::system();
    system.environment = [](const QString& name) { return platform::environmentValue(name); };
    system.productVersion = [](const QString& path, int timeoutMs) {
        return platform::readProductVersion(path, timeoutMs);
    };
    return system;
}

RustDeskProbeResult RustDeskEnvironmentProbe::probe() const {
    RustDeskProbeResult result;
    std::optional<QString> path;
    for (const QString& location : rustDeskFixedLocations()) {
        if (rustDeskExistsQuietly(*_system.files, location)) {
            path = location;
            break;
        }
    }
    if (!path) {
        try {
            path = rustDeskWhereFirstLine(*_system.processes, kRustDeskWhereProbeMs);
        } catch (...) {
            path.reset();
        }
    }
    if (path && _system.productVersion) {
        try {
            const std::optional<QString> version = _system.productVersion(*path, kRustDeskVersionMs);
            if (version && !version->trimmed().isEmpty())
                result.version = version->trimmed();
        } catch (...) {
            result.version.reset();
        }
    }
    result.serviceRunning = rustDeskServiceState(*_system.processes);
    result.clientConfigFilePresent = rustDeskConfigFilePresent(_system);
    result.installed = path ? SupportTriState::yes : SupportTriState::no;
    return result;
}

RustDeskProbeResult RustDeskEnvironmentProbe::evaluateNow() const {
    try {
        return probe();
    } catch (...) {
        return RustDeskProbeResult::allUnknown();
    }
}

QCoro::Task<RustDeskProbeResult> RustDeskEnvironmentProbe::evaluate() const {
    RustDeskEnvironmentProbe copy = *this;
    QFuture<RustDeskProbeResult> probing = QtConcurrent::run([copy] { return copy.evaluateNow(); });
    const RustDeskProbeResult result = co_await probing;
    co_return result;
}

SupportLaunchResult WindowsRustDeskLauncher::launchNow() const {
    auto start = [this](const QString& program) {
        QString error;
        if (!_system.starter->startDetached(program, {}, QString(), &error))
            throw std::runtime_error(error.isEmpty() ? "start mislukt" : error.toStdString());
        return SupportLaunchResult::succeeded();
    };
    try {
        for (const QString& location : rustDeskFixedLocations())
            if (_system.files->exists(location))
                return start(location);
        const platform::ProcessOutcome outcome = _system.processes->run(
            QStringLiteral("where"), {QStringLiteral("rustdesk")}, kRustDeskWhereLaunchMs);
        if (outcome.timedOut)
            throw std::runtime_error(outcome.errorText.toStdString());
        if (outcome.started && outcome.exitCode == 0) {
            const QString first = outcome.standardOutput.split(QLatin1Char('\n')).value(0).trimmed();
            if (!first.isEmpty() && _system.files->exists(first))
                return start(first);
        }
        return SupportLaunchResult::failed(QStringLiteral(
            "RustDesk niet gevonden. Installeer RustDesk (Windows) of voeg rustdesk.exe aan PATH toe."));
    } catch (...) {
        return SupportLaunchResult::failed(QStringLiteral("RustDesk start mislukt: ") +
                                           rustDeskFaultText(std::current_exception()));
    }
}

QCoro::Task<SupportLaunchResult> WindowsRustDeskLauncher::launch() const {
    WindowsRustDeskLauncher copy = *this;
    QFuture<SupportLaunchResult> launching = QtConcurrent::run([copy] { return copy.launchNow(); });
    const SupportLaunchResult result = co_await launching;
    co_return result;
}

SupportLaunchResult SupportStoreFallbackLauncher::openNow() const {
    try {
        if (!_opener->canOpen(_address))
            return SupportLaunchResult::failed(QStringLiteral("Kon TeamViewer-fallback-URL niet openen."));
        if (_opener->open(_address))
            return SupportLaunchResult::skipped(QStringLiteral(
                "Fallback: browser geopend naar TeamViewer (optioneel; RustDesk blijft preferred)."));
        return SupportLaunchResult::failed(QStringLiteral("launchUrl (fallback) gaf false."));
    } catch (...) {
        return SupportLaunchResult::failed(QStringLiteral("Fallback openen mislukt: ") +
                                           rustDeskFaultText(std::current_exception()));
    }
}

QCoro::Task<SupportLaunchResult> SupportStoreFallbackLauncher::openRustDesk() const {
    // The browser is opened from the event loop's thread (QDesktopServices).
    co_return openNow();
}

QCoro::Task<SupportLaunchResult> RustDeskSupportAdapter::openRustDesk() const {
    auto launching = _primary.launch();
    const SupportLaunchResult primary = co_await guard(_lifetime, launching);
    if (primary.kind == SupportLaunchResult::Kind::succeeded)
        co_return primary;
    const SupportLaunchResult fallback = co_await _fallback.openRustDesk();
    co_return fallback;
}

} // namespace venquil
