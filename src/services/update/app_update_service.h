#pragma once

// The update check on the event loop: the manifest loader (one GET of the manifest address, 20 s) and
// `AppUpdateService::check`, which never raises an error.

#include "core/runtime/owner_guard.h"
#include "core/update/update_manifest.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

class QNetworkAccessManager;

namespace venquil {

class UpdateDownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives the manifest text or throws.
using UpdateManifestLoader = std::function<QCoro::Task<QByteArray>()>;

// One GET of `url`, no extra headers, at most `timeoutMs`; 200 gives the body, another status throws
// "HTTP <status>". An address that is neither https nor plain http to a loopback host throws without a
// request. `network` may be null (a manager of its own is made per load).
UpdateManifestLoader httpUpdateManifestLoader(QString url, QNetworkAccessManager* network = nullptr,
                                              int timeoutMs = 20000);

class AppUpdateService {
public:
    AppUpdateService(UpdateManifestLoader loader, QString runningVersionText)
        : _loader(std::move(loader)), _runningVersionText(std::move(runningVersionText)) {}

    QCoro::Task<UpdateCheckResult> check() const;

private:
    UpdateManifestLoader _loader;
    QString _runningVersionText;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
