// A finalized sale on real printers' stand-ins: the sale is rung up and finalized through the real
// commands, its receipt and order tickets go through the print requests, the orchestrator, the real
// renderers and the TCP and serial adapters, and what reaches the fake printers must be the exact bytes of
// the golden files in tests/golden/. Run with VENQUIL_UPDATE_GOLDEN=1 to rewrite those files after an
// intended change of the printed output, and review the new bytes (hexdump -C) before keeping them.

#include "core/database/sql/connection.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/product_print_routing_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/printing/order_ticket_documents.h"
#include "core/use_cases/printing/order_ticket_renderer.h"
#include "core/use_cases/printing/printer_setup_command.h"
#include "core/use_cases/printing/receipt_renderers.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/orders/create_order_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "services/printing/serial_print_adapter.h"
#include "support/command_fixtures.h"
#include "support/fake_escpos_printer.h"
#include "support/pty_pair.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace venquil;

namespace print_end_to_end_test {

using namespace venquil::testing;

namespace {

// The ids are fixed so that each run builds the same sale, which the comparison with stored bytes
// relies on.
const QString kOrder = QStringLiteral("order-e2e");
const QString kSale = QStringLiteral("5c1e7a93-8d42-4f0b-9a6e-2b7d4c8e1f05");
// Device and user appear twice: ringUpSale() takes the order lock in their names, and finalize()
// names the same pair as the lock's holder. Change them in one place only through these constants.
const QString kDevice = QStringLiteral("device-1");
const QString kUser = QStringLiteral("user-1");

// Functions, not constants: the target ids are made from another file's constants.
QString receiptTarget() {
    return NetworkPrinterMaterializer::receiptTargetId("p1");
}
// Receipts and order tickets have separate target ids even for the same printer, hence
// orderTargetId() here and receiptTargetId() for p1 above.
QString kitchenTarget() {
    return NetworkPrinterMaterializer::orderTargetId("p2");
}
QString barTarget() {
    return NetworkPrinterMaterializer::orderTargetId("p3");
}

// The golden files, by what they hold.
const QString kReceiptGolden = QStringLiteral("finalized_sale_receipt.bin");
const QString kKitchenGolden = QStringLiteral("finalized_sale_kitchen_ticket.bin");
const QString kBarGolden = QStringLiteral("finalized_sale_bar_ticket.bin");

// Only the exact value "1" switches to updating; unset, "0" or "true" all leave the files alone.
bool updatingGolden() {
    return qEnvironmentVariable("VENQUIL_UPDATE_GOLDEN") == QLatin1String("1");
}

// Equal to the golden file, or (when updating) written to it. A difference names the first differing
// offset and leaves the actual bytes in the temp folder for a hexdump.
::testing::AssertionResult matchesGolden(const QByteArray& bytes, const QString& name) {
    // VENQUIL_TEST_GOLDEN_DIR is a string literal set by the build, joined to the slash at compile
    // time.
    const QString path = QStringLiteral(VENQUIL_TEST_GOLDEN_DIR "/") + name;
    // When updating, nothing is compared, so a passing run then says nothing about the bytes. A
    // name checked more than once, such as the receipt, is overwritten each time and keeps the
    // bytes of the last check.
    if (updatingGolden()) {
        QFile file(path);
        // Opening with WriteOnly empties the file first, and a short write counts as a failure, so
        // a truncated golden file is not reported as success.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure()
               << "no golden file " << path.toStdString() << " (VENQUIL_UPDATE_GOLDEN=1 writes it)";
    const QByteArray expected = file.readAll();
    if (bytes == expected)
        return ::testing::AssertionSuccess();
    // The walk stops at the end of the shorter array. If the actual bytes are the first 100 of 120
    // expected ones, the offset is 100, and the report shows expected bytes against nothing.
    qsizetype at = 0;
    while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at])
        ++at;
    const QString actualPath = QDir::temp().filePath(QStringLiteral("venquil-golden-actual-") + name);
    QFile actual(actualPath);
    // Failure to write this copy is passed over, since the mismatch itself is still reported
    // below.
    if (actual.open(QIODevice::WriteOnly))
        actual.write(bytes);
    // Up to 16 bytes from the offset are shown in hex for each side. The temporary arrays behind
    // data() live until the whole expression ends, so the pointers stay valid while they are
    // streamed.
    return ::testing::AssertionFailure()
           << name.toStdString() << ": " << bytes.size() << " bytes instead of " << expected.size()
           << ", first difference at offset " << at << " (expected " << expected.mid(at, 16).toHex(' ').data()
           << ", got " << bytes.mid(at, 16).toHex(' ').data() << "); actual bytes in "
           << actualPath.toStdString();
}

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

// An attempt that is already completed, so finalizing finds the money in place and needs no
// payment step. The idempotency key is made from the id, which keeps the keys of two attempts
// apart.
PaymentAttemptEntry completedAttempt(const QString& id, const QString& method, const QString& methodId,
                                     qint64 cents, int second) {
    PaymentAttemptEntry e;
    e.id = id;
    e.orderId = kOrder;
    e.amountCents = cents;
    e.currency = QStringLiteral("EUR");
    e.method = method;
    e.paymentMethodId = methodId;
    e.provider = QStringLiteral("manual");
    e.status = QStringLiteral("completed");
    e.idempotencyKey = QStringLiteral("key-") + id;
    // The second shifts attempts within the last minute before the sale: 0 gives 60 s before it
    // and 1 gives 59 s, so the card payment precedes the cash.
    e.createdAt = salesCommandTime().addSecs(-60 + second);
    e.updatedAt = e.createdAt;
    return e;
}

// A null print category marks an item that is sold only as an option. Such an item gets no print
// routing, so its printer role is null as well and is not read.
struct CatalogueItem {
    const char* id;
    const char* name;
    qint64 priceCents;
    const char* taxRateId;
    const char* revenueGroupId;
    const char* printCategoryId;
    const char* printerRole;
};

// Food to the kitchen (role p2), drinks to the bar (role p3); food and soft drinks at 9 %, beer at 21 %.
// The one without a print category is the cheese option of the uitsmijter.
const std::vector<CatalogueItem> kCatalogue = {
    {"p-uitsmijter", "Uitsmijter ham/kaas", 950, "tax-9", "rg-keuken", "pc-keuken", "p2"},
    {"p-bitterballen", "Bitterballen (8 st.)", 725, "tax-9", "rg-keuken", "pc-keuken", "p2"},
    {"p-jus", "Verse jus d'orange", 420, "tax-9", "rg-dranken", "pc-bar", "p3"},
    {"p-heineken", "Heineken 0,25", 340, "tax-21", "rg-dranken", "pc-bar", "p3"},
    {"p-extra-kaas", "Extra kaas", 75, "tax-9", "rg-keuken", nullptr, nullptr},
};

// Maps the printer roles stored with the products to print targets. These must be the order
// targets that savePrinters() has set up, or a ticket would name a target that does not exist.
OrderTicketPrintPolicy printPolicy() {
    OrderTicketPrintPolicy policy;
    policy.printerRoutingMode = QStringLiteral("per_artikel");
    policy.printerRoleTargets = {{"p1", NetworkPrinterMaterializer::orderTargetId("p1")},
                                 {"p2", kitchenTarget()},
                                 {"p3", barTarget()}};
    return policy;
}

// Copies the fake's host and port at the time of the call, so the slot has to be saved while the
// fake still has that address.
NetworkPrinterSlotV1 tcpPrinter(const QString& id, const QString& label, const FakeEscPosPrinter& printer) {
    NetworkPrinterSlotV1 slot;
    slot.id = id;
    slot.label = label;
    slot.host = printer.host();
    slot.port = printer.port();
    return slot;
}

// One register database with its print pipeline as the composition root wires it, and the sale rung up
// on it.
class PrintRig {
public:
    // Members are built in the order they are declared below, not in the order of this list: the
    // database comes before the orchestrator that uses it, and the publisher before the subscriber
    // and the spy that listen to it. The 20 ms is the pause between two TCP attempts, kept short
    // for the tests.
    PrintRig()
        : orchestrator(
              db.database(),
              {std::make_shared<ReceiptEscPosRenderer>(), std::make_shared<OrderTicketEscPosRenderer>()},
              {std::make_shared<SerialEscPosPrintAdapter>(createSerialPrinterService()),
               std::make_shared<LocalTcpEscPosPrintAdapter>(std::chrono::milliseconds(20))}),
          subscriber(publisher, orchestrator), completed(&publisher, &PrintEventPublisher::completedEvents) {
        // Started here so that requests published by finalize() or by a test already have a
        // listener.
        subscriber.start();
    }

