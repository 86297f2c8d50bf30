#pragma once

// The main register's hub database `venquil_hub.sqlite`, beside the register database in the documents
// folder. Like the register database it has one worker thread and one connection; the file is opened and
// brought to schema version 6 on the first job. It runs a write-ahead log with synchronous=NORMAL: an
// ordinary commit is not synced (it survives a crash of the program, not a power cut before the next
// sync); commits that must be on disk before the hub answers are synced one by one
// (HubStatePersistence::durably).

#include "core/database/database.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace venquil {

namespace db {
class TableDef;
}

class HubDatabase : public Database {
public:
    static constexpr int kSchemaVersion = 10;
    static constexpr const char* kFileName = "venquil_hub.sqlite";

    // `documentsFolder` is asked for the folder when the first job arrives (default: the platform's
    // application documents folder). No file is touched before that.
    explicit HubDatabase(std::function<QString()> documentsFolder = {});
    ~HubDatabase() override;

    // A new database object at once, without I/O.
    static std::unique_ptr<HubDatabase> open(std::function<QString()> documentsFolder = {});

    // Runs `job(HubDatabase&)` on the worker; see Database::submit.
    template <typename Job> auto run(Job job) {
        return submit([this, job = std::move(job)]() mutable { return job(*this); });
    }
    // As run, ahead of the jobs waiting (Database::submitFirst): the main register's own receipt numbers and
    // receipt reports, which must not wait behind the LAN's requests. Not for work whose order with the
    // waiting jobs matters (locks after the snapshots written before them).
    template <typename Job> auto runFirst(Job job) {
        return submitFirst([this, job = std::move(job)]() mutable { return job(*this); });
    }

    // The eleven tables in creation order.
    static const std::vector<const db::TableDef*>& allSchemaEntities();

protected:
    // Creates or upgrades the schema, then repairs it. A failure is kept: this object then fails every
    // later job with the same error, and the file keeps its stored version.
    void onOpen(sql::Connection& connection) override;

private:
    QString resolvePath();

    std::function<QString()> _documentsFolder;
    std::exception_ptr _openFailure; // worker thread only
};

namespace HubDatabasePaths {
// The documents folder (default: the platform's) joined with "venquil_hub.sqlite"; the folder is made
// when missing. Throws when there is no documents folder.
QString resolveHubDatabaseFile(const std::function<QString()>& documentsFolder = {});
} // namespace HubDatabasePaths

} // namespace venquil
