/*
 * Hands a payment to a payment app through a channel and keeps the app's answer until polling
 * collects it. A start reserves an entry under the attempt's id, looks up the app's package, makes
 * the call and leaves settle waiting for the answer. That shared entry is the link between settle,
 * which fills it, and getStatus, which reads and removes it. Errors of the call itself also travel
 * this way, so they show up in a later status and not in the start.
 */
#include "services/payments/msp_app2app_payment_provider.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace venquil {

namespace {

// Completes `pending` with the app's answer or the call's error, unless it has completed already.
QCoro::Task<void> settle(std::shared_ptr<MspApp2AppPaymentProvider::Pending> pending,
                         QFuture<MspApp2AppAnswer> answering) {
    // Waiting on a void view gives only the end or the error; the answer itself is read further
    // down.
    auto waiting = asOutcome(QFuture<void>(answering));
    const TaskOutcome<void> finished = co_await waiting;
    std::exception_ptr error = finished.error();
    // A future can finish without holding a result, and reading one would then be invalid, so this
    // case becomes an error.
    if (!error && answering.resultCount() == 0)
        error = std::make_exception_ptr(
            std::runtime_error("msp_app2app.no_answer: de betaalapp gaf geen antwoord."));
    if (pending->done)
        co_return;
    // Nothing suspends between this line and the storing of the result, so other code on this
    // thread cannot find the entry done but still empty.
    pending->done = true;
    if (error)
        pending->error = error;
    else
        pending->answer = answering.result();
}

// Only 471 completes the payment, with the idempotency key as reference, the same value that start
// sent to the app as order id. A status not listed here fails with the exception code. The
// answer's message is not passed on.
PaymentProviderStatus mapAnswer(const MspApp2AppAnswer& answer, const PaymentAttemptEntry& attempt) {
    switch (answer.status) {
    case 471:
        return {PaymentProviderStatusKind::completed, attempt.idempotencyKey, std::nullopt};
    case 17:
        return {PaymentProviderStatusKind::failed, std::nullopt, QStringLiteral("msp_app2app.cancelled")};
    case 88:
        return {PaymentProviderStatusKind::failed, std::nullopt, QStringLiteral("msp_app2app.declined")};
    default:
        return {PaymentProviderStatusKind::failed, std::nullopt, QStringLiteral("msp_app2app.exception")};
    }
}

} // namespace

// The amount stays in whole cents: 1250 stands for 12.50 euro. The key names are what the
// receiving side of the channel gets to see, so both sides must change together.
Json MspApp2AppChannel::startPaymentArguments(qint64 amountCents, const QString& description,
                                              const QString& orderId, const QString& packageName) {
    Json arguments = Json::object();
    arguments["packageName"] = packageName;
    arguments["orderId"] = orderId;
    arguments["amountCents"] = amountCents;
    arguments["currency"] = "EUR";
    arguments["description"] = description;
    return arguments;
}

MspApp2AppAnswer MspApp2AppChannel::readAnswer(const Json& answer) {
    // Begins as an answer without status or message; each field is replaced only by a usable
    // value, independently of the other.
    MspApp2AppAnswer result{QString(), kMissingStatus};
    if (!answer.is_object())
        return result;
    const auto status = answer.find("status");
    if (status != answer.end() && status->is_number()) {
        const double value = status->get<double>();
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined. 17.0 becomes 17, while 3000000000 leaves the missing status in place.
        if (std::isfinite(value) && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max())
            result.status = static_cast<int>(value);
    }
    const auto message = answer.find("message");
    if (message != answer.end() && message->is_string())
        result.message = QString::fromStdString(message->get<std::string>());
    return result;
}

namespace {

// The native side's answer read where it arrives: awaited by a watcher on this thread, not a continuation
// attached to a future the native side may be finishing. Its failure passes on to the task, and a call the
// native side dropped without an answer fails it too.
QCoro::Task<MspApp2AppAnswer> mspAnswerOf(QFuture<Json> callingArgument) {
    const QFuture<Json> calling = callingArgument;
    const QFuture<void> ending(calling);
    co_await ending; // rethrows the call's failure
    if (calling.resultCount() == 0)
        throw std::runtime_error("msp_app2app.no_answer: de betaalapp gaf geen antwoord.");
    co_return MspApp2AppChannel::readAnswer(calling.result());
}

} // namespace

QFuture<MspApp2AppAnswer> MspApp2AppChannel::startPayment(qint64 amountCents, const QString& description,
                                                          const QString& orderId,
                                                          const QString& packageName) {
    // invokeMethod runs before the task exists, so an exception thrown directly by it leaves this
    // method and not the future. The provider's start catches both.
    return futureFromTask(
        mspAnswerOf(invokeMethod(QString::fromLatin1(kStartPaymentMethod),
                                 startPaymentArguments(amountCents, description, orderId, packageName))));
}

