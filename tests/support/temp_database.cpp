/*
 * Opens a register database in a temporary or a given folder; both constructors go through
 * reopen().
 */
#include "support/temp_database.h"

#include <QDir>

namespace venquil::testing {

TempAppDatabase::TempAppDatabase() : _dir(std::make_unique<QTemporaryDir>()), _folder(_dir->path()) {
    reopen();
}

TempAppDatabase::TempAppDatabase(const QString& existingFolder) : _folder(existingFolder) {
    reopen();
}

QString TempAppDatabase::filePath() const {
    return QDir(_folder).filePath(QString::fromLatin1(AppDatabase::kFileName));
}

void TempAppDatabase::reopen() {
    // The old database goes first, so two never hold the file at once.
    _database.reset();
    const QString folder = _folder;
    _database = std::make_unique<AppDatabase>([folder] { return folder; });
}

} // namespace venquil::testing
