/*
 * Tests the service that records master-data changes on an authority register and applies incoming
 * ones on a replica. The recording tests push a request through recordHubChange and then read back
 * what it left behind: changelog rows and, where a hub is wired, audit rows, the hub's event
 * sequence and the event stream. The guard's role decides whether recording is allowed, and the
 * optional hub store decides where event ids come from. The last test goes the other way: it feeds
 * encoded envelopes to applyIncomingEvent and watches the notifier and the changelog.
 */
#include "services/masterdata/runtime_masterdata_distribution_service.h"

#include "core/database/app_database.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace venquil;

namespace runtime_masterdata_distribution_service_test {

using venquil::testing::HubTestServer;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

namespace {

// The entity id stays tax-1, so only the version separates two requests. That lets a test play a
// newer, a repeated and a stale change against each other.
MasterdataRecordRequest taxRateChange(qint64 version) {
    MasterdataRecordRequest request;
    request.entityType = QStringLiteral("tax_rate");
    request.entityId = QStringLiteral("tax-1");
    request.version = version;
    request.snapshot = Json{{"id", "tax-1"}, {"rateBps", 900}};
    request.sourceDeviceId = QStringLiteral("hub-main");
    request.tenantId = QStringLiteral("tenant-1");
    return request;
}

// The table text is pasted into the SQL as it stands, so a caller may add a WHERE clause after the
// name, as the audit_events count does. It must therefore be fixed text from the test.
qint64 rowsIn(AppDatabase& database, const char* table) {
    return database
        .run([table](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>(std::string("SELECT COUNT(*) FROM ") + table)
                .value_or(0);
        })
        .result();
}

// Sorted by version, so the ids come out in recording order as long as the versions rise. A row
// without an event id gives an empty string instead of being skipped, which keeps one entry per
// row.
std::vector<QString> changelogEventIds(AppDatabase& database) {
    return database
        .run([](AppDatabase& d) {
            std::vector<QString> ids;
            for (const auto& row :
                 schema::masterdataChangelogTable().select(d.connection(), "ORDER BY version"))
                ids.push_back(row.eventId.value_or(QString()));
            return ids;
        })
        .result();
}

// The guard takes a reader, not a value. The role is captured by copy, so the reader stays valid
// after this function returns.
RuntimeMasterdataAuthorityGuard::AuthorityReader fixedRole(RuntimeMasterdataAuthority role) {
    return [role] { return role; };
}

} // namespace

TEST(RuntimeMasterdataDistributionService, HubRecordingsGetConsecutiveHubEventIdsAndReachTheStreams) {
    HubTestServer hub;
    const auto device = hub.pairDevice(QStringLiteral("sat-1"));
    // Opened before the first recording, so the stream already exists when the changes are
    // broadcast.
    auto events = hub.openEvents(device);
    MasterdataApplyRegistry registry;
    RuntimeMasterdataAuthorityGuard guard(fixedRole(RuntimeMasterdataAuthority::authority));
    MasterdataDistributionParts parts;
    parts.database = &hub.registerDatabase();
    parts.guard = &guard;
    parts.applyRegistry = &registry;
    // Setting this reader is what makes heeftHub() true. It captures hub by reference, so hub has
    // to outlive the service; being declared first, it is destroyed last.
    parts.hubStore = [&hub] {
        return std::optional<MasterdataHubAccess>({&hub.hubDatabase(), &hub.store()});
    };
    RuntimeMasterdataDistributionService service(std::move(parts));
    EXPECT_TRUE(service.heeftHub());

    // The sequence is read instead of assumed to be zero. If it stood at 4, the two recordings
    // would have to get hub-evt-5 and hub-evt-6, without a gap.
    const qint64 before = hub.hub([](HubStateStore& store) { return store.eventSequence(); });
    ASSERT_TRUE(runToEnd(service.recordHubChange(taxRateChange(1))).ok());
    ASSERT_TRUE(runToEnd(service.recordHubChange(taxRateChange(2))).ok());
    const std::vector<QString> expected{QStringLiteral("hub-evt-%1").arg(before + 1),
                                        QStringLiteral("hub-evt-%1").arg(before + 2)};
    EXPECT_EQ(changelogEventIds(hub.registerDatabase()), expected);

    // The ids are compared in recording order, so the loop also fails if version 2 is streamed
    // ahead of version 1.
    for (const QString& id : expected) {
        const auto frame = events->waitForEvent("masterdata.tax_rate.updated");
        ASSERT_TRUE(frame) << id.toStdString();
        const Json envelope = frame->envelope();
        EXPECT_EQ(envelope["eventId"], id.toStdString());
        EXPECT_EQ(envelope["payload"]["entityId"], "tax-1");
        EXPECT_EQ(envelope["payload"]["source"], "hub");
    }

    // The same version again is not recorded, audited or broadcast.
    ASSERT_TRUE(runToEnd(service.recordHubChange(taxRateChange(2))).ok());
    EXPECT_EQ(rowsIn(hub.registerDatabase(), "masterdata_changelog"), 2);
    EXPECT_EQ(rowsIn(hub.registerDatabase(), "audit_events WHERE type = 'masterdata.tax_rate.updated'"), 2);
    // An absence can only be shown by a bounded wait: 300 ms without a frame counts as not
    // broadcast.
    EXPECT_FALSE(events->waitForEvent("masterdata.tax_rate.updated", std::chrono::milliseconds(300)));

    // A stale version fails the caller.
    const auto stale = runToEnd(service.recordHubChange(taxRateChange(1)));
    // Version 1 lies below the recorded 2 and is an error, while the equal version above returned
    // ok and changed nothing.
    EXPECT_TRUE(stale.holds<MasterdataStaleVersionError>()) << stale.errorMessage().toStdString();
}

// No hubStore is set, so there is no hub sequence to number events from and the id has to be
// generated as a UUID.
TEST(RuntimeMasterdataDistributionService, WithoutHubChangesAreRecordedUnderUuidEventIds) {
    TempAppDatabase db;
    MasterdataApplyRegistry registry;
    RuntimeMasterdataAuthorityGuard guard(fixedRole(RuntimeMasterdataAuthority::authority));
    MasterdataDistributionParts parts;
    parts.database = &db.database();
    parts.guard = &guard;
    parts.applyRegistry = &registry;
    RuntimeMasterdataDistributionService service(std::move(parts));
    EXPECT_FALSE(service.heeftHub());

    // The back office's form of the call.
    ASSERT_TRUE(runToEnd(service.recordHubChange(QStringLiteral("c-1"), QStringLiteral("customer"),
                                                 std::nullopt, Json{{"id", "c-1"}}, QStringLiteral("dev-1"),
                                                 QStringLiteral("tenant-1"), 1, MasterdataChangeSource::hub))
                    .ok());
    const std::vector<QString> ids = changelogEventIds(db.database());
    ASSERT_EQ(ids.size(), 1u);
    // QUuid::fromString gives a null UUID for text it cannot parse, so an id in the hub-evt form
    // would fail here.
    EXPECT_FALSE(QUuid::fromString(ids.front()).isNull()) << ids.front().toStdString();
    // Broadcasting without a hub does nothing and never fails.
    service.broadcastChange(MasterdataRecordContext{true, ids.front(), HubEventEnvelope{}});
}

// Both ways to record are tried: the task form carries the refusal in its outcome, the
// in-transaction form throws it. The hub is wired on purpose, so that an event number used up by a
// refused call would show.
TEST(RuntimeMasterdataDistributionService, ReplicaRefusesEveryRecordingBeforeWriting) {
    HubTestServer hub;
    MasterdataApplyRegistry registry;
    RuntimeMasterdataAuthorityGuard guard(fixedRole(RuntimeMasterdataAuthority::replica));
    MasterdataDistributionParts parts;
    parts.database = &hub.registerDatabase();
    parts.guard = &guard;
    parts.applyRegistry = &registry;
    parts.hubStore = [&hub] {
        return std::optional<MasterdataHubAccess>({&hub.hubDatabase(), &hub.store()});
    };
    RuntimeMasterdataDistributionService service(std::move(parts));
    // Taken before the refused calls and compared after them: an unchanged sequence shows that the
    // role is checked before a hub event id is drawn.
    const qint64 sequence = hub.hub([](HubStateStore& store) { return store.eventSequence(); });

    const auto refused = runToEnd(service.recordHubChange(taxRateChange(1)));
    ASSERT_TRUE(refused.holds<MasterdataReadOnlyError>());
    EXPECT_EQ(refused.errorMessage(),
              "MasterdataReadOnlyError(entityType=tax_rate: Wijzigingen kunnen alleen worden "
              "uitgevoerd op de hoofdkassa of in online beheer.)");
    // The exception arises inside the database run and comes out again at result(), so the check
    // has to wrap the whole chain.
    EXPECT_THROW(hub.registerDatabase()
                     .run([&](AppDatabase& d) {
                         return service.recordChangeInTransaction(d, taxRateChange(1), QStringLiteral("e-1"));
                     })
                     .result(),
                 MasterdataReadOnlyError);
    EXPECT_EQ(rowsIn(hub.registerDatabase(), "masterdata_changelog"), 0);
    EXPECT_EQ(rowsIn(hub.registerDatabase(), "audit_events"), 0);
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.eventSequence(); }), sequence);

    // The guard follows the role: once the authority, the same call records.
    guard.setAuthorityReader(fixedRole(RuntimeMasterdataAuthority::authority));
    EXPECT_TRUE(runToEnd(service.recordHubChange(taxRateChange(1))).ok());
    EXPECT_EQ(rowsIn(hub.registerDatabase(), "masterdata_changelog"), 1);
}

