/*
 * Tests the builder that turns a screen design and the product catalogue into a JSON bundle for
 * signage screens. The fixture seeds a small catalogue in which some products are left out for one
 * specific reason each; the tests then load items per source, build whole bundles, derive an
 * automatic design, and push the limits. Each call gets a fresh builder on the same database, so
 * data carries over between calls but builder state does not.
 */
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/signage/signage_bundle_builder.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace signage_bundle_builder_test {

using namespace venquil;
using namespace venquil::testing;

// Price list id that carries a price for product a only, to tell list prices from default ones.
const QString kPriceList = QStringLiteral("5f0c8a3e-1d2b-4c5d-9e8f-0a1b2c3d4e5f");

// Fixture with the seeded catalogue and helpers. Screen categories are not seeded here: tests add
// them through category, because the automatic design has to be seen without them first.
class SignageBundleBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.run([](AppDatabase& d) {
            // Inserts a product and then sets its sort order with a direct update. A negative
            // amount means that no price row is written, which is how "geen-prijs" comes to exist
            // without a price.
            auto product = [&](const char* id, const char* name, qint64 sort, qint64 cents) {
                ProductEntry p = sampleProduct(QString::fromLatin1(id), QString::fromLatin1(name));
                p.descriptionShort = QStringLiteral("Lekker");
                seedProduct(d, p);
                d.connection().execute("UPDATE products SET sort_order = ? WHERE id = ?", sort, p.id);
                if (cents >= 0)
                    seedPrice(d, samplePrice(QStringLiteral("price-") + QString::fromLatin1(id), p.id,
                                             QStringLiteral("default"), cents, true));
                return p;
            };
            // Sort order differs from insertion order: b has 1, a has 2 and c has 3, so a list
            // reading b, a, c proves that the sort order was used.
            product("a", "Appeltaart", 2, 395);
            product("b", "Bitterballen", 1, 650);
            product("c", "Cola", 3, 275);
            product("geen-prijs", "Zonder prijs", 4, -1);
            // Has a price, so its location is what keeps it out of the lists.
            ProductEntry other = sampleProduct(QStringLiteral("elders"), QStringLiteral("Elders"));
            other.locationId = QStringLiteral("loc-2");
            seedProduct(d, other);
            seedPrice(d, samplePrice(QStringLiteral("price-elders"), other.id, QStringLiteral("default"), 100,
                                     true));
            // Both types get a price as well, so only the product type can exclude them.
            for (const char* type : {"deposit", "gift_card"}) {
                ProductEntry p = sampleProduct(QString::fromLatin1(type), QString::fromLatin1(type));
                p.productType = QString::fromLatin1(type);
                seedProduct(d, p);
                seedPrice(d, samplePrice(QStringLiteral("price-") + p.id, p.id, QStringLiteral("default"), 10,
                                         true));
            }
            // Priced like the others; the condiment role alone rules it out.
            ProductEntry condiment = sampleProduct(QStringLiteral("saus"), QStringLiteral("Saus"));
            condiment.productRole = QStringLiteral("condiment");
            seedProduct(d, condiment);
            seedPrice(d, samplePrice(QStringLiteral("price-saus"), condiment.id, QStringLiteral("default"),
                                     50, true));
            // Second price for a, 350 next to the default 395. Setting priceListId is what ties it
            // to the list.
            ProductPriceEntry listPrice = samplePrice(QStringLiteral("price-a-list"), QStringLiteral("a"),
                                                      QStringLiteral("default"), 350, false);
            listPrice.priceListId = kPriceList;
            seedPrice(d, listPrice);

            // Saved out of alphabetical order on purpose, since the items are expected to give the
            // codes sorted.
            ProductAllergenRepository(d).saveCodesForProduct(
                {QStringLiteral("melk"), QStringLiteral("gluten"), QStringLiteral("ei")}, QStringLiteral("a"),
                kSalesTenant);
            UuidIdSource ids;
            SystemClock clock;
            ProductAvailabilityRepository availability(d, ids, clock);
            // One product sold out and one merely low, so that the test can tell the two states
            // apart in the soldOut flag.
            availability.setStatus(kSalesTenant, kSalesLocation, QStringLiteral("b"),
                                   ProductAvailabilityStatus::soldOut);
            availability.setStatus(kSalesTenant, kSalesLocation, QStringLiteral("c"),
                                   ProductAvailabilityStatus::low);
        });
    }

    // Adds a category and links the products in the order given, numbering the links from 0 within
    // this category. Two categories can therefore hold links with the same sort order, which the
    // test over all categories depends on.
    void category(const char* id, const char* name, qint64 sort, const QStringList& products) {
        db.run([=](AppDatabase& d) {
            schema::ScreenCategory c;
            c.id = QString::fromLatin1(id);
            c.tenantId = kSalesTenant;
            c.name = QString::fromLatin1(name);
            c.sortOrder = sort;
            c.isActive = true;
            c.createdAt = c.updatedAt = salesCommandTime();
            schema::screenCategoriesTable().insert(d.connection(), c);
            qint64 linkSort = 0;
            for (const QString& product : products) {
                schema::ProductScreenCategoryLink link;
                link.productId = product;
                link.categoryId = c.id;
                link.sortOrder = linkSort++;
                link.createdAt = salesCommandTime();
                schema::productScreenCategoryLinksTable().insert(d.connection(), link);
            }
        });
    }

    // Runs f with a new builder bound to the sales tenant and location, inside one database call.
    // The builder ends with that call, so limits, the cancel check and notes must be set and read
    // within f, and f has to return its result by value.
    template <typename F> auto withBuilder(F f) {
        return db.run([f](AppDatabase& d) {
            SignageBundleBuilder builder(d, kSalesTenant, kSalesLocation);
            return f(builder);
        });
    }

    // Collects the item ids, not the display names.
    QStringList namesOf(const std::vector<SignageItem>& items) {
        QStringList names;
        for (const SignageItem& item : items)
            names.append(item.id);
        return names;
    }

    TempAppDatabase db;
};