// Fails through the future. A start over this channel therefore still answers started, and the
// next status after settling is failed with "msp_app2app.error".
QFuture<Json> DesktopMspApp2AppChannel::invokeMethod(const QString&, const Json&) {
    return QtFuture::makeExceptionalFuture<Json>(std::make_exception_ptr(
        std::runtime_error("msp_app2app.not_available: de betaalapp is op dit apparaat niet beschikbaar.")));
}

// The database is kept as a reference and must outlive the provider; the channel is shared.
MspApp2AppPaymentProvider::MspApp2AppPaymentProvider(AppDatabase& database, QString locationId,
                                                     std::shared_ptr<MspApp2AppChannel> channel)
    : _database(database), _locationId(std::move(locationId)), _channel(std::move(channel)) {}

QFuture<PaymentProviderResult> MspApp2AppPaymentProvider::startPayment(const PaymentAttemptEntry& attempt) {
    return futureFromTask(start(attempt));
}

QCoro::Task<PaymentProviderResult> MspApp2AppPaymentProvider::start(PaymentAttemptEntry attempt) {
    const PaymentProviderResult started{PaymentProviderStartStatus::started, std::nullopt, std::nullopt};
    // A repeated start is answered from the reservation without calling the app. Once getStatus
    // has handed out the outcome, the same id can start again.
    if (_pending.contains(attempt.id))
        co_return started;
    // Reserved before the package is looked up, so a start arriving meanwhile opens no second app.
    auto pending = std::make_shared<Pending>();
    _pending.insert(attempt.id, pending);

    auto loading = asOutcome(_database.run([locationId = _locationId](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadForLocation(locationId).pinMspApp2AppPackage;
    }));
    const TaskOutcome<std::optional<QString>> stored = co_await guard(_lifetime, loading);
    if (!stored) {
        // Gives up the reservation, or a retry would be answered as started with no app opened.
        // The comparison makes sure that only this start's own entry goes.
        if (_pending.value(attempt.id) == pending)
            _pending.remove(attempt.id);
        stored.rethrow();
    }
    // A missing or blank setting selects the default package; any other is used without its outer
    // spaces.
    const QString package = stored.value() && !stored.value()->trimmed().isEmpty()
                                ? stored.value()->trimmed()
                                : QString::fromLatin1(kDefaultPackage);

    const QString description =
        attempt.orderId ? QStringLiteral("Bestelling ") + *attempt.orderId : QStringLiteral("Bestelling");
    // The idempotency key goes out as the order id, while the order's own id appears only in the
    // description.
    const auto starting = outcomeOf([&] {
        return _channel->startPayment(attempt.amountCents, description, attempt.idempotencyKey, package);
    });
    // An exception while launching is turned into a failed future, so settle handles it in the
    // same way as a failure reported later.
    QFuture<MspApp2AppAnswer> answering =
        starting ? starting.value() : QtFuture::makeExceptionalFuture<MspApp2AppAnswer>(starting.error());
    // Not awaited: the app's answer arrives later and is read back by getStatus.
    [[maybe_unused]] auto settling = settle(pending, std::move(answering));
    co_return started;
}

QFuture<PaymentProviderStatus> MspApp2AppPaymentProvider::getStatus(const PaymentAttemptEntry& attempt) {
    const auto it = _pending.constFind(attempt.id);
    // Also the answer to a second poll after the outcome has been collected.
    if (it == _pending.constEnd())
        return QtFuture::makeReadyFuture(
            PaymentProviderStatus{PaymentProviderStatusKind::unknown, std::nullopt, std::nullopt});
    const std::shared_ptr<Pending> pending = *it;
    if (!pending->done)
        return QtFuture::makeReadyFuture(
            PaymentProviderStatus{PaymentProviderStatusKind::in_progress, std::nullopt, std::nullopt});
    // The outcome is handed out once. The local pointer keeps the entry alive after its removal.
    _pending.remove(attempt.id);
    if (pending->error || !pending->answer)
        return QtFuture::makeReadyFuture(PaymentProviderStatus{
            PaymentProviderStatusKind::failed, std::nullopt, QStringLiteral("msp_app2app.error")});
    return QtFuture::makeReadyFuture(mapAnswer(*pending->answer, attempt));
}

// Completes at once without contacting the app. The entry stays, so the payment's real outcome
// still arrives through getStatus.
QFuture<void> MspApp2AppPaymentProvider::cancelPayment(const PaymentAttemptEntry&) {
    return QtFuture::makeReadyFuture();
}

} // namespace venquil
