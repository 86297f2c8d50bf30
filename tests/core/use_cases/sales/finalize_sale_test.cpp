#include "core/use_cases/sales/finalize/finalize_sale_command.h"

#include "core/database/sql/connection.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/orders/create_order_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

using namespace venquil;

namespace finalize_sale_test {

using namespace venquil::testing;

namespace {

// The builders orderLine and attempt fill in this order id themselves, so a test that works on
// another order has to overwrite it.
const QString kOrder = QStringLiteral("o-1");
const QString kSale = QStringLiteral("sale-1");
const QString kDevice = QStringLiteral("device-1");
const QString kUser = QStringLiteral("user-1");
const QString kActiveEdit = QString::fromLatin1(OrderLockRepository::kActiveEdit);

// Answers that this register is no satellite with a hub, which leaves the numbering of receipts to
// the register's own sequence.
class FixedSatellite : public SatelliteWithHubSource {
public:
    bool isSatelliteWithHub() override { return false; }
};

// Has no sequence to offer, so the receipt number 1 expected further down cannot have come from a
// hub.
class SilentHub : public HubReceiptSequenceSource {
public:
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

// Keeps the document ids in the order of publishing. A journal copy gets the suffix " copy", so it
// can't pass for the original when a test looks up the id in print_documents.
class RecordingPublisher : public PrintRequestPublisher {
public:
    void emitPrintRequested(const QString& documentId, bool isJournalCopy) override {
        published.push_back(documentId + (isJournalCopy ? QStringLiteral(" copy") : QString()));
    }
    QStringList published;
};

// Records the orders booked at checkout and ignores the other two calls. The list lives in memory,
// so a rollback of the database does not take a recorded call back.
class RecordingStock : public VoorraadBoeking {
public:
    void bijAfrekenen(const QString& orderId) override { calls.push_back(orderId); }
    void stemAf(const QStringList&, bool) override {}
    void boekTerug(const QString&, const QHash<QString, qint64>&, const QString&) override {}
    QStringList calls;
};

// Stores one order-ticket document per call, or stores one and then fails (or ends the transaction).
class FakeOrderTickets : public OrderTicketService {
public:
    // storeThenFail leaves a stored document that the executor has to undo. endTransactionThenFail
    // goes further and ends the surrounding transaction, so that there is nothing left to return
    // to.
    enum class Mode { store, storeThenFail, endTransactionThenFail };
    explicit FakeOrderTickets(AppDatabase& database) : _database(database) {}
    QStringList createOrderTickets(const OrderTicketRequest& request) override {
        // Recorded before anything can throw, so a failing mode still shows that the service was
        // asked.
        requests.push_back(request);
        SequenceIdSource ids(QStringLiteral("ticket"));
        const QString id = enqueuePrintDocument(_database, ids,
                                                {QStringLiteral("order_ticket"), request.order.id,
                                                 QStringLiteral("{}"), request.metadata.createdAt});
        // Ends the transaction on the same connection behind the executor's back, and with it goes
        // what the sale had written up to then.
        if (mode == Mode::endTransactionThenFail)
            _database.connection().exec("ROLLBACK");
        if (mode != Mode::store)
            throw std::runtime_error("printer routing broken");
        return {id};
    }
    Mode mode = Mode::store;
    std::vector<OrderTicketRequest> requests;

private:
    AppDatabase& _database;
};

// An active method without special flags. Rounding to five cents and negative amounts are switched
// on by the caller on the returned entry, before it is stored.
PaymentMethodEntry paymentMethod(const QString& id, const QString& name, const QString& behavior) {
    PaymentMethodEntry e;
    e.id = id;
    e.tenantId = kSalesTenant;
    e.name = name;
    e.behavior = behavior;
    e.isActive = true;
    e.version = 1;
    e.createdAt = salesCommandTime().addDays(-30);
    e.updatedAt = e.createdAt;
    return e;
}

// The parameter second sets the creation order: lines start 600 seconds before the command and a
// higher value makes a later line. A negative quantity makes a return, so -2 at 250 cents totals
// -500.
OrderLineEntry orderLine(const QString& id, const QString& type, const QString& name, double quantity,
                         qint64 unitPriceCents, std::optional<QString> parent = std::nullopt,
                         int second = 0) {
    OrderLineEntry line;
    line.id = id;
    line.tenantId = kSalesTenant;
    line.locationId = kSalesLocation;
    line.orderId = kOrder;
    line.parentOrderLineId = std::move(parent);
    line.lineType = type;
    line.name = name;
    line.quantity = quantity;
    line.unitPriceCents = unitPriceCents;
    // An infinite quantity is a deliberate input of one refusal case; it gets total 0 because
    // infinity cannot be rounded to a 64-bit integer.
    line.totalCents = std::isfinite(quantity) ? qRound64(quantity * static_cast<double>(unitPriceCents)) : 0;
    line.version = 1;
    line.createdAt = salesCommandTime().addSecs(-600 + second);
    line.updatedAt = line.createdAt;
    return line;
}

// Completed by default, since the tests count on completed attempts to pay the order. The
// idempotency key follows from the id, key-a-1 for a-1, so attempts with different ids never share
// a key. Creation starts 300 seconds before the command, after the lines.
PaymentAttemptEntry attempt(const QString& id, const QString& method, const QString& methodId, qint64 cents,
                            const QString& status = QStringLiteral("completed"), int second = 0) {
    PaymentAttemptEntry e;
    e.id = id;
    e.orderId = kOrder;
    e.amountCents = cents;
    e.currency = QStringLiteral("EUR");
    e.method = method;
    e.paymentMethodId = methodId;
    e.provider = QStringLiteral("manual");
    e.status = status;
    e.idempotencyKey = QStringLiteral("key-") + id;
    e.createdAt = salesCommandTime().addSecs(-300 + second);
    e.updatedAt = e.createdAt;
    return e;
}

// Routing with printer "p1" for receipts and "p2" for order-number tickets (each optional).
void seedRouting(AppDatabase& d, bool receiptPrinter, bool orderNumberPrinter) {
    NetworkPrinterRoutingConfigV2 routing;
    NetworkPrinterSlotV1 p1;
    p1.id = QStringLiteral("p1");
    p1.label = QStringLiteral("Bon");
    p1.host = QStringLiteral("10.0.0.5");
    p1.port = 9100;
    // A copy of p1 with the same address and port; the id alone tells the two printers apart, and
    // the expected target ids are built on it.
    NetworkPrinterSlotV1 p2 = p1;
    p2.id = QStringLiteral("p2");
    // Both printers are listed whatever the flags say. A flag set to false therefore means that no
    // printer is assigned to the purpose, not that the printer is unknown.
    routing.printers = {p1, p2};
    if (receiptPrinter)
        routing.receiptPrinterId = QStringLiteral("p1");
    if (orderNumberPrinter)
        routing.orderNumberTicketPrinterId = QStringLiteral("p2");
    PrintRoutingSettingEntry settings;
    settings.id = QStringLiteral("default");
    settings.updatedAt = salesCommandTime().addDays(-1);
    settings.extendedRoutingJson = routing.encode();
    settings.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    settings.orderTicketHighlightStyle = QStringLiteral("geen");
    PrintRoutingSettingsRepository(d).upsert(settings);
}

// Register 3, cash and card methods, an open direct sale of user-1 locked by this device and user.
void seedBasics(AppDatabase& d) {
    // Without a device number there is nothing to number a receipt with; the 3 comes back as
    // deviceNumber on the sale.
    DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, kSalesLocation);
    PaymentMethodRepository methods(d);
    // Cash rounds to five cents. The cash amounts and the totals they pay in these tests are
    // multiples of five, so rounding adds no difference to the expected figures.
    PaymentMethodEntry cash = paymentMethod(QStringLiteral("pm-cash"), QStringLiteral("Contant"), "cash");
    cash.roundsToFiveCents = true;
    methods.create(cash);
    methods.create(paymentMethod(QStringLiteral("pm-card"), QStringLiteral("Pin"), "electronic"));
    // Differs from pm-card in allowing negative amounts. A refund of -500 is refused on pm-card
    // and accepted on this one.
    PaymentMethodEntry refundCard =
        paymentMethod(QStringLiteral("pm-card-neg"), QStringLiteral("Pin retour"), "electronic");
    refundCard.allowNegative = true;
    methods.create(refundCard);
    seedOrder(d, sampleOrder(kOrder, kUser, kUser));
    // Taken 15 minutes before the command by the same device and user that finalizeCommand names,
    // and it must still be active at the command time for the sale to pass the lock check.
    OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, kOrder, kDevice, kUser,
                                   salesCommandTime().addSecs(-900), kActiveEdit);
}

// A command that fits what seedBasics stores. Tip and cashback are allowed, but no choice is made
// for an overpayment, so a test that pays too much has to set the resolution itself.
FinalizeSaleCommand finalizeCommand(const QString& commandId = QStringLiteral("cmd-fin")) {
    FinalizeSaleCommand command;
    command.metadata = metadataFor(commandId, salesCommandTime());
    command.saleId = kSale;
    command.orderId = kOrder;
    command.cashierUserId = kUser;
    command.cashierDisplayName = QStringLiteral("Anna");
    command.lockDeviceId = kDevice;
    command.lockUserId = kUser;
    command.tipAllowed = true;
    command.cashbackAllowed = true;
    command.recordCashMovements = true;
    return command;
}

// A table name cannot be bound as a parameter and is pasted into the SQL, so pass fixed names from
// the test code here.
qint64 count(AppDatabase& d, const char* table) {
    return d.connection().queryScalar<qint64>(std::string("SELECT count(*) FROM ") + table).value_or(0);
}

// Gives a null Json when no row matches. Callers therefore check is_object() first, as a missing
// document would otherwise look like one that lacks a key.
Json jsonColumn(AppDatabase& d, const std::string& sql, const QString& arg) {
    const auto text = d.connection().queryScalar<QString>(sql, arg);
    return text ? Json::parse(text->toStdString()) : Json();
}

// Returns type and signed cents in the order of insertion, and checks on the way that each row
// names the sale and has a key starting with "cmd-fin:". It therefore suits sales made with the
// default command id and kSale, not those of a second command.
std::vector<std::pair<QString, qint64>> drawerMovements(AppDatabase& d) {
    sql::Statement st =
        d.connection().prepare("SELECT transaction_type, delta_cents, idempotency_key, coalesce(sale_id, '') "
                               "FROM cash_drawer_transactions ORDER BY rowid");
    std::vector<std::pair<QString, qint64>> rows;
    while (st.step()) {
        EXPECT_EQ(st.readText(3), kSale) << st.readText(0).toStdString();
        EXPECT_TRUE(st.readText(2).startsWith(QStringLiteral("cmd-fin:"))) << st.readText(2).toStdString();
        rows.emplace_back(st.readText(0), st.readInt64(1));
    }
    return rows;
}

// The tables a refused or rolled back sale must leave as they were. They are empty after seeding,
// except that one refusal case puts an earlier sale in the first one.
const char* const kSaleTables[] = {"sales",
                                   "sale_lines",
                                   "sale_payments",
                                   "print_documents",
                                   "print_journal",
                                   "fiscal_journal_entries",
                                   "sync_event_outbox",
                                   "cash_drawer_transactions"};

// One database per test with the executor's collaborators; runs commands through the bus.
class FinalizeSaleTest : public ::testing::Test {
protected:
    // The database is a member, so each TEST_F starts with its own copy of the basics and no test
    // sees the rows of another.
    void SetUp() override {
        db.run([](AppDatabase& d) { seedBasics(d); });
    }

