// The product import of the article management page on the benchmark catalogue (20 000 products with 3
// prices and a barcode each, catalogue_fixture.h) on a main register, with a file of 20 000 rows: 10 000
// new articles and 10 000 that match an existing article by barcode (overwritten).
//  - BM_ProductImportEndToEnd: from the file's bytes to the stored rows: reading, the check against the
//    database, and ArticleManagementController::importProducts (batches of rows, each one command and one
//    transaction with every row's change records and audit rows, one quiet reload at the end);
//  - BM_ProductImportEndToEndPerRow: the same with every record saved on its own (saveProduct: one
//    command and one transaction per record), the way the import ran before it was batched;
//  - BM_ProductImportReadAndCheck: reading the file and checking its rows alone;
//  - BM_ProductImportRaw: the floor, bare sqlite3 calls in one transaction doing the writes of the import
//    on a fresh copy of the same register: the updates of the existing products and of their default
//    price and barcode rows, and the insert of every row the program inserts (new products, prices, barcodes,
//    change records, audit rows, command records), copied from a real import; the growth is checked against
//    it.

#include "app/backoffice/products/article_management_controller.h"
#include "core/use_cases/article_management/product_import.h"

#include "raw_insert.h"
#include "support/article_register.h"
#include "support/bench_task.h"
#include "support/catalogue_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

using namespace venquil;
using namespace venquil::bench;

namespace {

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
            execChecked(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
            const auto before = rowCounts(db);
            inserted->prepare(db);
            RawStatement updateProduct(
                db,
                "UPDATE products SET name = ?, sku = ?, tax_rate_id = ?, revenue_group_id = ?, "
                "is_active = 1, deleted_at = NULL, record_nr = 0, version = version + 1, source = 'local', "
                "updated_at = ? WHERE id = ?");
            RawStatement updatePrice(db, "UPDATE product_prices SET price_cents = ?, is_active = 1, "
                                         "version = version + 1, source = 'local', updated_at = ? "
                                         "WHERE product_id = ? AND is_default = 1");
            RawStatement updateBarcode(db, "UPDATE product_barcodes SET barcode = ?, is_primary = 1, "
                                           "updated_at = ? WHERE product_id = ? AND "
                                           "is_primary = 1 AND deleted_at IS NULL");
            state.ResumeTiming();

            execChecked(db, "BEGIN IMMEDIATE");
            const std::int64_t now = 1767225600 + run;
            for (int i = 0; i < kImportRows; i += 2) {
                char code[32];
                std::snprintf(code, sizeof code, "87%011d", i / 2);
                const std::string id = catalogueProductId(i / 2).toStdString();
                updateProduct.bind(1, "Import artikel " + std::to_string(i))
                    .bind(2, code)
                    .bind(3, "tax-hoog")
                    .bind(4, "rg-" + std::to_string(i % kRevenueGroups))
                    .bind(5, now)
                    .bind(6, id);
                updateProduct.runChanging(1);
                updatePrice.bind(1, 100 + i % 900).bind(2, now).bind(3, id);
                updatePrice.runChanging(1);
                updateBarcode.bind(1, code).bind(2, now).bind(3, id);
                updateBarcode.runChanging(1);
            }
            inserted->insertAll(run);
            execChecked(db, "COMMIT");

            state.PauseTiming();
            growth = rowGrowth(before, rowCounts(db));
            state.ResumeTiming();
        }
        expectSameGrowth(perImport, growth, "the raw import");
        state.counters["rows"] = kImportRows;
    });
}
BENCHMARK(BM_ProductImportRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