    // Saves the printers through the set-up command, which writes their print targets; p1 takes receipts.
    void savePrinters(const std::vector<NetworkPrinterSlotV1>& printers) {
        // A failing ASSERT inside this lambda returns from the lambda only; the failure is
        // recorded, but the calling test runs on to its next step. The same holds for the lambdas
        // in ringUpSale() and finalize().
        db.run([&](AppDatabase& d) {
            SaveNetworkPrinterRoutingCommand command;
            // Dated a day before the sale, so the printers are in place before any order command.
            command.metadata = metadataFor(QStringLiteral("c-printers"), salesCommandTime().addDays(-1));
            command.printers = printers;
            command.receiptPrinterId = QStringLiteral("p1");
            SaveNetworkPrinterRoutingCommandExecutor executor(d);
            Bus bus(d);
            ASSERT_EQ(bus.handler.run(command, executor, {.runInTransaction = true}).valueOrNull(),
                      std::optional<QString>("saved"));
        });
    }

    // Catalogue, receipt layout, register 3 and an order rung up through the order commands, paid by card
    // and in cash with change.
    void ringUpSale() {
        // The order of seeding follows the references: tax rates and print categories first, then
        // the products that name them by id, then the order lines that name the products.
        db.run([&](AppDatabase& d) {
            // The rate is in hundredths of a percent, so 900 is the 9 % of food and soft drinks.
            TaxRateEntry low = sampleTaxRate(QStringLiteral("tax-9"), 900);
            low.name = QStringLiteral("Laag");
            seedTaxRate(d, low);
            seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21")));
            PrintCategoryRepository categories(d);
            const auto category = [&](const char* id, const char* name, qint64 sortOrder) {
                PrintCategoryEntry e;
                e.id = QString::fromLatin1(id);
                e.tenantId = kSalesTenant;
                e.name = QString::fromUtf8(name);
                e.sortOrder = sortOrder;
                e.printEnabled = true;
                e.withinCategorySort = QStringLiteral("tap_order");
                e.createdAt = salesCommandTime().addDays(-30);
                e.updatedAt = e.createdAt;
                categories.upsert(e);
            };
            category("pc-keuken", "Warme keuken", 1);
            category("pc-bar", "Dranken", 2);
            for (const CatalogueItem& item : kCatalogue) {
                ProductEntry product = sampleProduct(item.id, QString::fromUtf8(item.name));
                product.taxRateId = QString::fromLatin1(item.taxRateId);
                product.revenueGroupId = QString::fromLatin1(item.revenueGroupId);
                // The option product differs from the others in role, and it gets a price but no
                // routing row. It has no ticket destination of its own and is added below as a
                // modifier of its parent line.
                if (!item.printCategoryId)
                    product.productRole = QStringLiteral("condiment");
                seedProduct(d, product);
                seedPrice(d, samplePrice(QStringLiteral("price-") + item.id, item.id,
                                         QStringLiteral("default"), item.priceCents, true));
                // The routing ties the product to its category and printer role; printPolicy()
                // later turns that role into a target, so "p2" ends up at kitchenTarget().
                if (item.printCategoryId)
                    ProductPrintRoutingRepository(d).upsert({item.id,
                                                             QString::fromLatin1(item.printCategoryId),
                                                             salesCommandTime().addDays(-30),
                                                             {QString::fromLatin1(item.printerRole)}});
            }

            ReceiptConfig config = ReceiptConfig::empty(kSalesLocation, kSalesTenant);
            config.headerLines = {QStringLiteral("Eetcafé De Gouden Leeuw"), QStringLiteral("Oudegracht 112"),
                                  QStringLiteral("3511 AX Utrecht")};
            config.footerLines = {QStringLiteral("Bedankt en tot ziens!")};
            ReceiptConfigRepository(d, db.folder()).save(config);

            // Sets up register number 3 before the sale, as finalizing draws on the receipt
            // sequence of this device.
            DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, kSalesLocation);
            PaymentMethodRepository methods(d);
            PaymentMethodEntry cash =
                paymentMethod(QStringLiteral("pm-cash"), QStringLiteral("Contant"), "cash");
            // The total of this sale is 28.50, already a multiple of five cents, so rounding
            // changes nothing in the amounts here.
            cash.roundsToFiveCents = true;
            methods.create(cash);
            methods.create(paymentMethod(QStringLiteral("pm-card"), QStringLiteral("Pin"), "electronic"));

            Bus bus(d);
            int step = 0;
            // Each call gives a new command id and a time 10 s later: c-1 at 590 s before the
            // sale, c-2 at 580 s. The six commands end at 540 s before it, ahead of the lock at 90
            // s and the payments at 60 and 59 s.
            const auto metadata = [&] {
                ++step;
                return metadataFor(QStringLiteral("c-%1").arg(step),
                                   salesCommandTime().addSecs(-600 + 10 * step));
            };
            CreateOrderCommand create;
            create.metadata = metadata();
            create.orderId = kOrder;
            create.tenantId = kSalesTenant;
            create.locationId = kSalesLocation;
            create.orderType = QStringLiteral("direct_sale");
            create.salesChannel = QStringLiteral("pos");
            create.createdByUserId = kUser;
            create.ownerUserId = kUser;
            CreateOrderCommandExecutor creator(d, ids);
            ASSERT_TRUE(bus.handler.run(create, creator, {.runInTransaction = true}).isSuccess());

            AddProductToOrderCommandExecutor adder(d, ids);
            // The price is not passed along; only the product id, name and quantity are, so the
            // amount has to come from the seeded price.
            const auto add = [&](const char* lineId, const char* productId, double quantity) {
                AddProductToOrderCommand command;
                command.metadata = metadata();
                command.lineId = QString::fromLatin1(lineId);
                command.orderId = kOrder;
                command.productId = QString::fromLatin1(productId);
                // The ids are compared by content, since equal string literals need not share an
                // address. The product id has to be one from kCatalogue, because the result is
                // dereferenced directly.
                const auto item =
                    std::find_if(kCatalogue.begin(), kCatalogue.end(), [&](const CatalogueItem& c) {
                        return QLatin1String(c.id) == QLatin1String(productId);
                    });
                command.name = QString::fromUtf8(item->name);
                command.quantity = quantity;
                const auto result = bus.handler.run(command, adder, {.runInTransaction = true});
                ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
            };
            add("line-uitsmijter", "p-uitsmijter", 1);
            // The option has to follow its parent, because parentLineId names a line that must
            // already be in the order. Its 75 cents repeat the catalogue price of p-extra-kaas, so
            // a change there has to be made here too.
            AddModifierToOrderCommand cheese;
            cheese.metadata = metadata();
            cheese.lineId = QStringLiteral("line-extra-kaas");
            cheese.orderId = kOrder;
            cheese.parentLineId = QStringLiteral("line-uitsmijter");
            cheese.name = QStringLiteral("Extra kaas");
            cheese.priceDeltaCents = 75;
            cheese.modifierProductId = QStringLiteral("p-extra-kaas");
            AddModifierToOrderCommandExecutor modifiers(d, ids);
            const auto option = bus.handler.run(cheese, modifiers, {.runInTransaction = true});
            ASSERT_TRUE(option.isSuccess()) << option.error().message.toStdString();
            add("line-bitterballen", "p-bitterballen", 1);
            // The lines add up to 950 + 75 + 725 + 2 × 340 + 420 = 2850 cents.
            add("line-heineken", "p-heineken", 2);
            add("line-jus", "p-jus", 1);

            OrderFoundationRepository orders(d);
            // Read back after the commands and written as a whole, so that the order number is
            // added without losing what the commands stored. Reading it earlier would put back an
            // outdated order.
            OrderFoundationEntry order = *orders.findById(kOrder);
            order.orderNumber = 42;
            orders.update(order);
            // The lock must be held by the device and user that finalize() passes, and it is taken
            // after the last line was added.
            OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, kOrder, kDevice, kUser,
                                           salesCommandTime().addSecs(-90),
                                           QString::fromLatin1(OrderLockRepository::kActiveEdit));
            // Card 2000 and cash 1000 make 3000 cents against a total of 2850, which leaves 150
            // cents of change.
            PaymentAttemptRepository(d).create(
                completedAttempt(QStringLiteral("a-card"), "card", "pm-card", 2000, 0));
            PaymentAttemptRepository(d).create(
                completedAttempt(QStringLiteral("a-cash"), "cash", "pm-cash", 1000, 1));
        });
    }

    // Finalizes the sale through the bus; its post-commit hook publishes the order tickets.
    void finalize() {
        db.run([&](AppDatabase& d) {
            FinalizeSaleCommand command;
            command.metadata = metadataFor(QStringLiteral("c-finalize"), salesCommandTime());
            command.saleId = kSale;
            command.orderId = kOrder;
            command.cashierUserId = kUser;
            command.cashierDisplayName = QStringLiteral("Anna");
            command.deviceLabel = QStringLiteral("Kassa 3");
            command.buzzerNumber = QStringLiteral("7");
            // Names the holder of the lock taken in ringUpSale(); both values have to match it.
            command.lockDeviceId = kDevice;
            command.lockUserId = kUser;
            // Settles the 150 cents paid too much as change from the cash payment, rather than
            // leaving the overpayment undecided.
            command.cashOverpaymentResolution = QStringLiteral("change");
            command.recordCashMovements = true;
            FiscalJournalService fiscal(d, nullptr, ids);
            ProductAvailabilityRepository availability(d, ids, SystemClock::instance());
            OrderVoorraadBoeking stock(d, availability);
            OrderTicketPrintDocumentService tickets(d, ids);
            // The executor gets the rig's own publisher, the one the subscriber listens to, so
            // tickets published after the commit enter the print pipeline without further help
            // from the test.
            FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub},
                                                 {&tickets, printPolicy(), QStringLiteral("Anna")},
                                                 db.folder(), ids);
            Bus bus(d);
            const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            // Success returns the sale's id. The message asks for error() only when there is one,
            // because the assertion could also fail on a successful result with another id.
            ASSERT_EQ(result.valueOrNull(), std::optional<QString>(kSale))
                << (result.isSuccess() ? std::string() : result.error().message.toStdString());
        });
    }

    struct Document {
        QString id;
        QString type;
        QString targetId; // the payload's, empty when it names none
        QString golden;   // the file its bytes must match
    };
    // The stored print documents, in the order written.
    std::vector<Document> documents() {
        return db.run([](AppDatabase& d) {
            // Sorting by rowid gives the order of insertion, and the tests depend on it: index 0
            // is the receipt, 1 the kitchen ticket and 2 the bar ticket.
            sql::Statement st = d.connection().prepare("SELECT id, type, payload_json FROM print_documents "
                                                       "ORDER BY rowid");
            std::vector<Document> documents;
            while (st.step()) {
                // A payload without targetId gives an empty string through value()'s default
                // instead of an exception.
                const Json payload = Json::parse(st.readText(2).toStdString());
                Document document{
                    st.readText(0), st.readText(1), payload.value("targetId", std::string()).c_str(), {}};
                // The type is tested first, so a receipt gets its file whatever its target. An
                // order ticket for an unknown target gets an empty name.
                document.golden = document.type == QLatin1String("receipt") ? kReceiptGolden
                                  : document.targetId == kitchenTarget()    ? kKitchenGolden
                                  : document.targetId == barTarget()        ? kBarGolden
                                                                            : QString();
                documents.push_back(document);
            }
            return documents;
        });
    }

    // A document without a journal row yields a default entry, so a test fails on the status it
    // compares instead of on an empty optional.
    PrintJournalEntry journalOf(const QString& documentId) {
        return db.run([=](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(documentId); })
            .value_or(PrintJournalEntry{});
    }

    // Runs the event loop until this many prints have completed or the time is up.
    bool waitForCompletions(int count, int timeoutMs = 15000) {
        // The spy counts from the rig's construction, so the count is a running total: a test that
        // waited for 2 waits for 3 to see one more. Waiting in slices of 20 ms lets the deadline
        // be checked even when no signal comes.
        QDeadlineTimer deadline(timeoutMs);
        while (completed.count() < count && !deadline.hasExpired())
            completed.wait(20);
        return completed.count() >= count;
    }

    // The order of these members matters. The database is built first and destroyed last, and the
    // spy and subscriber go before the publisher they are attached to.
    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("e2e")};
    PrintEventPublisher publisher;
    PrintOrchestrator orchestrator;
    PrintRequestedEventSubscriber subscriber;
    QSignalSpy completed;