    void seed(const std::function<void(AppDatabase&)>& step) { db.run(step); }
    void seedLines(const std::vector<OrderLineEntry>& lines) {
        db.run([&](AppDatabase& d) {
            for (const auto& line : lines)
                OrderLineRepository(d).create(line);
        });
    }
    void seedAttempts(const std::vector<PaymentAttemptEntry>& attempts) {
        db.run([&](AppDatabase& d) {
            for (const auto& a : attempts)
                PaymentAttemptRepository(d).create(a);
        });
    }

    // Builds the bus, the journal and the executor anew for each call. What carries over between
    // two calls in one test is the database, the id source, the publisher and the stock recorder,
    // and so a repeated command is recognised from stored data.
    CommandResult<QString> finalize(const FinalizeSaleCommand& command, bool withOrderTickets = true) {
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr, ids);
            FakeOrderTickets tickets(d);
            tickets.mode = ticketMode;
            FinalizeSaleCommandExecutor executor(
                d, fiscal, stock, publisher, {satellite, hub},
                {withOrderTickets ? &tickets : nullptr, {}, QStringLiteral("Kassa")}, db.folder(), ids);
            auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            // The ticket service dies with this lambda, so its requests are copied out, appended
            // to those of earlier calls.
            ticketRequests.insert(ticketRequests.end(), tickets.requests.begin(), tickets.requests.end());
            // No print event may be left waiting in the executor once the bus returns, whether the
            // sale succeeded or failed.
            EXPECT_FALSE(executor.takePendingPrintRequestedEvent());
            return result;
        });
    }

    std::optional<SaleEntry> sale() {
        return db.run([](AppDatabase& d) { return SalesRepository(d).findById(kSale); });
    }
    // Dereferences the result without a check, so the seeded order must still be findable.
    OrderFoundationEntry order() {
        return db.run([](AppDatabase& d) { return *OrderFoundationRepository(d).findById(kOrder); });
    }
    Json receiptPayload() {
        return db.run([](AppDatabase& d) {
            return jsonColumn(
                d, "SELECT payload_json FROM print_documents WHERE type = 'receipt' AND reference_id = ?",
                kSale);
        });
    }
    std::vector<StoredAuditEvent> audit() {
        return db.run([](AppDatabase& d) { return auditEventsOf(d); });
    }
    // Reduces the events to their types, for tests that care whether a type occurs and not about
    // its payload.
    static QStringList auditTypes(const std::vector<StoredAuditEvent>& events) {
        QStringList types;
        for (const auto& e : events)
            types.push_back(e.type);
        return types;
    }

    TempAppDatabase db;
    // One source for all commands of a test, so that rows written by a second command do not start
    // again at ids already in use.
    SequenceIdSource ids{QStringLiteral("id")};
    FixedSatellite satellite;
    SilentHub hub;
    RecordingPublisher publisher;
    RecordingStock stock;
    FakeOrderTickets::Mode ticketMode = FakeOrderTickets::Mode::store;
    std::vector<OrderTicketRequest> ticketRequests;
};

