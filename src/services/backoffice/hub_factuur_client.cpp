/*
 * Passes invoice questions and mail requests on to the LAN client that the source function hands
 * out at that moment. Without a client the methods answer none or false at once instead of
 * throwing.
 */
#include "services/backoffice/hub_factuur_client.h"
#include "core/runtime/owner_guard.h"

#include "services/network/hub_client/venquil_hub_http_client.h"

namespace venquil {

HubFactuurClient::HubFactuurClient(ClientSource client) : _client(std::move(client)) {}

// Only a snapshot: the next call asks the source again and may get a different answer.
bool HubFactuurClient::hasClient() const {
    return _client && _client() != nullptr;
}

QCoro::Task<std::optional<Json>> HubFactuurClient::facturenOpvragen(bool alleenOpen,
                                                                    std::optional<QString> customerIdArgument,
                                                                    std::chrono::milliseconds wachttijd) {
    const std::shared_ptr<VenquilHubHttpClient> client = _client ? _client() : nullptr;
    if (!client)
        co_return std::nullopt;
    HubFacturenVraag vraag;
    vraag.alleenOpen = alleenOpen;
    vraag.customerId = customerIdArgument;
    vraag.wachttijd = wachttijd;
    // The task is a named local, so it lives in this coroutine's frame until the await has
    // finished, as the shared pointer does.
    auto asking = client->facturenOpvragen(vraag);
    co_return co_await asking;
}

QCoro::Task<bool> HubFactuurClient::factuurMailen(QString invoiceIdArgument, bool herinnering) {
    const QString invoiceId = invoiceIdArgument;
    const std::shared_ptr<VenquilHubHttpClient> client = _client ? _client() : nullptr;
    if (!client)
        co_return false;
    auto sending = client->factuurMailen(invoiceId, herinnering);
    co_return co_await sending;
}

} // namespace venquil
