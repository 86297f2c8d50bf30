// The sales screen's price load: the prices of 200 shown products, one listActive per product, out of a
// catalogue of 20 000 products with 3 prices each. Once through the store (which keeps the product_id
// index), once with the same query after dropping that index, for comparison.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/repositories/product_price_repository.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace venquil;

namespace {

constexpr int kProducts = 20000;
constexpr int kPricesPerProduct = 3;
constexpr int kShownProducts = 200;

QString productId(int i) {
    return QStringLiteral("prod-%1").arg(i, 5, 10, QLatin1Char('0'));
}

void seedCatalogue(AppDatabase& database) {
    database
        .run([](AppDatabase& d) {
            const QDateTime now = QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC);
            d.connection().transaction([&] {
                ProductPriceRepository prices(d);
                static const char* types[kPricesPerProduct] = {"default", "member", "custom"};
                for (int i = 0; i < kProducts; ++i) {
                    for (int k = 0; k < kPricesPerProduct; ++k) {
                        ProductPriceEntry e;
                        e.id = productId(i) + QStringLiteral("-price-%1").arg(k);
                        e.tenantId = QStringLiteral("tenant");
                        e.productId = productId(i);
                        e.priceType = QString::fromLatin1(types[k]);
                        e.priceListId = k == 2
                                            ? std::optional<QString>(QStringLiteral("list-happy-hour-2024"))
                                            : std::nullopt;
                        e.priceCents = 100 + i % 900 + k * 10;
                        e.currencyCode = QStringLiteral("EUR");
                        e.isDefault = k == 0;
                        e.isActive = true;
                        e.version = 1;
                        e.createdAt = now;
                        e.updatedAt = now;
                        prices.create(e);
                    }
                }
            });
        })
        .waitForFinished();
}

// The products of one screen, spread over the catalogue.
QStringList shownProducts() {
    QStringList ids;
    for (int i = 0; i < kShownProducts; ++i)
        ids << productId(i * (kProducts / kShownProducts) + 7);
    return ids;
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kShownProducts);
    state.counters["per_product"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kShownProducts),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_SalesScreenPriceLoad(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    seedCatalogue(database);
    const QStringList ids = shownProducts();
    for (auto _ : state) {
        const std::size_t found = database
                                      .run([&ids](AppDatabase& d) {
                                          ProductPriceRepository prices(d);
                                          std::size_t n = 0;
                                          for (const QString& id : ids)
                                              n += prices.listActive(id).size();
                                          return n;
                                      })
                                      .result();
        if (found != static_cast<std::size_t>(kShownProducts * kPricesPerProduct))
            state.SkipWithError("unexpected price count");
        benchmark::DoNotOptimize(found);
    }
    report(state);
}
BENCHMARK(BM_SalesScreenPriceLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lookups inside one read transaction: outside one, every query takes and drops SQLite's file
// lock (fcntl calls) and looks at the write-ahead log again, which the profile shows as the largest cost.
void BM_SalesScreenPriceLoadInOneReadTransaction(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    seedCatalogue(database);
    const QStringList ids = shownProducts();
    for (auto _ : state) {
        const std::size_t found = database
                                      .run([&ids](AppDatabase& d) {
                                          return d.connection().transaction([&] {
                                              ProductPriceRepository prices(d);
                                              std::size_t n = 0;
                                              for (const QString& id : ids)
                                                  n += prices.listActive(id).size();
                                              return n;
                                          });
                                      })
                                      .result();
        if (found != static_cast<std::size_t>(kShownProducts * kPricesPerProduct))
            state.SkipWithError("unexpected price count");
        benchmark::DoNotOptimize(found);
    }
    report(state);
}
BENCHMARK(BM_SalesScreenPriceLoadInOneReadTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SalesScreenPriceLoadWithoutIndex(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    seedCatalogue(database);
    database
        .run(
            [](AppDatabase& d) { d.connection().exec("DROP INDEX IF EXISTS idx_product_prices_product_id"); })
        .waitForFinished();
    const QStringList ids = shownProducts();
    for (auto _ : state) {
        const std::size_t found =
            database
                .run([&ids](AppDatabase& d) {
                    std::size_t n = 0;
                    for (const QString& id : ids)
                        n += schema::productPricesTable()
                                 .select(d.connection(),
                                         "WHERE \"product_id\" = ? AND \"is_active\" = 1 AND \"deleted_at\" "
                                         "IS NULL "
                                         "ORDER BY \"is_default\" DESC, \"price_type\" ASC LIMIT ?",
                                         id, static_cast<qint64>(ProductPriceRepository::kDefaultListLimit))
                                 .size();
                    return n;
                })
                .result();
        benchmark::DoNotOptimize(found);
    }
    report(state);
}
BENCHMARK(BM_SalesScreenPriceLoadWithoutIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