// The whole road: an order made and priced by the order commands, paid in cash with change, finalized in
// one transaction with every row the sale leaves behind.
TEST_F(FinalizeSaleTest, FinalizesAPricedOrderWithEveryRowOfTheSale) {
    // A second order beside the o-1 that SetUp has seeded. It gets its own lock and payment below,
    // because those of the basics belong to o-1.
    const QString road = QStringLiteral("o-road");
    seed([&](AppDatabase& d) {
        seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21")));
        seedProduct(d, sampleProduct(QStringLiteral("p-cola")));
        seedPrice(d, samplePrice(QStringLiteral("price-cola"), QStringLiteral("p-cola"),
                                 QStringLiteral("default"), 250, true));
        seedRouting(d, true, true);
        Bus bus(d);
        CreateOrderCommand create;
        // Creation, adding the product and finalizing lie 120, 60 and 0 seconds before the command
        // time, so each stored time can be traced to its step.
        create.metadata = metadataFor(QStringLiteral("c-create"), salesCommandTime().addSecs(-120));
        create.orderId = road;
        create.tenantId = kSalesTenant;
        create.locationId = kSalesLocation;
        create.orderType = QStringLiteral("direct_sale");
        create.salesChannel = QStringLiteral("pos");
        create.createdByUserId = kUser;
        create.ownerUserId = kUser;
        CreateOrderCommandExecutor creator(d, ids);
        ASSERT_TRUE(bus.handler.run(create, creator, {.runInTransaction = true}).isSuccess());
        AddProductToOrderCommand add;
        add.metadata = metadataFor(QStringLiteral("c-add"), salesCommandTime().addSecs(-60));
        add.lineId = QStringLiteral("line-cola");
        add.orderId = road;
        add.productId = QStringLiteral("p-cola");
        add.name = QStringLiteral("Cola");
        add.quantity = 3;
        AddProductToOrderCommandExecutor adder(d, ids);
        ASSERT_TRUE(bus.handler.run(add, adder, {.runInTransaction = true}).isSuccess());
        // A number and bill time the order already had stay on it.
        OrderFoundationRepository orders(d);
        // Reads the stored entry and changes two fields, so that what the two order commands wrote
        // is kept.
        auto stored = *orders.findById(road);
        stored.orderNumber = 42;
        stored.billPrintedAt = salesCommandTime().addSecs(-30);
        orders.update(stored);
        OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, road, kDevice, kUser,
                                       salesCommandTime().addSecs(-90), kActiveEdit);
        PaymentAttemptEntry cash = attempt(QStringLiteral("a-cash"), "cash", "pm-cash", 1000);
        // The builder assigned the payment to o-1; without this line the road order would have no
        // payment.
        cash.orderId = road;
        PaymentAttemptRepository(d).create(cash);
    });

    FinalizeSaleCommand command = finalizeCommand();
    command.orderId = road;
    command.buzzerNumber = QStringLiteral("7");
    // The customer gives 1000 for a total of 3 x 250 = 750. The excess of 250 needs this choice,
    // otherwise the command is refused with checkout.overpayment_intent_required.
    command.cashOverpaymentResolution = QStringLiteral("change");
    // A failed command gives an empty optional and stops the test here, before sale() is
    // dereferenced.
    ASSERT_EQ(finalize(command).valueOrNull(), std::optional<QString>(kSale));

    const SaleEntry s = *sale();
    EXPECT_EQ(s.orderId, road);
    EXPECT_EQ(s.status, "finalized");
    EXPECT_EQ(s.deviceNumber, 3);
    EXPECT_EQ(s.receiptNumber, 1);
    EXPECT_EQ(s.deviceSequence, 1);
    EXPECT_EQ(s.receiptSeries, std::nullopt);
    EXPECT_EQ(s.totalCents, 750);
    // Checks that both parts add up to the total. The exact split is pinned in the audit payload:
    // 620 + 130, which is 750 / 1.21 rounded to whole cents and the rest.
    EXPECT_EQ(s.subtotalCents + s.taxCents, 750);
    EXPECT_EQ(s.paidTotalCents, 1000);
    EXPECT_EQ(s.changeCents, 250);
    EXPECT_EQ(s.settlementType, "immediate");
    EXPECT_EQ(s.paymentStatus, "paid");
    EXPECT_EQ(s.currencyCode, "EUR");
    EXPECT_EQ(s.createdByUserId, kUser);
    EXPECT_EQ(s.createdAt, salesCommandTime());
    EXPECT_EQ(s.version, 1);

    db.run([&](AppDatabase& d) {
        SalesRepository sales(d);
        const auto lines = sales.listSaleLines(kSale);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].sourceOrderLineId, "line-cola");
        EXPECT_EQ(lines[0].quantity, 3.0);
        const auto payments = sales.listSalePayments(kSale);
        ASSERT_EQ(payments.size(), 1u);
        EXPECT_EQ(payments[0].paymentMethodId, "pm-cash");
        EXPECT_EQ(payments[0].amountCents, 1000);
        EXPECT_EQ(payments[0].paymentStatus, "recorded");
        // The payment attempt existed before the sale and is linked to it afterwards.
        EXPECT_EQ(PaymentAttemptRepository(d).findById("a-cash")->saleId, kSale);

        const auto movements = drawerMovements(d);
        // The drawer books the full 1000 as received and the change as a separate negative row.
        // Together they leave 750, the total of the sale.
        EXPECT_EQ(movements, (std::vector<std::pair<QString, qint64>>{{"sale_cash_in", 1000},
                                                                      {"change_cash_out", -250}}));

        // Receipt with its routed printer, order-number ticket and the fake's order ticket, all pending.
        sql::Statement docs =
            d.connection().prepare("SELECT d.type, d.reference_id, d.payload_json, j.status, j.attempts, "
                                   "j.hash FROM print_documents d "
                                   "JOIN print_journal j ON j.document_id = d.id ORDER BY d.rowid");
        // The query joins documents to their journal rows, so a document stored without a journal
        // row would be missing from this list.
        QStringList types;
        while (docs.step()) {
            types.push_back(docs.readText(0));
            EXPECT_EQ(docs.readText(3), "pending");
            EXPECT_EQ(docs.readInt64(4), 0);
            // The hash is worked out again from the stored text, so journal and document must
            // agree on the exact characters and not merely on equal JSON.
            EXPECT_EQ(docs.readText(5), printPayloadHash(docs.readText(2)));
            const Json payload = Json::parse(docs.readText(2).toStdString());
            if (docs.readText(0) == "receipt") {
                EXPECT_EQ(docs.readText(1), kSale);
                EXPECT_EQ(payload["targetId"], "vqnet__p1__rcpt");
                EXPECT_EQ(payload["orderNumber"], 42);
                EXPECT_EQ(payload["receiptNumber"], 1);
            } else if (docs.readText(0) == "order_number_ticket") {
                // Compared as text, which fixes the order of the keys as well. The target carries
                // printer p2, against p1 for the receipt.
                EXPECT_EQ(docs.readText(2), R"({"orderNumber":42,"targetId":"vqnet__p2__ord_num"})");
            }
        }
        EXPECT_EQ(types, (QStringList{"receipt", "order_number_ticket", "order_ticket"}));

        sql::Statement fiscal = d.connection().prepare(
            "SELECT entry_type, sale_id, sequence_no, device_id FROM fiscal_journal_entries");
        // One step that finds a row and a second one that doesn't, below, prove that the sale
        // wrote a single journal entry. The outbox is checked the same way.
        ASSERT_TRUE(fiscal.step());
        EXPECT_EQ(fiscal.readText(0), "sale_finalized");
        EXPECT_EQ(fiscal.readText(1), kSale);
        EXPECT_EQ(fiscal.readInt64(2), 1);
        EXPECT_EQ(fiscal.readText(3), kDevice);
        EXPECT_FALSE(fiscal.step());

        sql::Statement outbox = d.connection().prepare("SELECT event_type, event_version, idempotency_key, "
                                                       "sync_status, payload_json FROM sync_event_outbox");
        ASSERT_TRUE(outbox.step());
        EXPECT_EQ(outbox.readText(0), "sale.finalized");
        EXPECT_EQ(outbox.readInt64(1), 2);
        // The outbox uses the command id as its idempotency key, so the event can be traced to the
        // command that caused it.
        EXPECT_EQ(outbox.readText(2), "cmd-fin");
        EXPECT_EQ(outbox.readText(3), "pending");
        EXPECT_EQ(Json::parse(outbox.readText(4).toStdString())["saleId"], "sale-1");
        EXPECT_FALSE(outbox.step());

        EXPECT_FALSE(OrderLockRepository(d).findActiveByOrderId(road, kActiveEdit, salesCommandTime()));
        const OrderFoundationEntry finalized = *OrderFoundationRepository(d).findById(road);
        EXPECT_EQ(finalized.status, "finalized");
        EXPECT_EQ(finalized.orderNumber, 42);
        EXPECT_EQ(finalized.billPrintedAt, salesCommandTime().addSecs(-30));
        EXPECT_EQ(finalized.updatedAt, salesCommandTime());
    });

    const auto events = audit();
    ASSERT_FALSE(events.empty());
    // The order commands have left events too, so the event of the sale is taken from the end of
    // the list.
    const StoredAuditEvent& finalizedEvent = events.back();
    EXPECT_EQ(finalizedEvent.type, "sale.finalized");
    EXPECT_EQ(finalizedEvent.actorId, std::nullopt);
    // Compares the dumped text, so a change in the order of the keys fails this check just as a
    // changed value does.
    EXPECT_EQ(finalizedEvent.payload.dump(),
              R"({"entityType":"sale","entityId":"sale-1","orderId":"o-road","commandId":"cmd-fin",)"
              R"("sourceDeviceId":"device-1","receiptNumber":1,"deviceNumber":3,"deviceSequence":1,)"
              R"("snapshot":{"subtotalCents":620,"taxCents":130,"totalCents":750,"paidTotalCents":1000,)"
              R"("changeCents":250,"tipCents":0,"cashbackCents":0,"settlementDifferenceCents":0,)"
              R"("roundingCents":0,"paymentsCount":1,"settlementType":"immediate","paymentStatus":"paid",)"
              R"("invoicePending":false,"dueDate":null,"orderType":"direct_sale","salesChannel":"pos"}})");

    ASSERT_EQ(ticketRequests.size(), 1u);
    EXPECT_EQ(ticketRequests[0].trigger, "direct_sale");
    EXPECT_TRUE(ticketRequests[0].skipUntargetedLines);
    EXPECT_EQ(ticketRequests[0].orderNumber, "42");
    EXPECT_EQ(ticketRequests[0].pagerNumber, "7");
    EXPECT_EQ(ticketRequests[0].saleId, kSale);
    EXPECT_EQ(ticketRequests[0].operatorDisplayName, "Kassa");
    EXPECT_EQ(stock.calls, QStringList{road});

    // After the commit: the order ticket first, then the order-number ticket; never the receipt.
    ASSERT_EQ(publisher.published.size(), 2);
    db.run([&](AppDatabase& d) {
        // An id that is not in the table gives an empty text and not an error, so a wrong id shows
        // up as a failed comparison.
        const auto typeOf = [&](const QString& id) {
            return d.connection()
                .queryScalar<QString>("SELECT type FROM print_documents WHERE id = ?", id)
                .value_or("");
        };
        EXPECT_EQ(typeOf(publisher.published[0]), "order_ticket");
        EXPECT_EQ(typeOf(publisher.published[1]), "order_number_ticket");
    });

    // The same command again is refused by the bus; a new command finds the order no longer open.
    EXPECT_EQ(finalize(command).error().code, "runtime.command_already_executed");
    FinalizeSaleCommand again = finalizeCommand(QStringLiteral("cmd-again"));
    again.orderId = road;
    // With a new command id and a new sale id, neither can be the ground for refusing; what
    // remains is the status of the order.
    again.saleId = QStringLiteral("sale-2");
    EXPECT_EQ(finalize(again).error().message, "Deze bon is niet meer open en kan niet afgerond worden.");
}

