/*
 * Sends JSON requests to the customer API and reduces each outcome to an optional or a bool. The
 * public calls go through send, which writes the JSON body as text, or straight to sendPayload
 * when the body is text already; sendPayload alone checks the tenant and the network cut, sets the
 * headers and makes the exchange. On the way back the body is decoded if it is a JSON object, and
 * the caller gets either body and status, the object of a 2xx answer, or just whether the status
 * was 2xx. The requests share one network manager, which is also what a network cut acts on.
 */
#include "services/customer_api/customer_api_client.h"
#include "core/runtime/owner_guard.h"

#include "core/json/peer_json.h"
#include "services/customer_api/customer_api_http.h"
#include "services/runtime/network_cut.h"
#include "services/runtime/task_outcome.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

namespace customer_api_client_detail {

// The parser throws on malformed input; here that ends as no object, just like valid JSON of
// another kind such as [1]. The caller therefore cannot tell the two apart, but still has the
// status.
std::optional<Json> objectOf(const QByteArray& body) {
    try {
        Json value = parsePeerJsonOrThrow(body);
        if (value.is_object())
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace customer_api_client_detail

CustomerApiClient::CustomerApiClient(const QString& baseUrl, QString deviceId, QString tenantId)
    : _baseUrl(baseUrl), _deviceId(std::move(deviceId)), _tenantId(std::move(tenantId)),
      _network(std::make_unique<QNetworkAccessManager>()) {
    // Every trailing slash goes, so that base and path never meet in "//".
    while (_baseUrl.endsWith(QLatin1Char('/')))
        _baseUrl.chop(1);
}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
CustomerApiClient::~CustomerApiClient() = default;

// A null cut leaves requests unrestricted. A cut that came before this call sends no further
// signal to rely on; the isCut check in sendPayload covers that case.
void CustomerApiClient::followNetworkCut(std::shared_ptr<const NetworkCut> cut) {
    _cut = std::move(cut);
    if (!_cut)
        return;
    QNetworkAccessManager* network = _network.get();
    // The network manager is the context object of the connection, so Qt drops the connection when
    // the manager is destroyed and the captured raw pointer is not used after that.
    QObject::connect(_cut.get(), &NetworkCut::cutNow, network,
                     [network] { abortUnfinishedReplies(*network); });
}

bool CustomerApiClient::heeftCloudTenant() const {
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no argument, and hides the free function.
    return venquil::heeftCloudTenant(_tenantId);
}

QCoro::Task<std::optional<CustomerApiJsonAnswer>>
CustomerApiClient::send(QByteArray verbArgument, QString pathArgument, std::optional<Json> bodyArgument,
                        CustomerApiHeaders headersArgument) {
    // Arguments are copied into locals first, and every awaited task is named: GCC 12 may destroy
    // class-type coroutine parameters and temporaries of an awaited expression twice or early.
    const QByteArray verb = verbArgument;
    const QString path = pathArgument;
    const std::optional<Json> body = bodyArgument;
    const CustomerApiHeaders extraHeaders = headersArgument;
    QByteArray payload;
    bool writable = true;
    if (body) {
        try {
            // dump throws when a string in the body is not valid UTF-8. Without a body the payload
            // stays empty.
            payload = QByteArray::fromStdString(body->dump());
        } catch (const std::exception&) {
            writable = false; // a text that is no UTF-8: no request, as without an answer
        }
    }
    if (!writable)
        co_return std::nullopt;
    auto sending = sendPayload(verb, path, payload, extraHeaders);
    co_return co_await sending;
}

QCoro::Task<std::optional<CustomerApiJsonAnswer>>
CustomerApiClient::sendPayload(QByteArray verbArgument, QString pathArgument, QByteArray payloadArgument,
                               CustomerApiHeaders headersArgument) {
    const QByteArray verb = verbArgument;
    const QString path = pathArgument;
    const QByteArray payload = payloadArgument;
    const CustomerApiHeaders extraHeaders = headersArgument;
    // Checked before a request is built, so neither case touches the network. A cut that comes
    // later, during the exchange, reaches the request through the signal connected in
    // followNetworkCut.
    if (!heeftCloudTenant() || (_cut && _cut->isCut()))
        co_return std::nullopt;
    auto sending = asOutcome<std::exception>([&] {
        QNetworkRequest request{QUrl(_baseUrl + path)};
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("x-tenant-id", _tenantId.toUtf8());
        request.setRawHeader("x-customer-actor-id", "pos-device");
        request.setRawHeader("x-device-id", _deviceId.toUtf8());
        // Set after the fixed headers, and setRawHeader replaces a header of the same name, so a
        // caller's entry wins over the ones above.
        for (auto it = extraHeaders.cbegin(); it != extraHeaders.cend(); ++it)
            request.setRawHeader(it.key(), it.value());
        // Qt's transfer timeout starts again whenever bytes move, so a slow trickle could outlast
        // it; the limits passed below carry the bound for the exchange as a whole.
        request.setTransferTimeout(kTimeoutMs);
        return customerApiSend(*_network, verb, request, payload,
                               CustomerApiExchangeLimits{kTimeoutMs, kMaxAnswerBytes});
    });
    // A failed exchange arrives here as an outcome without a value, not as an exception, and
    // becomes no answer.
    const TaskOutcome<CustomerApiAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer)
        co_return std::nullopt;
    // An error status is still an answer: a 404 with a JSON object comes back with both, and a
    // body that is no object leaves only the status.
    co_return CustomerApiJsonAnswer{customer_api_client_detail::objectOf(answer->body), answer->status};
}

// A 204 without a body gives the same empty result as a failure; use getJson where the difference
// matters.
QCoro::Task<std::optional<Json>> CustomerApiClient::get(QString path, CustomerApiHeaders extraHeaders) {
    auto sending = send("GET", path, std::nullopt, extraHeaders);
    const auto answer = co_await guard(_lifetime, sending);
    if (!answer || answer->statusCode < 200 || answer->statusCode > 299)
        co_return std::nullopt;
    co_return answer->body;
}

QCoro::Task<std::optional<CustomerApiJsonAnswer>>
CustomerApiClient::getJson(QString path, CustomerApiHeaders extraHeaders) {
    auto sending = send("GET", path, std::nullopt, extraHeaders);
    co_return co_await sending;
}

// The answer's body is ignored. The bounds are inclusive, so 200 and 299 succeed, while 302 or no
// answer at all gives false.
QCoro::Task<bool> CustomerApiClient::post(QString path, Json body, CustomerApiHeaders extraHeaders) {
    auto sending = send("POST", path, body, extraHeaders);
    const auto answer = co_await guard(_lifetime, sending);
    co_return answer && answer->statusCode >= 200 && answer->statusCode <= 299;
}

QCoro::Task<bool> CustomerApiClient::postJsonText(QString path, QByteArray body,
                                                  CustomerApiHeaders extraHeaders) {
    // Skips send, so the text is neither parsed nor written anew; the tenant and cut checks still
    // apply, as they sit in sendPayload.
    auto sending = sendPayload("POST", path, body, extraHeaders);
    const auto answer = co_await guard(_lifetime, sending);
    co_return answer && answer->statusCode >= 200 && answer->statusCode <= 299;
}

// Hands the status on unjudged, so a caller can read the error object of, say, a 409; no value
// means that no answer came.
QCoro::Task<std::optional<CustomerApiJsonAnswer>>
CustomerApiClient::postJson(QString path, Json body, CustomerApiHeaders extraHeaders) {
    auto sending = send("POST", path, body, extraHeaders);
    co_return co_await sending;
}

QCoro::Task<bool> CustomerApiClient::put(QString path, Json body, CustomerApiHeaders extraHeaders) {
    auto sending = send("PUT", path, body, extraHeaders);
    const auto answer = co_await guard(_lifetime, sending);
    co_return answer && answer->statusCode >= 200 && answer->statusCode <= 299;
}

QCoro::Task<bool> CustomerApiClient::patch(QString path, Json body, CustomerApiHeaders extraHeaders) {
    auto sending = send("PATCH", path, body, extraHeaders);
    const auto answer = co_await guard(_lifetime, sending);
    co_return answer && answer->statusCode >= 200 && answer->statusCode <= 299;
}

// Unlike patch, a refusal can be told from a missing answer here, since the status is returned
// too.
QCoro::Task<std::optional<CustomerApiJsonAnswer>>
CustomerApiClient::patchJson(QString path, Json body, CustomerApiHeaders extraHeaders) {
    auto sending = send("PATCH", path, body, extraHeaders);
    co_return co_await sending;
}

} // namespace venquil
