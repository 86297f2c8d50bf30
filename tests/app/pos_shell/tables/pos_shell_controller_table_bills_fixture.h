#pragma once

// The example-shop controller with tables opened through the real table commands, the controller's private
// table-bill and snapshot steps within reach, and the main register's hub reachable in process or on
// loopback. Shared by the table-bill and snapshot tests.

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_controller_fixture.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/tables/open_table_commands.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/hub_test_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace venquil {

// Reaches the controller's private steps of bills on a table and of the snapshots.
struct PosShellTableBillsTestAccess {
    static QCoro::Task<QHash<QString, qint64>> rekeningPerOrder(PosShellController& c, QStringList ids) {
        return c._rekeningPerOrder(std::move(ids));
    }
    static QCoro::Task<PosRekeningKeuze> kiesRekening(PosShellController& c, QStringList ids,
                                                      std::optional<qint64> rekening) {
        return c._kiesRekening(std::move(ids), rekening);
    }
    static QCoro::Task<QStringList> ordersVanActieveRekening(PosShellController& c) {
        return c._ordersVanActieveRekening();
    }
    static QCoro::Task<QStringList> normaliseerTafelbonnen(PosShellController& c, QString tableId,
                                                           QStringList ids) {
        return c._normaliseerTafelbonnen(std::move(tableId), std::move(ids));
    }
    static QCoro::Task<void> pushOrderSnapshot(PosShellController& c, QString orderId) {
        return c._pushOrderSnapshot(std::move(orderId));
    }
    static QCoro::Task<void> pushOrderSnapshotForHandOver(PosShellController& c, QString orderId,
                                                          QString toDeviceId) {
        return c._pushOrderSnapshotIntern(std::move(orderId), std::move(toDeviceId));
    }
    static QCoro::Task<void> removeOrderSnapshot(PosShellController& c, QString orderId) {
        return c._removeOrderSnapshot(std::move(orderId));
    }
    static QCoro::Task<void> maybePushTableSnapshot(PosShellController& c, QString orderId) {
        return c._maybePushTableSnapshot(std::move(orderId));
    }
    // Puts a stored order on the screen as the active order (as taking up a table bill does).
    static void showOrder(PosShellController& c, const QString& orderId) {
        c.update({.activeOrderId = orderId});
        QCoro::waitFor(c._refreshLinesAfterLineMutation(orderId));
    }
};

} // namespace venquil

namespace venquil::pos_shell_controller_table_bills_fixture {

class TableBillsController : public venquil::pos_shell_controller_fixture::ExampleShopController {
protected:
    using Access = PosShellTableBillsTestAccess;

    // The controller with the shared readers plus the hub readers `extra` sets.
    PosShellController& startedWith(const std::function<void(PosShellReaders&)>& extra) {
        PosShellReaders readers;
        readers.actorUserId = [this] { return actor; };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        if (extra)
            extra(readers);
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        QCoro::waitFor(controller->initialize());
        return *controller;
    }

    // Opens a free table of the example shop with its first bill; the new order's id.
    QString openTable(const QString& tableId) {
        return db.run([this, tableId](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            FiscalJournalService journal(d);
            OpenTableCommandExecutor executor(d, journal, nullptr, {}, {});
            const OpenTableCommand command{nextMetadata(),
                                           tableId,
                                           QStringLiteral("device-main"),
                                           QStringLiteral("user-manager"),
                                           {},
                                           QStringLiteral("Kassa 1"),
                                           QStringLiteral("Manager")};
            return unwrap(bus.handler.run(command, executor, {.runInTransaction = true}));
        });
    }

    // A further bill on an occupied table; the new order's id.
    QString addBill(const QString& tableId) {
        return db.run([this, tableId](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            AddOrderToTableCommandExecutor executor(d);
            const AddOrderToTableCommand command{nextMetadata(),
                                                 tableId,
                                                 QStringLiteral("device-main"),
                                                 QStringLiteral("user-manager"),
                                                 QStringLiteral("Kassa 1"),
                                                 QStringLiteral("Manager"),
                                                 true};
            return unwrap(bus.handler.run(command, executor, {.runInTransaction = true}));
        });
    }

    // Rings up a product of the example shop on the order; the line id.
    QString addLine(const QString& orderId, const QString& productId, double quantity = 1) {
        return db.run([this, orderId, productId, quantity](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            AddProductToOrderCommandExecutor executor(d);
            AddProductToOrderCommand command;
            command.metadata = nextMetadata();
            command.lineId = QStringLiteral("line-%1").arg(++_sequence);
            command.orderId = orderId;
            command.productId = productId;
            command.name = productId;
            command.quantity = quantity;
            return unwrap(bus.handler.run(command, executor, {.runInTransaction = true}));
        });
    }

    // Changes the stored order.
    void changeOrder(const QString& orderId, const std::function<void(OrderFoundationEntry&)>& change) {
        db.run([orderId, change](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            OrderFoundationEntry entry = *orders.findById(orderId);
            change(entry);
            orders.update(entry);
        });
    }

    void addPayment(const QString& orderId, qint64 amountCents, const QString& status,
                    std::optional<QString> reference = std::nullopt) {
        PaymentAttemptEntry attempt;
        attempt.id = QStringLiteral("pay-%1").arg(++_sequence);
        attempt.orderId = orderId;
        attempt.amountCents = amountCents;
        attempt.currency = QStringLiteral("EUR");
        attempt.method = QStringLiteral("card");
        attempt.provider = QStringLiteral("multisafepay");
        attempt.status = status;
        attempt.externalReference = std::move(reference);
        attempt.idempotencyKey = attempt.id;
        attempt.createdAt = attempt.updatedAt = venquil::testing::salesCommandTime();
        db.run([attempt](AppDatabase& d) { PaymentAttemptRepository(d).create(attempt); });
    }

    std::optional<OpenTableStateEntry> tableState(const QString& tableId) {
        return db.run(
            [tableId](AppDatabase& d) { return OpenTableStateRepository(d).findByTableId(tableId); });
    }

    // Runs the event loop until `done` holds (at most 5 s); whether it holds.
    static bool waitUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(5'000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // The hub of a test server as the main register's controller reaches it (the server keeps ownership).
    static HubStoreAccess inProcessHub(venquil::testing::HubTestServer& hub) {
        return HubStoreAccess{std::shared_ptr<HubDatabase>(&hub.hubDatabase(), [](HubDatabase*) {}),
                              std::shared_ptr<HubStateStore>(&hub.store(), [](HubStateStore*) {})};
    }

    // A client of the test server for this register, paired as "device-main".
    static std::shared_ptr<VenquilHubHttpClient> pairedClient(venquil::testing::HubTestServer& hub) {
        const venquil::testing::HubTestDevice device = hub.pairDevice(QStringLiteral("device-main"));
        VenquilHubHttpClientOptions options;
        options.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
        return std::make_shared<VenquilHubHttpClient>(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()),
                                                      device.id, hub.config().locationId,
                                                      hub.config().tenantId, options);
    }

private:
    CommandMetadata nextMetadata() {
        return venquil::testing::metadataFor(QStringLiteral("table-bills-%1").arg(++_sequence));
    }

    static QString unwrap(const CommandResult<QString>& result) {
        if (result.isFailure())
            throw std::runtime_error(result.error().message.toStdString());
        return result.value();
    }

    int _sequence = 0;
};

} // namespace venquil::pos_shell_controller_table_bills_fixture
