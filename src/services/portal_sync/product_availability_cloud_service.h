#pragma once

// Carries the stock deviations of a location (low, sold out, with an optional remaining count) between
// this register and the portal: pushes one or several entries and pulls the portal's list. Holds no state
// and writes nothing locally; the caller owns the reconciliation. Runs on the event loop.

#include "core/portal_sync/cloud_availability.h"
#include "core/runtime/owner_guard.h"
#include "services/customer_api/customer_api_client.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class ProductAvailabilityCloudService {
public:
    static constexpr const char* kPushPath = "/customer/v1/device/sync/import/product-availability";
    static constexpr const char* kPullPath = "/customer/v1/device/sync/export/product-availability";

    // A service over its own client for the configured customer API address; none when that address is
    // missing or blank, or the tenant or location id is blank after trimming.
    static std::unique_ptr<ProductAvailabilityCloudService>
    tryCreate(const QString& deviceId, const QString& locationId, const QString& tenantId);
    // The same with the address given.
    static std::unique_ptr<ProductAvailabilityCloudService> tryCreate(const std::optional<QString>& baseUrl,
                                                                      const QString& deviceId,
                                                                      const QString& locationId,
                                                                      const QString& tenantId);

    ProductAvailabilityCloudService(std::unique_ptr<CustomerApiClient> client, QString locationId);

    // POST {"items": [entry]}; true only on a 2xx answer.
    QCoro::Task<bool> push(ProductAvailabilityEntry entry);
    // An empty list is true at once without a request; otherwise one POST with every entry in order.
    QCoro::Task<bool> pushAll(std::vector<ProductAvailabilityEntry> entries);
    // The portal's rows for the location; none when the portal's state is unknown (no answer, no list).
    // Raises CloudRowValueError for a value of the wrong type.
    QCoro::Task<std::optional<std::vector<CloudAvailability>>> pull();

private:
    std::unique_ptr<CustomerApiClient> _client;
    QString _locationId;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
