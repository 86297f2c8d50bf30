// The read side of the article management page on a real database file: the snapshot's rows and the
// lists its tabs load on demand.

#include "core/use_cases/article_management/article_management_reads.h"

#include "article_test_support.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace article_management_reads_test {

using namespace venquil::article_test;

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so each test has its own `db` member and
// must seed what it reads. Seeding goes straight through the connection, while reading goes
// through the class under test.
class ArticleManagementReadsTest : public ::testing::Test {
protected:
    // The job writes rows without passing through any command, so a test can store combinations,
    // such as an article in an inactive group, without meeting command checks.
    template <typename F> void seed(F job) {
        db.run([&](AppDatabase& d) { job(d.connection()); });
    }
    // The reads object is built anew on each call, so a second load with other flags in the same
    // test cannot reuse anything held by the first one. The flags are captured by value, which
    // gives the closure its own copy.
    ArticleManagementSnapshot load(const ArticleSnapshotFlags& flags = {}) {
        return db.run([flags](AppDatabase& d) {
            return ArticleManagementReads(d, kTenant, kLocation).loadSnapshot(flags);
        });
    }
    // For the lists that are loaded on demand. The reads object lives only as long as the job, and
    // the plain `auto` return type copies or moves the result out, so a job must not return a
    // pointer or view into it.
    template <typename F> auto read(F job) {
        return db.run([job](AppDatabase& d) {
            ArticleManagementReads reads(d, kTenant, kLocation);
            return job(reads);
        });
    }

    venquil::testing::TempAppDatabase db;
};

TEST_F(ArticleManagementReadsTest, EmptyCatalogueGivesEmptyListsWithoutError) {
    // Comparing with a value-initialised snapshot covers the compared fields in one go: a list
    // with a stray row or a count that is not at its default would make the two differ.
    const ArticleManagementSnapshot snapshot = load();
    EXPECT_EQ(snapshot, ArticleManagementSnapshot{});
    EXPECT_TRUE(read([](ArticleManagementReads& r) { return r.loadKioskCategories(); }).empty());
}

// Two articles with opposite data show both sides of each fallback: p-a has its own number, only
// level prices and a secondary barcode; p-b has no number, a default price and a primary barcode.
// The third article exists only for its inactive group.
TEST_F(ArticleManagementReadsTest, ProductRowsCarryPricesBarcodesNumbersAndLabels) {
    seed([](sql::Connection& c) {
        schema::revenueGroupsTable().insert(c, groupRow("rg-1", "Dranken"));
        schema::revenueGroupsTable().insert(c, groupRow("rg-old", "Oud", false));
        schema::taxRatesTable().insert(c, taxRow("tax-21", "Hoog", 2100));
        schema::screenCategoriesTable().insert(c, categoryRow("sc-main", "Bar", 0));
        schema::screenCategoriesTable().insert(c,
                                               categoryRow("sc-sub", "Bier", 1, QStringLiteral("sc-main")));
        auto a = productRow("p-a", "Appel", 1);
        a.recordNr = 7;
        a.sku = QStringLiteral("SKU-A");
        auto b = productRow("p-b", "Bier", 2);
        b.sku = QStringLiteral("SKU-B");
        auto oldGroup = productRow("p-c", "Cider", 3);
        oldGroup.revenueGroupId = QStringLiteral("rg-old");
        for (const auto& p : {a, b, oldGroup})
            schema::productsTable().insert(c, p);
        // Only level prices: the first of them is the price.
        schema::productPricesTable().insert(
            c, priceRow("pr-a1", "p-a", 250, "custom", false, QStringLiteral("happy")));
        // The member price is the lower of the two, so picking the cheapest would give 200 and
        // fail the check for 250 below.
        schema::productPricesTable().insert(c, priceRow("pr-a2", "p-a", 200, "member", false));
        schema::productPricesTable().insert(c, priceRow("pr-b", "p-b", 400));
        // A barcode that is not primary: the sku shows.
        schema::productBarcodesTable().insert(c, barcodeRow("bc-a", "p-a", "871000", false));
        schema::productBarcodesTable().insert(c, barcodeRow("bc-b", "p-b", "872000", true));
        // p-b hangs under the sub-category, so its label has to be built from the parent as well;
        // p-a sits directly in the top category and shows a single name.
        schema::productScreenCategoryLinksTable().insert(
            c, schema::ProductScreenCategoryLink{"p-b", "sc-sub", 1, at()});
        schema::productScreenCategoryLinksTable().insert(
            c, schema::ProductScreenCategoryLink{"p-a", "sc-main", 2, at()});
    });
    const ArticleManagementSnapshot snapshot = load();
    ASSERT_EQ(snapshot.products.size(), 3u);
    const AdminProductRow& a = snapshot.products[0];
    EXPECT_EQ(a.recordNr, 7);
    EXPECT_EQ(a.priceCents, 250); // member sorts after custom: the first price
    EXPECT_EQ(a.memberPriceCents, 200);
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(a.levelPricesCents);
    // The key is the price list id given to pr-a1, not its price type "custom".
    EXPECT_EQ(a.levelPricesCents->at("happy"), 250);
    EXPECT_EQ(a.barcode, "SKU-A");
    EXPECT_EQ(a.screenCategoryLabel, "Bar");
    EXPECT_EQ(a.revenueGroupName, "Dranken");
    EXPECT_EQ(a.taxLabel, "Hoog");
    const AdminProductRow& b = snapshot.products[1];
    EXPECT_EQ(b.recordNr, 2); // position
    EXPECT_EQ(b.priceCents, 400);
    EXPECT_FALSE(b.memberPriceCents);
    EXPECT_FALSE(b.levelPricesCents);
    EXPECT_EQ(b.barcode, "872000");
    EXPECT_EQ(b.screenCategoryLabel, QString::fromUtf8("Bar \u203A Bier"));
    EXPECT_EQ(snapshot.products[2].revenueGroupName, "-"); // inactive group, groups filter "actief"
    // Same rows, loaded again with the flag on: the article kept its link to rg-old all along, and
    // only the name lookup depends on the flag.
    EXPECT_EQ(load({.includeInactiveGroups = true}).products[2].revenueGroupName, "Oud");

    ASSERT_EQ(snapshot.screenCategories.size(), 2u);
    EXPECT_TRUE(snapshot.screenCategories[0].hasChildren);
    EXPECT_EQ(snapshot.screenCategories[1].volledigeNaam(), QString::fromUtf8("Bar \u203A Bier"));
    // Of the two seeded groups only the active one is listed. groupRow sets no number, so the row
    // gets 1 from its place in the list.
    ASSERT_EQ(snapshot.groups.size(), 1u);
    EXPECT_EQ(snapshot.groups[0].recordNr, 1);
}

