// The writers of pulled sections on a real register file (tax rates, revenue groups, kiosk categories,
// payment methods, print categories, table sections and tables), and the strict readers they share.

#include "core/database/schema/floor_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/portal_sync/pulled_floor_sections.h"
#include "core/portal_sync/pulled_reference_sections.h"
#include "core/portal_sync/pulled_row.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pulled_sections_test {

using venquil::testing::TempAppDatabase;

namespace {

// The default moment of a pull in these tests. Seeded rows use a creation time of 1'000 seconds,
// far before it, so a kept creation time cannot be mistaken for a new one.
const QDateTime kRun = QDateTime::fromSecsSinceEpoch(1'800'000'000);

// Varies only the moment; tenant and location stay the same, so a test can play a later pull of
// the same register.
PortalPullRun run(const QDateTime& at = kRun) {
    return PortalPullRun{at, QStringLiteral("tenant-1"), QStringLiteral("loc-1")};
}

// Gives nullopt when the id is not stored, which lets tests check absence as well as contents.
std::optional<schema::TaxRate> taxRate(TempAppDatabase& db, const QString& id) {
    return db.run([id](AppDatabase& d) {
        return schema::taxRatesTable().selectOne(d.connection(), "WHERE id = ?", id);
    });
}

std::optional<schema::RevenueGroup> group(TempAppDatabase& db, const QString& id) {
    return db.run([id](AppDatabase& d) {
        return schema::revenueGroupsTable().selectOne(d.connection(), "WHERE id = ?", id);
    });
}

// The general form of the two readers above, for any table with an id column. The table is
// captured by reference and the id by value.
template <typename Row>
std::optional<Row> rowOf(TempAppDatabase& db, const db::Table<Row>& table, const QString& id) {
    return db.run(
        [&table, id](AppDatabase& d) { return table.selectOne(d.connection(), "WHERE id = ?", id); });
}

// Copies kRun during static initialisation. Objects in one source file are initialised in order of
// definition, so this must stay below kRun.
const PortalPullRun kPull{kRun, QStringLiteral("tenant-1"), QStringLiteral("loc-1")};

// Turns a PulledRowError into its text, and gives an empty string if nothing was thrown. Any other
// exception passes through and fails the test, so a comparison with a message proves both the type
// and the wording.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PulledRowError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// Three situations must stay distinct: an absent key takes the fallback if there is one, an
// explicit null is accepted only by the OrNull readers, and a value of the wrong kind fails.
TEST(PulledRowTest, ReadersTellAbsentNullAndWrongKindsApart) {
    const Json value = Json::parse(R"({"id":"r1","t":"x","n":null,"i":12.0,"f":12.5,"s":"12","big":1e30,
                                        "b":true,"l":[1],"o":{}})");
    const PulledRow row(QStringLiteral("tax_rates"), value);
    EXPECT_EQ(row.text("t"), "x");
    EXPECT_EQ(row.text("absent", QStringLiteral("d")), "d");
    EXPECT_EQ(row.textOrNull("n"), std::nullopt);
    // 12.0 was sent as a floating-point number but has no fraction, so it counts as the integer
    // 12. Below, 12.5 is refused and not rounded.
    EXPECT_EQ(row.integer("i"), 12);
    EXPECT_EQ(row.integer("absent", 7), 7);
    EXPECT_EQ(row.integerOrNull("n"), std::nullopt);
    EXPECT_TRUE(row.boolean("b", false));
    EXPECT_TRUE(row.list("l").has_value());
    EXPECT_TRUE(row.object("o").has_value());

    struct Case {
        std::function<void()> read;
        const char* error;
    };
    // The second and sixth case pass a fallback and still fail: a fallback replaces an absent key,
    // not a null. The text "12" is not converted to a number, and 1e30 is whole but far beyond the
    // 64-bit range, whose maximum is about 9.2e18.
    const std::vector<Case> cases = {
        {[&] { row.text("absent"); }, "section=tax_rates id=r1 key=absent expected=text"},
        {[&] { row.text("n", QString()); }, "section=tax_rates id=r1 key=n expected=text"},
        {[&] { row.integer("f"); }, "section=tax_rates id=r1 key=f expected=integer"},
        {[&] { row.integer("s"); }, "section=tax_rates id=r1 key=s expected=integer"},
        {[&] { row.integer("big"); }, "section=tax_rates id=r1 key=big expected=integer"},
        {[&] { row.integer("n", 0); }, "section=tax_rates id=r1 key=n expected=integer"},
        {[&] { row.boolean("t", true); }, "section=tax_rates id=r1 key=t expected=boolean"},
        {[&] { row.list("o"); }, "section=tax_rates id=r1 key=o expected=list"},
        {[&] { row.object("l"); }, "section=tax_rates id=r1 key=l expected=object"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.read), QString::fromLatin1(c.error));
    // The value itself never appears.
    EXPECT_FALSE(errorOf([&] { row.integer("s"); }).contains(QStringLiteral("12")));

    // Unlike the row readers, this one is lenient: entries that are not text are skipped, and a
    // value that is no list gives an empty result instead of an error.
    EXPECT_EQ(idLijst(Json::parse(R"(["a",3,"b"])")), (QStringList{"a", "b"}));
    EXPECT_TRUE(idLijst(Json("a")).isEmpty());
    EXPECT_TRUE(idLijst(Json::object()).isEmpty());
}

// The three cases fit the larger of the run's synthetic version and the stored version plus one. A
// stored 3 is overtaken by the synthetic version, while a stored version 10 ahead of it moves to
// 11 ahead.
TEST(PulledRowTest, VersionsNeverGoDown) {
    const qint64 synthetic = syntheticVersion(kRun);
    EXPECT_EQ(pulledVersion(std::nullopt, kRun), synthetic);
    EXPECT_EQ(pulledVersion(3, kRun), synthetic);
    EXPECT_EQ(pulledVersion(synthetic + 10, kRun), synthetic + 11);
}

TEST(PulledReferenceSectionsTest, TaxRatesAreMergedWithDefaultsAndKeepTheirCreationAndVersion) {
    TempAppDatabase db;
    // The local rate starts with a version 50 above what this run would assign, and with a
    // location and creation time that differ from anything the body sends, so each kept column is
    // recognisable.
    db.run([](AppDatabase& d) {
        schema::TaxRate local;
        local.id = "keep";
        local.tenantId = "tenant-1";
        local.locationId = "loc-1";
        local.name = "Laag";
        local.rateBps = 900;
        local.version = syntheticVersion(kRun) + 50;
        local.source = "local";
        local.createdAt = QDateTime::fromSecsSinceEpoch(1'000);
        local.updatedAt = local.createdAt;
        schema::taxRatesTable().insert(d.connection(), local);
    });
    // The first row leaves out the optional flags and sends its rate as 900.0, which counts as an
    // integer. The second sets both flags to false, so defaults and sent values are both covered.
    const Json body = Json::parse(R"({"taxRates":[
        {"id":"keep","tenantId":"tenant-1","name":"Laag tarief","rateBps":900.0,"recordNr":4},
        {"id":"new","name":"Hoog","rateBps":2100,"priceIncludesTax":false,"isActive":false}]})");
    db.run([&](AppDatabase& d) { applyPulledTaxRates(body, run(), d); });