// setup runs on a fresh database after seedBasics, and adjust changes the default command. The
// code and the full message are both compared, so a changed wording fails the case too.
struct RefusalCase {
    const char* name;
    std::function<void(AppDatabase&)> setup;
    std::function<void(FinalizeSaleCommand&)> adjust;
    const char* code;
    QString message;
};

// Totals 2 x 250 = 500 cents, which is why many payments below are 500. It must stay below kOrder,
// because orderLine reads that constant while this one is initialised.
const OrderLineEntry kCola = orderLine("l-cola", "product", "Cola", 2, 250);

// Reads, changes and writes the whole entry, so the fields that are not mentioned keep their
// values. The order has to exist.
void changeOrder(AppDatabase& d, const std::function<void(OrderFoundationEntry&)>& change) {
    OrderFoundationRepository orders(d);
    auto order = *orders.findById(kOrder);
    change(order);
    orders.update(order);
}

void addLines(AppDatabase& d, const std::vector<OrderLineEntry>& lines) {
    for (const auto& line : lines)
        OrderLineRepository(d).create(line);
}

// Stores the customer and also links it to the order, which must have been seeded already. The
// payment term of 14 days decides the due date of a sale on account.
void addCustomer(AppDatabase& d, bool allowAccountSales) {
    CustomerEntry customer;
    customer.id = QStringLiteral("cust-1");
    customer.tenantId = kSalesTenant;
    customer.name = QStringLiteral("Bakkerij Jansen");
    customer.allowAccountSales = allowAccountSales;
    customer.defaultPaymentTermDays = 14;
    customer.isActive = true;
    customer.version = 1;
    customer.createdAt = salesCommandTime().addDays(-10);
    customer.updatedAt = customer.createdAt;
    CustomerRepository(d).create(customer);
    changeOrder(d, [](OrderFoundationEntry& o) { o.customerId = QStringLiteral("cust-1"); });
}

// Every refusal of a check, with nothing of the sale written and the order still open and locked.
TEST_F(FinalizeSaleTest, RefusalsWriteNothingOfTheSale) {
    const auto withCola = [](AppDatabase& d) { addLines(d, {kCola}); };
    // Runs a before b, so the second step can change what the first one stored. Both are captured
    // by copy, as the parameters are gone when the case finally runs.
    const auto then = [](std::function<void(AppDatabase&)> a, std::function<void(AppDatabase&)> b) {
        return [a, b](AppDatabase& d) {
            a(d);
            b(d);
        };
    };
    // Captures by copy for the same reason: the returned step is called in the loop, long after
    // pay has returned.
    const auto pay = [](const char* method, const char* methodId, qint64 cents) {
        return [=](AppDatabase& d) {
            PaymentAttemptRepository(d).create(attempt("a-1", method, methodId, cents));
        };
    };
    const auto none = [](FinalizeSaleCommand&) {};
    // Many cases break one rule on an order of 500 cents without a payment and still expect the
    // message of their own rule. They thereby pin that this rule is checked before the payments:
    // an unknown settlement intent is reported as such, not as a total that is not covered.
    const std::vector<RefusalCase> cases = {
        {"no seller", withCola, [](FinalizeSaleCommand& c) { c.metadata.actorUserId.reset(); },
         "seller_required", "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"unknown order", withCola, [](FinalizeSaleCommand& c) { c.orderId = "o-missing"; },
         "validation.related_record_not_found", "Bon niet gevonden."},
        {"deleted order",
         then(withCola,
              [](AppDatabase& d) {
                  changeOrder(d,
                              [](OrderFoundationEntry& o) { o.deletedAt = salesCommandTime().addSecs(-5); });
              }),
         none, "validation.related_record_inactive", "Deze bon is verwijderd en kan niet afgerond worden."},
        {"parked order",
         then(withCola,
              [](AppDatabase& d) { changeOrder(d, [](OrderFoundationEntry& o) { o.status = "parked"; }); }),
         none, "validation.invalid_status_transition",
         "Deze bon is niet meer open en kan niet afgerond worden."},
        {"table order from checkout",
         then(withCola,
              [](AppDatabase& d) { changeOrder(d, [](OrderFoundationEntry& o) { o.orderType = "table"; }); }),
         none, "table.close_required", "Table orders must be finalized through CloseTableCommand."},
        {"locked by another device", withCola, [](FinalizeSaleCommand& c) { c.lockDeviceId = "device-2"; },
         "order.locked_by_other", "Order is locked by another session."},
        {"locked by another user", withCola, [](FinalizeSaleCommand& c) { c.lockUserId = "user-9"; },
         "order.locked_by_other", "Order is locked by another session."},
        {"owned by another user",
         then(withCola,
              [](AppDatabase& d) {
                  // The lock still belongs to user-1, so the lock check passes and the ownership
                  // of the order is what refuses.
                  changeOrder(d, [](OrderFoundationEntry& o) { o.ownerUserId = "user-2"; });
              }),
         none, "order.ownership.denied", "Geen rechten op deze bon."},
        {"empty order", [](AppDatabase&) {}, none, "validation.invalid_state",
         "De bon is leeg; voeg artikelen toe voordat je afrekent."},
        {"quantity zero",
         [](AppDatabase& d) {
             // A valid line comes first, so the check has to go on past it to find the line with
             // quantity 0.
             addLines(d, {kCola, orderLine("l-0", "product", "Fanta", 0, 250, {}, 1)});
         },
         none, "validation.invalid_quantity",
         "De bon bevat een regel met aantal 0. Pas de bon aan voor afronden."},
        {"infinite quantity before a zero one",
         [](AppDatabase& d) {
             // Both lines are wrong, each with its own message. The expected one belongs to the
             // infinite line, which was created a second earlier.
             addLines(d,
                      {orderLine("l-inf", "product", "Fanta", std::numeric_limits<double>::infinity(), 250),
                       orderLine("l-0", "product", "Cola", 0, 250, {}, 1)});
         },
         none, "validation.invalid_quantity", "Ongeldige hoeveelheid op de bon."},
        {"option without article link",
         [](AppDatabase& d) {
             addLines(d, {kCola, orderLine("l-opt", "modifier", "Ijs", 2, 0, {}, 1)});
         },
         none, "validation.invalid_state",
         "Een optie op de bon mist de koppeling met zijn artikel. Verwijder deze optie en voeg hem opnieuw "
         "toe."},
        {"option of a removed article",
         [](AppDatabase& d) {
             OrderLineEntry gone = orderLine("l-gone", "product", "Fanta", 2, 250);
             // The removed article is still in the table with deletedAt set. The option thus
             // points to an existing row that no longer counts as part of the order.
             gone.deletedAt = salesCommandTime().addSecs(-100);
             addLines(
                 d, {kCola, gone, orderLine("l-opt", "modifier", "Ijs", 2, 0, QStringLiteral("l-gone"), 1)});
         },
         none, "validation.invalid_state",
         "Een optie op de bon hoort bij een artikel dat niet meer op de bon staat. Verwijder deze optie."},
        {"option quantity 2 on article 3",
         [](AppDatabase& d) {
             addLines(d, {orderLine("l-art", "product", "Cola", 3, 250),
                          orderLine("l-opt", "modifier", "Ijs", 2, 0, QStringLiteral("l-art"), 1)});
         },
         none, "validation.invalid_state",
         "Optie \"Ijs\" bij \"Cola\" heeft een ander aantal (2) dan het artikel zelf (3). Verwijder deze "
         "optie op "
         "de bon en voeg hem opnieuw toe."},
        {"option quantity 1.25 on article 1",
         [](AppDatabase& d) {
             // Whole quantities are shown without decimals and others with three, so the message
             // reads 1.250 against 1.
             addLines(d, {orderLine("l-art", "product", "Kaas", 1, 250),
                          orderLine("l-opt", "modifier", "Extra", 1.25, 0, QStringLiteral("l-art"), 1)});
         },
         none, "validation.invalid_state",
         "Optie \"Extra\" bij \"Kaas\" heeft een ander aantal (1.250) dan het artikel zelf (1). Verwijder "
         "deze "
         "optie op de bon en voeg hem opnieuw toe."},
        {"unknown settlement intent", withCola, [](FinalizeSaleCommand& c) { c.settlementIntent = "later"; },
         "validation.invalid_settlement_intent", "Invalid settlement intent."},
        {"account with a payment", then(withCola, pay("cash", "pm-cash", 500)),
         [](FinalizeSaleCommand& c) { c.settlementIntent = "account"; }, "validation.invalid_state",
         "Op rekening verkopen kan geen betaling hebben bij het afronden."},
        {"account without customer", withCola, [](FinalizeSaleCommand& c) { c.settlementIntent = "account"; },
         "validation.required", "Op rekening verkopen moet een klant gekoppeld zijn aan de bon."},
        {"account customer missing",
         then(withCola,
              [](AppDatabase& d) {
                  // The order names a customer that was never stored, unlike the case before it,
                  // where no customer is linked at all.
                  changeOrder(d, [](OrderFoundationEntry& o) { o.customerId = "cust-x"; });
              }),
         [](FinalizeSaleCommand& c) { c.settlementIntent = "account"; },
         "validation.related_record_not_found",
         "De gekoppelde klant voor deze verkoop op rekening is niet gevonden."},
        {"account not allowed for customer", then(withCola, [](AppDatabase& d) { addCustomer(d, false); }),
         [](FinalizeSaleCommand& c) { c.settlementIntent = "account"; },
         "validation.account_sale_not_allowed", "Customer does not allow account sales."},
        {"refund by a card method without negative amounts",
         [](AppDatabase& d) {
             // The payment of -500 matches the total of -2 x 250, so the amount is right and the
             // method is the one thing that can refuse it.
             addLines(d, {orderLine("l-ret", "product", "Cola", -2, 250)});
             PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", -500));
         },
         none, "checkout.refund_method_not_allowed",
         "Retour met deze betaalwijze is niet toegestaan. Zet \"negatief pinnen\" aan bij de betaalwijze."},
        {"payments short of the total", then(withCola, pay("card", "pm-card", 300)), none,
         "validation.invalid_state", "Completed payment total must cover order total."},
        {"cash excess without a choice", then(withCola, pay("cash", "pm-cash", 1000)), none,
         "checkout.overpayment_intent_required", "Kies wisselgeld of fooi voor het contante verschil."},
        {"order already has a sale",
         then(withCola,
              [](AppDatabase& d) {
                  // The order is still open and a payment of 500 covers it, so the earlier sale on
                  // the same order is the sole ground for refusing.
                  SaleEntry earlier;
                  earlier.id = "sale-old";
                  earlier.tenantId = kSalesTenant;
                  earlier.locationId = kSalesLocation;
                  earlier.orderId = kOrder;
                  earlier.status = "finalized";
                  earlier.settlementType = "immediate";
                  earlier.paymentStatus = "paid";
                  earlier.currencyCode = "EUR";
                  earlier.createdAt = salesCommandTime().addSecs(-50);
                  earlier.version = 1;
                  SalesRepository(d).createSale(earlier);
                  PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", 500));
              }),
         none, "validation.invalid_state", "Deze bon is al afgerond."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database instead of the fixture's. The id source, the stock
        // recorder and the publisher are shared by all cases.
        TempAppDatabase fresh;
        fresh.run([&](AppDatabase& d) {
            seedBasics(d);
            c.setup(d);
        });
        // This is 1 in the case with an earlier sale and 0 in the others, so the check below asks
        // for no new sale and not for an empty table.
        const qint64 salesBefore = fresh.run([](AppDatabase& d) { return count(d, "sales"); });
        FinalizeSaleCommand command = finalizeCommand();
        c.adjust(command);
        const auto result = fresh.run([&](AppDatabase& d) {
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr, ids);
            FakeOrderTickets tickets(d);
            FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub}, {&tickets},
                                                 {}, ids);
            return bus.handler.run(command, executor, {.runInTransaction = true});
        });
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_TRUE(result.error().details.empty());
        fresh.run([&](AppDatabase& d) {
            for (const char* table : kSaleTables)
                EXPECT_EQ(count(d, table), table == std::string("sales") ? salesBefore : 0) << table;
            // Register 3 has its sequence row from the seeding. Its last number must still be 0,
            // as a refused sale may not use up a receipt number.
            EXPECT_EQ(count(d, "device_receipt_sequences"), 1);
            EXPECT_EQ(d.connection().queryScalar<qint64>(
                          "SELECT coalesce(last_sequence, 0) FROM device_receipt_sequences"),
                      0);
            // The deleted order is passed over here, whether findById still returns it or not.
            if (const auto o = OrderFoundationRepository(d).findById(kOrder); o && !o->deletedAt) {
                EXPECT_NE(o->status, "finalized");
            }
            // This looks at the seeded o-1, also in the case where the command names an order that
            // does not exist.
            EXPECT_TRUE(OrderLockRepository(d).findActiveByOrderId(kOrder, kActiveEdit, salesCommandTime()));
        });
    }
    // Checked once after the loop, because the publisher has gathered the calls of all cases.
    EXPECT_TRUE(publisher.published.isEmpty());
}

