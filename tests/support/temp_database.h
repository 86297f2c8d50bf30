#pragma once

#include "core/database/app_database.h"

#include <QTemporaryDir>

#include <memory>
#include <type_traits>

namespace venquil::testing {

// A register database in a fresh temporary documents folder, removed with the fixture; or in a folder given,
// which is kept (a second process on the same register file).
class TempAppDatabase {
public:
    TempAppDatabase();
    explicit TempAppDatabase(const QString& existingFolder);

    AppDatabase& database() { return *_database; }
    QString folder() const { return _folder; }
    QString filePath() const;

    // Runs a job on the worker and waits for it; the job's exception is rethrown here.
    template <typename Job> auto run(Job job) {
        using R = std::invoke_result_t<Job&, AppDatabase&>;
        auto future = _database->run(std::move(job));
        if constexpr (std::is_void_v<R>)
            future.waitForFinished();
        else
            return future.result();
    }

    // Closes the database and opens the same folder again.
    void reopen();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    QString _folder;
    std::unique_ptr<AppDatabase> _database;
};

} // namespace venquil::testing
