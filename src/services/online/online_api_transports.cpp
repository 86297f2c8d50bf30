/*
 * Carries the calls of the online API either to the cloud client or to the hub client that the
 * getter yields at that moment. Each call first checks that it has a client to use and otherwise
 * returns its failure value without sending anything. The plain reads and writes hand on the
 * client's result as it is, while the calls that report a status wait under the lifetime guard and
 * repack the client's answer.
 */
#include "services/online/online_api_transports.h"
#include "core/runtime/owner_guard.h"

#include "services/customer_api/customer_api_client.h"
#include "services/network/hub_client/venquil_hub_http_client.h"

namespace venquil {

OnlineApiViaCloud::OnlineApiViaCloud(std::unique_ptr<CustomerApiClient> client, QString locationId)
    : _client(std::move(client)), _locationId(std::move(locationId)) {}

OnlineApiViaCloud::~OnlineApiViaCloud() = default;

CustomerApiHeaders OnlineApiViaCloud::locationHeader() const {
    return CustomerApiHeaders{{QByteArrayLiteral("x-location-id"), _locationId.toUtf8()}};
}

QCoro::Task<std::optional<Json>> OnlineApiViaCloud::get(QString pathArgument) {
    const QString path = pathArgument;
    if (_disposed || !_client)
        co_return std::nullopt;
    // The prefix is simply put in front, so "/orders?scope=active" becomes
    // "/customer/v1/online/orders?scope=active"; this is why a path must begin with "/".
    auto reading = _client->get(QLatin1String(kPrefix) + path, locationHeader());
    co_return co_await reading;
}

QCoro::Task<bool> OnlineApiViaCloud::patch(QString pathArgument, Json bodyArgument) {
    const QString path = pathArgument;
    const Json body = bodyArgument;
    if (_disposed || !_client)
        co_return false;
    auto writing = _client->patch(QLatin1String(kPrefix) + path, body, locationHeader());
    co_return co_await writing;
}

QCoro::Task<std::optional<OnlineApiAntwoord>> OnlineApiViaCloud::patchMetStatus(QString pathArgument,
                                                                                Json bodyArgument) {
    const QString path = pathArgument;
    const Json body = bodyArgument;
    if (_disposed || !_client)
        co_return std::nullopt;
    auto writing = _client->patchJson(QLatin1String(kPrefix) + path, body, locationHeader());
    const std::optional<CustomerApiJsonAnswer> answer = co_await guard(_lifetime, writing);
    // None means that no answer came at all. A refusal still yields a record, for example one with
    // status 409, so the caller can tell the two apart.
    if (!answer)
        co_return std::nullopt;
    co_return OnlineApiAntwoord{answer->body, answer->statusCode};
}

// A request in flight may still resume inside the client, so the client lives on until the transport
// ends; from now on no request is made.
void OnlineApiViaCloud::dispose() {
    _disposed = true;
}

OnlineApiViaHoofdkassa::OnlineApiViaHoofdkassa(OnlineHubClientGetter hubClient)
    : _hubClient(std::move(hubClient)) {}

// Asked for every request, so a hub client that was replaced is picked up by the next call. The
// getter itself is tested first because calling an empty std::function throws.
VenquilHubHttpClient* OnlineApiViaHoofdkassa::client() const {
    return _hubClient ? _hubClient() : nullptr;
}

QCoro::Task<std::optional<Json>> OnlineApiViaHoofdkassa::get(QString pathArgument) {
    const QString path = pathArgument;
    // No await lies between fetching this pointer and the call on it; keep it so, because the
    // client belongs to someone else.
    VenquilHubHttpClient* hub = client();
    if (!hub)
        co_return std::nullopt;
    auto reading = hub->onlineGet(path);
    co_return co_await reading;
}

QCoro::Task<bool> OnlineApiViaHoofdkassa::patch(QString pathArgument, Json bodyArgument) {
    const QString path = pathArgument;
    const Json body = bodyArgument;
    VenquilHubHttpClient* hub = client();
    if (!hub)
        co_return false;
    auto writing = hub->onlinePatch(path, body);
    co_return co_await writing;
}

QCoro::Task<std::optional<OnlineApiAntwoord>> OnlineApiViaHoofdkassa::patchMetStatus(QString pathArgument,
                                                                                     Json bodyArgument) {
    const QString path = pathArgument;
    const Json body = bodyArgument;
    VenquilHubHttpClient* hub = client();
    if (!hub)
        co_return std::nullopt;
    auto writing = hub->onlinePatchMetStatus(path, body);
    const std::optional<HubOnlineStatusRecord> answer = co_await guard(_lifetime, writing);
    if (!answer)
        co_return std::nullopt;
    co_return OnlineApiAntwoord{answer->body, answer->status};
}

} // namespace venquil
