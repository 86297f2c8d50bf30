#include "register_fixture.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/database/migration/schema_indexes.h"
#include "core/database/table.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace venquil::bench {

const QString kBenchTenant = QStringLiteral("tenant-1");
const QString kBenchLocation = QStringLiteral("loc-1");
const QString kBenchDevice = QStringLiteral("device-1");
const QString kBenchUser = QStringLiteral("user-1");
const QDateTime kBenchTime = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

namespace {

// 20 000 finalizations (about 65 business days) make a file of 200 000 sale lines and 60 000 print
// documents (430 MB), enough for a missing index to show as a scan of tens of milliseconds; built in about
// a minute, and small enough to copy for every benchmark run.
constexpr int kEarlierFinalizations = 20000;
// Raised when the way the file is built changes, so an old cached copy is not used.
constexpr int kBuilderRevision = 2;
// A business day: the drawer is closed with a Z report after this many sales.
constexpr int kSalesPerDay = 300;

class NoSatellite : public SatelliteWithHubSource {
public:
    bool isSatelliteWithHub() override { return false; }
};

class NoHub : public HubReceiptSequenceSource {
public:
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

// The history of earlier sales books no stock.
class NoStockBooking : public VoorraadBoeking {
public:
    void bijAfrekenen(const QString&) override {}
    void stemAf(const QStringList&, bool) override {}
    void boekTerug(const QString&, const QHash<QString, qint64>&, const QString&) override {}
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

PaymentMethodEntry method(const QString& id, const QString& behavior) {
    PaymentMethodEntry e;
    e.id = id;
    e.tenantId = kBenchTenant;
    e.name = id;
    e.behavior = behavior;
    e.isActive = true;
    e.version = 1;
    e.createdAt = kBenchTime.addDays(-365);
    e.updatedAt = e.createdAt;
    return e;
}

// Register 1 with cash and card, a receipt and order-number printer.
void seedRegisterSetup(AppDatabase& d) {
    d.connection().transaction([&] {
        DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, kBenchLocation);
        PaymentMethodRepository(d).create(method(QStringLiteral("pm-cash"), QStringLiteral("cash")));
        PaymentMethodRepository(d).create(method(QStringLiteral("pm-card"), QStringLiteral("electronic")));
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
        settings.updatedAt = kBenchTime.addDays(-365);
        settings.extendedRoutingJson = routing.encode();
        settings.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
        settings.orderTicketHighlightStyle = QStringLiteral("geen");
        PrintRoutingSettingsRepository(d).upsert(settings);
    });
}

// The file's layout and the way it is filled: a cached copy of another layout is not reused.
QString layoutKey(int finalizations) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const db::TableDef* table : AppDatabase::allSchemaEntities())
        hash.addData(QByteArray::fromStdString(table->createTableSql()));
    for (const HotPathIndex& index : hotPathIndexes())
        hash.addData(QByteArray(index.name) + index.columns);
    hash.addData(QByteArray::number(AppDatabase::kSchemaVersion) + "/" +
                 QByteArray::number(kBuilderRevision) + "/" + QByteArray::number(finalizations));
    return QString::fromLatin1(hash.result().toHex().left(16));
}

QString buildEarlierSalesFile(const QString& target, int finalizations) {
    const QString folder = target + QStringLiteral(".building");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QElapsedTimer timer;
    timer.start();
    std::fprintf(stderr, "building the earlier-sales file (%d finalizations) ...\n", finalizations);
    {
        AppDatabase database([&] { return folder; });
        database.run([](AppDatabase& d) { seedRegisterSetup(d); }).waitForFinished();
        const bool ok = database
                            .run([finalizations](AppDatabase& d) {
                                for (qint64 n = 1; n <= finalizations; ++n) {
                                    const QDateTime at = kBenchTime.addSecs(-60 * (finalizations - n + 1));
                                    const QString orderId = QStringLiteral("earlier-order-%1").arg(n);
                                    seedOpenOrder(d, orderId, at.addSecs(-50));
                                    if (!finalizeOrder(d, orderId, -n, at))
                                        return false;
                                    if (n % kSalesPerDay == 0)
                                        CashDrawerLedgerRepository(d).applyZReportCashClose(
                                            QStringLiteral("z-%1").arg(n / kSalesPerDay), kBenchTenant,
                                            kBenchLocation, kBenchDevice, at.addSecs(30), 0, 0, 0);
                                }
                                return true;
                            })
                            .result();
        database.close().waitForFinished();
        if (!ok)
            throw std::runtime_error("an earlier finalization failed while building the benchmark file");
    }
    const QString built = QDir(folder).filePath(QString::fromLatin1(AppDatabase::kFileName));
    QFile::remove(target);
    if (!QFile::rename(built, target))
        throw std::runtime_error("could not store the benchmark file at " + target.toStdString());
    QDir(folder).removeRecursively();
    std::fprintf(stderr, "built %s in %.1f s\n", qPrintable(target), timer.elapsed() / 1000.0);
    return target;
}

} // namespace

