/*
 * Lets a test finalize a sale step by step without a real clock, printer or main register. A test
 * starts the controller with startedWith, rings up an order, stores its payments with payCompleted
 * and then calls settleCheckout, which copies those stored payments into the checkout state; the
 * payments must therefore come first. Waits of the controller collect in the manual sleep until
 * the test releases them by index. Reports to the main register can be caught by a scripted
 * pusher, and results are read back from the database.
 */
#pragma once

// The example shop's controller set up to finalize sales: readers for the register's LAN role, a virtual
// sleep the test releases, completed payment attempts made with the payment commands, and the checkout
// state a settled checkout would show. Shared by the finalization and receipt report tests.

#include "app/pos_shell/pos_shell_controller_fixture.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/database/app_database.h"
#include "core/domain/print_entries.h"
#include "core/repositories/journals/hub_receipt_outbox_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/payments/payment_attempt_commands.h"
#include "support/fake_escpos_printer.h"

#include <QCoroFuture>
#include <QPromise>

#include <chrono>
#include <memory>
#include <vector>

namespace venquil {

// Gives the tests a way to the controller's internal steps. Those that are coroutines are run to
// their end before returning, so the caller can check their effects straight away.
struct PosShellFinalizeTestAccess {
    static void setState(PosShellController& c, const PosShellStateUpdate& changes) { c.update(changes); }
    static bool opensDrawer(PosShellController& c, QList<PosPaymentAttemptView> attempts) {
        return QCoro::waitFor(c._betaalwijzeOpentLade(std::move(attempts)));
    }
    static void rememberLastReceipt(PosShellController& c, const QString& saleId) {
        QCoro::waitFor(c._rememberLastReceiptForSale(saleId));
    }
    static void report(PosShellController& c, const QString& saleId, const PrintDocumentEntry& document) {
        QCoro::waitFor(c._meldBonAanBijHoofdkassa(saleId, document));
    }
    static bool heeftHoofdkassa(const PosShellController& c) { return c._heeftHoofdkassa(); }
};

} // namespace venquil

namespace venquil::pos_shell_controller_finalize_fixture {

namespace finalize_fixture_detail {
// The future is a parameter, so it lives in the coroutine's own frame. A lambda coroutine would
// keep it in the lambda object, which may be gone by the time the sleep ends.
inline QCoro::Task<void> awaitReleased(QFuture<void> released) {
    co_await released;
}
} // namespace finalize_fixture_detail

// A sleep that ends only when the test releases it; it records what was asked.
class ManualSleep {
public:
    // The returned function points back to this object, so the object must exist for as long as a
    // sleep can be asked for.
    PosShellSleep function() {
        return [this](std::chrono::milliseconds duration) {
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            // Keeping the promise here holds the sleep open: a started promise that is destroyed
            // unfinished cancels its future.
            _pending.push_back({duration, promise});
            return finalize_fixture_detail::awaitReleased(promise->future());
        };
    }
    // Released sleeps stay in the list, so an index keeps its meaning for the whole test and the
    // durations read as a history of what was asked. After one sleep has been released, a new one
    // is found at the next index, not at 0.
    std::vector<std::chrono::milliseconds> pendingDurations() const {
        std::vector<std::chrono::milliseconds> durations;
        for (const auto& entry : _pending)
            durations.push_back(entry.first);
        return durations;
    }
    // Ends the sleep at `index` and lets its continuation run.
    void release(std::size_t index) {
        // An index that was never asked for throws instead of passing unnoticed.
        _pending.at(index).second->finish();
        // The waiting coroutine resumes through the event loop and may queue further work, so one
        // pass may not be enough for it to get to its next wait.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private:
    std::vector<std::pair<std::chrono::milliseconds, std::shared_ptr<QPromise<void>>>> _pending;
};

// A main register link that answers every push as told and records the reports.
class ScriptedReceiptPusher final : public HubSaleReceiptPusher {
public:
    enum class Answer { accept, refuse, fail };
    QCoro::Task<bool> pushSaleReceipt(Json report) override {
        // Recorded before the answer is chosen, so refused and failed pushes are in the list too.
        pushed.push_back(report);
        // Thrown inside a coroutine, the exception reaches the caller when it awaits the task,
        // like a connection lost halfway. A refusal, by contrast, is an ordinary false.
        if (answer == Answer::fail)
            throw std::runtime_error("verbinding verbroken");
        co_return answer == Answer::accept;
    }
    // Read at each push, so a test can let one report fail and accept the next.
    Answer answer = Answer::accept;
    std::vector<Json> pushed;
};

class FinalizeShopController : public venquil::pos_shell_controller_fixture::ExampleShopController {
protected:
    // The device number is stored before a test can start the controller, so it is in place by the
    // time the first sale is finalized.
    FinalizeShopController() {
        db.run([](AppDatabase& d) {
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, venquil::testing::kSalesLocation);
        });
    }

