#pragma once

// Reads and writes a location's e-mail settings at the customer API ("/customer/v1/email-settings").
// Runs on the event loop; only a register that is itself linked to the portal, with a configured base
// address, makes requests.

#include "core/runtime/owner_guard.h"
#include "core/settings/location_email_settings.h"
#include "services/customer_api/customer_api_http.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace venquil {

// A refused save; the message is meant for the operator.
class LocationEmailSettingsError : public std::runtime_error {
public:
    explicit LocationEmailSettingsError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class LocationEmailSettingsClient {
public:
    static constexpr int kDefaultTimeoutMs = 15000;
    static constexpr const char* kPath = "/customer/v1/email-settings";

    // `baseUrl` is the configured customer API address (absent or blank: none configured).
    LocationEmailSettingsClient(QNetworkAccessManager& network, std::optional<QString> baseUrl,
                                int timeoutMs = kDefaultTimeoutMs)
        : _network(network), _baseUrl(std::move(baseUrl)), _timeoutMs(timeoutMs) {}

    // Never fails: anything that goes wrong gives the empty settings.
    QCoro::Task<LocationEmailSettings> fetch(PosDeviceIdentity identity) const;

    // Throws LocationEmailSettingsError for a refusal (no base address, a register not linked to the portal,
    // a status outside 200-299), CustomerApiTransportError when no answer came, and the JSON library's
    // error for an error body that is not JSON or whose "message" is not a text.
    QCoro::Task<void> save(PosDeviceIdentity identity, LocationEmailSettings settings) const;

private:
    QNetworkAccessManager& _network;
    std::optional<QString> _baseUrl;
    int _timeoutMs;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
