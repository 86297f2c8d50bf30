// Writing one sale (10 lines, 2 payments) and drawing its receipt number in one transaction, on a file
// that already holds 100 000 sales: through the stores, against the same rows with raw sqlite3 calls.

#include "core/database/app_database.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/repositories/device_receipt_sequence_repository.h"
#include "core/repositories/sales_repository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "raw_insert.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace venquil;
using namespace venquil::bench;

namespace {

constexpr int kSeededSales = 100000;
const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");

SaleEntry saleNumbered(qint64 n, qint64 receiptNumber) {
    SaleEntry sale;
    sale.id = QStringLiteral("sale-%1").arg(n);
    sale.tenantId = kTenant;
    sale.locationId = kLocation;
    sale.orderId = QStringLiteral("order-%1").arg(n);
    sale.receiptNumber = receiptNumber;
    sale.receiptSeries = QStringLiteral("lokaal");
    sale.status = QStringLiteral("finalized");
    sale.settlementType = QStringLiteral("immediate");
    sale.paymentStatus = QStringLiteral("paid");
    sale.subtotalCents = 2066;
    sale.taxCents = 434;
    sale.totalCents = 2500;
    sale.paidTotalCents = 2500;
    sale.currencyCode = QStringLiteral("EUR");
    sale.createdAt = QDateTime::fromSecsSinceEpoch(1765790527 + n, Qt::UTC);
    return sale;
}

SaleLineEntry lineOf(const QString& saleId, int i) {
    return {saleId + QStringLiteral("-l%1").arg(i),
            saleId,
            QStringLiteral("ol-%1").arg(i),
            std::nullopt,
            QStringLiteral("p-%1").arg(i),
            QStringLiteral("product"),
            QStringLiteral("Bitterballen"),
            1.0,
            250,
            250,
            QStringLiteral("tax-21"),
            QStringLiteral("rg-1"),
            2100,
            false};
}

SalePaymentEntry paymentOf(const QString& saleId, int i) {
    return {saleId + QStringLiteral("-p%1").arg(i),
            saleId,
            i == 0 ? QStringLiteral("cash") : QStringLiteral("card"),
            1250,
            QStringLiteral("EUR"),
            QStringLiteral("paid"),
            QDateTime::currentDateTimeUtc()};
}

// Writes one sale with its lines and payments and a fresh receipt number, in one transaction.
void writeSale(AppDatabase& d, qint64 n) {
    d.connection().transaction([&] {
        const qint64 receipt = DeviceReceiptSequenceRepository(d).incrementAndGetSequence(kLocation);
        SalesRepository sales(d);
        const SaleEntry sale = saleNumbered(n, receipt);
        sales.createSale(sale);
        for (int i = 0; i < 10; ++i)
            sales.createSaleLine(lineOf(sale.id, i));
        for (int i = 0; i < 2; ++i)
            sales.createSalePayment(paymentOf(sale.id, i));
    });
}

// One seeded file per process; each benchmark works on its own copy.
const QString& seededFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        AppDatabase database([] { return dir.path(); });
        database
            .run([](AppDatabase& d) {
                d.connection().transaction([&] {
                    for (qint64 n = 1; n <= kSeededSales; ++n)
                        SalesRepository(d).createSale(saleNumbered(n, n));
                });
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

void BM_SaleThroughStores(benchmark::State& state) {
    QTemporaryDir dir;
    copyOfSeededFile(dir);
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase& d) { writeSale(d, 0); }).waitForFinished(); // open, ensure indexes
    qint64 n = kSeededSales;
    for (auto _ : state) {
        const qint64 id = ++n;
        database.run([id](AppDatabase& d) { writeSale(d, id); }).waitForFinished();
    }
}
BENCHMARK(BM_SaleThroughStores)->Unit(benchmark::kMicrosecond);

void BM_SaleRawSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = copyOfSeededFile(dir);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT OR IGNORE INTO device_receipt_sequences (location_id) VALUES ('loc-1')", nullptr,
                 nullptr, nullptr);
    RawInsert sale = prepareInsert(db, schema::salesTable());
    RawInsert line = prepareInsert(db, schema::saleLinesTable());
    RawInsert payment = prepareInsert(db, schema::salePaymentsTable());
    sqlite3_stmt* draw = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE device_receipt_sequences SET last_sequence = last_sequence + 1 "
                       "WHERE location_id = 'loc-1' RETURNING last_sequence",
                       -1, &draw, nullptr);
    qint64 n = 0;
    for (auto _ : state) {
        const std::string id = "raw-" + std::to_string(++n);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_step(draw);
        sqlite3_reset(draw);
        runInsert(sale, id, "x");
        for (int i = 0; i < 10; ++i)
            runInsert(line, id + "-l" + std::to_string(i), "x");
        for (int i = 0; i < 2; ++i)
            runInsert(payment, id + "-p" + std::to_string(i), "x");
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (auto* st : {sale.statement, line.statement, payment.statement, draw})
        sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_SaleRawSqlite)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {
// The same sale writes without the hop to the worker: all iterations inside one job.
void BM_SaleThroughStoresInOneJob(benchmark::State& state) {
    QTemporaryDir dir;
    copyOfSeededFile(dir);
    AppDatabase database([&] { return dir.path(); });
    database
        .run([&state](AppDatabase& d) {
            qint64 n = kSeededSales;
            for (auto _ : state)
                writeSale(d, ++n);
        })
        .waitForFinished();
}
BENCHMARK(BM_SaleThroughStoresInOneJob)->Unit(benchmark::kMicrosecond);
} // namespace
