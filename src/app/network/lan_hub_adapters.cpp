/*
 * Bridges the interfaces of the session start to the LAN services, mostly by passing calls
 * straight on. The backfill is the exception: it looks behind the distribution adapter and hands
 * the wrapped service to the backfill service. The coroutines catch nothing, so a failure reaches
 * whoever awaits them.
 */
#include "app/network/lan_hub_adapters.h"
#include "core/runtime/owner_guard.h"

#include "services/masterdata/masterdata_changelog_backfill_service.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/network/hub_client/venquil_hub_http_client.h"

#include <nlohmann/json.hpp>

namespace venquil {

bool RuntimeMasterdataHubDistribution::heeftHub() const {
    return _service.heeftHub();
}

QCoro::Task<void> RuntimeMasterdataHubDistribution::recordHubChange(QString entityId, QString entityType,
                                                                    std::optional<QString> locationId,
                                                                    Json payload, QString sourceDeviceId,
                                                                    QString tenantId, qint64 version,
                                                                    MasterdataChangeSource source) {
    // The arguments are parameters by value and thus belong to this coroutine's frame, so they can
    // be moved on without copying the payload.
    auto recording = _service.recordHubChange(
        std::move(entityId), std::move(entityType), std::move(locationId), std::move(payload),
        std::move(sourceDeviceId), std::move(tenantId), version, source);
    co_await recording;
}

namespace lan_hub_adapters_detail {

class ServiceChangelogBackfill final : public MasterdataChangelogBackfill {
public:
    // The context's diagnostic is copied into the callback, which can be called after the context
    // is gone. An unset diagnostic is skipped; with label "customers" and 12 ms it receives
    // "customers in 12 ms".
    ServiceChangelogBackfill(AppDatabase& database, const MasterdataChangelogBackfillContext& context)
        : _service(database,
                   MasterdataBackfillIdentity{context.deviceId, context.tenantId, context.locationId},
                   [diagnostic = context.diagnostic](const QString& label, std::chrono::milliseconds took) {
                       if (diagnostic)
                           diagnostic(label + QStringLiteral(" in ") + QString::number(took.count()) +
                                      QStringLiteral(" ms"));
                   }) {}

    QCoro::Task<qint64> rebroadcastCloudChanges(MasterdataDistributionService& distribution) override {
        MasterdataDistributionService* target = &distribution;
        // Any other implementation fails the cast and is used as it came, so the adapter is an
        // option and not a requirement.
        if (auto* adapter = dynamic_cast<RuntimeMasterdataHubDistribution*>(&distribution))
            target = &adapter->service();
        auto rebroadcasting = _service.rebroadcastCloudChanges(*target);
        const qint64 recorded = co_await rebroadcasting;
        co_return recorded;
    }

private:
    MasterdataChangelogBackfillService _service;
};

} // namespace lan_hub_adapters_detail

MasterdataChangelogBackfillFactory masterdataChangelogBackfillFactory() {
    // Only the database must outlive the backfill by reference; the three ids are copied into its
    // identity.
    return [](AppDatabase& database, const MasterdataChangelogBackfillContext& context) {
        return std::unique_ptr<MasterdataChangelogBackfill>(
            std::make_unique<lan_hub_adapters_detail::ServiceChangelogBackfill>(database, context));
    };
}

QCoro::Task<bool> VenquilHubSaleReceiptPusher::pushSaleReceipt(Json report) {
    // This copy keeps the client alive through the await, even when the pusher itself is destroyed
    // meanwhile.
    const std::shared_ptr<VenquilHubHttpClient> client = _client;
    auto pushing = client->pushSaleReceipt(std::move(report));
    const bool accepted = co_await pushing;
    co_return accepted;
}

} // namespace venquil
