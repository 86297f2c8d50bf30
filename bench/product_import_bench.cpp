// The product import of the article management page on the benchmark catalogue (20 000 products with 3
// prices and a barcode each, catalogue_fixture.h) on a main register, with a file of 20 000 rows: 10 000
// new articles and 10 000 that match an existing article by barcode (overwritten).
//  - BM_ProductImportEndToEnd: from the file's bytes to the stored rows: reading, the check against the
//    database, and ArticleManagementController::importProducts (each record in its own transaction with
//    its change records, the change hook after each commit, one quiet reload at the end);
//  - BM_ProductImportReadAndCheck: reading the file and checking its rows alone;
//  - BM_ProductImportRaw: the floor, bare sqlite3 calls inserting and updating the same product, price
//    and barcode rows in one transaction (prepared once, every return code checked).

#include "app/backoffice/products/article_management_controller.h"
#include "core/use_cases/article_management/product_import.h"

#include "raw_insert.h"
#include "support/article_register.h"
#include "support/bench_task.h"
#include "support/catalogue_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

void BM_ProductImportEndToEnd(benchmark::State& state) {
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
                awaitBenchTask(controller.importProducts(productImportInputs(rows, true)));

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
BENCHMARK(BM_ProductImportEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ProductImportRaw(benchmark::State& state) {
    runOrSkip(state, [&] {
        std::string path;
        {
            ArticleRegister articles;
            path = articles.file().toStdString();
            articles.database().close().waitForFinished();
            // Keep the folder: the register is left, its file stays for the raw run.
            sqlite3* db = openChecked(path);
            std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
            execChecked(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
            RawStatement insertProduct(
                db,
                "INSERT INTO products (id, tenant_id, location_id, name, sku, tax_rate_id, revenue_group_id, "
                "product_type, is_available_online, product_role, show_on_main_grid, allow_open_price, "
                "no_discount, is_weight_based, sort_order, is_active, record_nr, version, source, "
                "created_at, "
                "updated_at) VALUES (?, 'tenant', 'loc-1', ?, ?, 'tax-21', ?, 'normal', 0, 'normal', 1, 0, "
                "0, "
                "0, 0, 1, 0, 1, 'local', ?, ?)");
            RawStatement insertPrice(
                db,
                "INSERT INTO product_prices (id, tenant_id, location_id, product_id, price_type, "
                "price_cents, "
                "currency_code, is_default, is_active, version, source, created_at, updated_at) VALUES (?, "
                "'tenant', 'loc-1', ?, 'default', ?, 'EUR', 1, 1, 1, 'local', ?, ?)");
            RawStatement insertBarcode(
                db,
                "INSERT INTO product_barcodes (id, tenant_id, location_id, product_id, barcode, "
                "barcode_type, "
                "is_primary, created_at, updated_at) VALUES (?, 'tenant', 'loc-1', ?, ?, 'ean13', 1, ?, ?)");
            RawStatement updateProduct(
                db, "UPDATE products SET name = ?, sku = ?, tax_rate_id = 'tax-21', revenue_group_id = ?, "
                    "is_active = 1, deleted_at = NULL, version = version + 1, updated_at = ? WHERE id = ?");
            RawStatement updatePrice(db, "UPDATE product_prices SET price_cents = ?, version = version + 1, "
                                         "updated_at = ? WHERE product_id = ? AND is_default = 1");
            RawStatement updateBarcode(db, "UPDATE product_barcodes SET barcode = ?, updated_at = ? WHERE "
                                           "product_id = ? AND is_primary = 1 AND deleted_at IS NULL");
            const auto stepDone = [&](RawStatement& statement, const char* what) {
                const int rc = sqlite3_step(statement.handle());
                if (rc != SQLITE_DONE)
                    check(db, rc == SQLITE_ROW ? SQLITE_ERROR : rc, what);
                sqlite3_reset(statement.handle());
                if (sqlite3_changes(db) != 1)
                    throw RawSqliteError(std::string(what) + " changed " +
                                         std::to_string(sqlite3_changes(db)));
            };
            int run = 0;
            for (auto _ : state) {
                ++run;
                execChecked(db, "BEGIN IMMEDIATE");
                for (int i = 0; i < kImportRows; ++i) {
                    const std::int64_t now = 1767225600 + run;
                    const std::string name = "Import artikel " + std::to_string(i);
                    const std::string group = "rg-" + std::to_string(i % kRevenueGroups);
                    const std::int64_t cents = 100 + i % 900;
                    if (i % 2 == 0) {
                        char code[32];
                        std::snprintf(code, sizeof code, "87%011d", i / 2);
                        const std::string id = catalogueProductId(i / 2).toStdString();
                        updateProduct.bind(1, name).bind(2, code).bind(3, group).bind(4, now).bind(5, id);
                        stepDone(updateProduct, "update product");
                        updatePrice.bind(1, cents).bind(2, now).bind(3, id);
                        stepDone(updatePrice, "update price");
                        updateBarcode.bind(1, code).bind(2, now).bind(3, id);
                        stepDone(updateBarcode, "update barcode");
                    } else {
                        const std::string id = "raw-" + std::to_string(run) + "-" + std::to_string(i);
                        const std::string code = "99-" + std::to_string(run) + "-" + std::to_string(i);
                        insertProduct.bind(1, id)
                            .bind(2, name)
                            .bind(3, code)
                            .bind(4, group)
                            .bind(5, now)
                            .bind(6, now);
                        stepDone(insertProduct, "insert product");
                        insertPrice.bind(1, id + "-price")
                            .bind(2, id)
                            .bind(3, cents)
                            .bind(4, now)
                            .bind(5, now);
                        stepDone(insertPrice, "insert price");
                        insertBarcode.bind(1, id + "-ean")
                            .bind(2, id)
                            .bind(3, code)
                            .bind(4, now)
                            .bind(5, now);
                        stepDone(insertBarcode, "insert barcode");
                    }
                }
                execChecked(db, "COMMIT");
            }
            state.counters["rows"] = kImportRows;
        }
    });
}
BENCHMARK(BM_ProductImportRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
