/*
 * Turns one queued e-mail into a POST and its answer into a result value. Two checks return before
 * a request exists; after them the body, the address and the headers are built, the exchange is
 * awaited under the lifetime guard and the answer is read. Where the server names its own error
 * code or message, those win over the ones derived from the status and the raw body.
 */
#include "services/email/api_core_email_delivery_provider.h"
#include "core/runtime/owner_guard.h"

#include "core/json/peer_json.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/customer_api_http.h"
#include "services/runtime/task_outcome.h"

#include <QNetworkRequest>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

namespace api_core_email_delivery_detail {

QString channelPath(EmailChannel channel) {
    switch (channel) {
    case EmailChannel::receipt:
        return QStringLiteral("receipt");
    case EmailChannel::invoice:
        return QStringLiteral("invoice");
    case EmailChannel::report:
        return QStringLiteral("report");
    }
    // Reached only by a value outside the enumerators, as a cast can make. There is no default
    // label, so a compiler that warns about switches can point out a channel added later.
    return QStringLiteral("receipt");
}

// The answer's JSON object, when it is one.
std::optional<Json> answerObject(const QByteArray& body) {
    // A body that does not parse, such as an HTML error page, becomes none here, so the caller can
    // still report the status and the raw text.
    try {
        Json decoded = parsePeerJsonOrThrow(body);
        if (decoded.is_object())
            return decoded;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

EmailSendResult failure(const QString& code, const QString& message) {
    return EmailSendResult{false, std::nullopt, code, message};
}

} // namespace api_core_email_delivery_detail

QCoro::Task<EmailSendResult> ApiCoreEmailDeliveryProvider::submitQueuedEmail(
    EmailChannel channel, QString tenantId, QString locationId, QString deviceId, QString idempotencyKey,
    Json payloadJson, std::optional<QString> to, std::optional<QString> printDocumentId,
    std::optional<QString> reportJournalId) {
    using namespace api_core_email_delivery_detail;
    QString base = _config.baseUrl.trimmed();
    if (base.isEmpty())
        co_return failure(
            QStringLiteral("email.config_missing"),
            QStringLiteral("api_core base-url ontbreekt. Zet VENQUIL_API_CORE_BASE_URL (dit is een "
                           "build-time instelling). Postmark-tokens horen alleen server-side."));
    if (!heeftCloudTenant(tenantId))
        co_return failure(
            QStringLiteral("email.no_cloud_tenant"),
            QStringLiteral("Deze kassa is niet aan de portal gekoppeld; mailen kan hier nog niet."));

    Json body = Json::object();
    body["tenantId"] = tenantId;
    body["locationId"] = locationId;
    body["deviceId"] = deviceId;
    body["idempotencyKey"] = idempotencyKey;
    body["payloadJson"] = std::move(payloadJson);
    // Optional fields are left out, not sent as null. A `to` of only spaces counts as absent,
    // while the two ids below are sent whenever they are set, even when empty.
    if (to && !to->trimmed().isEmpty())
        body["to"] = to->trimmed();
    if (printDocumentId)
        body["printDocumentId"] = *printDocumentId;
    if (reportJournalId)
        body["reportJournalId"] = *reportJournalId;

    // The path added below begins with a slash, so a base ending in "//" loses both of its own
    // first.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QNetworkRequest request{QUrl(base + QStringLiteral("/customer/v1/email/") + channelPath(channel))};
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("x-customer-actor-id", "pos-device");
    // Tenant and location go out in the body and again as headers, both from the same arguments,
    // so the two places agree.
    request.setRawHeader("x-tenant-id", tenantId.toUtf8());
    request.setRawHeader("x-location-id", locationId.toUtf8());
    request.setTransferTimeout(_timeoutMs);

    // Named before it is awaited: GCC 12 may free temporaries of an awaited expression early.
    auto sending = asOutcome<std::exception>([&] {
        return customerApiSend(_network, "POST", request, QByteArray::fromStdString(body.dump()),
                               CustomerApiExchangeLimits{_timeoutMs, 0});
    });
    const TaskOutcome<CustomerApiAnswer> sent = co_await guard(_lifetime, sending);
    // No value means that the exchange itself threw; an HTTP error status does have a value and is
    // handled further down.
    if (!sent)
        co_return failure(QStringLiteral("email.transport_error"), sent.errorMessage());
    const CustomerApiAnswer& answer = sent.value();

    const std::optional<Json> object = answerObject(answer.body);
    // A field of another type counts as absent: "errorCode": 12 falls back to the code made from
    // the status.
    const auto textOf = [&](const char* key) -> std::optional<QString> {
        if (object && object->contains(key) && (*object)[key].is_string())
            return (*object)[key].get<QString>();
        return std::nullopt;
    };
    // The status alone decides success, so a 2xx answer with an unreadable body is still ok, only
    // without an id.
    if (answer.isSuccess())
        co_return EmailSendResult{true, textOf("externalMessageId"), std::nullopt, std::nullopt};
    // A 503 with the plain body "busy" gives "email.api_http_503" and "busy".
    const QString httpCode = QStringLiteral("email.api_http_") + QString::number(answer.status);
    co_return failure(textOf("errorCode").value_or(httpCode),
                      textOf("message").value_or(QString::fromUtf8(answer.body)));
}

} // namespace venquil
