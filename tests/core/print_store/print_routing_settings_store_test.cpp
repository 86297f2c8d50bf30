/*
 * Checks how the single row of print routing settings is stored, loaded and partly updated,
 * against a temporary database that each test or case creates for itself. Work goes through run(),
 * which hands the callback an AppDatabase, and a repository is built on it for that one call. The
 * shared fullEntry() gives most fields a value that differs from the table's defaults, so a column
 * that is lost or wrongly reset shows up when whole entries are compared. Full writes replace the
 * row, while portal updates merge into it or create it.
 */
#include "core/database/app_database.h"
#include "core/database/schema/print_tables.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "services/settings/print_routing_settings_store_adapter.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace print_routing_settings_store_test {

using venquil::testing::TempAppDatabase;

namespace {

// Counts from a fixed moment, so expected times do not depend on the clock. Whole seconds keep
// entries equal after a round trip; at(90) is a minute and a half after at(0).
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds);
}

// The optional texts and both styles are filled in, the margin is 3 and the price flag is true.
// Tests compare against a fresh copy of this entry, so changing a value here also changes what
// they expect after an update.
PrintRoutingSettingEntry fullEntry() {
    PrintRoutingSettingEntry e;
    e.id = QStringLiteral("default");
    e.printOrderTicketsOnParkedOrders = true;
    e.printOrderTicketsOnTableBooking = false;
    e.revenueGroupTargetMapping = Json::parse(R"({"rg-1":"kitchen","rg-2":"bar"})");
    e.updatedAt = at(0);
    e.extendedRoutingJson = QStringLiteral(R"({"v":2,"printers":[]})");
    e.printerRoutingMode = QStringLiteral("per_artikel");
    e.revenueGroupPrintCategoryJson = QStringLiteral(R"({"rg-1":"pc-1"})");
    e.printerRoleLabelsJson = QStringLiteral(R"({"p1":"Keuken"})");
    e.kpTopMarginLines = 3;
    e.orderTicketArticleStyle = QStringLiteral("normaal");
    e.orderTicketHighlightStyle = QStringLiteral("rood");
    e.werkbonToonPrijzen = true;
    return e;
}

// Gives nullopt while the table has no row. A mapping that is not valid JSON makes it throw
// instead, and the exception reaches the caller through run().
std::optional<PrintRoutingSettingEntry> load(TempAppDatabase& db) {
    return db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
}

// Puts raw text in the mapping column, which upsert cannot do because it writes only the text
// values of an object. The upsert has to come first, since the UPDATE needs a row to change; it
// has no WHERE because that row is the only one.
void storeMapping(TempAppDatabase& db, const QString& json) {
    db.run([&](AppDatabase& d) {
        PrintRoutingSettingsRepository(d).upsert(fullEntry());
        d.connection().execute("UPDATE print_routing_settings SET revenue_group_target_mapping_json = ?",
                               json);
    });
}

} // namespace

// The second load follows a reopen, so it proves that the entry was written to the database and
// not merely held by the open connection.
TEST(PrintStoreRoutingSettingsTest, NoRowUntilWrittenThenRoundTrip) {
    TempAppDatabase db;
    EXPECT_FALSE(load(db));
    db.run([](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(fullEntry()); });
    EXPECT_EQ(load(db), fullEntry());
    db.reopen();
    EXPECT_EQ(load(db), fullEntry());
}

// The second upsert carries another id and leaves the optional fields unset. The result must still
// be one row, with the values of the first entry gone instead of merged.
TEST(PrintStoreRoutingSettingsTest, UpsertAlwaysWritesTheDefaultRowAndReplacesEveryColumn) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(fullEntry()); });
    PrintRoutingSettingEntry other;
    other.id = QStringLiteral("elders");
    other.updatedAt = at(90);
    other.orderTicketArticleStyle = QStringLiteral("dubbel_breed_vet");
    other.orderTicketHighlightStyle = QStringLiteral("geen");
    db.run([&](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(other); });
    PrintRoutingSettingEntry expected = other;
    // The id passed in is ignored: "elders" is stored as "default", and the row count of 1
    // confirms that no second row appeared beside it.
    expected.id = QStringLiteral("default");
    EXPECT_EQ(load(db), expected);
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT count(*) FROM print_routing_settings");
    }),
              1);
}

// Loading is lenient about the kind of JSON but not about its syntax. Valid JSON that is not an
// object gives an empty map, and members whose value is not text are dropped one by one, so
// {"a":"bar","b":3} keeps only "a".
TEST(PrintStoreRoutingSettingsTest, TargetMappingKeepsTextValuesOfAnObjectOnly) {
    struct Case {
        const char* name;
        QString stored;
        Json map;
    };
    const std::vector<Case> cases = {
        {"object", R"({"rg-1":"kitchen"})", Json::parse(R"({"rg-1":"kitchen"})")},
        {"non-text values dropped", R"({"a":"bar","b":3,"c":null,"d":["x"],"e":{"f":"g"}})",
         Json::parse(R"({"a":"bar"})")},
        {"array", "[]", Json::object()},
        {"text", R"("kitchen")", Json::object()},
        {"empty object", "{}", Json::object()},
    };
    for (const auto& c : cases) {
        TempAppDatabase db;
        storeMapping(db, c.stored);
        const auto loaded = load(db);
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(loaded->revenueGroupTargetMapping, c.map) << c.name;
    }
    // Text that cannot be parsed is an error and not an empty map, so damaged data is not mistaken
    // for a mapping without entries.
    TempAppDatabase broken;
    storeMapping(broken, "{niet json");
    EXPECT_THROW(load(broken), Json::parse_error);
}

