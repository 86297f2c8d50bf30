// The portal's articles export of 20 000 articles (a base price, two price-level prices and print routing
// each; about 16 MB of JSON) applied to a fresh register file by the core writer in one transaction, as one
// job of the database worker (the time the worker is held), against a raw SQLite twin that runs the same
// statements per article with prepared statements in one transaction: the version look-up and insert of
// the product, the routing upsert, the clean-up deletes, look-ups and inserts of the three price rows and
// the read of the article's remaining cloud level prices. And the bounded peer-JSON parse of the export
// against a plain parse of the same text.

#include "core/database/app_database.h"
#include "core/json/peer_json.h"
#include "core/portal_sync/pulled_article_sections.h"
#include "core/portal_sync/pulled_row.h"
#include "raw_insert.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <memory>
#include <string>

using namespace venquil;

namespace portal_articles_pull_bench {

// Measures two steps of taking in a portal export: writing it to the register and parsing its
// text. One generated JSON text, built on first use and then shared, feeds all four benchmarks.
// The two write benchmarks parse it once before their loops and give each iteration a new register
// file, with creation and removal kept outside the clock. The writer runs as a job on the database
// worker, while its twin closes the program's database and works on the same file through a bare
// connection. The two parse benchmarks touch no database and report bytes per second over the same
// text.
constexpr int kArticles = 20000;
const char* const kTenant = "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b";
// Serves both as the updatedAt of each article and as the time of the pull run.
const char* const kNow = "2026-03-05T10:00:00.000Z";

// The offset gives ids of equal length, art-100000 to art-119999.
std::string articleId(int i) {
    return "art-" + std::to_string(100000 + i);
}

// The static is filled by the first call and lives until the program ends, so callers may keep the
// reference. The benchmarks call this before their loops, which keeps the generation out of the
// timings.
const std::string& exportText() {
    static const std::string text = [] {
        Json articles = Json::array();
        for (int i = 0; i < kArticles; ++i) {
            // Values vary with the index by remainders. Article 201 gets btw-laag, omzet-9, sort
            // order 1, a base price of 451 cents, level prices of 401 and 476, and pc-3; it is off
            // the main grid, which holds the first 200.
            articles.push_back(
                Json{{"id", articleId(i)},
                     {"tenantId", kTenant},
                     {"name", "Artikel nummer " + std::to_string(i) + " met een langere omschrijving"},
                     {"sku", "SKU-" + std::to_string(i)},
                     {"taxRateId", i % 2 ? "btw-laag" : "btw-hoog"},
                     {"revenueGroupId", "omzet-" + std::to_string(i % 12)},
                     {"productType", "product"},
                     {"productRole", "normal"},
                     {"imageUrl", nullptr},
                     {"descriptionShort", "Korte omschrijving van artikel " + std::to_string(i)},
                     {"showOnMainGrid", i < 200},
                     {"isActive", true},
                     {"allowOpenPrice", false},
                     {"noDiscount", false},
                     {"isWeightBased", false},
                     {"sortOrder", i % 50},
                     {"recordNr", i},
                     {"basePriceCents", 250 + i % 400},
                     {"extraPrices",
                      Json::array({Json{{"priceListId", "lijst-happy-hour"}, {"priceCents", 200 + i % 400}},
                                   Json{{"priceListId", "lijst-terras"}, {"priceCents", 275 + i % 400}}})},
                     {"printCategoryId", "pc-" + std::to_string(i % 6)},
                     {"printerRoleKeys", Json::array({"p1", "p3"})},
                     {"updatedAt", kNow}});
        }
        return Json{{"articles", articles}, {"deletedArticleIds", Json::array()}}.dump();
    }();
    return text;
}

// The tenant equals the tenantId written in each article, so the run and the export speak of the
// same tenant. The time is parsed with its milliseconds, and the trailing Z makes it UTC.
PortalPullRun pullRun() {
    return PortalPullRun{QDateTime::fromString(QString::fromLatin1(kNow), Qt::ISODateWithMs),
                         QString::fromLatin1(kTenant), QStringLiteral("loc-1")};
}

// A fresh register file in a temporary folder, opened outside the measurement.
struct FreshRegister {
    // Relies on dir being declared before database: the path must exist when the callback is made.
    // The callback holds its own copy of the path and does not point back into this object.
    FreshRegister() : database(std::make_unique<AppDatabase>([path = dir.path()] { return path; })) {
        database->run([](AppDatabase&) {}).waitForFinished();
    }
    std::string file() const {
        return QDir(dir.path()).filePath(QString::fromLatin1(AppDatabase::kFileName)).toStdString();
    }
    // Declared first and so destroyed last: the database is gone before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;
};

void BM_PortalArticlesPullApply(benchmark::State& state) {
    // Parsed once outside the loop, so the timing covers the writing and not the JSON parse.
    const Json body = Json::parse(exportText());
    const PortalPullRun run = pullRun();
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs an empty file. On a file already filled, the version look-ups would
        // find their rows and the run would measure something other than first inserts.
        auto fresh = std::make_unique<FreshRegister>();
        state.ResumeTiming();
        // The job borrows body and run by reference. That holds because the wait keeps this
        // function from going on until the job is done.
        fresh->database->run([&body, &run](AppDatabase& d) { applyPulledArticles(body, run, d); })
            .waitForFinished();
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["articles"] = kArticles;
}
// The count is fixed because the paused set-up costs wall time that the library would not see when
// choosing a number of iterations itself.
BENCHMARK(BM_PortalArticlesPullApply)->Unit(benchmark::kMillisecond)->Iterations(3);

// The raw twin: the writer's statements per article, prepared once, on a fresh file, in one transaction.
void BM_PortalArticlesPullApply_RawTwin(benchmark::State& state) {
    const Json body = Json::parse(exportText());
    bench::runOrSkip(state, [&] {
        for (auto _ : state) {
            state.PauseTiming();
            auto fresh = std::make_unique<FreshRegister>();
            const std::string file = fresh->file();
            // Closes the program's connection but keeps the folder, so the bare connection finds
            // the finished schema and has the file to itself.
            fresh->database.reset();
            sqlite3* db = bench::openChecked(file);
            state.ResumeTiming();
            {
                using bench::RawStatement;
                // The statements live in a block of their own so that they are gone before
                // sqlite3_close, which refuses to close a connection with unfinalized statements.
                // Preparing them falls inside the timed part, once per iteration and not once per
                // article.
                RawStatement productVersion(db, "SELECT \"version\" FROM \"products\" WHERE \"id\" = ?");
                // Fourteen values are bound; the rest are literals that repeat what the export
                // holds for every article, such as active, no open price and no image. If
                // exportText starts to vary one of these, it needs a placeholder here and the
                // later bind numbers shift.
                RawStatement productInsert(
                    db,
                    "INSERT INTO \"products\" (\"id\", \"tenant_id\", \"name\", \"sku\", \"tax_rate_id\", "
                    "\"revenue_group_id\", \"product_type\", \"product_role\", \"image_url\", "
                    "\"description_short\", \"gift_card_linked_product_id\", \"show_on_main_grid\", "
                    "\"is_active\", \"allow_open_price\", \"no_discount\", \"is_weight_based\", "
                    "\"sort_order\", \"record_nr\", \"is_available_online\", \"source\", \"updated_at\", "
                    "\"version\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, NULL, ?, 1, 0, "
                    "0, 0, ?, ?, 0, 'cloud', ?, 1, ?)");
                // With distinct article ids on a fresh file the insert branch runs; the update
                // branch is there to keep the statement the same as the writer's.
                RawStatement routingUpsert(
                    db,
                    "INSERT INTO \"product_print_routing\" (\"product_id\", \"print_category_id\", "
                    "\"printer_role_keys_json\", \"updated_at\") VALUES (?, ?, ?, ?) ON CONFLICT "
                    "(\"product_id\") DO UPDATE SET \"print_category_id\" = excluded.\"print_category_id\", "
                    "\"printer_role_keys_json\" = excluded.\"printer_role_keys_json\", \"updated_at\" = "
                    "excluded.\"updated_at\"");
                // Removes a default price stored under another id, so that the article keeps one
                // base price. On a fresh file it finds nothing, and its cost is the search.
                RawStatement baseCleanup(db, "DELETE FROM \"product_prices\" WHERE \"product_id\" = ? AND "
                                             "\"is_default\" = 1 AND \"id\" <> ?");
                RawStatement levelCleanup(db, "DELETE FROM \"product_prices\" WHERE \"product_id\" = ? AND "
                                              "\"price_list_id\" = ? AND \"id\" <> ?");
                RawStatement priceVersion(db, "SELECT \"version\" FROM \"product_prices\" WHERE \"id\" = ?");
                // Nine placeholders, shared by base and level prices: 6 is the price type, 7 the
                // price list and 8 the default flag.
                RawStatement priceInsert(
                    db,
                    "INSERT INTO \"product_prices\" (\"id\", \"tenant_id\", \"product_id\", "
                    "\"price_cents\", \"is_active\", \"source\", \"updated_at\", \"price_type\", "
                    "\"price_list_id\", \"is_default\", \"version\", \"created_at\") VALUES (?, ?, ?, ?, 1, "
                    "'cloud', ?, ?, ?, ?, 1, ?)");
                RawStatement cloudLevels(db, "SELECT * FROM \"product_prices\" WHERE \"product_id\" = ? AND "
                                             "\"is_default\" = 0 AND \"source\" = 'cloud' AND "
                                             "\"price_list_id\" IS NOT NULL");
                const std::string now = kNow;
                bench::execChecked(db, "BEGIN");
                // Each article runs thirteen statements: three for product and routing, three for
                // the base price, three for each of its two levels and the closing read. That
                // makes 260 000 over the export.
                for (const Json& article : body.at("articles")) {
                    const std::string id = article.at("id").get<std::string>();
                    const std::string tenant = article.at("tenantId").get<std::string>();
                    // The result is dropped on purpose: no row exists yet, and what counts is the
                    // cost of the look-up made before each insert.
                    productVersion.bind(1, id).run();
                    productInsert.bind(1, id)
                        .bind(2, tenant)
                        .bind(3, article.at("name").get<std::string>())
                        .bind(4, article.at("sku").get<std::string>())
                        .bind(5, article.at("taxRateId").get<std::string>())
                        .bind(6, article.at("revenueGroupId").get<std::string>())
                        .bind(7, article.at("productType").get<std::string>())
                        .bind(8, article.at("productRole").get<std::string>())
                        .bind(9, article.at("descriptionShort").get<std::string>())
                        .bind(10, std::int64_t(article.at("showOnMainGrid").get<bool>()))
                        .bind(11, article.at("sortOrder").get<std::int64_t>())
                        .bind(12, article.at("recordNr").get<std::int64_t>())
                        .bind(13, now)
                        .bind(14, now);
                    productInsert.runChanging(1);
                    routingUpsert.bind(1, id)
                        .bind(2, article.at("printCategoryId").get<std::string>())
                        .bind(3, article.at("printerRoleKeys").dump())
                        .bind(4, now)
                        .runChanging(1);
                    // Price ids are derived from the article id, so the same price gets the same
                    // id on each run: art-100000-base, and art-100000-pl-lijst-terras for a level.
                    const std::string baseId = id + "-base";
                    baseCleanup.bind(1, id).bind(2, baseId).run();
                    priceVersion.bind(1, baseId).run();
                    priceInsert.bind(1, baseId)
                        .bind(2, tenant)
                        .bind(3, id)
                        .bind(4, article.at("basePriceCents").get<std::int64_t>())
                        .bind(5, now)
                        .bind(6, std::string("base"))
                        .bind(8, std::int64_t(1))
                        .bind(9, now)
                        .runChanging(1);
                    for (const Json& level : article.at("extraPrices")) {
                        const std::string list = level.at("priceListId").get<std::string>();
                        const std::string levelId = id + "-pl-" + list;
                        // Clears a row for the same article and list under another id before the
                        // derived one goes in, which leaves one price per list.
                        levelCleanup.bind(1, id).bind(2, list).bind(3, levelId).run();
                        priceVersion.bind(1, levelId).run();
                        priceInsert.bind(1, levelId)
                            .bind(2, tenant)
                            .bind(3, id)
                            .bind(4, level.at("priceCents").get<std::int64_t>())
                            .bind(5, now)
                            .bind(6, std::string("custom"))
                            .bind(7, list)
                            .bind(8, std::int64_t(0))
                            .bind(9, now)
                            .runChanging(1);
                    }
                    // Reads back the two level rows just inserted; the base price is left out by
                    // its default flag.
                    cloudLevels.bind(1, id).run();
                }
                // The commit is inside the timed part, so the cost of making the whole transaction
                // permanent is counted.
                bench::execChecked(db, "COMMIT");
            }
            state.PauseTiming();
            // The connection closes before fresh is reset, because that reset removes the folder
            // with the file.
            sqlite3_close(db);
            fresh.reset();
            state.ResumeTiming();
        }
    });
    state.counters["articles"] = kArticles;
}
BENCHMARK(BM_PortalArticlesPullApply_RawTwin)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PortalArticlesExportPeerJsonParse(benchmark::State& state) {
    const std::string& text = exportText();
    // The parsed result is a temporary that dies within the iteration, so the time includes
    // freeing the tree as well as building it. The plain parse below does the same.
    for (auto _ : state) {
        PeerJsonError error{};
        benchmark::DoNotOptimize(parsePeerJson(std::string_view(text), &error));
    }
    // Multiplied in 64 bits: at about 16 MB per pass, a few hundred passes would exceed a 32-bit
    // count.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["megabytes"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PortalArticlesExportPeerJsonParse)->Unit(benchmark::kMillisecond);

void BM_PortalArticlesExportPlainParse(benchmark::State& state) {
    const std::string& text = exportText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
    // Counts the same bytes as the bounded parse, so the two throughput figures can be compared
    // directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PortalArticlesExportPlainParse)->Unit(benchmark::kMillisecond);

} // namespace portal_articles_pull_bench