struct SettledSale {
    qint64 total = 0;
    qint64 paid = 0;
    qint64 change = 0;
    qint64 cashback = 0;
    int payments = 0;
    std::vector<std::pair<QString, qint64>> movements;
};

// Dereferences the sale, so call it after the command is known to have succeeded. drawerMovements
// also checks the sale and the key of each row on the way.
SettledSale settledSaleOf(AppDatabase& d) {
    SettledSale out;
    const SaleEntry s = *SalesRepository(d).findById(kSale);
    out.total = s.totalCents;
    out.paid = s.paidTotalCents;
    out.change = s.changeCents;
    out.cashback = s.cashbackCents;
    out.payments = static_cast<int>(SalesRepository(d).listSalePayments(kSale).size());
    out.movements = drawerMovements(d);
    return out;
}

// Amounts are in cents and carry their sign. payments counts the payments stored with the sale,
// which can be fewer than the attempts listed.
struct SettlementCase {
    const char* name;
    std::vector<OrderLineEntry> lines;
    std::vector<PaymentAttemptEntry> attempts;
    std::function<void(FinalizeSaleCommand&)> adjust;
    qint64 total, paid, change, cashback;
    int payments;
    std::vector<std::pair<QString, qint64>> movements;
};

// How payments settle and which drawer movements they leave.
TEST_F(FinalizeSaleTest, SettlesPaymentsIntoSaleAndDrawer) {
    const auto none = [](FinalizeSaleCommand&) {};
    // Payments of one method are booked as one movement: 400 and 600 by card give one row of 1000,
    // while the failed 999 counts nowhere. Cashback takes two rows: 1500 received by card for a
    // total of 1000 and -500 paid out in cash. A refund keeps its sign, so -500 stays a negative
    // amount under the same movement type as a receipt.
    const std::vector<SettlementCase> cases = {
        {"zero total without payments",
         {orderLine("l-free", "product", "Water", 1, 0)},
         {},
         none,
         0,
         0,
         0,
         0,
         0,
         {}},
        {"cash 5000 on 4250 with change",
         {orderLine("l-1", "product", "Menu", 1, 4250)},
         {attempt("a-1", "cash", "pm-cash", 5000)},
         [](FinalizeSaleCommand& c) { c.cashOverpaymentResolution = "change"; },
         4250,
         5000,
         750,
         0,
         1,
         {{"sale_cash_in", 5000}, {"change_cash_out", -750}}},
        {"two card payments of one method",
         {orderLine("l-1", "product", "Menu", 1, 1000)},
         {attempt("a-1", "card", "pm-card", 400), attempt("a-2", "card", "pm-card", 600, "completed", 1),
          attempt("a-3", "card", "pm-card", 999, "failed", 2)},
         none,
         1000,
         1000,
         0,
         0,
         2,
         {{"electronic_received_in", 1000}}},
        {"card cashback",
         {orderLine("l-1", "product", "Menu", 1, 1000)},
         {attempt("a-1", "card", "pm-card", 1500)},
         [](FinalizeSaleCommand& c) { c.electronicOverpaymentResolution = "cashback"; },
         1000,
         1500,
         0,
         500,
         1,
         {{"electronic_received_in", 1500}, {"cashback_cash_out", -500}}},
        {"cash refund leaves the drawer with its sign",
         {orderLine("l-ret", "product", "Cola", -2, 250)},
         {attempt("a-1", "cash", "pm-cash", -500)},
         none,
         -500,
         -500,
         0,
         0,
         1,
         {{"sale_cash_in", -500}}},
        {"refund on a card method that allows it",
         {orderLine("l-ret", "product", "Cola", -2, 250)},
         {attempt("a-1", "card", "pm-card-neg", -500)},
         none,
         -500,
         -500,
         0,
         0,
         1,
         // Refunded to the card: that method's electronic total goes down, the cash stays.
         {{"electronic_received_in", -500}}},
        {"the command's payments when no attempt completed",
         {orderLine("l-1", "product", "Menu", 1, 1200)},
         {attempt("a-1", "card", "pm-card", 1200, "failed")},
         [](FinalizeSaleCommand& c) {
             // The one attempt failed, so the payment given in the command settles the sale. It is
             // an online payment and leaves no row in the drawer.
             c.payments = {{"pm-online", 1200, "EUR", "online", QStringLiteral("mollie"), std::nullopt}};
         },
         1200,
         1200,
         0,
         0,
         1,
         {}},
        {"no movements without cash management",
         {orderLine("l-1", "product", "Menu", 1, 4250)},
         {attempt("a-1", "cash", "pm-cash", 5000)},
         [](FinalizeSaleCommand& c) {
             c.cashOverpaymentResolution = "change";
             // The same sale as the second case. The change of 750 is still worked out and stored
             // on the sale; just the drawer rows stay away.
             c.recordCashMovements = false;
         },
         4250,
         5000,
         750,
         0,
         1,
         {}},
    };
    for (const SettlementCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase fresh;
        fresh.run([&](AppDatabase& d) {
            seedBasics(d);
            addLines(d, c.lines);
            for (const auto& a : c.attempts)
                PaymentAttemptRepository(d).create(a);
        });
        FinalizeSaleCommand command = finalizeCommand();
        c.adjust(command);
        const auto result = fresh.run([&](AppDatabase& d) {
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr, ids);
            // The empty braces pass no order ticket service, so these sales run without that step.
            FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub}, {}, {}, ids);
            return bus.handler.run(command, executor, {.runInTransaction = true});
        });
        ASSERT_TRUE(result.isSuccess())
            << result.error().code.toStdString() << " " << result.error().message.toStdString();
        const SettledSale got = fresh.run([](AppDatabase& d) { return settledSaleOf(d); });
        EXPECT_EQ(got.total, c.total);
        EXPECT_EQ(got.paid, c.paid);
        EXPECT_EQ(got.change, c.change);
        EXPECT_EQ(got.cashback, c.cashback);
        EXPECT_EQ(got.payments, c.payments);
        EXPECT_EQ(got.movements, c.movements);
        fresh.run([&](AppDatabase& d) {
            // Every attempt of the order, whatever its status, now names the sale.
            for (const auto& a : c.attempts)
                EXPECT_EQ(PaymentAttemptRepository(d).findById(a.id)->saleId, kSale);
            const Json audit = auditEventsOf(d).back().payload;
            // The audit event counts the payments of the sale and not the attempts, so 2 where
            // three attempts were seeded.
            EXPECT_EQ(audit["snapshot"]["paymentsCount"], c.payments);
        });
    }
}

