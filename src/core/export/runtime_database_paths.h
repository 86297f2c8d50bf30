#pragma once

// Where the register database and its checkpoints lie: the very file the register database opens, its
// "-wal" and "-shm" companions, and the folder "venquil_checkpoints" beside it.

#include <QString>

namespace venquil {

class AppDatabase;

struct RuntimeDatabaseFiles {
    QString databaseFile;
    QString walFile;
    QString shmFile;

    bool hasOnDiskDatabase() const;
};

class RuntimeDatabasePaths {
public:
    static constexpr const char* kCheckpointsFolder = "venquil_checkpoints";

    // The platform's documents folder of the register.
    static QString applicationDocumentsDirectory();
    // The files of `database`.
    static RuntimeDatabaseFiles resolveRuntimeDatabaseFiles(const AppDatabase& database);
    // The checkpoints folder beside the database file; created (with its parents) when missing.
    static QString checkpointsDirectory(const AppDatabase& database);
    static QString checkpointsDirectory(const QString& documentsDirectory);
};

} // namespace venquil
