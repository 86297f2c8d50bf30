#include "support/temp_database.h"

#include <QDir>

namespace venquil::testing {

TempAppDatabase::TempAppDatabase() {
    reopen();
}

QString TempAppDatabase::filePath() const {
    return QDir(_dir.path()).filePath(QString::fromLatin1(AppDatabase::kFileName));
}

void TempAppDatabase::reopen() {
    _database.reset();
    const QString folder = _dir.path();
    _database = std::make_unique<AppDatabase>([folder] { return folder; });
}

} // namespace venquil::testing