TEST_F(FinalizeSaleTest, InvoiceOrderBecomesASaleOnAccount) {
    seed([](AppDatabase& d) {
        addLines(d, {kCola});
        addCustomer(d, true);
        // The command carries no settlement intent; the order type alone turns this into a sale on
        // account. The customer above must allow account sales, otherwise it would be refused.
        changeOrder(d, [](OrderFoundationEntry& o) { o.orderType = "invoice"; });
    });
    ASSERT_TRUE(finalize(finalizeCommand()).isSuccess());
    const SaleEntry s = *sale();
    EXPECT_EQ(s.settlementType, "account");
    EXPECT_EQ(s.paymentStatus, "unpaid");
    EXPECT_TRUE(s.invoicePending);
    EXPECT_EQ(s.dueDate, salesCommandTime().addDays(14));
    EXPECT_EQ(s.paidTotalCents, 0);
    db.run([](AppDatabase& d) {
        EXPECT_EQ(count(d, "sale_payments"), 0);
        EXPECT_EQ(count(d, "cash_drawer_transactions"), 0);
        const Json snapshot = auditEventsOf(d).back().payload["snapshot"];
        EXPECT_EQ(snapshot["settlementType"], "account");
        // The due date is written in UTC with milliseconds. It is the command time, 15 December
        // 2025, plus the customer's term of 14 days.
        EXPECT_EQ(snapshot["dueDate"], "2025-12-29T09:22:07.000Z");
    });
}

TEST_F(FinalizeSaleTest, ReceiptWithoutRoutedPrinterHasNoTarget) {
    seed([](AppDatabase& d) {
        addLines(d, {kCola});
        PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", 500));
        seedRouting(d, false, false);
    });
    ASSERT_TRUE(finalize(finalizeCommand()).isSuccess());
    const Json receipt = receiptPayload();
    // Proves that a receipt was stored. Without this check the missing targetId below would also
    // hold when there was no receipt at all.
    ASSERT_TRUE(receipt.is_object());
    EXPECT_FALSE(receipt.contains("targetId"));
    EXPECT_EQ(receipt["saleId"], "sale-1");
    db.run([](AppDatabase& d) { EXPECT_EQ(count(d, "print_documents"), 2); }); // receipt + order ticket
    EXPECT_EQ(publisher.published.size(), 1);                                  // the order ticket only
}

TEST_F(FinalizeSaleTest, WithoutASavedReceiptConfigurationTheFirstStartNamesHeadTheReceipt) {
    seed([](AppDatabase& d) {
        addLines(d, {kCola});
        PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", 500));
        // The two cached names become the two brand lines at the head of the receipt, in this
        // order.
        LocalPosPresentationPrefsRepository(d).upsertCachedLocationInfo(
            kSalesLocation, QStringLiteral("Café De Hoek"), QStringLiteral("Centrum"));
    });
    ASSERT_TRUE(finalize(finalizeCommand()).isSuccess());
    EXPECT_EQ(receiptPayload()["header"]["brandLines"], Json::array({"Café De Hoek", "Centrum"}));
}

TEST_F(FinalizeSaleTest, BrokenRoutingStillStoresTheReceipt) {
    seed([](AppDatabase& d) {
        addLines(d, {kCola});
        PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", 500));
        // A stored category map that is no JSON text makes the settings unreadable.
        d.connection().execute(
            "INSERT INTO print_routing_settings (id, print_order_tickets_on_parked_orders, "
            "print_order_tickets_on_table_booking, revenue_group_target_mapping_json, "
            "updated_at) VALUES ('default', 0, 0, 'not json', 0)");
    });
    ASSERT_TRUE(finalize(finalizeCommand()).isSuccess());
    const Json receipt = receiptPayload();
    ASSERT_TRUE(receipt.is_object());
    EXPECT_FALSE(receipt.contains("targetId"));
    // Unreadable routing costs the receipt its target printer and nothing more: the step itself
    // does not count as failed and writes no failure event.
    EXPECT_FALSE(auditTypes(audit()).contains("receipt.print_enqueue_failed"));
}

TEST_F(FinalizeSaleTest, TableOrderThroughCloseTableGetsNoOrderTickets) {
    seed([](AppDatabase& d) {
        addLines(d, {kCola});
        changeOrder(d, [](OrderFoundationEntry& o) {
            o.orderType = "table";
            o.tableId = QStringLiteral("table-4");
            o.tableBillNumber = 2;
        });
        PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", 500));
    });
    FinalizeSaleCommand command = finalizeCommand();
    // Without this permission a table order is refused with table.close_required, as the refusal
    // cases show.
    command.allowTableOrder = true;
    command.tableName = QStringLiteral("4-2");
    ASSERT_TRUE(finalize(command).isSuccess());
    EXPECT_TRUE(ticketRequests.empty());
    EXPECT_TRUE(publisher.published.isEmpty());
    const OrderFoundationEntry o = order();
    EXPECT_EQ(o.status, "finalized");
    EXPECT_EQ(o.tableBillNumber, 2);
}

// The part of a table's bill split off to be paid: the lines the kitchen had already go nowhere again, the
// rest goes with the sale under the table's name; with nothing new no ticket is made.
class FinalizeSplitPartTest : public FinalizeSaleTest {
protected:
    // Two lines of 250, paid with 500 by card. The water has always been announced to the kitchen,
    // so wineSent decides whether there is anything new to send.
    void payPart(bool wineSent) {
        OrderLineEntry water = orderLine("l-water", "product", "Spa blauw", 1, 250);
        OrderLineEntry wine = orderLine("l-wijn", "product", "Merlot", 1, 250, {}, 1);
        water.kitchenAnnouncedAt = salesCommandTime().addSecs(-600);
        if (wineSent)
            wine.kitchenAnnouncedAt = salesCommandTime().addSecs(-600);
        seedLines({water, wine});
        seedAttempts({attempt("a-1", "card", "pm-card", 500)});
        FinalizeSaleCommand command = finalizeCommand();
        // The order stays a direct sale and merely carries the table's name. That separates it
        // from an order of type table, for which no tickets are made.
        command.tableName = QStringLiteral("6");
        ASSERT_TRUE(finalize(command).isSuccess());
    }
};