    const auto kept = taxRate(db, "keep");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, "Laag tarief");
    EXPECT_EQ(kept->locationId, std::optional<QString>("loc-1")); // not written
    EXPECT_TRUE(kept->priceIncludesTax);
    EXPECT_TRUE(kept->isActive);
    EXPECT_EQ(kept->recordNr, 4);
    // The source changes from "local" to "cloud" once the portal has sent the row, although the
    // row keeps its id and creation time.
    EXPECT_EQ(kept->source, "cloud");
    EXPECT_EQ(kept->createdAt.toSecsSinceEpoch(), 1'000);
    EXPECT_EQ(kept->updatedAt, kRun);
    // The stored version was 50 above the synthetic one, so the merge takes the next number, 51
    // above it. Using the synthetic version here would have made the version go down.
    EXPECT_EQ(kept->version, syntheticVersion(kRun) + 51);

    const auto added = taxRate(db, "new");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->tenantId, "");
    EXPECT_FALSE(added->priceIncludesTax);
    EXPECT_FALSE(added->isActive);
    EXPECT_EQ(added->createdAt, kRun);
    EXPECT_EQ(added->version, syntheticVersion(kRun));

    // A later run without a rate leaves it as last received.
    db.run([&](AppDatabase& d) { applyPulledTaxRates(Json::parse(R"({"taxRates":[]})"), run(), d); });
    // Rates are merged, not replaced: being absent from the list is no deletion.
    EXPECT_TRUE(taxRate(db, "new"));
}

