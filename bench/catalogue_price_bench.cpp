// The sales screen's product load as the program runs it (loadPosShellProducts: products, barcodes,
// tab colours and each shown product's prices resolved to a tile price) on a catalogue of 20 000 active
// products with 3 prices and a barcode each, 200 of them on the sales screen (the others are sold by scan
// or search only). Once as the store keeps the price index, once after dropping it, for comparison.

#include "app/pos_shell/catalogue/pos_shell_catalogue.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"

#include <QTemporaryDir>

#include "support/catalogue_fixture.h"

#include <benchmark/benchmark.h>

using namespace venquil;
using namespace venquil::bench;

namespace catalogue_price_bench {

constexpr int kShownProducts = kCatalogueShownProducts;

PosCatalogueScope scope() {
    PosCatalogueScope s;
    s.tenantId = kCatalogueTenant;
    s.locationId = QStringLiteral("loc-1");
    s.nowUtc = kCatalogueSeedTime.addDays(30);
    return s;
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kShownProducts);
    state.counters["per_product"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kShownProducts),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void loadScreen(benchmark::State& state, bool dropPriceIndex) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    seedCatalogue(database);
    const PosCatalogueScope s = scope();
    // The first load opens the stores (their one-time index set-up) outside the measurement.
    database
        .run([&](AppDatabase& d) {
            loadPosShellProducts(d, s);
            if (dropPriceIndex)
                d.connection().exec("DROP INDEX IF EXISTS idx_product_prices_product_id");
        })
        .waitForFinished();
    for (auto _ : state) {
        const qsizetype shown =
            database.run([&s](AppDatabase& d) { return loadPosShellProducts(d, s).size(); }).result();
        if (shown != kShownProducts) {
            state.SkipWithError("the screen did not get its 200 priced products");
            break;
        }
    }
    report(state);
}

void BM_SalesScreenPriceLoad(benchmark::State& state) {
    loadScreen(state, false);
}
BENCHMARK(BM_SalesScreenPriceLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SalesScreenPriceLoadWithoutIndex(benchmark::State& state) {
    loadScreen(state, true);
}
BENCHMARK(BM_SalesScreenPriceLoadWithoutIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace catalogue_price_bench
