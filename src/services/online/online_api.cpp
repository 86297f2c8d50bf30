/*
 * Chooses the route for online requests once, at creation: a hub getter wins even over a
 * configured cloud address, and a null result means there is no route.
 */
#include "services/online/online_api.h"

#include "services/customer_api/customer_api_client.h"
#include "services/online/online_api_transports.h"

namespace venquil {

std::unique_ptr<OnlineApi> maakOnlineApi(const QString& deviceId, const QString& locationId,
                                         const QString& tenantId, OnlineHubClientGetter hubClient,
                                         const std::optional<QString>& customerApiBaseUrl) {
    // Only the presence of a getter counts here; whether it yields a client is asked again at each
    // request.
    if (hubClient)
        return std::make_unique<OnlineApiViaHoofdkassa>(std::move(hubClient));
    const QString baseUrl = customerApiBaseUrl.value_or(QString()).trimmed();
    if (baseUrl.isEmpty())
        return nullptr;
    return std::make_unique<OnlineApiViaCloud>(
        std::make_unique<CustomerApiClient>(baseUrl, deviceId, tenantId), locationId);
}

} // namespace venquil
