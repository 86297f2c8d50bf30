/*
 * Runs card payments against a terminal and lets the caller poll for the result. start registers
 * an Exchange under the attempt's id and launches runExchange, which fills it in while the
 * terminal sends display texts and ticket lines; getStatus later reads the outcome and removes the
 * entry. Cancelling uses a separate client and leaves the entry alone, so the result still comes
 * from the payment's own exchange. Configuration is loaded anew for a start, a cancel or a
 * reprint. Printing a terminal ticket is independent of the exchange and swallows its failures.
 */
#include "services/payments/ccv_its_payment_provider.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/printing/ccv_its_terminal_receipt_renderer.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

#include <utility>

namespace venquil {

namespace {

// A printer that has accepted the connection gets this long to take the bytes before it is given up on.

// The response with the ticket lines the terminal sent as device requests during the exchange; those win
// over the response's own print data.
OpiCardServiceResponse withCollectedLines(OpiCardServiceResponse response, const QStringList& customerLines,
                                          const QStringList& merchantLines) {
    // With no lines from either source receiptData stays unset, and a successful payment is then
    // reported without receipt JSON.
    if (customerLines.isEmpty() && merchantLines.isEmpty() && !response.receiptData)
        return response;
    // A reference into response, so the new data is built apart and moved in only after the last
    // read through it.
    const std::optional<OpiReceiptData>& own = response.receiptData;
    OpiReceiptData data;
    if (own) {
        data.authCode = own->authCode;
        data.terminalId = own->terminalId;
        data.cardType = own->cardType;
        data.maskedPan = own->maskedPan;
        data.signatureRequired = own->signatureRequired;
        data.identificationRequired = own->identificationRequired;
    }
    // The choice is made per list: if the terminal sent customer lines but no merchant lines, the
    // customer copy comes from the device requests and the merchant copy from the response.
    data.customerReceiptLines =
        !customerLines.isEmpty() ? customerLines : (own ? own->customerReceiptLines : QStringList());
    data.merchantReceiptLines =
        !merchantLines.isEmpty() ? merchantLines : (own ? own->merchantReceiptLines : QStringList());
    response.receiptData = std::move(data);
    return response;
}

PaymentProviderStatus statusFor(const OpiCardServiceResponse& response) {
    switch (response.overallResult) {
    case OpiOverallResult::success:
        return {PaymentProviderStatusKind::completed,
                response.receiptData ? std::optional<QString>(response.receiptData->toJsonString())
                                     : std::nullopt,
                std::nullopt};
    case OpiOverallResult::deviceUnavailable:
        return {PaymentProviderStatusKind::failed, std::nullopt, CcvItsPaymentProvider::kDeviceUnavailable()};
    case OpiOverallResult::printLastTicket:
        return {PaymentProviderStatusKind::failed, std::nullopt, CcvItsPaymentProvider::kPrintLastTicket()};
    // All other results, whatever their cause, are reported as declined.
    default:
        return {PaymentProviderStatusKind::failed, std::nullopt, payment_provider_codes::kDeclined()};
    }
}

} // namespace

void CcvItsDisplayTextStream::add(const QString& text) {
    if (_closed)
        return;
    Q_EMIT textAdded(text);
}

void CcvItsDisplayTextStream::close() {
    // The flag is raised before the signal goes out, so a slot that calls close or add again has
    // no effect and closed is emitted once.
    if (std::exchange(_closed, true))
        return;
    Q_EMIT closed();
}

// One running (or ended, not yet reported) payment exchange. Shared with the exchange's coroutine, which
// never touches the provider itself.
struct CcvItsPaymentProvider::Exchange {
    std::shared_ptr<CcvItsDisplayTextStream> stream = std::make_shared<CcvItsDisplayTextStream>();
    QStringList customerLines;
    QStringList merchantLines;
    bool finished = false;
    std::optional<OpiCardServiceResponse> response;
    std::optional<QString> error;
};

CcvItsPaymentProvider::CcvItsPaymentProvider(AppDatabase& database, QString locationId,
                                             CcvItsOpiClientOptions clientOptions, const Clock& clock,
                                             std::chrono::milliseconds receiptConnectTimeout)
    : _database(database), _locationId(std::move(locationId)), _clientOptions(std::move(clientOptions)),
      _clock(clock), _receiptConnectTimeout(receiptConnectTimeout) {}

// A running exchange is not stopped here. Its coroutine holds its own reference and can finish,
// but texts it adds to the closed stream are dropped.
CcvItsPaymentProvider::~CcvItsPaymentProvider() {
    for (const auto& exchange : std::as_const(_pending))
        exchange->stream->close();
}

// start takes the attempt by value, so the coroutine does not depend on the caller's object after
// it suspends.
QFuture<PaymentProviderResult> CcvItsPaymentProvider::startPayment(const PaymentAttemptEntry& attempt) {
    return futureFromTask(start(attempt));
}

// Meant for polling: in_progress while the exchange runs, then its outcome, and after that unknown
// with kNoPendingRequest, the same answer as for an attempt that was never started.
QFuture<PaymentProviderStatus> CcvItsPaymentProvider::getStatus(const PaymentAttemptEntry& attempt) {
    const auto found = _pending.find(attempt.id);
    if (found == _pending.end())
        return QtFuture::makeReadyFuture(
            PaymentProviderStatus{PaymentProviderStatusKind::unknown, std::nullopt, kNoPendingRequest()});
    if (!(*found)->finished)
        return QtFuture::makeReadyFuture(
            PaymentProviderStatus{PaymentProviderStatusKind::in_progress, std::nullopt, std::nullopt});
    // The outcome is reported once.
    const std::shared_ptr<Exchange> exchange = *found;
    // The local pointer keeps the exchange alive past the erase. With the entry gone, a new start
    // for the same attempt id begins a new exchange.
    _pending.erase(found);
    exchange->stream->close();
    // Without a response it is not known whether the payment went through, so the status is
    // unknown and not failed.
    if (!exchange->response)
        return QtFuture::makeReadyFuture(PaymentProviderStatus{
            PaymentProviderStatusKind::unknown, std::nullopt, payment_provider_codes::kUnreachable()});
    return QtFuture::makeReadyFuture(statusFor(*exchange->response));
}

QFuture<void> CcvItsPaymentProvider::cancelPayment(const PaymentAttemptEntry& attempt) {
    return futureFromTask(cancel(attempt));
}

// Gives null for an attempt that was not started or whose outcome was already collected. A caller
// that holds the pointer keeps the stream object alive, though getStatus closes it.
std::shared_ptr<CcvItsDisplayTextStream>
CcvItsPaymentProvider::statusStreamForAttempt(const QString& attemptId) const {
    const auto found = _pending.constFind(attemptId);
    return found == _pending.constEnd() ? nullptr : (*found)->stream;
}

QFuture<QStringList> CcvItsPaymentProvider::sendTicketReprint() {
    return futureFromTask(reprint());
}

QFuture<void> CcvItsPaymentProvider::printTerminalReceipt(QStringList lines) {
    return futureFromTask(print(std::move(lines)));
}

// None covers both absent and unusable settings. A failing database read is not caught here: start
// and reprint pass it on through their futures, cancel turns it into an outcome.
QCoro::Task<std::optional<CcvItsConfig>> CcvItsPaymentProvider::loadConfig() {
    auto loading = _database.run([locationId = _locationId](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadForLocation(locationId).pinCcvItsConfigJson;
    });
    const std::optional<QString> json = co_await guard(_lifetime, loading);
    co_return CcvItsConfig::tryParseJsonString(json);
}

QCoro::Task<PaymentProviderResult> CcvItsPaymentProvider::start(PaymentAttemptEntry attempt) {
    // Means that the exchange is under way, not that the payment succeeded; the result comes
    // through getStatus.
    const PaymentProviderResult started{PaymentProviderStartStatus::started, std::nullopt, std::nullopt};
    // A payment still running is never started twice, whatever the configuration says by now.
    if (_pending.contains(attempt.id))
        co_return started;
    auto loading = loadConfig();
    const std::optional<CcvItsConfig> config = co_await guard(_lifetime, loading);
    // Another start for the attempt may have begun the exchange while the configuration was read.
    if (_pending.contains(attempt.id))
        co_return started;
    if (!config)
        co_return PaymentProviderResult{PaymentProviderStartStatus::immediate_failure, std::nullopt,
                                        kNotConfigured()};

    auto exchange = std::make_shared<Exchange>();
    // Registered before the exchange is launched and with no await since the check above, so a
    // second start or a poll finds the entry.
    _pending.insert(attempt.id, exchange);
    // The idempotency key serves as the request's id; cancel sends the same key to name this
    // payment.
    OpiCardServiceRequest request{attempt.idempotencyKey, config->workStationId, OpiRequestType::cardPayment,
                                  attempt.amountCents, QStringLiteral("EUR")};
    // The task object is dropped and the coroutine runs on by itself, which is why it gets copies
    // of the configuration and options and a shared pointer to the exchange.
    [[maybe_unused]] auto running = runExchange(exchange, *config, _clientOptions, std::move(request));
    co_return started;
}

QCoro::Task<> CcvItsPaymentProvider::runExchange(std::shared_ptr<Exchange> exchange, CcvItsConfig config,
                                                 CcvItsOpiClientOptions options,
                                                 OpiCardServiceRequest request) {
    // One device request may carry both a display text and ticket lines, so the two are handled
    // independently. The handler shares ownership of the exchange.
    const CcvItsOpiClient::DeviceRequestHandler onDeviceRequest = [exchange](const OpiDeviceRequest& device) {
        if (device.displayText) {
            const QString text = device.displayText->trimmed();
            if (!text.isEmpty())
                exchange->stream->add(text);
        }
        // Lines are appended, since a ticket may arrive in parts: requests with 10 and 5 lines for
        // "Printer" make a customer copy of 15. "E-Journal" takes its lines from another field
        // than the two printers. Lines for other targets are ignored.
        if (device.outDeviceTarget == QLatin1String("Printer"))
            exchange->customerLines += device.printLines;
        else if (device.outDeviceTarget == QLatin1String("JournalPrinter"))
            exchange->merchantLines += device.printLines;
        else if (device.outDeviceTarget == QLatin1String("E-Journal"))
            exchange->merchantLines += device.eJournalLines;
    };
    CcvItsOpiClient client(std::move(config), std::move(options));
    // The lambda captures by reference, which holds because client, request and handler live in
    // the coroutine's frame until the await is over.
    auto sending =
        asOutcome([&] { return client.sendCardServiceRequest(std::move(request), onDeviceRequest); });
    TaskOutcome<OpiCardServiceResponse> sent = co_await sending;
    // rethrow raises a failed send again inside outcomeOf, so an error in sending and one in
    // merging the lines take the same path.
    const TaskOutcome<void> handled = outcomeOf([&] {
        sent.rethrow();
        exchange->response =
            withCollectedLines(std::move(sent).value(), exchange->customerLines, exchange->merchantLines);
    });
    if (!handled)
        exchange->error =
            handled.holds<std::exception>() ? handled.errorMessage() : QStringLiteral("unknown error");
    // Set last, when response or error is in place, because getStatus reads the outcome as soon as
    // this is true. It is set after a failure too; otherwise the attempt would stay in_progress.
    exchange->finished = true;
}

QCoro::Task<> CcvItsPaymentProvider::cancel(PaymentAttemptEntry attempt) {
    // Best effort: a failure is left alone, the payment's own connection reports how it ended.
    auto loading = asOutcome(loadConfig());
    const TaskOutcome<std::optional<CcvItsConfig>> config = co_await guard(_lifetime, loading);
    if (!config || !config.value())
        co_return;
    // Building the client is wrapped as well, so an exception from its constructor also ends the
    // cancel quietly.
    const auto connecting =
        outcomeOf([&] { return std::make_unique<CcvItsOpiClient>(*config.value(), _clientOptions); });
    if (!connecting)
        co_return;
    // The abort carries the payment's own RequestID.
    auto aborting = asOutcome([&] {
        return connecting.value()->sendAbortRequest(attempt.idempotencyKey, config.value()->workStationId);
    });
    // The outcome is dropped: the caller's future finishes normally whether or not the abort got
    // through.
    co_await aborting;
}

// An empty list can mean that no terminal is configured. Unlike in cancel, errors from the
// terminal are not caught and reach the caller through the future.
QCoro::Task<QStringList> CcvItsPaymentProvider::reprint() {
    auto loading = loadConfig();
    const std::optional<CcvItsConfig> config = co_await guard(_lifetime, loading);
    if (!config)
        co_return QStringList();
    // The current time in milliseconds makes the id differ between reprints made at different
    // moments; toNumericRequestId turns the text into the id that is sent.
    const QString requestId = CcvItsOpiMessages::toNumericRequestId(
        QStringLiteral("reprint-") + QString::number(_clock.nowUtc().toMSecsSinceEpoch()));
    CcvItsOpiClient client(*config, _clientOptions);
    auto reprinting = client.sendTicketReprint(requestId);
    QStringList lines = co_await reprinting;
    co_return lines;
}

QCoro::Task<> CcvItsPaymentProvider::print(QStringList lines) {
    // A terminal ticket that cannot be printed is not printed; the sale and payment stand.
    auto loading = asOutcome(_database.run([](AppDatabase& d) {
        return PrintTargetRepository(d).listByDocumentType(PrintDocumentTypes::receipt());
    }));
    const TaskOutcome<std::vector<PrintTargetEntry>> targets = co_await guard(_lifetime, loading);
    // A failed query and an empty list of receipt printers end the same way, with nothing printed
    // and no error.
    if (!targets || targets->empty())
        co_return;
    const auto choosing = outcomeOf([&]() -> std::optional<PrintTargetConfig> {
        // The store lists them by target id.
        PrintTargetConfig target = PrintTargetConfig::fromEntry(targets->front());
        target.host = target.host.trimmed();
        // A host of only spaces is blank after the trim and counts as no printer.
        if (target.host.isEmpty())
            return std::nullopt;
        // Replaces the timeout from the stored entry, so this ticket waits as long as the provider
        // was told to and not as long as the printer's own setting.
        target.timeout = _receiptConnectTimeout;
        return target;
    });
    if (!choosing || !choosing.value())
        co_return;
    const PrintTargetConfig& target = *choosing.value();
    // The ticket bytes are built inside the wrapped call, so a rendering error is swallowed like a
    // network error. target and lines are captured by reference and stay valid because the
    // coroutine's frame holds them until the send ends.
    auto sending = asOutcome([&] {
        return LocalTcpEscPosPrintAdapter::sendOnceWithoutRetry(
            target, CcvItsTerminalReceiptRenderer::buildEscPosBytes(lines));
    });
    co_await sending;
}

} // namespace venquil
