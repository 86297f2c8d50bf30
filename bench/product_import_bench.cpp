// The product import of the article management page on the benchmark catalogue (20 000 products with 3
// prices and a barcode each, catalogue_fixture.h) on a main register, with a file of 20 000 rows: 10 000
// new articles and 10 000 that match an existing article by barcode (overwritten).
//  - BM_ProductImportEndToEnd: from the file's bytes to the stored rows: reading, the check against the
//    database, and ArticleManagementController::importProducts (batches of rows, each one command and one
//    transaction with every row's change records and audit rows, one quiet reload at the end);
//  - BM_ProductImportEndToEndPerRow: the same with every record saved on its own (saveProduct: one
//    command and one transaction per record), the way the import ran before it was batched;
//  - BM_ProductImportReadAndCheck: reading the file and checking its rows alone;
//  - BM_ProductImportRaw: the floor, bare sqlite3 calls doing the SQLite work of the import on a fresh
//    copy of the same register with the program's connection settings (write-ahead log, synchronous
//    NORMAL, 32 MiB page cache, temporary data in memory), in the program's shape: one transaction per batch
//    of rows (ArticleManagementController::kImportBatchRows) and one savepoint per record inside it. Each
//    record makes the reads the program needs to decide, as prepared statements: the product of its barcode
//    (the check against the database, which tells new from existing), for an update the stored
//    product by id, its live prices and live barcodes (which rows to rewrite); for each of the record's
//    three changes (product, default price, barcode) the latest recorded version and whether its event
//    id is already known. Then its writes: the updates of the existing product and of its default price
//    and barcode rows, and its share of every row the program inserts (new products, prices, barcodes,
//    change records, audit rows, command records), copied from a real import; the growth is checked
//    against it. The reading and checking of the file is not in it (BM_ProductImportReadAndCheck).

#include "app/backoffice/products/article_management_controller.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/use_cases/article_management/product_import.h"

#include "raw_insert.h"
#include "support/article_register.h"
#include "support/bench_task.h"
#include "support/catalogue_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>

using namespace venquil;
using namespace venquil::bench;

