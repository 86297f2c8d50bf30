#pragma once

// The register database as the hub server reaches it. The database belongs to the server's owner, while a
// stopped server whose requests are still under way may outlive that owner (it keeps itself and its hub
// store until they ended). So the server and its store's hooks hold this link, shared, and never the
// database itself: the owner cuts the link before the database goes, and from then on every job fails at
// once ("register database is gone") instead of reaching a freed database.
//
// The sale comes first: what the LAN only reads runs on read-only connections of the link's own (WAL lets
// them read beside the register's writer), never in the register worker's queue. Short look-ups (a user, a
// PIN's salt, a permission) have one reader; long reads (the master-data snapshot and feed) another, so a
// look-up never waits behind a snapshot; the change feed's pages a reader of their own, so a starting
// register's page never waits behind a snapshot either; what a register asks to see of the main register's
// receipts (a return search, the location overview) a third, so it never waits behind another device's
// snapshot builds. Each is opened on its first job.

#include "core/database/app_database.h"

#include <QFuture>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace venquil {

class HubRegisterDatabase {
public:
    // The database is opened now (a job of its own), so that its readers find the file at its version.
    explicit HubRegisterDatabase(AppDatabase& database) : _database(&database) {
        [[maybe_unused]] auto opening = database.run([](AppDatabase&) {});
    }
    HubRegisterDatabase(const HubRegisterDatabase&) = delete;
    HubRegisterDatabase& operator=(const HubRegisterDatabase&) = delete;

    // Runs `job(AppDatabase&)` on the register worker (AppDatabase::run); after the cut, a failed future.
    // Only for what writes, and then in short jobs.
    template <typename Job> auto run(Job job) -> QFuture<std::invoke_result_t<Job&, AppDatabase&>> {
        using R = std::invoke_result_t<Job&, AppDatabase&>;
        std::lock_guard lock(_mutex);
        if (_database != nullptr)
            return _database->run(std::move(job));
        return gone<R>();
    }

    // Runs `job(AppDatabase&)` on the short look-ups' reader; after the cut, a failed future.
    template <typename Job> auto lookUp(Job job) -> QFuture<std::invoke_result_t<Job&, AppDatabase&>> {
        return onReader(_lookUps, std::move(job));
    }
    // Runs `job(AppDatabase&)` on the long reads' reader; after the cut, a failed future.
    template <typename Job> auto readLong(Job job) -> QFuture<std::invoke_result_t<Job&, AppDatabase&>> {
        return onReader(_longReads, std::move(job));
    }
    // Runs `job(AppDatabase&)` on the change feed's reader, so a page of changes (a starting register's)
    // never waits behind another device's snapshot build; after the cut, a failed future.
    template <typename Job> auto readFeed(Job job) -> QFuture<std::invoke_result_t<Job&, AppDatabase&>> {
        return onReader(_feedReads, std::move(job));
    }
    // Runs `job(AppDatabase&)` on the reader of the registers' own reads (a return search, the location
    // overview), beside the master-data builds; after the cut, a failed future.
    template <typename Job>
    auto readForRegister(Job job) -> QFuture<std::invoke_result_t<Job&, AppDatabase&>> {
        return onReader(_registerReads, std::move(job));
    }

    // The database while the link is whole, else null. Only for a follower that its owner ends before the
    // cut (a change notifier of a running server).
    AppDatabase* database() const {
        std::lock_guard lock(_mutex);
        return _database;
    }

    // No job reaches the database after this returns; a job handed over before runs as usual (the
    // database finishes its queued jobs before it goes). A long read under way stops at its next row.
    void cut() {
        std::lock_guard lock(_mutex);
        _database = nullptr;
        _cut->store(true);
    }
    // True once cut (any thread): a long read checks it between rows.
    bool isCut() const { return _cut->load(); }
    // The cut as a value of its own, for a job on a reader to check: a job that held the link itself could
    // be its last holder and take the reader down from the reader's own thread.
    std::shared_ptr<const std::atomic<bool>> cutFlag() const { return _cut; }

    // Closes the readers once their jobs so far have ran (before the file is removed); a later job opens
    // the file again.
    std::vector<QFuture<void>> closeReaders() {
        std::lock_guard lock(_mutex);
        std::vector<QFuture<void>> closing;
        for (const std::shared_ptr<AppDatabase>& reader : {_lookUps, _longReads, _feedReads, _registerReads})
            if (reader)
                closing.push_back(reader->close());
        return closing;
    }

private:
    template <typename R> static QFuture<R> gone() {
        return QtFuture::makeExceptionalFuture<R>(
            std::make_exception_ptr(std::runtime_error("register database is gone")));
    }

    template <typename Job>
    auto onReader(std::shared_ptr<AppDatabase>& reader, Job job)
        -> QFuture<std::invoke_result_t<Job&, AppDatabase&>> {
        using R = std::invoke_result_t<Job&, AppDatabase&>;
        std::lock_guard lock(_mutex);
        if (_database == nullptr)
            return gone<R>();
        if (!reader)
            reader = _database->openReader();
        return reader->run(std::move(job));
    }

    mutable std::mutex _mutex;
    AppDatabase* _database;
    const std::shared_ptr<std::atomic<bool>> _cut = std::make_shared<std::atomic<bool>>(false);
    // Kept past the cut: their queued jobs end as usual; they go with the last holder of the link.
    std::shared_ptr<AppDatabase> _lookUps;
    std::shared_ptr<AppDatabase> _longReads;
    std::shared_ptr<AppDatabase> _feedReads;
    std::shared_ptr<AppDatabase> _registerReads;
};

} // namespace venquil
