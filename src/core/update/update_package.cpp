#include "core/update/update_package.h"

#include "core/export/checkpoint_zip.h"
#include "platform/process_runner.h"
#include "platform/program_restart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace venquil {

namespace {

[[noreturn]] void updatePackageFail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

struct UpdateZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

void updatePackageLog(const UpdateSwapPlan& plan, const UpdateSwapSystem& system, const QString& message) {
    QFile log(plan.logPath);
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    const QString line = QStringLiteral("[%1] %2\n").arg(system.now().toString(Qt::ISODate), message);
    log.write(line.toUtf8());
}

} // namespace

void unpackUpdatePackage(const QString& zipPath, const QString& folder, qint64 maxBytes) {
    int errorCode = 0;
    std::unique_ptr<zip_t, UpdateZipCloser> archive(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &errorCode));
    if (!archive)
        updatePackageFail(QStringLiteral("Het updatepakket is geen geldig ZIP-bestand."));
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        updatePackageFail(QStringLiteral("Map %1 kan niet worden gemaakt.").arg(folder));
    const QDir root(folder);
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!rawName)
            continue;
        QString name = QString::fromUtf8(rawName);
        if (!zipEntryNameIsSafe(name))
            updatePackageFail(QStringLiteral("Onveilige naam in het updatepakket geweigerd: %1").arg(name));
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString target = root.filePath(name);
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        zip_file_t* entry = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!entry)
            updatePackageFail(QStringLiteral("%1 kan niet worden gelezen uit het updatepakket.").arg(name));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(entry);
            updatePackageFail(
                QStringLiteral("%1 kan niet worden geschreven: %2").arg(target, out.errorString()));
        }
        char buffer[65536];
        zip_int64_t read = 0;
        while ((read = zip_fread(entry, buffer, sizeof buffer)) > 0) {
            total += read;
            if (total > maxBytes || out.write(buffer, read) != read) {
                zip_fclose(entry);
                updatePackageFail(QStringLiteral("Het updatepakket kan niet worden uitgepakt."));
            }
        }
        zip_fclose(entry);
        if (read < 0)
            updatePackageFail(QStringLiteral("Het updatepakket is beschadigd."));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), static_cast<zip_uint64_t>(i), 0, &system,
                                             &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0100))
            out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                               QFileDevice::ExeOther);
    }
}

QString stagedProgramFolder(const QString& folder, const QString& executableName) {
    const QDir root(folder);
    if (QFileInfo(root.filePath(executableName)).isFile())
        return root.absolutePath();
    const QStringList children = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (children.size() == 1 &&
        QFileInfo(root.filePath(children.first() + QLatin1Char('/') + executableName)).isFile())
        return QDir(root.filePath(children.first())).absolutePath();
    return QString();
}

UpdateSwapSystem UpdateSwapSystem::real() {
    UpdateSwapSystem system;
    system.processRunning = [](qint64 pid) { return platform::processIsRunning(pid); };
    system.rename = [](const QString& from, const QString& to, QString* error) {
        if (QDir().rename(from, to))
            return true;
        if (error)
            *error = QStringLiteral("%1 kan niet worden hernoemd naar %2").arg(from, to);
        return false;
    };
    system.sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    system.clearOriginMark = [](const QString& folder) { platform::clearInternetOriginMark(folder); };
    system.start = [](const QString& program, const QString& workingFolder, QString* error) {
        return platform::DetachedStarter::system().startDetached(program, {}, workingFolder, error);
    };
    system.now = [] { return QDateTime::currentDateTime(); };
    return system;
}

int runUpdateSwap(const UpdateSwapPlan& plan, const UpdateSwapSystem& system) {
    auto log = [&](const QString& message) { updatePackageLog(plan, system, message); };
    log(QStringLiteral("updater start; wacht op pid %1").arg(plan.waitForPid));
    for (int waited = 0; waited < 60000 && system.processRunning(plan.waitForPid); waited += 250)
        system.sleep(250);
    system.sleep(2000);

    const QString previous = plan.programFolder + QString::fromLatin1(kPreviousFolderSuffix);
    // A previous folder left by an older update goes first; from here on it only ever holds this run's.
    if (QFileInfo::exists(previous))
        QDir(previous).removeRecursively();
    bool swapped = false;
    for (int attempt = 0; attempt < 6; ++attempt) {
        QString error;
        const bool oldAside =
            QFileInfo::exists(previous) || system.rename(plan.programFolder, previous, &error);
        if (oldAside) {
            if (system.rename(plan.stagedFolder, plan.programFolder, &error)) {
                swapped = true;
                break;
            }
            QString undoError;
            if (!system.rename(previous, plan.programFolder, &undoError))
                log(QStringLiteral("terugzetten mislukt: %1").arg(undoError));
        }
        log(QStringLiteral("wisselen poging %1 mislukt: %2").arg(attempt).arg(error));
        if (attempt < 5)
            system.sleep(2000);
    }
    log(swapped ? QStringLiteral("gewisseld ok") : QStringLiteral("wisselen FAALT na retries"));

    system.clearOriginMark(plan.programFolder);
    log(QStringLiteral("bestanden vrijgegeven (Unblock-File)"));

    QString startError;
    const QString program = QDir(plan.programFolder).filePath(plan.executableName);
    const bool started = system.start(program, plan.programFolder, &startError);
    log(started ? QStringLiteral("herstart gestart")
                : QStringLiteral("herstart mislukt: %1").arg(startError));

    QFile::remove(plan.packagePath);
    if (swapped) {
        QDir(previous).removeRecursively();
        // A package with a top folder leaves its now empty staging folder behind.
        const QString staging = plan.programFolder + QString::fromLatin1(kUpdateStagingSuffix);
        if (QDir(QFileInfo(plan.stagedFolder).absolutePath()) == QDir(staging))
            QDir(staging).removeRecursively();
    }
    return swapped && started ? 0 : 1;
}

std::optional<int> runUpdaterModeIfAsked(const QStringList& arguments) {
    const QString installOption = QString::fromLatin1(kUpdateInstallOption);
    const QString waitOption = QString::fromLatin1(platform::kWaitForProcessOption);
    UpdateSwapPlan plan;
    bool asked = false;
    for (const QString& argument : arguments) {
        if (argument.startsWith(installOption)) {
            plan.programFolder = QDir(argument.mid(installOption.size())).absolutePath();
            asked = true;
        } else if (argument.startsWith(waitOption)) {
            plan.waitForPid = argument.mid(waitOption.size()).toLongLong();
        }
    }
    if (!asked)
        return std::nullopt;
    const QDir temp(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    plan.stagedFolder = QCoreApplication::applicationDirPath();
    plan.executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    plan.packagePath = temp.filePath(QStringLiteral("venquil_update.zip"));
    plan.logPath = temp.filePath(QStringLiteral("venquil_update.log"));
    if (plan.programFolder.isEmpty() || QDir(plan.stagedFolder) == QDir(plan.programFolder))
        return 1;
    return runUpdateSwap(plan, UpdateSwapSystem::real());
}

} // namespace venquil
