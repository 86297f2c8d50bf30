/*
 * Sends stock deviations to the portal and reads its list back through a customer API client that
 * the service owns. The factories refuse to build a service without an address, tenant or
 * location, so callers must check for a null pointer. A single push goes through the list push,
 * which keeps one body format for both. Pulling asks for the location given at construction and
 * leaves the parsing to cloudAvailabilitiesOf.
 */
#include "services/portal_sync/product_availability_cloud_service.h"
#include "core/runtime/owner_guard.h"

#include "core/environment/venquil_environment.h"
#include "services/customer_api/customer_api_http.h"

#include <nlohmann/json.hpp>

namespace venquil {

std::unique_ptr<ProductAvailabilityCloudService>
ProductAvailabilityCloudService::tryCreate(const QString& deviceId, const QString& locationId,
                                           const QString& tenantId) {
    return tryCreate(VenquilEnvironment::tryResolveCustomerApiBaseUrl(), deviceId, locationId, tenantId);
}

std::unique_ptr<ProductAvailabilityCloudService>
ProductAvailabilityCloudService::tryCreate(const std::optional<QString>& baseUrl, const QString& deviceId,
                                           const QString& locationId, const QString& tenantId) {
    // The address is tested for presence before it is dereferenced. Trimming serves the test for
    // both ids, which are passed on unchanged; the address is also trimmed for the client. The
    // device id is not checked.
    if (!baseUrl || baseUrl->trimmed().isEmpty() || tenantId.trimmed().isEmpty() ||
        locationId.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<ProductAvailabilityCloudService>(
        std::make_unique<CustomerApiClient>(baseUrl->trimmed(), deviceId, tenantId), locationId);
}

ProductAvailabilityCloudService::ProductAvailabilityCloudService(std::unique_ptr<CustomerApiClient> client,
                                                                 QString locationId)
    : _client(std::move(client)), _locationId(std::move(locationId)) {}

QCoro::Task<bool> ProductAvailabilityCloudService::push(ProductAvailabilityEntry entryArgument) {
    const ProductAvailabilityEntry entry = entryArgument;
    auto pushing = pushAll({entry});
    co_return co_await pushing;
}

QCoro::Task<bool>
ProductAvailabilityCloudService::pushAll(std::vector<ProductAvailabilityEntry> entriesArgument) {
    const std::vector<ProductAvailabilityEntry> entries = entriesArgument;
    // With nothing to send, true means there was no work, not that the portal answered.
    if (entries.empty())
        co_return true;
    Json body = Json::object();
    // Set up as an array before the loop, so one entry also travels as a list with one item.
    body["items"] = Json::array();
    for (const ProductAvailabilityEntry& entry : entries)
        body["items"].push_back(availabilityPushItem(entry));
    auto posting = _client->post(QString::fromLatin1(kPushPath), body);
    co_return co_await posting;
}

QCoro::Task<std::optional<std::vector<CloudAvailability>>> ProductAvailabilityCloudService::pull() {
    // The id is encoded because it sits in a query string: a raw "a&b" would end the parameter
    // after "a".
    const QString path =
        QString::fromLatin1(kPullPath) + QStringLiteral("?locationId=") + customerApiEncoded(_locationId);
    auto asking = _client->get(path);
    // The guard ties this wait to _lifetime, so it ends when the service is destroyed. The line
    // after it uses just the local answer and no member.
    const std::optional<Json> answer = co_await guard(_lifetime, asking);
    co_return cloudAvailabilitiesOf(answer);
}

} // namespace venquil