void seedOpenOrder(AppDatabase& d, const QString& orderId, const QDateTime& at) {
    d.connection().transaction([&] {
        OrderFoundationEntry order;
        order.id = orderId;
        order.tenantId = kBenchTenant;
        order.locationId = kBenchLocation;
        order.orderType = QStringLiteral("direct_sale");
        order.salesChannel = QStringLiteral("pos");
        order.status = QStringLiteral("open");
        order.createdByUserId = kBenchUser;
        order.ownerUserId = kBenchUser;
        order.version = 1;
        order.createdAt = at.addSecs(-600);
        order.updatedAt = order.createdAt;
        OrderFoundationRepository(d).create(order);
        for (int i = 0; i < kOrderLines; ++i) {
            OrderLineEntry line;
            line.id = orderId + QStringLiteral("-l%1").arg(i);
            line.tenantId = kBenchTenant;
            line.locationId = kBenchLocation;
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
            line.createdAt = at.addSecs(-500 + i);
            line.updatedAt = line.createdAt;
            OrderLineRepository(d).create(line);
        }
        OrderLockRepository(d).acquire(kBenchTenant, kBenchLocation, orderId, kBenchDevice, kBenchUser,
                                       at.addSecs(-600),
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
            attempt.createdAt = at.addSecs(-100 + i);
            attempt.updatedAt = attempt.createdAt;
            PaymentAttemptRepository(d).create(attempt);
        }
    });
}

bool finalizeOrder(AppDatabase& d, const QString& orderId, qint64 n, const QDateTime& at) {
    RuntimeTransactionRepository transactions(d);
    CommandIdempotencyRepository idempotency(d);
    RuntimeCommandHandler bus(transactions, idempotency);
    FiscalJournalService fiscal(d);
    NoStockBooking stock;
    NoPublisher publisher;
    NoSatellite satellite;
    NoHub hub;
    OneTicketService tickets(d);
    FinalizeSaleCommandExecutor executor(d, fiscal, stock, publisher, {satellite, hub}, {&tickets});
    FinalizeSaleCommand command;
    command.metadata = CommandMetadata{QStringLiteral("cmd-%1").arg(n), kBenchDevice, at, kBenchUser, false};
    command.saleId = QStringLiteral("sale-%1").arg(n);
    command.orderId = orderId;
    command.cashierUserId = kBenchUser;
    command.lockDeviceId = kBenchDevice;
    command.lockUserId = kBenchUser;
    command.tipAllowed = true;
    command.recordCashMovements = true;
    return bus.run(command, executor, {.runInTransaction = true}).isSuccess();
}

int earlierFinalizations() {
    return kEarlierFinalizations;
}

QString earlierSalesFile(int finalizations) {
    static std::map<int, QString> built;
    if (const auto known = built.find(finalizations); known != built.end())
        return known->second;
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("venquil-bench-cache"));
    QDir().mkpath(folder);
    const QString target =
        QDir(folder).filePath(QStringLiteral("earlier-sales-%1.sqlite").arg(layoutKey(finalizations)));
    if (QFile::exists(target))
        std::fprintf(stderr, "using the cached earlier-sales file %s\n", qPrintable(target));
    else
        buildEarlierSalesFile(target, finalizations);
    return built[finalizations] = target;
}

QString copyOfEarlierSalesFile(QTemporaryDir& into, int finalizations) {
    const QString target = QDir(into.path()).filePath(QString::fromLatin1(AppDatabase::kFileName));
    QFile::remove(target);
    if (!QFile::copy(earlierSalesFile(finalizations), target))
        throw std::runtime_error("could not copy the benchmark file into " + into.path().toStdString());
    return target;
}

} // namespace venquil::bench
