// One signage bundle for a screen of 4 product-list slides of 24 items each (screen categories, allergens
// shown) over a catalogue of 5 000 products with a price and two allergens each and some sold-out marks:
// built as the bundle route builds it for every request (SignageBundleBuilder in a database job), and the
// raw floor: the same SQLite reads (products of the category, their prices, their allergens, the sold-out
// marks) through the plain sqlite3 API on the same file, rows read and dropped.

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/sql/connection.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/signage/signage_bundle_builder.h"
#include "raw_insert.h"
#include "support/bench_application.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace venquil;

namespace signage_bundle_bench {

// Together these sizes give 1250 products per category, of which a slide shows the first 24, so a
// complete bundle holds 4 * 24 = 96 items. The figure 96 is also written out in the two error
// texts below and has to follow when a size changes.
constexpr int kProducts = 5000;
constexpr int kCategories = 4;
constexpr int kItemsPerSlide = 24;
const QString kTenant = QStringLiteral("tenant");
const QString kLocation = QStringLiteral("loc-1");
// A fixed moment in UTC, so the catalogue rows carry the same times in each run.
const QDateTime kSeedTime = QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC);

// Pads the number to five digits, so 7 becomes prod-00007 and text order equals number order for
// the whole catalogue. The ids hold no quotes or backslashes, which the raw reads rely on when
// they paste them into a JSON array.
QString productId(int i) {
    return QStringLiteral("prod-%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Seeding, the slides and the raw query all derive the category id here, so a slide's source
// matches a category that exists.
QString categoryId(int c) {
    return QStringLiteral("cat-%1").arg(c);
}

// Fills the catalogue in one database job and blocks until it has finished, so that a caller finds
// the rows in place.
void seedCatalogue(AppDatabase& database) {
    database
        .run([](AppDatabase& d) {
            // One transaction around the whole catalogue spares SQLite a commit per row, which
            // would dominate the seeding of thousands of rows.
            d.connection().transaction([&] {
                ProductRepository products(d);
                ProductPriceRepository prices(d);
                ProductAllergenRepository allergens(d);
                UuidIdSource ids;
                SystemClock clock;
                ProductAvailabilityRepository availability(d, ids, clock);
                // The number of codes returns as the 6 in the remainders below; adding or removing
                // a code means changing both of them.
                static const char* codes[] = {"gluten", "melk", "ei", "noten", "soja", "selderij"};
                for (int c = 0; c < kCategories; ++c) {
                    schema::ScreenCategory category;
                    category.id = categoryId(c);
                    category.tenantId = kTenant;
                    category.name = QStringLiteral("Groep %1").arg(c);
                    category.sortOrder = c;
                    category.isActive = true;
                    category.createdAt = category.updatedAt = kSeedTime;
                    schema::screenCategoriesTable().insert(d.connection(), category);
                }
                for (int i = 0; i < kProducts; ++i) {
                    ProductEntry product;
                    product.id = productId(i);
                    product.tenantId = kTenant;
                    product.name = QStringLiteral("Artikel %1").arg(i);
                    product.descriptionShort = QStringLiteral("Huisgemaakt, met seizoensgroente");
                    product.sku = QStringLiteral("SKU-%1").arg(i);
                    product.taxRateId = QStringLiteral("tax-9");
                    product.revenueGroupId = QStringLiteral("rg-%1").arg(i % 20);
                    product.productType = QStringLiteral("simple");
                    product.productRole = QStringLiteral("normal");
                    product.isActive = true;
                    product.version = 1;
                    product.createdAt = kSeedTime;
                    product.updatedAt = kSeedTime;
                    products.create(product);
                    ProductPriceEntry price;
                    price.id = productId(i) + QStringLiteral("-price");
                    price.tenantId = kTenant;
                    price.productId = productId(i);
                    price.priceType = QStringLiteral("default");
                    // Prices run from 250 to 1149 cents and then repeat: product 899 costs 1149,
                    // product 900 costs 250 again.
                    price.priceCents = 250 + i % 900;
                    price.currencyCode = QStringLiteral("EUR");
                    price.isDefault = true;
                    price.isActive = true;
                    price.version = 1;
                    price.createdAt = price.updatedAt = kSeedTime;
                    prices.create(price);
                    // Two neighbouring codes, wrapping at the end of the list, so the pair never
                    // holds the same code twice: product 4 gets soja and selderij, product 5 gets
                    // selderij and gluten.
                    allergens.saveCodesForProduct(
                        {QString::fromLatin1(codes[i % 6]), QString::fromLatin1(codes[(i + 1) % 6])},
                        productId(i), kTenant);
                    schema::ProductScreenCategoryLink link;
                    link.productId = productId(i);
                    // Products are dealt out over the categories in turn, and the division numbers
                    // them within their category. Product 9 goes to cat-1 at position 2. Positions
                    // are unique inside a category, so the first 24 are the same in each run; over
                    // the four categories these are products 0 to 95.
                    link.categoryId = categoryId(i % kCategories);
                    link.sortOrder = i / kCategories;
                    link.createdAt = kSeedTime;
                    schema::productScreenCategoryLinksTable().insert(d.connection(), link);
                    // Marks products 0, 97, 194 and so on up to 4947, which is 52 marks. Only
                    // product 0 lies among the first 24 of its category; product 97 is at position
                    // 24 of cat-1, just past them.
                    if (i % 97 == 0)
                        availability.setStatus(kTenant, kLocation, productId(i),
                                               ProductAvailabilityStatus::soldOut);
                }
            });
        })
        .waitForFinished();
}

// Builds the screen in memory only; it is handed to the builder as an argument and not stored in
// the database.
SignageScreen menuScreen() {
    SignageScreen screen;
    screen.number = 1;
    screen.name = QStringLiteral("Bar");
    for (int c = 0; c < kCategories; ++c) {
        SignageSlide slide;
        slide.id = QStringLiteral("slide-%1").arg(c);
        slide.title = QStringLiteral("Groep %1").arg(c);
        slide.sourceKind = SignageSourceKind::screenCategory;
        slide.sourceId = categoryId(c);
        // The raw query gets the same number as its LIMIT, so both benchmarks cover equally many
        // products.
        slide.maxItems = kItemsPerSlide;
        slide.showAllergens = true;
        screen.slides.append(slide);
    }
    return screen;
}

// Adds up the lengths of the item arrays over the slides, so the benchmark can tell a full bundle
// from a short one, which would be quicker to build and give a flattering time.
qsizetype itemsOf(const Json& bundle) {
    qsizetype items = 0;
    for (const Json& slide : bundle.at("slides"))
        items += static_cast<qsizetype>(slide.at("items").size());
    return items;
}

// The folder is declared before the database because the database asks it for its path, and
// because members are destroyed in reverse order: the database goes first, then the folder with
// its files. The constructor body seeds once both exist.
struct SeededRegister {
    QTemporaryDir dir;
    AppDatabase database{[this] { return dir.path(); }};
    SeededRegister() { seedCatalogue(database); }
};

// The first call creates and seeds the register; later calls return the same one, so the cost of
// 5000 products is paid once for both benchmarks.
SeededRegister& seeded() {
    static SeededRegister& shared = bench::keptToTheEnd(new SeededRegister());
    return shared;
}

// Runs one build as a database job and waits for its result, so the measured time includes handing
// over the job and getting the bundle back. The builder is made anew inside the job, and the
// screen is captured by value.
Json buildOnce(AppDatabase& database, const SignageScreen& screen) {
    return database
        .run([screen](AppDatabase& d) {
            return SignageBundleBuilder(d, kTenant, kLocation)
                .buildBundle(SignageBranding::standaard(), false, screen);
        })
        .result();
}

// Counts products rather than bundles: 10 iterations are reported as 960 items. Both benchmarks
// use it, so their rates can be compared directly.
void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kCategories * kItemsPerSlide);
}

