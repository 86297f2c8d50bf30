#pragma once

// Payments through MultiSafepay's card payment app on the register device itself: the register hands the
// payment to the app over the native channel "venquil/msp_app2app" and polls for the app's answer. The
// native side is not part of this system; a register without it gets DesktopMspApp2AppChannel, which
// answers every call with an error.

#include "core/integrations/payments/payment_provider.h"
#include "core/json/qt_json.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;

// The payment app's answer: its message and status (471 paid, 17 cancelled, 88 declined, else a failure).
struct MspApp2AppAnswer {
    QString message;
    int status = 0;
    bool operator==(const MspApp2AppAnswer&) const = default;
};

// The method channel to the native side.
class MspApp2AppChannel {
public:
    static constexpr const char* kChannelName = "venquil/msp_app2app";
    static constexpr const char* kStartPaymentMethod = "startPayment";
    // The status when the answer or its "status" is missing.
    static constexpr int kMissingStatus = 875;

    virtual ~MspApp2AppChannel() = default;

    // Invokes `method` on the native side with the argument map; the future carries the answer map (null
    // when the native side answered nothing) or the call's error.
    virtual QFuture<Json> invokeMethod(const QString& method, const Json& arguments) = 0;

    // Hands the payment to the app: "startPayment" with the arguments of startPaymentArguments, the answer
    // read by readAnswer.
    QFuture<MspApp2AppAnswer> startPayment(qint64 amountCents, const QString& description,
                                           const QString& orderId, const QString& packageName);

    // In this order: "packageName", "orderId", "amountCents", "currency" = "EUR", "description".
    static Json startPaymentArguments(qint64 amountCents, const QString& description, const QString& orderId,
                                      const QString& packageName);
    // "status" as a whole number (471.0 is 471), 875 when the answer or the number is missing; "message"
    // as text, empty when missing.
    static MspApp2AppAnswer readAnswer(const Json& answer);
};

// For devices without the payment app: every call fails with "msp_app2app.not_available: …".
class DesktopMspApp2AppChannel : public MspApp2AppChannel {
public:
    QFuture<Json> invokeMethod(const QString& method, const Json& arguments) override;
};

class MspApp2AppPaymentProvider : public PaymentProvider {
public:
    static constexpr const char* kDefaultPackage = "com.multisafepay.pos.sunmi";

    // `database` is only read, for the location's package name of the payment app.
    MspApp2AppPaymentProvider(AppDatabase& database, QString locationId,
                              std::shared_ptr<MspApp2AppChannel> channel);

    QString providerId() const override { return QStringLiteral("msp_app2app"); }
    // Answers started at once and hands the payment to the app in the background; a repeated start of an
    // attempt whose answer has not been read back makes no second call.
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry& attempt) override;
    // From the pending answer: unknown without one, in_progress while the app is open, else the mapped
    // answer (which is then forgotten).
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry& attempt) override;
    // The payment app cannot be stopped from the register.
    QFuture<void> cancelPayment(const PaymentAttemptEntry& attempt) override;

    // One app call's completion, set once.
    struct Pending {
        bool done = false;
        std::optional<MspApp2AppAnswer> answer;
        std::exception_ptr error;
    };

private:
    QCoro::Task<PaymentProviderResult> start(PaymentAttemptEntry attempt);

    AppDatabase& _database;
    QString _locationId;
    std::shared_ptr<MspApp2AppChannel> _channel;
    QHash<QString, std::shared_ptr<Pending>> _pending;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
