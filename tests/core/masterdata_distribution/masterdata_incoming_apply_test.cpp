/*
 * Sends hub envelopes through MasterdataIncomingApply against a temporary database and checks what
 * they leave in the stores, the changelog, the conflicts and the audit trail. A test builds a
 * snapshot, wraps it with change() and envelopeOf(), and hands it to the fixture's apply(), which
 * works with the handlers installed in the registry. An applied change is recorded in the
 * changelog and the audit trail, and written to a store if its entity type has a handler. A
 * refused change comes back with a reason, and a malformed one throws. Versions and event ids are
 * compared with what earlier calls in the same test stored, so the order of the calls matters.
 */
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/masterdata_apply_handlers.h"
#include "core/masterdata/masterdata_apply_registry.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/masterdata/masterdata_incoming_apply.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "masterdata_distribution_fixture.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

using namespace venquil;

namespace masterdata_incoming_apply_test {

using venquil::testing::countRows;
using venquil::testing::MasterdataTestStores;
using venquil::testing::TempAppDatabase;

namespace {

// The same moment that change() uses for changedAt, written as text for the snapshots.
const char* kTime = "2026-03-10T10:00:00.000Z";

// A complete tax rate that the store accepts; a test that needs a broken one removes a key from
// it. The version stands both in the snapshot and in the event, so callers pass the same number
// here and to change().
Json taxRateSnapshot(const QString& id, const QString& name, qint64 version) {
    return Json{{"id", id},         {"tenantId", "tenant-1"}, {"name", name},       {"rateBps", 900},
                {"isActive", true}, {"version", version},     {"createdAt", kTime}, {"updatedAt", kTime}};
}

// changedAt is the same for each event, so tests set changes apart by version, origin and event
// id, not by time. The device stays hub-main even when the source is cloud, and locationId is left
// unset.
MasterdataChangeEvent change(const QString& type, const QString& id, qint64 version, Json snapshot,
                             MasterdataChangeSource source = MasterdataChangeSource::hub) {
    MasterdataChangeEvent event;
    event.entityType = type;
    event.entityId = id;
    event.version = version;
    event.changedAt = QDateTime(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC);
    event.changedBy = QStringLiteral("user-1");
    event.source = source;
    event.sourceDeviceId = QStringLiteral("hub-main");
    event.snapshot = std::move(snapshot);
    event.tenantId = QStringLiteral("tenant-1");
    return event;
}

// The event id is a separate argument because the tests need both combinations: a different change
// under a used id, and an old version under a new id.
HubEventEnvelope envelopeOf(const MasterdataChangeEvent& event, const QString& eventId) {
    return MasterdataChangeEventCodec::toEnvelope(event, eventId,
                                                  MasterdataEventTypes::updated(event.entityType));
}

// Each test gets its own database, registry and stores, so a version stored in one test cannot
// make another test's change look old.
class MasterdataIncomingApplyTest : public ::testing::Test {
protected:
    // The clock stands at 12:00 while the changes are dated 10:00, so a moment taken from the
    // clock cannot be mistaken for the moment of the change.
    MasterdataIncomingApplyTest()
        : clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)), ids(QStringLiteral("row")) {
        // The stores have to exist before install(), because targets() hands the registry pointers
        // to their members. They also have to stay where they are afterwards, which the unique_ptr
        // sees to.
        stores = std::make_unique<MasterdataTestStores>(db.database(), db.folder());
        MasterdataApplyHandlers::install(registry, stores->targets());
    }

    // Builds a new MasterdataIncomingApply for each envelope, so duplicates and old versions can
    // only be recognised from what the database holds. Registry, clock and id source are shared
    // between the calls.
    MasterdataApplyResult apply(const HubEventEnvelope& envelope) {
        return db.run(
            [&](AppDatabase& d) { return MasterdataIncomingApply(d, registry, clock, ids).apply(envelope); });
    }