TEST(PulledReferenceSectionsTest, ABadRowRollsTheWholeSectionBack) {
    TempAppDatabase db;
    struct Case {
        const char* body;
        const char* error;
    };
    // The first three bodies open with a valid rate a, so its absence afterwards shows that a row
    // already handled was undone. The wrong entries are a number sent as text, a missing name and
    // a bare 7; the last body sends an object where the list belongs.
    const std::vector<Case> cases = {
        {R"({"taxRates":[{"id":"a","name":"A","rateBps":1},{"id":"b","name":"B","rateBps":"21"}]})",
         "section=tax_rates id=b key=rateBps expected=integer"},
        {R"({"taxRates":[{"id":"a","name":"A","rateBps":1},{"id":"c","rateBps":1}]})",
         "section=tax_rates id=c key=name expected=text"},
        {R"({"taxRates":[{"id":"a","name":"A","rateBps":1},7]})", "section=tax_rates row is no object"},
        {R"({"taxRates":{"id":"a"}})", "section=tax_rates key=taxRates expected=list"},
    };
    for (const Case& c : cases) {
        const Json body = Json::parse(c.body);
        // errorOf stands outside db.run on purpose: the exception has to leave the action first.
        // Caught inside it, the run would end as if it had succeeded.
        EXPECT_EQ(errorOf([&] { db.run([&](AppDatabase& d) { applyPulledTaxRates(body, run(), d); }); }),
                  QString::fromLatin1(c.error));
        EXPECT_FALSE(taxRate(db, "a")) << c.body;
    }
}