namespace product_import_bench {

constexpr int kImportRows = 20000;
constexpr int kImportUpdates = 10000;

// naam,barcode,omzetgroep,prijs,btw: even rows carry the barcode of catalogue product n / 2, odd rows a
// new one.
QByteArray importFile() {
    QByteArray csv = "naam,barcode,omzetgroep,prijs,btw\n";
    for (int i = 0; i < kImportRows; ++i) {
        const bool update = i % 2 == 0;
        const QString barcode = update ? QStringLiteral("87%1").arg(i / 2, 11, 10, QLatin1Char('0'))
                                       : QStringLiteral("99%1").arg(i, 11, 10, QLatin1Char('0'));
        csv += QStringLiteral("Import artikel %1,%2,Omzetgroep %3,\"%4,%5\",21%\n")
                   .arg(i)
                   .arg(barcode)
                   .arg(i % kRevenueGroups)
                   .arg(1 + i % 9)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    }
    return csv;
}

std::vector<ProductImportRow> readAndCheck(ArticleRegister& articles, const QByteArray& bytes) {
    const ProductImportRead read = readProductImportFile(bytes);
    if (!read.file)
        throw RawSqliteError("the file was not read");
    const ProductImportMapping mapping = guessProductImportMapping(read.file->rows.front());
    std::vector<ProductImportRow> rows =
        awaitBenchTask(articles.service().checkProductImport(*read.file, mapping));
    int updates = 0;
    for (const ProductImportRow& row : rows)
        updates += row.rijStatus == ImportRowStatus::bestaatAl ? 1 : 0;
    if (rows.size() != static_cast<std::size_t>(kImportRows) || updates != kImportUpdates)
        throw RawSqliteError("the check found " + std::to_string(updates) + " existing of " +
                             std::to_string(rows.size()));
    return rows;
}

void BM_ProductImportReadAndCheck(benchmark::State& state) {
    runOrSkip(state, [&] {
        ArticleRegister articles;
        const QByteArray bytes = importFile();
        readAndCheck(articles, bytes);
        for (auto _ : state)
            benchmark::DoNotOptimize(readAndCheck(articles, bytes).size());
        state.counters["rows"] = kImportRows;
    });
}
BENCHMARK(BM_ProductImportReadAndCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

// Imports the checked rows through `importAll(register, controller, inputs)`, on a fresh register each
// iteration, and checks the counts.
template <typename ImportAll> void runEndToEnd(benchmark::State& state, ImportAll importAll) {
    runOrSkip(state, [&] {
        const QByteArray bytes = importFile();
        std::map<std::string, std::int64_t> growth;
        for (auto _ : state) {
            state.PauseTiming();
            auto articles = std::make_unique<ArticleRegister>();
            ArticleManagementController controller(articles->service());
            awaitBenchTask(controller.load(false));
            const auto before = articles->database()
                                    .run([](AppDatabase& d) { return rowCounts(d.connection().handle()); })
                                    .result();
            state.ResumeTiming();

            const std::vector<ProductImportRow> rows = readAndCheck(*articles, bytes);
            const ImportProductsResult result =
                importAll(*articles, controller, productImportInputs(rows, true));

            state.PauseTiming();
            if (result.createdCount != kImportRows - kImportUpdates ||
                result.updatedCount != kImportUpdates || !result.failures.isEmpty())
                throw RawSqliteError("the import made " + std::to_string(result.createdCount) +
                                     " and updated " + std::to_string(result.updatedCount) + ", " +
                                     std::to_string(result.failures.size()) + " failed");
            growth =
                rowGrowth(before, articles->database()
                                      .run([](AppDatabase& d) { return rowCounts(d.connection().handle()); })
                                      .result());
            articles.reset();
            state.ResumeTiming();
        }
        for (const auto& [table, rows] : growth)
            state.counters["+" + table] = static_cast<double>(rows);
    });
}

ImportProductsResult importInBatches(ArticleRegister&, ArticleManagementController& controller,
                                     std::vector<ProductEditInput> inputs) {
    return awaitBenchTask(controller.importProducts(std::move(inputs)));
}

void BM_ProductImportEndToEnd(benchmark::State& state) {
    runEndToEnd(state, importInBatches);
}
BENCHMARK(BM_ProductImportEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The import as it ran before: one saveProduct (one command, one transaction) per record, then the
// quiet reload.
ImportProductsResult importPerRow(ArticleRegister& articles, ArticleManagementController& controller,
                                  std::vector<ProductEditInput> inputs) {
    ImportProductsResult result;
    for (const ProductEditInput& input : inputs) {
        awaitBenchTask(articles.service().saveProduct(input));
        ++(input.id ? result.updatedCount : result.createdCount);
    }
    awaitBenchTask(controller.load(false));
    return result;
}

void BM_ProductImportEndToEndPerRow(benchmark::State& state) {
    runEndToEnd(state, importPerRow);
}
BENCHMARK(BM_ProductImportEndToEndPerRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One real import on a register of its own: the rows it inserts (to be inserted again by the raw run) and
// the growth of every table.
std::shared_ptr<RowTemplates> insertedByOneImport(std::map<std::string, std::int64_t>* growth) {
    ArticleRegister articles;
    ArticleManagementController controller(articles.service());
    awaitBenchTask(controller.load(false));
    const auto ids =
        articles.database().run([](AppDatabase& d) { return maxRowIds(d.connection().handle()); }).result();
    const auto before =
        articles.database().run([](AppDatabase& d) { return rowCounts(d.connection().handle()); }).result();
    importInBatches(articles, controller, productImportInputs(readAndCheck(articles, importFile()), true));
    return articles.database()
        .run([ids, before, growth](AppDatabase& d) {
            sqlite3* db = d.connection().handle();
            *growth = rowGrowth(before, rowCounts(db));
            return std::make_shared<RowTemplates>(db, ids);
        })
        .result();
}

void BM_ProductImportRaw(benchmark::State& state) {
    runOrSkip(state, [&] {
        std::map<std::string, std::int64_t> perImport;
        const std::shared_ptr<RowTemplates> inserted = insertedByOneImport(&perImport);
        if (inserted->growth() != perImport)
            throw RawSqliteError("the copied rows (" + describe(inserted->growth()) +
                                 ") are not the import's (" + describe(perImport) + ")");
        // The register as every import starts from, closed so that its file can be copied.
        ArticleRegister pristine;
        const QString source = pristine.file();
        // The indexes the program's connection makes on first use, so that the raw lookups use them too.
        pristine.database()
            .run([](AppDatabase& d) {
                schema::ensureCatalogueIndexes(d.connection());
                schema::ensureMasterdataSyncIndexes(d.connection());
            })
            .waitForFinished();
        pristine.database().close().waitForFinished();
        std::map<std::string, std::int64_t> growth;
        int run = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ++run;
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("raw.sqlite"));
            if (!folder.isValid() || !QFile::copy(source, path))
                throw RawSqliteError("the register file was not copied");
            sqlite3* db = openChecked(path.toStdString());
            std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
            // The register connection's settings (AppDatabase::onOpen): 32 MiB page cache, temporary
            // data in memory.
            execChecked(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-32768; "
                            "PRAGMA temp_store=MEMORY;");
            const auto before = rowCounts(db);
            inserted->prepare(db);
            RawStatement updateProduct(
                db,
                "UPDATE products SET name = ?, sku = ?, tax_rate_id = ?, revenue_group_id = ?, "
                "is_active = 1, deleted_at = NULL, record_nr = 0, version = version + 1, source = 'local', "
                "updated_at = ? WHERE id = ?");
            RawStatement updatePrice(db, "UPDATE product_prices SET price_cents = ?, is_active = 1, "
                                         "version = version + 1, source = 'local', updated_at = ? "
                                         "WHERE id = ?");
            RawStatement updateBarcode(db, "UPDATE product_barcodes SET barcode = ?, is_primary = 1, "
                                           "updated_at = ? WHERE id = ?");
            // The reads the program makes to decide: the stored product of an update, its live prices
            // and barcodes (which row to rewrite), and for every change the latest recorded version (the
            // stale-version check and the next version) and whether its event id is known.
            RawStatement byBarcode(db, "SELECT product_id FROM product_barcodes WHERE tenant_id = 'tenant' "
                                       "AND ifnull(location_id, '') = '' AND barcode = ? AND "
                                       "deleted_at IS NULL LIMIT 1");
            RawStatement findProduct(db, "SELECT * FROM products WHERE id = ?");
            RawStatement livePrices(db, "SELECT * FROM product_prices WHERE product_id = ? AND "
                                        "is_active = 1 AND deleted_at IS NULL ORDER BY is_default DESC, "
                                        "price_type ASC LIMIT 10");
            RawStatement liveBarcodes(db, "SELECT * FROM product_barcodes WHERE product_id = ? AND "
                                          "deleted_at IS NULL ORDER BY is_primary DESC, barcode ASC "
                                          "LIMIT 10");
            RawStatement latestVersion(db, "SELECT version FROM masterdata_changelog WHERE entity_type = ? "
                                           "AND entity_id = ? ORDER BY version DESC LIMIT 1");
            RawStatement knownEvent(db, "SELECT 1 FROM masterdata_changelog WHERE event_id = ? LIMIT 1");
            state.ResumeTiming();

            const std::int64_t now = 1767225600 + run;
            std::int64_t events = 0;
            const auto checkChange = [&](const char* type, const std::string& id) {
                latestVersion.bind(1, type).bind(2, id);
                latestVersion.run();
                knownEvent.bind(1, "raw-event-" + std::to_string(run) + "-" + std::to_string(++events));
                knownEvent.run();
            };
            // The first text column of the first row a lookup finds.
            const auto firstId = [](RawStatement& lookup) {
                std::string id;
                if (sqlite3_step(lookup.handle()) == SQLITE_ROW)
                    id = reinterpret_cast<const char*>(sqlite3_column_text(lookup.handle(), 0));
                lookup.run();
                return id;
            };
            constexpr int kBatch = static_cast<int>(ArticleManagementController::kImportBatchRows);
            for (int start = 0; start < kImportRows; start += kBatch) {
                execChecked(db, "BEGIN IMMEDIATE");
                for (int i = start; i < std::min(kImportRows, start + kBatch); ++i) {
                    execChecked(db, "SAVEPOINT record");
                    char code[32];
                    if (i % 2 == 0)
                        std::snprintf(code, sizeof code, "87%011d", i / 2);
                    else
                        std::snprintf(code, sizeof code, "99%011d", i);
                    byBarcode.bind(1, code);
                    const std::string id = firstId(byBarcode);
                    if (i % 2 == 0) {
                        if (id.empty())
                            throw RawSqliteError(std::string("no product has barcode ") + code);
                        findProduct.bind(1, id);
                        findProduct.run();
                        livePrices.bind(1, id);
                        const std::string priceId = firstId(livePrices);
                        liveBarcodes.bind(1, id);
                        const std::string barcodeId = firstId(liveBarcodes);
                        updateProduct.bind(1, "Import artikel " + std::to_string(i))
                            .bind(2, code)
                            .bind(3, "tax-hoog")
                            .bind(4, "rg-" + std::to_string(i % kRevenueGroups))
                            .bind(5, now)
                            .bind(6, id);
                        updateProduct.runChanging(1);
                        checkChange("product", id);
                        updatePrice.bind(1, 100 + i % 900).bind(2, now).bind(3, priceId);
                        updatePrice.runChanging(1);
                        checkChange("product_price", priceId);
                        updateBarcode.bind(1, code).bind(2, now).bind(3, barcodeId);
                        updateBarcode.runChanging(1);
                        checkChange("product_barcode", barcodeId);
                    } else {
                        const std::string fresh = "raw-new-" + std::to_string(i);
                        checkChange("product", fresh);
                        checkChange("product_price", fresh);
                        checkChange("product_barcode", fresh);
                    }
                    inserted->insertShare(run, i, kImportRows);
                    execChecked(db, "RELEASE record");
                }
                execChecked(db, "COMMIT");
            }

            state.PauseTiming();
            growth = rowGrowth(before, rowCounts(db));
            state.ResumeTiming();
        }
        expectSameGrowth(perImport, growth, "the raw import");
        state.counters["rows"] = kImportRows;
    });
}
BENCHMARK(BM_ProductImportRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace product_import_bench