// The cup reaches its parents by two routes: direct modifier links from p-1 and p-2, and an option
// of prompt group g-w, which is linked to p-3. The second route is marked with "(optie)" behind
// the parent's name.
TEST_F(ArticleManagementReadsTest, DepositParentsAndPromptOrderFollowTheirRules) {
    seed([](sql::Connection& c) {
        auto cup = productRow("p-cup", "Statiegeld beker", 9);
        // This role is what puts the cup in the snapshot's modifier list; the other three articles
        // keep the default role and stay out of it.
        cup.productRole = QStringLiteral("condiment");
        for (const auto& p :
             {productRow("p-1", "Bier", 1), productRow("p-2", "Cola", 2), productRow("p-3", "Wijn", 3), cup})
            schema::productsTable().insert(c, p);
        schema::productModifierLinksTable().insert(
            c, schema::ProductModifierLink{"ml-1", kTenant, "p-1", "p-cup", 0, "free", std::nullopt, false,
                                           std::nullopt, at()});
        schema::productModifierLinksTable().insert(
            c, schema::ProductModifierLink{"ml-2", kTenant, "p-2", "p-cup", 0, "free", std::nullopt, false,
                                           std::nullopt, at()});
        // The mixed case is deliberate input: ignoring case, "bier" comes before "Wijn", but by
        // character code 'W' (87) comes before 'b' (98). The group rows and the options are
        // expected in opposite orders because of this.
        schema::productPromptGroupsTable().insert(c, promptGroupRow("g-w", "Wijn"));
        schema::productPromptGroupsTable().insert(c, promptGroupRow("g-b", "bier"));
        schema::ProductPromptOption option;
        option.id = "o-w";
        option.tenantId = kTenant;
        option.promptGroupId = "g-w";
        option.name = "Glas";
        option.isActive = true;
        option.createdAt = at();
        option.linkedModifierProductId = QStringLiteral("p-cup");
        schema::productPromptOptionsTable().insert(c, option);
        // The same struct is stored a second time under another group. The modifier link must be
        // cleared first, or g-b would offer the cup too. Both options keep the name "Glas", so
        // only their groups can set them apart in the order.
        option.id = "o-b";
        option.promptGroupId = "g-b";
        option.linkedModifierProductId.reset();
        schema::productPromptOptionsTable().insert(c, option);
        schema::productPromptLinksTable().insert(c, schema::ProductPromptLink{"pl-1", kTenant, "p-3", "g-w",
                                                                              0, at(), std::nullopt,
                                                                              std::nullopt, std::nullopt});
    });
    const ArticleManagementSnapshot snapshot = load();
    EXPECT_EQ(snapshot.depositParentNamesByModifierId.at("p-cup"),
              (QStringList{"Bier", "Cola", "Wijn (optie)"}));
    ASSERT_EQ(snapshot.promptGroupRows.size(), 2u);
    EXPECT_EQ(snapshot.promptGroupRows[0].name, "bier"); // case-insensitive
    ASSERT_EQ(snapshot.promptOptions.size(), 2u);
    EXPECT_EQ(snapshot.promptOptions[0].id, "o-w"); // "Wijn" < "bier" as plain text
    EXPECT_EQ(snapshot.products[0].modifierLinkCount, 1);
    EXPECT_EQ(snapshot.products[2].promptLinkCount, 1);
    ASSERT_EQ(snapshot.modifiers.size(), 1u);
    EXPECT_EQ(snapshot.modifiers[0].recordNr, 1);
    EXPECT_EQ(read([](ArticleManagementReads& r) { return r.listProductsLinkedToPromptGroup("g-w"); }),
              (std::vector<AdminPromptGroupProductLinkRow>{{"Wijn", 0}}));
    // `at(0)` throws on an empty list, so a missing link fails the test instead of reading past
    // the end.
    EXPECT_EQ(read([](ArticleManagementReads& r) { return r.listModifierLinksForProduct("p-1"); })
                  .at(0)
                  .modifierName,
              "Statiegeld beker");
}

