// The writer of the pulled articles on a real register file: products with their base and price-level
// prices and print routing, the shelf-label and content rules, deletions, and the whole section rolled back
// on a bad article.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/portal_sync/pulled_article_sections.h"
#include "core/portal_sync/pulled_row.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pulled_article_sections_test {

using venquil::testing::TempAppDatabase;

namespace {

// Feeds JSON bodies to applyPulledArticles and reads the product, price and routing tables back to
// see what was written. The fixture gives each test its own temporary database, and apply runs a
// body inside db.run under a fixed run time, so times and versions can be compared exactly. Tests
// build up state with several apply calls on the same rows, which makes the order of the calls,
// and in places of the table cases, part of what is checked. Two run times, kFirst and the later
// kRun, let a kept creation time be told from a new one.
const QDateTime kFirst = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
const QDateTime kRun = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

class PulledArticlesTest : public ::testing::Test {
protected:
    // The run time defaults to kRun; a test passes its own when it must tell one run from another.
    // Tenant and location come from the run, so the bodies can leave them out.
    void apply(const std::string& body, const QDateTime& at = kRun) {
        db.run([&](AppDatabase& d) {
            applyPulledArticles(Json::parse(body),
                                PortalPullRun{at, QStringLiteral("tenant-1"), QStringLiteral("loc-1")}, d);
        });
    }
    // Turns a refused body into its error text for comparison. Empty text means nothing was
    // thrown, so an unexpectedly accepted body fails against the expected message. A JSON syntax
    // error is not caught here and ends the test.
    QString failure(const std::string& body) {
        try {
            apply(body);
        } catch (const PulledRowError& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    std::optional<schema::Product> product(const QString& id) {
        return db.run([id](AppDatabase& d) {
            return schema::productsTable().selectOne(d.connection(), "WHERE id = ?", id);
        });
    }
    std::vector<schema::ProductPrice> prices(const QString& productId) {
        return db.run([productId](AppDatabase& d) {
            return schema::productPricesTable().select(d.connection(), "WHERE product_id = ? ORDER BY id",
                                                       productId);
        });
    }
    std::vector<schema::ProductPrice> allPrices() {
        return db.run([](AppDatabase& d) {
            return schema::productPricesTable().select(d.connection(), "ORDER BY id");
        });
    }
    std::vector<schema::Product> allProducts() {
        return db.run(
            [](AppDatabase& d) { return schema::productsTable().select(d.connection(), "ORDER BY id"); });
    }
    // Keeps two kinds of "nothing" apart: a routing row whose keys are null gives nullopt, while a
    // missing row gives the text "<no row>". A check against nullopt therefore also proves that
    // the row exists.
    std::optional<QString> routingKeys(const QString& productId) {
        const auto row = db.run([productId](AppDatabase& d) {
            return schema::productPrintRoutingTable().selectOne(d.connection(), "WHERE product_id = ?",
                                                                productId);
        });
        return row ? row->printerRoleKeysJson : std::optional<QString>(QStringLiteral("<no row>"));
    }
    // Inserts a price directly, past the writer, to stand for rows that were there before a pull.
    // The source and the price list are parameters because the writer decides by them which rows
    // stay; the 999 cents differ from the amounts the bodies send.
    void seedPrice(const QString& id, const QString& productId, const std::optional<QString>& list,
                   bool isDefault, const QString& source) {
        schema::ProductPrice price;
        price.id = id;
        price.tenantId = QStringLiteral("tenant-1");
        price.productId = productId;
        price.priceListId = list;
        price.priceType = isDefault ? QStringLiteral("default") : QStringLiteral("custom");
        price.priceCents = 999;
        price.isDefault = isDefault;
        price.isActive = true;
        price.version = 2;
        price.source = source;
        price.createdAt = kFirst;
        price.updatedAt = kFirst;
        db.run([&](AppDatabase& d) { schema::productPricesTable().insert(d.connection(), price); });
    }

    TempAppDatabase db;
};

} // namespace

TEST_F(PulledArticlesTest, AnArticleWithItsPricesRoutingAndDefaults) {
    // Of the four extra prices only two become rows: an empty list id and a numeric one are
    // skipped without an error, and "happy" has no priceCents and is stored as 0. The role keys
    // are trimmed and the blank one dropped, so [" p1 ","","p3"] ends as ["p1","p3"].
    apply(
        R"({"articles":[{"id":"a1","name":"Cola","tenantId":"tenant-1","taxRateId":"t21","revenueGroupId":"g1",
                           "basePriceCents":250,"onlinePriceCents":300,"sortOrder":4,"recordNr":17,
                           "extraPrices":[{"priceListId":"terras","priceCents":275},{"priceListId":""},
                                          {"priceListId":7},{"priceListId":"happy"}],
                           "printCategoryId":"pc-bar","printerRoleKeys":[" p1 ","","p3"]},
                          {"id":"a2","name":"Water"}]})",
        kFirst);
    const auto a1 = product("a1");
    ASSERT_TRUE(a1.has_value());
    EXPECT_EQ(a1->name, "Cola");
    // The body names none of the next five fields, so these are the defaults of a new article. An
    // online price of 300 does not by itself make the article available online.
    EXPECT_EQ(a1->productType, "product");
    EXPECT_EQ(a1->productRole, "normal");
    EXPECT_TRUE(a1->showOnMainGrid);
    EXPECT_TRUE(a1->isActive);
    EXPECT_FALSE(a1->isAvailableOnline);
    EXPECT_EQ(a1->onlinePriceCents, 300);
    EXPECT_EQ(a1->kioskPriceCents, std::nullopt);
    EXPECT_EQ(a1->sortOrder, 4);
    EXPECT_EQ(a1->recordNr, 17);
    EXPECT_EQ(a1->source, "cloud");
    // The run carries "loc-1", yet the product gets no location of its own.
    EXPECT_EQ(a1->locationId, std::nullopt);
    EXPECT_EQ(a1->createdAt, kFirst);
    EXPECT_EQ(a1->version, pulledVersion(std::nullopt, kFirst));

    const auto a1Prices = prices("a1");
    // One base row and two levels. The ids are built from the article id, "a1-base" and
    // "a1-pl-<list>", and the rows are read in id order, so "happy" comes before "terras" although
    // it was sent after it.
    ASSERT_EQ(a1Prices.size(), 3u);
    EXPECT_EQ(a1Prices[0].id, "a1-base");
    EXPECT_EQ(a1Prices[0].priceType, "base");
    EXPECT_TRUE(a1Prices[0].isDefault);
    EXPECT_EQ(a1Prices[0].priceCents, 250);
    EXPECT_EQ(a1Prices[0].priceListId, std::nullopt);
    EXPECT_EQ(a1Prices[1].id, "a1-pl-happy");
    EXPECT_EQ(a1Prices[1].priceCents, 0);
    EXPECT_EQ(a1Prices[2].id, "a1-pl-terras");
    EXPECT_EQ(a1Prices[2].priceType, "custom");
    EXPECT_EQ(a1Prices[2].priceListId, std::optional<QString>("terras"));
    EXPECT_FALSE(a1Prices[2].isDefault);
    EXPECT_EQ(a1Prices[2].priceCents, 275);
    EXPECT_EQ(routingKeys("a1"), std::optional<QString>(R"(["p1","p3"])"));

    // Without a base price: 0 under "<id>-base"; no routing keys: none.
    ASSERT_EQ(prices("a2").size(), 1u);
    EXPECT_EQ(prices("a2")[0].id, "a2-base");
    EXPECT_EQ(prices("a2")[0].priceCents, 0);
    EXPECT_EQ(routingKeys("a2"), std::nullopt);

    // Sent again: the creation time stays, versions only rise.
    const qint64 before = product("a1")->version;
    // This body runs at kRun and leaves out most keys. For an existing article an absent key keeps
    // the stored value instead of falling back to the default of a new one.
    apply(R"({"articles":[{"id":"a1","name":"Cola Zero","basePriceCents":260}]})");
    EXPECT_EQ(product("a1")->name, "Cola Zero");
    EXPECT_EQ(product("a1")->createdAt, kFirst);
    EXPECT_GT(product("a1")->version, before);
    EXPECT_EQ(product("a1")->onlinePriceCents, 300); // absent: kept
    EXPECT_EQ(prices("a1")[0].priceCents, 260);
    EXPECT_EQ(prices("a1")[0].createdAt, kFirst);
    EXPECT_EQ(prices("a1").size(), 3u); // no "extraPrices": the levels stay
}