TEST_F(FinalizeSplitPartTest, AllSentBeforeMakesNoTicket) {
    payPart(true);
    EXPECT_TRUE(ticketRequests.empty());
    db.run([](AppDatabase& d) {
        // Counts order tickets alone, since the sale still stores other print documents.
        EXPECT_EQ(d.connection().queryScalar<qint64>(
                      "SELECT count(*) FROM print_documents WHERE type = 'order_ticket'"),
                  0);
    });
}

TEST_F(FinalizeSplitPartTest, OnlyTheLineNeverSentGoesUnderTheTablesName) {
    payPart(false);
    ASSERT_EQ(ticketRequests.size(), 1u);
    // The request names the line to print, so the ticket service can leave out the water although
    // it is on the same order.
    EXPECT_EQ(ticketRequests[0].alleenRegelIds, std::optional<QSet<QString>>(QSet<QString>{"l-wijn"}));
    EXPECT_EQ(ticketRequests[0].tableNumber, std::optional<QString>(QStringLiteral("6")));
}

TEST_F(FinalizeSaleTest, LockOfThisDeviceWithoutUserIsOwned) {
    seed([](AppDatabase& d) {
        addLines(d, {kCola});
        OrderLockRepository locks(d);
        // The seeded lock names user-1, so it is released first and replaced by one without a
        // user. The times run on from the lock at -900 seconds: released at -800, taken again at
        // -700.
        locks.releaseAllForOrder(kOrder, kActiveEdit, salesCommandTime().addSecs(-800));
        locks.acquire(kSalesTenant, kSalesLocation, kOrder, kDevice, std::nullopt,
                      salesCommandTime().addSecs(-700), kActiveEdit);
        PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", 500));
    });
    ASSERT_TRUE(finalize(finalizeCommand()).isSuccess());
    EXPECT_EQ(order().status, "finalized");
}

// An order of more lines than a screen reads at once is finalized on all of them.
TEST_F(FinalizeSaleTest, LargeOrderIsTotalledOnEveryLine) {
    std::vector<OrderLineEntry> lines;
    // The ids are padded to three digits, l-000 to l-249, and each line is one second younger than
    // the last, so sorting by id or by time gives the same order. The total is 250 x 100 = 25000.
    for (int i = 0; i < 250; ++i)
        lines.push_back(orderLine(QStringLiteral("l-%1").arg(i, 3, 10, QLatin1Char('0')), "product",
                                  "Bitterbal", 1, 100, {}, i));
    seedLines(lines);
    seedAttempts({attempt("a-1", "card", "pm-card", 25000)});
    ASSERT_TRUE(finalize(finalizeCommand()).isSuccess());
    EXPECT_EQ(sale()->totalCents, 25000);
    db.run([](AppDatabase& d) { EXPECT_EQ(count(d, "sale_lines"), 250); });
}

TEST_F(FinalizeSaleTest, ParentsAreWrittenBeforeTheirOptions) {
    // The option is older than its article, so it is read first.
    seedLines({orderLine("l-opt", "modifier", "Ijs", 1, 0, QStringLiteral("l-art"), 0),
               orderLine("l-art", "product", "Cola", 1, 250, {}, 1)});
    seedAttempts({attempt("a-1", "card", "pm-card", 250)});
    ASSERT_TRUE(finalize(finalizeCommand()).isSuccess());
    db.run([](AppDatabase& d) {
        const auto lines = SalesRepository(d).listSaleLines(kSale);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].sourceOrderLineId, "l-art");
        EXPECT_EQ(lines[1].sourceOrderLineId, "l-opt");
        // The link points to the new id of the sale line and not to the order line, so the article
        // has to be written before its option.
        EXPECT_EQ(lines[1].parentSaleLineId, lines[0].id);
    });
}

TEST_F(FinalizeSaleTest, FailingOrderTicketsRollBackOnlyTheirOwnStep) {
    seedLines({kCola});
    seedAttempts({attempt("a-1", "card", "pm-card", 500)});
    seed([](AppDatabase& d) { seedRouting(d, true, true); });
    // The ticket is stored before the error is thrown, so the check for zero order tickets proves
    // that the row was undone and not that it was never written.
    ticketMode = FakeOrderTickets::Mode::storeThenFail;
    ASSERT_TRUE(finalize(finalizeCommand()).isSuccess());
    db.run([](AppDatabase& d) {
        EXPECT_EQ(count(d, "sales"), 1);
        EXPECT_EQ(count(d, "sale_lines"), 1);
        EXPECT_EQ(count(d, "fiscal_journal_entries"), 1);
        EXPECT_EQ(count(d, "sync_event_outbox"), 1);
        EXPECT_EQ(d.connection().queryScalar<qint64>(
                      "SELECT count(*) FROM print_documents WHERE type = 'order_ticket'"),
                  0);
        // The receipt and the order-number ticket stay, each with its journal row.
        EXPECT_EQ(count(d, "print_documents"), 2);
        EXPECT_EQ(count(d, "print_journal"), 2);
    });
    const auto events = audit();
    const auto failed = std::find_if(events.begin(), events.end(), [](const StoredAuditEvent& e) {
        return e.type == "order_ticket.print_enqueue_failed";
    });
    ASSERT_NE(failed, events.end());
    // The failure event names the user as its actor, while the event of the sale itself has none.
    EXPECT_EQ(failed->actorId, kUser);
    EXPECT_EQ(failed->payload.dump(),
              R"({"entityType":"order","entityId":"o-1","saleId":"sale-1","commandId":"cmd-fin",)"
              R"("sourceDeviceId":"device-1","failureCode":"order_ticket_routing_or_print_non_blocking",)"
              R"("error":"printer routing broken"})");
    EXPECT_EQ(events.back().type, "sale.finalized");
    EXPECT_EQ(order().status, "finalized");
    ASSERT_EQ(publisher.published.size(), 1); // the order-number ticket only
}

struct SideStepFailure {
    const char* name;
    const char* trigger; // makes one write of the step fail
    // Null when the step leaves no failure event; failureCode is null in the same case.
    const char* auditType;
    const char* failureCode;
    const char* table;    // the step's table, empty afterwards
    qint64 documentsLeft; // print documents stored by the other steps
};

// A failing receipt, order-number ticket or outbox step undoes only its own rows and never fails the sale.
TEST(FinalizeSaleSideStepTest, FailingStepsLeaveTheSaleComplete) {
    // The second case fails on the journal row, after the receipt document has been inserted. Its
    // expected count of 1 document means that the step must undo its own earlier insert as well.
    // In the outbox case both the receipt and the order-number ticket remain, so 2.
    const std::vector<SideStepFailure> cases = {
        {"receipt", "BEFORE INSERT ON print_documents WHEN NEW.type = 'receipt'",
         "receipt.print_enqueue_failed", "print_not_configured_non_blocking", "", 1},
        {"receipt journal row",
         "BEFORE INSERT ON print_journal WHEN (SELECT type FROM print_documents WHERE id = "
         "NEW.document_id) = 'receipt'",
         "receipt.print_enqueue_failed", "print_not_configured_non_blocking", "", 1},
        {"order-number ticket", "BEFORE INSERT ON print_documents WHEN NEW.type = 'order_number_ticket'",
         nullptr, nullptr, "", 1},
        {"outbox", "BEFORE INSERT ON sync_event_outbox", "sync.sale_finalized_outbox_enqueue_failed",
         "sync.non_blocking_enqueue", "sync_event_outbox", 2},
    };
    for (const SideStepFailure& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        SequenceIdSource ids(QStringLiteral("id"));
        FixedSatellite satellite;
        SilentHub hub;
        RecordingPublisher publisher;
        RecordingStock stock;
        db.run([&](AppDatabase& d) {
            seedBasics(d);
            seedRouting(d, true, true);
            addLines(d, {kCola});
            PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", 500));
            // Created after the seeding, so that the seeded rows are not hit. RAISE(ABORT) undoes
            // just the failing statement and leaves the transaction open, so earlier writes of the
            // same step have to be undone by the code under test.
            d.connection().exec(std::string("CREATE TRIGGER fail_step ") + c.trigger +
                                " BEGIN SELECT RAISE(ABORT, 'no paper'); END");
        });
        const auto result = db.run([&](AppDatabase& d) {
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr, ids);
            FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub}, {}, {}, ids);
            return bus.handler.run(finalizeCommand(), executor, {.runInTransaction = true});
        });
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        db.run([&](AppDatabase& d) {
            EXPECT_EQ(count(d, "sales"), 1);
            EXPECT_EQ(count(d, "fiscal_journal_entries"), 1);
            EXPECT_EQ(count(d, "print_documents"), c.documentsLeft);
            // The same number as the documents: no document may lose its journal row and no
            // journal row may outlive its document.
            EXPECT_EQ(count(d, "print_journal"), c.documentsLeft);
            // An empty name skips this check. The receipt and the order-number ticket share
            // print_documents, so for those steps documentsLeft tells whether their own row is
            // gone.
            if (*c.table) {
                EXPECT_EQ(count(d, c.table), 0);
            }
            EXPECT_EQ(OrderFoundationRepository(d).findById(kOrder)->status, "finalized");
            const auto events = auditEventsOf(d);
            const auto failed = std::find_if(events.begin(), events.end(), [&](const StoredAuditEvent& e) {
                // The test for null comes first, so that an event type is never compared with a
                // null pointer.
                return c.auditType && e.type == c.auditType;
            });
            // Leaves the lambda before failed is used, as it equals end() when the case expects no
            // failure event.
            if (!c.auditType) {
                EXPECT_EQ(events.back().type, "sale.finalized");
                return;
            }
            ASSERT_NE(failed, events.end());
            EXPECT_EQ(failed->payload["entityType"], "sale");
            EXPECT_EQ(failed->payload["entityId"], "sale-1");
            EXPECT_EQ(failed->payload["orderId"], "o-1");
            EXPECT_EQ(failed->payload["failureCode"], c.failureCode);
            // Looks for the trigger's text inside the error, since the database layer may put
            // words of its own around it.
            EXPECT_NE(failed->payload["error"].get<std::string>().find("no paper"), std::string::npos);
        });
    }
}

