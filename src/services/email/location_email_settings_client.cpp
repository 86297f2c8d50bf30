/*
 * Reads the settings with a GET and stores them with a PUT at the same path. The two handle
 * trouble in opposite ways: reading falls back to empty settings at each step, while saving
 * throws, so that its caller learns the change was not confirmed. Both check the base address and
 * the tenant before building a request, and both await through the lifetime guard.
 */
#include "services/email/location_email_settings_client.h"
#include "core/runtime/owner_guard.h"

#include "core/environment/venquil_environment.h"
#include "core/json/peer_json.h"
#include "services/runtime/task_outcome.h"

#include <QUrl>

namespace venquil {

namespace {

bool configured(const std::optional<QString>& baseUrl) {
    return baseUrl && !baseUrl->trimmed().isEmpty();
}

} // namespace

QCoro::Task<LocationEmailSettings> LocationEmailSettingsClient::fetch(PosDeviceIdentity identity) const {
    if (!configured(_baseUrl) || !heeftCloudTenant(identity.tenantId))
        co_return LocationEmailSettings::empty();
    // The address is built inside the wrapped call, so a failure there is handled like a failed
    // exchange.
    auto answering = asOutcome<std::exception>([&] {
        const QUrl url = customerApiUrl(_baseUrl, QString::fromLatin1(kPath) + QStringLiteral("?deviceId=") +
                                                      customerApiEncoded(identity.deviceId));
        return customerApiSend(_network, "GET", customerApiRequest(url, identity, _timeoutMs));
    });
    const TaskOutcome<CustomerApiAnswer> answer = co_await guard(_lifetime, answering);
    if (!answer || !answer->isSuccess())
        co_return LocationEmailSettings::empty();
    // Parsing and converting can both throw on a malformed 2xx body, so they share one outcome
    // that ends in the empty settings. JSON that parses but is no object gets there without a
    // throw.
    const auto settings = outcomeOf<std::exception>([&answer] {
        const Json json = parsePeerJsonOrThrow(answer->body);
        return json.is_object() ? LocationEmailSettings::fromJson(json) : LocationEmailSettings::empty();
    });
    co_return settings ? settings.value() : LocationEmailSettings::empty();
}

QCoro::Task<void> LocationEmailSettingsClient::save(PosDeviceIdentity identity,
                                                    LocationEmailSettings settings) const {
    if (!configured(_baseUrl))
        throw LocationEmailSettingsError(
            QStringLiteral("Geen Customer API basis-URL ingesteld op dit device."));
    if (!heeftCloudTenant(identity.tenantId))
        throw LocationEmailSettingsError(QStringLiteral("Deze kassa is niet zelf aan de portal gekoppeld. "
                                                        "Stel e-mail in op de hoofdkassa of in de portal."));

    Json body = Json::object();
    body["tenantId"] = identity.tenantId;
    body["locationId"] = identity.locationId;
    body["deviceId"] = identity.deviceId;
    // Kept in a variable because items() only refers to the object it is called on; looping over a
    // temporary's items would read freed memory.
    const Json fields = settings.toJson();
    // The settings become top-level keys beside the three ids. They are written last, so a
    // settings key with the name of an id would replace it.
    for (const auto& [key, value] : fields.items())
        body[key] = value;

    const QUrl url = customerApiUrl(_baseUrl, QString::fromLatin1(kPath));
    // Not wrapped in an outcome, unlike in `fetch`: an error of the exchange reaches the caller as
    // it is.
    auto answering = customerApiSend(
        _network, "PUT", customerApiRequest(url, identity, _timeoutMs, QByteArray("application/json")),
        QByteArray::fromStdString(body.dump()));
    const CustomerApiAnswer answer = co_await guard(_lifetime, answering);
    if (answer.isSuccess())
        co_return;

    const Json error = parsePeerJsonOrThrow(answer.body);
    QString message;
    if (error.is_object()) {
        const auto it = error.find("message");
        message = it == error.end() || it->is_null() ? QStringLiteral("Onbekende fout")
                                                     : QString::fromStdString(it->get<std::string>());
    } else {
        // JSON of another kind has no message to look up: a 502 with the body [] gives "HTTP 502".
        message = QStringLiteral("HTTP ") + QString::number(answer.status);
    }
    throw LocationEmailSettingsError(message);
}

} // namespace venquil