TEST_F(PulledArticlesTest, PriceLevelsAreReplacedDroppedOrKept) {
    apply(R"({"articles":[{"id":"a1","name":"Cola"}]})");
    // Each seeded row tests one rule: a default price under another id, a local row for a list
    // that will be sent, a cloud level that will not be sent, a local level that will not be sent,
    // and a cloud price that is neither default nor tied to a list.
    seedPrice("old-default", "a1", std::nullopt, true, "local");
    seedPrice("stray-terras", "a1", QStringLiteral("terras"), false, "local");
    seedPrice("cloud-happy", "a1", QStringLiteral("happy"), false, "cloud");
    seedPrice("local-member", "a1", QStringLiteral("leden"), false, "local");
    seedPrice("cloud-nolist", "a1", std::nullopt, false, "cloud");
    apply(R"({"articles":[{"id":"a1","name":"Cola","basePriceCents":250,
                           "extraPrices":[{"priceListId":"terras","priceCents":275}]}]})");
    // The ids alone show the outcome. "old-default" and "cloud-nolist" both lack a list, but only
    // the first is a default and has to make way for "a1-base". "stray-terras" goes although it is
    // local, because its list was sent; "local-member" stays because its list was not.
    QStringList ids;
    for (const auto& price : prices("a1"))
        ids << price.id;
    // Another default goes for the base row; the terras level under another id is replaced; the cloud level
    // no longer sent goes; a local level and a price without list stay.
    EXPECT_EQ(ids, (QStringList{"a1-base", "a1-pl-terras", "cloud-nolist", "local-member"}));

    // An empty list drops every cloud level.
    apply(R"({"articles":[{"id":"a1","name":"Cola","extraPrices":[]}]})");
    // The list has to be emptied before it is filled again, or the ids of the first read would
    // still be in it. "a1-pl-terras", written by the previous call, is now gone, while the base
    // row stays.
    ids.clear();
    for (const auto& price : prices("a1"))
        ids << price.id;
    EXPECT_EQ(ids, (QStringList{"a1-base", "cloud-nolist", "local-member"}));
}

