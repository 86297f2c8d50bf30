/*
 * Records master-data changes in a temporary database and checks the changelog row, the audit
 * event and the envelope that come out of it. Each test builds a request with taxRateChange(),
 * passes it to the fixture's record() and reads the tables back with countRows() or
 * auditPayload(). What a call does depends on what is already stored: a repeated version or event
 * id is not recorded, and an older version throws. The order of the record() calls within a test
 * therefore matters.
 */
#include "core/database/app_database.h"
#include "core/masterdata/masterdata_change_recorder.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "masterdata_distribution_fixture.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace venquil;

namespace masterdata_change_recorder_test {

using venquil::testing::countRows;
using venquil::testing::TempAppDatabase;

namespace {

// Leaves changedAt, changedBy, previous, locationId and eventType unset, so the recorder has to
// fill in or leave out those parts. The snapshot does not depend on the version, so two requests
// differ in their version alone.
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

std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// GoogleTest builds a new fixture for each test, so versions and event ids stored by one test
// cannot cause a refusal in another.
class MasterdataChangeRecorderTest : public ::testing::Test {
protected:
    // The odd seconds and milliseconds show whether the full moment survives: it has to appear as
    // 12:00:05.120 in the payload.
    MasterdataChangeRecorderTest() : clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0, 5, 120), Qt::UTC)) {}

    // Makes a new recorder for each call, so a repeat can only be recognised from the database.
    // The id source is shared and carries on counting.
    MasterdataRecordContext record(const MasterdataRecordRequest& request, const QString& eventId) {
        return db.run(
            [&](AppDatabase& d) { return MasterdataChangeRecorder(d, clock, ids).record(request, eventId); });
    }

    // Reads the audit event written last, by rowid, and gives null JSON if there is none.
    Json auditPayload() {
        const auto text = db.run([](AppDatabase& d) {
            return d.connection().queryScalar<QString>(
                "SELECT payload_json FROM audit_events ORDER BY rowid DESC");
        });
        return text ? Json::parse(text->toStdString()) : Json();
    }

    TempAppDatabase db;
    FixedClock clock;
    SequenceIdSource ids{QStringLiteral("id")};
};

} // namespace

TEST_F(MasterdataChangeRecorderTest, RecordingTheSameVersionTwiceRecordsOnce) {
    const MasterdataRecordContext first = record(taxRateChange(2), QStringLiteral("hub-evt-1"));
    EXPECT_TRUE(first.recorded);
    EXPECT_EQ(first.eventId, "hub-evt-1");
    ASSERT_TRUE(first.envelope);

    // Same entity and version under a new event id. The repeat is reported quietly: the given id
    // comes back, but there is no envelope and no second row in either table.
    const MasterdataRecordContext second = record(taxRateChange(2), QStringLiteral("hub-evt-2"));
    EXPECT_FALSE(second.recorded);
    EXPECT_EQ(second.eventId, "hub-evt-2");
    EXPECT_FALSE(second.envelope);
    EXPECT_EQ(countRows(db, "masterdata_changelog"), 1);
    EXPECT_EQ(countRows(db, "audit_events"), 1);

    // The same event id for another version is refused as well.
    EXPECT_FALSE(record(taxRateChange(3), QStringLiteral("hub-evt-1")).recorded);
}

TEST_F(MasterdataChangeRecorderTest, StaleVersionFailsAndWritesNothing) {
    ASSERT_TRUE(record(taxRateChange(5), QStringLiteral("e-1")).recorded);
    // A lower version throws, unlike an equal one, which merely comes back as not recorded.
    EXPECT_THROW(record(taxRateChange(4), QStringLiteral("e-2")), MasterdataStaleVersionError);
    EXPECT_EQ(countRows(db, "masterdata_changelog"), 1);
    EXPECT_EQ(countRows(db, "audit_events"), 1);
    // Version 6 still goes through, so the failed attempt at 4 left nothing behind that blocks the
    // entity.
    EXPECT_TRUE(record(taxRateChange(6), QStringLiteral("e-3")).recorded);
}

TEST_F(MasterdataChangeRecorderTest, EnvelopeAndAuditOfAMinimalChange) {
    const MasterdataRecordContext context = record(taxRateChange(1), QString());
    ASSERT_TRUE(context.recorded);
    // No event id given: one from the id source.
    EXPECT_TRUE(context.eventId.startsWith(QLatin1String("id-")));
    const HubEventEnvelope& envelope = *context.envelope;
    EXPECT_EQ(envelope.eventId, context.eventId);
    EXPECT_EQ(envelope.eventType, "masterdata.tax_rate.updated");
    // No change moment given: now, and the envelope carries it.
    EXPECT_EQ(envelope.occurredAt, clock.nowUtc());
    EXPECT_EQ(envelope.payload["changedAt"], "2026-03-10T12:00:05.120Z");
    EXPECT_EQ(envelope.payload["snapshot"], (Json{{"id", "tax-1"}, {"rateBps", 900}}));

    const Json audit = auditPayload();
    // The audit payload is not a copy of the envelope's: it adds eventId, has no changedAt, and
    // leaves out previous and locationId when they are unset.
    EXPECT_EQ(keysOf(audit), (std::vector<std::string>{"eventId", "entityType", "entityId", "version",
                                                       "source", "sourceDeviceId", "snapshot", "tenantId"}));
    EXPECT_EQ(audit["eventId"], context.eventId.toStdString());
    EXPECT_EQ(audit["tenantId"], "tenant-1");
    const auto auditType = db.run(
        [](AppDatabase& d) { return d.connection().queryScalar<QString>("SELECT type FROM audit_events"); });
    EXPECT_EQ(auditType, envelope.eventType);
}

TEST_F(MasterdataChangeRecorderTest, AuditCarriesPreviousLocationActorAndOwnEventType) {
    MasterdataRecordRequest request = taxRateChange(2);
    request.previous = Json{{"id", "tax-1"}, {"rateBps", 600}};
    request.locationId = QStringLiteral("loc-1");
    request.changedBy = QStringLiteral("user-7");
    request.changedAt = QDateTime(QDate(2026, 3, 10), QTime(11, 0), Qt::UTC);
    // A type given in the request replaces the default, which would be
    // masterdata.tax_rate.updated.
    request.eventType = QStringLiteral("masterdata.tax_rate.deleted");
    request.source = MasterdataChangeSource::system;
    const MasterdataRecordContext context = record(request, QStringLiteral("hub-evt-4"));
    ASSERT_TRUE(context.recorded);
    EXPECT_EQ(context.envelope->eventType, "masterdata.tax_rate.deleted");
    EXPECT_EQ(context.envelope->actorUserId, "user-7");
    EXPECT_EQ(context.envelope->locationId, "loc-1");
    // The given 11:00 wins over the clock's 12:00:05.120.
    EXPECT_EQ(context.envelope->occurredAt, *request.changedAt);

    const Json audit = auditPayload();
    // Here previous comes before snapshot, the reverse of the event JSON. The actor is not among
    // the keys; it is stored in the actor_id column, which is read below.
    EXPECT_EQ(keysOf(audit),
              (std::vector<std::string>{"eventId", "entityType", "entityId", "version", "source",
                                        "sourceDeviceId", "previous", "snapshot", "tenantId", "locationId"}));
    EXPECT_EQ(audit["source"], "system");
    EXPECT_EQ(audit["previous"]["rateBps"], 600);
    const auto actor = db.run([](AppDatabase& d) {
        return d.connection().queryScalar<QString>("SELECT actor_id FROM audit_events");
    });
    EXPECT_EQ(actor, "user-7");
}

} // namespace masterdata_change_recorder_test
