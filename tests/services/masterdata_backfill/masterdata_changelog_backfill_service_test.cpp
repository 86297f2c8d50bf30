// The changelog backfill at hub start and the cloud re-broadcast after a portal pull, on real database
// files; the re-broadcast also against a real hub on loopback with an extra register that was offline.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/masterdata/commands/masterdata_reference_commands.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/runtime/clock.h"
#include "services/masterdata/masterdata_changelog_backfill_service.h"
#include "services/masterdata/masterdata_command_runner.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/masterdata_distribution/masterdata_satellite_fixture.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <vector>

using namespace venquil;

namespace masterdata_changelog_backfill_service_test {

using venquil::testing::HubTestServer;
using venquil::testing::masterdataHubUrl;
using venquil::testing::MasterdataSatellite;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

namespace {

// These moments are ordered on purpose: March 1 lies before the newest changelog entry that the
// first test seeds, March 5 is that entry, March 6 lies after it, and the run itself is later than
// all three. They are whole seconds in UTC, so versions computed from them can be compared
// exactly, such as one second less or sixty more.
const QDateTime kMarch1(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
const QDateTime kMarch5(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
const QDateTime kMarch6(QDate(2026, 3, 6), QTime(8, 30), Qt::UTC);
const QDateTime kRunTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// The backfill copies these three values into the entries it writes as source device, tenant and
// location. The tenant also stands in for a blank one in a receipt configuration.
const MasterdataBackfillIdentity kIdentity{QStringLiteral("hub-main"), QStringLiteral("tenant-1"),
                                           QStringLiteral("loc-1")};

// The source decides whether a re-broadcast picks the product up, while the backfill takes both
// sources. The name is built from the id, so a test can recognise the product after it has
// travelled to another register. The stored version is a small counter, far below a version
// computed from updatedAt.
void addProduct(AppDatabase& d, const QString& id, const QString& source, const QDateTime& updatedAt,
                qint64 version = 2) {
    schema::Product p;
    p.id = id;
    p.tenantId = QStringLiteral("tenant-1");
    p.name = QStringLiteral("Artikel ") + id;
    p.taxRateId = QStringLiteral("tax-1");
    p.productType = QStringLiteral("standard");
    p.isActive = true;
    p.version = version;
    p.source = source;
    p.createdAt = kMarch1;
    p.updatedAt = updatedAt;
    schema::productsTable().insert(d.connection(), p);
}

// Seeds an entry as if the hub had logged it earlier. Its source is "hub", not "system", which is
// how systemRowsById tells seeded entries from those the service writes. The id joins type, entity
// and version, so seeding the same three twice gives the same id.
void addChangelogRow(AppDatabase& d, const QString& type, const QString& entityId, qint64 version,
                     const QDateTime& at, const QString& snapshot) {
    schema::MasterdataChangelogData row;
    row.id = QStringLiteral("log-") + type + entityId + QString::number(version);
    row.entityType = type;
    row.entityId = entityId;
    row.version = version;
    row.sourceDeviceId = QStringLiteral("hub-main");
    row.source = QStringLiteral("hub");
    row.changedAt = row.appliedAt = at;
    row.snapshotJson = snapshot;
    row.status = QStringLiteral("applied");
    schema::masterdataChangelogTable().insert(d.connection(), row);
}

// The single header line "Welkom" marks a stored configuration, so a snapshot made from it can be
// told apart from one made from cached location names.
void addReceiptConfig(AppDatabase& d, const QString& locationId, const QString& tenantId,
                      const QDateTime& updatedAt) {
    schema::LocalReceiptConfigData config;
    config.locationId = locationId;
    config.tenantId = tenantId;
    config.headerLinesJson = QStringLiteral("[\"Welkom\"]");
    config.updatedAt = updatedAt;
    config.source = QStringLiteral("local");
    config.syncStatus = QStringLiteral("synced");
    schema::localReceiptConfigTable().insert(d.connection(), config);
}

// Blocks until the query is done. Ordering by rowid gives the rows in the order they were
// inserted, and systemRowsById depends on that to end up with the newest entry.
std::vector<schema::MasterdataChangelogData> changelogOf(AppDatabase& database) {
    auto future = database.run([](AppDatabase& d) {
        return schema::masterdataChangelogTable().select(d.connection(), "ORDER BY rowid");
    });
    future.waitForFinished();
    return future.result();
}

// Keys look like "product/p-cloud". When a record has several system entries the last inserted one
// replaces the earlier ones, so the size of the map counts records, not changelog rows.
std::map<QString, schema::MasterdataChangelogData> systemRowsById(AppDatabase& database) {
    std::map<QString, schema::MasterdataChangelogData> rows;
    for (const auto& row : changelogOf(database)) {
        if (row.source == QLatin1String("system"))
            rows[row.entityType + QLatin1Char('/') + row.entityId] = row;
    }
    return rows;
}

// Diagnostics are read through a static call, so lines of earlier runs in the same process can
// still be in the list. The loop therefore goes on to the end and keeps the last match; the result
// is empty when no summary was logged.
QString lastSummaryLine() {
    QString line;
    for (const PilotDiagEntry& entry : PilotDiag::recent()) {
        if (entry.message.startsWith(QLatin1String("backfill summary: ")))
            line = entry.message;
    }
    return line;
}

// Types missing from the map are written as 0, and the order comes from the walk itself.
// summaryWith({}) is thus the full line with a zero for each type, which is what a run with
// nothing to do must log.
QString summaryWith(const std::map<QString, int>& counts) {
    QStringList items;
    for (const QString& type : MasterdataChangelogBackfillWalk::entityTypeOrder())
        items << QStringLiteral("%1=%2").arg(type).arg(counts.contains(type) ? counts.at(type) : 0);
    return QStringLiteral("backfill summary: ") + items.join(QLatin1Char(' '));
}

// Seeds a mix of records with and without an entry, runs the backfill twice and checks the count,
// the summary line and the entries. The second run must find an entry for each record and write
// nothing.
TEST(MasterdataChangelogBackfill, WritesOneSystemEntryPerRecordWithoutOneAndNothingTheSecondTime) {
    TempAppDatabase db;
    FixedClock clock(kRunTime);
    db.run([](AppDatabase& d) {
        TaxRateEntry rate;
        rate.id = QStringLiteral("tax-1");
        rate.tenantId = QStringLiteral("tenant-1");
        rate.name = QStringLiteral("Laag");
        rate.rateBps = 900;
        rate.isActive = true;
        rate.version = 3;
        rate.createdAt = rate.updatedAt = kMarch1;
        TaxRateRepository(d).create(rate);
        addProduct(d, QStringLiteral("p-cloud"), QStringLiteral("cloud"), kMarch1);
        addProduct(d, QStringLiteral("p-local"), QStringLiteral("local"), kMarch1);
        addProduct(d, QStringLiteral("p-logged"), QStringLiteral("local"), kMarch1);
        // The newest changelog moment: everything that changed before it is lifted just after it.
        addChangelogRow(d, QStringLiteral("product"), QStringLiteral("p-logged"), 1, kMarch5,
                        QStringLiteral("{}"));

        schema::PosProductGridLayout layout;
        layout.id = QStringLiteral("layout-1");
        layout.tenantId = QStringLiteral("tenant-1");
        layout.viewportProfile = QStringLiteral("standard");
        layout.columns = 4;
        layout.rows = 3;
        layout.createdAt = kMarch1;
        layout.updatedAt = kMarch6;
        schema::posProductGridLayoutsTable().insert(d.connection(), layout);
        // The slot gets no entry of its own. It is part of its layout and must turn up in the
        // "slots" array of the layout's snapshot, so layout and slot together add 1 to the total.
        schema::PosProductGridSlot slot;
        slot.id = QStringLiteral("slot-1");
        slot.layoutId = QStringLiteral("layout-1");
        slot.productId = QStringLiteral("p-cloud");
        slot.createdAt = slot.updatedAt = kMarch6;
        schema::posProductGridSlotsTable().insert(d.connection(), slot);

        // Both sections changed on March 6, after the newest changelog moment, and no
        // floor_section entry exists. That makes the later check meaningful: the entries must
        // carry the run moment, not the sections' own updatedAt.
        for (const char* id : {"section-1", "section-2"}) {
            schema::FloorTableSection section;
            section.id = QString::fromLatin1(id);
            section.tenantId = QStringLiteral("tenant-1");
            section.name = QStringLiteral("Terras");
            section.createdAt = section.updatedAt = kMarch6;
            schema::floorTableSectionsTable().insert(d.connection(), section);
        }
        addReceiptConfig(d, QStringLiteral("loc-1"), QStringLiteral(" "), kMarch6);
    });

    // The callback captures this vector by reference, so it is declared before the service and
    // outlives it. Only the label is kept, because the measured duration differs from run to run.
    std::vector<QString> diagnosed;
    MasterdataChangelogBackfillService backfill(
        db.database(), kIdentity,
        [&diagnosed](const QString& label, std::chrono::milliseconds) { diagnosed.push_back(label); },
        &clock);
    const auto total = runToEnd(backfill.backfillIfNeeded());
    ASSERT_TRUE(total.ok()) << total.errorMessage().toStdString();
    // One tax rate, two products, one layout, two sections and one receipt configuration make 7.
    // The third product, p-logged, already has an entry and is not counted.
    EXPECT_EQ(total.value(), 7);
    EXPECT_EQ(lastSummaryLine(), summaryWith({{"tax_rate", 1},
                                              {"product", 2},
                                              {"screen_layout", 1},
                                              {"floor_section", 2},
                                              {"receipt_config", 1}}));
    // The label carries the number of rows written for the type, here the two products without an
    // entry.
    EXPECT_NE(std::find(diagnosed.begin(), diagnosed.end(), "backfill.product(rijen=2)"), diagnosed.end());

    const auto rows = systemRowsById(db.database());
    ASSERT_EQ(rows.size(), 7u);
    // A backfilled entry has no event id and no author: it is only written to the changelog.
    // Entries made by a re-broadcast do carry an event id.
    for (const auto& [key, row] : rows) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(row.sourceDeviceId, "hub-main");
        EXPECT_EQ(row.tenantId, QStringLiteral("tenant-1"));
        EXPECT_EQ(row.locationId, QStringLiteral("loc-1"));
        EXPECT_FALSE(row.eventId);
        EXPECT_FALSE(row.changedBy);
        EXPECT_EQ(row.status, "applied");
    }
    // Its own version, its change moment lifted to the newest changelog moment (whole seconds).
    EXPECT_EQ(rows.at("tax_rate/tax-1").version, 3);
    // The tax rate changed on March 1 at 09:00, before the seeded entry of March 5 at 10:00, so
    // its entry takes the March 5 moment. Its version is not touched by the lift and stays 3.
    EXPECT_EQ(rows.at("tax_rate/tax-1").changedAt, kMarch5);
    EXPECT_EQ(rows.at("product/p-cloud").changedAt, kMarch5);
    // An existing entry is enough to leave a product alone, even though the seeded snapshot is
    // just an empty object.
    EXPECT_FALSE(rows.contains("product/p-logged"));
    // A change after the newest moment keeps its own; time-based version for a layout.
    EXPECT_EQ(rows.at("screen_layout/layout-1").changedAt, kMarch6);
    // A layout is versioned by its updatedAt in seconds, so a later save gives a higher version
    // without a stored counter.
    EXPECT_EQ(rows.at("screen_layout/layout-1").version, syntheticVersion(kMarch6));
    EXPECT_EQ(Json::parse(rows.at("screen_layout/layout-1").snapshotJson.toStdString())["slots"].size(), 1u);
    // Sections of a floor plan never logged share the moment of the run.
    EXPECT_EQ(rows.at("floor_section/section-1").changedAt, kRunTime);
    EXPECT_EQ(rows.at("floor_section/section-2").changedAt, kRunTime);
    // A blank stored tenant is written as the location's.
    EXPECT_EQ(Json::parse(rows.at("receipt_config/loc-1").snapshotJson.toStdString())["tenantId"],
              "tenant-1");

    const auto again = runToEnd(backfill.backfillIfNeeded());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), 0);
    EXPECT_EQ(lastSummaryLine(), summaryWith({}));
    // The 7 written by the first run plus the one seeded entry; the second run added none.
    EXPECT_EQ(changelogOf(db.database()).size(), 8u);
}

// Covers the exception to the rule that a record with an entry is skipped. A receipt configuration
// is logged again when its newest snapshot has a blank tenant or cannot be parsed, and left alone
// when the tenant is there.
TEST(MasterdataChangelogBackfill, RewritesReceiptConfigurationsWhoseNewestEntryLacksItsTenant) {
    TempAppDatabase db;
    FixedClock clock(kRunTime);
    // The version a configuration changed at kMarch6 gets by itself. The seeded entries lie on
    // either side of it, to show which of the two numbers wins.
    const qint64 seconds = syntheticVersion(kMarch6);
    db.run([seconds](AppDatabase& d) {
        addReceiptConfig(d, QStringLiteral("loc-blank"), QStringLiteral("tenant-1"), kMarch6);
        // Version 5 is far below the configuration's own time-based version, so the rewritten
        // entry can simply use the latter.
        addChangelogRow(d, QStringLiteral("receipt_config"), QStringLiteral("loc-blank"), 5, kMarch1,
                        QStringLiteral("{\"tenantId\":\"  \"}"));
        addReceiptConfig(d, QStringLiteral("loc-unreadable"), QStringLiteral("tenant-1"), kMarch6);
        // Here the logged version is already 10 above the configuration's own. The new entry must
        // still be higher than the old one, so it gets seconds + 11 and not seconds.
        addChangelogRow(d, QStringLiteral("receipt_config"), QStringLiteral("loc-unreadable"), seconds + 10,
                        kMarch1, QStringLiteral("not json"));
        addReceiptConfig(d, QStringLiteral("loc-intact"), QStringLiteral("tenant-1"), kMarch6);
        // The version is as low as that of loc-blank, yet no entry may follow: with a readable
        // tenant, a higher computed version alone does not make the backfill write again.
        addChangelogRow(d, QStringLiteral("receipt_config"), QStringLiteral("loc-intact"), 5, kMarch1,
                        QStringLiteral("{\"tenantId\":\"tenant-1\"}"));
    });
    MasterdataChangelogBackfillService backfill(db.database(), kIdentity, {}, &clock);
    const auto total = runToEnd(backfill.backfillIfNeeded());
    ASSERT_TRUE(total.ok()) << total.errorMessage().toStdString();
    EXPECT_EQ(total.value(), 2);
    const auto rows = systemRowsById(db.database());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at("receipt_config/loc-blank").version, seconds);
    // A rewritten entry is dated at the run, not at March 6 when the configuration itself last
    // changed.
    EXPECT_EQ(rows.at("receipt_config/loc-blank").changedAt, kRunTime);
    EXPECT_EQ(rows.at("receipt_config/loc-unreadable").version, seconds + 11);
    EXPECT_EQ(Json::parse(rows.at("receipt_config/loc-blank").snapshotJson.toStdString())["tenantId"],
              "tenant-1");
}

