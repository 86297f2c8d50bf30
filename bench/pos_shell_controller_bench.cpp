// The sales session controller on a catalogue of 20 000 products: a product tap from the call to the
// published state on an order of 30 lines, beside the bare add-product command through the bus; and the
// session start beside the bare load of the catalogue it runs. And a burst of 60 hub events (the table claims
// and releases of 30 registers) reaching the session: from the first to the last applied, with the number of
// reloads of the tables and parked bills it made (reloads).

#include "app/pos_shell/catalogue/pos_shell_catalogue.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "platform/raw_printer_spooler.h"
#include "services/network/local_invalidation_hub.h"
#include "services/printing/print_event_publisher.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include "support/bench_application.h"
#include "support/bench_demo_data.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace venquil;

namespace pos_shell_controller_bench {

// Times the session controller beside the bare work below it, on one shared register that is built
// once on first use and kept across the benchmarks. The two add benchmarks each write a line in
// the timed part and take one away with the clock paused, so the order does not grow with the
// number of iterations. The initialize, hub and catalogue benchmarks use that same register and
// its database. Every pass waits for its task or job to finish, so queued work is not left out of
// its time.
constexpr int kCatalogue = 20000;
constexpr int kOrderLines = 30;

// Member order matters: the dependencies are built from the database and the publisher, and the
// controller from the dependencies. Members are destroyed in reverse, so each goes before what it
// was built on, and the folder goes last.
struct ControllerRegister {
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellController> controller;
    // A copy of the product view, tapped by one benchmark and read for its id and name by the
    // other.
    PosProductView cola;

    ControllerRegister() {
        bench::ensureBenchApplication();
        const QString path = folder.path();
        database = std::make_unique<AppDatabase>([path] { return path; });
        // Waits until the data is stored, as the controller's first load further down has to find
        // it.
        database
            ->run([](AppDatabase& d) {
                bench::provisionBenchDemoData(d, "bench-device");
                bench::addBulkArticles(d, kCatalogue);
            })
            .waitForFinished();
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = path;
        deps = createPosShellDependencies(*database, "bench-device", QStringLiteral("Kassa 1"), "loc-1",
                                          "tenant-1", publisher, options);
        // No real spooler is asked for its printers (it may browse the network).
        deps->windowsPrinters = std::make_shared<bench::NoBenchPrinters>();
        PosShellReaders readers;
        // The same user id as in the metadata of the bare command, so both paths act for one user.
        readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        // Has to finish before the loop below, which looks for the product in the published state.
        QCoro::waitFor(controller->initialize());
        for (const auto& product : controller->state().products())
            if (product.id == QLatin1String("prod-cola"))
                cola = product;
        for (int i = 0; i < kOrderLines; ++i)
            QCoro::waitFor(controller->addProduct(cola));
    }

