#pragma once

// The example-shop controller with its payment peers on loopback: a card terminal (OPI) configured for the
// location, the cloud customer API (cloud and QR terminals) and the cloud's payment event stream, plus a
// virtual sleep that records every wait of the controller. Shared by the payment flow's test files.

#include "app/pos_shell/pos_shell_controller_fixture.h"

#include "core/integrations/payments/payment_provider_registry.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/payments/payment_attempt_commands.h"
#include "services/payments/ccv_its_payment_provider.h"
#include "services/payments/multisafepay_cloud_payment_provider.h"
#include "services/payments/payment_execution_service.h"
#include "services/runtime/task_outcome.h"
#include "support/fake_customer_api.h"
#include "support/fake_event_stream.h"
#include "support/fake_opi_terminal.h"
#include "support/loopback_wait.h"

#include <QCoroTimer>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <deque>

namespace venquil::pos_shell_controller_payment_fixture {

using namespace std::chrono_literals;
using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::FakeEventStream;
using venquil::testing::FakeOpiDeviceRequest;
using venquil::testing::FakeOpiReceipt;
using venquil::testing::FakeOpiScript;
using venquil::testing::FakeOpiTerminal;
using venquil::testing::RecordedRequest;

inline QString cloudStartPath() {
    return QStringLiteral("/customer/v1/integrations/multisafepay/pos-orders");
}
inline QString qrStartPath() {
    return QStringLiteral("/customer/v1/integrations/multisafepay/qr-orders");
}

// One state the overlay showed.
struct ShownPayment {
    std::optional<ElectronicPaymentPhase> phase;
    std::optional<QString> message;
    std::optional<QString> statusText;
};

class PaymentController : public pos_shell_controller_fixture::ExampleShopController {
protected:
    PaymentController() : listenPort(venquil::testing::closedLoopbackPort()) {
        // Again, now with the cloud address, so the cloud and QR terminals are registered.
        PosShellRootOptions options;
        options.customerApiBaseUrl = api.baseUrl();
        options.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), QStringLiteral("device-main"),
                                          QStringLiteral("Kassa 1"), venquil::testing::kSalesLocation,
                                          venquil::testing::kSalesTenant, publisher, options);
        deps->windowsPrinters = std::make_shared<venquil::testing::FakePrinterSpooler>();
        // The card terminal with short time limits, listening on loopback only.
        CcvItsOpiClientOptions ccv;
        ccv.timings.connect = 2s;
        ccv.timings.t2 = 10s;
        ccv.timings.payment = 10s;
        ccv.timings.abort = 2s;
        ccv.timings.reprint = 2s;
        ccv.listenAddress = QHostAddress(QHostAddress::LocalHost);
        deps->ccvItsProvider = std::make_shared<CcvItsPaymentProvider>(
            db.database(), venquil::testing::kSalesLocation, ccv, SystemClock::instance(), 300ms);
        deps->paymentProviders->registerProvider(deps->ccvItsProvider);
        terminal.setRegisterPort(listenPort);
        const QString config =
            QStringLiteral(
                R"({"terminalIp":"127.0.0.1","payPort":%1,"workStationId":"KASSA-1","posListenPort":%2})")
                .arg(terminal.port())
                .arg(listenPort);
        db.run([config](AppDatabase& d) {
            PinColumnWrites pin;
            pin.ccvItsConfigJson = ColumnWrite<QString>::store(config);
            pin.mspTerminalId = ColumnWrite<QString>::store(QStringLiteral("T-1"));
            LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
                venquil::testing::kSalesLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
                VenquilPosProductTileVisualMode::colorOnly, pin);
        });
        api.respondJson("POST", cloudStartPath(), 200, R"({"data":{"transactionId":"tx-1"}})");
        api.respondToOthers([this](const RecordedRequest& request) { return cloudAnswer(request); });
    }

    ~PaymentController() override {
        // Waits still held end now, so nothing is left waiting on them.
        for (const auto& held : heldWaits)
            if (!held->future().isFinished())
                held->finish();
    }

    // The controller with the virtual sleep and the state recorder.
    PosShellController& startedForPayments(bool cashbackDefault = true) {
        PosShellReaders readers;
        readers.actorUserId = [this] { return actor; };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        readers.cashbackDefaultForCardOverpayment = [cashbackDefault] { return cashbackDefault; };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        QCoro::waitFor(controller->initialize());
        PosShellController& c = *controller;
        c.setSleep([this](std::chrono::milliseconds duration) { return virtualSleep(duration); });
        QObject::connect(&c, &PosShellController::stateChanged, &c, [this] {
            const PosShellState& s = controller->state();
            const ShownPayment shown{s.electronicPaymentPhase(), s.electronicPaymentMessage(),
                                     s.electronicPaymentStatusText()};
            if (shownPayments.empty() || shownPayments.back().phase != shown.phase ||
                shownPayments.back().message != shown.message ||
                shownPayments.back().statusText != shown.statusText)
                shownPayments.push_back(shown);
        });
        return c;
    }

    // Every wait is recorded. With `realPollWaitMs` the poll's 2 s waits let the event loop run that long
    // (a peer on loopback answers meanwhile); with `holdPollWaits` they never end by themselves.
    QCoro::Task<void> virtualSleep(std::chrono::milliseconds duration) {
        sleeps.push_back(duration);
        if (duration == 2000ms && onPollWait)
            onPollWait(int(std::count(sleeps.begin(), sleeps.end(), duration)));
        if (duration == 2000ms && holdPollWaits) {
            auto held = std::make_shared<QPromise<void>>();
            held->start();
            heldWaits.push_back(held);
            auto waiting = held->future();
            co_await waiting;
            co_return;
        }
        if (duration == 2000ms && realPollWaitMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(realPollWaitMs);
            auto pausing = qCoro(timer).waitForTimeout();
            co_await pausing;
        }
    }

    int sleepsOf(std::chrono::milliseconds duration) const {
        return int(std::count(sleeps.begin(), sleeps.end(), duration));
    }

    // The cloud's status answers, in order; the last one keeps answering (default: still pending).
    CannedResponse cloudAnswer(const RecordedRequest& request) {
        if (request.method == QLatin1String("GET") && request.path.endsWith(QLatin1String("/status"))) {
            for (auto it = statusByOrder.cbegin(); it != statusByOrder.cend(); ++it)
                if (request.path.contains(it.key()))
                    return it.value();
            if (statusAnswers.size() > 1) {
                CannedResponse next = statusAnswers.front();
                statusAnswers.pop_front();
                return next;
            }
            return statusAnswers.empty() ? cloudStatus("initialized") : statusAnswers.front();
        }
        if (request.method == QLatin1String("POST") && request.path.endsWith(QLatin1String("/cancel")))
            return CannedResponse{200, R"({"data":{}})"};
        return CannedResponse{404, {}};
    }
    static CannedResponse cloudStatus(const char* status) {
        return CannedResponse{200, QByteArray(R"({"data":{"status":")") + status +
                                       R"(","transactionId":"tx-1"}})"};
    }
    static CannedResponse cloudDown() { return CannedResponse{503, "{}"}; }

    // A bill with one cola and the checkout open on the given method.
    void openCheckoutWith(const QString& method, const QString& provider, const QString& paymentMethodId) {
        tap("prod-cola");
        QCoro::waitFor(controller->openCheckout());
        controller->setCheckoutPaymentMethod(method, paymentMethodId, provider, QStringLiteral("immediate"));
    }
    void openCardCheckout(const QString& provider) {
        openCheckoutWith(QStringLiteral("card"), provider, QStringLiteral("card"));
    }

    // Runs the task on the event loop until it ends; a task still running after 20 s fails the test.
    void drive(QCoro::Task<void> task) {
        bool done = false;
        auto driver = [&]() -> QCoro::Task<void> {
            auto running = asOutcome(std::move(task));
            const TaskOutcome<void> outcome = co_await running;
            if (!outcome)
                ADD_FAILURE() << "the operation threw: " << outcome.errorMessage().toStdString();
            done = true;
        };
        auto driving = driver();
        if (!FakeOpiTerminal::waitUntil([&] { return done; }, 20000))
            ADD_FAILURE() << "the operation did not end";
    }
    void pay() { drive(controller->startCheckoutPayment()); }

    std::vector<PaymentAttemptEntry> storedAttempts() {
        const QString orderId = activeOrder();
        return db.run(
            [orderId](AppDatabase& d) { return PaymentAttemptRepository(d).listByOrderId(orderId); });
    }
    PaymentAttemptEntry onlyAttempt() {
        const auto attempts = storedAttempts();
        EXPECT_EQ(attempts.size(), 1u);
        return attempts.empty() ? PaymentAttemptEntry{} : attempts.front();
    }
    bool phaseWasShown(ElectronicPaymentPhase phase) const {
        return std::any_of(shownPayments.begin(), shownPayments.end(),
                           [phase](const ShownPayment& shown) { return shown.phase == phase; });
    }
    QStringList statusTextsShown() const {
        QStringList texts;
        for (const ShownPayment& shown : shownPayments)
            if (shown.statusText && (texts.isEmpty() || texts.back() != *shown.statusText))
                texts.append(*shown.statusText);
        return texts;
    }
    std::optional<ElectronicPaymentPhase> phase() const { return state().electronicPaymentPhase(); }
    int cloudStatusRequests() const {
        return int(std::count_if(api.requests().begin(), api.requests().end(), [](const RecordedRequest& r) {
            return r.path.endsWith(QLatin1String("/status"));
        }));
    }

    FakeCustomerApi api;
    FakeEventStream stream;
    FakeOpiTerminal terminal;
    quint16 listenPort;
    std::deque<CannedResponse> statusAnswers;
    // Answers for one payment, by the cloud's order id of its attempt; before statusAnswers.
    QMap<QString, CannedResponse> statusByOrder;
    std::vector<std::chrono::milliseconds> sleeps;
    int realPollWaitMs = 0;
    // Called at the start of every 2 s wait of the poll with its number (1 for the first).
    std::function<void(int)> onPollWait;
    bool holdPollWaits = false;
    std::vector<std::shared_ptr<QPromise<void>>> heldWaits;
    std::vector<ShownPayment> shownPayments;
};

} // namespace venquil::pos_shell_controller_payment_fixture