    // The controller with the fixture's readers plus `extra` (fields left unset keep the fixture's).
    PosShellController& startedWith(PosShellReaders extra = {}) {
        // The four readers assigned below overwrite whatever `extra` holds for them; its other
        // fields are passed on as given.
        PosShellReaders readers = extra;
        // This reader and the one for the hub look up the fixture's member at each call, so a test
        // can change the user or the blocking after the start.
        readers.actorUserId = [this] { return actor; };
        readers.actorDisplayName = [] { return QStringLiteral("Manager"); };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        readers.hubBlocksSharedResources = [this] { return hubBlocks; };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        // Set before initialize, so waits begun during the start are caught by the manual sleep as
        // well.
        controller->setSleep(sleep.function());
        QCoro::waitFor(controller->initialize());
        return *controller;
    }

    // A completed attempt of the order, made through the payment commands.
    QString payCompleted(const QString& orderId, qint64 amountCents,
                         const QString& method = QStringLiteral("cash"),
                         const std::optional<QString>& paymentMethodId = QStringLiteral("cash")) {
        // The ids run pa-1, pa-2 and so on, and each step adds its own ending for the command's
        // metadata, such as pa-1-create, so the three commands don't share one.
        const QString attemptId = QStringLiteral("pa-%1").arg(++_attempts);
        db.run([&](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            const auto meta = [&](const char* step) {
                return venquil::testing::metadataFor(attemptId + QLatin1String(step));
            };
            // The steps follow a payment's normal course, created, in progress, completed, each in
            // its own transaction. Going through the commands leaves the same records as a real
            // payment, unlike an attempt written directly to the table.
            CreatePaymentAttemptCommand create{meta("-create"),
                                               attemptId,
                                               orderId,
                                               amountCents,
                                               QStringLiteral("EUR"),
                                               method,
                                               paymentMethodId,
                                               QStringLiteral("manual"),
                                               attemptId + QStringLiteral("-key")};
            CreatePaymentAttemptCommandExecutor creating(d);
            // A failed ASSERT leaves only this lambda: the later steps are skipped, but the id is
            // still returned to the test.
            ASSERT_TRUE(bus.handler.run(create, creating, {.runInTransaction = true}).isSuccess());
            MarkPaymentInProgressCommand progress{meta("-progress"), attemptId, std::nullopt};
            MarkPaymentInProgressCommandExecutor progressing(d);
            ASSERT_TRUE(bus.handler.run(progress, progressing, {.runInTransaction = true}).isSuccess());
            MarkPaymentCompletedCommand complete{meta("-complete"), attemptId, std::nullopt};
            MarkPaymentCompletedCommandExecutor completing(d);
            ASSERT_TRUE(bus.handler.run(complete, completing, {.runInTransaction = true}).isSuccess());
        });
        return attemptId;
    }

    // Uses the application's own conversion, so the views have the form the checkout state
    // expects.
    QList<PosPaymentAttemptView> attemptViews(const QString& orderId) {
        return db.run([orderId](AppDatabase& d) {
            QList<PosPaymentAttemptView> views;
            for (const PaymentAttemptEntry& attempt : PaymentAttemptRepository(d).listByOrderId(orderId))
                views.append(posPaymentAttemptViewFromEntry(attempt));
            return views;
        });
    }

    // The state a checkout shows once its attempts settle the bill.
    void settleCheckout(const QString& intent = QStringLiteral("immediate"), qint64 cashExcessCents = 0,
                        std::optional<QString> cashResolution = std::nullopt) {
        // Nothing is calculated here: open amount 0 and permission to finalize are simply set,
        // whatever was paid. The caller has to keep the figures consistent; for 1200 in cash on a
        // bill of 1000, it must pass the excess of 200 itself.
        PosShellStateUpdate changes;
        changes.isCheckoutOpen = true;
        changes.checkoutSettlementIntent = intent;
        changes.checkoutAttempts = attemptViews(activeOrder());
        changes.checkoutRemainingCents = 0;
        changes.checkoutCanFinalize = true;
        changes.checkoutCompletedCashExcessCents = cashExcessCents;
        changes.checkoutCashOverpaymentResolution = std::move(cashResolution);
        PosShellFinalizeTestAccess::setState(*controller, changes);
    }

    // Empty as long as the order has no sale, so it also serves to show that finalizing did not
    // happen.
    std::optional<SaleEntry> saleOfOrder(const QString& orderId) {
        return db.run([orderId](AppDatabase& d) { return SalesRepository(d).findByOrderId(orderId); });
    }

    std::vector<HubReceiptOutboxPendingEntry> outboxRows() {
        return db.run([](AppDatabase& d) { return HubReceiptOutboxRepository(d).listPending(); });
    }

    // The receipt printer of the location on the fake printer.
    void addReceiptPrinter() {
        // Host and port are copied into locals first, so the database function works on plain
        // values and doesn't touch the printer object.
        const QString host = printer.host();
        const qint64 port = printer.port();
        db.run([=](AppDatabase& d) {
            PrintTargetRepository(d).upsert({QStringLiteral("bon"), QStringLiteral("receipt"), host, port,
                                             std::nullopt, QDateTime::currentDateTimeUtc()});
        });
    }

    // Runs the event loop until `done` holds or the time is up.
    template <typename Done> bool waitUntil(Done done, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asks once more after the loop, so a condition met during the last pass still counts even
        // if the time ran out.
        return done();
    }

    ManualSleep sleep;
    venquil::testing::FakeEscPosPrinter printer;

private:
    int _attempts = 0;
};

} // namespace venquil::pos_shell_controller_finalize_fixture
