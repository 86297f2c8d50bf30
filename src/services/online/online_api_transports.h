#pragma once

// The two transports of the online order API: straight to the cloud customer API (main register,
// stand-alone register) and through the main register's hub (extra register). Runs on the event loop.

#include "core/runtime/owner_guard.h"
#include "services/online/online_api.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

namespace venquil {

class CustomerApiClient;

// Requests go to "/customer/v1/online" + path with the header "x-location-id"; nothing is sent without a
// cloud tenant. Owns its client; after `dispose` every call gives its failure value.
class OnlineApiViaCloud final : public OnlineApi {
public:
    static constexpr const char* kPrefix = "/customer/v1/online";

    OnlineApiViaCloud(std::unique_ptr<CustomerApiClient> client, QString locationId);
    ~OnlineApiViaCloud() override;

    QCoro::Task<std::optional<Json>> get(QString path) override;
    QCoro::Task<bool> patch(QString path, Json body) override;
    QCoro::Task<std::optional<OnlineApiAntwoord>> patchMetStatus(QString path, Json body) override;
    void dispose() override;

private:
    QMap<QByteArray, QByteArray> locationHeader() const;

    std::unique_ptr<CustomerApiClient> _client;
    QString _locationId;
    bool _disposed = false;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// Requests go to the main register under "/hub/v1/online" + path through the hub client the getter
// yields at the moment of the call; without one, reads give none and writes false. The client is not owned.
class OnlineApiViaHoofdkassa final : public OnlineApi {
public:
    explicit OnlineApiViaHoofdkassa(OnlineHubClientGetter hubClient);

    QCoro::Task<std::optional<Json>> get(QString path) override;
    QCoro::Task<bool> patch(QString path, Json body) override;
    QCoro::Task<std::optional<OnlineApiAntwoord>> patchMetStatus(QString path, Json body) override;
    void dispose() override {}

private:
    VenquilHubHttpClient* client() const;

    OnlineHubClientGetter _hubClient;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