// Runs the backfill once with only cached location names and once after a configuration has been
// stored, and follows the entry for the same location through both.
TEST(MasterdataChangelogBackfill, ALocationWithoutAConfigurationSendsItsFirstStartNamesUntilOneIsStored) {
    TempAppDatabase db;
    FixedClock clock(kRunTime);
    db.run([](AppDatabase& d) {
        // Stores only the two names. There is no receipt configuration row yet, so the first run
        // has to build its snapshot from these.
        LocalPosPresentationPrefsRepository(d).upsertCachedLocationInfo(
            kIdentity.locationId, QStringLiteral("Eetcafe De Linde"), QStringLiteral("Centrum"));
    });
    // Reads the changelog afresh on each call and returns the last system entry for the location.
    // The map's at() throws when there is none, which fails the test.
    const auto receiptConfigRow = [&] {
        return systemRowsById(db.database()).at("receipt_config/" + kIdentity.locationId);
    };
    {
        // Each run gets its own service object, as at a new hub start, so what the second run
        // knows of the first comes from the database.
        MasterdataChangelogBackfillService backfill(db.database(), kIdentity, {}, &clock);
        ASSERT_TRUE(runToEnd(backfill.backfillIfNeeded()).ok());
    }
    const schema::MasterdataChangelogData names = receiptConfigRow();
    // Without a stored configuration there is no change moment to compute a version from. The low
    // 1 leaves room for the time-based version of a configuration saved later.
    EXPECT_EQ(names.version, 1);
    const Json snapshot = Json::parse(names.snapshotJson.toStdString());
    EXPECT_EQ(snapshot["headerLines"], Json::array({"Eetcafe De Linde", "Centrum"})) << snapshot.dump();
    EXPECT_EQ(snapshot["tenantId"], kIdentity.tenantId.toStdString());

    // A configuration saved later (as the portal pull stores it) is logged over the names.
    db.run([](AppDatabase& d) { addReceiptConfig(d, kIdentity.locationId, kIdentity.tenantId, kMarch6); });
    {
        MasterdataChangelogBackfillService backfill(db.database(), kIdentity, {}, &clock);
        ASSERT_TRUE(runToEnd(backfill.backfillIfNeeded()).ok());
    }
    const schema::MasterdataChangelogData stored = receiptConfigRow();
    // The stored configuration replaces the names and is not merged with them: the version jumps
    // from 1 to the seconds of March 6 and "Welkom" is the only header line left.
    EXPECT_EQ(stored.version, syntheticVersion(kMarch6));
    EXPECT_EQ(Json::parse(stored.snapshotJson.toStdString())["headerLines"], Json::array({"Welkom"}));
}

