#pragma once

// Installs a new release while the register runs: downloads the manifest's package into the temporary
// folder with a streaming SHA-256, verifies it, unpacks it into a staging folder beside the program
// folder, starts the staged program in its updater mode and ends the application. The updater mode (in
// core/update/update_package) swaps the folders once this process has gone.

#include "core/runtime/owner_guard.h"
#include "core/update/update_manifest.h"
#include "services/update/app_update_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace venquil {

namespace platform {
class DetachedStarter;
}

struct UpdateInstallProgress {
    std::optional<double> fraction;
    QString text;
    bool operator==(const UpdateInstallProgress&) const = default;
};

using UpdateProgressSink = std::function<void(const UpdateInstallProgress&)>;

inline constexpr const char* kUpdatePackageFileName = "venquil_update.zip";
inline constexpr const char* kUpdateLogFileName = "venquil_update.log";

// Where the installer works and how it starts and ends processes; `real()` is the running program's.
struct UpdateInstallerEnvironment {
    QString temporaryFolder;
    QString programFolder;
    QString executableName;
    qint64 processId = 0;
    platform::DetachedStarter* starter = nullptr;
    std::function<void()> quit;               // ends the application with exit code 0
    QNetworkAccessManager* network = nullptr; // the shared client, or null for one of its own
    int stallTimeoutMs = 60000;               // no data for this long ends the download
    qint64 maxBytesWithoutDeclaredSize = 1LL << 30;

    static UpdateInstallerEnvironment real();
};

class WindowsUpdateInstaller {
public:
    explicit WindowsUpdateInstaller(
        UpdateInstallerEnvironment environment = UpdateInstallerEnvironment::real())
        : _environment(std::move(environment)) {}

    // On success the application is ending; on failure throws UpdateDownloadError (or std::runtime_error)
    // whose text the caller shows.
    QCoro::Task<void> downloadAndInstall(UpdateArtifact artifact, UpdateProgressSink onProgress) const;
    // Streams the package into `file` with its SHA-256 and verifies it; throws on failure.
    QCoro::Task<void> _downloadNaarBestand(UpdateArtifact artifact, QString file,
                                           UpdateProgressSink onProgress) const;

    const UpdateInstallerEnvironment& environment() const { return _environment; }

private:
    UpdateInstallerEnvironment _environment;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