TEST(PulledReferenceSectionsTest, RevenueGroupColoursAndDeletions) {
    TempAppDatabase db;
    // hex holds a complete JSON value, quotes included, so that the same table can also send a
    // bare null.
    struct Colour {
        const char* hex;
        std::optional<qint64> argb;
    };
    const std::vector<Colour> colours = {
        {R"("#1A2b3C")", 0xFF1A2B3C}, {R"("1A2b3C")", 0xFF1A2B3C}, {R"("#abc")", std::nullopt},
        {R"("")", std::nullopt},      {"null", std::nullopt},
    };
    // Every round writes the same group g. The entries without a usable colour follow those with
    // one, so they also show that a stored colour is cleared and not kept.
    for (const Colour& c : colours) {
        const Json body = Json::parse(
            std::string(R"({"revenueGroups":[{"id":"g","name":"Dranken","tabColorHex":)") + c.hex + "}]}");
        db.run([&](AppDatabase& d) { applyPulledRevenueGroups(body, run(), d); });
        EXPECT_EQ(group(db, "g")->tabColorArgb, c.argb) << c.hex;
    }
    // Six characters with a wrong digit fail the section, whereas the three-digit #abc above only
    // led to no colour.
    const Json bad = Json::parse(R"({"revenueGroups":[{"id":"g","name":"X","tabColorHex":"#12345G"}]})");
    EXPECT_EQ(errorOf([&] { db.run([&](AppDatabase& d) { applyPulledRevenueGroups(bad, run(), d); }); }),
              "section=revenue_groups id=g key=tabColorHex expected=hexadecimal colour");
    // The name X came in the same row as the bad colour and was not stored either.
    EXPECT_EQ(group(db, "g")->name, "Dranken");

    // A minute later than the other runs, so the deletion time can be told apart from the creation
    // and earlier update times.
    const QDateTime later = kRun.addSecs(60);
    db.run([&](AppDatabase& d) {
        // The list also holds an id that is not stored and an entry that is no text. Neither may
        // stop the deletion of g.
        applyPulledRevenueGroups(Json::parse(R"({"deletedRevenueGroupIds":["g","onbekend",4]})"), run(later),
                                 d);
    });
    auto deleted = group(db, "g");
    // Deleting keeps the row: it gets a deletion time, becomes inactive and retains its name.
    EXPECT_EQ(deleted->deletedAt, std::optional<QDateTime>(later));
    EXPECT_FALSE(deleted->isActive);
    EXPECT_EQ(deleted->name, "Dranken");
    // A deletion raises the version too. It is remembered here because the next write is expected
    // to be exactly one higher.
    const qint64 versionAfterDeletion = deleted->version;
    EXPECT_GE(versionAfterDeletion, syntheticVersion(later));

    // Sent again after its deletion: its columns are overwritten, its deletion stays.
    db.run([&](AppDatabase& d) {
        applyPulledRevenueGroups(Json::parse(R"({"revenueGroups":[{"id":"g","name":"Bar","sortOrder":3}]})"),
                                 run(later), d);
    });
    deleted = group(db, "g");
    EXPECT_EQ(deleted->name, "Bar");
    EXPECT_EQ(deleted->sortOrder, 3);
    EXPECT_EQ(deleted->deletedAt, std::optional<QDateTime>(later));
    // This run has the same moment as the deletion, so its synthetic version is not above the
    // stored one and the version moves on by one.
    EXPECT_EQ(deleted->version, versionAfterDeletion + 1);
    EXPECT_EQ(deleted->createdAt, kRun);
}

// Kiosk categories and links are replaced as one set, unlike tax rates and revenue groups, which
// are merged by id.
TEST(PulledReferenceSectionsTest, KioskCategoriesReplaceTheLocalOnesOrStayOnABadRow) {
    TempAppDatabase db;
    // The category names its own location, loc-9, which is kept although the run is for loc-1. It
    // sends no tenant, and gets tenant-1 from the run.
    const Json first =
        Json::parse(R"({"categories":[{"id":"k1","name":"Burgers","locationId":"loc-9","sortOrder":2}],
                                       "links":[{"id":"l1","kioskCategoryId":"k1","productId":"p1"}]})");
    db.run([&](AppDatabase& d) { applyPulledKioskCategories(first, run(), d); });
    // Reads the table anew on every call, so the same expression shows the state before and after
    // a pull. A stored result would not.
    const auto categories = [&] {
        return db.run(
            [](AppDatabase& d) { return schema::kioskScreenCategoriesTable().select(d.connection()); });
    };
    const auto links = [&] {
        return db.run(
            [](AppDatabase& d) { return schema::kioskScreenProductsTable().select(d.connection()); });
    };
    ASSERT_EQ(categories().size(), 1u);
    EXPECT_EQ(categories()[0].tenantId, "tenant-1");
    EXPECT_EQ(categories()[0].locationId, std::optional<QString>("loc-9"));
    EXPECT_TRUE(categories()[0].isActive);
    ASSERT_EQ(links().size(), 1u);

    // The new category k2 is valid; the failure comes from its link, which has no productId. The
    // old set must then survive whole: k1 and its link are still there and k2 is not.
    const Json bad = Json::parse(R"({"categories":[{"id":"k2","name":"Friet"}],
                                     "links":[{"id":"l2","kioskCategoryId":"k2"}]})");
    EXPECT_EQ(errorOf([&] { db.run([&](AppDatabase& d) { applyPulledKioskCategories(bad, run(), d); }); }),
              "section=kiosk_categories id=l2 key=productId expected=text");
    ASSERT_EQ(categories().size(), 1u);
    EXPECT_EQ(categories()[0].id, "k1");
    EXPECT_EQ(links().size(), 1u);

    // Here two empty lists do clear both tables, because the lists are the complete new set. For
    // tax rates an empty list changes nothing.
    db.run([&](AppDatabase& d) {
        applyPulledKioskCategories(Json::parse(R"({"categories":[],"links":[]})"), run(), d);
    });
    EXPECT_TRUE(categories().empty());
    EXPECT_TRUE(links().empty());
}

