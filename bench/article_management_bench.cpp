// The article management page's two hot calls through ArticleManagementService, on a catalogue of 20 000
// products with 3 prices and a barcode each, 20 revenue groups and a VAT rate, on the main register:
//  - BM_ArticleSnapshotLoad: loadSnapshot as the page opens (the first 400 products with their prices,
//    barcodes, links and categories; groups, rates, condiments, pop-up groups), from the event loop;
//  - BM_ArticleSaveProduct: saveProduct of a new article with a price, a member price and a barcode,
//    which writes the product, its two prices and its barcode with a change record each, in one
//    transaction, and calls the change hook after the commit.
// Beside each its raw twin: the statements the call ran, recorded once from the program's own connection
// and run again with bare sqlite3 calls on the same file (each prepared once, every return code checked,
// every row stepped to its end).

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "services/backoffice/article_management_service.h"

#include "raw_insert.h"
#include "support/article_register.h"
#include "support/bench_application.h"
#include "support/bench_task.h"
#include "support/catalogue_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

using namespace venquil;
using namespace venquil::bench;

namespace article_management_bench {

constexpr std::size_t kListedProducts = ArticleManagementReads::kProductLimit;
// Every id the save makes, and every barcode it gets, holds this mark, so a raw run can make them fresh.
const std::string kIdMark = "zz-";

ProductEditInput newArticle(qint64 n) {
    ProductEditInput input;
    input.name = QStringLiteral("Nieuw artikel %1").arg(n);
    input.priceCents = 395;
    input.memberPriceCents = std::optional<qint64>(350);
    input.barcode = std::optional<QString>(QString::fromStdString(kIdMark) + QStringLiteral("bc-%1").arg(n));
    input.revenueGroupId = QStringLiteral("rg-1");
    input.taxRateId = QStringLiteral("tax-21");
    return input;
}

std::size_t loadSnapshot(ArticleRegister& articles) {
    const ArticleManagementSnapshot snapshot = awaitBenchTask(articles.service().loadSnapshot({}));
    if (snapshot.products.size() != kListedProducts)
        throw RawSqliteError("the snapshot listed " + std::to_string(snapshot.products.size()) + " products");
    return snapshot.products.size();
}

// Row counts of the register file, read on its worker.
std::map<std::string, std::int64_t> countsOf(AppDatabase& database) {
    return database.run([](AppDatabase& d) { return rowCounts(d.connection().handle()); }).result();
}

void BM_ArticleSnapshotLoad(benchmark::State& state) {
    runOrSkip(state, [&] {
        ArticleRegister articles;
        loadSnapshot(articles); // the stores' one-time set-up and the page cache
        for (auto _ : state)
            benchmark::DoNotOptimize(loadSnapshot(articles));
        state.counters["products"] = static_cast<double>(kListedProducts);
    });
}
BENCHMARK(BM_ArticleSnapshotLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The snapshot's statements, recorded from one loadSnapshot after a first one, run again on a bare
// connection of the same file; reads every row and column they return and writes nothing.
void BM_ArticleSnapshotRaw(benchmark::State& state) {
    runOrSkip(state, [&] {
        ArticleRegister articles;
        loadSnapshot(articles);
        CapturedStatements statements;
        articles.database()
            .run([&](AppDatabase& d) {
                statements.start(d.connection().handle());
                ArticleManagementReads(d, kCatalogueTenant, QStringLiteral("loc-1")).loadSnapshot({});
                statements.stop(d.connection().handle());
            })
            .waitForFinished();
        sqlite3* db = openChecked(articles.file().toStdString());
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
        statements.prepare(db);
        int rows = statements.run();
        for (auto _ : state)
            benchmark::DoNotOptimize(rows = statements.run());
        state.counters["statements"] = static_cast<double>(statements.statements().size());
        state.counters["rows"] = rows;
    });
}
BENCHMARK(BM_ArticleSnapshotRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArticleSaveProduct(benchmark::State& state) {
    runOrSkip(state, [&] {
        ArticleRegister articles;
        awaitBenchTask(articles.service().saveProduct(newArticle(0)));
        const auto first = countsOf(articles.database());
        awaitBenchTask(articles.service().saveProduct(newArticle(1)));
        const auto perSave = rowGrowth(first, countsOf(articles.database()));
        const auto start = countsOf(articles.database());
        qint64 n = 1;
        for (auto _ : state)
            benchmark::DoNotOptimize(awaitBenchTask(articles.service().saveProduct(newArticle(++n))));
        expectSameGrowth(scaled(perSave, n - 1), rowGrowth(start, countsOf(articles.database())),
                         "the product saves");
        state.counters["rows_per_save"] = static_cast<double>(scaled(perSave, 1).size());
    });
}
BENCHMARK(BM_ArticleSaveProduct)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A new article's save by hand: the statements one saveProduct ran on the register's connection (its
// transaction, the product's and its prices' and barcode's inserts, their change records, and the reads
// the command makes first), recorded once and run again on a bare connection, every text that holds one
// of the save's ids or its barcode made fresh for the run. It writes what the service writes: one
// product, two prices, one barcode and four change records per save; the file must grow by those rows.
void BM_ArticleSaveProductRaw(benchmark::State& state) {
    runOrSkip(state, [&] {
        ArticleRegister articles;
        awaitBenchTask(articles.service().saveProduct(newArticle(0)));
        const auto first = countsOf(articles.database());
        // The service runs its save on the database's worker; the recording runs there too.
        CapturedStatements statements;
        articles.database()
            .run([&](AppDatabase& d) { statements.start(d.connection().handle()); })
            .waitForFinished();
        awaitBenchTask(articles.service().saveProduct(newArticle(1)));
        articles.database()
            .run([&](AppDatabase& d) { statements.stop(d.connection().handle()); })
            .waitForFinished();
        const auto perSave = rowGrowth(first, countsOf(articles.database()));
        articles.database().close().waitForFinished();

        sqlite3* db = openChecked(articles.file().toStdString());
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
        execChecked(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        statements.prepare(db);
        const auto start = rowCounts(db);
        std::int64_t run = 0;
        std::string fresh;
        const auto freshText = [&](const std::string& text) -> const std::string& {
            if (text.find(kIdMark) == std::string::npos)
                return text;
            fresh.clear();
            std::size_t from = 0;
            for (std::size_t at = text.find(kIdMark); at != std::string::npos;
                 at = text.find(kIdMark, from)) {
                fresh.append(text, from, at - from)
                    .append(kIdMark)
                    .append("r")
                    .append(std::to_string(run))
                    .append("-");
                from = at + kIdMark.size();
            }
            fresh.append(text, from, std::string::npos);
            return fresh;
        };
        for (auto _ : state) {
            ++run;
            statements.run(freshText);
        }
        expectSameGrowth(scaled(perSave, run), rowGrowth(start, rowCounts(db)), "the raw saves");
        state.counters["statements"] = static_cast<double>(statements.statements().size());
    });
}
BENCHMARK(BM_ArticleSaveProductRaw)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace article_management_bench
