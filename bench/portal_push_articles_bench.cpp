// The articles body the register pushes to the portal (pushedArticlesBody, one database job, up to the
// JSON text sent) on a register file with 20 000 products, each with three price rows (the default and two
// level prices of portal price lists) and a print routing row, against a raw SQLite twin that runs the
// same five reads of the same columns with prepared statements and builds nothing: the floor. The body's
// size is reported as the counter "body_bytes".

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/json/qt_json.h"
#include "core/portal_sync/pushed_catalogue_sections.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "raw_insert.h"
#include "support/catalogue_fixture.h"

#include <benchmark/benchmark.h>

using namespace venquil;
using namespace venquil::bench;

namespace portal_push_articles_bench {

// The catalogue fixture, with its two non-default prices moved onto portal price lists, one tax rate,
// twenty revenue groups and a routing row per product.
void seedPushCatalogue(AppDatabase& database) {
    seedCatalogue(database);
    database
        .run([](AppDatabase& d) {
            auto& c = d.connection();
            c.transaction([&] {
                c.exec("UPDATE product_prices SET price_list_id = '8e1f3a2b-1c2d-4e5f-8a9b-0c1d2e3f4a5b' "
                       "WHERE price_type = 'member'");
                c.exec("UPDATE product_prices SET price_list_id = '0a9b8c7d-6e5f-4a3b-9c2d-1e0f9a8b7c6d' "
                       "WHERE price_type = 'custom'");
                c.exec("INSERT INTO tax_rates (id, tenant_id, name, rate_bps, price_includes_tax, is_active, "
                       "record_nr, version, source, created_at, updated_at) "
                       "VALUES ('tax-21', 'tenant', 'Hoog', 2100, 1, 1, 0, 1, 'local', 0, 0)");
                for (int g = 0; g < 20; ++g)
                    c.exec(
                        "INSERT INTO revenue_groups (id, tenant_id, name, sort_order, is_active, record_nr, "
                        "version, source, created_at, updated_at) VALUES ('rg-" +
                        std::to_string(g) + "', 'tenant', 'Groep " + std::to_string(g) +
                        "', 0, 1, 0, 1, 'local', 0, 0)");
                c.exec("INSERT INTO product_print_routing (product_id, print_category_id, "
                       "printer_role_keys_json, "
                       "updated_at) SELECT id, 'pc-bar', '[\"p1\",\"p2\"]', 0 FROM products");
            });
        })
        .waitForFinished();
}

void BM_PushedArticlesBody(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    seedPushCatalogue(database);
    // Checked once outside the measurement: the body holds every product.
    const QByteArray first = database.run([](AppDatabase& d) { return pushedArticlesBody(d); }).result();
    if (Json::parse(first.toStdString())["items"].size() != static_cast<std::size_t>(kCatalogueProducts)) {
        state.SkipWithError("the body lacks products");
        return;
    }
    for (auto _ : state) {
        const qsizetype bytes =
            database.run([](AppDatabase& d) { return pushedArticlesBody(d).size(); }).result();
        if (bytes != first.size()) {
            state.SkipWithError("the body changed");
            break;
        }
    }
    state.counters["body_bytes"] = static_cast<double>(first.size());
    state.SetItemsProcessed(state.iterations() * kCatalogueProducts);
}
BENCHMARK(BM_PushedArticlesBody)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same five reads with prepared statements, every column stepped over, nothing built.
void BM_PushedArticlesRawReadFloor(benchmark::State& state) {
    QTemporaryDir dir;
    AppDatabase database([&] { return dir.path(); });
    seedPushCatalogue(database);
    const std::string path = database.filePath().toStdString();
    runOrSkip(state, [&] {
        sqlite3* raw = openChecked(path);
        {
            RawStatement products(raw, "SELECT id, name, sku, tax_rate_id, revenue_group_id, product_role, "
                                       "show_on_main_grid, is_active, allow_open_price, no_discount, "
                                       "is_weight_based, shelf_label, content_amount, content_unit, "
                                       "description_short, sort_order, online_price_cents, kiosk_price_cents "
                                       "FROM products WHERE deleted_at IS NULL ORDER BY rowid");
            RawStatement rates(raw, "SELECT id, rate_bps FROM tax_rates WHERE deleted_at IS NULL");
            RawStatement groups(raw, "SELECT id, name FROM revenue_groups WHERE deleted_at IS NULL");
            RawStatement prices(raw, "SELECT product_id, price_list_id, price_cents, is_default, is_active, "
                                     "updated_at, deleted_at FROM product_prices ORDER BY rowid");
            RawStatement routing(raw, "SELECT product_id, print_category_id, printer_role_keys_json "
                                      "FROM product_print_routing");
            for (auto _ : state) {
                execChecked(raw, "BEGIN");
                const int read = products.run();
                rates.run();
                groups.run();
                prices.run();
                routing.run();
                execChecked(raw, "COMMIT");
                if (read != kCatalogueProducts)
                    throw RawSqliteError("the floor read too few products");
            }
        }
        sqlite3_close(raw);
    });
    state.SetItemsProcessed(state.iterations() * kCatalogueProducts);
}
BENCHMARK(BM_PushedArticlesRawReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace portal_push_articles_bench
