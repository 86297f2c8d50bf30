#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_shared_pins.h"
#include "core/hub/hub_state_store.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/runtime/task_outcome.h"

#include <exception>
#include <stdexcept>

namespace venquil {

namespace runtime_masterdata_distribution_detail {

void notifyApplied(const std::function<void(const QString&)>& notifier, const QString& entityType) {
    if (!notifier)
        return;
    try {
        notifier(entityType);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[stamgegevens] melding van toegepaste wijziging mislukt: %1")
                 .arg(QString::fromUtf8(error.what())));
    } catch (...) {
        vlog(QStringLiteral("[stamgegevens] melding van toegepaste wijziging mislukt"));
    }
}

} // namespace runtime_masterdata_distribution_detail

RuntimeMasterdataDistributionService::RuntimeMasterdataDistributionService(MasterdataDistributionParts parts)
    : _parts(std::move(parts)) {
    if (!_parts.database || !_parts.guard || !_parts.applyRegistry)
        throw std::invalid_argument(
            "RuntimeMasterdataDistributionService: database, guard and apply registry "
            "are required");
    if (!_parts.clock)
        _parts.clock = &SystemClock::instance();
    if (!_parts.ids)
        _parts.ids = &UuidIdSource::instance();
}

QCoro::Task<QStringList> RuntimeMasterdataDistributionService::reserveEventIds(int count) {
    const std::optional<MasterdataHubAccess> access =
        _parts.hubStore ? _parts.hubStore() : std::optional<MasterdataHubAccess>();
    if (!access || !access->database || !access->store) {
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids.append(_parts.ids->newId());
        co_return ids;
    }
    HubStateStore* store = access->store;
    auto taking = asOutcome(access->database->run([store, count](HubDatabase&) {
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids.append(store->nextEventId());
        return ids;
    }));
    TaskOutcome<QStringList> taken = co_await guard(_lifetime, taking);
    taken.rethrow();
    co_return std::move(taken).value();
}

bool RuntimeMasterdataDistributionService::heeftHub() const {
    if (!_parts.hubStore)
        return false;
    const std::optional<MasterdataHubAccess> access = _parts.hubStore();
    return access && access->database && access->store;
}

void RuntimeMasterdataDistributionService::setAppliedNotifier(std::function<void(const QString&)> notifier) {
    _parts.appliedNotifier = std::move(notifier);
}

QCoro::Task<QString> RuntimeMasterdataDistributionService::reserveEventId() {
    auto reserving = reserveEventIds(1);
    const QStringList ids = co_await guard(_lifetime, reserving);
    co_return ids.front();
}

MasterdataRecordContext RuntimeMasterdataDistributionService::recordChangeInTransaction(
    AppDatabase& database, const MasterdataRecordRequest& request, const QString& eventId) const {
    return recordWith(_parts.guard, _parts.clock, _parts.ids, database, request, eventId);
}

MasterdataRecordContext RuntimeMasterdataDistributionService::recordWith(
    const RuntimeMasterdataAuthorityGuard* guard, const Clock* clock, IdSource* ids, AppDatabase& database,
    const MasterdataRecordRequest& request, const QString& eventId) {
    guard->assertWriteable(request.entityType);
    MasterdataRecordContext context =
        MasterdataChangeRecorder(database, *clock, *ids).record(request, eventId);
    // The other registers receive a user's PIN only as its hash.
    if (context.envelope)
        shareUserPinInEventPayload(database, context.envelope->payload);
    return context;
}

void RuntimeMasterdataDistributionService::broadcastChange(const MasterdataRecordContext& context) const {
    if (!context.recorded || !context.envelope || !_parts.hubStore)
        return;
    const std::optional<MasterdataHubAccess> access = _parts.hubStore();
    if (!access || !access->database || !access->store)
        return;
    HubStateStore* store = access->store;
    [[maybe_unused]] auto sending = access->database->run(
        [store, envelope = *context.envelope](HubDatabase&) { store->broadcastEvent(envelope); });
}

// The coroutines below copy their by-value arguments into locals before anything else, and every lambda
// captures those locals: GCC 12 may destroy class-type coroutine parameters captured directly twice.

QCoro::Task<MasterdataRecordResult>
RuntimeMasterdataDistributionService::recordHubChange(MasterdataRecordRequest requestArgument) {
    const MasterdataRecordRequest request = requestArgument;
    // Refused on a replica before anything, the hub's event counter included, is touched.
    _parts.guard->assertWriteable(request.entityType);
    auto reserving = reserveEventId();
    const QString eventId = co_await guard(_lifetime, reserving);
    auto recording = asOutcome(_parts.database->run(
        [guard = _parts.guard, clock = _parts.clock, ids = _parts.ids, request, eventId](
            AppDatabase& database) { return recordWith(guard, clock, ids, database, request, eventId); }));
    TaskOutcome<MasterdataRecordContext> recorded = co_await guard(_lifetime, recording);
    recorded.rethrow();
    broadcastChange(recorded.value());
    co_return MasterdataRecordResult{};
}

QCoro::Task<void> RuntimeMasterdataDistributionService::recordHubChange(
    QString entityIdArgument, QString entityTypeArgument, std::optional<QString> locationIdArgument,
    Json payloadArgument, QString sourceDeviceIdArgument, QString tenantIdArgument, qint64 version,
    MasterdataChangeSource source) {
    MasterdataRecordRequest request;
    request.entityType = entityTypeArgument;
    request.entityId = entityIdArgument;
    request.version = version;
    request.snapshot = payloadArgument;
    request.sourceDeviceId = sourceDeviceIdArgument;
    request.tenantId = tenantIdArgument;
    request.locationId = locationIdArgument;
    request.source = source;
    auto recording = recordHubChange(request);
    co_await recording;
}

QCoro::Task<MasterdataApplyResult>
RuntimeMasterdataDistributionService::applyIncomingEvent(HubEventEnvelope envelopeArgument) {
    const HubEventEnvelope envelope = envelopeArgument;
    const MasterdataApplyRegistry* registry = _parts.applyRegistry;
    const Clock* clock = _parts.clock;
    IdSource* ids = _parts.ids;
    auto applying = asOutcome(_parts.database->run([registry, clock, ids, envelope](AppDatabase& database) {
        return MasterdataIncomingApply(database, *registry, *clock, *ids).apply(envelope);
    }));
    TaskOutcome<MasterdataApplyResult> outcome = co_await guard(_lifetime, applying);
    outcome.rethrow();
    MasterdataApplyResult result = std::move(outcome).value();
    if (result.applied) {
        const QString entityType =
            QString::fromStdString(envelope.payload.value("entityType", std::string()));
        runtime_masterdata_distribution_detail::notifyApplied(_parts.appliedNotifier, entityType);
    }
    co_return result;
}

} // namespace venquil
