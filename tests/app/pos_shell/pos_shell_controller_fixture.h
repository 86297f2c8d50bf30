/*
 * Builds a temporary application database, runs the demo-data command in it and assembles the
 * controller's dependencies over it, so a test begins with a filled register. The controller does
 * not exist until started() makes it; product(), tap() and the state accessors dereference it and
 * need that call first. Stored rows are read through db.run, while controller coroutines are
 * driven to their end with QCoro::waitFor. On the way out, pending work is drained before the
 * members go.
 */
#pragma once

// A sales session controller over a register filled with the example shop, signed in as the manager, with
// the real dependency holder. Shared by the controller's test files.

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "services/printing/print_event_publisher.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "support/command_fixtures.h"
#include "support/fake_printer_spooler.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace venquil::pos_shell_controller_fixture {

class ExampleShopController : public ::testing::Test {
protected:
    // Seeds first, then builds the dependencies over the same database. No controller is made
    // here, so a derived fixture or a test can still change `deps` before it starts one.
    ExampleShopController() {
        db.run([](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            ProvisionDemoDataCommand command{venquil::testing::metadataFor(QStringLiteral("demo-seed")),
                                             venquil::testing::kSalesTenant,
                                             venquil::testing::kSalesLocation};
            ProvisionDemoDataCommandExecutor executor(d);
            const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            // The command reports failure as a result. An ASSERT here would only leave the lambda,
            // and the constructor would go on with a register that has no demo data.
            if (result.isFailure())
                throw std::runtime_error(result.error().message.toStdString());
        });
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = db.folder();
        options.printerSpooler = spooler;
        deps = createPosShellDependencies(db.database(), QStringLiteral("device-main"),
                                          QStringLiteral("Kassa 1"), venquil::testing::kSalesLocation,
                                          venquil::testing::kSalesTenant, publisher, options);
    }

    ~ExampleShopController() override {
        // The work the controller started without waiting (receipt reports, resets, reloads) ends while it
        // still exists: each pass lets the database worker finish its jobs and delivers their results.
        for (int pass = 0; pass < 5; ++pass) {
            db.run([](AppDatabase&) {});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // The controller refers to `*deps`, so it goes before them. The scheduler may still be
        // working on finalized sales; the event loop keeps running for it, for at most 10 seconds.
        controller.reset();
        QDeadlineTimer deadline(10'000);
        while (deps->saleFinalizedScheduler->isBusy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The readers capture `this`, so a test may change `actor` or `hubBlocks` after the start and
    // the next read gives the new value. Calling this again replaces the controller, and earlier
    // references to it are dead.
    PosShellController& started() {
        PosShellReaders readers;
        readers.actorUserId = [this] { return actor; };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        readers.hubBlocksSharedResources = [this] { return hubBlocks; };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        QCoro::waitFor(controller->initialize());
        return *controller;
    }

    // Searches the list the controller now shows, not the database. An unknown id marks the test
    // as failed but does not stop it: the caller goes on with an empty view.
    PosProductView product(const QString& id) const {
        for (const auto& p : controller->state().products())
            if (p.id == id)
                return p;
        ADD_FAILURE() << "no product " << id.toStdString();
        return {};
    }

    // Returns when the add has ended. The ASSERT leaves only tap(), so a test goes on after a
    // failed one.
    void tap(const QString& productId, int quantity = 1) {
        PosAddProductOptions options;
        options.quantity = quantity;
        QCoro::waitFor(controller->addProduct(product(productId), options));
        ASSERT_EQ(controller->state().errorMessage(), std::nullopt);
    }

    std::optional<OrderFoundationEntry> order(const QString& id) {
        return db.run([id](AppDatabase& d) { return OrderFoundationRepository(d).findById(id); });
    }

    // Stored lines of the order that are not deleted.
    std::vector<OrderLineEntry> storedLines(const QString& orderId) {
        return db.run([orderId](AppDatabase& d) { return OrderLineRepository(d).listByOrder(orderId); });
    }

    const PosShellState& state() const { return controller->state(); }
    // A missing value reads as a null QString, so tests compare with QString() and need not unwrap
    // an optional.
    QString activeOrder() const { return controller->state().activeOrderId().value_or(QString()); }
    QString feedback() const { return controller->state().feedbackMessage().value_or(QString()); }
    QString error() const { return controller->state().errorMessage().value_or(QString()); }

    // Members are destroyed in reverse order: the controller before `deps`, and `deps` before the
    // spooler, publisher and database they were built with. Keep this order.
    venquil::testing::TempAppDatabase db;
    PrintEventPublisher publisher;
    // The machine's spooler as the holder prints through it (no real one is asked).
    std::shared_ptr<venquil::testing::FakePrinterSpooler> spooler =
        std::make_shared<venquil::testing::FakePrinterSpooler>();
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<PosShellController> controller;
    std::optional<QString> actor = QStringLiteral("user-manager");
    bool hubBlocks = false;
};

} // namespace venquil::pos_shell_controller_fixture
