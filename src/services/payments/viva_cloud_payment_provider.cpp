/*
 * Runs a card payment as HTTP calls on one cloud session: a POST starts the sale, a GET asks for
 * its outcome and a DELETE asks to end it. The public methods turn the private coroutines into
 * futures. A start never reports the payment as paid. It returns a reference holding the session
 * id, and later status and cancel calls read that id back to address the same session.
 */
#include "services/payments/viva_cloud_payment_provider.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "services/payments/cloud_payment_reference.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

namespace venquil {

namespace {

const char* const kVivaCloudPaymentProviderProvider = "viva";
const QString& kSaleRoute() {
    static const QString value = QStringLiteral("/customer/v1/integrations/viva/sale");
    return value;
}
const QString& kSessionRoute() {
    static const QString value = QStringLiteral("/customer/v1/integrations/viva/sessions/");
    return value;
}

// The session named by the attempt's reference, else the attempt's own id.
QString sessionIdFor(const PaymentAttemptEntry& attempt) {
    // An attempt without a stored "sessionId" falls back to its own id. That is the value `start`
    // sends as session id, so a poll still finds the session when the reference was never
    // recorded.
    return referenceText(readExternalReferenceMap(attempt.externalReference), "sessionId")
        .value_or(attempt.id);
}

// The decline reason with the cloud's event id (its text), or "unknown" without one.
QString declineReason(const Json& data) {
    // An eventId of 12 gives the declined code followed by ":12"; without one the reason ends in
    // ":unknown".
    const QString eventId =
        hasJsonValue(data, "eventId") ? jsonValueText(data, "eventId") : QStringLiteral("unknown");
    return payment_provider_codes::kDeclined() + QLatin1Char(':') + eventId;
}

} // namespace

QFuture<PaymentProviderResult> VivaCloudPaymentProvider::startPayment(const PaymentAttemptEntry& attempt) {
    // The coroutine takes the attempt by value, so the caller's object need not live until the
    // future finishes.
    return futureFromTask(start(attempt));
}

QFuture<PaymentProviderStatus> VivaCloudPaymentProvider::getStatus(const PaymentAttemptEntry& attempt) {
    return futureFromTask(status(attempt));
}

QFuture<void> VivaCloudPaymentProvider::cancelPayment(const PaymentAttemptEntry& attempt) {
    return futureFromTask(cancel(attempt));
}

QCoro::Task<std::optional<QString>> VivaCloudPaymentProvider::resolveTerminalId() {
    // The location id is copied into the closure, so the database work does not read this object's
    // members.
    auto loading = _database.run([locationId = _identity.locationId](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadForLocation(locationId).pinVivaTerminalId;
    });
    const std::optional<QString> stored = co_await guard(_lifetime, loading);
    // A stored value of only spaces counts as not set, and " 123 " is used as "123".
    if (!stored || stored->trimmed().isEmpty())
        co_return std::nullopt;
    co_return stored->trimmed();
}

QUrl VivaCloudPaymentProvider::sessionUrl(const QString& sessionId) const {
    // Both ids are encoded separately, so a reserved character in one cannot change the path or
    // the query.
    return customerApiUrl(_baseUrl, kSessionRoute() + customerApiEncoded(sessionId) +
                                        QStringLiteral("?deviceId=") +
                                        customerApiEncoded(_identity.deviceId));
}

QCoro::Task<PaymentProviderResult> VivaCloudPaymentProvider::start(PaymentAttemptEntry attempt) {
    auto resolving = resolveTerminalId();
    // Members are read again after this await, so it has to end when the object goes.
    const std::optional<QString> terminalId = co_await guard(_lifetime, resolving);
    // Without a terminal no request is sent, so the start fails at once and carries no reference
    // to poll.
    if (!terminalId)
        co_return immediateStartFailure(payment_provider_codes::kDeclined());
    const auto addressing =
        outcomeOf<CustomerApiMissingError>([this] { return customerApiUrl(_baseUrl, kSaleRoute()); });
    if (!addressing)
        co_return immediateStartFailure(payment_provider_codes::kUnreachable());
    const QUrl url = addressing.value();

    const QString sessionId = attempt.id;
    Json body = Json::object();
    body["deviceId"] = _identity.deviceId;
    body["terminalId"] = *terminalId;
    body["sessionId"] = sessionId;
    // The amount goes out in cents as stored: 1250 stands for 12.50.
    body["amountCents"] = attempt.amountCents;
    body["currency"] = attempt.currency;
    body["description"] = "Venquil pinbetaling";

    // Built before sending, because each exit after the request may need it: a transport error, a
    // refusal and an accepted start.
    Json pending = Json::object();
    pending["provider"] = kVivaCloudPaymentProviderProvider;
    pending["sessionId"] = sessionId;
    pending["terminalId"] = *terminalId;
    pending["startOutcome"] = "uncertain";
    const QString pendingReference = referenceJsonText(pending);

    auto sending = asOutcome<CustomerApiTransportError>([&] {
        return customerApiSend(
            _network, "POST",
            customerApiRequest(url, _identity, kStartTimeoutMs, QByteArray(kCustomerApiJsonContentType)),
            QByteArray::fromStdString(body.dump()));
    });
    const TaskOutcome<CustomerApiAnswer> sent = co_await guard(_lifetime, sending);
    // A transport error does not prove that the sale never began, since the request may have
    // arrived and only its answer got lost. The reference goes back with the failure so that the
    // session can still be polled.
    if (!sent)
        co_return uncertainStartFailure(sent.errorMessage(), pendingReference);
    if (auto refusal = cloudTerminalStartRefusal(sent.value(), pendingReference))
        co_return *refusal;
    // The terminal's outcome only follows from the session status, so the start stays uncertain.
    co_return PaymentProviderResult{PaymentProviderStartStatus::started, pendingReference, std::nullopt};
}

QCoro::Task<PaymentProviderStatus> VivaCloudPaymentProvider::status(PaymentAttemptEntry attempt) {
    // The answer for a missing address, a transport error, an unsuccessful HTTP status and an
    // unreadable body. None of these says anything about the card, so none may be reported as
    // failed.
    const PaymentProviderStatus unknown{PaymentProviderStatusKind::unknown, std::nullopt, std::nullopt};
    const QString sessionId = sessionIdFor(attempt);
    const auto addressing = outcomeOf<CustomerApiMissingError>([&] { return sessionUrl(sessionId); });
    if (!addressing)
        co_return unknown;
    const QUrl url = addressing.value();

    auto sending = asOutcome<CustomerApiTransportError>([&] {
        return customerApiSend(
            _network, "GET",
            customerApiRequest(url, _identity, kStatusTimeoutMs, QByteArray(kCustomerApiJsonContentType)));
    });
    const TaskOutcome<CustomerApiAnswer> sent = co_await guard(_lifetime, sending);
    if (!sent)
        co_return unknown; // the next poll asks again
    const CustomerApiAnswer& answer = sent.value();
    // Handled before the body is read: the session has no outcome yet, so there is nothing to
    // parse.
    if (answer.status == 202)
        co_return PaymentProviderStatus{PaymentProviderStatusKind::in_progress, std::nullopt, std::nullopt};
    if (!answer.isSuccess())
        co_return unknown;

    const Json json = parseAnswerBody(answer.body);
    const Json* data = answerData(json);
    if (!data)
        co_return unknown;

    // Built afresh instead of extending the stored reference, so "startOutcome" disappears once
    // there is an outcome. The terminal id is kept only when the answer repeats it.
    Json reference = Json::object();
    reference["provider"] = kVivaCloudPaymentProviderProvider;
    reference["sessionId"] = sessionId;
    for (const char* key : {"transactionId", "terminalId", "verificationMethod", "panEntryMode"}) {
        if (hasJsonValue(*data, key))
            reference[key] = data->at(key);
    }

    // Only a real boolean decides. A missing value, null, 1 or the text "true" stays unknown, so
    // an odd answer never counts as paid or declined.
    const auto success = data->find("success");
    if (success == data->end() || !success->is_boolean())
        co_return unknown;
    if (success->get<bool>())
        co_return PaymentProviderStatus{PaymentProviderStatusKind::completed, referenceJsonText(reference),
                                        std::nullopt};
    co_return PaymentProviderStatus{PaymentProviderStatusKind::failed, referenceJsonText(reference),
                                    declineReason(*data)};
}

QCoro::Task<void> VivaCloudPaymentProvider::cancel(PaymentAttemptEntry attempt) {
    // Best effort: the terminal or the cloud ends the session by itself.
    auto sending = asOutcome([&] {
        // The address is built inside the wrapped call, so a missing base address ends in the
        // outcome just like a failed request.
        const QUrl url = sessionUrl(sessionIdFor(attempt));
        return customerApiSend(
            _network, "DELETE",
            customerApiRequest(url, _identity, kCancelTimeoutMs, QByteArray(kCustomerApiJsonContentType)));
    });
    // The outcome is dropped, so the caller cannot tell a refused cancel from an accepted one.
    co_await sending;
}

} // namespace venquil
