// Finalizing a paid 10-line cash sale through the sales session controller (pre-checks, the finalize
// command, the chain after the commit with the automatic receipt print to a loopback receipt printer)
// beside the bare finalize command through the bus on the same kind of order.

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/receipts/pos_shell_number_sources.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/payments/payment_attempt_commands.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "platform/raw_printer_spooler.h"
#include "services/printing/print_event_publisher.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "support/bench_application.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace venquil {

// The controller's checkout state, set as a settled checkout would leave it.
struct PosShellFinalizeTestAccess {
    // Goes through the controller's own update, so the changes take the controller's path instead
    // of being written into its state from outside.
    static void setState(PosShellController& c, const PosShellStateUpdate& changes) { c.update(changes); }
};

} // namespace venquil

using namespace venquil;

namespace finalize_checkout_bench {

// The number of addProduct calls behind one order; each call adds the same product.
constexpr int kLines = 10;

// A receipt printer on loopback that takes every job and drops its bytes.
class DrainingPrinter {
public:
    // The sockets are served by the event loop of the thread that builds the printer, so jobs are
    // drained only while that thread runs events: inside QCoro::waitFor or processEvents, not
    // during a blocking waitForFinished or result.
    DrainingPrinter() {
        // Port 0 lets the system choose a free port; port() gives the chosen one, so it means
        // something only after this call.
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                // Reading at once keeps the receive buffer from filling up, which would stall the
                // sender. With the socket as context the connection ends together with it.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
                // Deleted later because the socket is still emitting this signal. Without it each
                // job's socket would stay until the server, its parent, goes.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }

private:
    QTcpServer _server;
};

// Turns a future into the task that setSleep must return. The future is taken by value, so the
// coroutine keeps its own copy while it is suspended.
QCoro::Task<void> awaitBenchRelease(QFuture<void> released) {
    co_await released;
}

// The member order matters: members are destroyed in reverse, so the controller goes before the
// dependencies it was built on, and these before the publisher and the database they were given.
struct FinalizeRegister {
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;
    PrintEventPublisher publisher;
    DrainingPrinter printer;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellController> controller;
    // One unfinished promise for each sleep the controller asked for; endSale finishes and drops
    // them.
    std::vector<std::shared_ptr<QPromise<void>>> sleeps;
    PosProductView cola;
    // Counts over both benchmarks, which share one register, so an attempt id never returns.
    int attempts = 0;

    FinalizeRegister() {
        bench::ensureBenchApplication();
        const QString path = folder.path();
        database = std::make_unique<AppDatabase>([path] { return path; });
        // Read here, so the job on the database worker gets a plain number and does not touch the
        // server of this thread.
        const quint16 port = printer.port();
        database
            ->run([port](AppDatabase& d) {
                RuntimeTransactionRepository transactions(d);
                CommandIdempotencyRepository idempotency(d);
                // The demo data needs a bus of its own, because the one in the dependencies does
                // not exist yet.
                RuntimeCommandHandler bus(transactions, idempotency);
                ProvisionDemoDataCommand seed{
                    CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), "bench-device"),
                    "tenant-1", "loc-1"};
                ProvisionDemoDataCommandExecutor executor(d);
                bus.run(seed, executor, {.runInTransaction = true});
                PrintTargetRepository(d).upsert({QStringLiteral("bon"), QStringLiteral("receipt"),
                                                 QStringLiteral("127.0.0.1"), port, std::nullopt,
                                                 QDateTime::currentDateTimeUtc()});
            })
            .waitForFinished();
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = path;
        deps = createPosShellDependencies(*database, "bench-device", QStringLiteral("Kassa 1"), "loc-1",
                                          "tenant-1", publisher, options);
        // Replaced before the controller is built on these dependencies, so no real spooler is
        // asked for its printers.
        deps->windowsPrinters = std::make_shared<bench::NoBenchPrinters>();
        PosShellReaders readers;
        // The same user as in the payment commands and in the bare finalize command, so both paths
        // act as one cashier.
        readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
        readers.autoReceiptPrint = [] { return true; };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        // The 5-second result view waits until the paused part of an iteration ends it.
        controller->setSleep([this](std::chrono::milliseconds) {
            // Shared between the list and this call: the copy in the list lets endSale finish the
            // sleep long after this function has returned.
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            sleeps.push_back(promise);
            return awaitBenchRelease(promise->future());
        });
        // Must come before the search below, which reads the products from the controller's state.
        QCoro::waitFor(controller->initialize());
        for (const auto& product : controller->state().products())
            if (product.id == QLatin1String("prod-cola"))
                cola = product;
    }

