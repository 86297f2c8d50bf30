#include "services/email/location_email_settings_client.h"

#include "core/environment/venquil_environment.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace venquil {

namespace {

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QNetworkRequest makeRequest(const QString& url, const PosDeviceIdentity& identity, int timeoutMs) {
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("x-tenant-id", identity.tenantId.toUtf8());
    request.setRawHeader("x-location-id", identity.locationId.toUtf8());
    request.setRawHeader("x-customer-actor-id", "pos-device");
    request.setTransferTimeout(timeoutMs);
    return request;
}

// Waits for the reply; throws when no HTTP status came back.
QCoro::Task<HttpAnswer> awaitAnswer(QNetworkReply* raw) {
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(raw);
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw CustomerApiTransportError(reply->errorString());
    co_return HttpAnswer{status.toInt(), reply->readAll()};
}

bool configured(const std::optional<QString>& baseUrl) {
    return baseUrl && !baseUrl->trimmed().isEmpty();
}

} // namespace

QCoro::Task<LocationEmailSettings> LocationEmailSettingsClient::fetch(PosDeviceIdentity identity) const {
    if (!configured(_baseUrl) || !heeftCloudTenant(identity.tenantId))
        co_return LocationEmailSettings::empty();
    try {
        const QString url = VenquilEnvironment::normalizeHttpBaseUrl(*_baseUrl) + QString::fromLatin1(kPath) +
                            QStringLiteral("?deviceId=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(identity.deviceId));
        const HttpAnswer answer = co_await awaitAnswer(_network.get(makeRequest(url, identity, _timeoutMs)));
        if (answer.status < 200 || answer.status > 299)
            co_return LocationEmailSettings::empty();
        const Json json = Json::parse(answer.body.toStdString());
        if (!json.is_object())
            co_return LocationEmailSettings::empty();
        co_return LocationEmailSettings::fromJson(json);
    } catch (const std::exception&) {
        co_return LocationEmailSettings::empty();
    }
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
    const Json fields = settings.toJson();
    for (const auto& [key, value] : fields.items())
        body[key] = value;

    const QString url = VenquilEnvironment::normalizeHttpBaseUrl(*_baseUrl) + QString::fromLatin1(kPath);
    QNetworkRequest request = makeRequest(url, identity, _timeoutMs);
    request.setRawHeader("content-type", "application/json");
    const HttpAnswer answer =
        co_await awaitAnswer(_network.put(request, QByteArray::fromStdString(body.dump())));
    if (answer.status >= 200 && answer.status <= 299)
        co_return;

    const Json error = Json::parse(answer.body.toStdString());
    QString message;
    if (error.is_object()) {
        const auto it = error.find("message");
        message = it == error.end() || it->is_null() ? QStringLiteral("Onbekende fout")
                                                     : QString::fromStdString(it->get<std::string>());
    } else {
        message = QStringLiteral("HTTP ") + QString::number(answer.status);
    }
    throw LocationEmailSettingsError(message);
}

} // namespace venquil
