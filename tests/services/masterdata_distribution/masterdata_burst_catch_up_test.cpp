#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/repositories/catalogue/product_repository.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/masterdata_distribution/masterdata_satellite_fixture.h"
#include "services/network/hub_client/hub_sse_client.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

using namespace venquil;

namespace masterdata_burst_catch_up_test {

using venquil::testing::countRows;
using venquil::testing::HubTestServer;
using venquil::testing::masterdataHubUrl;
using venquil::testing::MasterdataSatellite;
using venquil::testing::runToEnd;

namespace {

// Products the extra register already holds before the burst.
constexpr int kKnownProducts = 50;
constexpr int kBurstChanges = 2000;
// The part of the burst that still reaches the extra register live before it drops off.
constexpr int kLiveBurstChanges = 200;
// The second in which the main register records the burst.
const QDateTime kBurstSecond(QDate(2026, 3, 2), QTime(11, 0, 0), Qt::UTC);

struct ProductChange {
    int n = 0;
    qint64 version = 1;
    QDateTime at;
};

// The burst in the order it is recorded: new products first, then two edits of every known product, all
// within one second.
std::vector<ProductChange> burstChanges() {
    std::vector<ProductChange> changes;
    const int fresh = kBurstChanges - 2 * kKnownProducts;
    for (int i = 0; i < fresh; ++i)
        changes.push_back({kKnownProducts + i, 1, {}});
    for (qint64 version = 2; version <= 3; ++version)
        for (int n = 0; n < kKnownProducts; ++n)
            changes.push_back({n, version, {}});
    for (std::size_t i = 0; i < changes.size(); ++i)
        changes[i].at = kBurstSecond.addMSecs(static_cast<qint64>(i) / 2);
    return changes;
}

// The main register: a product command's write of the product row and its recording in one transaction,
// then the broadcast through its running hub.
class MainRegister {
public:
    explicit MainRegister(HubTestServer& hub)
        : _hub(hub), _products(hub.registerDatabase()),
          _authority([] { return RuntimeMasterdataAuthority::authority; }) {
        MasterdataDistributionParts parts;
        parts.database = &hub.registerDatabase();
        parts.guard = &_authority;
        parts.applyRegistry = &_registry;
        parts.hubStore = [&hub] {
            return std::optional<MasterdataHubAccess>({&hub.hubDatabase(), &hub.store()});
        };
        parts.clock = &hub.clock;
        _distribution = std::make_unique<RuntimeMasterdataDistributionService>(std::move(parts));
    }

    void change(const ProductChange& change) {
        schema::Product product;
        product.id = productId(change.n);
        product.tenantId = QStringLiteral("tenant-1");
        product.name = QStringLiteral("Artikel %1 v%2").arg(change.n).arg(change.version);
        product.productType = QStringLiteral("standard");
        product.taxRateId = QStringLiteral("tax-1");
        product.revenueGroupId = QStringLiteral("rg-1");
        product.sortOrder = change.n;
        product.isActive = true;
        product.version = change.version;
        product.source = QStringLiteral("hub");
        product.createdAt = change.at;
        product.updatedAt = change.at;

        MasterdataRecordRequest request;
        request.entityType = QStringLiteral("product");
        request.entityId = product.id;
        request.version = change.version;
        request.snapshot = productSnapshot(product);
        request.sourceDeviceId = QStringLiteral("hub-main");
        request.tenantId = QStringLiteral("tenant-1");
        request.changedAt = change.at;
        request.changedBy = QStringLiteral("user-1");

        const auto eventId = runToEnd(_distribution->reserveEventId());
        ASSERT_TRUE(eventId.ok()) << eventId.errorMessage().toStdString();
        const MasterdataRecordContext recorded =
            _hub.registerDatabase()
                .run([this, request, id = eventId.value()](AppDatabase& d) {
                    return d.connection().transaction([&] {
                        _products.upsertFromSnapshot(request.snapshot);
                        return _distribution->recordChangeInTransaction(d, request, id);
                    });
                })
                .result();
        ASSERT_TRUE(recorded.recorded);
        _distribution->broadcastChange(recorded);
    }