// The list holds at most 400 articles. Sort orders run from 0 to 400, so p-400 is the 401st and
// falls just outside, while the names are padded to three digits so that sorting by name gives the
// same order.
TEST_F(ArticleManagementReadsTest, TheFourHundredFirstProductIsFoundOnlyBySearch) {
    seed([](sql::Connection& c) {
        schema::revenueGroupsTable().insert(c, groupRow("rg-1", "Dranken"));
        for (int i = 0; i < 401; ++i)
            schema::productsTable().insert(
                c, productRow(QStringLiteral("p-%1").arg(i),
                              QStringLiteral("Artikel %1").arg(i, 3, 10, QLatin1Char('0')), i));
        schema::productBarcodesTable().insert(c, barcodeRow("bc-last", "p-400", "8710400", true));
        c.execute("UPDATE products SET sku = 'ART-LAST' WHERE id = 'p-400'");
        auto cup = productRow("p-cup", "Statiegeld", 1000);
        schema::productsTable().insert(c, cup);
        // p-400 is the cup's only parent, so the cup has no entry among the deposit parents as
        // long as that article is not loaded.
        schema::productModifierLinksTable().insert(
            c, schema::ProductModifierLink{"ml-1", kTenant, "p-400", "p-cup", 0, "free", std::nullopt, false,
                                           std::nullopt, at()});
    });
    const ArticleManagementSnapshot plain = load();
    ASSERT_EQ(plain.products.size(), 400u);
    EXPECT_EQ(plain.products.back().id, "p-399");
    EXPECT_FALSE(plain.depositParentNamesByModifierId.contains("p-cup"));

    // Three ways to the same article: its name in another case, its barcode, and its sku in lower
    // case with spaces around it. The search therefore has to trim the text and ignore case.
    for (const char* query : {"ARTIKEL 400", "8710400", " art-last "}) {
        const ArticleManagementSnapshot found = load({.productSearch = QString::fromUtf8(query)});
        const bool hasLast = std::any_of(found.products.begin(), found.products.end(),
                                         [](const auto& row) { return row.id == "p-400"; });
        EXPECT_TRUE(hasLast) << query;
    }
    // The percent sign must count as plain text. As an SQL LIKE wildcard it would let "100%" match
    // the seeded "Artikel 100", and the list would not be empty.
    const ArticleManagementSnapshot none = load({.productSearch = QStringLiteral("100%")});
    EXPECT_TRUE(none.products.empty());
}

} // namespace

} // namespace article_management_reads_test