    // Reads the table directly instead of going through TaxRateRepository, so the check does not
    // lean on the code that wrote the row.
    std::optional<QString> storedTaxRateName(const QString& id) {
        return db.run([&](AppDatabase& d) {
            return d.connection().queryScalar<QString>("SELECT name FROM tax_rates WHERE id = ?", id);
        });
    }

    // Declared first and therefore destroyed last, after the stores that work on it.
    TempAppDatabase db;
    FixedClock clock;
    SequenceIdSource ids;
    MasterdataApplyRegistry registry;
    std::unique_ptr<MasterdataTestStores> stores;
};

} // namespace

TEST_F(MasterdataIncomingApplyTest, AppliedChangeWritesStoreChangelogAndAuditTogether) {
    const MasterdataChangeEvent event = change("tax_rate", "tax-1", 1, taxRateSnapshot("tax-1", "Laag", 1));
    EXPECT_EQ(apply(envelopeOf(event, "hub-evt-1")), MasterdataApplyResult::appliedResult());
    EXPECT_EQ(storedTaxRateName("tax-1"), "Laag");
    EXPECT_EQ(countRows(db, "masterdata_changelog", "event_id = ?", "hub-evt-1"), 1);

    const auto payload = db.run([](AppDatabase& d) {
        // Applied changes are audited under this one fixed type, whereas the recorder uses the
        // event type of the change itself.
        return d.connection().queryScalar<QString>(
            "SELECT payload_json FROM audit_events WHERE type = 'masterdata.replica.applied'");
    });
    ASSERT_TRUE(payload);
    // The audit payload names the change by event, entity, version and origin but does not repeat
    // the snapshot. The protocol version comes from the envelope.
    EXPECT_EQ(Json::parse(payload->toStdString()), (Json{{"eventId", "hub-evt-1"},
                                                         {"entityType", "tax_rate"},
                                                         {"entityId", "tax-1"},
                                                         {"version", 1},
                                                         {"source", "hub"},
                                                         {"sourceDeviceId", "hub-main"},
                                                         {"protocolVersion", "1.0.0"}}));
}

TEST_F(MasterdataIncomingApplyTest, RefusalsGiveTheirReasonAndLeaveTheStoreAsItWas) {
    // Stored: version 3 of tax-1 from the hub.
    ASSERT_TRUE(
        apply(envelopeOf(change("tax_rate", "tax-1", 3, taxRateSnapshot("tax-1", "Drie", 3)), "hub-evt-3"))
            .applied);

    // Version 4 is newer than the stored 3, so this envelope and the next two would be applied if
    // it were not for the single fault each is given. Here that is the event type; the payload
    // stays valid.
    HubEventEnvelope notMasterdata =
        envelopeOf(change("tax_rate", "tax-1", 4, taxRateSnapshot("tax-1", "X", 4)), "e-a");
    notMasterdata.eventType = QStringLiteral("order.snapshot.updated");
    HubEventEnvelope textVersion =
        envelopeOf(change("tax_rate", "tax-1", 4, taxRateSnapshot("tax-1", "X", 4)), "e-b");
    // The right number in the wrong kind. It is refused with a reason and not with an exception,
    // since version is one of the identity keys.
    textVersion.payload["version"] = "4";
    HubEventEnvelope noType =
        envelopeOf(change("tax_rate", "tax-1", 4, taxRateSnapshot("tax-1", "X", 4)), "e-c");
    noType.payload.erase("entityType");

    struct Case {
        const char* name;
        HubEventEnvelope envelope;
        const char* reason;
    };
    // The repeated event id comes with version 9, which would be new enough, so the id alone is
    // the ground for refusal. An equal version counts as a regression too: with 3 stored, both 3
    // and 2 are refused and 4 would be the first to pass. As the older one has the same origin as
    // the stored change, no conflict is opened.
    const std::vector<Case> cases{
        {"not master data", notMasterdata, "not_masterdata"},
        {"version as text", textVersion, "invalid_payload"},
        {"no entity type", noType, "invalid_payload"},
        {"same event id again",
         envelopeOf(change("tax_rate", "tax-1", 9, taxRateSnapshot("tax-1", "X", 9)), "hub-evt-3"),
         "duplicate_event"},
        {"same version", envelopeOf(change("tax_rate", "tax-1", 3, taxRateSnapshot("tax-1", "X", 3)), "e-d"),
         "version_regression"},
        {"older version, same origin",
         envelopeOf(change("tax_rate", "tax-1", 2, taxRateSnapshot("tax-1", "X", 2)), "e-e"),
         "version_regression"},
    };
    // The cases run one after another on the same database. That works only because a refusal
    // leaves nothing behind that could change the outcome of the next case.
    for (const Case& c : cases) {
        const MasterdataApplyResult result = apply(c.envelope);
        EXPECT_FALSE(result.applied) << c.name;
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason)) << c.name;
        EXPECT_EQ(result.conflictId, std::nullopt) << c.name;
    }
    EXPECT_EQ(storedTaxRateName("tax-1"), "Drie");
    // The single changelog row and the single audit event belong to version 3, applied at the
    // start. Refusals are not audited.
    EXPECT_EQ(countRows(db, "masterdata_changelog"), 1);
    EXPECT_EQ(countRows(db, "masterdata_conflicts"), 0);
    EXPECT_EQ(countRows(db, "audit_events"), 1);
}