    static QString productId(int n) { return QStringLiteral("p-%1").arg(n, 5, 10, QLatin1Char('0')); }

private:
    HubTestServer& _hub;
    ProductRepository _products;
    MasterdataApplyRegistry _registry;
    RuntimeMasterdataAuthorityGuard _authority;
    std::unique_ptr<RuntimeMasterdataDistributionService> _distribution;
};

using ProductRows = std::vector<std::tuple<QString, QString, qint64>>;

ProductRows productRows(AppDatabase& database) {
    return database
        .run([](AppDatabase& d) {
            ProductRows rows;
            auto statement = d.connection().prepare("SELECT id, name, version FROM products ORDER BY id");
            while (statement.step())
                rows.emplace_back(statement.readText(0), statement.readText(1), statement.readInt64(2));
            return rows;
        })
        .result();
}

// Event id to entity id and version, of every changelog row.
using ChangelogRows = std::map<QString, std::pair<QString, qint64>>;

ChangelogRows changelogRows(AppDatabase& database) {
    return database
        .run([](AppDatabase& d) {
            ChangelogRows rows;
            auto statement =
                d.connection().prepare("SELECT event_id, entity_id, version FROM masterdata_changelog");
            while (statement.step())
                rows.emplace(statement.readText(0),
                             std::make_pair(statement.readText(1), statement.readInt64(2)));
            return rows;
        })
        .result();
}

MasterdataParityCheck parityOf(AppDatabase& database) {
    return database.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).check(); }).result();
}

} // namespace

