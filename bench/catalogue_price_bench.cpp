// The sales screen's product load as the program runs it (loadPosShellProducts: products, barcodes,
// tab colours and each shown product's prices resolved to a tile price) on a catalogue of 20 000 active
// products with 3 prices and a barcode each, 200 of them on the sales screen (the others are sold by scan
// or search only). Once as the store keeps the price index, once after dropping it, for comparison.

#include "app/pos_shell/pos_shell_catalogue.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/repositories/product_barcode_repository.h"
#include "core/repositories/product_price_repository.h"
#include "core/repositories/product_repository.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace venquil;

namespace {

constexpr int kProducts = 20000;
constexpr int kPricesPerProduct = 3;
constexpr int kShownProducts = 200;

const QDateTime kSeedTime = QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC);

QString productId(int i) {
    return QStringLiteral("prod-%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The products of the screen, spread over the catalogue.
bool shownOnScreen(int i) {
    return i % (kProducts / kShownProducts) == 7;
}

void seedCatalogue(AppDatabase& database) {
    database
        .run([](AppDatabase& d) {
            d.connection().transaction([&] {
                ProductRepository products(d);
                ProductPriceRepository prices(d);
                ProductBarcodeRepository barcodes(d);
                static const char* types[kPricesPerProduct] = {"default", "member", "custom"};
                for (int i = 0; i < kProducts; ++i) {
                    ProductEntry product;
                    product.id = productId(i);
                    product.tenantId = QStringLiteral("tenant");
                    product.name = QStringLiteral("Artikel %1").arg(i);
                    product.sku = QStringLiteral("SKU-%1").arg(i);
                    product.taxRateId = QStringLiteral("tax-21");
                    product.revenueGroupId = QStringLiteral("rg-%1").arg(i % 20);
                    product.productType = QStringLiteral("simple");
                    product.productRole = QStringLiteral("normal");
                    product.showOnMainGrid = shownOnScreen(i);
                    product.isActive = true;
                    product.version = 1;
                    product.createdAt = kSeedTime;
                    product.updatedAt = kSeedTime.addSecs(i);
                    products.create(product);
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
                        e.createdAt = kSeedTime;
                        e.updatedAt = kSeedTime;
                        prices.create(e);
                    }
                    ProductBarcodeEntry barcode;
                    barcode.id = productId(i) + QStringLiteral("-ean");
                    barcode.productId = productId(i);
                    barcode.tenantId = QStringLiteral("tenant");
                    barcode.barcode = QStringLiteral("87%1").arg(i, 11, 10, QLatin1Char('0'));
                    barcode.barcodeType = QStringLiteral("ean13");
                    barcode.isPrimary = true;
                    barcode.createdAt = kSeedTime;
                    barcode.updatedAt = kSeedTime;
                    barcodes.create(barcode);
                }
            });
        })
        .waitForFinished();
}

PosCatalogueScope scope() {
    PosCatalogueScope s;
    s.tenantId = QStringLiteral("tenant");
    s.locationId = QStringLiteral("loc-1");
    s.nowUtc = kSeedTime.addDays(30);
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

} // namespace