private:
    // Answers for a register without a hub: it is no satellite and there is no hub sequence, so
    // the receipt number has to come from the register's own sequence.
    struct NoHub : SatelliteWithHubSource, HubReceiptSequenceSource {
        bool isSatelliteWithHub() override { return false; }
        std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
    };
    NoHub noHub;
    // Two references to the same object, one for each interface the executor asks for.
    SatelliteWithHubSource& satellite = noHub;
    HubReceiptSequenceSource& hub = noHub;
};

// Takes its argument by value, so the caller's list keeps its order.
std::vector<QByteArray> sorted(std::vector<QByteArray> jobs) {
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// A missing or unreadable file gives an empty array, without a failure of its own; callers have to
// check for that.
QByteArray golden(const QString& name) {
    QFile file(QStringLiteral(VENQUIL_TEST_GOLDEN_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The receipt printer on TCP or on a serial line, the kitchen and bar printers on TCP. The kitchen printer
// stalls at first, so its ticket is seen in "printing" while the others are done.
TEST(PrintEndToEndTest, FinalizedSalePrintsItsGoldenReceiptAndTickets) {
    struct Case {
        const char* name;
        bool receiptOverSerial;
    };
    const std::vector<Case> cases = {{"receipt printer on TCP", false},
                                     {"receipt printer on a serial line", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig in each round gives an empty database and a completion count that starts at
        // zero, which the waits for 2 and 3 rely on.
        PrintRig rig;
        FakeEscPosPrinter receiptPrinter;
        FakeEscPosPrinter kitchen;
        FakeEscPosPrinter bar;
        PtyPair serialLine;
        NetworkPrinterSlotV1 receiptSlot = tcpPrinter("p1", "Bon", receiptPrinter);
        // The host and port are cleared so that the slot describes a serial printer only. The TCP
        // receipt printer stays up, and must see no connection in this round.
        if (c.receiptOverSerial) {
            receiptSlot.host.clear();
            receiptSlot.port = 0;
            receiptSlot.transport = QStringLiteral("serial");
            receiptSlot.comPort = serialLine.serialPortName();
            receiptSlot.baudRate = 19200;
        }
        rig.savePrinters({receiptSlot, tcpPrinter("p2", "Keuken", kitchen), tcpPrinter("p3", "Bar", bar)});
        rig.ringUpSale();
        // Has to come before finalize(), whose commit already publishes the kitchen ticket.
        kitchen.setMode(FakeEscPosPrinter::Mode::stall);
        rig.finalize();

        // Stored and pending before anything is printed: the receipt and one ticket per printer.
        const auto documents = rig.documents();
        // These checks stand before the first waitForCompletions(), which turns the event loop and
        // lets the printing go on.
        std::vector<std::pair<QString, QString>> stored;
        for (const auto& document : documents) {
            stored.emplace_back(document.type, document.targetId);
            const PrintJournalEntry row = rig.journalOf(document.id);
            EXPECT_EQ(row.status, "pending") << document.golden.toStdString();
            EXPECT_EQ(row.attempts, 0);
        }
        // Fixes both the number and the order of the documents; it is an ASSERT because the steps
        // below index into the list.
        ASSERT_EQ(stored, (std::vector<std::pair<QString, QString>>{{"receipt", receiptTarget()},
                                                                    {"order_ticket", kitchenTarget()},
                                                                    {"order_ticket", barTarget()}}));

        // The sales screen asks for the receipt; the order tickets were asked for by the sale's commit.
        rig.publisher.emitPrintRequested(documents[0].id);
        // The two are the receipt and the bar ticket. That they complete while the kitchen ticket
        // hangs shows that one slow printer does not hold up the others.
        ASSERT_TRUE(rig.waitForCompletions(2));
        const PrintJournalEntry stalled = rig.journalOf(documents[1].id);
        EXPECT_EQ(stalled.status, "printing");
        EXPECT_EQ(stalled.attempts, 1);
        EXPECT_TRUE(kitchen.jobs().empty());

        // The attempt that was waiting now goes through, so the journal below still shows one
        // attempt for the kitchen ticket.
        kitchen.setMode(FakeEscPosPrinter::Mode::accept);
        ASSERT_TRUE(rig.waitForCompletions(3));
        for (const auto& document : documents) {
            const PrintJournalEntry row = rig.journalOf(document.id);
            EXPECT_EQ(row.status, "printed") << document.golden.toStdString();
            EXPECT_EQ(row.attempts, 1);
            EXPECT_EQ(row.lastError, std::nullopt) << row.lastError.value_or("").toStdString();
        }

        // A completed print tells what the sending side knows; the fake may record the job a
        // moment later. Waiting first also makes sure that front() has an element.
        ASSERT_TRUE(kitchen.waitForJobs(1));
        ASSERT_TRUE(bar.waitForJobs(1));
        EXPECT_TRUE(matchesGolden(kitchen.jobs().front(), kKitchenGolden));
        EXPECT_TRUE(matchesGolden(bar.jobs().front(), kBarGolden));
        if (c.receiptOverSerial) {
            // The same golden file serves both rounds, so the receipt's bytes must not depend on
            // the transport.
            EXPECT_TRUE(matchesGolden(serialLine.readAll(), kReceiptGolden));
            // The baud rate comes from the slot; the rest is what the serial service sets itself:
            // 8 data bits, no parity, 1 stop bit, no flow control, and raw mode, so that the line
            // passes control bytes through unchanged.
            EXPECT_EQ(serialLine.lineSettings(), (PtyPair::LineSettings{.baudRate = 19200,
                                                                        .dataBits = 8,
                                                                        .stopBits = 1,
                                                                        .parity = 'N',
                                                                        .rtsCts = false,
                                                                        .xonXoff = false,
                                                                        .raw = true}));
            EXPECT_EQ(receiptPrinter.connectionCount(), 0);
        } else {
            ASSERT_TRUE(receiptPrinter.waitForJobs(1));
            EXPECT_TRUE(matchesGolden(receiptPrinter.jobs().front(), kReceiptGolden));
            EXPECT_EQ(receiptPrinter.jobs().size(), 1u);
        }
        // Checked at the end, so that a ticket printed twice would show up here.
        EXPECT_EQ(kitchen.jobs().size(), 1u);
        EXPECT_EQ(bar.jobs().size(), 1u);
    }
}

// The kitchen printer refuses every connection; the routing names the bar printer as its backup, which
// prints the kitchen ticket beside its own.
TEST(PrintEndToEndTest, KitchenTicketGoesToTheBackupPrinterWhenTheKitchenPrinterIsDown) {
    PrintRig rig;
    FakeEscPosPrinter receiptPrinter;
    FakeEscPosPrinter kitchen;
    FakeEscPosPrinter bar;
    NetworkPrinterSlotV1 kitchenSlot = tcpPrinter("p2", "Keuken", kitchen);
    // The backup is named by the printer's slot id, "p3", and not by its print target id.
    kitchenSlot.fallbackPrinterId = QStringLiteral("p3");
    rig.savePrinters({tcpPrinter("p1", "Bon", receiptPrinter), kitchenSlot, tcpPrinter("p3", "Bar", bar)});
    rig.ringUpSale();
    // Set after the slot has copied the kitchen printer's address and before finalize() publishes
    // the ticket.
    kitchen.setMode(FakeEscPosPrinter::Mode::refuse);
    rig.finalize();

    const auto documents = rig.documents();
    ASSERT_EQ(documents.size(), 3u);
    rig.publisher.emitPrintRequested(documents[0].id);
    // Printing on the backup completes the kitchen document once, so the total is three and not
    // four.
    ASSERT_TRUE(rig.waitForCompletions(3));

    const PrintJournalEntry kitchenRow = rig.journalOf(documents[1].id);
    EXPECT_EQ(kitchenRow.status, "printed");
    // The failed tries on the kitchen printer and the print on the backup count as a single
    // attempt in the journal.
    EXPECT_EQ(kitchenRow.attempts, 1);
    // A printed row can still carry an error text: here it records that the backup was used. The
    // socket error in the middle is checked only by two phrases, and the fixed text around it in
    // full.
    const QString error = kitchenRow.lastError.value_or(QString());
    const QString prefix = "print.fallback_used: primaire printer " + kitchenTarget() + " faalde (";
    const QString suffix = "), afgedrukt op back-up " + barTarget() + ".";
    EXPECT_TRUE(error.startsWith(prefix) && error.endsWith(suffix)) << error.toStdString();
    EXPECT_TRUE(error.contains("SocketException") && error.contains("Connection refused"))
        << error.toStdString();
    for (const auto& document : {documents[0], documents[2]}) {
        const PrintJournalEntry row = rig.journalOf(document.id);
        EXPECT_EQ(row.status, "printed") << document.golden.toStdString();
        EXPECT_EQ(row.lastError, std::nullopt);
    }

    ASSERT_TRUE(bar.waitForJobs(2));
    ASSERT_TRUE(receiptPrinter.waitForJobs(1));
    EXPECT_TRUE(kitchen.jobs().empty());
    EXPECT_TRUE(matchesGolden(receiptPrinter.jobs().front(), kReceiptGolden));
    // The bar printer may get its two tickets in either order, so both sides are sorted. golden()
    // reads the files even while updating, so the two tickets must already have been written by
    // the test above.
    EXPECT_EQ(sorted(bar.jobs()), sorted({golden(kKitchenGolden), golden(kBarGolden)}));
    // golden() returns nothing for a missing file, so this makes sure that the comparison had a
    // real kitchen ticket in it.
    EXPECT_FALSE(golden(kKitchenGolden).isEmpty());
}

} // namespace print_end_to_end_test