    // Removes the newest line so every tap meets an order of 30 lines.
    void dropNewestLine() {
        // The order id is read while the lambda is made, on the calling thread, so the job itself
        // does not touch the controller's state. There must be an active order with at least one
        // line: the optional is dereferenced and back() needs an element. The wait keeps the
        // removal from running into the next timed tap.
        database
            ->run([orderId = *controller->state().activeOrderId()](AppDatabase& d) {
                OrderLineRepository lines(d);
                auto all = lines.listByOrder(orderId);
                OrderLineEntry newest = all.back();
                newest.deletedAt = QDateTime::currentDateTimeUtc();
                lines.softDelete(newest);
            })
            .waitForFinished();
    }
};

// The first benchmark to call this builds the register, before its own timed loop starts; later
// calls, also repeated runs of one benchmark, get the same instance.
ControllerRegister& controllerRegister() {
    static ControllerRegister& instance = bench::keptToTheEnd(new ControllerRegister());
    return instance;
}

void BM_ControllerAddProduct(benchmark::State& state) {
    ControllerRegister& r = controllerRegister();
    for (auto _ : state) {
        QCoro::waitFor(r.controller->addProduct(r.cola));
        state.PauseTiming();
        r.dropNewestLine();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ControllerAddProduct)->Unit(benchmark::kMillisecond);

void BM_BareAddProductCommand(benchmark::State& state) {
    ControllerRegister& r = controllerRegister();
    // Read once: the loop adds and removes lines but leaves the controller alone, so the id holds
    // for the whole run.
    const QString orderId = *r.controller->state().activeOrderId();
    for (auto _ : state) {
        // Building the command is part of the timed work. Each pass takes a new line id and new
        // metadata, so no pass repeats an earlier command.
        AddProductToOrderCommand command;
        command.metadata = CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(),
                                                  "bench-device", QStringLiteral("user-manager"));
        command.lineId = UuidIdSource::instance().newId();
        command.orderId = orderId;
        command.productId = r.cola.id;
        command.name = r.cola.name;
        command.priceKey = QStringLiteral("default");
        // The job gets its own copy of the command; the register is only referenced, which holds
        // because result() below blocks until the job is done.
        auto job = r.database->run([&r, command](AppDatabase& d) {
            AddProductToOrderCommandExecutor executor(d);
            return r.deps->commandHandler->run(command, executor, {.runInTransaction = true}).isSuccess();
        });
        benchmark::DoNotOptimize(job.result());
        state.PauseTiming();
        r.dropNewestLine();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareAddProductCommand)->Unit(benchmark::kMillisecond);

void BM_ControllerInitialize(benchmark::State& state) {
    ControllerRegister& r = controllerRegister();
    for (auto _ : state)
        QCoro::waitFor(r.controller->initialize(true));
    // Set once after the loop, to show how large a catalogue the timed runs published.
    state.counters["products"] = static_cast<double>(r.controller->state().products().size());
}
BENCHMARK(BM_ControllerInitialize)->Unit(benchmark::kMillisecond);

constexpr int kHubEventBurst = 60;

void BM_ControllerHubEventBurst(benchmark::State& state) {
    ControllerRegister& r = controllerRegister();
    int reloads = 0;
    // The lambda writes to a local variable, so the connection must be cut before this function
    // returns.
    const QMetaObject::Connection counting = QObject::connect(
        r.deps->invalidationHub.get(), &LocalInvalidationHub::published, [&reloads] { ++reloads; });
    for (auto _ : state) {
        // A QCoro task starts running when it is called, so all 60 events are under way before the
        // first is waited for. Waiting inside the first loop would handle them one by one and
        // leave nothing to combine.
        std::vector<QCoro::Task<void>> burst;
        for (int i = 0; i < kHubEventBurst; ++i)
            burst.push_back(r.controller->ingestExternalSurfaceInvalidation(
                {InvalidationTopic::tables, InvalidationTopic::parkedOrders}));
        for (QCoro::Task<void>& event : burst)
            QCoro::waitFor(std::move(event));
    }
    QObject::disconnect(counting);
    // kAvgIterations divides the total by the iterations: 20 publications over 10 iterations are
    // reported as 2.
    state.counters["reloads"] =
        benchmark::Counter(static_cast<double>(reloads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ControllerHubEventBurst)->Unit(benchmark::kMillisecond);

void BM_BareCatalogueLoad(benchmark::State& state) {
    ControllerRegister& r = controllerRegister();
    // The moment in the scope is taken once, so every iteration loads for the same time.
    PosCatalogueScope scope{"tenant-1",        "loc-1",
                            "default",         QDateTime::currentDateTimeUtc(),
                            SalesChannel::pos, VenquilPosProductScreenCategoryMode::omzetgroepen};
    for (auto _ : state) {
        // Only the count leaves the job, so the loaded list is also freed inside the timed part.
        auto job = r.database->run([scope](AppDatabase& d) { return loadPosShellProducts(d, scope).size(); });
        benchmark::DoNotOptimize(job.result());
    }
}
BENCHMARK(BM_BareCatalogueLoad)->Unit(benchmark::kMillisecond);

} // namespace pos_shell_controller_bench
