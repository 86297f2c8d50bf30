/*
 * Seeds a catalogue into a database in a temporary folder and builds an article service on it,
 * then saves the revenue groups and the VAT rate through that service, waiting for each save
 * before the next.
 */
#include "support/article_register.h"

#include "support/bench_application.h"
#include "support/bench_task.h"
#include "support/catalogue_fixture.h"

#include <stdexcept>

namespace venquil::bench {

ArticleRegister::ArticleRegister()
    : _ids(QStringLiteral("zz")), _guard([] { return RuntimeMasterdataAuthority::authority; }) {
    // Has to come before the first awaited save, whose waiting needs the application's event loop.
    ensureBenchApplication();
    if (!_folder.isValid())
        throw std::runtime_error("no temporary folder");
    _database = std::make_unique<AppDatabase>([this] { return _folder.path(); });
    seedCatalogue(*_database);
    // Both parts structs take plain pointers to members declared before the services, so these are
    // destroyed after the services that use them.
    MasterdataDistributionParts distribution;
    distribution.database = _database.get();
    distribution.guard = &_guard;
    distribution.applyRegistry = &_registry;
    distribution.ids = &_ids;
    _distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(distribution));
    ArticleManagementServiceParts parts;
    parts.database = _database.get();
    parts.guard = &_guard;
    parts.distribution = _distribution.get();
    parts.tenantId = kCatalogueTenant;
    parts.locationId = QStringLiteral("loc-1");
    parts.deviceId = QStringLiteral("dev-1");
    parts.ids = &_ids;
    _service = std::make_unique<ArticleManagementService>(std::move(parts));
    for (int i = 0; i < kRevenueGroups; ++i) {
        GroupEditInput group;
        group.name = QStringLiteral("Omzetgroep %1").arg(i);
        awaitBenchTask(_service->saveGroup(group));
    }
    TaxEditInput tax;
    tax.name = QStringLiteral("Hoog");
    tax.rateBps = 2100;
    awaitBenchTask(_service->saveTax(tax));
}

} // namespace venquil::bench