TEST_F(SignageBundleBuilderTest, ItemsOfEachSourceKindWithPricesAllergensAndSoldOut) {
    // Revenue group: eligible products with a price, by sort order; location, role, type and price rules
    // hold.
    const auto group = withBuilder([](SignageBundleBuilder& b) {
        // A limit of 24 is well above the three matches, so the result is shaped by the product
        // rules and not by the cut.
        return b.loadItems(24, QStringLiteral("default"), {}, QStringLiteral("rg-1"),
                           SignageSourceKind::revenueGroup, true);
    });
    EXPECT_EQ(namesOf(group), (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(group[0].soldOut);
    EXPECT_FALSE(group[2].soldOut); // low in stock is not sold out
    EXPECT_EQ(group[1].allergens, (QStringList{"ei", "gluten", "melk"}));
    // Optional keys are left out instead of written as empty: a has no soldOut key, and b below
    // has no allergens key. Comparing the dumped text also fixes the key order.
    EXPECT_EQ(
        group[1].toJson().dump(),
        R"({"id":"a","name":"Appeltaart","priceCents":395,"description":"Lekker","allergens":["ei","gluten","melk"]})");
    EXPECT_EQ(group[0].toJson().dump(),
              R"({"id":"b","name":"Bitterballen","priceCents":650,"description":"Lekker","soldOut":true})");

    // A price list with a row for a, the default price for the others (the resolver's fallback); no
    // allergens.
    const auto listed = withBuilder([](SignageBundleBuilder& b) {
        // The limit of 2 leaves b and a in sort order, so index 1 is a with its list price of 350
        // instead of 395. Its three stored allergens stay out because the last argument is false.
        return b.loadItems(2, kPriceList, {}, std::nullopt, SignageSourceKind::revenueGroup, false);
    });
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].priceCents, 350);
    EXPECT_TRUE(listed[1].allergens.isEmpty());

    // Custom: the given order, unknown and ineligible ids skipped, the limit on the ids.
    const auto custom = withBuilder([](SignageBundleBuilder& b) {
        // Three ids fall away: "saus" is a condiment, "onbekend" does not exist and "elders"
        // belongs to another location. The rest keep the order of the request, not the sort order
        // of the products.
        return b.loadItems(24, QStringLiteral("default"), {"c", "saus", "a", "onbekend", "elders", "b"},
                           std::nullopt, SignageSourceKind::custom, false);
    });
    EXPECT_EQ(namesOf(custom), (QStringList{"c", "a", "b"}));
    // A limit of 0 gives an empty list and does not mean "no limit".
    EXPECT_TRUE(withBuilder([](SignageBundleBuilder& b) {
                    return b.loadItems(0, QStringLiteral("default"), {"a"}, std::nullopt,
                                       SignageSourceKind::custom, false);
                }).empty());

    // Screen categories: one item per link row (a product has one link here), by link order then name.
    category("cat-1", "Zoet", 1, {"a", "c"});
    category("cat-2", "Hartig", 2, {"b"});
    const auto all = withBuilder([](SignageBundleBuilder& b) {
        return b.loadItems(24, QStringLiteral("default"), {}, std::nullopt, SignageSourceKind::screenCategory,
                           false);
    });
    // The links are a 0 and c 1 in cat-1, and b 0 in cat-2. Link order comes first, so a and b tie
    // at 0 and the name puts Appeltaart before Bitterballen; c follows with 1. Sorting by category
    // first would have given a, c, b.
    EXPECT_EQ(namesOf(all), (QStringList{"a", "b", "c"})); // one item per link row
    const auto hartig = withBuilder([](SignageBundleBuilder& b) {
        return b.loadItems(24, QStringLiteral("default"), {}, QStringLiteral("cat-2"),
                           SignageSourceKind::screenCategory, false);
    });
    EXPECT_EQ(namesOf(hartig), (QStringList{"b"}));
}

