// Booking the stock of a finalized sale of 100 lines, each of its own counted product, inside the sale's
// transaction through the register's stock link, against the same reads and per-line updates of
// order_lines and product_availability with raw sqlite3 calls in one transaction. Both start every run
// from the same unbooked order and must leave every line booked and every count lowered by one.

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"

#include <QTemporaryDir>

#include "raw_insert.h"
#include "support/bench_application.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace venquil;
using namespace venquil::bench;

namespace stock_booking_bench {

constexpr int kLines = 100;
// Enough units that no run sells a product out.
constexpr qint64 kStartCount = 1'000'000'000;

const QString& tenant() {
    static const QString value = QStringLiteral("tenant-1");
    return value;
}
const QString& location() {
    static const QString value = QStringLiteral("loc-1");
    return value;
}
const QString& orderId() {
    static const QString value = QStringLiteral("order-1");
    return value;
}

QDateTime seededAt() {
    return QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
}

// The finalized order with one line of 1 of each product p-000 … p-099, each counted, and 20 products sold
// out without a count beside them.
void seedCountedOrder(AppDatabase& d) {
    SequenceIdSource ids(QStringLiteral("av"));
    FixedClock clock(seededAt());
    ProductAvailabilityRepository store(d, ids, clock);
    OrderFoundationEntry order;
    order.id = orderId();
    order.tenantId = tenant();
    order.locationId = location();
    order.orderType = QStringLiteral("direct_sale");
    order.salesChannel = QStringLiteral("pos");
    order.status = QStringLiteral("finalized");
    order.version = 1;
    order.createdAt = order.updatedAt = seededAt();
    OrderFoundationRepository(d).create(order);
    for (int i = 0; i < kLines; ++i) {
        const QString productId = QStringLiteral("p-%1").arg(i, 3, 10, QLatin1Char('0'));
        store.setStatus(tenant(), location(), productId, ProductAvailabilityStatus::low,
                        AvailabilityChange{.remainingCount = kStartCount});
        OrderLineEntry line;
        line.id = QStringLiteral("line-%1").arg(i, 3, 10, QLatin1Char('0'));
        line.tenantId = tenant();
        line.locationId = location();
        line.orderId = orderId();
        line.productId = productId;
        line.lineType = QStringLiteral("product");
        line.name = QStringLiteral("Artikel %1").arg(i);
        line.quantity = 1;
        line.unitPriceCents = 250;
        line.totalCents = 250;
        line.taxRateId = QStringLiteral("tax-21");
        line.version = 1;
        line.createdAt = line.updatedAt = seededAt().addSecs(i);
        OrderLineRepository(d).create(line);
    }
    for (int i = 0; i < 20; ++i)
        store.setStatus(tenant(), location(), QStringLiteral("p-uit-%1").arg(i),
                        ProductAvailabilityStatus::soldOut);
}

void unbook(sqlite3* db) {
    execChecked(db, "UPDATE order_lines SET stock_booked_qty = 0");
}

// Every line booked once per run and every count lowered by as many runs.
void expectBooked(sqlite3* db, qint64 runs) {
    RawStatement booked(db, "SELECT count(*) FROM order_lines WHERE stock_booked_qty = 1");
    check(db, sqlite3_step(booked.handle()), "count booked");
    const qint64 lines = sqlite3_column_int64(booked.handle(), 0);
    RawStatement counts(db, "SELECT count(*) FROM product_availability WHERE remaining_count = ?");
    counts.bind(1, static_cast<std::int64_t>(kStartCount - runs));
    check(db, sqlite3_step(counts.handle()), "count stock");
    const qint64 lowered = sqlite3_column_int64(counts.handle(), 0);
    if (lines != kLines || lowered != kLines)
        throw RawSqliteError("booked " + std::to_string(lines) + " lines and lowered " +
                             std::to_string(lowered) + " counts, expected " + std::to_string(kLines));
}

// Seeds a fresh register file and runs `setUp` on its worker; the body `setUp` returns runs once per
// iteration after the order was unbooked (not timed). Afterwards every line must be booked by each run.
template <typename SetUp> void onSeededRegister(benchmark::State& state, SetUp setUp) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    database.run([](AppDatabase& d) { seedCountedOrder(d); }).waitForFinished();
    database
        .run([&state, &setUp](AppDatabase& d) {
            runOrSkip(state, [&] {
                sqlite3* db = d.connection().handle();
                setUp(d, [&](const auto& book) {
                    qint64 runs = 0;
                    for (auto _ : state) {
                        state.PauseTiming();
                        unbook(db);
                        state.ResumeTiming();
                        book();
                        ++runs;
                    }
                    expectBooked(db, runs);
                });
            });
        })
        .waitForFinished();
}