TEST(PulledReferenceSectionsTest, PaymentMethodsReplaceTheLocalOnesExceptBuiltInOnes) {
    TempAppDatabase db;
    // Includes deleted methods, since the query filters on id only. The deletedAt checks below
    // rely on that.
    const auto method = [&](const QString& id) {
        return db.run([id](AppDatabase& d) {
            return schema::paymentMethodsTable().selectOne(d.connection(), "WHERE id = ?", id);
        });
    };
    db.run([](AppDatabase& d) {
        // Three starting points: builtin must survive without being sent, local must be marked as
        // deleted, and known is sent again and must be updated.
        for (const char* id : {"builtin", "local", "known"}) {
            schema::PaymentMethod m;
            m.id = id;
            m.name = id;
            m.isActive = true;
            m.behavior = "cash";
            m.isBuiltIn = QString::fromLatin1(id) == "builtin";
            // Both choices are the opposite of what a newly added method of kind "electronic" or
            // "cash" would need to pass unnoticed: false for the drawer differs from the cash
            // default, so a reset to that default would show.
            m.opensCashDrawer = false; // stored choices survive a pull without the key
            m.roundsToFiveCents = true;
            m.version = 40;
            m.source = "local";
            m.createdAt = QDateTime::fromSecsSinceEpoch(1'000);
            m.updatedAt = m.createdAt;
            schema::paymentMethodsTable().insert(d.connection(), m);
        }
    });
    // The moment can be set per call, because the deletion times below have to tell two runs
    // apart.
    const auto apply = [&](const char* body, const QDateTime& at = kRun) {
        db.run([body, at](AppDatabase& d) { applyPulledPaymentMethods(Json::parse(body), run(at), d); });
    };
    // The three rows differ in what is already stored and what is sent: known exists and sends a
    // lower version, cash is new with a version, and pin is new with neither version nor
    // behaviour.
    apply(R"({"paymentMethods":[{"id":"known","name":"Contant","behavior":"cash","version":7},
                                 {"id":"cash","name":"Kas","behavior":"cash","version":9},
                                 {"id":"pin","name":"Pin"}]})");
    const auto known = method("known");
    EXPECT_FALSE(known->opensCashDrawer);
    EXPECT_TRUE(known->roundsToFiveCents);
    // The sent 7 is below the stored 40, so the version becomes 41. The new method cash takes its
    // sent 9, and pin, sent without a version, starts at 1.
    EXPECT_EQ(known->version, 41);
    EXPECT_EQ(known->createdAt.toSecsSinceEpoch(), 1'000);
    EXPECT_EQ(known->source, "cloud");
    const auto cash = method("cash");
    // For a new method the missing drawer and rounding choices follow its behaviour: both are on
    // for cash and both off for electronic, which is also the behaviour pin gets when none is
    // sent.
    EXPECT_TRUE(cash->opensCashDrawer);
    EXPECT_TRUE(cash->roundsToFiveCents);
    EXPECT_EQ(cash->version, 9);
    const auto pin = method("pin");
    EXPECT_EQ(pin->behavior, "electronic");
    EXPECT_FALSE(pin->opensCashDrawer);
    EXPECT_FALSE(pin->roundsToFiveCents);
    EXPECT_EQ(pin->version, 1);
    // Removal only sets the deletion time and leaves isActive true, unlike a deleted revenue
    // group. Code that reads these rows has to look at deletedAt. The builtin row was not sent
    // either, but is exempt.
    EXPECT_EQ(method("local")->deletedAt, std::optional<QDateTime>(kRun));
    EXPECT_TRUE(method("local")->isActive);
    EXPECT_EQ(method("builtin")->deletedAt, std::nullopt);

    // Sent again: revived. A behaviour the checkout does not know fails the section; an empty list is
    // nothing.
    apply(R"({"paymentMethods":[{"id":"local","name":"Terug","behavior":"account"}]})", kRun.addSecs(5));
    EXPECT_EQ(method("local")->deletedAt, std::nullopt);
    // pin was live until this run. It is not in the new list, so it is deleted with this run's
    // time.
    EXPECT_EQ(method("pin")->deletedAt, std::optional<QDateTime>(kRun.addSecs(5)));
    // pin comes first and is valid, so on its own it would be revived. The unknown behaviour in
    // the second row fails the section, and the check below shows that pin is still deleted.
    EXPECT_THROW(
        apply(R"({"paymentMethods":[{"id":"pin","name":"Pin"},{"id":"x","name":"X","behavior":"crypto"}]})"),
        PulledRowError);
    EXPECT_TRUE(method("pin")->deletedAt.has_value());
    // An empty list is not taken as the complete set here, in contrast with the kiosk categories:
    // local stays live.
    apply(R"({"paymentMethods":[]})");
    EXPECT_EQ(method("local")->deletedAt, std::nullopt);
}

