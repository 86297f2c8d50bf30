/*
 * Runs card payments and refunds on MultiSafepay terminals through the cloud's customer API. The
 * public calls wrap private coroutines in futures. start() posts the order and returns a JSON
 * reference; status(), cancel() and awaitStatusViaEvents() read the order id back from the
 * attempt's reference or compute it again. Polling with status() and waiting on the event stream
 * are two ways to the same answer, and the stream gives none when it cannot tell. The one shared
 * piece of state is the event slot, which admits one stream wait at a time and lets abortEvents()
 * reach it.
 */
#include "services/payments/multisafepay_cloud_payment_provider.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/json/peer_json.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "services/payments/cloud_payment_reference.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QStringList>

#include <exception>
#include <utility>

namespace venquil {

namespace {

const char* const kProvider = MultisafepayCloudPaymentProvider::kProviderId;
const QString& kPosOrdersRoute() {
    static const QString value = QStringLiteral("/customer/v1/integrations/multisafepay/pos-orders");
    return value;
}
// Ends in a slash because the encoded order id is appended directly.
const QString& kOrdersRoute() {
    static const QString value = QStringLiteral("/customer/v1/integrations/multisafepay/orders/");
    return value;
}
const QString& kEventsDiagRoute() {
    static const QString value = QStringLiteral("/customer/v1/integrations/multisafepay/events-diag");
    return value;
}
const QString& kDescription() {
    static const QString value = QStringLiteral("Venquil pinbetaling");
    return value;
}
constexpr int kMerchantOrderIdLength = 50;

// Unknown without a reference: nothing was learned about the payment, so it must not be read as
// failed.
const PaymentProviderStatus& kUnknown() {
    static const PaymentProviderStatus value{PaymentProviderStatusKind::unknown, std::nullopt, std::nullopt};
    return value;
}

// The cloud's "multisafepay" object as it sent it, null without one.
Json multisafepayObject(const Json& data) {
    const auto it = data.find("multisafepay");
    return it == data.end() ? Json(nullptr) : *it;
}

// "merchantOrderId" of the attempt's reference, else computed from the attempt.
QString merchantOrderIdOf(const PaymentAttemptEntry& attempt, const Json& reference) {
    // The stored id comes first because it is the one the order was sent under; attempts without a
    // reference fall back to the same calculation start() uses.
    if (const auto stored = referenceText(reference, "merchantOrderId"))
        return *stored;
    return MultisafepayCloudPaymentProvider::merchantOrderIdFor(attempt);
}

// The cloud's explanation of a refused refund, from the top level of the answer.
std::optional<QString> refusalDetail(const QByteArray& body) {
    const Json json = parsePeerJson(body);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    // The text "null" counts as absent, so it never shows up in the message.
    const auto usable = [](const QString& text) { return !text.isEmpty() && text != QStringLiteral("null"); };
    const QString info = jsonValueText(json, "upstreamErrorInfo").trimmed();
    const QString code = jsonValueText(json, "upstreamErrorCode").trimmed();
    const QString status = jsonValueText(json, "upstreamStatus").trimmed();
    // Parts that are absent leave no gap: "Refused", "12" and "400" give "Refused, code 12, HTTP
    // 400", and without the code "Refused, HTTP 400".
    QStringList parts;
    if (usable(info))
        parts << info;
    if (usable(code))
        parts << QStringLiteral("code ") + code;
    if (usable(status))
        parts << QStringLiteral("HTTP ") + status;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

// Tells the cloud why the event stream gave no answer. Takes copies of everything it needs: the provider
// may be gone before the report is sent.
QCoro::Task<void> reportSseFallback(QNetworkAccessManager* network, std::optional<QString> baseUrl,
                                    PosDeviceIdentity identity, int timeoutMs, QString merchantOrderId,
                                    QString reason, std::optional<QString> terminalId) {
    // A diagnostic only: a failure is left alone.
    auto sending = asOutcome([&] {
        // Built inside the callable because preparing a customer API request can itself raise an
        // error, as request() shows.
        const QUrl url = customerApiUrl(baseUrl, kEventsDiagRoute());
        Json body = Json::object();
        body["reason"] = reason;
        if (!merchantOrderId.isEmpty())
            body["merchantOrderId"] = merchantOrderId;
        if (terminalId && !terminalId->isEmpty())
            body["terminalId"] = *terminalId;
        return customerApiSend(
            *network, "POST",
            customerApiRequest(url, identity, timeoutMs, QByteArray(kCustomerApiJsonContentType)),
            QByteArray::fromStdString(body.dump()));
    });
    co_await sending;
}

// A request's answer, or the text of the error that kept it from coming.
struct Sent {
    // Set for every HTTP answer, refusals such as 404 included. When it is empty the request may
    // or may not have reached the cloud, and `error` tells why.
    std::optional<CustomerApiAnswer> answer;
    QString error;
};

// Only a transport error becomes `error`; an error raised later by the caller (an answer that is no
// JSON) cannot be taken for one.
QCoro::Task<Sent> sendCatching(QNetworkAccessManager& network, QByteArray verb, QNetworkRequest request,
                               QByteArray body = {}) {
    auto sending =
        asOutcome<CustomerApiTransportError>([&] { return customerApiSend(network, verb, request, body); });
    const TaskOutcome<CustomerApiAnswer> answer = co_await sending;
    Sent sent;
    if (answer)
        sent.answer = answer.value();
    else
        sent.error = answer.errorMessage();
    co_return sent;
}

} // namespace

// The event wait in progress. Shared with the waiting coroutine, which clears it when the wait ends.
struct MultisafepayCloudPaymentProvider::EventSlot {
    // Does not own the client: the coroutine of awaitStatusViaEvents() does, and it clears this
    // pointer before freeing the client.
    MspEventStreamClient* current = nullptr;
};

// The database and the network manager are kept by reference and have to outlive the provider. The
// network manager is also used by a fallback report that may still be running after the provider
// is gone.
MultisafepayCloudPaymentProvider::MultisafepayCloudPaymentProvider(AppDatabase& database,
                                                                   PosDeviceIdentity identity,
                                                                   std::optional<QString> baseUrl,
                                                                   QNetworkAccessManager& network,
                                                                   MultisafepayCloudTimeouts timeouts)
    : _database(database), _identity(std::move(identity)), _baseUrl(std::move(baseUrl)), _network(network),
      _timeouts(timeouts), _events(std::make_shared<EventSlot>()) {}

// Ends an open event wait as an abort, so no fallback report is sent for it.
MultisafepayCloudPaymentProvider::~MultisafepayCloudPaymentProvider() {
    abortEvents();
}

QString MultisafepayCloudPaymentProvider::merchantOrderIdFor(const PaymentAttemptEntry& attempt) {
    // The idempotency key stands in only when the attempt has no order id at all.
    const QString base = attempt.orderId.value_or(attempt.idempotencyKey).trimmed();
    // Order "order-7" with attempt id "3f2a9c1e-77b0" becomes "order-7-3f2a9c1e". The suffix keeps
    // a second attempt at the same order apart from the first.
    const QString suffix = QString(attempt.id).remove(QLatin1Char('-')).left(8);
    if (suffix.isEmpty())
        return base.left(kMerchantOrderIdLength);
    // Only the base is shortened: with 8 suffix characters it keeps at most 41, and 41 + 1 + 8 is
    // the limit of 50. Cutting the joined text instead could lose the suffix.
    return base.left(kMerchantOrderIdLength - 1 - suffix.size()) + QLatin1Char('-') + suffix;
}

QFuture<PaymentProviderResult>
MultisafepayCloudPaymentProvider::startPayment(const PaymentAttemptEntry& attempt) {
    // The coroutine takes the attempt by value, since it goes on after this call has returned and
    // the caller's reference may be gone.
    return futureFromTask(start(attempt));
}

QFuture<PaymentProviderStatus>
MultisafepayCloudPaymentProvider::getStatus(const PaymentAttemptEntry& attempt) {
    return futureFromTask(status(attempt));
}

QFuture<void> MultisafepayCloudPaymentProvider::cancelPayment(const PaymentAttemptEntry& attempt) {
    return futureFromTask(cancel(attempt));
}

// None when the settings for a customer API call are missing. Each caller gives that its own
// meaning: start and refund report unreachable, status reports unknown and cancel does nothing.
// Other errors pass through.
std::optional<QNetworkRequest> MultisafepayCloudPaymentProvider::request(const QString& pathAndQuery,
                                                                         int timeoutMs) const {
    try {
        return customerApiRequest(customerApiUrl(_baseUrl, pathAndQuery), _identity, timeoutMs,
                                  QByteArray(kCustomerApiJsonContentType));
    } catch (const CustomerApiMissingError&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> MultisafepayCloudPaymentProvider::resolveTerminalId() {
    // The location id is copied into the callable, which therefore needs nothing of the provider
    // while it runs.
    auto loading = _database.run([locationId = _identity.locationId](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadForLocation(locationId).pinMspTerminalId;
    });
    const std::optional<QString> stored = co_await guard(_lifetime, loading);
    // A blank id counts as no terminal, so start() refuses instead of sending an empty
    // "terminalId".
    if (!stored || stored->trimmed().isEmpty())
        co_return std::nullopt;
    co_return stored->trimmed();
}

QCoro::Task<PaymentProviderResult> MultisafepayCloudPaymentProvider::start(PaymentAttemptEntry attempt) {
    auto resolving = resolveTerminalId();
    const std::optional<QString> terminalId = co_await guard(_lifetime, resolving);
    // Nothing has been sent at this point, so the start can be reported as a plain failure without
    // any doubt about a payment.
    if (!terminalId)
        co_return immediateStartFailure(payment_provider_codes::kDeclined());
    const std::optional<QNetworkRequest> startRequest = request(kPosOrdersRoute(), _timeouts.startMs);
    if (!startRequest)
        co_return immediateStartFailure(payment_provider_codes::kUnreachable());

    const QString merchantOrderId = merchantOrderIdFor(attempt);
    Json body = Json::object();
    body["deviceId"] = _identity.deviceId;
    body["terminalId"] = *terminalId;
    body["orderId"] = merchantOrderId;
    body["amountCents"] = attempt.amountCents;
    body["currency"] = attempt.currency;
    body["description"] = kDescription();

    // Prepared before sending, because a start whose answer gets lost still has to be found again:
    // it carries the order id that status() and cancel() need.
    Json pending = Json::object();
    pending["provider"] = kProvider;
    pending["merchantOrderId"] = merchantOrderId;
    pending["terminalId"] = *terminalId;
    pending["startOutcome"] = "uncertain";
    const QString pendingReference = referenceJsonText(pending);

    auto sending = sendCatching(_network, "POST", *startRequest, QByteArray::fromStdString(body.dump()));
    const Sent sent = co_await guard(_lifetime, sending);
    // A transport error does not prove that the cloud missed the request; the terminal may already
    // be asking for the card. Hence uncertain and not failed.
    if (!sent.answer)
        co_return uncertainStartFailure(sent.error, pendingReference);
    const CustomerApiAnswer& answer = *sent.answer;
    if (auto refusal = cloudTerminalStartRefusal(answer, pendingReference))
        co_return *refusal;

    const Json json = parseAnswerBody(answer.body);
    const Json* data = answerData(json);
    if (!data)
        co_return immediateStartFailure(QStringLiteral("provider.unknown_state"));

    Json reference = Json::object();
    reference["provider"] = kProvider;
    reference["merchantOrderId"] = merchantOrderId;
    reference["terminalId"] = *terminalId;
    // Copied as the JSON value it is, so a number stays a number.
    if (hasJsonValue(*data, "transactionId"))
        reference["transactionId"] = data->at("transactionId");
    // The token and the stream address below are what awaitStatusViaEvents() needs. If either is
    // missing, that method returns none and polling has to find the outcome.
    if (const auto token = referenceText(*data, "eventsToken"))
        reference["eventsToken"] = *token;
    if (const auto streamUrl = referenceText(*data, "eventsStreamUrl"))
        reference["eventsStreamUrl"] = *streamUrl;
    reference["multisafepay"] = multisafepayObject(*data);
    co_return PaymentProviderResult{PaymentProviderStartStatus::started, referenceJsonText(reference),
                                    std::nullopt};
}

QCoro::Task<PaymentProviderStatus> MultisafepayCloudPaymentProvider::status(PaymentAttemptEntry attempt) {
    const QString merchantOrderId =
        merchantOrderIdOf(attempt, readExternalReferenceMap(attempt.externalReference));
    // Both ids are encoded, so a slash or an ampersand in one of them cannot change the path or
    // the query.
    const std::optional<QNetworkRequest> statusRequest =
        request(kOrdersRoute() + customerApiEncoded(merchantOrderId) + QStringLiteral("/status?deviceId=") +
                    customerApiEncoded(_identity.deviceId),
                _timeouts.statusMs);
    if (!statusRequest)
        co_return kUnknown();

    auto sending = sendCatching(_network, "GET", *statusRequest);
    const Sent sent = co_await guard(_lifetime, sending);
    // A lost connection and an HTTP error say nothing about the payment itself, so neither may end
    // it as failed.
    if (!sent.answer || !sent.answer->isSuccess())
        co_return kUnknown(); // the next poll asks again
    const CustomerApiAnswer& answer = *sent.answer;

    const Json json = parseAnswerBody(answer.body);
    const Json* data = answerData(json);
    if (!data)
        co_return kUnknown();

    const QString status = jsonValueText(*data, "status").trimmed().toLower();
    // Unlike the reference from start() this one has no terminal id, events token or stream
    // address. An attempt that carries it gets none from awaitStatusViaEvents().
    Json reference = Json::object();
    reference["provider"] = kProvider;
    reference["merchantOrderId"] = merchantOrderId;
    if (hasJsonValue(*data, "transactionId"))
        reference["transactionId"] = data->at("transactionId");
    reference["multisafepay"] = multisafepayObject(*data);
    // From here on this name hides the helper function referenceText() within the coroutine.
    const QString referenceText = referenceJsonText(reference);

    if (status.isEmpty())
        co_return kUnknown();
    if (status == QStringLiteral("completed"))
        co_return PaymentProviderStatus{PaymentProviderStatusKind::completed, referenceText, std::nullopt};
    // Not treated as final: it stays unknown, but with the reference.
    // MspEventStreamClient::classificeer() leaves "declined" undecided as well.
    if (status == QStringLiteral("declined"))
        co_return PaymentProviderStatus{PaymentProviderStatusKind::unknown, referenceText, std::nullopt};
    // The same words count as failed in MspEventStreamClient::classificeer(). Keep both lists
    // equal, or polling and the event stream would judge one payment differently.
    if (status == QStringLiteral("void") || status == QStringLiteral("cancelled") ||
        status == QStringLiteral("canceled") || status == QStringLiteral("failed") ||
        status == QStringLiteral("expired"))
        co_return PaymentProviderStatus{PaymentProviderStatusKind::failed, referenceText,
                                        payment_provider_codes::kDeclined()};
    // Every other status, including one not known here, keeps the payment open.
    co_return PaymentProviderStatus{PaymentProviderStatusKind::in_progress, referenceText, std::nullopt};
}

QCoro::Task<void> MultisafepayCloudPaymentProvider::cancel(PaymentAttemptEntry attempt) {
    // Best effort: the answer is not read and a failure is ignored; the next status poll tells how the
    // payment ended.
    const QString merchantOrderId =
        merchantOrderIdOf(attempt, readExternalReferenceMap(attempt.externalReference));
    const std::optional<QNetworkRequest> cancelRequest = request(
        kOrdersRoute() + customerApiEncoded(merchantOrderId) + QStringLiteral("/cancel"), _timeouts.cancelMs);
    if (!cancelRequest)
        co_return;
    Json body = Json::object();
    body["deviceId"] = _identity.deviceId;
    auto sending = sendCatching(_network, "POST", *cancelRequest, QByteArray::fromStdString(body.dump()));
    // Awaited without the lifetime guard, unlike the sends in start() and status(): nothing of the
    // provider is used afterwards.
    co_await sending;
}

QCoro::Task<std::optional<PaymentProviderStatus>>
MultisafepayCloudPaymentProvider::awaitStatusViaEvents(PaymentAttemptEntry attempt,
                                                       std::chrono::milliseconds overallTimeout) {
    // None from this method means "no answer from the stream" and never "failed"; the caller still
    // has to ask getStatus().
    const Json reference = readExternalReferenceMap(attempt.externalReference);
    const std::optional<QString> token = referenceText(reference, "eventsToken");
    const std::optional<QString> streamAddress = referenceText(reference, "eventsStreamUrl");
    if (!token || !streamAddress)
        co_return std::nullopt;
    // Strict mode rejects a malformed address, where the default mode would try to repair it.
    const QUrl streamUrl(*streamAddress, QUrl::StrictMode);
    if (!streamUrl.isValid())
        co_return std::nullopt;
    // A local share of the slot, so it can still be cleared after the provider has been destroyed.
    const std::shared_ptr<EventSlot> slot = _events;
    if (slot->current)
        co_return std::nullopt; // one wait per instance

    const QString merchantOrderId = merchantOrderIdOf(attempt, reference);
    const std::optional<QString> terminalId = referenceText(reference, "terminalId");
    // The client belongs to this coroutine. Its callback captures copies and the network pointer
    // but not `this`, because it may outlast the provider.
    auto client = std::make_unique<MspEventStreamClient>(
        [network = &_network, baseUrl = _baseUrl, identity = _identity,
         timeoutMs = _timeouts.fallbackReportMs, merchantOrderId, terminalId](const QString& reason) {
            // Without a base address there is nowhere to send the report.
            if (!baseUrl || baseUrl->trimmed().isEmpty())
                return;
            // A QCoro task starts at once and runs on after its task object is dropped, so the
            // report does not delay the end of the wait.
            [[maybe_unused]] auto reporting =
                reportSseFallback(network, baseUrl, identity, timeoutMs, merchantOrderId, reason, terminalId);
        },
        _timeouts.eventConnect);
    // Set before the wait begins, so that abortEvents() can reach the client from the first
    // moment.
    slot->current = client.get();

    auto waiting = client->awaitOutcome(*token, merchantOrderId, overallTimeout, streamUrl);
    const MspEventOutcome outcome = co_await guard(_lifetime, waiting); // never throws
    // `this` may be gone by now: only the shared slot and the locals are used from here on.
    if (slot->current == client.get())
        slot->current = nullptr;
    client.reset();

    // The attempt's own reference goes back unchanged; the transaction id from the event is not
    // added to it.
    const QString referenceText = attempt.externalReference.value_or(QString());
    if (outcome.kind == MspEventOutcomeKind::completed)
        co_return PaymentProviderStatus{PaymentProviderStatusKind::completed, referenceText, std::nullopt};
    if (outcome.kind == MspEventOutcomeKind::failed)
        co_return PaymentProviderStatus{PaymentProviderStatusKind::failed, referenceText,
                                        payment_provider_codes::kDeclined()};
    // A timeout, a stream failure and an abort all end here.
    co_return std::nullopt;
}

void MultisafepayCloudPaymentProvider::abortEvents() {
    // Does nothing when no wait is open. The slot is cleared only when the waiting coroutine
    // resumes on a later turn of the event loop, so a new wait begun before that still gets none.
    if (_events && _events->current)
        _events->current->abort();
}

// Unlike start(), this sends without sendCatching(): a transport error leaves the coroutine as an
// exception, and the caller has to handle it.
QCoro::Task<MspRefundResult> MultisafepayCloudPaymentProvider::startRefund(qint64 amountCents,
                                                                           QString description,
                                                                           QString multisafepayOrderId) {
    const std::optional<QNetworkRequest> refundRequest =
        request(kOrdersRoute() + customerApiEncoded(multisafepayOrderId) + QStringLiteral("/refunds"),
                _timeouts.refundMs);
    if (!refundRequest)
        co_return MspRefundResult{std::nullopt, payment_provider_codes::kUnreachable(), std::nullopt};
    Json body = Json::object();
    body["deviceId"] = _identity.deviceId;
    body["amountCents"] = amountCents;
    // Fixed here, whereas a payment takes its currency from the attempt.
    body["currency"] = "EUR";
    if (!description.isEmpty())
        body["description"] = description;

    auto sending = customerApiSend(_network, "POST", *refundRequest, QByteArray::fromStdString(body.dump()));
    const CustomerApiAnswer answer = co_await guard(_lifetime, sending);

    if (answer.isSuccess()) {
        const Json json = parsePeerJson(answer.body);
        // The refund has been accepted by now, so an unreadable body must not turn it into an
        // error: the result then holds neither a refund id nor an error code.
        const Json* data = json.is_discarded() ? nullptr : answerData(json);
        if (!data)
            co_return MspRefundResult{};
        const QString refundId = jsonValueText(*data, "refundTransactionId").trimmed();
        // A blank id is reported as none.
        co_return MspRefundResult{refundId.isEmpty() ? std::nullopt : std::optional<QString>(refundId),
                                  std::nullopt, std::nullopt};
    }
    if (answer.status == 404)
        co_return MspRefundResult{std::nullopt, QStringLiteral("provider.order_not_found"), std::nullopt};
    // The cloud refused this refund, so its explanation is passed along when the body holds one.
    if (answer.status == 422)
        co_return MspRefundResult{std::nullopt, QStringLiteral("provider.refund_rejected"),
                                  refusalDetail(answer.body)};
    // Reported with the same code as missing settings, and without a detail text.
    if (answer.status == 501)
        co_return MspRefundResult{std::nullopt, payment_provider_codes::kUnreachable(), std::nullopt};
    // Every remaining status, for example 401 or 500, with the cloud's explanation if there is
    // one.
    co_return MspRefundResult{std::nullopt, QStringLiteral("provider.upstream_error"),
                              refusalDetail(answer.body)};
}

std::optional<QString> MultisafepayTerminalListMessages::bannerFromConfigPayload(const Json& payload) {
    const Json* data = answerData(payload);
    if (!data)
        return std::nullopt;
    const auto it = data->find("terminalsAutoLoadAvailable");
    // The banner needs an explicit `false`. A missing field, `true` or a value of another type
    // gives none, so an answer without this field raises no warning.
    if (it == data->end() || !it->is_boolean() || it->get<bool>())
        return std::nullopt;
    return QStringLiteral(
        "Automatisch terminals laden is niet beschikbaar zonder Account API key. Gebruik de "
        "handmatig ingestelde TID.");
}

} // namespace venquil