TEST_F(MasterdataIncomingApplyTest, OlderVersionFromAnotherOriginIsRefusedWithAConflictRow) {
    // The stored change comes from the cloud and the older one from the hub. That difference in
    // origin is what adds a conflict row to the ordinary version_regression refusal.
    ASSERT_TRUE(apply(envelopeOf(change("tax_rate", "tax-1", 3, taxRateSnapshot("tax-1", "Cloud", 3),
                                        MasterdataChangeSource::cloud),
                                 "e-1"))
                    .applied);
    const MasterdataApplyResult result =
        apply(envelopeOf(change("tax_rate", "tax-1", 2, taxRateSnapshot("tax-1", "Hub", 2)), "hub-evt-8"));
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(result.reason, "version_regression");
    ASSERT_TRUE(result.conflictId);
    EXPECT_EQ(storedTaxRateName("tax-1"), "Cloud");

    const auto conflicts =
        db.run([](AppDatabase& d) { return schema::masterdataConflictsTable().select(d.connection()); });
    // Must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(conflicts.size(), 1u);
    const schema::MasterdataConflict& conflict = conflicts.front();
    EXPECT_EQ(conflict.id, *result.conflictId);
    EXPECT_EQ(conflict.entityType, "tax_rate");
    EXPECT_EQ(conflict.entityId, "tax-1");
    // These two columns go by origin, not by which change came first: the incoming hub change has
    // version 2 and the stored cloud change version 3. The detail JSON below gives the same
    // numbers as incoming and stored.
    EXPECT_EQ(conflict.hubVersion, 2);
    EXPECT_EQ(conflict.cloudVersion, 3);
    EXPECT_EQ(conflict.reason, "cloud_hub_divergence");
    EXPECT_EQ(conflict.status, "open");
    // The moment of detection is the clock's 12:00, not the 10:00 at which the change was made.
    EXPECT_EQ(conflict.detectedAt, clock.nowUtc());
    // If there were no detail, the fallback "{}" would still parse and the comparison would then
    // fail with a readable difference.
    EXPECT_EQ(Json::parse(conflict.detailJson.value_or("{}").toStdString()),
              (Json{{"incomingSource", "hub"},
                    {"storedSource", "cloud"},
                    {"incomingVersion", 2},
                    {"storedVersion", 3},
                    {"eventId", "hub-evt-8"}}));
}