// A key list may arrive as a JSON list or as a text that contains one. Both are stored as the same
// compact JSON text, in the order sent.
TEST(PulledFloorSectionsTest, KeyListsAreTrimmedAndEmptyListsStoreNull) {
    struct Case {
        const char* value;
        std::optional<QString> stored;
    };
    // In the first case " p2 " becomes p2, the blank entry disappears, and p2 stays ahead of p1.
    // Text that cannot be parsed and a bare number give null and no error, so they do not fail a
    // section.
    const std::vector<Case> cases = {
        {R"("[\" \", \" p2 \", \"p1\"]")", QStringLiteral(R"(["p2","p1"])")},
        {R"(["p3", "", " p4"])", QStringLiteral(R"(["p3","p4"])")},
        {"[]", std::nullopt},
        {R"("[kapot")", std::nullopt},
        {"7", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pulledKeyList(Json::parse(c.value)), c.stored) << c.value;
}

TEST(PulledFloorSectionsTest, PrintCategoriesKeepKitchenScreenKeysUnlessSent) {
    TempAppDatabase db;
    const auto apply = [&](const char* body) {
        db.run([body](AppDatabase& d) { applyPulledPrintCategories(Json::parse(body), kPull, d); });
    };
    // One list is sent as a list and the other as text, so both forms are checked through the
    // whole path to the stored column.
    apply(
        R"({"printCategories":[{"id":"pc","name":"Keuken","kdsScreenKeys":["k1"],"printerRoleKeys":"[\"p1\"]"}]})");
    auto stored = rowOf(db, schema::printCategoriesTable(), "pc");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->kdsScreenKeysJson, std::optional<QString>(R"(["k1"])"));
    EXPECT_EQ(stored->printerRoleKeysJson, std::optional<QString>(R"(["p1"])"));
    EXPECT_TRUE(stored->printEnabled);
    EXPECT_EQ(stored->withinCategorySort, "tap_order");
    EXPECT_EQ(stored->createdAt, kRun);

    // Neither key list is sent now, and they are treated differently: the kitchen screen keys stay
    // as stored, while the printer roles are cleared.
    apply(R"({"printCategories":[{"id":"pc","name":"Bar"}]})");
    stored = rowOf(db, schema::printCategoriesTable(), "pc");
    EXPECT_EQ(stored->name, "Bar");
    EXPECT_EQ(stored->kdsScreenKeysJson, std::optional<QString>(R"(["k1"])"));
    EXPECT_EQ(stored->printerRoleKeysJson, std::nullopt);

    // An explicit null does clear the kitchen screen keys. For this column an absent key and a
    // null must therefore not be treated alike.
    apply(R"({"printCategories":[{"id":"pc","name":"Bar","kdsScreenKeys":null}]})");
    EXPECT_EQ(rowOf(db, schema::printCategoriesTable(), "pc")->kdsScreenKeysJson, std::nullopt);

    // pc2 is valid and comes before the row with the fractional sortOrder, so its absence shows
    // that the section is written whole or not at all.
    EXPECT_THROW(
        apply(R"({"printCategories":[{"id":"pc2","name":"X"},{"id":"pc3","name":"Y","sortOrder":1.5}]})"),
        PulledRowError);
    EXPECT_FALSE(rowOf(db, schema::printCategoriesTable(), "pc2"));
}

TEST(PulledFloorSectionsTest, TableSectionsGetPlanDefaults) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        // s1 sends nothing but its id and so shows every default; s2 sends the opposite of the
        // defaults where it can.
        applyPulledTableSections(
            Json::parse(R"({"sections":[{"id":"s1"},{"id":"s2","name":"Zaal","planWidth":600,
            "planHeight":400,"isDefault":true,"isActive":false,"locationId":"loc-2"}]})"),
            kPull, d);
    });
    const auto plain = rowOf(db, schema::floorTableSectionsTable(), "s1");
    ASSERT_TRUE(plain);
    // The plan size defaults to 1200 by 800. The expected numbers are spelled as qint64 so that
    // both pairs have the same type.
    EXPECT_EQ(std::make_pair(plain->planWidth, plain->planHeight), std::make_pair(qint64{1200}, qint64{800}));
    EXPECT_EQ(plain->name, "");
    EXPECT_TRUE(plain->isActive);
    EXPECT_FALSE(plain->isDefault);
    // A missing location stays null and is not filled with the run's loc-1, unlike for tables.
    EXPECT_EQ(plain->locationId, std::nullopt);
    const auto hall = rowOf(db, schema::floorTableSectionsTable(), "s2");
    EXPECT_EQ(std::make_pair(hall->planWidth, hall->planHeight), std::make_pair(qint64{600}, qint64{400}));
    EXPECT_TRUE(hall->isDefault);
    EXPECT_FALSE(hall->isActive);
}

