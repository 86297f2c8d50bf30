/*
 * Records two edits of one product on a main register, lets a real hub on loopback push them to a
 * satellite's event stream, and applies them to the satellite's own database. The stream callback
 * does no more than collect envelopes; the test passes them to applyIncomingEvent itself, so
 * arrival and application are checked apart. The stream has to be open before the first edit is
 * recorded, since live delivery is what is tested. At the end the first envelope is offered again,
 * with and without its event id, to reach two different refusals.
 */
#include "core/database/app_database.h"
#include "core/hub/hub_state_records.h"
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

#include <vector>

using namespace venquil;

namespace masterdata_live_distribution_test {

using venquil::testing::countRows;
using venquil::testing::HubTestServer;
using venquil::testing::masterdataHubUrl;
using venquil::testing::MasterdataSatellite;
using venquil::testing::runToEnd;

namespace {

// The version goes into both the request and the snapshot. Both edits carry the same timestamps,
// so the version is what marks the second one as newer.
MasterdataRecordRequest productEdit(qint64 version, const QString& name) {
    const char* time = "2026-03-02T10:00:00.000Z";
    MasterdataRecordRequest request;
    request.entityType = QStringLiteral("product");
    request.entityId = QStringLiteral("p-1");
    request.version = version;
    request.snapshot = Json{{"id", "p-1"},          {"tenantId", "tenant-1"},   {"name", name},
                            {"taxRateId", "tax-1"}, {"revenueGroupId", "rg-1"}, {"productType", "standard"},
                            {"isActive", true},     {"version", version},       {"createdAt", time},
                            {"updatedAt", time}};
    request.sourceDeviceId = QStringLiteral("hub-main");
    request.tenantId = QStringLiteral("tenant-1");
    request.changedBy = QStringLiteral("user-1");
    return request;
}

} // namespace

TEST(MasterdataLiveDistribution, ArticleEditOnTheMainRegisterReachesTheSatelliteInOneEvent) {
    HubTestServer hub;
    const auto device = hub.pairDevice(QStringLiteral("sat-1"));

    MasterdataApplyRegistry hubRegistry;
    // Always answers authority, so this register is allowed to record changes.
    RuntimeMasterdataAuthorityGuard authority([] { return RuntimeMasterdataAuthority::authority; });
    MasterdataDistributionParts parts;
    parts.database = &hub.registerDatabase();
    parts.guard = &authority;
    parts.applyRegistry = &hubRegistry;
    parts.hubStore = [&hub] {
        return std::optional<MasterdataHubAccess>({&hub.hubDatabase(), &hub.store()});
    };
    RuntimeMasterdataDistributionService mainRegister(std::move(parts));

    MasterdataSatellite satellite;
    // Gets the entity type of each applied event; two edits must leave two entries.
    std::vector<QString> notified;
    satellite.distribution->setAppliedNotifier(
        [&notified](const QString& type) { notified.push_back(type); });
    std::vector<HubEventEnvelope> received;
    HubSseClientOptions options;
    options.deviceSecret = device.secret;
    HubSseClient stream(
        masterdataHubUrl(hub.port()), device.id, QStringLiteral("loc-1"),
        [](const HubSseConnectionReport&) {},
        [&received](const HubEventEnvelope& envelope) {
            // Other hub events are left out, because the checks below compare the exact number
            // received.
            if (envelope.eventType.startsWith(QLatin1String("masterdata.")))
                received.push_back(envelope);
        },
        QStringLiteral("tenant-1"), options);
    stream.connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream.streamOpen(); }, 5000));
    HubTestServer::settle(std::chrono::milliseconds(100));

    // Reads the satellite's table directly, so the check rests on what was stored and not on what
    // the apply call reported.
    const auto productName = [&satellite] {
        return satellite.db.run([](AppDatabase& d) {
            return d.connection().queryScalar<QString>("SELECT name FROM products WHERE id = 'p-1'");
        });
    };
    // Each edit arrives as exactly one event and is applied once.
    const std::vector<std::pair<qint64, QString>> edits{{1, QStringLiteral("Bitterballen")},
                                                        {2, QStringLiteral("Bitterballen (8)")}};
    for (const auto& [version, name] : edits) {
        ASSERT_TRUE(runToEnd(mainRegister.recordHubChange(productEdit(version, name))).ok());
        // The version doubles as the expected count: after version 2, two events must have
        // arrived. It is copied into the lambda by name because C++17 does not let a lambda
        // capture a structured binding directly.
        ASSERT_TRUE(QTest::qWaitFor(
            [&, version = version] { return received.size() == static_cast<std::size_t>(version); }, 5000));
        const HubEventEnvelope& event = received.back();
        EXPECT_EQ(event.eventType, "masterdata.product.updated");
        const auto applied = runToEnd(satellite.distribution->applyIncomingEvent(event));
        ASSERT_TRUE(applied.ok()) << applied.errorMessage().toStdString();
        EXPECT_TRUE(applied->applied);
        EXPECT_EQ(productName(), name);
    }
    // Leaves time for a surplus event to show up before the exact counts are checked.
    HubTestServer::settle(std::chrono::milliseconds(200));
    EXPECT_EQ(received.size(), 2u);
    EXPECT_EQ(notified, (std::vector<QString>{QStringLiteral("product"), QStringLiteral("product")}));

    // A late copy of the older edit changes nothing.
    EXPECT_EQ(runToEnd(satellite.distribution->applyIncomingEvent(received.front())).value(),
              MasterdataApplyResult::refused(QStringLiteral("duplicate_event")));
    // Without an event id the copy cannot be recognised as a duplicate, so the version check
    // decides: version 1 is older than the stored version 2.
    HubEventEnvelope withoutId = received.front();
    withoutId.eventId.clear();
    EXPECT_EQ(runToEnd(satellite.distribution->applyIncomingEvent(withoutId)).value(),
              MasterdataApplyResult::refused(QStringLiteral("version_regression")));
    EXPECT_EQ(productName(), "Bitterballen (8)");
    // One row per applied edit; neither refused copy added one.
    EXPECT_EQ(countRows(satellite.db, "masterdata_changelog"), 2);
    stream.disconnect();
}

} // namespace masterdata_live_distribution_test
