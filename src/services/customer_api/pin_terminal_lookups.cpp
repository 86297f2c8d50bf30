/*
 * Fetches two portal settings as JSON through one shared coroutine, which builds the request,
 * sends it within limits and reduces every failure to an empty result. The two public functions
 * differ in path, query parameter and time limit.
 */
#include "services/customer_api/pin_terminal_lookups.h"

#include "core/environment/venquil_environment.h"
#include "core/json/peer_json.h"
#include "services/customer_api/customer_api_http.h"
#include "services/runtime/task_outcome.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace venquil {

namespace {

// 4 MiB, which is 4194304 bytes; a larger answer is aborted and ends as no result.
constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

QCoro::Task<std::optional<Json>> lookup(QNetworkAccessManager* network, PinLookupIdentity identityArgument,
                                        QString pathArgument, QString queryKeyArgument,
                                        QString queryValueArgument, int timeoutMs) {
    const PinLookupIdentity identity = identityArgument;
    const QString path = pathArgument;
    const QString queryKey = queryKeyArgument;
    const QString queryValue = queryValueArgument;
    auto sending = asOutcome<std::exception>([&] {
        // The address is put together as encoded bytes and parsed as such, so the value is encoded
        // exactly once: "a&b" travels as "a%26b" and cannot start a second parameter. The key is
        // not encoded and must be plain text.
        const QByteArray target =
            (VenquilEnvironment::normalizeHttpBaseUrl(identity.baseUrl) + path).toUtf8() + '?' +
            queryKey.toUtf8() + '=' + QUrl::toPercentEncoding(queryValue);
        QNetworkRequest request(QUrl::fromEncoded(target, QUrl::StrictMode));
        request.setRawHeader("accept", "application/json");
        request.setRawHeader("x-tenant-id", identity.tenantId.toUtf8());
        request.setRawHeader("x-location-id", identity.locationId.toUtf8());
        request.setRawHeader("x-customer-actor-id", "pos-device");
        request.setTransferTimeout(timeoutMs);
        // The same number serves as idle time-out and as limit on the whole exchange, so an answer
        // that keeps trickling in is still cut off after, say, 10000 ms.
        return customerApiSend(*network, "GET", request, {},
                               CustomerApiExchangeLimits{timeoutMs, kMaxAnswerBytes});
    });
    const TaskOutcome<CustomerApiAnswer> answer = co_await sending;
    // The first test covers exceptions such as a passed limit, the second a status outside 200 to
    // 299; the body is parsed after both.
    if (!answer || !answer->isSuccess())
        co_return std::nullopt;
    const Json decoded = parsePeerJson(QString::fromUtf8(answer->body));
    if (decoded.is_discarded())
        co_return std::nullopt;
    co_return decoded;
}

} // namespace

QCoro::Task<std::optional<Json>> fetchMultisafepayConfig(QNetworkAccessManager& network,
                                                         PinLookupIdentity identityArgument) {
    const PinLookupIdentity identity = identityArgument;
    // The device id travels in the query, as the headers carry just the tenant and the location.
    auto fetching =
        lookup(&network, identity, QStringLiteral("/customer/v1/integrations/multisafepay/config"),
               QStringLiteral("deviceId"), identity.deviceId, kMultisafepayConfigTimeoutMs);
    const std::optional<Json> answer = co_await fetching;
    co_return answer;
}

QCoro::Task<std::optional<Json>> fetchPinTerminals(QNetworkAccessManager& network,
                                                   PinLookupIdentity identityArgument) {
    const PinLookupIdentity identity = identityArgument;
    auto fetching = lookup(&network, identity, QStringLiteral("/customer/v1/manage/pin-terminals"),
                           QStringLiteral("locationId"), identity.locationId, kPinTerminalsTimeoutMs);
    const std::optional<Json> answer = co_await fetching;
    co_return answer;
}

} // namespace venquil