// The sale books its counted line inside its own transaction; when writing the line's booked quantity fails,
// the counter change goes with it and the sale is finalized all the same.
TEST(FinalizeSaleStockTest, ACountedLineIsBookedAndABookingFaultNeverFailsTheSale) {
    struct Case {
        const char* name;
        bool fault;
        std::optional<qint64> remaining;
        qint64 booked;
    };
    // The count starts at 5 and the sale takes 2. When booking works, 3 remain and the line has 2
    // booked; when it fails, 5 remain and 0 are booked, so the two figures always agree.
    for (const Case& c : {Case{"booked", false, 3, 2}, Case{"booking fails", true, 5, 0}}) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        SequenceIdSource ids(QStringLiteral("id"));
        FixedClock clock(salesCommandTime());
        FixedSatellite satellite;
        SilentHub hub;
        RecordingPublisher publisher;
        db.run([&](AppDatabase& d) {
            seedBasics(d);
            OrderLineEntry cola = kCola;
            // kCola has no product, and without one there is no count to lower. The change is made
            // on a copy because other tests use the same constant.
            cola.productId = QStringLiteral("p-cola");
            addLines(d, {cola});
            PaymentAttemptRepository(d).create(attempt("a-1", "card", "pm-card", 500));
            ProductAvailabilityRepository(d, ids, clock)
                .setStatus(kSalesTenant, kSalesLocation, QStringLiteral("p-cola"),
                           ProductAvailabilityStatus::low, AvailabilityChange{.remainingCount = 5});
            // The trigger stops the update of the order line and does not touch the counter's
            // table. A count of 5 afterwards shows that the counter did not keep a change whose
            // line update failed.
            if (c.fault)
                d.connection().exec(
                    "CREATE TRIGGER fail_booking BEFORE UPDATE OF stock_booked_qty ON order_lines "
                    "BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
        });
        const auto result = db.run([&](AppDatabase& d) {
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr, ids);
            ProductAvailabilityRepository availability(d, ids, clock);
            // The real stock booking instead of the recorder, working on the same database object
            // as the executor.
            OrderVoorraadBoeking stock(d, availability);
            FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub}, {}, {}, ids);
            return bus.handler.run(finalizeCommand(), executor, {.runInTransaction = true});
        });
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        db.run([&](AppDatabase& d) {
            EXPECT_EQ(count(d, "sales"), 1);
            EXPECT_EQ(OrderFoundationRepository(d).findById(kOrder)->status, "finalized");
            EXPECT_EQ(OrderLineRepository(d).findById("l-cola")->stockBookedQty, c.booked);
            const auto entry = ProductAvailabilityRepository(d, ids, clock)
                                   .findByProduct(kSalesTenant, kSalesLocation, QStringLiteral("p-cola"));
            ASSERT_TRUE(entry.has_value());
            EXPECT_EQ(entry->status, ProductAvailabilityStatus::low);
            EXPECT_EQ(entry->remainingCount, c.remaining);
        });
    }
}

TEST_F(FinalizeSaleTest, LostTransactionFailsTheSaleInsteadOfWritingOutsideIt) {
    seedLines({kCola});
    seedAttempts({attempt("a-1", "card", "pm-card", 500)});
    // With the transaction gone, each further write would be committed on its own. The sale must
    // therefore fail as a whole, unlike with storeThenFail, where it goes through.
    ticketMode = FakeOrderTickets::Mode::endTransactionThenFail;
    const auto result = finalize(finalizeCommand());
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().code, "runtime.unhandled_exception");
    db.run([](AppDatabase& d) {
        for (const char* table : kSaleTables)
            EXPECT_EQ(count(d, table), 0) << table;
    });
    // The rollback took the change of status with it, so the order is open and can be finalized
    // again.
    EXPECT_EQ(order().status, "open");
    EXPECT_TRUE(publisher.published.isEmpty());
}

TEST_F(FinalizeSaleTest, StoreErrorAbortsAndLeavesNothing) {
    seedLines({kCola});
    seedAttempts({attempt("a-1", "card", "pm-card", 500)});
    seed([](AppDatabase& d) {
        SalesRepository(d).listSaleLines(QStringLiteral("warm-up")); // the store's indexes exist first
        // Payments belong to the core of the sale, so a failed insert here undoes the sale instead
        // of being noted in an audit event and passed over.
        d.connection().exec("CREATE TRIGGER fail_payments BEFORE INSERT ON sale_payments "
                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    });
    const auto result = finalize(finalizeCommand());
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().code, "runtime.unhandled_exception");
    db.run([](AppDatabase& d) {
        for (const char* table : kSaleTables)
            EXPECT_EQ(count(d, table), 0) << table;
        EXPECT_EQ(PaymentAttemptRepository(d).findById("a-1")->saleId, std::nullopt);
        EXPECT_TRUE(OrderLockRepository(d).findActiveByOrderId(kOrder, kActiveEdit, salesCommandTime()));
        // The number handed out for this sale is taken back as well, so the failed sale leaves no
        // gap in the receipts.
        EXPECT_EQ(d.connection().queryScalar<qint64>(
                      "SELECT coalesce(last_sequence, 0) FROM device_receipt_sequences"),
                  0);
    });
    EXPECT_EQ(order().status, "open");
    // The recorder is not part of the transaction, so a call made before the failure stays in its
    // list. The test accepts a booking before or after the payments, but not one for another
    // order.
    EXPECT_TRUE(stock.calls.isEmpty() || stock.calls == QStringList{kOrder});
}

TEST(FinalizeSaleHelpersTest, FormatsQuantitiesAndOrdersParents) {
    // The edges of the formatting: 2.0000000001 counts as whole, 0.0005 rounds up to 0.001, and
    // -1e-12 becomes 0 without a minus sign. 1e20 does not fit in a 64-bit integer, so whole
    // numbers can't be printed by way of one.
    const std::vector<std::pair<double, const char*>> quantities = {{2, "2"},
                                                                    {1.25, "1.250"},
                                                                    {1.5, "1.500"},
                                                                    {-3, "-3"},
                                                                    {2.0000000001, "2"},
                                                                    {0.0005, "0.001"},
                                                                    {-1e-12, "0"},
                                                                    {1e20, "100000000000000000000"}};
    for (const auto& [quantity, text] : quantities)
        EXPECT_EQ(formatFinalizeQuantity(quantity), text) << quantity;

    // A child before its parent, a parent that is not among the lines, and a cycle.
    const std::vector<OrderLineEntry> lines = {
        orderLine("c", "modifier", "C", 1, 0, QStringLiteral("p")), orderLine("p", "product", "P", 1, 0),
        orderLine("o", "modifier", "O", 1, 0, QStringLiteral("missing")),
        orderLine("x", "modifier", "X", 1, 0, QStringLiteral("y")),
        orderLine("y", "modifier", "Y", 1, 0, QStringLiteral("x"))};
    QStringList ids;
    for (const auto& line : orderLinesParentsBeforeChildren(lines))
        ids.push_back(line.id);
    // p moves ahead of its child c, and o keeps its place although its parent is missing. x and y
    // name each other as parent; the cycle must end with both listed once, y first because x comes
    // first in the input and asks for its parent.
    EXPECT_EQ(ids, (QStringList{"p", "c", "o", "y", "x"}));
}

} // namespace

} // namespace finalize_sale_test
