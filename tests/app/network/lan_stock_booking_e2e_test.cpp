// A main register and two extra registers of one location on 127.0.0.1, each over its own register
// database, selling the same counted product: every register books its own sale at once, the extra
// registers' counts reach the main register as deltas through their outboxes, each applied there once also
// when an outbox sends it again, and the main register's count comes back to both extra registers.

#include "app/network/lan_operations_e2e_fixture.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/sql/connection.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace lan_stock_booking_e2e_test {

using venquil::testing::kLanOpsExtraId;
using venquil::testing::kLanOpsLocation;
using venquil::testing::kLanOpsMainId;
using venquil::testing::kLanOpsTenant;
using venquil::testing::LanOpsRegister;
using venquil::testing::LanOpsSatellite;
using venquil::testing::lanWaitUntil;

// Follows one product from a count of 7 on the main register down to 1, across three registers
// with a database each. sellCoffee writes a paid order straight into a register's database and
// finalizes it through the command handler, which books the stock locally. On an extra register
// that also leaves an outbox event, which countedEvents reads and shipOutbox sends; appliedKeysOn
// shows which events the main register has taken in. The order matters: the main register runs
// before the others pair, the count reaches every copy before the sales, and local results are
// checked before the outboxes ship.
const QString kSecondExtraId = QStringLiteral("33333333-3333-4333-8333-333333333333");
const QString kKoffie = QStringLiteral("p-koffie");
const QString kSeller = QStringLiteral("u-anna");

// Status and remaining count in one text, such as "low/7", so a single comparison covers both.
QString stockOn(LanOpsRegister& reg) {
    return venquil::testing::lanOpsStockText(reg, kKoffie);
}