TEST_F(MasterdataIncomingApplyTest, ChangeWithoutEventIdIsRefusedByItsVersionTheSecondTime) {
    const HubEventEnvelope envelope =
        envelopeOf(change("tax_rate", "tax-1", 1, taxRateSnapshot("tax-1", "Laag", 1)), "");
    EXPECT_TRUE(apply(envelope).applied);
    // With no event id to recognise, the repeat is caught by its version: 1 is stored and 1 comes
    // again. Hence the reason is version_regression and not duplicate_event.
    EXPECT_EQ(apply(envelope), MasterdataApplyResult::refused("version_regression"));
    EXPECT_EQ(countRows(db, "masterdata_changelog"), 1);
}

TEST_F(MasterdataIncomingApplyTest, FailingStoreWriteLeavesNoTraceAndTheChangeCanComeAgain) {
    Json broken = taxRateSnapshot("tax-1", "Laag", 1);
    // Without a name the tax rate cannot be stored, so the failure comes from the snapshot while
    // the event around it is well formed.
    broken.erase("name");
    const MasterdataChangeEvent event = change("tax_rate", "tax-1", 1, broken);
    EXPECT_THROW(apply(envelopeOf(event, "hub-evt-1")), MasterdataSnapshotStateError);
    // The changelog, the audit trail and the store must all be empty, which shows that the three
    // writes succeed or fail together. A changelog row left behind would make the second attempt,
    // which uses the same event id, end as duplicate_event.
    EXPECT_EQ(countRows(db, "masterdata_changelog"), 0);
    EXPECT_EQ(countRows(db, "audit_events"), 0);
    EXPECT_EQ(countRows(db, "tax_rates"), 0);

    // The same event, mended, is not taken for a duplicate of the failed one.
    EXPECT_TRUE(
        apply(envelopeOf(MasterdataChangeEventCodec::withSnapshot(event, taxRateSnapshot("tax-1", "Laag", 1)),
                         "hub-evt-1"))
            .applied);
    EXPECT_EQ(storedTaxRateName("tax-1"), "Laag");
}

TEST_F(MasterdataIncomingApplyTest, MalformedKeyPastTheIdentityChecksThrowsAndWritesNothing) {
    HubEventEnvelope envelope =
        envelopeOf(change("tax_rate", "tax-1", 1, taxRateSnapshot("tax-1", "Laag", 1)), "e-1");
    // changedAt lies beyond the identity keys, so the codec's exception passes through apply(). A
    // faulty version or entity type would have given invalid_payload instead.
    envelope.payload.erase("changedAt");
    EXPECT_THROW(apply(envelope), MasterdataEventFormatError);
    EXPECT_EQ(countRows(db, "masterdata_changelog"), 0);
}

TEST_F(MasterdataIncomingApplyTest, EntityTypeWithoutHandlerIsRecordedAndReportedApplied) {
    // This type is not among those the registry lists, so no store is written. The change still
    // gets its changelog row and audit event and is reported as applied.
    const MasterdataChangeEvent event = change("kiosk_category", "k-1", 1, Json{{"id", "k-1"}});
    EXPECT_TRUE(apply(envelopeOf(event, "e-1")).applied);
    EXPECT_EQ(countRows(db, "masterdata_changelog", "entity_type = ?", "kiosk_category"), 1);
    EXPECT_EQ(countRows(db, "audit_events"), 1);
}

