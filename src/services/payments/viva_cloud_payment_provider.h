#pragma once

// Card payments on a Viva terminal through the Viva routes of the cloud customer API. The register names
// each payment by a session id (the attempt's id); the cloud starts the sale on the terminal and reports
// the session's result when polled. Runs on the event loop and keeps no per-attempt state.

#include "core/integrations/payments/payment_provider.h"
#include "core/runtime/owner_guard.h"
#include "services/customer_api/customer_api_http.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace venquil {

class AppDatabase;

class VivaCloudPaymentProvider : public PaymentProvider {
public:
    static constexpr int kStartTimeoutMs = 25000;
    static constexpr int kStatusTimeoutMs = 20000;
    static constexpr int kCancelTimeoutMs = 15000;

    // `database` is only read, for the location's terminal id.
    VivaCloudPaymentProvider(AppDatabase& database, PosDeviceIdentity identity,
                             std::optional<QString> baseUrl, QNetworkAccessManager& network)
        : _database(database), _identity(std::move(identity)), _baseUrl(std::move(baseUrl)),
          _network(network) {}

    QString providerId() const override { return QStringLiteral("viva"); }
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry& attempt) override;
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry& attempt) override;
    QFuture<void> cancelPayment(const PaymentAttemptEntry& attempt) override;

private:
    QCoro::Task<PaymentProviderResult> start(PaymentAttemptEntry attempt);
    QCoro::Task<PaymentProviderStatus> status(PaymentAttemptEntry attempt);
    QCoro::Task<void> cancel(PaymentAttemptEntry attempt);
    // The location's trimmed Viva terminal id; none when not set or blank.
    QCoro::Task<std::optional<QString>> resolveTerminalId();
    // The session route of `sessionId`; throws CustomerApiMissingError without a base address.
    QUrl sessionUrl(const QString& sessionId) const;

    AppDatabase& _database;
    PosDeviceIdentity _identity;
    std::optional<QString> _baseUrl;
    QNetworkAccessManager& _network;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
