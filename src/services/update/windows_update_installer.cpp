/*
 * Fetches an update package, checks its digest, unpacks it and hands over to the program found
 * inside. Control runs through one coroutine, `downloadAndInstall`, which awaits
 * `_downloadNaarBestand` and unpacks only after the digest has matched. While bytes arrive, the
 * signal handlers record a failure in a shared `UpdateDownloadState` and abort the reply; the
 * coroutine turns that record into an exception once the reply has finished. Quitting comes last,
 * so a failure in an earlier step leaves the application running.
 */
#include "services/update/windows_update_installer.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/update/update_package.h"
#include "platform/process_runner.h"
#include "platform/program_restart.h"
#include "services/runtime/task_outcome.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace venquil {

namespace {

// Failures here leave as `UpdateDownloadError` with the text meant for the user, stored as UTF-8.
[[noreturn]] void updateInstallFail(const QString& text) {
    throw UpdateDownloadError(text.toStdString());
}

// What the streaming download gathers while the reply's signals arrive.
struct UpdateDownloadState {
    QFile file;
    QCryptographicHash digest{QCryptographicHash::Sha256};
    qint64 received = 0;
    // Expected size for the progress fraction only; the limit that is enforced is `cap`.
    std::optional<qint64> total;
    qint64 cap = 0;
    int status = 0;
    // This flag and the two fields below keep the cause of an abort, which the reply itself would
    // report only as a cancelled operation.
    bool stalled = false;
    bool tooLarge = false;
    QString writeError;
};

// Best effort: when the log cannot be opened the line is dropped and the installation goes on.
void updateInstallerLog(const QString& logPath, const QString& message) {
    QFile log(logPath);
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write(QStringLiteral("[%1] %2\n")
                      .arg(QDateTime::currentDateTime().toString(Qt::ISODate), message)
                      .toUtf8());
}

} // namespace

// Leaves `network` null, so each download makes its own manager. `quit` only asks the event loop
// to end, so the calling coroutine still returns normally.
UpdateInstallerEnvironment UpdateInstallerEnvironment::real() {
    UpdateInstallerEnvironment environment;
    environment.temporaryFolder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    environment.programFolder = QCoreApplication::applicationDirPath();
    environment.executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    environment.processId = QCoreApplication::applicationPid();
    environment.starter = &platform::DetachedStarter::system();
    environment.quit = [] { QCoreApplication::exit(0); };
    return environment;
}

QCoro::Task<void> WindowsUpdateInstaller::_downloadNaarBestand(UpdateArtifact artifact, QString file,
                                                               UpdateProgressSink onProgress) const {
    if (!isAllowedUpdateUrl(artifact.url))
        updateInstallFail(
            QStringLiteral("Download mislukt: alleen beveiligde (https) downloads zijn toegestaan."));
    // Must be declared before `reply`: locals are destroyed in reverse, and a manager deletes the
    // replies it still parents, so the other order would delete the reply twice.
    std::unique_ptr<QNetworkAccessManager> own;
    QNetworkAccessManager* network = _environment.network;
    if (!network) {
        own = std::make_unique<QNetworkAccessManager>();
        network = own.get();
    }
    // Shared because the handlers connected below hold it as well as this coroutine.
    auto state = std::make_shared<UpdateDownloadState>();
    state->file.setFileName(file);
    // A declared size of 5000 allows exactly 5000 bytes; a missing, zero or negative size falls
    // back to the environment's limit.
    state->cap =
        artifact.bytes && *artifact.bytes > 0 ? *artifact.bytes : _environment.maxBytesWithoutDeclaredSize;
    std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(QUrl(artifact.url.trimmed()))));
    QNetworkReply* raw = reply.get();

    QTimer stall;
    stall.setSingleShot(true);
    // Aborting makes the reply finish, which wakes the await below; the flag is set first so that
    // the cause is known by then.
    QObject::connect(&stall, &QTimer::timeout, raw, [state, raw] {
        state->stalled = true;
        raw->abort();
    });
    stall.start(_environment.stallTimeoutMs);

    // Runs for each `readyRead` and once more after the reply has finished. Once a failure is
    // recorded, later calls discard their bytes.
    auto readChunk = [state, raw, &stall, onProgress, declared = artifact.bytes] {
        state->status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray chunk = raw->readAll();
        // The body of an error response is read but neither stored nor counted as activity, so it
        // does not restart the stall timer.
        if (state->status != 200 || chunk.isEmpty() || state->tooLarge || !state->writeError.isEmpty())
            return;
        stall.start();
        // Opened at the first usable chunk, so a request that brings no data creates no file.
        if (!state->file.isOpen()) {
            if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                state->writeError = state->file.errorString();
                raw->abort();
                return;
            }
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                state->total = length.toLongLong();
            else
                state->total = declared;
        }
        // Checked before writing, so the file cannot pass the cap: with a cap of 1000 and 900
        // received, a chunk of 100 is accepted and one of 101 ends the download.
        if (state->received + chunk.size() > state->cap) {
            state->tooLarge = true;
            raw->abort();
            return;
        }
        if (state->file.write(chunk) != chunk.size()) {
            state->writeError = state->file.errorString();
            raw->abort();
            return;
        }
        // Hashing follows a complete write, so the digest covers the same bytes, in the same
        // order, as were written to the file.
        state->digest.addData(chunk);
        state->received += chunk.size();
        UpdateInstallProgress progress{std::nullopt, QStringLiteral("Downloaden…")};
        // With 250 of 1000 bytes the fraction is 0.25. An unknown or zero total leaves it empty,
        // which also avoids dividing by zero.
        if (state->total && *state->total >= 1)
            progress.fraction = static_cast<double>(state->received) / static_cast<double>(*state->total);
        if (onProgress)
            onProgress(progress);
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, readChunk);
    // A reply that has already finished does not emit `finished` again, so awaiting it would never
    // end.
    if (!raw->isFinished()) {
        auto finished = qCoro(raw, &QNetworkReply::finished);
        co_await guard(_lifetime, finished);
    }
    stall.stop();
    // Takes in bytes still buffered when the reply finished; this has to come before the file is
    // closed and the digest is read.
    readChunk();
    state->file.close();
    const QString digest = QString::fromLatin1(state->digest.result().toHex());
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The recorded causes are tested before the reply's own error, because an abort sets that too
    // and its general text would hide the real reason.
    if (state->stalled)
        updateInstallFail(QStringLiteral("Download mislukt: geen gegevens ontvangen gedurende %1 seconden.")
                              .arg(_environment.stallTimeoutMs / 1000));
    if (state->tooLarge)
        updateInstallFail(QStringLiteral("Download mislukt: het bestand is groter dan aangekondigd."));
    if (!state->writeError.isEmpty())
        updateInstallFail(QStringLiteral("Download mislukt: %1").arg(state->writeError));
    // Status 0 means that no HTTP response arrived; the network error below describes that case.
    if (status != 0 && status != 200)
        updateInstallFail(QStringLiteral("Download mislukt (HTTP %1).").arg(status));
    if (raw->error() != QNetworkReply::NoError)
        updateInstallFail(QStringLiteral("Download mislukt: %1").arg(raw->errorString()));
    // A package without a published hash is refused. Only the expected value is lowercased, since
    // `toHex` already gives lowercase digits.
    if (artifact.sha256.isEmpty() || digest != artifact.sha256.toLower())
        updateInstallFail(QStringLiteral("Controle mislukt: het bestand is beschadigd."));
}

