/*
 * Derives the places of the register database, its companion files and its checkpoints folder from
 * the one path AppDatabase reports, so they stay side by side.
 */
#include "core/export/runtime_database_paths.h"

#include "core/database/app_database.h"
#include "platform/documents_folder.h"

#include <QDir>
#include <QFileInfo>

namespace venquil {

// False for a missing file and also for a folder of that name.
bool RuntimeDatabaseFiles::hasOnDiskDatabase() const {
    return QFileInfo(databaseFile).isFile();
}

QString RuntimeDatabasePaths::applicationDocumentsDirectory() {
    return platform::applicationDocumentsFolder();
}

RuntimeDatabaseFiles RuntimeDatabasePaths::resolveRuntimeDatabaseFiles(const AppDatabase& database) {
    const QString file = database.filePath();
    // The suffix follows the full name: "a.sqlite" gives "a.sqlite-wal".
    return RuntimeDatabaseFiles{file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")};
}

QString RuntimeDatabasePaths::checkpointsDirectory(const AppDatabase& database) {
    return checkpointsDirectory(QFileInfo(database.filePath()).absolutePath());
}

QString RuntimeDatabasePaths::checkpointsDirectory(const QString& documentsDirectory) {
    const QString folder = QDir(documentsDirectory).filePath(QString::fromLatin1(kCheckpointsFolder));
    QDir().mkpath(folder);
    return folder;
}

} // namespace venquil