class MasterdataCloudRebroadcast : public ::testing::Test {
protected:
    // The guard gets a function instead of a fixed value, so a test can change role after
    // construction and the guard sees the new one when it next asks.
    MasterdataCloudRebroadcast() : authority([this] { return role.load(); }) {
        MasterdataDistributionParts parts;
        parts.database = &hub.registerDatabase();
        parts.guard = &authority;
        parts.applyRegistry = &registry;
        // Gives the distribution service both the hub's database and its store, next to the
        // register database set above. The pointers refer into hub, which must stay alive as long
        // as the service.
        parts.hubStore = [this] {
            return std::optional<MasterdataHubAccess>({&hub.hubDatabase(), &hub.store()});
        };
        distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(parts));
    }

    // Waits until the job has finished, so the seeded rows are stored before the test goes on. The
    // job is copied into the closure that runs on the database.
    void onMainRegister(const std::function<void(AppDatabase&)>& job) {
        auto future = hub.registerDatabase().run([job](AppDatabase& d) { job(d); });
        future.waitForFinished();
    }

    // Makes a new service for each call, without a fixed clock, so the tests below check moments
    // and versions that follow from the data. The outcome holds the number of changes recorded, or
    // the error.
    TaskOutcome<qint64> rebroadcast() {
        MasterdataChangelogBackfillService service(hub.registerDatabase(), kIdentity);
        return runToEnd(service.rebroadcastCloudChanges(*distribution));
    }

    // The order of these members matters. The guard's function reads role, and distribution holds
    // pointers to hub, registry and authority. Members are destroyed in reverse order, so
    // distribution goes first, while everything it points to still exists.
    HubTestServer hub;
    std::atomic<RuntimeMasterdataAuthority> role{RuntimeMasterdataAuthority::authority};
    MasterdataApplyRegistry registry;
    RuntimeMasterdataAuthorityGuard authority;
    std::unique_ptr<RuntimeMasterdataDistributionService> distribution;
};

