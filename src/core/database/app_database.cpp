#include "core/database/app_database.h"

#include "core/database/app_schema_migration.h"
#include "core/database/schema/app_schema.h"
#include "core/database/schema/floor_tables.h"
#include "platform/documents_folder.h"

#include <QDir>

#include <chrono>
#include <stdexcept>
#include <thread>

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
    : Database([documentsFolder] { return databasePath(documentsFolder); }),
      _documentsFolder(std::move(documentsFolder)) {}

AppDatabase::AppDatabase(std::function<QString()> documentsFolder, ReaderTag)
    : Database([documentsFolder] { return databasePath(documentsFolder); }, true),
      _documentsFolder(std::move(documentsFolder)) {}

std::unique_ptr<AppDatabase> AppDatabase::openReader() const {
    return std::unique_ptr<AppDatabase>(new AppDatabase(_documentsFolder, ReaderTag{}));
}

QString AppDatabase::filePath() const {
    return databasePath(_documentsFolder);
}

AppDatabase::~AppDatabase() {
    stopWorker();
}

const std::vector<const db::TableDef*>& AppDatabase::allSchemaEntities() {
    return schema::appSchemaTables();
}

void AppDatabase::onOpen(sql::Connection& connection) {
    // A brief lock of another program (a copy tool, a second program on the file) is waited for, up to
    // 2 s, instead of failing at once. Each connection runs on its own worker, never on the event loop.
    connection.exec("PRAGMA busy_timeout=2000;");
    if (isReadOnly()) {
        // The writer keeps the file in WAL mode; this connection only reads, with the same caches.
        connection.exec("PRAGMA query_only=1;");
        connection.exec("PRAGMA cache_size=-32768;");
        connection.exec("PRAGMA temp_store=MEMORY;");
        // The writer may be creating or upgrading the file this moment (a fresh register): its commit is
        // waited for a while, as a lock is.
        qint64 version = connection.queryScalar<qint64>("PRAGMA user_version;").value_or(0);
        for (int wait = 0; version < kSchemaVersion && wait < 100; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            version = connection.queryScalar<qint64>("PRAGMA user_version;").value_or(0);
        }
        if (version != kSchemaVersion)
            throw std::runtime_error("register database not at schema version " +
                                     std::to_string(kSchemaVersion) + " (" + std::to_string(version) + ")");
        return;
    }
    connection.exec("PRAGMA journal_mode=WAL;");
    connection.exec("PRAGMA synchronous=NORMAL;");
    // 32 MiB of page cache (SQLite's default is 2 MiB): the sales screen's reads of a large catalogue touch
    // more pages than that, and every page evicted in between is read again through a system call.
    connection.exec("PRAGMA cache_size=-32768;");
    // Savepoint and statement journals (and the few temporary tables of an upgrade) in memory: a batch
    // of nested savepoints otherwise writes every page it touches again to a temporary file. The
    // register's temporary data is small; its sorts run over bounded lists.
    connection.exec("PRAGMA temp_store=MEMORY;");

    const qint64 stored = connection.queryScalar<qint64>("PRAGMA user_version;").value_or(0);
    AppSchemaMigration migration(connection, allSchemaEntities(), kSchemaVersion);
    if (stored == 0)
        migration.onCreate();
    else if (stored != kSchemaVersion)
        migration.onUpgrade(static_cast<int>(stored), kSchemaVersion);
    migration.beforeOpen();
    if (stored != kSchemaVersion)
        connection.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
}

void AppDatabase::wipeMasterdataForSatelliteJoin() {
    static const char* const tables[] = {
        "masterdata_changelog",
        "masterdata_conflicts",
        "runtime_writes",
        "tax_rates",
        "revenue_groups",
        "payment_methods",
        "products",
        "product_prices",
        "product_barcodes",
        "product_modifier_links",
        "product_prompt_groups",
        "product_prompt_options",
        "product_prompt_links",
        "screen_categories",
        "product_screen_category_links",
        "pos_product_grid_layouts",
        "pos_product_grid_slots",
        "local_users",
        "local_pos_roles",
        "print_categories",
        "product_print_routing",
        "print_targets",
        "tables",
        "table_sections",
        "local_receipt_config",
    };
    sql::Connection& c = connection();
    c.transaction([&] {
        for (const char* table : tables) {
            const std::string name(table);
            c.execute(name == "tables" ? "DELETE FROM \"tables\"" : "DELETE FROM " + name);
            c.noteWrite(QString::fromStdString(name));
        }
    });
}

std::vector<TableSectionListing> AppDatabase::listTableSections(const QString& tenantId) {
    std::vector<TableSectionListing> sections;
    for (const auto& row : schema::floorTableSectionsTable().select(
             connection(),
             "WHERE tenant_id = ? AND is_active = 1 AND deleted_at IS NULL ORDER BY sort_order ASC, name ASC",
             tenantId))
        sections.push_back({row.id, row.isDefault, row.name, row.planHeight, row.planWidth, row.sortOrder});
    return sections;
}

} // namespace venquil
