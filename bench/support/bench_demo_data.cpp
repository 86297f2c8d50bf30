/*
 * Fills a register database for benchmarks in two independent ways: the demonstration data goes in
 * as one command through the command bus, while the bulk articles are written straight to the
 * product and price repositories. Both use the same tenant and location, so the bulk articles sit
 * beside the demonstration's own.
 */
#include "support/bench_demo_data.h"

#include "core/commands/command_idempotency_repository.h"
#include "core/commands/command_metadata.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"

#include <QDateTime>
#include <QString>

namespace venquil::bench {

void provisionBenchDemoData(AppDatabase& database, const char* deviceId) {
    RuntimeTransactionRepository transactions(database);
    CommandIdempotencyRepository idempotency(database);
    RuntimeCommandHandler bus(transactions, idempotency);
    // The metadata takes its time from the system clock, so it differs between runs, unlike the
    // fixed time of the bulk articles.
    ProvisionDemoDataCommand seed{
        CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), deviceId), "tenant-1",
        "loc-1"};
    ProvisionDemoDataCommandExecutor executor(database);
    bus.run(seed, executor, {.runInTransaction = true});
}

void addBulkArticles(AppDatabase& d, int count) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // One transaction around the loop spares a commit per row, and an article is never stored
    // without its price.
    d.connection().transaction([&] {
        ProductRepository products(d);
        ProductPriceRepository prices(d);
        for (int i = 0; i < count; ++i) {
            ProductEntry p;
            // Numbering starts at 0 on each call, so a second call on the same database would
            // repeat the ids of the first.
            p.id = QStringLiteral("bulk-%1").arg(i, 5, 10, QLatin1Char('0'));
            p.tenantId = "tenant-1";
            p.locationId = "loc-1";
            p.name = QStringLiteral("Artikel %1").arg(i, 5, 10, QLatin1Char('0'));
            p.taxRateId = "tax-high";
            p.revenueGroupId = "rev-misc";
            p.productType = "normal";
            p.productRole = "normal";
            p.showOnMainGrid = true;
            p.isActive = true;
            p.version = 1;
            p.createdAt = p.updatedAt = at;
            products.create(p);
            ProductPriceEntry price;
            price.id = p.id + "-price";
            price.tenantId = "tenant-1";
            price.productId = p.id;
            price.priceType = "default";
            // Prices repeat every 900 articles: number 0 costs 100 cents, 899 costs 999 and 900
            // costs 100 again.
            price.priceCents = 100 + i % 900;
            price.currencyCode = "EUR";
            price.isDefault = true;
            price.isActive = true;
            price.version = 1;
            price.createdAt = price.updatedAt = at;
            prices.create(price);
        }
    });
}

} // namespace venquil::bench
