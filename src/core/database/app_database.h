#pragma once

#include "core/database/database.h"

#include <QString>

namespace venquil {

namespace db {
class TableDef;
}

// The register's own database, `venquil_runtime.sqlite` in the application documents folder.
class AppDatabase : public Database {
public:
    static constexpr int kSchemaVersion = 140;
    static constexpr const char* kFileName = "venquil_runtime.sqlite";

    // `documentsFolder` is asked for the folder when the first job arrives (default: the platform's
    // application documents folder). No file is touched before that.
    explicit AppDatabase(std::function<QString()> documentsFolder = {});
    ~AppDatabase() override;

    // Runs `job(AppDatabase&)` on the worker; see Database::submit.
    template <typename Job> auto run(Job job) {
        return submit([this, job = std::move(job)]() mutable { return job(*this); });
    }

    // The registered tables, in registry order.
    static const std::vector<const db::TableDef*>& allSchemaEntities();

protected:
    void onOpen(sql::Connection& connection) override;
};

} // namespace venquil
