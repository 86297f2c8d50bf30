/*
 * Goes through the entity types one after the other, in one of two modes that _distribution
 * selects. While it is null, runType lets the walk append the missing entries of a type in a
 * single database job. While it is set, runType selects the records first and record() handles
 * them one by one; with the runtime service it gathers them in _recorded, which
 * rebroadcastCloudChanges sends out after the last type. The mode lives in members, so runs on one
 * object have to follow one another.
 */
#include "services/masterdata/masterdata_changelog_backfill_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace venquil {

// A null clock or id source falls back to the shared instance. Neither is owned, so one that is
// passed in must outlive the runs.
MasterdataChangelogBackfillService::MasterdataChangelogBackfillService(AppDatabase& database,
                                                                       MasterdataBackfillIdentity identity,
                                                                       Diagnose onDiagnose,
                                                                       const Clock* clock, IdSource* ids)
    : _database(database), _identity(std::move(identity)), _onDiagnose(std::move(onDiagnose)),
      _clock(clock ? clock : &SystemClock::instance()), _ids(ids ? ids : &UuidIdSource::instance()) {}

QCoro::Task<qint64> MasterdataChangelogBackfillService::backfillIfNeeded() {
    auto running = runTypes();
    co_return co_await running;
}

QCoro::Task<qint64>
MasterdataChangelogBackfillService::rebroadcastCloudChanges(MasterdataDistributionService& distribution) {
    _distribution = &distribution;
    // Null for another implementation: record() then goes through recordHubChange, and there is
    // nothing left to broadcast at the end.
    _runtimeDistribution = dynamic_cast<RuntimeMasterdataDistributionService*>(&distribution);
    _recorded.clear();
    // Kept as an outcome, so that a failure too passes the lines that put the members back.
    auto running = asOutcome(runTypes());
    TaskOutcome<qint64> total = co_await guard(_lifetime, running);
    if (total && _runtimeDistribution) {
        for (const MasterdataRecordContext& context : _recorded)
            _runtimeDistribution->broadcastChange(context);
    }
    _recorded.clear();
    // Put back before the error is passed on: with _distribution still set, a later
    // backfillIfNeeded would record and broadcast instead of append.
    _distribution = nullptr;
    _runtimeDistribution = nullptr;
    total.rethrow();
    co_return total.value();
}

QCoro::Task<qint64> MasterdataChangelogBackfillService::runTypes() {
    // The jobs get copies and plain pointers instead of this, so the database worker does not
    // touch the service's members.
    const MasterdataBackfillIdentity identity = _identity;
    const Clock* clock = _clock;
    IdSource* ids = _ids;
    auto reading = asOutcome(_database.run([identity, clock, ids](AppDatabase& database) {
        return MasterdataChangelogBackfillWalk(database, identity, *clock, *ids).latestChangelogMoment();
    }));
    TaskOutcome<std::optional<QDateTime>> read = co_await guard(_lifetime, reading);
    read.rethrow();
    const std::optional<QDateTime> latest = read.value();

    qint64 total = 0;
    QStringList summary;
    for (const QString& type : MasterdataChangelogBackfillWalk::entityTypeOrder()) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        auto visiting = runType(type, latest);
        const qint64 count = co_await guard(_lifetime, visiting);
        const std::chrono::milliseconds took(stopwatch.elapsed());
        // No rows in 49 ms stays silent; no rows in 50 ms, or one row in 2 ms, is reported. The
        // time includes waiting for the database worker.
        if (_onDiagnose && (count > 0 || took >= std::chrono::milliseconds(50)))
            _onDiagnose(QStringLiteral("backfill.%1(rijen=%2)").arg(type).arg(count), took);
        total += count;
        summary << QStringLiteral("%1=%2").arg(type).arg(count);
    }
    PilotDiag::debug(QStringLiteral("backfill summary: ") + summary.join(QLatin1Char(' ')));
    co_return total;
}

// The latest moment matters to the bootstrap alone; a re-broadcast looks it up again for each
// record it writes.
QCoro::Task<qint64> MasterdataChangelogBackfillService::runType(QString typeArgument,
                                                                std::optional<QDateTime> latestArgument) {
    const QString type = typeArgument;
    const std::optional<QDateTime> latest = latestArgument;
    const MasterdataBackfillIdentity identity = _identity;
    const Clock* clock = _clock;
    IdSource* ids = _ids;
    if (!_distribution) {
        auto appending = asOutcome(_database.run([identity, clock, ids, type, latest](AppDatabase& database) {
            return MasterdataChangelogBackfillWalk(database, identity, *clock, *ids).bootstrap(type, latest);
        }));
        TaskOutcome<qint64> appended = co_await guard(_lifetime, appending);
        appended.rethrow();
        co_return appended.value();
    }
    auto selecting = asOutcome(_database.run([identity, clock, ids, type](AppDatabase& database) {
        return MasterdataChangelogBackfillWalk(database, identity, *clock, *ids).rebroadcastRequests(type);
    }));
    TaskOutcome<std::vector<MasterdataRecordRequest>> selected = co_await guard(_lifetime, selecting);
    selected.rethrow();
    const std::vector<MasterdataRecordRequest> requests = std::move(selected).value();
    qint64 recorded = 0;
    for (const MasterdataRecordRequest& request : requests) {
        auto recording = record(request);
        const bool done = co_await guard(_lifetime, recording);
        // Counts what was really recorded: of five requests with one turned down, four.
        if (done)
            ++recorded;
    }
    co_return recorded;
}

QCoro::Task<bool> MasterdataChangelogBackfillService::record(MasterdataRecordRequest requestArgument) {
    const MasterdataRecordRequest request = requestArgument;
    RuntimeMasterdataDistributionService* runtime = _runtimeDistribution;
    if (!runtime) {
        // Another distribution service records and broadcasts each change at once, at the present moment.
        auto recording = _distribution->recordHubChange(
            request.entityId, request.entityType, request.locationId, request.snapshot,
            request.sourceDeviceId, request.tenantId, request.version, request.source);
        co_await recording;
        co_return true;
    }
    // The event id comes from the hub before the register job, never from inside it.
    auto reserving = runtime->reserveEventId();
    const QString eventId = co_await guard(_lifetime, reserving);
    const MasterdataBackfillIdentity identity = _identity;
    const Clock* clock = _clock;
    IdSource* ids = _ids;
    auto recording =
        asOutcome(_database.run([runtime, request, eventId, identity, clock, ids](AppDatabase& database) {
            // Lifted in the job that records, against the changelog as it is then.
            MasterdataRecordRequest lifted = request;
            // The request must carry a moment, as it is dereferenced here. An entry written for
            // the previous request already counts in the lookup, which a moment read once at the
            // start would miss.
            lifted.changedAt = MasterdataChangelogBackfillWalk::liftedMoment(
                *request.changedAt,
                MasterdataChangelogBackfillWalk(database, identity, *clock, *ids).latestChangelogMoment());
            return runtime->recordChangeInTransaction(database, lifted, eventId);
        }));
    TaskOutcome<MasterdataRecordContext> outcome = co_await guard(_lifetime, recording);
    outcome.rethrow();
    const MasterdataRecordContext context = std::move(outcome).value();
    // A change that was not recorded is neither counted nor broadcast later.
    if (context.recorded)
        _recorded.push_back(context);
    co_return context.recorded;
}

} // namespace venquil
