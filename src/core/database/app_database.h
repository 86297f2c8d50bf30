#pragma once

#include "core/database/database.h"

#include <QString>

#include <vector>

namespace venquil {

namespace db {
class TableDef;
}

// One floor-plan section of a tenant, as the sales screen's table view lists it.
struct TableSectionListing {
    QString id;
    bool isDefault = false;
    QString name;
    qint64 planHeight = 0;
    qint64 planWidth = 0;
    qint64 sortOrder = 0;
    bool operator==(const TableSectionListing&) const = default;
};

// The register's own database, `venquil_runtime.sqlite` in the application documents folder.
class AppDatabase : public Database {
public:
    static constexpr int kSchemaVersion = 142;
    static constexpr const char* kFileName = "venquil_runtime.sqlite";

    // `documentsFolder` is asked for the folder when the first job arrives (default: the platform's
    // application documents folder). No file is touched before that.
    explicit AppDatabase(std::function<QString()> documentsFolder = {});
    ~AppDatabase() override;

    // A read-only connection to the same file on a worker thread of its own, for reads that must not
    // queue in front of this database's jobs (what the LAN and the signage screens ask). It sees what
    // this database committed (WAL); it upgrades, creates and writes nothing, and fails a job while the
    // file is not at this program's schema version.
    std::unique_ptr<AppDatabase> openReader() const;

    // Runs `job(AppDatabase&)` on the worker; see Database::submit.
    template <typename Job> auto run(Job job) {
        return submit([this, job = std::move(job)]() mutable { return job(*this); });
    }

    // The file this database opens (the documents folder is asked again; created when missing).
    QString filePath() const;

    // The registered tables, in registry order.
    static const std::vector<const db::TableDef*>& allSchemaEntities();

    // Inside a job. Empties the master-data tables in one transaction before the register joins a main
    // register as a satellite; every other table keeps its rows. A failure rolls everything back.
    void wipeMasterdataForSatelliteJoin();

    // Inside a job. The tenant's active, undeleted sections by sort order, then name.
    std::vector<TableSectionListing> listTableSections(const QString& tenantId);

protected:
    void onOpen(sql::Connection& connection) override;

private:
    struct ReaderTag {};
    AppDatabase(std::function<QString()> documentsFolder, ReaderTag);

    std::function<QString()> _documentsFolder;
};

} // namespace venquil
