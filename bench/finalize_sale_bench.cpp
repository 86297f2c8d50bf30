// Finalizing one sale (10 lines, 2 payments, every step with fakes for the network collaborators) through
// the bus on a file that already holds 100 000 sales, against the same sale's rows written with raw sqlite3
// calls in one transaction.

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/database/schema/audit_tables.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/schema/journal_tables.h"
#include "core/database/schema/outbox_tables.h"
#include "core/database/schema/print_tables.h"
#include "core/database/schema/runtime_tables.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/domain/payment_method_entry.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/device_receipt_sequence_repository.h"
#include "core/repositories/order_line_repository.h"
#include "core/repositories/order_lock_repository.h"
#include "core/repositories/order_repository.h"
#include "core/repositories/payment_attempt_repository.h"
#include "core/repositories/payment_method_repository.h"
#include "core/repositories/print_document_enqueue.h"
#include "core/repositories/print_routing_settings_repository.h"
#include "core/repositories/sales_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize_sale_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "raw_insert.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace venquil;
using namespace venquil::bench;

namespace {

constexpr int kEarlierSales = 100000;
constexpr int kLines = 10;
const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");
const QString kDevice = QStringLiteral("device-1");
const QString kUser = QStringLiteral("user-1");
const QDateTime kTime = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

class NoSatellite : public SatelliteWithHubSource {
public:
    bool isSatelliteWithHub() override { return false; }
};

class NoHub : public HubReceiptSequenceSource {
public:
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

class NoPublisher : public PrintRequestPublisher {
public:
    void emitPrintRequested(const QString&, bool) override {}
};

// Stores one order-ticket document, as the print pipeline's service does for a one-printer set-up.
class OneTicketService : public OrderTicketService {
public:
    explicit OneTicketService(AppDatabase& d) : _d(d) {}
    QStringList createOrderTickets(const OrderTicketRequest& request) override {
        return {enqueuePrintDocument(_d, UuidIdSource::instance(),
                                     {QStringLiteral("order_ticket"), request.order.id,
                                      QStringLiteral(R"({"lines":10})"), request.metadata.createdAt})};
    }

private:
    AppDatabase& _d;
};

schema::Sale earlierSale(qint64 n) {
    schema::Sale sale{};
    sale.id = QStringLiteral("earlier-%1").arg(n);
    sale.tenantId = kTenant;
    sale.locationId = kLocation;
    sale.orderId = QStringLiteral("earlier-order-%1").arg(n);
    sale.receiptNumber = n;
    sale.deviceNumber = 1;
    sale.deviceSequence = n;
    sale.saleType = QStringLiteral("normal");
    sale.status = QStringLiteral("finalized");
    sale.settlementType = QStringLiteral("immediate");
    sale.paymentStatus = QStringLiteral("paid");
    sale.subtotalCents = 2066;
    sale.taxCents = 434;
    sale.totalCents = 2500;
    sale.paidTotalCents = 2500;
    sale.currencyCode = QStringLiteral("EUR");
    sale.createdAt = kTime.addSecs(-kEarlierSales + n);
    sale.version = 1;
    sale.source = QStringLiteral("local");
    return sale;
}

PaymentMethodEntry method(const QString& id, const QString& behavior) {
    PaymentMethodEntry e;
    e.id = id;
    e.tenantId = kTenant;
    e.name = id;
    e.behavior = behavior;
    e.isActive = true;
    e.version = 1;
    e.createdAt = kTime.addDays(-30);
    e.updatedAt = e.createdAt;
    return e;
}

// An open order of 10 priced lines, locked by this device, paid by card and in cash.
void seedOpenOrder(AppDatabase& d, const QString& orderId) {
    d.connection().transaction([&] {
        OrderFoundationEntry order;
        order.id = orderId;
        order.tenantId = kTenant;
        order.locationId = kLocation;
        order.orderType = QStringLiteral("direct_sale");
        order.salesChannel = QStringLiteral("pos");
        order.status = QStringLiteral("open");
        order.createdByUserId = kUser;
        order.ownerUserId = kUser;
        order.version = 1;
        order.createdAt = kTime.addSecs(-600);
        order.updatedAt = order.createdAt;
        OrderFoundationRepository(d).create(order);
        for (int i = 0; i < kLines; ++i) {
            OrderLineEntry line;
            line.id = orderId + QStringLiteral("-l%1").arg(i);
            line.tenantId = kTenant;
            line.locationId = kLocation;
            line.orderId = orderId;
            line.productId = QStringLiteral("p-%1").arg(i);
            line.lineType = QStringLiteral("product");
            line.name = QStringLiteral("Bitterballen");
            line.quantity = 1;
            line.unitPriceCents = 250;
            line.totalCents = 207;
            line.taxRateId = QStringLiteral("tax-21");
            line.taxRatePercentBasisPoints = 2100;
            line.revenueGroupId = QStringLiteral("rg-1");
            line.version = 1;
            line.createdAt = kTime.addSecs(-500 + i);
            line.updatedAt = line.createdAt;
            OrderLineRepository(d).create(line);
        }
        OrderLockRepository(d).acquire(kTenant, kLocation, orderId, kDevice, kUser, kTime.addSecs(-600),
                                       QString::fromLatin1(OrderLockRepository::kActiveEdit));
        for (int i = 0; i < 2; ++i) {
            PaymentAttemptEntry attempt;
            attempt.id = orderId + QStringLiteral("-a%1").arg(i);
            attempt.orderId = orderId;
            attempt.amountCents = 1250;
            attempt.currency = QStringLiteral("EUR");
            attempt.method = i == 0 ? QStringLiteral("card") : QStringLiteral("cash");
            attempt.paymentMethodId = i == 0 ? QStringLiteral("pm-card") : QStringLiteral("pm-cash");
            attempt.provider = QStringLiteral("manual");
            attempt.status = QStringLiteral("completed");
            attempt.idempotencyKey = attempt.id;
            attempt.createdAt = kTime.addSecs(-100 + i);
            attempt.updatedAt = attempt.createdAt;
            PaymentAttemptRepository(d).create(attempt);
        }
    });
}

bool finalizeOrder(AppDatabase& d, const QString& orderId, qint64 n) {
    RuntimeTransactionRepository transactions(d);
    CommandIdempotencyRepository idempotency(d);
    RuntimeCommandHandler bus(transactions, idempotency);
    FiscalJournalService fiscal(d);
    GeenVoorraadBoeking stock;
    NoPublisher publisher;
    NoSatellite satellite;
    NoHub hub;
    OneTicketService tickets(d);
    FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub}, {&tickets});
    FinalizeSaleCommand command;
    command.metadata = CommandMetadata{QStringLiteral("cmd-%1").arg(n), kDevice, kTime, kUser, false};
    command.saleId = QStringLiteral("sale-%1").arg(n);
    command.orderId = orderId;
    command.cashierUserId = kUser;
    command.lockDeviceId = kDevice;
    command.lockUserId = kUser;
    command.tipAllowed = true;
    command.recordCashMovements = true;
    return bus.run(command, executor, {.runInTransaction = true}).isSuccess();
}

