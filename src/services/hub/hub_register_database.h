#pragma once

// The register database as the hub server reaches it. The database belongs to the server's owner, while a
// stopped server whose requests are still under way may outlive that owner (it keeps itself and its hub
// store until they ended). So the server and its store's hooks hold this link, shared, and never the
// database itself: the owner cuts the link before the database goes, and from then on every job fails at
// once ("register database is gone") instead of reaching a freed database.

#include "core/database/app_database.h"

#include <QFuture>

#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace venquil {

class HubRegisterDatabase {
public:
    explicit HubRegisterDatabase(AppDatabase& database) : _database(&database) {}
    HubRegisterDatabase(const HubRegisterDatabase&) = delete;
    HubRegisterDatabase& operator=(const HubRegisterDatabase&) = delete;

    // Runs `job(AppDatabase&)` on the register worker (AppDatabase::run); after the cut, a failed future.
    template <typename Job> auto run(Job job) -> QFuture<std::invoke_result_t<Job&, AppDatabase&>> {
        using R = std::invoke_result_t<Job&, AppDatabase&>;
        std::lock_guard lock(_mutex);
        if (_database != nullptr)
            return _database->run(std::move(job));
        return QtFuture::makeExceptionalFuture<R>(
            std::make_exception_ptr(std::runtime_error("register database is gone")));
    }

    // The database while the link is whole, else null. Only for a follower that its owner ends before the
    // cut (a change notifier of a running server).
    AppDatabase* database() const {
        std::lock_guard lock(_mutex);
        return _database;
    }

    // No job reaches the database after this returns; a job handed over before runs as usual (the
    // database finishes its queued jobs before it goes).
    void cut() {
        std::lock_guard lock(_mutex);
        _database = nullptr;
    }

private:
    mutable std::mutex _mutex;
    AppDatabase* _database;
};

} // namespace venquil
