#include "platform/process_runner.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#endif

namespace venquil::platform {

namespace {

class QProcessRunner final : public ProcessRunner {
public:
    ProcessOutcome run(const QString& program, const QStringList& arguments, int timeoutMs) override {
        ProcessOutcome outcome;
        QProcess process;
        process.start(program, arguments, QIODevice::ReadOnly);
        if (!process.waitForStarted(timeoutMs)) {
            outcome.errorText = process.errorString();
            return outcome;
        }
        outcome.started = true;
        if (!process.waitForFinished(timeoutMs)) {
            outcome.timedOut = true;
            outcome.errorText = QStringLiteral("time-out na %1 ms").arg(timeoutMs);
            process.kill();
            process.waitForFinished(1000);
            return outcome;
        }
        outcome.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
        outcome.standardError = QString::fromLocal8Bit(process.readAllStandardError());
        if (process.exitStatus() != QProcess::NormalExit) {
            outcome.errorText = process.errorString();
            return outcome;
        }
        outcome.exitCode = process.exitCode();
        return outcome;
    }
};

class SystemFileProbe final : public FileProbe {
public:
    bool exists(const QString& path) override { return QFileInfo(path).isFile(); }
};

class SystemDetachedStarter final : public DetachedStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                       QString* error) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        if (process.startDetached())
            return true;
        if (error)
            *error = process.errorString();
        return false;
    }
};

class DesktopLinkOpener final : public LinkOpener {
public:
    bool canOpen(const QUrl& url) override {
        return url.isValid() &&
               (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    }
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

ProcessRunner& ProcessRunner::system() {
    static QProcessRunner runner;
    return runner;
}

FileProbe& FileProbe::system() {
    static SystemFileProbe probe;
    return probe;
}

DetachedStarter& DetachedStarter::system() {
    static SystemDetachedStarter starter;
    return starter;
}

LinkOpener& LinkOpener::system() {
    static DesktopLinkOpener opener;
    return opener;
}

std::optional<QString> environmentValue(const QString& name) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(name))
        return std::nullopt;
    return environment.value(name);
}

#ifdef _WIN32

namespace {

std::optional<QString> productVersionNow(const QString& path) {
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    QByteArray data(static_cast<qsizetype>(size), '\0');
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()))
        return std::nullopt;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT translationsSize = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translations),
                        &translationsSize) ||
        translationsSize < sizeof(Translation))
        return std::nullopt;
    const QString key = QStringLiteral("\\StringFileInfo\\%1%2\\ProductVersion")
                            .arg(translations[0].language, 4, 16, QLatin1Char('0'))
                            .arg(translations[0].codePage, 4, 16, QLatin1Char('0'));
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), key.toStdWString().c_str(), reinterpret_cast<LPVOID*>(&value),
                        &length) ||
        length == 0)
        return std::nullopt;
    const QString text = QString::fromWCharArray(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

std::optional<QString> readProductVersion(const QString& path, int timeoutMs) {
    // The read runs on a thread of its own so that a hanging file system costs at most the time limit.
    auto promise = std::make_shared<std::promise<std::optional<QString>>>();
    std::future<std::optional<QString>> reading = promise->get_future();
    std::thread([promise, path] { promise->set_value(productVersionNow(path)); }).detach();
    if (reading.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return std::nullopt;
    return reading.get();
}

void clearInternetOriginMark(const QString& folder) {
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString stream = QDir::toNativeSeparators(files.next()) + QStringLiteral(":Zone.Identifier");
        DeleteFileW(stream.toStdWString().c_str());
    }
}

#else

std::optional<QString> readProductVersion(const QString&, int) {
    return std::nullopt;
}

void clearInternetOriginMark(const QString&) {}

#endif

} // namespace venquil::platform
