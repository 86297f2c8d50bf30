#pragma once

// Card payments on a MultiSafepay terminal through the MultiSafepay routes of the cloud customer API: the
// register names each payment by a merchant order id, the cloud starts it on the terminal and reports its
// status when polled or on the payment event stream. Also refunds an earlier card order and reads the
// cloud's terminal configuration notice. Runs on the event loop; the answers of a provider must be awaited
// before it is destroyed (an event wait still open is aborted by the destructor).

#include "core/integrations/payments/payment_provider.h"
#include "core/json/qt_json.h"
#include "core/runtime/owner_guard.h"
#include "services/customer_api/customer_api_http.h"
#include "services/payments/msp_event_stream_client.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace venquil {

class AppDatabase;

// The answer to a refund request; no error code means the refund was accepted.
struct MspRefundResult {
    std::optional<QString> refundTransactionId;
    std::optional<QString> errorCode;
    std::optional<QString> errorDetail; // the cloud's explanation of a refusal
    bool operator==(const MspRefundResult&) const = default;
};

// Time limits per request.
struct MultisafepayCloudTimeouts {
    int startMs = 25000;
    int statusMs = 20000;
    int cancelMs = 15000;
    int refundMs = 25000;
    int fallbackReportMs = 8000;
    std::chrono::milliseconds eventConnect = MspEventStreamClient::kDefaultConnectTimeout;
};

class MultisafepayCloudPaymentProvider : public PaymentProvider {
public:
    static constexpr const char* kProviderId = "multisafepay";

    // `database` is only read, for the location's terminal id. `baseUrl` is the configured customer API
    // address (absent or blank: none configured).
    MultisafepayCloudPaymentProvider(AppDatabase& database, PosDeviceIdentity identity,
                                     std::optional<QString> baseUrl, QNetworkAccessManager& network,
                                     MultisafepayCloudTimeouts timeouts = {});
    ~MultisafepayCloudPaymentProvider() override;

    QString providerId() const override { return QString::fromLatin1(kProviderId); }
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry& attempt) override;
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry& attempt) override;
    QFuture<void> cancelPayment(const PaymentAttemptEntry& attempt) override;

    // Waits on the payment event stream named by the attempt's reference ("eventsToken",
    // "eventsStreamUrl"). None when the stream gave no answer (the caller keeps polling), or at once when
    // the reference names no stream. At most one wait per instance.
    QCoro::Task<std::optional<PaymentProviderStatus>>
    awaitStatusViaEvents(PaymentAttemptEntry attempt, std::chrono::milliseconds overallTimeout);
    // Ends the event wait in progress, if any; it then answers none and reports nothing.
    void abortEvents();

    // Refunds `amountCents` of the MultiSafepay order. Throws CustomerApiTransportError when no answer came.
    QCoro::Task<MspRefundResult> startRefund(qint64 amountCents, QString description,
                                             QString multisafepayOrderId);

    // The order id the cloud knows the attempt's payment by: the order id (or the idempotency key without
    // one), trimmed, with "-" and the first 8 characters of the attempt id without hyphens; 50 characters at
    // most.
    static QString merchantOrderIdFor(const PaymentAttemptEntry& attempt);

private:
    struct EventSlot;

    QCoro::Task<PaymentProviderResult> start(PaymentAttemptEntry attempt);
    QCoro::Task<PaymentProviderStatus> status(PaymentAttemptEntry attempt);
    QCoro::Task<void> cancel(PaymentAttemptEntry attempt);
    // The location's trimmed MultiSafepay terminal id; none when not set or blank.
    QCoro::Task<std::optional<QString>> resolveTerminalId();
    // None without a base address.
    std::optional<QNetworkRequest> request(const QString& pathAndQuery, int timeoutMs) const;

    AppDatabase& _database;
    PosDeviceIdentity _identity;
    std::optional<QString> _baseUrl;
    QNetworkAccessManager& _network;
    MultisafepayCloudTimeouts _timeouts;
    std::shared_ptr<EventSlot> _events;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// Notices for the terminal list of the settings page.
class MultisafepayTerminalListMessages {
public:
    // The notice for a decoded terminal configuration answer whose "data" says terminals cannot be loaded
    // automatically; none otherwise.
    static std::optional<QString> bannerFromConfigPayload(const Json& payload);
};

} // namespace venquil
