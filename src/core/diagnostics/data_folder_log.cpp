#include "core/diagnostics/data_folder_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <memory>
#include <mutex>

namespace venquil {

namespace data_folder_log_detail {

// Lines come from every thread; the file is written under the lock.
struct OpenLog {
    std::mutex mutex;
    std::unique_ptr<QFile> file;
    qint64 maxBytes = kDataFolderLogMaxBytes;
};

// Never destroyed: a holder that goes at process exit, after the statics, still logs its last lines.
OpenLog& openLog() {
    static auto* log = new OpenLog;
    return *log;
}

std::unique_ptr<QFile> openAppending(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return nullptr;
    return file;
}

// The full file becomes "<name>.1" and a new one starts; when that fails, the full file is emptied.
void rotate(OpenLog& log) {
    const QString path = log.file->fileName();
    log.file->close();
    const QString older = path + QStringLiteral(".1");
    QFile::remove(older);
    if (!QFile::rename(path, older))
        QFile::remove(path);
    log.file = openAppending(path);
}

} // namespace data_folder_log_detail

bool openDataFolderLog(const QString& folder, qint64 maxBytes) {
    using namespace data_folder_log_detail;
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    std::unique_ptr<QFile> file =
        openAppending(QDir(folder).filePath(QString::fromLatin1(kDataFolderLogName)));
    OpenLog& log = openLog();
    std::lock_guard lock(log.mutex);
    log.file = std::move(file);
    log.maxBytes = maxBytes;
    return log.file != nullptr;
}

void closeDataFolderLog() {
    using namespace data_folder_log_detail;
    OpenLog& log = openLog();
    std::lock_guard lock(log.mutex);
    log.file.reset();
}

QString dataFolderLogPath() {
    using namespace data_folder_log_detail;
    OpenLog& log = openLog();
    std::lock_guard lock(log.mutex);
    return log.file ? log.file->fileName() : QString();
}

void appendToDataFolderLog(const QString& line) {
    using namespace data_folder_log_detail;
    OpenLog& log = openLog();
    std::lock_guard lock(log.mutex);
    if (!log.file)
        return;
    const QByteArray bytes =
        (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line).toUtf8() +
        '\n';
    if (log.file->size() > 0 && log.file->size() + bytes.size() > log.maxBytes) {
        rotate(log);
        if (!log.file)
            return;
    }
    log.file->write(bytes);
    log.file->flush();
}

} // namespace venquil
