/*
 * Runs the resync of a satellite against a real hub or a canned HTTP peer and checks what ends up
 * in the satellite's database. Changes are put into the hub's changelog without a broadcast, so
 * the satellite can learn of them only by fetching. The resync reads the changes in pages, applies
 * them one by one and returns how many were applied, leaving out those skipped. Most changes share
 * a single second, which makes both the page boundaries and the point to resume from matter.
 * Further tests cover a failing hub and two overlapping calls.
 */
#include "services/masterdata/masterdata_reconnect_resync_service.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/masterdata/masterdata_apply_handlers.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/masterdata_distribution/masterdata_satellite_fixture.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QTcpServer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace venquil;

namespace masterdata_reconnect_resync_service_test {

using venquil::testing::CannedResponse;
using venquil::testing::countRows;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::MasterdataSatellite;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

namespace {

// The one second in which the burst of changes happened on the main register.
const QDateTime kBurst(QDate(2026, 3, 2), QTime(11, 0, 0), Qt::UTC);

// Holds enough fields to be stored as a tax rate, unlike the bare id used for the broken change.
Json taxRateSnapshot(const QString& id, const QString& name, qint64 version) {
    return Json{{"id", id},
                {"tenantId", "tenant-1"},
                {"name", name},
                {"rateBps", 900},
                {"isActive", true},
                {"version", version},
                {"createdAt", "2026-03-02T10:00:00.000Z"},
                {"updatedAt", "2026-03-02T10:00:00.000Z"}};
}

// The moment passed as at is the one that places the change in the feed; the timestamps inside the
// snapshot stay the same for all changes.
MasterdataChangeEvent taxRateChange(const QString& id, qint64 version, const QDateTime& at, Json snapshot) {
    MasterdataChangeEvent event;
    event.entityType = QStringLiteral("tax_rate");
    event.entityId = id;
    event.version = version;
    event.changedAt = at;
    event.sourceDeviceId = QStringLiteral("hub-main");
    event.snapshot = std::move(snapshot);
    event.tenantId = QStringLiteral("tenant-1");
    return event;
}

// Changelog rows written straight into the main register's database, as its recordings leave them.
void putOnHub(HubTestServer& hub, const std::vector<MasterdataChangeEvent>& events) {
    // The batch is written in one transaction, with a fresh UUID for each row. Waiting for the end
    // is required: the lambda holds events by reference, and the resync that follows must find the
    // rows.
    hub.registerDatabase()
        .run([&events](AppDatabase& d) {
            MasterdataChangelogRepository changelog(d);
            d.connection().transaction([&] {
                for (const auto& event : events)
                    changelog.appendApplied(event, QString(),
                                            QUuid::createUuid().toString(QUuid::WithoutBraces));
            });
        })
        .waitForFinished();
}

// The range excludes its end: 0 to 450 gives tax-0000 up to tax-0449, all at the same moment. The
// name repeats the version, so a stored name of v2 shows which version was applied last.
std::vector<MasterdataChangeEvent> burst(int from, int to, qint64 version, const QDateTime& at) {
    std::vector<MasterdataChangeEvent> events;
    for (int i = from; i < to; ++i) {
        const QString id = QStringLiteral("tax-%1").arg(i, 4, 10, QLatin1Char('0'));
        events.push_back(
            taxRateChange(id, version, at, taxRateSnapshot(id, QStringLiteral("v%1").arg(version), version)));
    }
    return events;
}

// Port 0 lets the system pick a free port. Once the server is closed nothing listens there, so a
// connection to it fails.
quint16 unusedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Looks through the shared recent log, so a test has to clear it first or it may match a line of
// an earlier run.
bool loggedLineStartingWith(const QString& prefix) {
    for (const auto& entry : PilotDiag::recent()) {
        if (entry.message.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

TEST(MasterdataReconnectResyncService, JoinFromTheEpochPagesThroughABurstSharingOneSecond) {
    HubTestServer hub;
    const HubTestDevice device = hub.pairDevice(QStringLiteral("sat-1"));
    // 450 first versions in one second (more than two pages of 200), then 10 second versions a second
    // later, and one change whose snapshot no store can take.
    putOnHub(hub, burst(0, 450, 1, kBurst));
    // These are newer versions of tax-0000 to tax-0009, so they add changes but no new tax rates.
    putOnHub(hub, burst(0, 10, 2, kBurst.addSecs(1)));
    putOnHub(hub, {taxRateChange(QStringLiteral("tax-broken"), 1, kBurst, Json{{"id", "tax-broken"}})});

    MasterdataSatellite satellite;
    auto client = satellite.clientFor(venquil::testing::masterdataHubUrl(hub.port()), device);
    PilotDiag::clearForTests();
    // The hub holds 461 changes, 451 of them in one second, so they take three pages of 200. A
    // position made of the time alone could not tell where in that second the next page starts.
    const auto applied = runToEnd(satellite.resync->resync(*client, QStringLiteral("tenant-1"), 200));
    ASSERT_TRUE(applied.ok()) << applied.errorMessage().toStdString();
    // 450 first versions plus 10 second versions. The changelog keeps a row for both versions,
    // while the tax rates stay at 450.
    EXPECT_EQ(applied.value(), 460);
    EXPECT_EQ(countRows(satellite.db, "tax_rates"), 450);
    EXPECT_EQ(countRows(satellite.db, "masterdata_changelog"), 460);
    EXPECT_EQ(satellite.taxRateName(QStringLiteral("tax-0003")), "v2");
    EXPECT_EQ(satellite.taxRateName(QStringLiteral("tax-0449")), "v1");
    // The broken change is skipped with its error and leaves no changelog row behind.
    EXPECT_EQ(countRows(satellite.db, "masterdata_changelog", "entity_id = ?", "tax-broken"), 0);
    // The trailing space is part of the match, so that skipped=1 does not also accept a number
    // such as 10.
    EXPECT_TRUE(loggedLineStartingWith(QStringLiteral("resync.summary fetched=461 applied=460 skipped=1 ")));
    // An exception while applying one change is counted under its type as a skip reason, and the
    // run goes on with the others.
    EXPECT_TRUE(loggedLineStartingWith(
        QStringLiteral("resync.skipReasons={exception:MasterdataSnapshotStateError:")));
}

TEST(MasterdataReconnectResyncService, ReconnectCatchesUpOnChangesInTheSecondItStoppedIn) {
    HubTestServer hub;
    const HubTestDevice device = hub.pairDevice(QStringLiteral("sat-1"));
    putOnHub(hub, burst(0, 300, 1, kBurst));
    MasterdataSatellite satellite;
    auto client = satellite.clientFor(venquil::testing::masterdataHubUrl(hub.port()), device);
    // Leaves the satellite with its newest change in the burst's second, which is where the next
    // calls resume.
    ASSERT_EQ(runToEnd(satellite.resync->resync(*client, std::nullopt, 200)).value(), 300);

    // Nothing new: what comes again is skipped.
    const auto nothing = runToEnd(satellite.resync->resync(*client, std::nullopt));
    ASSERT_TRUE(nothing.ok()) << nothing.errorMessage().toStdString();
    // The value counts applied changes, so changes that are fetched again but already known add
    // nothing.
    EXPECT_EQ(nothing.value(), 0);

    // The connection dropped within the burst's second: the rest of that second, and the later changes,
    // still arrive.
    putOnHub(hub, burst(300, 320, 1, kBurst));
    putOnHub(hub, burst(0, 5, 2, kBurst.addSecs(3)));
    const auto caughtUp = runToEnd(satellite.resync->resync(*client, std::nullopt, 200));
    ASSERT_TRUE(caughtUp.ok()) << caughtUp.errorMessage().toStdString();
    // The 20 late changes of the first second plus the 5 second versions. Resuming strictly after
    // that second would have lost the 20.
    EXPECT_EQ(caughtUp.value(), 25);
    EXPECT_EQ(countRows(satellite.db, "tax_rates"), 320);
    EXPECT_EQ(satellite.taxRateName(QStringLiteral("tax-0004")), "v2");

    // An explicit start moment reads only what lies after it.
    putOnHub(hub, burst(320, 322, 1, kBurst.addSecs(10)));
    // The start lies between the last earlier changes, at 3 seconds, and the two new ones at 10
    // seconds, so exactly those two are read.
    EXPECT_EQ(runToEnd(satellite.resync->resync(*client, std::nullopt, 200, kBurst.addSecs(5))).value(), 2);
}

TEST(MasterdataReconnectResyncService, FailingHubReachesTheCallerAsAnError) {
    MasterdataSatellite satellite;
    // Needs no pairing, because no real hub answers in this test.
    const HubTestDevice device{QStringLiteral("sat-1"), QStringLiteral("geheim")};
    auto unreachable = satellite.clientFor(venquil::testing::masterdataHubUrl(unusedPort()), device);
    const auto refused = runToEnd(satellite.resync->resync(*unreachable, std::nullopt));
    // The caller can tell by the error type that no connection was made, as opposed to a hub that
    // answered with an error status.
    EXPECT_TRUE(refused.holds<HubTransportError>()) << refused.errorMessage().toStdString();
    // The running state must be cleared after a failure too, or the next call would wait on a run
    // that has already ended.
    EXPECT_FALSE(satellite.resync->isRunning());

    FakeCustomerApi peer;
    peer.respondJson("GET", "/hub/v1/masterdata/changes", 500, "{}");
    auto failing = satellite.clientFor(peer.baseUrl(), device);
    const auto failed = runToEnd(satellite.resync->resync(*failing, std::nullopt));
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.errorMessage().contains(QLatin1String("HTTP 500")))
        << failed.errorMessage().toStdString();
    // Neither failed run left a changelog row behind.
    EXPECT_EQ(countRows(satellite.db, "masterdata_changelog"), 0);
}

TEST(MasterdataReconnectResyncService, SecondCallDuringARunWaitsForItsOutcome) {
    FakeCustomerApi peer;
    const Json entry{{"eventId", "hub-evt-1"},
                     {"entityType", "tax_rate"},
                     {"entityId", "tax-1"},
                     {"version", 1},
                     {"changedAt", "2026-03-02T11:00:00.000Z"},
                     {"source", "hub"},
                     {"sourceDeviceId", "hub-main"},
                     {"snapshot", taxRateSnapshot(QStringLiteral("tax-1"), QStringLiteral("Laag"), 1)},
                     {"tenantId", "tenant-1"}};
    // Differs from the first entry in its tenant, which is not the one the resync asks for.
    const Json other{{"eventId", "hub-evt-2"},
                     {"entityType", "tax_rate"},
                     {"entityId", "tax-2"},
                     {"version", 1},
                     {"changedAt", "2026-03-02T11:00:00.000Z"},
                     {"snapshot", taxRateSnapshot(QStringLiteral("tax-2"), QStringLiteral("Vreemd"), 1)},
                     {"tenantId", "tenant-2"}};
    // The peer gives this same page to every request, so the request count below also shows that a
    // page of two entries ends the paging.
    peer.respondJson("GET", "/hub/v1/masterdata/changes", 200,
                     QByteArray::fromStdString(Json{{"events", Json::array({entry, other})}}.dump()));
    MasterdataSatellite satellite;
    auto client =
        satellite.clientFor(peer.baseUrl(), HubTestDevice{QStringLiteral("sat-1"), QStringLiteral("s")});

    std::optional<TaskOutcome<qint64>> first;
    std::optional<TaskOutcome<qint64>> second;
    // Both calls are started before either is awaited, so the second finds the first still
    // running. The lambda is kept in a variable because a coroutine reads its captures through the
    // lambda object, which must live until the coroutine ends.
    auto both = [&]() -> QCoro::Task<void> {
        auto running = asOutcome(satellite.resync->resync(*client, QStringLiteral("tenant-1")));
        auto waiting = asOutcome(satellite.resync->resync(*client, QStringLiteral("tenant-1")));
        TaskOutcome<qint64> a = co_await running;
        TaskOutcome<qint64> b = co_await waiting;
        first.emplace(std::move(a));
        second.emplace(std::move(b));
    };
    QCoro::waitFor(both());
    ASSERT_TRUE(first && first->ok()) << first->errorMessage().toStdString();
    ASSERT_TRUE(second && second->ok());
    // The entry of another tenant is dropped; the second call shares the first run.
    EXPECT_EQ(first->value(), 1);
    // A run of its own would have found hub-evt-1 already applied and returned 0. The single
    // request counted next confirms that it did not fetch for itself.
    EXPECT_EQ(second->value(), 1);
    EXPECT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(satellite.taxRateName(QStringLiteral("tax-2")), std::nullopt);
    EXPECT_FALSE(satellite.resync->isRunning());
}

} // namespace masterdata_reconnect_resync_service_test