// Takes one change through the whole chain: stored on the main register, recorded by the
// re-broadcast, sent to a register that is online, and fetched later by one that missed the event.
TEST_F(MasterdataCloudRebroadcast, ReachesAnExtraRegisterThatWasOfflineThroughItsResync) {
    MasterdataSatellite satellite;
    const auto device = hub.pairDevice(QStringLiteral("sat-1"));
    auto client = satellite.clientFor(masterdataHubUrl(hub.port()), device);

    // A local edit on the main register, which the extra register takes before it goes offline.
    const QDateTime editedAt(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC);
    // The runner is given the distribution service, so this edit also lands in the changelog,
    // where the first resync finds it as its one change.
    MasterdataCommandRunner runner(hub.registerDatabase(), &authority, distribution.get());
    CreateTaxRateCommand create;
    create.metadata.commandId = QStringLiteral("cmd-1");
    create.metadata.sourceDeviceId = QStringLiteral("hub-main");
    create.metadata.createdAt = editedAt;
    create.id = QStringLiteral("tax-1");
    create.tenantId = QStringLiteral("tenant-1");
    create.name = QStringLiteral("Laag");
    create.rateBps = 900;
    const auto created = runToEnd(runner.runMutation(
        create, QStringLiteral("tax_rate"), [](AppDatabase& d) { return CreateTaxRateCommandExecutor(d); }));
    ASSERT_TRUE(created.ok() && created->isSuccess());
    const auto first = runToEnd(satellite.resync->resync(*client, QStringLiteral("tenant-1")));
    ASSERT_TRUE(first.ok()) << first.errorMessage().toStdString();
    // From here on the extra register's newest change is the edit of March 2 at 11:00. A product
    // logged under its own moment, March 1 at 09:00, would lie before the point from which it
    // resyncs.
    EXPECT_EQ(first.value(), 1);

    // The portal pull stored a cloud product whose own change moment lies before that edit, and a
    // local one; a register still online watches the event stream.
    onMainRegister([](AppDatabase& d) {
        addProduct(d, QStringLiteral("p-cloud"), QStringLiteral("cloud"), kMarch1, 4);
        addProduct(d, QStringLiteral("p-local"), QStringLiteral("local"), kMarch1, 4);
    });
    // The stream is opened before the re-broadcast, so the event cannot pass before anyone
    // listens.
    const auto online = hub.pairDevice(QStringLiteral("sat-2"));
    auto stream = hub.openEvents(online);

    const auto recorded = rebroadcast();
    ASSERT_TRUE(recorded.ok()) << recorded.errorMessage().toStdString();
    // Only p-cloud counts; p-local is the same but for its source and is passed over.
    EXPECT_EQ(recorded.value(), 1);
    const auto frame = stream->waitForEvent("masterdata.product.updated");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->envelope()["payload"]["entityId"], "p-cloud");

    // Collects product entries of any source, not just "system", so the size check also proves
    // that nothing at all was logged for p-local.
    std::vector<schema::MasterdataChangelogData> productRows;
    for (const auto& row : changelogOf(hub.registerDatabase()))
        if (row.entityType == QLatin1String("product"))
            productRows.push_back(row);
    ASSERT_EQ(productRows.size(), 1u);
    EXPECT_EQ(productRows[0].entityId, "p-cloud");
    EXPECT_EQ(productRows[0].source, "system");
    EXPECT_EQ(productRows[0].version, syntheticVersion(kMarch1)); // above the product's own 4
    EXPECT_EQ(productRows[0].changedAt, editedAt);                // lifted to the newest changelog moment
    ASSERT_TRUE(productRows[0].eventId);
    EXPECT_TRUE(productRows[0].eventId->startsWith(QLatin1String("hub-evt-")));

    // The extra register comes back and resyncs from its newest change.
    const auto caughtUp = runToEnd(satellite.resync->resync(*client, QStringLiteral("tenant-1")));
    ASSERT_TRUE(caughtUp.ok()) << caughtUp.errorMessage().toStdString();
    EXPECT_EQ(satellite.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<QString>("SELECT name FROM products WHERE id = 'p-cloud'");
    }),
              QStringLiteral("Artikel p-cloud"));
    // No row gives an empty result, so this shows that the local product never reached the extra
    // register.
    EXPECT_FALSE(satellite.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<QString>("SELECT name FROM products WHERE id = 'p-local'");
    }));

    // Nothing newer: a second re-broadcast records and sends nothing.
    const auto second = rebroadcast();
    ASSERT_TRUE(second.ok());
    // The changelog now holds the version computed from March 1. The same computation gives the
    // same number again, and equal is not above.
    EXPECT_EQ(second.value(), 0);
    EXPECT_FALSE(stream->waitForEvent("masterdata.product.updated", std::chrono::milliseconds(300)));
}