TEST(MasterdataBurstCatchUp, ExtraRegisterOfflineDuringABurstInOneSecondCatchesUpCompletelyOnReconnect) {
    HubTestServer hub;
    const auto device = hub.pairDevice(QStringLiteral("sat-1"));
    MainRegister mainRegister(hub);

    MasterdataSatellite satellite;
    std::vector<HubEventEnvelope> received;
    HubSseClientOptions options;
    options.deviceSecret = device.secret;
    options.backoffForAttempt = [](int) { return 10; };
    options.minReconnectGap = std::chrono::milliseconds(0);
    HubSseClient stream(
        masterdataHubUrl(hub.port()), device.id, QStringLiteral("loc-1"),
        [](const HubSseConnectionReport&) {},
        [&received](const HubEventEnvelope& envelope) {
            if (envelope.eventType.startsWith(QLatin1String("masterdata.")))
                received.push_back(envelope);
        },
        QStringLiteral("tenant-1"), options);
    stream.connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub.server().openStreamCount() == 1; }, 5000));

    // What arrives live is applied in order, as the stream hands it over.
    std::size_t appliedUpTo = 0;
    const auto applyReceived = [&](std::size_t expected) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= expected; }, 10000))
            << received.size() << " of " << expected << " events arrived";
        for (; appliedUpTo < received.size(); ++appliedUpTo) {
            const auto applied = runToEnd(satellite.distribution->applyIncomingEvent(received[appliedUpTo]));
            ASSERT_TRUE(applied.ok()) << applied.errorMessage().toStdString();
            ASSERT_TRUE(applied->applied) << applied->reason.value_or(QString()).toStdString();
        }
    };

    // In sync before the burst.
    for (int n = 0; n < kKnownProducts; ++n)
        mainRegister.change({n, 1, kBurstSecond.addSecs(-60)});
    applyReceived(kKnownProducts);

    // The burst: the first part still arrives live, then the extra register drops off for the rest.
    const std::vector<ProductChange> burst = burstChanges();
    for (int i = 0; i < kLiveBurstChanges; ++i)
        mainRegister.change(burst[i]);
    applyReceived(kKnownProducts + kLiveBurstChanges);
    stream.disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub.server().openStreamCount() == 0; }, 5000));
    for (std::size_t i = kLiveBurstChanges; i < burst.size(); ++i)
        mainRegister.change(burst[i]);
    HubTestServer::settle();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kKnownProducts + kLiveBurstChanges));
    EXPECT_NE(productRows(satellite.db.database()), productRows(hub.registerDatabase()));

    // Reconnect: the stream opens again and the resync brings everything it missed, each change once,
    // though the changes it already has share the burst's second with the ones it lacks.
    stream.connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub.server().openStreamCount() == 1; }, 5000));
    auto client = satellite.clientFor(masterdataHubUrl(hub.port()), device);
    const auto caughtUp = runToEnd(satellite.resync->resync(*client, QStringLiteral("tenant-1")));
    ASSERT_TRUE(caughtUp.ok()) << caughtUp.errorMessage().toStdString();

    // The feed orders the rows of one second by their row id, not by recording order, so an edit may come
    // after a newer edit of the same product: it is then refused, never written over the newer one. Every
    // change of the main register is on the extra register, or superseded there by a newer version.
    const ChangelogRows onMain = changelogRows(hub.registerDatabase());
    const ChangelogRows onExtra = changelogRows(satellite.db.database());
    ASSERT_EQ(onMain.size(), static_cast<std::size_t>(kKnownProducts + kBurstChanges));
    // No change twice.
    EXPECT_EQ(countRows(satellite.db, "masterdata_changelog"), static_cast<qint64>(onExtra.size()));
    std::map<QString, qint64> newestOnExtra;
    for (const auto& [eventId, change] : onExtra) {
        EXPECT_TRUE(onMain.count(eventId)) << eventId.toStdString();
        newestOnExtra[change.first] = std::max(newestOnExtra[change.first], change.second);
    }
    int superseded = 0;
    for (const auto& [eventId, change] : onMain) {
        if (onExtra.count(eventId))
            continue;
        ++superseded;
        EXPECT_LT(change.second, newestOnExtra[change.first]) << "lost: " << eventId.toStdString();
    }
    EXPECT_EQ(caughtUp.value() + superseded, kBurstChanges - kLiveBurstChanges);
    EXPECT_EQ(countRows(satellite.db, "masterdata_conflicts"), 0);

    const qint64 products = kKnownProducts + kBurstChanges - 2 * kKnownProducts;
    EXPECT_EQ(countRows(satellite.db, "products"), products);
    // Every product as the main register holds it, the twice edited ones at their newest version.
    const ProductRows onSatellite = productRows(satellite.db.database());
    EXPECT_EQ(onSatellite, productRows(hub.registerDatabase()));
    ASSERT_FALSE(onSatellite.empty());
    EXPECT_EQ(onSatellite.front(),
              std::make_tuple(QStringLiteral("p-00000"), QStringLiteral("Artikel 0 v3"), 3));

    const MasterdataParityCheck parity = parityOf(satellite.db.database());
    ASSERT_TRUE(parity.computed()) << parity.failure.toStdString();
    EXPECT_TRUE(parity.passed());
    EXPECT_TRUE(parity.snapshot->isFullyInSync()) << parity.snapshot->formatPilotSummary().toStdString();
    ASSERT_NE(parity.snapshot->find(QStringLiteral("product")), nullptr);
    EXPECT_EQ(*parity.snapshot->find(QStringLiteral("product")),
              (MasterdataParityCounts{QStringLiteral("product"), products, products}));
    EXPECT_EQ(parity.snapshot, parityOf(hub.registerDatabase()).snapshot);

    // The stream is live again: the next edit arrives as one event and is applied.
    mainRegister.change({1, 4, kBurstSecond.addSecs(5)});
    applyReceived(kKnownProducts + kLiveBurstChanges + 1);
    EXPECT_EQ(changelogRows(satellite.db.database()).size(), onExtra.size() + 1);
    stream.disconnect();
}

} // namespace masterdata_burst_catch_up_test
