#pragma once

// The transport of the online order API. Through the cloud (main register, stand-alone register) requests
// go to "/customer/v1/online" of the customer API with the location header; through the main register (an
// extra register) they go to its hub under "/hub/v1/online", which relays them. Failures never throw: reads
// give none, writes false, a write with status none when no answer came. Runs on the event loop.

#include "core/json/qt_json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class CustomerApiClient;
class VenquilHubHttpClient;

// The body (when a JSON object) and status of a write.
struct OnlineApiAntwoord {
    std::optional<Json> body;
    int status = 0;
};

class OnlineApi {
public:
    virtual ~OnlineApi() = default;
    // `path` begins with "/" and follows the transport's prefix (it may carry a query).
    virtual QCoro::Task<std::optional<Json>> get(QString path) = 0;
    virtual QCoro::Task<bool> patch(QString path, Json body) = 0;
    virtual QCoro::Task<std::optional<OnlineApiAntwoord>> patchMetStatus(QString path, Json body) = 0;
    virtual void dispose() = 0;
};

// Yields the current hub client of an extra register, or none.
using OnlineHubClientGetter = std::function<VenquilHubHttpClient*()>;

// Through the main register when `hubClient` is given; otherwise through the cloud when a customer API
// address is configured (`customerApiBaseUrl`, blank counts as none); otherwise none.
std::unique_ptr<OnlineApi> maakOnlineApi(const QString& deviceId, const QString& locationId,
                                         const QString& tenantId, OnlineHubClientGetter hubClient,
                                         const std::optional<QString>& customerApiBaseUrl);

} // namespace venquil