void BM_SignageBundleBuild(benchmark::State& state) {
    AppDatabase& database = seeded().database;
    const SignageScreen screen = menuScreen();
    buildOnce(database, screen); // opens the stores and their indexes outside the measurement
    for (auto _ : state) {
        const Json bundle = buildOnce(database, screen);
        // Checked in each iteration, so a bundle with missing items ends the run with an error
        // instead of a time.
        if (itemsOf(bundle) != kCategories * kItemsPerSlide) {
            state.SkipWithError("the bundle did not get its 96 items");
            break;
        }
        benchmark::DoNotOptimize(bundle);
    }
    report(state);
}
// Wall-clock time, because the benchmark thread waits for a database job and its own CPU time need
// not contain that work.
BENCHMARK(BM_SignageBundleBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reads through sqlite3 directly, statements prepared once.
void rawReads(benchmark::State& state) {
    const QString path = seeded().dir.filePath(QString::fromLatin1(AppDatabase::kFileName));
    // The application's database is closed, and the close awaited, before the plain connection
    // opens the same file.
    seeded().database.close().waitForFinished();
    using bench::check;
    sqlite3* db = bench::openChecked(path.toStdString());
    // Closes the connection on each way out of the function, also when a check throws.
    // sqlite3_close_v2 accepts statements that are still open and postpones the real close until
    // they are finalized.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
    sqlite3_stmt* products = nullptr;
    sqlite3_stmt* prices = nullptr;
    sqlite3_stmt* allergens = nullptr;
    sqlite3_stmt* soldOut = nullptr;
    check(db,
          sqlite3_prepare_v2(db,
                             "SELECT p.id, p.name, p.description_short, p.image_url FROM "
                             "product_screen_category_links l JOIN products p ON p.id = l.product_id "
                             "WHERE p.tenant_id = ?1 AND (p.location_id IS NULL OR p.location_id = '' OR "
                             "p.location_id = ?2) AND p.is_active = 1 AND p.deleted_at IS NULL AND "
                             "l.category_id = ?3 ORDER BY l.sort_order, p.name LIMIT ?4",
                             -1, &products, nullptr),
          "prepare products");
    check(db,
          sqlite3_prepare_v2(db,
                             "SELECT product_id, price_cents FROM product_prices WHERE product_id IN "
                             "(SELECT value FROM json_each(?1)) AND is_active = 1 AND deleted_at IS NULL",
                             -1, &prices, nullptr),
          "prepare prices");
    check(db,
          sqlite3_prepare_v2(db,
                             "SELECT pa.product_id, a.code FROM product_allergens pa JOIN allergens a ON "
                             "a.id = pa.allergen_id WHERE pa.product_id IN (SELECT value FROM json_each(?1))",
                             -1, &allergens, nullptr),
          "prepare allergens");
    check(db,
          sqlite3_prepare_v2(db,
                             "SELECT product_id, status FROM product_availability WHERE tenant_id = ?1 AND "
                             "location_id = ?2",
                             -1, &soldOut, nullptr),
          "prepare availability");
    // SQLITE_TRANSIENT makes SQLite copy the text. The callers pass temporary strings that are
    // gone before the statement is stepped, so a stored pointer would dangle.
    const auto bindText = [](sqlite3_stmt* statement, int index, const std::string& text) {
        sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    };
    std::int64_t rows = 0;
    for (auto _ : state) {
        for (int c = 0; c < kCategories; ++c) {
            // A statement that has been stepped must be reset before it is bound again; otherwise
            // SQLite refuses the new values with SQLITE_MISUSE.
            sqlite3_reset(products);
            bindText(products, 1, kTenant.toStdString());
            bindText(products, 2, kLocation.toStdString());
            bindText(products, 3, categoryId(c).toStdString());
            sqlite3_bind_int(products, 4, kItemsPerSlide);
            // Collects the ids as a JSON array for json_each, for instance
            // ["prod-00000","prod-00004"]. A size above 1 means an id already follows the bracket,
            // so a comma is due. Without products it becomes [], which matches no rows.
            std::string ids = "[";
            while (sqlite3_step(products) == SQLITE_ROW) {
                ids += (ids.size() > 1 ? ",\"" : "\"");
                ids += reinterpret_cast<const char*>(sqlite3_column_text(products, 0));
                ids += "\"";
                benchmark::DoNotOptimize(sqlite3_column_text(products, 1));
                ++rows;
            }
            ids += "]";
            // Both statements take the id array as their only parameter and have the value of
            // interest in column 1, so one loop serves them.
            for (sqlite3_stmt* statement : {prices, allergens}) {
                sqlite3_reset(statement);
                bindText(statement, 1, ids);
                while (sqlite3_step(statement) == SQLITE_ROW)
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            }
            // This query is not limited to the products on the slide: it reads the marks of the
            // whole location, once for each of the four slides.
            sqlite3_reset(soldOut);
            bindText(soldOut, 1, kTenant.toStdString());
            bindText(soldOut, 2, kLocation.toStdString());
            while (sqlite3_step(soldOut) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_text(soldOut, 1));
        }
    }
    for (sqlite3_stmt* statement : {products, prices, allergens, soldOut})
        sqlite3_finalize(statement);
    // Only product rows are counted, so 10 iterations must give 960. A mismatch means the floor
    // was measured on other work than the bundle.
    if (rows != static_cast<std::int64_t>(state.iterations()) * kCategories * kItemsPerSlide)
        state.SkipWithError("the raw reads did not find the 96 products");
    report(state);
}

void BM_SignageBundleRawReads(benchmark::State& state) {
    // Turns a failed SQLite check into an error on this benchmark, so the exception does not
    // escape and end the whole bench program.
    try {
        rawReads(state);
    } catch (const bench::RawSqliteError& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_SignageBundleRawReads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace signage_bundle_bench
