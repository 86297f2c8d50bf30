#pragma once

// Hands one e-mail, as structured data, to the cloud customer API, whose server composes and sends it
// (POST "/customer/v1/email/" + "receipt", "invoice" or "report"). The register never sends e-mail itself.
// One provider serves the whole program; it runs on the event loop and never throws.

#include "core/email/api_core_email_config.h"
#include "core/json/qt_json.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace venquil {

enum class EmailChannel { receipt, invoice, report };

struct EmailSendResult {
    bool ok = false;
    std::optional<QString> externalMessageId;
    std::optional<QString> errorCode;
    std::optional<QString> message;

    bool operator==(const EmailSendResult&) const = default;
};

class ApiCoreEmailDeliveryProvider {
public:
    // Every request ends after this long ("email.transport_error" with the time-out's text).
    static constexpr int kTimeoutMs = 30'000;

    ApiCoreEmailDeliveryProvider(ApiCoreEmailConfig config, QNetworkAccessManager& network,
                                 int timeoutMs = kTimeoutMs)
        : _config(std::move(config)), _network(network), _timeoutMs(timeoutMs) {}

    const ApiCoreEmailConfig& config() const { return _config; }

    // Refuses without a base address ("email.config_missing") and for a tenant that is not a cloud tenant
    // ("email.no_cloud_tenant") without a request; otherwise posts the e-mail and reads the answer (2xx:
    // ok with the server's "externalMessageId"; else the body's "errorCode" or "email.api_http_<status>"
    // and its "message" or the raw body). No answer within the time limit gives "email.transport_error".
    QCoro::Task<EmailSendResult> submitQueuedEmail(EmailChannel channel, QString tenantId, QString locationId,
                                                   QString deviceId, QString idempotencyKey, Json payloadJson,
                                                   std::optional<QString> to,
                                                   std::optional<QString> printDocumentId,
                                                   std::optional<QString> reportJournalId);

private:
    ApiCoreEmailConfig _config;
    QNetworkAccessManager& _network;
    int _timeoutMs;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
