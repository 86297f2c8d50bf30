#include "core/database/migration/database_backup.h"

#include "core/database/sql/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>

namespace venquil {

QString backupBeforeUpgrade(sql::Connection& connection, int version) {
    const char* mainFile = sqlite3_db_filename(connection.handle(), "main");
    if (mainFile == nullptr || *mainFile == '\0')
        throw std::runtime_error("database has no file to copy");
    const QFileInfo source(QString::fromUtf8(mainFile));
    connection.exec("PRAGMA wal_checkpoint(TRUNCATE);");

    QDir folder = source.absoluteDir();
    const QString copyName = source.fileName() + QStringLiteral(".v%1.bak").arg(version);
    const QString copyPath = folder.filePath(copyName);
    const QString partPath = copyPath + QStringLiteral(".part");
    QFile::remove(partPath);
    if (!QFile::copy(source.absoluteFilePath(), partPath))
        throw std::runtime_error("copy of " + source.fileName().toStdString() + " before the upgrade failed");
    for (const QString& old : folder.entryList({source.fileName() + QStringLiteral(".v*.bak")}, QDir::Files))
        folder.remove(old);
    if (!QFile::rename(partPath, copyPath))
        throw std::runtime_error("copy of " + source.fileName().toStdString() + " before the upgrade failed");
    return copyPath;
}

} // namespace venquil
