#pragma once

// Closes the gap between the main register's master-data tables and its changelog, which is what extra
// registers learn master data from. `backfillIfNeeded` (once at every hub start) appends a "system" entry
// for every record without one and broadcasts nothing: extra registers read the entries in their resync.
// `rebroadcastCloudChanges` (after a portal pull applied sections) records, through the distribution
// service, every record from the cloud (or of any source, for the types whose snapshot carries none) whose
// version is above what the changelog knows, and broadcasts them when all are recorded. Both lift change
// moments that lie before the newest changelog moment to just after it, so a resync cursor reaches them.
//
// Runs on the event loop; every type is read in a database job of its own, every entry is written on its
// own (no transaction around a run). A failing type ends the run; what was written stays.

#include "core/masterdata/backfill/masterdata_changelog_backfill_walk.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;
class MasterdataDistributionService;
class RuntimeMasterdataDistributionService;

class MasterdataChangelogBackfillService {
public:
    // Called for a type that wrote entries or took 50 ms or more: "backfill.<type>(rijen=<n>)".
    using Diagnose = std::function<void(const QString& label, std::chrono::milliseconds duration)>;

    MasterdataChangelogBackfillService(AppDatabase& database, MasterdataBackfillIdentity identity,
                                       Diagnose onDiagnose = {}, const Clock* clock = nullptr,
                                       IdSource* ids = nullptr);

    // The number of changelog entries written (a bootstrap) or of changes recorded (inside a re-broadcast).
    QCoro::Task<qint64> backfillIfNeeded();

    // The number of changes recorded. Fails with the distribution service's error (MasterdataReadOnlyError
    // on a register that is not the authority); changes recorded before a failure stay and are not
    // broadcast by this run. With a distribution service other than the runtime one every change is
    // recorded and broadcast through its recordHubChange at once.
    QCoro::Task<qint64> rebroadcastCloudChanges(MasterdataDistributionService& distribution);

private:
    QCoro::Task<qint64> runTypes();
    QCoro::Task<qint64> runType(QString entityType, std::optional<QDateTime> latest);
    QCoro::Task<bool> record(MasterdataRecordRequest request);

    AppDatabase& _database;
    MasterdataBackfillIdentity _identity;
    Diagnose _onDiagnose;
    const Clock* _clock;
    IdSource* _ids;
    // Set only while a re-broadcast runs.
    MasterdataDistributionService* _distribution = nullptr;
    RuntimeMasterdataDistributionService* _runtimeDistribution = nullptr;
    std::vector<MasterdataRecordContext> _recorded;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