TEST_F(MasterdataIncomingApplyTest, ReceiptConfigWithBlankTenantIsStoredUnderTheEventsTenant) {
    // A tenant of nothing but spaces counts as missing and is filled in from the event, which
    // change() gives tenant-1.
    MasterdataChangeEvent event = change("receipt_config", "loc-1", 1,
                                         Json{{"locationId", "loc-1"},
                                              {"tenantId", "  "},
                                              {"headerLines", Json::array({"Welkom"})},
                                              {"footerLines", Json::array()},
                                              {"updatedAt", kTime}});
    EXPECT_TRUE(apply(envelopeOf(event, "e-1")).applied);
    EXPECT_EQ(countRows(db, "local_receipt_config", "tenant_id = ?", "tenant-1"), 1);

    const Json completed = MasterdataApplyHandlers::snapshotMetEnvelopContext(event);
    EXPECT_EQ(completed["tenantId"], "tenant-1");
    // The event has no location of its own, so the key may be absent, but if it is there it must
    // still be the snapshot's loc-1.
    EXPECT_FALSE(completed.contains("locationId") && completed["locationId"] != "loc-1");
    // The opposite case: the snapshot now has its own tenant, and the event names another
    // location. What the snapshot says wins, so tenant-eigen stays in spite of tenant-1 and loc-1
    // stays in spite of loc-9.
    event.snapshot["tenantId"] = "tenant-eigen";
    event.locationId = QStringLiteral("loc-9");
    const Json kept = MasterdataApplyHandlers::snapshotMetEnvelopContext(event);
    EXPECT_EQ(kept["tenantId"], "tenant-eigen");
    EXPECT_EQ(kept["locationId"], "loc-1");
}

TEST_F(MasterdataIncomingApplyTest, RegisterWithItsOwnPrintersKeepsThemButRecordsThePrinterChange) {
    // The routing row has to be stored before the change arrives, under the default id, and its
    // JSON has to list at least one printer. That is what marks the register as having printers of
    // its own.
    db.run([](AppDatabase& d) {
        PrintRoutingSettingEntry row;
        row.id = PrintRoutingSettingsRepository::kDefaultId();
        row.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        row.extendedRoutingJson = QStringLiteral(
            R"({"v":2,"printers":[{"id":"bar","label":"Bar","host":"bon-printer","port":9100}]})");
        PrintRoutingSettingsRepository(d).upsert(row);
    });
    const MasterdataChangeEvent event = change("network_printer", "vqnet_bon", 1,
                                               Json{{"targetId", "vqnet_bon"},
                                                    {"documentType", "receipt"},
                                                    {"host", "127.0.0.1"},
                                                    {"port", 9100},
                                                    {"updatedAt", kTime}});
    EXPECT_TRUE(apply(envelopeOf(event, "e-1")).applied);
    // No print target is written, yet the change counts as applied and is in the changelog. With
    // no routing row, as in the next test, a change for the same target does reach print_targets.
    EXPECT_EQ(countRows(db, "print_targets", "target_id = ?", "vqnet_bon"), 0);
    EXPECT_EQ(countRows(db, "masterdata_changelog", "entity_type = ?", "network_printer"), 1);
}

