/*
 * Pins down how a master-data change becomes JSON, how it travels inside a hub envelope, and how
 * it is rebuilt from JSON, from an envelope or from a changelog row. Tests for the JSON form start
 * from bareEvent(), set, change or remove keys and look at what the codec makes of the result. The
 * codec is called through static functions and the helpers build fresh values, so the tests share
 * no state and can run in any order. Two outcomes for bad input are kept apart: fromJson and
 * fromChangelogRow throw MasterdataEventFormatError, while tryFromEnvelope returns no event if an
 * identity key is faulty and throws for a fault beyond those.
 */
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace venquil;

namespace masterdata_change_event_codec_test {

namespace {

// Moments on one fixed day in UTC with the seconds at zero, so at(10, 0, 250) is 10:00:00.250.
QDateTime at(int hour, int minute, int ms = 0) {
    return QDateTime(QDate(2026, 3, 10), QTime(hour, minute, 0, ms), Qt::UTC);
}

// Leaves changedBy, previous, tenantId and locationId unset and does not touch source and
// sourceDeviceId, so a test can see both which keys are left out and which defaults are written.
MasterdataChangeEvent bareEvent() {
    MasterdataChangeEvent event;
    event.entityType = QStringLiteral("tax_rate");
    event.entityId = QStringLiteral("tax-1");
    event.version = 4;
    event.changedAt = at(10, 0, 250);
    event.snapshot = Json{{"id", "tax-1"}, {"rateBps", 900}};
    return event;
}

// Returns the keys in iteration order, which lets a test compare order as well as presence. A
// sorted object would put entityId before entityType, so the expected lists only match if
// insertion order is kept.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Takes the payload by value and moves it in, so the caller's JSON stays usable. The event type is
// fixed, which leaves the payload as the only thing that differs between cases.
HubEventEnvelope envelopeWith(Json payload) {
    HubEventEnvelope envelope;
    envelope.eventId = QStringLiteral("hub-evt-1");
    envelope.eventType = QStringLiteral("masterdata.tax_rate.updated");
    envelope.payload = std::move(payload);
    return envelope;
}

// Starts from a valid payload so that the erased key is its single fault.
Json payloadWithout(const char* key) {
    Json payload = MasterdataChangeEventCodec::toJson(bareEvent());
    payload.erase(key);
    return payload;
}

} // namespace

TEST(MasterdataChangeEventCodec, JsonOfABareEventHasTheSevenAlwaysKeysInOrder) {
    const Json json = MasterdataChangeEventCodec::toJson(bareEvent());
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"entityType", "entityId", "version", "changedAt",
                                                      "source", "sourceDeviceId", "snapshot"}));
    EXPECT_EQ(json["changedAt"], "2026-03-10T10:00:00.250Z");
    EXPECT_EQ(json["source"], "hub");
    // An unset device id is written as an empty string, whereas the unset optional fields get no
    // key at all.
    EXPECT_EQ(json["sourceDeviceId"], "");
}

// With the four optional fields set there are eleven keys instead of seven. changedBy goes between
// changedAt and source, and the other three follow the snapshot.
TEST(MasterdataChangeEventCodec, FullEventRoundTripsThroughJsonAndKeepsKeyOrder) {
    MasterdataChangeEvent event = bareEvent();
    event.changedBy = QStringLiteral("user-7");
    event.source = MasterdataChangeSource::cloud;
    event.sourceDeviceId = QStringLiteral("dev-main");
    event.previous = Json{{"id", "tax-1"}, {"rateBps", 600}};
    event.tenantId = QStringLiteral("tenant-1");
    event.locationId = QStringLiteral("loc-1");

    const Json json = MasterdataChangeEventCodec::toJson(event);
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"entityType", "entityId", "version", "changedAt",
                                                      "changedBy", "source", "sourceDeviceId", "snapshot",
                                                      "previous", "tenantId", "locationId"}));
    const MasterdataChangeEvent back = MasterdataChangeEventCodec::fromJson(json);
    EXPECT_EQ(back.entityType, event.entityType);
    EXPECT_EQ(back.entityId, event.entityId);
    EXPECT_EQ(back.version, 4);
    EXPECT_EQ(back.changedAt, event.changedAt);
    EXPECT_EQ(back.changedBy, event.changedBy);
    EXPECT_EQ(back.source, MasterdataChangeSource::cloud);
    EXPECT_EQ(back.sourceDeviceId, event.sourceDeviceId);
    EXPECT_EQ(back.snapshot, event.snapshot);
    EXPECT_EQ(back.previous, event.previous);
    EXPECT_EQ(back.tenantId, event.tenantId);
    EXPECT_EQ(back.locationId, event.locationId);
}