QCoro::Task<void> WindowsUpdateInstaller::downloadAndInstall(UpdateArtifact artifact,
                                                             UpdateProgressSink onProgress) const {
    const UpdateInstallerEnvironment& env = _environment;
    if (env.temporaryFolder.isEmpty() || !QDir(env.temporaryFolder).exists())
        updateInstallFail(QStringLiteral("De tijdelijke map is niet gevonden."));
    const QDir temp(env.temporaryFolder);
    const QString package = temp.filePath(QString::fromLatin1(kUpdatePackageFileName));
    const QString logPath = temp.filePath(QString::fromLatin1(kUpdateLogFileName));
    // Clears the package of an earlier attempt, including one that failed its check, since
    // `_downloadNaarBestand` leaves its file behind when it throws.
    if (QFileInfo::exists(package) && !QFile::remove(package))
        updateInstallFail(QStringLiteral("Het oude updatepakket kan niet worden verwijderd."));

    auto downloading = _downloadNaarBestand(artifact, package, onProgress);
    co_await guard(_lifetime, downloading);
    if (onProgress)
        onProgress({std::nullopt, QStringLiteral("Installeren en herstarten…")});

    // Unpacked beside the program folder, checked, and started from there; the program folder itself is
    // only ever swapped whole by the updater once this process has ended.
    const QString programFolder = QDir(env.programFolder).absolutePath();
    // `absolutePath` drops a trailing slash; with one, the suffix would name a folder inside the
    // program folder instead of a sibling.
    const QString staging = programFolder + QString::fromLatin1(kUpdateStagingSuffix);
    // The exception is caught as an outcome so that it can be logged before it is thrown again as
    // `UpdateDownloadError`.
    auto unpacking = outcomeOf([&] { unpackUpdatePackage(package, staging, 4LL << 30); });
    if (!unpacking) {
        updateInstallerLog(logPath, QStringLiteral("uitpakken mislukt: %1").arg(unpacking.errorMessage()));
        updateInstallFail(unpacking.errorMessage());
    }
    const QString staged = stagedProgramFolder(staging, env.executableName);
    if (staged.isEmpty()) {
        updateInstallerLog(logPath,
                           QStringLiteral("uitpakken mislukt: %1 ontbreekt").arg(env.executableName));
        QDir(staging).removeRecursively();
        updateInstallFail(QStringLiteral("Het updatepakket bevat geen %1.").arg(env.executableName));
    }
    updateInstallerLog(logPath, QStringLiteral("uitgepakt ok"));
    // A package packed on Windows carries no mode bits; the verified executable must be startable here.
    const QString stagedExecutable = QDir(staged).filePath(env.executableName);
    QFile::setPermissions(stagedExecutable, QFile::permissions(stagedExecutable) | QFileDevice::ExeOwner |
                                                QFileDevice::ExeUser | QFileDevice::ExeGroup);
    // Tells the updater which folder to replace and which process to wait for. Each option and its
    // value form one list element, so a path with spaces stays whole.
    const QStringList arguments{QString::fromLatin1(kUpdateInstallOption) + programFolder,
                                QString::fromLatin1(platform::kWaitForProcessOption) +
                                    QString::number(env.processId)};
    QString error;
    // A failed start throws before `quit` is reached, so the application stays open with its
    // program folder unchanged.
    if (!env.starter->startDetached(stagedExecutable, arguments, staged, &error))
        updateInstallFail(QStringLiteral("Updater starten mislukt: %1").arg(error));
    vlog(QStringLiteral("[update] updater gestart; programma sluit af"));
    if (env.quit)
        env.quit();
}

} // namespace venquil