// The booking as the finalize command runs it: inside the sale's transaction, through the stock link.
void BM_StockBookingAtCheckout(benchmark::State& state) {
    onSeededRegister(state, [](AppDatabase& d, const auto& measure) {
        SequenceIdSource ids(QStringLiteral("ev"));
        ProductAvailabilityRepository local(d, ids, SystemClock::instance());
        VoorraadNaarHoofdkassa link(
            d, local, [] { return QStringLiteral("device-1"); }, ids, SystemClock::instance(), tenant(),
            location());
        OrderVoorraadBoeking booking(d, link);
        measure([&] { d.connection().transaction([&] { booking.bijAfrekenen(orderId()); }); });
    });
}
BENCHMARK(BM_StockBookingAtCheckout)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the order, its lines and the location's counted products read once, then per line the
// product's row read and its count and the line's booked quantity written, then the order and its live
// lines read again for returns; one transaction, statements prepared once.
void BM_StockBookingRawSqlite(benchmark::State& state) {
    onSeededRegister(state, [](AppDatabase& d, const auto& measure) {
        sqlite3* db = d.connection().handle();
        RawStatement order(db, "SELECT * FROM orders WHERE id = ?");
        RawStatement allLines(
            db, "SELECT * FROM order_lines WHERE order_id = ? ORDER BY created_at ASC LIMIT 5000");
        RawStatement liveLines(db, "SELECT * FROM order_lines WHERE order_id = ? AND deleted_at IS NULL "
                                   "ORDER BY created_at ASC LIMIT 5000");
        RawStatement counted(db, "SELECT product_id, remaining_count FROM product_availability "
                                 "WHERE tenant_id = ? AND location_id = ?");
        RawStatement product(db, "SELECT * FROM product_availability "
                                 "WHERE tenant_id = ? AND location_id = ? AND product_id = ?");
        RawStatement lower(db, "UPDATE product_availability SET status = 'low', "
                               "remaining_count = remaining_count - 1, version = version + 1, "
                               "updated_at = ? WHERE tenant_id = ? AND location_id = ? AND product_id = ?");
        RawStatement book(db, "UPDATE order_lines SET stock_booked_qty = 1 WHERE id = ?");
        const std::string t = tenant().toStdString();
        const std::string l = location().toStdString();
        const std::string o = orderId().toStdString();
        std::vector<std::string> lineIds;
        std::vector<std::string> productIds;
        for (int i = 0; i < kLines; ++i) {
            lineIds.push_back(QStringLiteral("line-%1").arg(i, 3, 10, QLatin1Char('0')).toStdString());
            productIds.push_back(QStringLiteral("p-%1").arg(i, 3, 10, QLatin1Char('0')).toStdString());
        }
        measure([&] {
            execChecked(db, "BEGIN");
            order.bind(1, o).run();
            allLines.bind(1, o).run();
            counted.bind(1, t).bind(2, l).run();
            const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
            for (int i = 0; i < kLines; ++i) {
                product.bind(1, t).bind(2, l).bind(3, productIds[i]).run();
                lower.bind(1, now).bind(2, t).bind(3, l).bind(4, productIds[i]).runChanging(1);
                book.bind(1, lineIds[i]).runChanging(1);
            }
            order.bind(1, o).run();
            liveLines.bind(1, o).run();
            execChecked(db, "COMMIT");
        });
    });
}
BENCHMARK(BM_StockBookingRawSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace stock_booking_bench