TEST_F(MasterdataIncomingApplyTest, EveryHandlerWritesItsStore) {
    const Json t = kTime;
    // One entity type with a snapshot its store accepts, and the place to look for the result. The
    // condition has one placeholder, and key is bound to it; key is also the entity id of the
    // event.
    struct Case {
        const char* entityType;
        Json snapshot;
        std::string table;
        std::string where;
        QString key;
    };
    // Keep the cases in the order in which the registry lists its types, because the two lists are
    // compared below. A change must be accepted even if what it refers to is not stored yet: the
    // product names tax-1 and rg-1 before those are applied, and the modifier link names p-2,
    // which no case creates. Where the snapshot has no id, the key is another field, such as the
    // location for receipt_config.
    const std::vector<Case> cases{
        {"product",
         {{"id", "p-1"},
          {"tenantId", "tenant-1"},
          {"name", "Bitterballen"},
          {"taxRateId", "tax-1"},
          {"revenueGroupId", "rg-1"},
          {"productType", "standard"},
          {"isActive", true},
          {"version", 1},
          {"createdAt", t},
          {"updatedAt", t}},
         "products",
         "id = ?",
         "p-1"},
        {"product_price",
         {{"id", "pp-1"},
          {"tenantId", "tenant-1"},
          {"productId", "p-1"},
          {"priceType", "base"},
          {"priceCents", 650},
          {"isDefault", true},
          {"isActive", true},
          {"version", 1},
          {"createdAt", t},
          {"updatedAt", t}},
         "product_prices",
         "id = ?",
         "pp-1"},
        {"product_barcode",
         {{"id", "pb-1"},
          {"tenantId", "tenant-1"},
          {"productId", "p-1"},
          {"barcode", "8712345678906"},
          {"barcodeType", "ean13"},
          {"isPrimary", true},
          {"createdAt", t},
          {"updatedAt", t}},
         "product_barcodes",
         "id = ?",
         "pb-1"},
        {"revenue_group",
         {{"id", "rg-1"},
          {"tenantId", "tenant-1"},
          {"name", "Keuken"},
          {"isActive", true},
          {"version", 1},
          {"createdAt", t},
          {"updatedAt", t}},
         "revenue_groups",
         "id = ?",
         "rg-1"},
        {"tax_rate", taxRateSnapshot("tax-1", "Laag", 1), "tax_rates", "id = ?", "tax-1"},
        {"payment_method",
         {{"id", "pm-1"},
          {"tenantId", "tenant-1"},
          {"name", "Contant"},
          {"isActive", true},
          {"behavior", "cash"},
          {"version", 1},
          {"createdAt", t},
          {"updatedAt", t}},
         "payment_methods",
         "id = ?",
         "pm-1"},
        {"screen_category",
         {{"id", "sc-1"},
          {"tenantId", "tenant-1"},
          {"name", "Snacks"},
          {"sortOrder", 1},
          {"isActive", true},
          {"createdAt", t},
          {"updatedAt", t}},
         "screen_categories",
         "id = ?",
         "sc-1"},
        {"screen_layout",
         {{"id", "lay-1"},
          {"tenantId", "tenant-1"},
          {"locationId", "loc-1"},
          {"viewportProfile", "landscape"},
          {"columns", 5},
          {"rows", 4},
          {"createdAt", t},
          {"updatedAt", t},
          {"slots", Json::array()}},
         "pos_product_grid_layouts",
         "id = ?",
         "lay-1"},
        {"product_screen_category_link",
         {{"productId", "p-1"}, {"categoryId", "sc-1"}, {"sortOrder", 2}, {"createdAt", t}},
         "product_screen_category_links",
         "product_id = ?",
         "p-1"},
        {"modifier_link",
         {{"id", "ml-1"},
          {"tenantId", "tenant-1"},
          {"parentProductId", "p-1"},
          {"modifierProductId", "p-2"},
          {"sortOrder", 0},
          {"priceMode", "add_price"},
          {"createdAt", t}},
         "product_modifier_links",
         "id = ?",
         "ml-1"},
        {"prompt_group",
         {{"id", "pg-1"},
          {"tenantId", "tenant-1"},
          {"name", "Saus"},
          {"promptType", "single"},
          {"minChoices", 0},
          {"maxChoices", 1},
          {"isRequired", false},
          {"isActive", true},
          {"version", 1},
          {"createdAt", t},
          {"updatedAt", t}},
         "product_prompt_groups",
         "id = ?",
         "pg-1"},
        {"prompt_option",
         {{"id", "po-1"},
          {"tenantId", "tenant-1"},
          {"promptGroupId", "pg-1"},
          {"name", "Mayo"},
          {"priceDeltaCents", 50},
          {"sortOrder", 0},
          {"isActive", true},
          {"createdAt", t}},
         "product_prompt_options",
         "id = ?",
         "po-1"},
        {"prompt_link",
         {{"id", "pl-1"},
          {"tenantId", "tenant-1"},
          {"productId", "p-1"},
          {"promptGroupId", "pg-1"},
          {"sortOrder", 0},
          {"createdAt", t}},
         "product_prompt_links",
         "id = ?",
         "pl-1"},
        {"user",
         {{"id", "u-1"},
          {"tenantId", "tenant-1"},
          {"displayName", "Anna"},
          {"loginCode", "11"},
          {"pinCode", "1234"},
          {"role", "cashier"},
          {"permissionsJson", "[]"},
          {"isActive", true},
          {"createdAt", t},
          {"updatedAt", t}},
         "local_users",
         "id = ?",
         "u-1"},
        {"role",
         {{"id", "r-1"},
          {"tenantId", "tenant-1"},
          {"name", "Bar"},
          {"permissionsJson", "[]"},
          {"isActive", true},
          {"createdAt", t},
          {"updatedAt", t}},
         "local_pos_roles",
         "id = ?",
         "r-1"},
        {"receipt_config",
         {{"locationId", "loc-1"},
          {"tenantId", "tenant-1"},
          {"headerLines", Json::array({"Welkom"})},
          {"footerLines", Json::array()},
          {"updatedAt", t}},
         "local_receipt_config",
         "location_id = ?",
         "loc-1"},
        {"floor_table",
         {{"id", "tb-1"},
          {"tenantId", "tenant-1"},
          {"locationId", "loc-1"},
          {"name", "Tafel 1"},
          {"isActive", true},
          {"version", 1},
          {"createdAt", t},
          {"updatedAt", t}},
         "tables",
         "id = ?",
         "tb-1"},
        {"floor_section",
         {{"id", "sec-1"}, {"tenantId", "tenant-1"}, {"name", "Terras"}, {"createdAt", t}, {"updatedAt", t}},
         "table_sections",
         "id = ?",
         "sec-1"},
        {"print_category",
         {{"id", "pc-1"}, {"tenantId", "tenant-1"}, {"name", "Keuken"}, {"createdAt", t}, {"updatedAt", t}},
         "print_categories",
         "id = ?",
         "pc-1"},
        {"network_printer",
         {{"targetId", "vqnet_bon"},
          {"documentType", "receipt"},
          {"host", "127.0.0.1"},
          {"port", 9100},
          {"updatedAt", t}},
         "print_targets",
         "target_id = ?",
         "vqnet_bon"},
        {"customer",
         {{"id", "c-1"}, {"tenantId", "tenant-1"}, {"name", "Jansen"}, {"createdAt", t}, {"updatedAt", t}},
         "customers",
         "id = ?",
         "c-1"},
    };
    // One fewer than the repositories in MasterdataTestStores, since no entity type here writes
    // the print routing settings.
    ASSERT_EQ(cases.size(), 21u);
    std::vector<QString> types;
    for (const Case& c : cases)
        types.push_back(QString::fromLatin1(c.entityType));
    // Fails if a handler is installed without a case here, if a case has no handler, or if the
    // order differs. A new handler therefore also needs an entry in the list and a new count
    // above.
    EXPECT_EQ(registry.entityTypes(), types);

    int n = 0;
    for (const Case& c : cases) {
        // Each change has version 1 and still passes, because versions are compared per entity and
        // not across the whole changelog.
        const MasterdataChangeEvent event = change(c.entityType, c.key, 1, c.snapshot);
        // The counter gives each change its own event id, from e-1 to e-21. With one shared id,
        // the changes after the first would be refused as duplicate_event.
        const auto result = apply(envelopeOf(event, QStringLiteral("e-%1").arg(++n)));
        EXPECT_TRUE(result.applied) << c.entityType << " " << result.reason.value_or("").toStdString();
        // The result alone does not prove that a store was written, as a type without a handler is
        // reported as applied too. Counting the row in the handler's own table does.
        EXPECT_EQ(countRows(db, c.table, c.where, c.key), 1) << c.entityType;
    }
}

} // namespace masterdata_incoming_apply_test
