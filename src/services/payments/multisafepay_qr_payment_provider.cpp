/*
 * Turns a payment attempt into calls on the cloud customer API: create a QR order, poll its
 * status, cancel it. The public methods wrap a coroutine in a future, and the coroutine builds the
 * address and sends the request. The merchant order id ties the calls together: start computes it
 * and returns it inside the reference, and status and cancel read it back from the attempt.
 */
#include "services/payments/multisafepay_qr_payment_provider.h"
#include "core/runtime/owner_guard.h"

#include "core/json/qt_json.h"
#include "services/payments/cloud_payment_reference.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QStringList>

namespace venquil {

namespace {

const char* const kQrProvider = "multisafepay_qr";
constexpr qsizetype kQrMerchantOrderIdLength = 50;
const QString& kQrOrderRoute() {
    static const QString value = QStringLiteral("/customer/v1/integrations/multisafepay/qr-orders");
    return value;
}
// Shared by the status and cancel addresses; the closing slash is needed because the encoded order
// id is appended straight after it.
const QString& kOrderRoute() {
    static const QString value = QStringLiteral("/customer/v1/integrations/multisafepay/orders/");
    return value;
}

// The merchant order id stored in the attempt's reference, else the one computed from the attempt.
QString storedMerchantOrderId(const PaymentAttemptEntry& attempt) {
    // The stored id wins because the order was created under it; computing it again covers an
    // attempt whose reference holds none.
    return referenceText(readExternalReferenceMap(attempt.externalReference), "merchantOrderId")
        .value_or(MultisafepayQrPaymentProvider::merchantOrderIdFor(attempt));
}

Json reference(const QString& merchantOrderId, const std::optional<QString>& paymentUrl = std::nullopt) {
    Json json = Json::object();
    json["provider"] = kQrProvider;
    json["merchantOrderId"] = merchantOrderId;
    if (paymentUrl)
        json["paymentUrl"] = *paymentUrl;
    json["gateway"] = MultisafepayQrPaymentProvider::kGateway;
    return json;
}

// Compares whole words in lower case, so the caller must trim and lower the text first.
bool isFailedStatus(const QString& status) {
    static const QStringList failed = {QStringLiteral("void"),     QStringLiteral("cancelled"),
                                       QStringLiteral("canceled"), QStringLiteral("declined"),
                                       QStringLiteral("failed"),   QStringLiteral("expired")};
    return failed.contains(status);
}

} // namespace

QString MultisafepayQrPaymentProvider::merchantOrderIdFor(const PaymentAttemptEntry& attempt) {
    const bool hasOrderId = attempt.orderId && !attempt.orderId->trimmed().isEmpty();
    // Trimming comes before the cut: two leading spaces and 55 characters give the first 50 of
    // those 55. An order id of spaces alone counts as absent, and the idempotency key is used.
    const QString base = (hasOrderId ? *attempt.orderId : attempt.idempotencyKey).trimmed();
    return base.left(kQrMerchantOrderIdLength);
}

QFuture<PaymentProviderResult>
MultisafepayQrPaymentProvider::startPayment(const PaymentAttemptEntry& attempt) {
    // The coroutine takes the attempt by value, so the caller's object may go away while the
    // request is under way.
    return futureFromTask(start(attempt));
}

QFuture<PaymentProviderStatus> MultisafepayQrPaymentProvider::getStatus(const PaymentAttemptEntry& attempt) {
    return futureFromTask(status(attempt));
}

QFuture<void> MultisafepayQrPaymentProvider::cancelPayment(const PaymentAttemptEntry& attempt) {
    return futureFromTask(cancel(attempt));
}

QCoro::Task<PaymentProviderResult> MultisafepayQrPaymentProvider::start(PaymentAttemptEntry attempt) {
    // A missing API address becomes a start failure with the bare unreachable code, and nothing is
    // sent.
    const auto addressing =
        outcomeOf<CustomerApiMissingError>([this] { return customerApiUrl(_baseUrl, kQrOrderRoute()); });
    if (!addressing)
        co_return immediateStartFailure(payment_provider_codes::kUnreachable());
    const QUrl url = addressing.value();

    const QString merchantOrderId = merchantOrderIdFor(attempt);
    Json body = Json::object();
    body["deviceId"] = _identity.deviceId;
    body["orderId"] = merchantOrderId;
    body["amountCents"] = attempt.amountCents;
    body["currency"] = attempt.currency;
    body["gateway"] = kGateway;
    body["secondsActive"] = kSecondsActive;
    body["description"] = "Venquil QR-betaling";

    auto sending = customerApiSend(
        _network, "POST",
        customerApiRequest(url, _identity, kStartTimeoutMs, QByteArray(kCustomerApiJsonContentType)),
        QByteArray::fromStdString(body.dump()));
    const CustomerApiAnswer answer = co_await guard(_lifetime, sending);

    if (answer.isSuccess()) {
        const Json json = parseAnswerBody(answer.body);
        const Json* data = answerData(json);
        // A successful answer without a payment address leaves nothing to show as a QR code, so it
        // counts as a failed start.
        const std::optional<QString> paymentUrl = data ? referenceText(*data, "paymentUrl") : std::nullopt;
        if (!paymentUrl)
            co_return immediateStartFailure(QStringLiteral("provider.unknown_state"));
        co_return PaymentProviderResult{PaymentProviderStartStatus::started,
                                        referenceJsonText(reference(merchantOrderId, paymentUrl)),
                                        std::nullopt};
    }
    const QString snippet = customerApiResponseSnippet(answer.body);
    if (answer.status == 501)
        co_return immediateStartFailure(payment_provider_codes::kUnreachable() + QStringLiteral(":501 ") +
                                        snippet);
    // The HTTP status and a piece of the answer follow the code: a 404 gives the unreachable code,
    // then ":404 " and the snippet.
    co_return immediateStartFailure(payment_provider_codes::kUnreachable() + QLatin1Char(':') +
                                    QString::number(answer.status) + QLatin1Char(' ') + snippet);
}

// A missing address, an unsuccessful HTTP status or a body without usable status text gives
// unknown rather than failed, because trouble with the poll says nothing about the payment.
QCoro::Task<PaymentProviderStatus> MultisafepayQrPaymentProvider::status(PaymentAttemptEntry attempt) {
    const PaymentProviderStatus unknown{PaymentProviderStatusKind::unknown, std::nullopt, std::nullopt};
    const QString merchantOrderId = storedMerchantOrderId(attempt);
    // Both values are encoded because a slash or an ampersand inside them would otherwise change
    // the path or the query.
    const auto addressing = outcomeOf<CustomerApiMissingError>([&] {
        return customerApiUrl(_baseUrl, kOrderRoute() + customerApiEncoded(merchantOrderId) +
                                            QStringLiteral("/status?deviceId=") +
                                            customerApiEncoded(_identity.deviceId));
    });
    if (!addressing)
        co_return unknown;
    const QUrl url = addressing.value();

    auto sending = customerApiSend(
        _network, "GET",
        customerApiRequest(url, _identity, kStatusTimeoutMs, QByteArray(kCustomerApiJsonContentType)));
    const CustomerApiAnswer answer = co_await guard(_lifetime, sending);
    if (!answer.isSuccess())
        co_return unknown;

    const Json json = parseAnswerBody(answer.body);
    const Json* data = answerData(json);
    if (!data)
        co_return unknown;
    const auto statusValue = data->find("status");
    // The type is checked before get, which throws on a value that is not a string. " Completed "
    // ends up as "completed".
    const QString status = statusValue != data->end() && statusValue->is_string()
                               ? QString::fromStdString(statusValue->get<std::string>()).trimmed().toLower()
                               : QString();
    if (status.isEmpty())
        co_return unknown;

    const QString statusReference = referenceJsonText(reference(merchantOrderId));
    if (status == QStringLiteral("completed"))
        co_return PaymentProviderStatus{PaymentProviderStatusKind::completed, statusReference, std::nullopt};
    if (isFailedStatus(status))
        co_return PaymentProviderStatus{PaymentProviderStatusKind::failed, statusReference,
                                        payment_provider_codes::kDeclined()};
    // Any other word keeps the attempt open, so a status this code does not know cannot end a
    // payment as failed.
    co_return PaymentProviderStatus{PaymentProviderStatusKind::in_progress, statusReference, std::nullopt};
}

QCoro::Task<void> MultisafepayQrPaymentProvider::cancel(PaymentAttemptEntry attempt) {
    // Best effort: a failure is left alone, an unpaid QR order expires by itself.
    auto sending = asOutcome([&] {
        // The address is built inside the lambda so that a missing API address also ends up in the
        // outcome instead of leaving the coroutine as an exception.
        const QUrl url =
            customerApiUrl(_baseUrl, kOrderRoute() + customerApiEncoded(storedMerchantOrderId(attempt)) +
                                         QStringLiteral("/cancel"));
        Json body = Json::object();
        body["deviceId"] = _identity.deviceId;
        return customerApiSend(
            _network, "POST",
            customerApiRequest(url, _identity, kCancelTimeoutMs, QByteArray(kCustomerApiJsonContentType)),
            QByteArray::fromStdString(body.dump()));
    });
    // The outcome is dropped, so a finished future does not tell the caller that the order was
    // cancelled.
    co_await sending;
}

} // namespace venquil
