#pragma once

// The one place where requests to the cloud customer API are made: its address rule, its request headers
// and the wait for an answer. Every client of the customer API (e-mail settings, cloud payments, the
// accounts-receivable push) builds its requests here, so a device credential can be added in one spot.

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace venquil {

// Who this register is, as the customer API needs it in its headers and bodies.
struct PosDeviceIdentity {
    QString tenantId;
    QString locationId;
    QString deviceId;
    bool operator==(const PosDeviceIdentity&) const = default;
};

// The request never got an HTTP answer (time-out, connection refused, …).
class CustomerApiTransportError : public std::runtime_error {
public:
    explicit CustomerApiTransportError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// No customer API base address is configured; what() is "customer_api_missing".
class CustomerApiMissingError : public std::runtime_error {
public:
    CustomerApiMissingError() : std::runtime_error("customer_api_missing") {}
};

struct CustomerApiAnswer {
    int status = 0;
    QByteArray body;
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

inline constexpr const char* kCustomerApiJsonContentType = "application/json; charset=utf-8";

// The configured base address with `pathAndQuery` appended. Throws CustomerApiMissingError when the base
// address is absent or blank.
QUrl customerApiUrl(const std::optional<QString>& baseUrl, const QString& pathAndQuery);

// `text` percent-encoded as one path component or query value.
QString customerApiEncoded(const QString& text);

// A request with the customer API headers, in this order: "accept" = "application/json", "content-type"
// (only when given), "x-tenant-id", "x-location-id", "x-customer-actor-id" = "pos-device". No device-id or
// authorization header is sent.
QNetworkRequest customerApiRequest(const QUrl& url, const PosDeviceIdentity& identity, int timeoutMs,
                                   const std::optional<QByteArray>& contentType = std::nullopt);

// Limits on one whole exchange, beyond the request's own idle time-out: the time until the answer is
// complete and the size of its body. Zero means no limit.
struct CustomerApiExchangeLimits {
    int totalMs = 0;
    qint64 maxBodyBytes = 0;
};

// Sends the request with `verb` ("GET", "POST", "PUT", "DELETE") and waits for the whole answer. Throws
// CustomerApiTransportError when no HTTP status came back (including the time-out of the request) and when
// a limit of `limits` was passed (the reply is aborted then).
QCoro::Task<CustomerApiAnswer> customerApiSend(QNetworkAccessManager& network, QByteArray verb,
                                               QNetworkRequest request, QByteArray body = {},
                                               CustomerApiExchangeLimits limits = {});

// An answer body for a message: UTF-8 with malformed sequences replaced, trimmed; "(empty body)" when
// empty; cut to 120 characters followed by "…" when longer.
QString customerApiResponseSnippet(const QByteArray& body);

// An error's text for a message: trimmed, line breaks replaced by spaces; "geen verbinding" when empty;
// cut to 120 characters followed by "…" when longer.
QString customerApiErrorSnippet(const QString& errorText);

} // namespace venquil
