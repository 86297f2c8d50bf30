#pragma once

// The main register's invoices through the LAN client of an extra register. The client is asked at each
// call and held while the call runs, so a runtime restart in between cannot pull it away.

#include "core/runtime/owner_guard.h"
#include "services/backoffice/hoofdkassa_factuur_route.h"

#include <functional>
#include <memory>

namespace venquil {

class VenquilHubHttpClient;

class HubFactuurClient final : public HoofdkassaFactuurClient {
public:
    // The current client, or null while the LAN runtime has none.
    using ClientSource = std::function<std::shared_ptr<VenquilHubHttpClient>()>;

    explicit HubFactuurClient(ClientSource client);

    bool hasClient() const;
    QCoro::Task<std::optional<Json>> facturenOpvragen(bool alleenOpen, std::optional<QString> customerId,
                                                      std::chrono::milliseconds wachttijd) override;
    QCoro::Task<bool> factuurMailen(QString invoiceId, bool herinnering) override;

private:
    ClientSource _client;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
