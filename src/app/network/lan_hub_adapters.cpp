#include "app/network/lan_hub_adapters.h"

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
    auto recording = _service.recordHubChange(
        std::move(entityId), std::move(entityType), std::move(locationId), std::move(payload),
        std::move(sourceDeviceId), std::move(tenantId), version, source);
    co_await recording;
}

QCoro::Task<bool> VenquilHubSaleReceiptPusher::pushSaleReceipt(Json report) {
    const std::shared_ptr<VenquilHubHttpClient> client = _client;
    auto pushing = client->pushSaleReceipt(std::move(report));
    const bool accepted = co_await pushing;
    co_return accepted;
}

} // namespace venquil