// The filter for text values also works on the way in. The column is read directly because load()
// filters too and would hide a 7 that had been stored.
TEST(PrintStoreRoutingSettingsTest, UpsertWritesTheMapAsJsonText) {
    TempAppDatabase db;
    PrintRoutingSettingEntry e = fullEntry();
    e.revenueGroupTargetMapping = Json::parse(R"({"rg-1":"kitchen","rg-2":7})");
    const auto stored = db.run([&](AppDatabase& d) {
        PrintRoutingSettingsRepository(d).upsert(e);
        return d.connection().queryScalar<QString>(
            "SELECT revenue_group_target_mapping_json FROM print_routing_settings");
    });
    EXPECT_EQ(stored, QStringLiteral(R"({"rg-1":"kitchen"})"));
}

// Inserts through the table schema, because the repository's upsert writes every column and would
// never let a default apply. Only the five columns set here get a value; the expectations below
// concern columns left out of the insert.
TEST(PrintStoreRoutingSettingsTest, ColumnDefaultsOfTheTable) {
    TempAppDatabase db;
    const auto row = db.run([](AppDatabase& d) {
        using R = schema::PrintRoutingSetting;
        schema::printRoutingSettingsTable().insert(
            d.connection(), schema::PrintRoutingSettingsCompanion()
                                .set(&R::id, QStringLiteral("default"))
                                .set(&R::printOrderTicketsOnParkedOrders, false)
                                .set(&R::printOrderTicketsOnTableBooking, true)
                                .set(&R::revenueGroupTargetMappingJson, QStringLiteral("{}"))
                                .set(&R::updatedAt, at(0)));
        return schema::printRoutingSettingsTable().selectOne(d.connection(), "WHERE id = 'default'");
    });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kpTopMarginLines, 0);
    EXPECT_EQ(row->orderTicketArticleStyle, "dubbel_breed_dubbel_hoog_vet");
    EXPECT_EQ(row->orderTicketHighlightStyle, "geen");
    EXPECT_FALSE(row->werkbonToonPrijzen);
    EXPECT_FALSE(row->extendedRoutingJson);
}

// A portal update on an empty table must produce a complete row. Fields that are given are stored,
// and the others take the defaults, which include tickets on table booking being on and on parked
// orders being off.
TEST(PrintStoreRoutingSettingsTest, PortalUpdateWithoutARowCreatesIt) {
    struct Case {
        const char* name;
        PortalRoutingSettingsUpdate update;
        PrintRoutingSettingEntry expected;
    };
    PrintRoutingSettingEntry defaults;
    defaults.id = QStringLiteral("default");
    defaults.printOrderTicketsOnTableBooking = true;
    defaults.updatedAt = at(5);
    defaults.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    defaults.orderTicketHighlightStyle = QStringLiteral("geen");
    // Starts from the defaults because an update has no fields for the two ticket flags, the
    // target mapping or the extended routing JSON; those stay at their defaults even when
    // everything else is given.
    PrintRoutingSettingEntry given = defaults;
    given.printerRoutingMode = QStringLiteral("per_groep");
    given.revenueGroupPrintCategoryJson = QStringLiteral(R"({"rg":"pc"})");
    given.printerRoleLabelsJson = QStringLiteral(R"({"p2":"Bar"})");
    given.kpTopMarginLines = 4;
    given.orderTicketArticleStyle = QStringLiteral("normaal");
    given.orderTicketHighlightStyle = QStringLiteral("inverted");
    given.werkbonToonPrijzen = true;
    const std::vector<Case> cases = {
        {"nothing given", {.updatedAt = at(5)}, defaults},
        {"everything given",
         {4, QStringLiteral("normaal"), QStringLiteral("inverted"), QStringLiteral(R"({"p2":"Bar"})"),
          QStringLiteral("per_groep"), QStringLiteral(R"({"rg":"pc"})"), at(5), true},
         given},
    };
    for (const auto& c : cases) {
        TempAppDatabase db;
        db.run(
            [&](AppDatabase& d) { PrintRoutingSettingsRepository(d).updatePortalRoutingSettings(c.update); });
        EXPECT_EQ(load(db), c.expected) << c.name;
    }
}

