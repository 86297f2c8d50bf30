#include "core/kitchen/display/kds_service_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace venquil {

QString KdsLogBuffer::append(const QString& text, const QTime& localTime) {
    const QString line = localTime.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text;
    _lines.push_back(line);
    if (_lines.size() > kMaxLines)
        _lines.erase(_lines.begin(), _lines.end() - kKeptLines);
    return line;
}

QString saveKdsCapture(const QString& folder, const QByteArray& bytes, const QString& kind, qint64 nowMs) {
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error("map " + folder.toStdString() + " kan niet worden aangemaakt");
    const QString stem = kind + QLatin1Char('_') + QString::number(nowMs);
    QString path = dir.filePath(stem + QStringLiteral(".bin"));
    for (int counter = 1; QFileInfo::exists(path); ++counter)
        path = dir.filePath(stem + QLatin1Char('_') + QString::number(counter) + QStringLiteral(".bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
    file.close();

    // Newest first; files of the same modification time (the file system's clock is coarse) by the
    // capture time in their names.
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    const auto captureTime = [](const QFileInfo& info) {
        const QStringList parts = info.completeBaseName().split(QLatin1Char('_'));
        return std::make_pair(parts.size() > 1 ? parts[1].toLongLong() : 0LL,
                              parts.size() > 2 ? parts[2].toInt() : 0);
    };
    std::sort(files.begin(), files.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        if (ta != tb)
            return ta > tb;
        return captureTime(a) > captureTime(b);
    });
    for (qsizetype i = kKdsCapturesKept; i < files.size(); ++i)
        QFile::remove(files[i].absoluteFilePath()); // a file that cannot be deleted stays
    return path;
}

} // namespace venquil
