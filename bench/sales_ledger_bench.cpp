// Writing one sale (10 lines, 2 payments) and drawing its receipt number in one transaction, on a file
// of earlier real finalizations: through the stores, against the same rows with raw sqlite3 calls. Both
// paths must grow the file by the same rows, or the benchmark stops.

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"

#include <QTemporaryDir>

#include "raw_insert.h"
#include "support/register_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

using namespace venquil;
using namespace venquil::bench;

namespace sales_ledger_bench {

using Growth = std::map<std::string, std::int64_t>;

SaleEntry saleNumbered(qint64 n, qint64 receiptNumber) {
    SaleEntry sale;
    sale.id = QStringLiteral("ledger-sale-%1").arg(n);
    sale.tenantId = kBenchTenant;
    sale.locationId = kBenchLocation;
    sale.orderId = QStringLiteral("ledger-order-%1").arg(n);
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
    sale.createdAt = kBenchTime.addSecs(n);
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

SalePaymentEntry paymentOf(const QString& saleId, int i, const QDateTime& at) {
    return {saleId + QStringLiteral("-p%1").arg(i),
            saleId,
            i == 0 ? QStringLiteral("cash") : QStringLiteral("card"),
            1250,
            QStringLiteral("EUR"),
            QStringLiteral("paid"),
            at};
}

// Writes one sale with its lines and payments and a fresh receipt number, in one transaction.
void writeSale(AppDatabase& d, qint64 n) {
    d.connection().transaction([&] {
        const qint64 receipt = DeviceReceiptSequenceRepository(d).incrementAndGetSequence(kBenchLocation);
        SalesRepository sales(d);
        const SaleEntry sale = saleNumbered(n, receipt);
        sales.createSale(sale);
        for (int i = 0; i < 10; ++i)
            sales.createSaleLine(lineOf(sale.id, i));
        for (int i = 0; i < 2; ++i)
            sales.createSalePayment(paymentOf(sale.id, i, sale.createdAt));
    });
}

Growth countsOf(AppDatabase& database) {
    return database.run([](AppDatabase& d) { return rowCounts(d.connection().handle()); }).result();
}

// The rows of one store write, from a first write on the copy (which also opens it and makes the
// stores' indexes).
Growth firstWrite(AppDatabase& database, std::unique_ptr<RowTemplates>* rows) {
    return database
        .run([rows](AppDatabase& d) {
            sqlite3* db = d.connection().handle();
            const auto before = rowCounts(db);
            const auto ids = maxRowIds(db);
            traceStatements(db, true, "one store write");
            writeSale(d, 0);
            traceStatements(db, false, "one store write");
            if (rows)
                *rows = std::make_unique<RowTemplates>(db, ids);
            return rowGrowth(before, rowCounts(db));
        })
        .result();
}

void BM_SaleThroughStores(benchmark::State& state) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        copyOfEarlierSalesFile(dir);
        AppDatabase database([&] { return dir.path(); });
        const Growth perSale = firstWrite(database, nullptr);
        const Growth start = countsOf(database);
        qint64 n = 0;
        for (auto _ : state) {
            const qint64 id = ++n;
            database.run([id](AppDatabase& d) { writeSale(d, id); }).waitForFinished();
        }
        expectSameGrowth(scaled(perSale, n), rowGrowth(start, countsOf(database)), "the store writes");
    });
}
BENCHMARK(BM_SaleThroughStores)->Unit(benchmark::kMicrosecond);

// The store write's statements by hand, as writeSale runs them: the outer savepoint, the receipt counter's
// own savepoint with its read of every counter row (the key look-up), its read of the location's row and
// the update that stores the next number, then the sale, its 10 lines and 2 payments (the rows a store
// write inserted, copied with fresh keys), and the release of both savepoints. It writes what the store
// writes: one sale, 10 sale lines, 2 sale payments and the counter update.
void BM_SaleRawSqlite(benchmark::State& state) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        copyOfEarlierSalesFile(dir);
        std::unique_ptr<RowTemplates> rows;
        Growth perSale;
        {
            AppDatabase database([&] { return dir.path(); });
            perSale = firstWrite(database, &rows);
            database.close().waitForFinished();
        }
        if (rows->growth() != perSale)
            throw RawSqliteError("the copied rows (" + describe(rows->growth()) + ") are not the sale's (" +
                                 describe(perSale) + ")");
        sqlite3* db = openChecked(dir.filePath(QString::fromLatin1(AppDatabase::kFileName)).toStdString());
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
        execChecked(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        rows->prepare(db);
        RawStatement counters(db, "SELECT * FROM device_receipt_sequences");
        RawStatement counter(db, "SELECT * FROM device_receipt_sequences WHERE location_id = ? LIMIT 1");
        RawStatement store(db, "UPDATE device_receipt_sequences SET last_sequence = ?, updated_at = ? "
                               "WHERE location_id = ?");
        int lastSequence = -1;
        for (int c = 0; c < sqlite3_column_count(counter.handle()); ++c)
            if (std::string(sqlite3_column_name(counter.handle(), c)) == "last_sequence")
                lastSequence = c;
        if (lastSequence < 0)
            throw RawSqliteError("the receipt counters have no last_sequence column");
        const std::string location = kBenchLocation.toStdString();
        const auto start = rowCounts(db);
        qint64 n = 0;
        for (auto _ : state) {
            const qint64 id = ++n;
            execChecked(db, "SAVEPOINT raw_sale");
            execChecked(db, "SAVEPOINT raw_receipt");
            counters.run();
            check(db, sqlite3_bind_text(counter.handle(), 1, location.c_str(), -1, SQLITE_TRANSIENT),
                  "bind the counter's location");
            if (sqlite3_step(counter.handle()) != SQLITE_ROW)
                throw RawSqliteError("the location has no receipt counter");
            const std::int64_t last = sqlite3_column_int64(counter.handle(), lastSequence);
            check(db, sqlite3_reset(counter.handle()), "reset the counter read");
            store.bind(1, last + 1)
                .bind(2, kBenchTime.toSecsSinceEpoch() + id)
                .bind(3, location)
                .runChanging(1);
            execChecked(db, "RELEASE raw_receipt");
            rows->insertAll(id);
            execChecked(db, "RELEASE raw_sale");
        }
        expectSameGrowth(scaled(perSale, n), rowGrowth(start, rowCounts(db)), "the raw writes");
    });
}
BENCHMARK(BM_SaleRawSqlite)->Unit(benchmark::kMicrosecond);

// The same sale writes without the hop to the worker: all iterations inside one job.
void BM_SaleThroughStoresInOneJob(benchmark::State& state) {
    runOrSkip(state, [&] {
        QTemporaryDir dir;
        copyOfEarlierSalesFile(dir);
        AppDatabase database([&] { return dir.path(); });
        const Growth perSale = firstWrite(database, nullptr);
        const Growth start = countsOf(database);
        const qint64 runs = database
                                .run([&state](AppDatabase& d) {
                                    qint64 n = 0;
                                    for (auto _ : state)
                                        writeSale(d, ++n);
                                    return n;
                                })
                                .result();
        expectSameGrowth(scaled(perSale, runs), rowGrowth(start, countsOf(database)), "the store writes");
    });
}
BENCHMARK(BM_SaleThroughStoresInOneJob)->Unit(benchmark::kMicrosecond);

} // namespace sales_ledger_bench