// One seeded file per process: 100 000 earlier sales, register 1 with its counter after them, payment
// methods and a print routing with receipt and order-number printers. Each benchmark works on a copy.
const QString& seededFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        AppDatabase database([] { return dir.path(); });
        database
            .run([](AppDatabase& d) {
                d.connection().transaction([&] {
                    for (qint64 n = 1; n <= kEarlierSales; ++n)
                        schema::salesTable().insert(d.connection(), earlierSale(n));
                    DeviceReceiptSequenceRepository sequences(d);
                    sequences.configureDeviceNumber(1, kLocation);
                    sequences.ensureAtLeast(kLocation, kEarlierSales);
                    PaymentMethodRepository(d).create(
                        method(QStringLiteral("pm-cash"), QStringLiteral("cash")));
                    PaymentMethodRepository(d).create(
                        method(QStringLiteral("pm-card"), QStringLiteral("electronic")));
                    NetworkPrinterRoutingConfigV2 routing;
                    NetworkPrinterSlotV1 slot;
                    slot.id = QStringLiteral("p1");
                    slot.host = QStringLiteral("10.0.0.5");
                    slot.port = 9100;
                    routing.printers = {slot};
                    routing.receiptPrinterId = slot.id;
                    routing.orderNumberTicketPrinterId = slot.id;
                    PrintRoutingSettingEntry settings;
                    settings.id = QStringLiteral("default");
                    settings.updatedAt = kTime;
                    settings.extendedRoutingJson = routing.encode();
                    settings.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
                    settings.orderTicketHighlightStyle = QStringLiteral("geen");
                    PrintRoutingSettingsRepository(d).upsert(settings);
                });
            })
            .waitForFinished();
        // One finalization leaves every store's indexes in the file, for both paths alike.
        database
            .run([](AppDatabase& d) {
                seedOpenOrder(d, QStringLiteral("order-seed"));
                finalizeOrder(d, QStringLiteral("order-seed"), -1);
            })
            .waitForFinished();
        database.close().waitForFinished();
        return QDir(dir.path()).filePath(QString::fromLatin1(AppDatabase::kFileName));
    }();
    return path;
}