// Receipts numbered by the register itself.
class OwnNumbers final : public SatelliteWithHubSource, public HubReceiptSequenceSource {
public:
    // Answers false on the extra registers too. Together with the empty sequence below, a sale
    // gets its receipt number without asking the main register.
    bool isSatelliteWithHub() override { return false; }
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

// An open sale of `quantity` coffees paid by card, finalized through the bus with the stock booking of the
// register's composition root, as the sales screen runs it. The command's result.
CommandResult<QString> sellCoffee(LanOpsRegister& reg, const QString& orderId, double quantity,
                                  qint64 registerNumber) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return reg.db.run([&](AppDatabase& d) {
        DeviceReceiptSequenceRepository sequences(d);
        // A number that is already stored, for instance from joining, is kept; `registerNumber`
        // counts only for a register without one.
        if (!sequences.getDeviceNumber(kLanOpsLocation))
            sequences.configureDeviceNumber(registerNumber, kLanOpsLocation);
        PaymentMethodRepository methods(d);
        // Created only when absent, so that a further sale or a method that is already present
        // does not lead to a second row with this id.
        if (!methods.findById(QStringLiteral("pm-card"))) {
            PaymentMethodEntry card;
            card.id = QStringLiteral("pm-card");
            card.tenantId = kLanOpsTenant;
            card.name = QStringLiteral("Pin");
            card.behavior = QStringLiteral("electronic");
            card.isActive = true;
            card.version = 1;
            card.createdAt = card.updatedAt = now.addDays(-1);
            methods.create(card);
        }
        OrderFoundationEntry order;
        order.id = orderId;
        order.tenantId = kLanOpsTenant;
        order.locationId = kLanOpsLocation;
        order.orderType = QStringLiteral("direct_sale");
        order.salesChannel = QStringLiteral("pos");
        order.status = QStringLiteral("open");
        order.ownerUserId = order.createdByUserId = kSeller;
        order.version = 1;
        order.createdAt = order.updatedAt = now.addSecs(-60);
        OrderFoundationRepository(d).create(order);
        OrderLineEntry line;
        // The test finds the line again by this pattern: order "o-a" has line "o-a-1".
        line.id = orderId + QStringLiteral("-1");
        line.tenantId = kLanOpsTenant;
        line.locationId = kLanOpsLocation;
        line.orderId = orderId;
        line.productId = kKoffie;
        line.lineType = QStringLiteral("product");
        line.name = QStringLiteral("Koffie");
        line.quantity = quantity;
        line.unitPriceCents = 280;
        // The quantity is a double, so the product is rounded to whole cents: 2 coffees give 560.
        line.totalCents = qRound64(quantity * 280);
        line.version = 1;
        line.createdAt = line.updatedAt = now.addSecs(-50);
        OrderLineRepository(d).create(line);
        // The lock is held by the same device and user that the command names below as
        // lockDeviceId and lockUserId.
        OrderLockRepository(d).acquire(kLanOpsTenant, kLanOpsLocation, orderId, reg.deviceId, kSeller,
                                       now.addSecs(-40),
                                       QString::fromLatin1(OrderLockRepository::kActiveEdit));
        PaymentAttemptEntry attempt;
        attempt.id = orderId + QStringLiteral("-pay");
        attempt.orderId = orderId;
        // Taken from the line, so the payment covers the order exactly.
        attempt.amountCents = line.totalCents;
        attempt.currency = QStringLiteral("EUR");
        attempt.method = QStringLiteral("card");
        attempt.paymentMethodId = QStringLiteral("pm-card");
        attempt.provider = QStringLiteral("manual");
        attempt.status = QStringLiteral("completed");
        attempt.idempotencyKey = QStringLiteral("key-") + attempt.id;
        attempt.createdAt = attempt.updatedAt = now.addSecs(-30);
        PaymentAttemptRepository(d).create(attempt);

        FinalizeSaleCommand command;
        // The command id follows from the order id, so sales of different orders never share one,
        // and the run below requires idempotency.
        command.metadata =
            CommandMetadata{QStringLiteral("cmd-") + orderId, reg.deviceId, now, kSeller, false};
        command.saleId = QStringLiteral("sale-") + orderId;
        command.orderId = orderId;
        command.cashierUserId = kSeller;
        command.cashierDisplayName = QStringLiteral("Anna");
        command.lockDeviceId = reg.deviceId;
        command.lockUserId = kSeller;
        OwnNumbers numbers;
        // The executor works with this register's own journal and stock booking, so each sale
        // counts against its own copy. `numbers` is a local that has to live until the run has
        // returned.
        FinalizeSaleCommandExecutor executor(
            d, *reg.deps->fiscalJournal, *reg.deps->voorraadBoeking, reg.deps->printEvents,
            FinalizeSaleNumberSources{numbers, numbers}, {}, reg.db.folder());
        return reg.deps->commandHandler->run(
            command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
    });
}

// The idempotency keys and deltas of this register's counted stock events, oldest first.
std::vector<std::pair<QString, qint64>> countedEvents(LanOpsRegister& reg) {
    // Sync status is left out of the query, so an event still counts after it has shipped. The
    // test uses this at the end to show that no event was added.
    return reg.db.run([](AppDatabase& d) {
        sql::Statement st = d.connection().prepare(
            "SELECT idempotency_key, payload_json FROM sync_event_outbox "
            "WHERE event_type = 'stock.availability.counted' ORDER BY occurred_at, id");
        std::vector<std::pair<QString, qint64>> events;
        // A payload without a delta reads as 0, which then fails the comparison with -2.
        while (st.step())
            events.emplace_back(st.readText(0),
                                Json::parse(st.readText(1).toStdString()).value("delta", qint64(0)));
        return events;
    });
}

// One key for each event the main register has recorded as applied, sorted so that the list can be
// compared as a whole.
QStringList appliedKeysOn(LanOpsRegister& main) {
    return main.db.run([](AppDatabase& d) {
        sql::Statement st =
            d.connection().prepare("SELECT sleutel FROM hub_voorraad_ontvangen ORDER BY sleutel");
        QStringList keys;
        while (st.step())
            keys << st.readText(0);
        return keys;
    });
}

TEST(LanStockBooking, SalesOnThreeRegistersOfACountedProductNeverLoseOrDoubleAUnit) {
    LanOpsRegister main(kLanOpsMainId);
    // The main register is stocked before its LAN starts and before the others pair with it.
    venquil::testing::lanE2eStockMainRegister(main);
    main.startAsHub();
    LanOpsSatellite extraA(kLanOpsExtraId);
    LanOpsSatellite extraB(kSecondExtraId);
    ASSERT_TRUE(venquil::testing::lanOpsPairAndJoin(main, extraA));
    ASSERT_TRUE(venquil::testing::lanOpsPairAndJoin(main, extraB));

    // Counted at 7 on the main register; both extra registers take the count over.
    main.db.run([&main](AppDatabase&) {
        // Set on the main register alone; the other two can only get the 7 over the LAN.
        main.deps->voorraadNaarHoofdkassa->setStatus(kLanOpsTenant, kLanOpsLocation, kKoffie,
                                                     ProductAvailabilityStatus::low,
                                                     AvailabilityChange{.remainingCount = 7});
    });
    // Selling earlier would book against a copy that does not hold the 7 yet.
    ASSERT_TRUE(lanWaitUntil([&] {
        return stockOn(extraA.reg) == "low/7" && stockOn(extraB.reg) == "low/7";
    })) << stockOn(extraA.reg).toStdString()
        << " " << stockOn(extraB.reg).toStdString();

    // Each register sells 2: booked at once against its own copy.
    for (auto [reg, orderId, number] :
         {std::tuple{&main, QStringLiteral("o-main"), 1}, std::tuple{&extraA.reg, QStringLiteral("o-a"), 2},
          std::tuple{&extraB.reg, QStringLiteral("o-b"), 3}}) {
        SCOPED_TRACE(orderId.toStdString());
        const CommandResult<QString> sold = sellCoffee(*reg, orderId, 2, number);
        ASSERT_TRUE(sold.isSuccess()) << sold.error().message.toStdString();
        // The init-capture makes a copy, since a structured binding cannot be captured by name in
        // C++17. The line must record that its 2 units are booked.
        EXPECT_EQ(reg->db.run([orderId = orderId](AppDatabase& d) {
            return OrderLineRepository(d).findById(orderId + QStringLiteral("-1"))->stockBookedQty;
        }),
                  2);
    }
    // Each copy is at 7 - 2 = 5, because no register has heard of the others' sales yet.
    EXPECT_EQ(stockOn(main), "low/5");
    EXPECT_EQ(stockOn(extraA.reg), "low/5");
    EXPECT_EQ(stockOn(extraB.reg), "low/5");
    // Only the extra registers report their counts, each as one delta of -2.
    EXPECT_TRUE(countedEvents(main).empty());
    const auto eventsA = countedEvents(extraA.reg);
    const auto eventsB = countedEvents(extraB.reg);
    // Guards the indexing of both lists below.
    ASSERT_EQ(eventsA.size(), 1u);
    ASSERT_EQ(eventsB.size(), 1u);
    EXPECT_EQ(eventsA[0].second, -2);
    EXPECT_EQ(eventsB[0].second, -2);

    // The outboxes ship; extra register A's is sent a second time.
    extraA.reg.shipOutbox();
    // Setting the event back to pending makes the next shipment send the same row again, with the
    // idempotency key it had the first time.
    extraA.reg.db.run([](AppDatabase& d) {
        d.connection().exec("UPDATE sync_event_outbox SET sync_status = 'pending' "
                            "WHERE event_type = 'stock.availability.counted'");
    });
    extraA.reg.shipOutbox();
    extraB.reg.shipOutbox();
    // The one-element list checks two things: there is a single event, and it is synced again
    // after the second sending.
    EXPECT_EQ(extraA.reg.outboxStatuses(QStringLiteral("stock.availability.counted")),
              QStringList{SyncEventOutboxRepository::kSynced()});
    EXPECT_EQ(extraB.reg.outboxStatuses(QStringLiteral("stock.availability.counted")),
              QStringList{SyncEventOutboxRepository::kSynced()});
    // 7 - 2 for its own sale, - 2 for A and - 2 for B leaves 1. Applying A's repeated delta would
    // have taken off another 2.
    EXPECT_EQ(stockOn(main), "low/1");
    QStringList relayed{eventsA[0].first, eventsB[0].first};
    // Sorted to match appliedKeysOn. Equality means that both keys are recorded, each once, with
    // nothing beside them.
    relayed.sort();
    EXPECT_EQ(appliedKeysOn(main), relayed);

    // The main register's count comes back to both extra registers.
    EXPECT_TRUE(lanWaitUntil([&] {
        // The main register's count replaces the local 5 on both, so each copy now includes the
        // sales of the other registers.
        return stockOn(extraA.reg) == "low/1" && stockOn(extraB.reg) == "low/1";
    })) << stockOn(extraA.reg).toStdString()
        << " " << stockOn(extraB.reg).toStdString();
    // Taking the count over reports nothing back.
    EXPECT_EQ(countedEvents(extraA.reg).size(), 1u);
    EXPECT_EQ(countedEvents(extraB.reg).size(), 1u);
}

} // namespace lan_stock_booking_e2e_test