// Tests the boundary from both sides: a product whose logged version equals the computed one is
// skipped, a layout whose logged version is one lower is recorded. The layout is seeded without a
// source, since that plays no part for layouts.
TEST_F(MasterdataCloudRebroadcast, RecordsOnlyVersionsAboveTheChangelogAndAnySourceForScreenLayouts) {
    const qint64 seconds = syntheticVersion(kMarch6);
    onMainRegister([seconds](AppDatabase& d) {
        addProduct(d, QStringLiteral("p-same"), QStringLiteral("cloud"), kMarch6, 4);
        addChangelogRow(d, QStringLiteral("product"), QStringLiteral("p-same"), seconds, kMarch6,
                        QStringLiteral("{}"));
        schema::PosProductGridLayout layout;
        layout.id = QStringLiteral("layout-1");
        layout.tenantId = QStringLiteral("tenant-1");
        layout.viewportProfile = QStringLiteral("standard");
        layout.columns = 4;
        layout.rows = 3;
        layout.createdAt = kMarch1;
        layout.updatedAt = kMarch6;
        schema::posProductGridLayoutsTable().insert(d.connection(), layout);
        // One second below the layout's computed version, the smallest gap that must still lead to
        // a new entry.
        addChangelogRow(d, QStringLiteral("screen_layout"), QStringLiteral("layout-1"), seconds - 1, kMarch1,
                        QStringLiteral("{}"));
    });
    const auto recorded = rebroadcast();
    ASSERT_TRUE(recorded.ok()) << recorded.errorMessage().toStdString();
    EXPECT_EQ(recorded.value(), 1);
    const auto rows = systemRowsById(hub.registerDatabase());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at("screen_layout/layout-1").version, seconds);

    // Once its computed version passes the changelog's, the cloud product is recorded once.
    onMainRegister([](AppDatabase& d) {
        // Only updated_at moves, by 60 seconds; the stored version stays 4. The new entry is
        // numbered seconds + 60, which shows that the computed version follows the change moment
        // and not the version column.
        d.connection().execute("UPDATE products SET updated_at = ? WHERE id = 'p-same'", kMarch6.addSecs(60));
    });
    EXPECT_EQ(rebroadcast().value(), 1);
    EXPECT_EQ(systemRowsById(hub.registerDatabase()).at("product/p-same").version, seconds + 60);
    EXPECT_EQ(rebroadcast().value(), 0);
}