TEST(RuntimeMasterdataDistributionService, AppliedChangesReachTheNotifierAndStoreErrorsTheCaller) {
    TempAppDatabase db;
    MasterdataApplyRegistry registry;
    // The handler stores nothing. It only reads the name, so a snapshot without one makes it
    // throw, which plays the part of a store that rejects a change.
    registry.registerHandler(QStringLiteral("tax_rate"), [](const MasterdataChangeEvent& event) {
        MasterdataSnapshotCodec::stringField(event.snapshot, "name");
    });
    RuntimeMasterdataAuthorityGuard guard(fixedRole(RuntimeMasterdataAuthority::replica));
    std::vector<QString> notified;
    MasterdataDistributionParts parts;
    parts.database = &db.database();
    parts.guard = &guard;
    parts.applyRegistry = &registry;
    // Notes the type first and then throws, so the test can see both that the call was made and
    // that its failure does not undo or fail the applied change.
    parts.appliedNotifier = [&notified](const QString& entityType) {
        notified.push_back(entityType);
        throw std::runtime_error("scherm weg");
    };
    RuntimeMasterdataDistributionService service(std::move(parts));

    MasterdataChangeEvent event;
    event.entityType = QStringLiteral("tax_rate");
    event.entityId = QStringLiteral("tax-1");
    event.version = 1;
    event.changedAt = QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC);
    event.snapshot = Json{{"id", "tax-1"}, {"name", "Laag"}};
    const HubEventEnvelope good = MasterdataChangeEventCodec::toEnvelope(
        event, QStringLiteral("hub-evt-1"), QStringLiteral("masterdata.tax_rate.updated"));
    const auto applied = runToEnd(service.applyIncomingEvent(good));
    ASSERT_TRUE(applied.ok()) << applied.errorMessage().toStdString();
    EXPECT_TRUE(applied->applied);
    EXPECT_EQ(notified, std::vector<QString>{QStringLiteral("tax_rate")});

    // Version 2 is newer than the applied version 1, so the change does get as far as the handler,
    // and the missing name is what fails it.
    event.version = 2;
    event.snapshot = Json{{"id", "tax-1"}};
    const auto failed = runToEnd(service.applyIncomingEvent(MasterdataChangeEventCodec::toEnvelope(
        event, QStringLiteral("hub-evt-2"), QStringLiteral("masterdata.tax_rate.updated"))));
    EXPECT_TRUE(failed.holds<MasterdataSnapshotStateError>());
    EXPECT_EQ(notified.size(), 1u);
    // The one row belongs to hub-evt-1. A change whose handler fails must leave no changelog row,
    // or it would pass for applied.
    EXPECT_EQ(rowsIn(db.database(), "masterdata_changelog"), 1);
}

} // namespace runtime_masterdata_distribution_service_test