QString copyOfSeededFile(QTemporaryDir& into) {
    const QString target = QDir(into.path()).filePath(QString::fromLatin1(AppDatabase::kFileName));
    QFile::copy(seededFile(), target);
    return target;
}

void BM_FinalizeSaleThroughBus(benchmark::State& state) {
    QTemporaryDir dir;
    copyOfSeededFile(dir);
    AppDatabase database([&] { return dir.path(); });
    // Open the file and let every store make its indexes outside the measurement.
    database
        .run([](AppDatabase& d) {
            seedOpenOrder(d, QStringLiteral("order-0"));
            finalizeOrder(d, QStringLiteral("order-0"), 0);
        })
        .waitForFinished();
    qint64 n = 0;
    for (auto _ : state) {
        const qint64 id = ++n;
        const QString orderId = QStringLiteral("order-%1").arg(id);
        state.PauseTiming();
        database.run([orderId](AppDatabase& d) { seedOpenOrder(d, orderId); }).waitForFinished();
        state.ResumeTiming();
        const bool ok =
            database.run([orderId, id](AppDatabase& d) { return finalizeOrder(d, orderId, id); }).result();
        if (!ok)
            state.SkipWithError("finalization failed");
    }
}

BENCHMARK(BM_FinalizeSaleThroughBus)->Unit(benchmark::kMicrosecond);

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return st;
}

void step(sqlite3_stmt* st) {
    sqlite3_step(st);
    sqlite3_reset(st);
}

// The rows the finalization writes: the receipt number, the sale with 10 lines and 2 payments, the attempts'
// sale id, two drawer movements, three print documents with journal rows, the order, a fiscal entry, an
// audit event, an outbox event, the lock release and the command record.
void BM_FinalizeSaleRawSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = copyOfSeededFile(dir);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    RawInsert sale = prepareInsert(db, schema::salesTable());
    RawInsert line = prepareInsert(db, schema::saleLinesTable());
    RawInsert payment = prepareInsert(db, schema::salePaymentsTable());
    RawInsert movement = prepareInsert(db, schema::cashDrawerTransactionsTable());
    RawInsert document = prepareInsert(db, schema::printDocumentsTable());
    RawInsert journal = prepareInsert(db, schema::printJournalTable());
    RawInsert fiscal = prepareInsert(db, schema::fiscalJournalEntriesTable());
    RawInsert audit = prepareInsert(db, schema::auditEventsTable());
    RawInsert outbox = prepareInsert(db, schema::syncEventOutboxTable());
    RawInsert execution = prepareInsert(db, schema::commandExecutionsTable());
    sqlite3_stmt* draw = prepare(db, "UPDATE device_receipt_sequences SET last_sequence = last_sequence + 1 "
                                     "WHERE location_id = 'loc-1' RETURNING last_sequence");
    sqlite3_stmt* attempts =
        prepare(db, "UPDATE payment_attempts SET sale_id = 'x', updated_at = 1 WHERE order_id = 'x'");
    sqlite3_stmt* order =
        prepare(db, "UPDATE orders SET status = 'finalized', version = version + 1 WHERE id = 'x'");
    sqlite3_stmt* lock = prepare(db, "UPDATE order_locks SET released_at = 1 WHERE order_id = 'x'");
    qint64 n = 0;
    for (auto _ : state) {
        const std::string id = "raw-" + std::to_string(++n);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        step(draw);
        runInsert(sale, id);
        for (int i = 0; i < kLines; ++i)
            runInsert(line, id + "-l" + std::to_string(i));
        for (int i = 0; i < 2; ++i)
            runInsert(payment, id + "-p" + std::to_string(i));
        step(attempts);
        for (int i = 0; i < 2; ++i)
            runInsert(movement, id + "-m" + std::to_string(i));
        for (int i = 0; i < 3; ++i) {
            runInsert(document, id + "-d" + std::to_string(i));
            runInsert(journal, id + "-j" + std::to_string(i));
        }
        step(order);
        runInsert(fiscal, id + "-f");
        runInsert(audit, id + "-a");
        runInsert(outbox, id + "-o");
        step(lock);
        runInsert(execution, id);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (auto* st : {sale.statement, line.statement, payment.statement, movement.statement,
                     document.statement, journal.statement, fiscal.statement, audit.statement,
                     outbox.statement, execution.statement, draw, attempts, order, lock})
        sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_FinalizeSaleRawSqlite)->Unit(benchmark::kMicrosecond);

} // namespace
