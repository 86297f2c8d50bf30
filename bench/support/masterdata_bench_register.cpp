/*
 * Makes product changes, writes them into a register's changelog, and sets up a second register
 * that applies such changes as a replica. One MasterdataChangeEvent serves both routes: it can be
 * stored as a changelog row or wrapped as a live hub event. Database work runs as jobs handed to
 * AppDatabase::run, and the functions here wait for each job, so its effect is there when they
 * return.
 */
#include "support/masterdata_bench_register.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/masterdata/masterdata_apply_handlers.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/masterdata_apply_targets.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "services/masterdata/masterdata_reconnect_resync_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace venquil::bench {

const QString kMasterdataBenchTenant = QStringLiteral("tenant-1");

// The number is padded with zeros to five digits, so 42 gives "p-00042"; from 100000 on the id
// simply grows longer. Id, version, tenant and time are the same in the product snapshot and in
// the event around it.
MasterdataChangeEvent masterdataBenchProductChange(int n, qint64 version, const QDateTime& at) {
    const QString id = QStringLiteral("p-%1").arg(n, 5, 10, QLatin1Char('0'));
    schema::Product product;
    product.id = id;
    product.tenantId = kMasterdataBenchTenant;
    product.name = QStringLiteral("Artikel %1 v%2").arg(n).arg(version);
    product.productType = QStringLiteral("standaard");
    product.taxRateId = QStringLiteral("btw-laag");
    product.revenueGroupId = QStringLiteral("rg-dranken");
    product.sortOrder = n;
    product.isActive = true;
    product.version = version;
    product.source = QStringLiteral("hub");
    product.createdAt = at;
    product.updatedAt = at;

    MasterdataChangeEvent event;
    event.entityType = QStringLiteral("product");
    event.entityId = id;
    event.version = version;
    event.changedAt = at;
    event.sourceDeviceId = QStringLiteral("hub-main");
    event.snapshot = productSnapshot(product);
    event.tenantId = kMasterdataBenchTenant;
    return event;
}

// The type is the "updated" one whatever the version, also for version 1. Event number 7 gives
// "hub-evt-7", which cannot meet the "hub-evt-seed-" ids of a filled changelog.
HubEventEnvelope masterdataBenchEnvelope(const MasterdataChangeEvent& change, qint64 eventNumber) {
    return MasterdataChangeEventCodec::toEnvelope(change, QStringLiteral("hub-evt-%1").arg(eventNumber),
                                                  MasterdataEventTypes::updated(change.entityType));
}

void appendMasterdataBenchChangelog(AppDatabase& database,
                                    const std::vector<MasterdataChangeEvent>& changes) {
    // The job holds `changes` by reference; that works because this function waits for it before
    // the caller's vector can go away.
    database
        .run([&changes](AppDatabase& d) {
            MasterdataChangelogRepository changelog(d);
            // Counts from 1 in each call, so the first change is always "hub-evt-seed-1".
            qint64 n = 0;
            d.connection().transaction([&] {
                for (const MasterdataChangeEvent& change : changes)
                    changelog.appendApplied(change, QStringLiteral("hub-evt-seed-%1").arg(++n),
                                            QUuid::createUuid().toString(QUuid::WithoutBraces));
            });
        })
        .waitForFinished();
}

qint64 masterdataBenchRows(AppDatabase& database, const char* table) {
    // SQL takes no bound parameter for a table name, so the name becomes part of the statement;
    // pass a plain table name without quotes in it.
    const std::string sql = std::string("SELECT COUNT(*) FROM \"") + table + "\"";
    const std::optional<qint64> rows =
        database.run([sql](AppDatabase& d) { return d.connection().queryScalar<qint64>(sql); }).result();
    if (!rows)
        throw std::runtime_error(std::string("no row count of ") + table);
    return *rows;
}

MasterdataBenchRegister::MasterdataBenchRegister() {
    if (!_folder.isValid())
        throw std::runtime_error("no temporary folder for the extra register");
    _database = std::make_unique<AppDatabase>([path = _folder.path()] { return path; });
    // Waiting for an empty job gets the opening of the new file done here, outside what a
    // benchmark measures.
    _database->run([](AppDatabase&) {}).waitForFinished();
    _products = std::make_unique<ProductRepository>(*_database);
    _registry = std::make_unique<MasterdataApplyRegistry>();
    MasterdataApplyTargets targets;
    // Products are the one target set, so this register is meant for product changes only.
    targets.products = _products.get();
    MasterdataApplyHandlers::install(*_registry, targets);
    _guard =
        std::make_unique<RuntimeMasterdataAuthorityGuard>([] { return RuntimeMasterdataAuthority::replica; });
    // The parts are plain pointers: this object keeps ownership, and guard, registry and database
    // must outlive the distribution service.
    MasterdataDistributionParts parts;
    parts.database = _database.get();
    parts.guard = _guard.get();
    parts.applyRegistry = _registry.get();
    _distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(parts));
    _resync = std::make_unique<MasterdataReconnectResyncService>(*_database, *_distribution);
}

// Users go before what they use, the reverse of the constructor. The folder is a member and goes
// after this body, when the database object is already gone.
MasterdataBenchRegister::~MasterdataBenchRegister() {
    _resync.reset();
    _distribution.reset();
    _guard.reset();
    _registry.reset();
    _products.reset();
    _database.reset();
}

} // namespace venquil::bench