TEST(MasterdataChangeEventCodec, FromJsonFillsDefaultsAndReadsTheSourceLeniently) {
    Json payload = payloadWithout("snapshot");
    payload.erase("sourceDeviceId");
    payload.erase("source");
    payload["changedAt"] = "2026-03-10T11:00:00+01:00";
    // The fraction is cut off, not rounded: 3.7 is read as 3, where rounding would give 4.
    payload["version"] = 3.7;
    const MasterdataChangeEvent event = MasterdataChangeEventCodec::fromJson(payload);
    EXPECT_EQ(event.snapshot, Json::object());
    EXPECT_EQ(event.sourceDeviceId, QString());
    EXPECT_EQ(event.source, MasterdataChangeSource::hub);
    EXPECT_EQ(event.version, 3);
    EXPECT_EQ(event.changedAt, at(10, 0));
    // QDateTime compares moments, so the check above would also pass for a value still held at
    // +01:00. This one makes sure that 11:00+01:00 was really converted to 10:00 UTC.
    EXPECT_EQ(event.changedAt.timeSpec(), Qt::UTC);

    // Source text is matched without regard to case, and text that names no known source, or is
    // empty, falls back to hub. Leniency covers text only: a boolean source is refused in the next
    // test.
    struct Case {
        Json source;
        MasterdataChangeSource expected;
    };
    for (const Case& c :
         {Case{"CLOUD", MasterdataChangeSource::cloud}, Case{"System", MasterdataChangeSource::system},
          Case{"local", MasterdataChangeSource::hub}, Case{"", MasterdataChangeSource::hub}}) {
        Json withSource = payload;
        withSource["source"] = c.source;
        EXPECT_EQ(MasterdataChangeEventCodec::fromJson(withSource).source, c.expected) << c.source.dump();
    }
}

TEST(MasterdataChangeEventCodec, FromJsonRefusesValuesOfTheWrongKind) {
    struct Case {
        const char* key;
        Json value;
    };
    // "gisteren" has the right JSON kind but is no date, and is refused just like the number 12.
    // Optional keys such as changedBy and previous may be absent, but once present they must have
    // the right kind.
    const std::vector<Case> cases{
        {"entityType", 5},         {"entityId", nullptr},       {"version", "3"},
        {"changedAt", "gisteren"}, {"changedAt", 12},           {"changedBy", 7},
        {"source", true},          {"sourceDeviceId", 1},       {"snapshot", Json::array()},
        {"previous", "{}"},        {"tenantId", Json::object()}};
    for (const Case& c : cases) {
        // A fresh payload for each case keeps the faults from adding up, so the exception can only
        // come from the key under test.
        Json payload = MasterdataChangeEventCodec::toJson(bareEvent());
        payload[c.key] = c.value;
        EXPECT_THROW(MasterdataChangeEventCodec::fromJson(payload), MasterdataEventFormatError)
            << c.key << " = " << c.value.dump();
    }
    Json payload = MasterdataChangeEventCodec::toJson(bareEvent());
    payload["version"] = "3";
    // EXPECT_THROW cannot look at the message, hence the try block. The text must name the field,
    // the expected kind and the value found; FAIL() ends the test if nothing is thrown.
    try {
        MasterdataChangeEventCodec::fromJson(payload);
        FAIL() << "no error";
    } catch (const MasterdataEventFormatError& error) {
        EXPECT_STREQ(error.what(), "masterdata event field \"version\" expected num, got String (\"3\")");
    }
}

TEST(MasterdataChangeEventCodec, TryFromEnvelopeGivesNoEventOnlyForTheIdentityKeys) {
    // The same text version that makes fromJson throw gives an empty result here, so a caller can
    // turn such an envelope down without catching an exception.
    Json textVersion = MasterdataChangeEventCodec::toJson(bareEvent());
    textVersion["version"] = "3";
    EXPECT_FALSE(MasterdataChangeEventCodec::tryFromEnvelope(envelopeWith(textVersion)));
    EXPECT_FALSE(MasterdataChangeEventCodec::tryFromEnvelope(envelopeWith(payloadWithout("entityType"))));
    EXPECT_FALSE(MasterdataChangeEventCodec::tryFromEnvelope(envelopeWith(payloadWithout("entityId"))));
    EXPECT_FALSE(MasterdataChangeEventCodec::tryFromEnvelope(envelopeWith(Json::array())));

    Json floatVersion = MasterdataChangeEventCodec::toJson(bareEvent());
    // A whole number written as a float still counts as a version: 3.0 is read as 3, while "3" as
    // text was turned away above.
    floatVersion["version"] = 3.0;
    const auto event = MasterdataChangeEventCodec::tryFromEnvelope(envelopeWith(floatVersion));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->version, 3);

    // Past the identity keys a fault is an error, not "no event".
    EXPECT_THROW(MasterdataChangeEventCodec::tryFromEnvelope(envelopeWith(payloadWithout("changedAt"))),
                 MasterdataEventFormatError);
}