TEST_F(PulledArticlesTest, ShelfLabelContentAndRoutingKeyRules) {
    apply(
        R"({"articles":[{"id":"a1","name":"Kaas","shelfLabel":true,"contentAmount":500,"contentUnit":"ml"}]})");
    // The three optionals are the column values expected after the case; nullopt stands for a null
    // column, not for "do not check".
    struct Case {
        const char* keys; // added to the article object
        std::optional<bool> shelfLabel;
        std::optional<qint64> amount;
        std::optional<QString> unit;
    };
    // The cases share one article and run in order, each starting from what the one before left.
    // The refused values come first and must leave 500 ml and the label in place; the last two
    // really change the row. Amount and unit count only as a valid pair: 1000001, 2.5 and "kg"
    // each leave both columns alone, while 500.0 passes as the whole number 500. Unlike a bad
    // sortOrder, a bad value here raises no error.
    const Case cases[] = {
        {R"()", true, 500, QStringLiteral("ml")}, // absent: kept
        {R"(,"shelfLabel":"ja","contentAmount":0,"contentUnit":"g")", true, 500, QStringLiteral("ml")},
        {R"(,"contentAmount":1000001,"contentUnit":"g")", true, 500, QStringLiteral("ml")},
        {R"(,"contentAmount":2.5,"contentUnit":"g")", true, 500, QStringLiteral("ml")},
        {R"(,"contentAmount":5,"contentUnit":"kg")", true, 500, QStringLiteral("ml")},
        {R"(,"contentAmount":5)", true, 500, QStringLiteral("ml")}, // one key only
        {R"(,"shelfLabel":false,"contentAmount":500.0,"contentUnit":"g")", false, 500, QStringLiteral("g")},
        {R"(,"shelfLabel":null,"contentAmount":null,"contentUnit":null)", std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Each keys text starts with its own comma, so it can be placed straight after the name;
        // the empty first case still gives valid JSON.
        apply(std::string(R"({"articles":[{"id":"a1","name":"Kaas")") + c.keys + "}]}");
        const auto a1 = product("a1");
        EXPECT_EQ(a1->shelfLabel, c.shelfLabel) << c.keys;
        EXPECT_EQ(a1->contentAmount, c.amount) << c.keys;
        EXPECT_EQ(a1->contentUnit, c.unit) << c.keys;
    }

    struct KeysCase {
        const char* value;
        std::optional<QString> stored;
    };
    // A text value is itself read as a JSON list, so the string "[\"p2\"]" stores ["p2"]. That
    // case comes first so that the empty list after it has a stored key to clear. Blank text and
    // text that is not JSON count as no keys and raise no error.
    const KeysCase keyCases[] = {
        {R"("[\"p2\"]")", QStringLiteral(R"(["p2"])")},
        {R"([])", std::nullopt},
        {R"("  ")", std::nullopt},
        {R"("geen json")", std::nullopt},
    };
    for (const KeysCase& c : keyCases) {
        apply(std::string(R"({"articles":[{"id":"a1","name":"Kaas","printerRoleKeys":)") + c.value + "}]}");
        EXPECT_EQ(routingKeys("a1"), c.stored) << c.value;
    }
}

TEST_F(PulledArticlesTest, DeletionsMarkOnceAndAReSentArticleKeepsItsDeletion) {
    apply(R"({"articles":[{"id":"a1","name":"Cola"},{"id":"a2","name":"Fanta"}]})", kFirst);
    // "a2" is both sent and deleted in one body, which shows the order within a run. The number 3
    // is skipped, and an unknown id neither fails nor creates a row.
    apply(R"({"articles":[{"id":"a2","name":"Fanta 2"}],"deletedArticleIds":["a1","a2",3,"unknown"]})");
    EXPECT_FALSE(product("a1")->isActive);
    EXPECT_EQ(product("a1")->deletedAt, kRun);
    EXPECT_EQ(product("a2")->name, "Fanta 2"); // written first, then marked deleted
    EXPECT_EQ(product("a2")->deletedAt, kRun);
    EXPECT_EQ(prices("a1").size(), 1u); // prices stay
    EXPECT_FALSE(product("unknown").has_value());

    // Deleted again later: not touched; sent again: overwritten, still deleted.
    const auto a1 = product("a1");
    // A minute later than the first deletion, so a second marking would show up in deletedAt. The
    // next check compares the whole row, version included.
    apply(R"({"deletedArticleIds":["a1"]})", kRun.addSecs(60));
    EXPECT_EQ(product("a1"), a1);
    apply(R"({"articles":[{"id":"a1","name":"Cola terug"}]})", kRun.addSecs(120));
    EXPECT_EQ(product("a1")->name, "Cola terug");
    EXPECT_EQ(product("a1")->deletedAt, kRun);

    // Nothing sent: nothing written.
    const auto products = allProducts();
    apply(R"({})");
    EXPECT_EQ(allProducts(), products);
}

TEST_F(PulledArticlesTest, ABadThirdArticleLeavesTheFirstTwoAndTheirPricesAsTheyWere) {
    apply(R"({"articles":[{"id":"a1","name":"Cola","basePriceCents":250},
                          {"id":"a2","name":"Fanta","basePriceCents":260}]})",
          kFirst);
    // Full copies of both tables, taken before the bad bodies. Comparing whole rows also catches a
    // changed version or update time, not just a changed name or price.
    const auto products = allProducts();
    const auto storedPrices = allPrices();
    struct Case {
        const char* third;
        const char* error;
    };
    // The message names section, row id, key and expected type. A fault inside an extra price is
    // reported under the article's id with the inner key, so the last case reads id=a3
    // key=priceCents.
    const Case cases[] = {
        {R"({"id":"a3"})", "section=articles id=a3 key=name expected=text"},
        {R"({"id":"a3","name":"X","sortOrder":1.5})",
         "section=articles id=a3 key=sortOrder expected=integer"},
        {R"({"id":"a3","name":"X","isActive":"ja"})", "section=articles id=a3 key=isActive expected=boolean"},
        {R"({"id":"a3","name":"X","extraPrices":{}})",
         "section=articles id=a3 key=extraPrices expected=list"},
        {R"({"id":"a3","name":"X","printerRoleKeys":5})",
         "section=articles id=a3 key=printerRoleKeys expected=list or text"},
        {R"({"id":"a3","name":"X","extraPrices":[{"priceListId":"t","priceCents":"5"}]})",
         "section=articles id=a3 key=priceCents expected=integer"},
    };
    // Every body first changes two good articles and also deletes a1, so there is something to
    // undo when the third article fails. As each round must restore the tables, the same copies
    // serve for all cases.
    for (const Case& c : cases) {
        const std::string body =
            std::string(R"({"articles":[{"id":"a1","name":"Cola 2","basePriceCents":1},)") +
            R"({"id":"a2","name":"Fanta 2","basePriceCents":2},)" + c.third +
            R"(],"deletedArticleIds":["a1"]})";
        EXPECT_EQ(failure(body), c.error);
        EXPECT_EQ(allProducts(), products) << c.third;
        EXPECT_EQ(allPrices(), storedPrices) << c.third;
    }
}

} // namespace pulled_article_sections_test
