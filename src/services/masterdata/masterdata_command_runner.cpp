#include "services/masterdata/masterdata_command_runner.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QStringList>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

namespace venquil {

// The arguments are copied into locals first: GCC 12 may destroy class-type coroutine parameters that a
// lambda captures directly twice.
QCoro::Task<std::optional<CommandError>> MasterdataCommandRunner::runJob(Job jobArgument, int eventIds) {
    Job job = std::move(jobArgument);
    if (!_guard || !_guard->canWrite())
        co_return CommandError{
            QString::fromLatin1(kReadOnlyCode),
            QStringLiteral(
                "Wijzigingen kunnen alleen worden uitgevoerd op de hoofdkassa of in online beheer."),
            Json::object()};
    if (!_distribution)
        co_return CommandError{QString::fromLatin1(kDistributionMissingCode),
                               QStringLiteral("Masterdata distribution service is required for runMutation."),
                               Json::object()};

    RuntimeMasterdataDistributionService* distribution = _distribution;
    // Before the register job: the hub worker may wait on the register worker, never the other way round.
    auto reserving = distribution->reserveEventIds(std::max(1, eventIds));
    const QStringList reserved = co_await guard(_lifetime, reserving);
    // The recorded changes come back through a holder, not as the job's result: awaiting a future copies
    // its result, and an import hands back tens of thousands of them.
    auto committed = std::make_shared<std::vector<MasterdataRecordContext>>();
    auto running = asOutcome(_database.run([job, distribution, reserved, committed](AppDatabase& database) {
        qsizetype next = 0;
        const MasterdataChangeRecording recording = [distribution, &database, &reserved,
                                                     &next](const MasterdataRecordRequest& request) {
            const QString eventId = next < reserved.size() ? reserved.at(next) : QString();
            ++next;
            return distribution->recordChangeInTransaction(database, request, eventId);
        };
        *committed = job(database, recording);
    }));
    const TaskOutcome<void> outcome = co_await guard(_lifetime, running);
    outcome.rethrow();
    for (const MasterdataRecordContext& change : *committed)
        distribution->broadcastChange(change);
    co_return std::nullopt;
}

} // namespace venquil