// Over an existing row, margin, styles, role labels and the price flag are kept when left out.
// Each case lists only its differences from fullEntry(), so a column that changes unexpectedly
// fails the comparison.
TEST(PrintStoreRoutingSettingsTest, PortalUpdateOverARowKeepsWhatIsNotGiven) {
    struct Case {
        const char* name;
        PortalRoutingSettingsUpdate update;
        // Applied to a copy of the stored entry after its time has been set to at(50), which all
        // cases share.
        std::function<void(PrintRoutingSettingEntry&)> change;
    };
    const std::vector<Case> cases = {
        // Mode and category map are taken as given, so leaving them out clears them.
        {"nothing given",
         {.updatedAt = at(50)},
         [](PrintRoutingSettingEntry& e) {
             e.printerRoutingMode.reset();
             e.revenueGroupPrintCategoryJson.reset();
         }},
        {"margin and prices",
         {.kpTopMarginLines = 7,
          .printerRoutingMode = QStringLiteral("per_artikel"),
          .revenueGroupPrintCategoryJson = QStringLiteral(R"({"rg-1":"pc-1"})"),
          .updatedAt = at(50),
          .werkbonToonPrijzen = false},
         [](PrintRoutingSettingEntry& e) {
             e.kpTopMarginLines = 7;
             // An explicit false must overwrite the stored true. This separates a flag that was
             // given as false from one that was not given. Mode and category map are repeated in
             // the update only to keep them.
             e.werkbonToonPrijzen = false;
         }},
        {"styles, labels and mode",
         {.orderTicketArticleStyle = QStringLiteral("dubbel_breed_vet"),
          .orderTicketHighlightStyle = QStringLiteral("geen"),
          .printerRoleLabelsJson = QStringLiteral(R"({"p1":"Grill"})"),
          .printerRoutingMode = QStringLiteral("per_groep"),
          .updatedAt = at(50)},
         [](PrintRoutingSettingEntry& e) {
             e.orderTicketArticleStyle = QStringLiteral("dubbel_breed_vet");
             e.orderTicketHighlightStyle = QStringLiteral("geen");
             e.printerRoleLabelsJson = QStringLiteral(R"({"p1":"Grill"})");
             e.printerRoutingMode = QStringLiteral("per_groep");
             // The update gives a mode but no category map, so the new mode is stored and the old
             // map is cleared.
             e.revenueGroupPrintCategoryJson.reset();
         }},
    };
    for (const auto& c : cases) {
        TempAppDatabase db;
        db.run([](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(fullEntry()); });
        db.run(
            [&](AppDatabase& d) { PrintRoutingSettingsRepository(d).updatePortalRoutingSettings(c.update); });
        PrintRoutingSettingEntry expected = fullEntry(); // flags, target map and routing JSON stay
        expected.updatedAt = at(50);
        c.change(expected);
        EXPECT_EQ(load(db), expected) << c.name;
    }
}

// Each update must read the row as it stands when the update runs. If the second worked from a
// state taken at submission, it would put the margin of 6 back to its default.
TEST(PrintStoreRoutingSettingsTest, TwoSettersKeepEachOthersField) {
    TempAppDatabase db;
    const PortalRoutingSettingsUpdate margin{.kpTopMarginLines = 6, .updatedAt = at(1)};
    const PortalRoutingSettingsUpdate prices{.updatedAt = at(2), .werkbonToonPrijzen = true};
    // Both submitted before either has run, to the one worker.
    auto first = db.database().run(
        [&](AppDatabase& d) { PrintRoutingSettingsRepository(d).updatePortalRoutingSettings(margin); });
    auto second = db.database().run(
        [&](AppDatabase& d) { PrintRoutingSettingsRepository(d).updatePortalRoutingSettings(prices); });
    first.waitForFinished();
    second.waitForFinished();
    const auto stored = load(db);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->kpTopMarginLines, 6);
    EXPECT_TRUE(stored->werkbonToonPrijzen);
    // The later time shows that the updates ran in the order of submission: first at(1), then
    // at(2).
    EXPECT_EQ(stored->updatedAt, at(2));
}

// The setter must join a transaction that is already open and not commit on its own. The exception
// thrown after it rolls everything back, so the margin returns from 9 to 3 and the time from at(9)
// to at(0).
TEST(PrintStoreRoutingSettingsTest, SetterInsideACallersTransactionFollowsIt) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) { PrintRoutingSettingsRepository(d).upsert(fullEntry()); });
    EXPECT_THROW(db.run([](AppDatabase& d) {
        d.connection().transaction([&] {
            PrintRoutingSettingsRepository(d).updatePortalRoutingSettings(
                {.kpTopMarginLines = 9, .updatedAt = at(9)});
            throw std::runtime_error("command failed");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(load(db), fullEntry());
}

// The adapter gets the database with each call. The last check reads through the repository, which
// shows that both use the same row.
TEST(PrintStoreRoutingSettingsTest, SettingsStoreAdapterUsesTheDefaultRow) {
    TempAppDatabase db;
    PrintRoutingSettingsStoreAdapter store;
    EXPECT_FALSE(db.run([&](AppDatabase& d) { return store.load(d); }));
    db.run([&](AppDatabase& d) { store.upsert(d, fullEntry()); });
    EXPECT_EQ(db.run([&](AppDatabase& d) { return store.load(d); }), fullEntry());
    EXPECT_EQ(load(db), fullEntry());
}

} // namespace print_routing_settings_store_test
