#include "platform/program_restart.h"

#include <QCoreApplication>
#include <QProcess>

#ifdef _WIN32
#include <windows.h>
#else
#include <QFile>
#include <cerrno>
#include <csignal>
#endif

namespace venquil::platform {

#ifdef _WIN32

bool processIsRunning(qint64 processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) {
        // Access denied still means the process exists.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

#else

bool processIsRunning(qint64 processId) {
    if (processId <= 0) {
        return false;
    }
    if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM) {
        return false;
    }
    // A zombie (ended, not yet reaped) shows state "Z" in /proc/<pid>/stat after the name in parentheses.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        if (nameEnd >= 0 && nameEnd + 2 < line.size() && line.at(nameEnd + 2) == 'Z') {
            return false;
        }
    }
    return true;
}

#endif

QStringList restartArguments(qint64 processId, const QStringList& ownOptions) {
    QStringList arguments;
    for (const QString& option : ownOptions)
        if (!option.startsWith(QLatin1String(kWaitForProcessOption)))
            arguments << option;
    arguments << QString::fromLatin1(kWaitForProcessOption) + QString::number(processId);
    return arguments;
}

bool startProgramAsRestart(const QString& program, QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(
        restartArguments(QCoreApplication::applicationPid(), QCoreApplication::arguments().mid(1)));
    if (!process.startDetached()) {
        if (error) {
            *error = process.errorString();
        }
        return false;
    }
    return true;
}

bool herstartKassaApp(QString* error) {
    if (!startProgramAsRestart(QCoreApplication::applicationFilePath(), error)) {
        return false;
    }
    QCoreApplication::exit(0);
    return true;
}

} // namespace venquil::platform
