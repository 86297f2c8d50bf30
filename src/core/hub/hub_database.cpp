#include "core/hub/hub_database.h"

#include "core/hub/hub_schema_migration.h"
#include "core/hub/hub_tables.h"
#include "platform/documents_folder.h"

#include <QDir>

#include <stdexcept>

namespace venquil {

QString HubDatabasePaths::resolveHubDatabaseFile(const std::function<QString()>& documentsFolder) {
    const QString folder = documentsFolder ? documentsFolder() : platform::applicationDocumentsFolder();
    if (folder.isEmpty())
        throw std::runtime_error("application documents folder not found");
    if (!QDir().mkpath(folder))
        throw std::runtime_error("documents folder cannot be made: " + folder.toStdString());
    return QDir(folder).filePath(QString::fromLatin1(HubDatabase::kFileName));
}

HubDatabase::HubDatabase(std::function<QString()> documentsFolder)
    : Database([this] { return resolvePath(); }), _documentsFolder(std::move(documentsFolder)) {}

HubDatabase::~HubDatabase() {
    stopWorker();
}

std::unique_ptr<HubDatabase> HubDatabase::open(std::function<QString()> documentsFolder) {
    return std::make_unique<HubDatabase>(std::move(documentsFolder));
}

const std::vector<const db::TableDef*>& HubDatabase::allSchemaEntities() {
    return schema::hubSchemaTables();
}

QString HubDatabase::resolvePath() {
    if (_openFailure)
        std::rethrow_exception(_openFailure);
    try {
        return HubDatabasePaths::resolveHubDatabaseFile(_documentsFolder);
    } catch (...) {
        _openFailure = std::current_exception();
        throw;
    }
}

void HubDatabase::onOpen(sql::Connection& connection) {
    if (_openFailure)
        std::rethrow_exception(_openFailure);
    try {
        // Write-ahead log without a sync per commit: a commit survives a crash of the program at once and
        // a power cut from the next sync on. What must be on disk before the hub answers (counter steps,
        // finalized marks, device secrets, sale receipts) commits through HubStatePersistence::durably,
        // which syncs that commit and everything before it.
        connection.exec("PRAGMA journal_mode=WAL;");
        connection.exec("PRAGMA synchronous=NORMAL;");
        openHubSchema(connection, allSchemaEntities(), kSchemaVersion);
    } catch (...) {
        _openFailure = std::current_exception();
        throw;
    }
}

} // namespace venquil