TEST(MasterdataChangeEventCodec, EnvelopeCarriesTheChangeAndItsPayload) {
    MasterdataChangeEvent event = bareEvent();
    event.changedBy = QStringLiteral("user-7");
    event.sourceDeviceId = QStringLiteral("dev-main");
    event.tenantId = QStringLiteral("tenant-1");
    // Device, actor, tenant and moment are copied from the event into the envelope's own fields,
    // and the same values also stand in the payload. The protocol version is not passed in, so the
    // codec supplies it.
    const HubEventEnvelope envelope = MasterdataChangeEventCodec::toEnvelope(
        event, QStringLiteral("hub-evt-9"), MasterdataEventTypes::updated(event.entityType));
    EXPECT_EQ(envelope.eventId, "hub-evt-9");
    EXPECT_EQ(envelope.protocolVersion, "1.0.0");
    EXPECT_EQ(envelope.sourceDeviceId, "dev-main");
    EXPECT_EQ(envelope.actorUserId, event.changedBy);
    EXPECT_EQ(envelope.tenantId, event.tenantId);
    // The event has no location, and the envelope must say so with nullopt and not with an empty
    // string.
    EXPECT_EQ(envelope.locationId, std::nullopt);
    EXPECT_EQ(envelope.eventType, "masterdata.tax_rate.updated");
    EXPECT_EQ(envelope.occurredAt, event.changedAt);
    EXPECT_EQ(envelope.payload, MasterdataChangeEventCodec::toJson(event));

    const auto back = MasterdataChangeEventCodec::tryFromEnvelope(envelope);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->snapshot, event.snapshot);

    // Gives an event with another snapshot and the remaining fields kept: rateBps goes from 900 to
    // 2100 while version and changedBy stay as they were.
    const MasterdataChangeEvent other =
        MasterdataChangeEventCodec::withSnapshot(event, Json{{"id", "tax-1"}, {"rateBps", 2100}});
    EXPECT_EQ(other.snapshot["rateBps"], 2100);
    EXPECT_EQ(other.version, event.version);
    EXPECT_EQ(other.changedBy, event.changedBy);
}

TEST(MasterdataChangeEventCodec, ChangelogRowGivesTheStoredChange) {
    schema::MasterdataChangelogData row;
    row.id = QStringLiteral("row-1");
    row.entityType = QStringLiteral("product");
    row.entityId = QStringLiteral("p-1");
    row.version = 7;
    row.eventId = QStringLiteral("hub-evt-3");
    row.sourceDeviceId = QStringLiteral("dev-main");
    row.source = QStringLiteral("cloud");
    row.changedAt = at(9, 30);
    // The row holds both snapshots as JSON text, which fromChangelogRow parses. Further down
    // snapshotJson() is compared as text, so spacing and key order count there.
    row.snapshotJson = QStringLiteral("{\"id\":\"p-1\",\"name\":\"Bitterballen\"}");
    row.previousJson = QStringLiteral("{\"id\":\"p-1\"}");
    row.tenantId = QStringLiteral("tenant-1");
    const MasterdataChangeEvent event = MasterdataChangeEventCodec::fromChangelogRow(row);
    EXPECT_EQ(event.entityType, "product");
    EXPECT_EQ(event.version, 7);
    EXPECT_EQ(event.source, MasterdataChangeSource::cloud);
    EXPECT_EQ(event.changedAt, at(9, 30));
    EXPECT_EQ(event.snapshot["name"], "Bitterballen");
    EXPECT_EQ(event.previous, (Json{{"id", "p-1"}}));
    EXPECT_EQ(event.tenantId, row.tenantId);
    EXPECT_EQ(event.locationId, std::nullopt);
    EXPECT_EQ(event.snapshotJson(), row.snapshotJson);

    // Valid JSON is not enough: a stored snapshot has to be an object, so an array is refused.
    row.snapshotJson = QStringLiteral("[1,2]");
    EXPECT_THROW(MasterdataChangeEventCodec::fromChangelogRow(row), MasterdataEventFormatError);
}

// The prefix with its dot decides. "masterdata." passes although nothing follows the dot, and
// "masterdata" without it does not.
TEST(MasterdataEventTypes, TellsMasterdataEventsApart) {
    EXPECT_TRUE(MasterdataEventTypes::isMasterdata(QStringLiteral("masterdata.product.updated")));
    EXPECT_TRUE(MasterdataEventTypes::isMasterdata(QStringLiteral("masterdata.")));
    EXPECT_FALSE(MasterdataEventTypes::isMasterdata(QStringLiteral("order.snapshot.updated")));
    EXPECT_FALSE(MasterdataEventTypes::isMasterdata(QStringLiteral("masterdata")));
    EXPECT_EQ(MasterdataEventTypes::updated(QStringLiteral("role")), "masterdata.role.updated");
    EXPECT_EQ(MasterdataEventTypes::resync(QStringLiteral("role")), "masterdata.role.resync");
}

} // namespace masterdata_change_event_codec_test
