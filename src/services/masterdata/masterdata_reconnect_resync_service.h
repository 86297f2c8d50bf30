#pragma once

// Catching up with the main register's master data: after a reconnect (the changes since the newest one
// this register holds) and while joining (everything, from the epoch). The hub's change feed is read page
// by page with its compound cursor (change moment and row id), so rows that share one change moment are
// never skipped, and every change goes through the normal apply path, so the duplicate and version checks
// hold for bulk transfers as for live events.
//
// One run at a time per process: a second call while one runs waits for it and gets its outcome. A hub
// that cannot be asked fails the run; the caller gets that error, never a silent "no changes".

#include "core/runtime/owner_guard.h"
#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

class AppDatabase;
class Clock;
class IdSource;
class MasterdataApplyRegistry;
class RuntimeMasterdataDistributionService;
class VenquilHubHttpClient;

// What a join's replacement of the master data did.
struct MasterdataJoinReplaceResult {
    qint64 fetched = 0;
    qint64 applied = 0;
    // The asked wipe ran and succeeded.
    bool wiped = false;
    // Why the asked wipe failed; the new data was then applied on top of the old.
    std::optional<QString> wipeError;
};

// What replaceFromHub applies with, inside its own database job.
struct MasterdataJoinApplyParts {
    const MasterdataApplyRegistry* registry = nullptr;
    const Clock* clock = nullptr; // none: the system clock
    IdSource* ids = nullptr;      // none: UUID version 4 texts
};

class MasterdataReconnectResyncService {
public:
    static constexpr int kDefaultLimit = 200;
    // The hub answers at most this many changes per page; a larger page size is lowered to it, so a full
    // page is never taken for the last one.
    static constexpr int kMaxLimit = 1000;
    // A reconnect run reads at most this many pages; a run from the epoch reads until the feed is empty.
    static constexpr int kMaxReconnectPages = 50;

    MasterdataReconnectResyncService(AppDatabase& database,
                                     RuntimeMasterdataDistributionService& distribution,
                                     MasterdataJoinApplyParts joinApply = {})
        : _database(database), _distribution(distribution), _joinApply(joinApply) {}

    // Gives the number of changes applied. `tenantId`: the tenant the main register reported (entries of
    // another tenant are dropped); `overrideSince`: the moment to start after. Without it the run starts
    // at the second of the newest stored change (rows of that second this register missed come along;
    // those it has are skipped as duplicates), or at the epoch with an empty changelog. When the main
    // register names a master-data epoch this register has not followed (it went back to a backup), its
    // whole feed is followed instead: what it no longer has is removed here, what differs is taken again.
    // `client` stays alive until the run ends.
    QCoro::Task<qint64> resync(VenquilHubHttpClient& client, std::optional<QString> tenantId,
                               int limit = kDefaultLimit,
                               std::optional<QDateTime> overrideSince = std::nullopt);

    // Joining a main register: reads the whole change feed from the epoch into memory first (every page,
    // until the hub's feed is empty); then, in one database job and one transaction, empties the master
    // data when `wipeFirst` and applies every change. A failing fetch, or a change whose envelope cannot
    // be built, fails the call before anything local changed, so the register keeps its old data. A wipe
    // that fails is reported in the result and the changes go on top of the old data. Waits for a running
    // resync first. Needs the apply registry of the join parts; without it the call fails.
    QCoro::Task<MasterdataJoinReplaceResult>
    replaceFromHub(VenquilHubHttpClient& client, std::optional<QString> tenantId, int limit, bool wipeFirst);

    bool isRunning() const { return _running.has_value(); }

private:
    struct Feed {
        std::vector<Json> entries;
        std::optional<QString> epoch; // the main register's master-data epoch, when it names one
    };
    QCoro::Task<qint64> runOnce(VenquilHubHttpClient* client, std::optional<QString> tenantId, int limit,
                                std::optional<QDateTime> overrideSince);
    // The feed after `since`, page by page, without the entries of another tenant.
    QCoro::Task<Feed> fetchFeed(VenquilHubHttpClient* client, std::optional<QString> tenantId, int limit,
                                QDateTime since);
    // The whole feed, followed (core/masterdata/masterdata_hub_follow.h) and `epoch` noted as followed;
    // the number of records taken or removed.
    QCoro::Task<qint64> followWhole(VenquilHubHttpClient* client, std::optional<QString> tenantId, int limit,
                                    QString epoch);

    AppDatabase& _database;
    RuntimeMasterdataDistributionService& _distribution;
    MasterdataJoinApplyParts _joinApply;
    std::optional<QFuture<qint64>> _running;
    quint64 _generation = 0;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