TEST_F(SignageBundleBuilderTest, BundleVersionFollowsTheContentNotTheTime) {
    category("cat-1", "Zoet", 1, {"a", "c"});
    // Three slide types in one screen: a product list without a title, a promo with media, and a
    // canvas whose elements bring their own source or media.
    SignageScreen screen = SignageScreen::fromJson(Json::parse(
        R"({"number":2,"name":"Bar","priceKey":"default","slides":[
            {"id":"s1","type":"product_list","source":{"kind":"screen_category","id":"cat-1"}},
            {"id":"s2","type":"promo","title":"Actie","mediaId":"m-7"},
            {"id":"s3","type":"canvas","elements":[{"kind":"product_list","source":{"kind":"custom","productIds":["c"]},
              "maxItems":5},{"kind":"image","mediaId":"m-8"},{"kind":"text"}]}]})"));
    // Captures screen by reference and copies it at each call, so a later change to screen takes
    // effect in the next build.
    const auto build = [&] {
        return withBuilder([screen](SignageBundleBuilder& b) {
            return b.buildBundle(SignageBranding::standaard(), false, screen);
        });
    };
    const Json first = build();
    const Json second = build();
    EXPECT_EQ(first.at("bundleVersion"), second.at("bundleVersion"));
    EXPECT_EQ(first.at("bundleVersion").get<std::string>().size(), 16u);
    // Recomputes the version from the bundle without its own version and timestamp. Those two keys
    // must stay outside the calculation: the version cannot contain itself, and the time would
    // make every build look new.
    EXPECT_EQ(first.at("bundleVersion").get<std::string>(), SignageBundleBuilder::bundleVersion([&] {
                                                                Json payload = first;
                                                                payload.erase("bundleVersion");
                                                                payload.erase("generatedAt");
                                                                return payload;
                                                            }())
                                                                .toStdString());
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it)
        keys.push_back(it.key());
    // The keys are compared in the order in which they were added, which is not alphabetical, so
    // the Json type has to preserve insertion order.
    EXPECT_EQ(keys, (std::vector<std::string>{"bundleVersion", "generatedAt", "screen", "branding", "slides",
                                              "designGenerated"}));
    // The orientation is absent from the input above and is filled in as landscape.
    EXPECT_EQ(first.at("screen").dump(), R"({"number":2,"name":"Bar","orientation":"landscape"})");
    const Json& slides = first.at("slides");
    // The slide has no title of its own, so it takes the name of its category.
    EXPECT_EQ(slides[0].at("title"), "Zoet");
    EXPECT_EQ(slides[0].at("items").size(), 2u);
    // Only slides and elements with a product source get an items key; for the promo and the text
    // element it is missing altogether, not empty.
    EXPECT_FALSE(slides[1].contains("items"));
    EXPECT_EQ(slides[1].at("mediaUrl"), "/signage/v1/media/m-7");
    EXPECT_EQ(slides[2].at("elements")[0].at("items")[0].at("id"), "c");
    EXPECT_EQ(slides[2].at("elements")[1].at("mediaUrl"), "/signage/v1/media/m-8");
    EXPECT_FALSE(slides[2].at("elements")[2].contains("items"));
    // The logo gets an address as media do; without a logo there is none.
    EXPECT_FALSE(first.at("branding").contains("logoUrl"));
    SignageBranding logo = SignageBranding::standaard();
    logo.logoMediaId = QStringLiteral("logo-1");
    // Same screen with another branding; logoUrl is added beside logoMediaId, which itself stays
    // in the output.
    const Json withLogo =
        withBuilder([screen, logo](SignageBundleBuilder& b) { return b.buildBundle(logo, false, screen); });
    EXPECT_EQ(withLogo.at("branding").at("logoMediaId"), "logo-1");
    EXPECT_EQ(withLogo.at("branding").at("logoUrl"), "/signage/v1/media/logo-1");

    // A price change changes the version.
    db.run([](AppDatabase& d) {
        // Product a is on the first slide through cat-1, so raising its price from 395 to 425
        // changes the payload that the version is computed from.
        ProductPriceEntry price = *ProductPriceRepository(d).findById(QStringLiteral("price-a"));
        price.priceCents = 425;
        ProductPriceRepository(d).update(price);
    });
    EXPECT_NE(build().at("bundleVersion"), first.at("bundleVersion"));

    // A canvas element with a text "maxItems" fails the bundle.
    screen.slides[2].elements[0]["maxItems"] = "5";
    // The edit to screen reaches this build through the reference capture; a text "5" is refused,
    // not converted to the number.
    EXPECT_THROW(build(), std::invalid_argument);
}