    // A new direct sale of 10 lines, paid in cash by one completed attempt; its order id and total.
    std::pair<QString, qint64> paidOrder() {
        for (int i = 0; i < kLines; ++i)
            QCoro::waitFor(controller->addProduct(cola));
        // Read after the lines are added, since the dereference needs an active order. The total
        // is also complete only then, and the one cash attempt must cover all of it.
        const QString orderId = *controller->state().activeOrderId();
        const qint64 total = controller->state().totalCents();
        // Incremented first, so the first order gets bench-attempt-1 and the third
        // bench-attempt-3.
        const QString attemptId = QStringLiteral("bench-attempt-%1").arg(++attempts);
        // The worker uses members of this object, which is sound because this thread waits until
        // the job has finished.
        database
            ->run([this, orderId, total, attemptId](AppDatabase& d) {
                // A function and not a value, so each of the three commands gets metadata of its
                // own.
                const auto meta = [] {
                    return CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(),
                                                  "bench-device", QStringLiteral("user-manager"));
                };
                // The attempt passes through created, in progress and completed, each step a
                // command in its own transaction, so the order of the three runs matters.
                CreatePaymentAttemptCommandExecutor creating(d);
                deps->commandHandler->run(
                    CreatePaymentAttemptCommand{meta(), attemptId, orderId, total, QStringLiteral("EUR"),
                                                QStringLiteral("cash"), QStringLiteral("cash"),
                                                QStringLiteral("manual"), attemptId},
                    creating, {.runInTransaction = true});
                MarkPaymentInProgressCommandExecutor progressing(d);
                deps->commandHandler->run(MarkPaymentInProgressCommand{meta(), attemptId, std::nullopt},
                                          progressing, {.runInTransaction = true});
                MarkPaymentCompletedCommandExecutor completing(d);
                deps->commandHandler->run(MarkPaymentCompletedCommand{meta(), attemptId, std::nullopt},
                                          completing, {.runInTransaction = true});
            })
            .waitForFinished();
        return {orderId, total};
    }

    // The payment was stored by commands outside the controller, so its checkout state is filled
    // in here. Call it after paidOrder, as it reads that order's attempts back from the database.
    void settleCheckout(const QString& orderId) {
        QList<PosPaymentAttemptView> views =
            database
                ->run([orderId](AppDatabase& d) {
                    QList<PosPaymentAttemptView> list;
                    for (const auto& a : PaymentAttemptRepository(d).listByOrderId(orderId))
                        list.append(posPaymentAttemptViewFromEntry(a));
                    return list;
                })
                .result();
        PosShellStateUpdate changes;
        changes.isCheckoutOpen = true;
        changes.checkoutSettlementIntent = QStringLiteral("immediate");
        changes.checkoutAttempts = views;
        // Nothing remains to be paid because the single attempt was made for the order's full
        // total.
        changes.checkoutRemainingCents = 0;
        changes.checkoutCanFinalize = true;
        PosShellFinalizeTestAccess::setState(*controller, changes);
    }

    // Ends the result view and lets the pending work (receipt print, report) settle.
    void endSale() {
        // The view is ended first, then the sleeps are released. Qt reports a finished future
        // through the event loop, so the waiting coroutines go on in the rounds below, not inside
        // the loop over the promises.
        QCoro::waitFor(controller->finishCheckoutResult());
        for (const auto& promise : sleeps)
            promise->finish();
        sleeps.clear();
        // At most 20 rounds of 5 ms, about 100 ms; a round returns sooner when no events are
        // pending.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

FinalizeRegister& finalizeRegister() {
    // Built on the first call, which both benchmarks make before their loop, so the set-up is not
    // timed. The later benchmark works on a file that already holds the earlier one's sales.
    static FinalizeRegister& instance = bench::keptToTheEnd(new FinalizeRegister());
    return instance;
}

void BM_ControllerFinalizeCheckout(benchmark::State& state) {
    FinalizeRegister& r = finalizeRegister();
    for (auto _ : state) {
        state.PauseTiming();
        const auto [orderId, total] = r.paidOrder();
        r.settleCheckout(orderId);
        state.ResumeTiming();
        // Runs the event loop until the controller's task ends, so events handled meanwhile on
        // this thread count in the time. Work still pending afterwards falls to endSale, off the
        // clock.
        QCoro::waitFor(r.controller->finalizeCheckout());
        state.PauseTiming();
        // Checked before endSale, which ends the very view that shows the success.
        if (!r.controller->state().checkoutResultVisible())
            state.SkipWithError("the sale was not finalized");
        r.endSale();
        state.ResumeTiming();
    }
}
// Each iteration prepares a new paid order while the clock is paused, so the count is fixed.
BENCHMARK(BM_ControllerFinalizeCheckout)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_BareFinalizeSaleCommand(benchmark::State& state) {
    FinalizeRegister& r = finalizeRegister();
    for (auto _ : state) {
        state.PauseTiming();
        const auto [orderId, total] = r.paidOrder();
        // Made anew for each order, off the clock. The job holds a shared copy, because the
        // executor gets only references and raw pointers to it.
        auto sources = std::make_shared<PosShellNumberSources>(PosShellNumberSources::Config{}, *r.database);
        FinalizeSaleCommand command;
        command.metadata = CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(),
                                                  "bench-device", QStringLiteral("user-manager"));
        command.saleId = UuidIdSource::instance().newId();
        command.orderId = orderId;
        command.cashierUserId = QStringLiteral("user-manager");
        command.settlementIntent = QStringLiteral("immediate");
        // The lock fields name the device and user under which the controller made the order.
        command.lockDeviceId = QStringLiteral("bench-device");
        command.lockUserId = QStringLiteral("user-manager");
        command.tipAllowed = true;
        const OrderTicketPrintPolicy policy = r.deps->defaultOrderTicketPrintPolicy;
        state.ResumeTiming();
        // The command is copied into the job after the clock resumes, so that copy and the trip to
        // the worker are part of the time. The register can be captured by reference because it
        // outlives the job.
        auto job = r.database->run([&r, command, sources, policy](AppDatabase& d) {
            FinalizeSaleCommandExecutor executor(
                d, *r.deps->fiscalJournal, *r.deps->voorraadBoeking, r.deps->printEvents,
                FinalizeSaleNumberSources{*sources, *sources, sources.get(), sources.get()},
                FinalizeSaleOrderTicketSettings{r.deps->orderTicketService.get(), policy, std::nullopt});
            return r.deps->commandHandler
                ->run(command, executor, {.runInTransaction = true, .requireIdempotency = true})
                .isSuccess();
        });
        // Blocks without running the event loop, unlike the wait in the controller's benchmark, so
        // events for this thread stay queued until endSale.
        const bool finalized = job.result();
        state.PauseTiming();
        if (!finalized)
            state.SkipWithError("the bare finalization failed");
        r.endSale();
        state.ResumeTiming();
    }
}
// The same fixed count as above: one run of both benchmarks makes 80 paid orders, and the last
// attempt is bench-attempt-80.
BENCHMARK(BM_BareFinalizeSaleCommand)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace finalize_checkout_bench