TEST(PulledFloorSectionsTest, TablesTakeTheirLocationNumberAndLabelAndKeepLocalColumns) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        // The seeded table has a floor text and a deletion time, which the pull must leave alone,
        // and a round shape, which it must overwrite. Its version is 5 above the run's synthetic
        // one.
        schema::FloorTable local;
        local.id = "t1";
        local.tenantId = "tenant-1";
        local.locationId = "loc-1";
        local.name = "oud";
        local.floor = "begane grond";
        local.planShape = "round";
        local.version = syntheticVersion(kRun) + 5;
        local.source = "local";
        local.createdAt = QDateTime::fromSecsSinceEpoch(1'000);
        local.updatedAt = local.createdAt;
        local.deletedAt = local.createdAt;
        schema::floorTablesTable().insert(d.connection(), local);
        // The seeding and the pull share one action. Of the three rows, t1 meets the stored table,
        // t2 is expected not to be stored, and t3 is new with its own location and plan values.
        applyPulledTables(Json::parse(R"({"tables":[
            {"id":"t1","number":"12","name":"Raam","seats":4.0},
            {"id":"t2","number":"13","locationId":""},
            {"id":"t3","number":"14","locationId":"loc-7","planX":10,"planShape":"round","planRotation":90}]})"),
                          kPull, d);
    });
    const auto t1 = rowOf(db, schema::floorTablesTable(), "t1");
    ASSERT_TRUE(t1);
    // The portal's number becomes the local name, and the portal's name becomes the label: "12"
    // and "Raam" here, with the old name "oud" gone.
    EXPECT_EQ(t1->name, "12");
    EXPECT_EQ(t1->label, std::optional<QString>("Raam"));
    EXPECT_EQ(t1->capacity, std::optional<qint64>(4));
    EXPECT_EQ(t1->locationId, "loc-1");
    // The shape was not sent, so the stored "round" falls back to the default "rect". Plan columns
    // are overwritten even when their key is absent, unlike the floor below.
    EXPECT_EQ(t1->planShape, "rect");
    EXPECT_EQ(t1->planRotation, 0);
    EXPECT_EQ(t1->floor, std::optional<QString>("begane grond"));
    // Being sent again does not revive a deleted table, just as with revenue groups and in
    // contrast with payment methods.
    EXPECT_TRUE(t1->deletedAt.has_value());
    EXPECT_EQ(t1->source, "cloud");
    // Stored 5 above the synthetic version, so the update makes it 6 above.
    EXPECT_EQ(t1->version, syntheticVersion(kRun) + 6);
    EXPECT_EQ(t1->createdAt.toSecsSinceEpoch(), 1'000);
    // The section went through and t1 and t3 were stored, so leaving out this row is not an error.
    EXPECT_FALSE(rowOf(db, schema::floorTablesTable(), "t2"));
    const auto t3 = rowOf(db, schema::floorTablesTable(), "t3");
    ASSERT_TRUE(t3);
    EXPECT_EQ(t3->locationId, "loc-7");
    EXPECT_EQ(t3->planX, std::optional<qint64>(10));
    EXPECT_EQ(t3->planRotation, 90);
    EXPECT_EQ(t3->version, syntheticVersion(kRun));

    // A number sent as a number, or seats as a fraction, fails the section: nothing of it is written.
    for (const char* body : {R"({"tables":[{"id":"t4","number":"1"},{"id":"t5","number":5}]})",
                             R"({"tables":[{"id":"t4","number":"1"},{"id":"t5","seats":2.5}]})"}) {
        // t4 is valid and comes first in both bodies, so finding it afterwards would mean that a
        // failed section was partly kept.
        EXPECT_THROW(db.run([body](AppDatabase& d) { applyPulledTables(Json::parse(body), kPull, d); }),
                     PulledRowError);
        EXPECT_FALSE(rowOf(db, schema::floorTablesTable(), "t4")) << body;
    }
}

} // namespace pulled_sections_test
