#pragma once

// Card payments on a CCV terminal in the shop's LAN, driven over OPI. A start launches the exchange in the
// background and answers at once; its outcome is kept in memory until the checkout's polling collects it.
// Meanwhile the terminal's cashier display texts are offered per attempt for the payment overlay, and the
// ticket lines it sends to the printer are collected as the payment's receipt data. The terminal
// configuration is read from the location's device-local preferences at every start, cancel and reprint.
// Also asks the terminal for its last ticket again and prints such a ticket on the first receipt printer.

#include "core/integrations/payments/payment_provider.h"
#include "core/runtime/clock.h"
#include "core/runtime/owner_guard.h"
#include "services/payments/opi_client.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;

// The texts a terminal shows the cashier during one payment. Closed once the payment's outcome has been
// reported; texts added after that are dropped.
class CcvItsDisplayTextStream : public QObject {
    Q_OBJECT
public:
    bool isClosed() const { return _closed; }
    // Emits textAdded unless the stream is closed.
    void add(const QString& text);
    // Emits closed once.
    void close();

Q_SIGNALS:
    void textAdded(const QString& text);
    void closed();

private:
    bool _closed = false;
};

class CcvItsPaymentProvider : public PaymentProvider {
public:
    static const QString& kProviderId() {
        static const QString value = QStringLiteral("ccv_its");
        return value;
    }
    static const QString& kNotConfigured() {
        static const QString value = QStringLiteral("ccv_its.not_configured");
        return value;
    }
    static const QString& kNoPendingRequest() {
        static const QString value = QStringLiteral("ccv_its.no_pending_request");
        return value;
    }
    static const QString& kDeviceUnavailable() {
        static const QString value = QStringLiteral("ccv_its.device_unavailable");
        return value;
    }
    static const QString& kPrintLastTicket() {
        static const QString value = QStringLiteral("ccv_its.print_last_ticket");
        return value;
    }

    // `clientOptions` carry the terminal time limits and the listen address of every exchange; the clock
    // dates the ticket reprint requests; `receiptConnectTimeout` limits the connect to the receipt printer.
    CcvItsPaymentProvider(AppDatabase& database, QString locationId,
                          CcvItsOpiClientOptions clientOptions = {},
                          const Clock& clock = SystemClock::instance(),
                          std::chrono::milliseconds receiptConnectTimeout = std::chrono::seconds(3));
    ~CcvItsPaymentProvider() override;

    QString providerId() const override { return kProviderId(); }
    // started (also for an attempt whose exchange is still pending, without sending anything), or
    // immediate_failure "ccv_its.not_configured".
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry& attempt) override;
    // From memory: unknown "ccv_its.no_pending_request" without a pending exchange, in_progress while it
    // runs, and once after it ended its outcome, which removes the entry and closes its display stream.
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry& attempt) override;
    // Asks the terminal to abort the attempt's payment; every error is swallowed. The payment's own
    // answer is reported by a later getStatus.
    QFuture<void> cancelPayment(const PaymentAttemptEntry& attempt) override;

    // The display texts of the attempt's pending exchange, or null without one.
    std::shared_ptr<CcvItsDisplayTextStream> statusStreamForAttempt(const QString& attemptId) const;

    // The terminal's last ticket again: the lines of its printer device requests (none without a
    // configuration). Fails only when the terminal cannot be reached.
    QFuture<QStringList> sendTicketReprint();
    // Prints the lines as plain ESC/POS text on the first receipt printer (by target id) over TCP. Never
    // fails: a missing or unreachable printer prints nothing; nothing is journalled or retried.
    QFuture<void> printTerminalReceipt(QStringList lines);

private:
    struct Exchange;

    QCoro::Task<PaymentProviderResult> start(PaymentAttemptEntry attempt);
    QCoro::Task<> cancel(PaymentAttemptEntry attempt);
    QCoro::Task<QStringList> reprint();
    QCoro::Task<> print(QStringList lines);
    QCoro::Task<std::optional<CcvItsConfig>> loadConfig();

    static QCoro::Task<> runExchange(std::shared_ptr<Exchange> exchange, CcvItsConfig config,
                                     CcvItsOpiClientOptions options, OpiCardServiceRequest request);

    AppDatabase& _database;
    QString _locationId;
    CcvItsOpiClientOptions _clientOptions;
    const Clock& _clock;
    std::chrono::milliseconds _receiptConnectTimeout;
    // Attempt id → its exchange, from the start until the outcome has been reported.
    QHash<QString, std::shared_ptr<Exchange>> _pending;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
