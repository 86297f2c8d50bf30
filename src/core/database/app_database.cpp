#include "core/database/app_database.h"

#include "core/database/app_schema_migration.h"
#include "core/database/schema/app_schema.h"
#include "platform/documents_folder.h"

#include <QDir>

#include <stdexcept>

namespace venquil {

namespace {
QString databasePath(const std::function<QString()>& documentsFolder) {
    const QString folder = documentsFolder ? documentsFolder() : platform::applicationDocumentsFolder();
    if (folder.isEmpty())
        throw std::runtime_error("application documents folder not found");
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(AppDatabase::kFileName));
}
} // namespace

AppDatabase::AppDatabase(std::function<QString()> documentsFolder)
    : Database([documentsFolder = std::move(documentsFolder)] { return databasePath(documentsFolder); }) {}

AppDatabase::~AppDatabase() {
    stopWorker();
}

const std::vector<const db::TableDef*>& AppDatabase::allSchemaEntities() {
    return schema::appSchemaTables();
}

void AppDatabase::onOpen(sql::Connection& connection) {
    connection.exec("PRAGMA journal_mode=WAL;");
    connection.exec("PRAGMA synchronous=NORMAL;");

    const qint64 stored = connection.queryScalar<qint64>("PRAGMA user_version;").value_or(0);
    AppSchemaMigration migration(connection, allSchemaEntities());
    if (stored == 0)
        migration.onCreate();
    else if (stored != kSchemaVersion)
        migration.onUpgrade(static_cast<int>(stored), kSchemaVersion);
    migration.beforeOpen();
    if (stored != kSchemaVersion)
        connection.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
}

} // namespace venquil