TEST_F(SignageBundleBuilderTest, AutomaticDesignTakesTheFirstFourGroups) {
    // Without any group the design still holds one screen, only with no slides, so callers can
    // count on a first screen.
    const SignageDesign byGroup = withBuilder([](SignageBundleBuilder& b) { return b.autoDesign(); });
    ASSERT_EQ(byGroup.screens.size(), 1);
    EXPECT_TRUE(byGroup.screens[0].slides.isEmpty()); // no categories, no revenue groups

    // Inserted from 5 down to 1 with matching sort orders, so the expected start at cat-1 shows
    // that sort order decides and not insertion. The categories have no products and still count.
    // The temporary Latin-1 buffers live until the call to category ends, which is long enough for
    // the pointers.
    for (int i = 5; i >= 1; --i)
        category(QStringLiteral("cat-%1").arg(i).toLatin1().constData(),
                 QStringLiteral("Groep %1").arg(i).toLatin1().constData(), i, {});
    const SignageDesign design = withBuilder([](SignageBundleBuilder& b) { return b.autoDesign(); });
    EXPECT_TRUE(design.generated);
    EXPECT_EQ(design.branding, SignageBranding::standaard());
    ASSERT_EQ(design.screens.size(), 1);
    const SignageScreen& screen = design.screens[0];
    EXPECT_EQ(screen.name, QStringLiteral("Scherm 1"));
    EXPECT_EQ(screen.priceKey, QStringLiteral("default"));
    // Five categories exist and four become slides; Groep 5, last in the order, is dropped.
    ASSERT_EQ(screen.slides.size(), 4);
    EXPECT_EQ(screen.slides[0].id, QStringLiteral("auto-cat-1"));
    EXPECT_EQ(screen.slides[3].title, QStringLiteral("Groep 4"));
    EXPECT_EQ(screen.slides[0].columns, 2);
    EXPECT_TRUE(screen.slides[0].showAllergens);
    EXPECT_EQ(screen.slides[0].sourceKind, SignageSourceKind::screenCategory);
}