// A distribution front that only offers recordHubChange (as a caller's adapter may): every change is
// recorded and broadcast at once.
class ForwardingDistribution final : public MasterdataDistributionService {
public:
    // Keeps a reference only, so the wrapped service must outlive this object.
    explicit ForwardingDistribution(RuntimeMasterdataDistributionService& inner) : _inner(inner) {}
    QCoro::Task<void> recordHubChange(QString entityId, QString entityType, std::optional<QString> locationId,
                                      Json payload, QString sourceDeviceId, QString tenantId, qint64 version,
                                      MasterdataChangeSource source) override {
        // Hands the inner task straight back instead of awaiting it here, so the caller awaits the
        // real recording and gets its errors too.
        return _inner.recordHubChange(entityId, entityType, locationId, payload, sourceDeviceId, tenantId,
                                      version, source);
    }

private:
    RuntimeMasterdataDistributionService& _inner;
};

// The result must be the same as through the runtime service itself: one entry with the time-based
// version, one event, and nothing on a second call.
TEST_F(MasterdataCloudRebroadcast, ThroughAnotherDistributionFrontEachChangeIsRecordedAndSent) {
    const auto online = hub.pairDevice(QStringLiteral("sat-2"));
    auto stream = hub.openEvents(online);
    onMainRegister(
        [](AppDatabase& d) { addProduct(d, QStringLiteral("p-cloud"), QStringLiteral("cloud"), kMarch1); });
    ForwardingDistribution front(*distribution);
    // The fixture's rebroadcast() always passes its own distribution service, so this test builds
    // the backfill service itself to be able to pass the front.
    MasterdataChangelogBackfillService service(hub.registerDatabase(), kIdentity);
    const auto recorded = runToEnd(service.rebroadcastCloudChanges(front));
    ASSERT_TRUE(recorded.ok()) << recorded.errorMessage().toStdString();
    EXPECT_EQ(recorded.value(), 1);
    ASSERT_TRUE(stream->waitForEvent("masterdata.product.updated"));
    const auto rows = systemRowsById(hub.registerDatabase());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at("product/p-cloud").version, syntheticVersion(kMarch1));
    EXPECT_EQ(runToEnd(service.rebroadcastCloudChanges(front)).value(), 0);
}

// The product would be recorded on a main register, so the role alone causes the failure. The
// empty changelog shows that no entry was left behind before the error came back.
TEST_F(MasterdataCloudRebroadcast, FailsOnAnExtraRegisterAndRecordsNothing) {
    // Set after the fixture has been built; this works because the guard reads role through its
    // function.
    role = RuntimeMasterdataAuthority::replica;
    onMainRegister(
        [](AppDatabase& d) { addProduct(d, QStringLiteral("p-cloud"), QStringLiteral("cloud"), kMarch1); });
    const auto recorded = rebroadcast();
    ASSERT_FALSE(recorded.ok());
    // Checks the kind of error as well, so that a failure for another reason, such as a database
    // error, does not pass for a refusal.
    EXPECT_TRUE(recorded.holds<MasterdataReadOnlyError>()) << recorded.errorMessage().toStdString();
    EXPECT_TRUE(changelogOf(hub.registerDatabase()).empty());
}

} // namespace

} // namespace masterdata_changelog_backfill_service_test
