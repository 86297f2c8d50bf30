#pragma once

// The small JSON client through which the portal services talk to the cloud customer API (paths under
// "/customer/v1"). Every request carries the identity headers, is bounded by 10 seconds for the whole
// exchange and 32 MiB of answer, and never throws:
// failures come back as plain values. Without a cloud tenant (a tenant id that is no UUID) no request is
// made at all. Runs on the event loop; owns its HTTP client.

#include "core/json/qt_json.h"
#include "core/runtime/owner_guard.h"
#include "core/settings/location_email_settings.h" // heeftCloudTenant

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace venquil {

class NetworkCut;

using CustomerApiHeaders = QMap<QByteArray, QByteArray>;

// The answer of getJson, postJson and patchJson: the decoded JSON object (none when the body is not an
// object) and the status.
struct CustomerApiJsonAnswer {
    std::optional<Json> body;
    int statusCode = 0;
};

class CustomerApiClient {
public:
    // The whole exchange, until the answer is complete.
    static constexpr int kTimeoutMs = 10'000;
    // A larger answer body is aborted while it arrives and counts as no answer (the peer-JSON limit).
    static constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;

    // One trailing "/" of the base address is removed.
    CustomerApiClient(const QString& baseUrl, QString deviceId, QString tenantId);
    ~CustomerApiClient();
    CustomerApiClient(const CustomerApiClient&) = delete;
    CustomerApiClient& operator=(const CustomerApiClient&) = delete;

    const QString& baseUrl() const { return _baseUrl; }
    const QString& deviceId() const { return _deviceId; }
    const QString& tenantId() const { return _tenantId; }
    bool heeftCloudTenant() const;
    // When the cut comes, the requests under way are aborted and later ones get no answer at once (a close
    // does not wait on the portal).
    void followNetworkCut(std::shared_ptr<const NetworkCut> cut);

    // The JSON object of a 2xx answer; none for another status, a body that is no object, an error, a
    // time-out or without a cloud tenant.
    QCoro::Task<std::optional<Json>> get(QString path, CustomerApiHeaders extraHeaders = {});
    // The body (when an object) and the status of any answer; none only without a cloud tenant or when
    // no answer came.
    QCoro::Task<std::optional<CustomerApiJsonAnswer>> getJson(QString path,
                                                              CustomerApiHeaders extraHeaders = {});
    // True exactly for a 2xx answer.
    QCoro::Task<bool> post(QString path, Json body, CustomerApiHeaders extraHeaders = {});
    // The same with a body that is JSON text already, sent as it is.
    QCoro::Task<bool> postJsonText(QString path, QByteArray body, CustomerApiHeaders extraHeaders = {});
    QCoro::Task<std::optional<CustomerApiJsonAnswer>> postJson(QString path, Json body,
                                                               CustomerApiHeaders extraHeaders = {});
    QCoro::Task<bool> put(QString path, Json body, CustomerApiHeaders extraHeaders = {});
    QCoro::Task<bool> patch(QString path, Json body, CustomerApiHeaders extraHeaders = {});
    QCoro::Task<std::optional<CustomerApiJsonAnswer>> patchJson(QString path, Json body,
                                                                CustomerApiHeaders extraHeaders = {});

private:
    QCoro::Task<std::optional<CustomerApiJsonAnswer>>
    send(QByteArray verb, QString path, std::optional<Json> body, CustomerApiHeaders extraHeaders);
    // `payload` is the body as sent; empty for none.
    QCoro::Task<std::optional<CustomerApiJsonAnswer>>
    sendPayload(QByteArray verb, QString path, QByteArray payload, CustomerApiHeaders extraHeaders);

    QString _baseUrl;
    QString _deviceId;
    QString _tenantId;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::shared_ptr<const NetworkCut> _cut;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