TEST_F(SignageBundleBuilderTest, LimitsBoundWhatADesignAsksAndACancelStopsTheBuild) {
    // By default at most 100 slides of a screen are built, and the rest is named.
    SignageScreen many;
    many.number = 1;
    // One slide more than the default limit, and all promos, so no product limit can interfere.
    for (int i = 0; i < 101; ++i) {
        SignageSlide slide;
        slide.id = QStringLiteral("promo-%1").arg(i);
        slide.type = SignageSlideType::promo;
        many.slides.append(slide);
    }
    // The notes belong to the builder, so they are fetched after the build and returned together
    // with the bundle before the builder goes away.
    const auto [manyBundle, manyNotes] = withBuilder([many](SignageBundleBuilder& b) {
        Json bundle = b.buildBundle(SignageBranding::standaard(), false, many);
        return std::make_pair(bundle, b.boundNotes());
    });
    EXPECT_EQ(manyBundle.at("slides").size(), 100u);
    EXPECT_EQ(manyNotes,
              (QStringList{QStringLiteral("ten hoogste 100 dia's per scherm (het ontwerp heeft er 101)")}));

    // Items per source and per bundle, elements per slide; a negative maxItems lists nothing (not all).
    const SignageScreen screen = SignageScreen::fromJson(Json::parse(
        R"({"number":1,"priceKey":"default","slides":[
            {"id":"s1","type":"product_list","maxItems":24,"source":{"kind":"revenue_group","id":"rg-1"}},
            {"id":"s2","type":"product_list","maxItems":10,"source":{"kind":"custom","productIds":["c","a","b"]}},
            {"id":"s3","type":"canvas","elements":[{"kind":"product_list","source":{"kind":"custom","productIds":["a"]}},
              {"kind":"text"}]}]})"));
    const auto [bundle, notes] = withBuilder([screen](SignageBundleBuilder& b) {
        // The limits work together here. The first slide asks for 24 items and gets 2, the source
        // limit. The second asks for 10 and could have 2, but the bundle limit of 3 leaves room
        // for 1, which is c. The canvas keeps one of its two elements, and no items remain for
        // that one.
        b.setLimits({.slides = 100, .elementsPerSlide = 1, .itemsPerSource = 2, .itemsPerBundle = 3});
        Json built = b.buildBundle(SignageBranding::standaard(), false, screen);
        return std::make_pair(built, b.boundNotes());
    });
    const Json& slides = bundle.at("slides");
    EXPECT_EQ(slides[0].at("items").size(), 2u);
    ASSERT_EQ(slides[1].at("items").size(), 1u);
    EXPECT_EQ(slides[1].at("items")[0].at("id"), "c");
    ASSERT_EQ(slides[2].at("elements").size(), 1u);
    // The product list that came too late keeps its items key with an empty array, unlike an
    // element without a source.
    EXPECT_TRUE(slides[2].at("elements")[0].at("items").empty());
    // Each limit is named once: two slides exceed the source limit, yet its note appears a single
    // time. The element note also gives the slide id and the number in the design.
    EXPECT_EQ(notes, (QStringList{QStringLiteral("ten hoogste 2 artikelen per productbron"),
                                  QStringLiteral("ten hoogste 3 artikelen per bundel"),
                                  QStringLiteral("ten hoogste 1 elementen per dia (dia s3 heeft er 2)")}));
    EXPECT_TRUE(withBuilder([](SignageBundleBuilder& b) {
                    return b.loadItems(-1, QStringLiteral("default"), {}, QStringLiteral("rg-1"),
                                       SignageSourceKind::revenueGroup, false);
                }).empty());

    // A cancel stops the build between rows.
    int asked = 0;
    EXPECT_THROW(withBuilder([screen, &asked](SignageBundleBuilder& b) {
                     // Returns false twice and true on the third call. The counter lives outside
                     // the builder, so it can still be read after the exception.
                     b.setCancelCheck([&asked] { return ++asked > 2; });
                     return b.buildBundle(SignageBranding::standaard(), false, screen);
                 }),
                 SignageBuildCancelled);
    // Exactly three calls: the build stops at the first true and does not ask again while
    // unwinding.
    EXPECT_EQ(asked, 3);
}

} // namespace signage_bundle_builder_test
