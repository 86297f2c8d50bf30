/*
 * Seeds one burger with modifier links, prompt groups, options and prices in a temporary database,
 * then checks which of them the customization query returns and at what price. The seeding mixes
 * usable rows with rows the query must leave out, so a rule that stops filtering shows up as an
 * extra item in the result. One test runs the query for pos, webshop and kiosk and compares a
 * compact text of the whole result. A second checks the fields copied onto the returned records,
 * and a third asks for a product that has nothing attached. The expected strings depend on the
 * exact seed values, so the two must change together.
 */
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"
#include "core/use_cases/sales/orders/product_customization_query.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace product_customization_query_test {

using namespace venquil::testing;

namespace {

const QDateTime kSeeded = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);

// The role decides whether a product may serve as a modifier or linked option: the tests expect
// "condiment", "both" and "hidden" to come through and "normal" to be dropped.
ProductEntry condiment(const QString& id, const QString& name,
                       const QString& role = QStringLiteral("condiment")) {
    ProductEntry product = sampleProduct(id, name);
    product.productRole = role;
    return product;
}

// The parent is fixed to the burger, so a link differs in its target, sort order and price mode.
// The override price stays empty unless the mode is "override_price".
ProductModifierLinkEntry modifierLink(const QString& id, const QString& modifierProductId, qint64 sortOrder,
                                      const QString& priceMode,
                                      std::optional<qint64> overridePriceCents = {}) {
    ProductModifierLinkEntry link;
    link.id = id;
    link.tenantId = kSalesTenant;
    link.parentProductId = QStringLiteral("burger");
    link.modifierProductId = modifierProductId;
    link.sortOrder = sortOrder;
    link.priceMode = priceMode;
    link.overridePriceCents = overridePriceCents;
    link.createdAt = kSeeded;
    return link;
}

ProductPromptGroupEntry promptGroup(const QString& id, const QString& name, bool active = true) {
    ProductPromptGroupEntry group;
    group.id = id;
    group.tenantId = kSalesTenant;
    group.name = name;
    group.promptType = QStringLiteral("multi_choice");
    group.minChoices = 0;
    group.maxChoices = 3;
    group.isActive = active;
    group.version = 1;
    group.createdAt = kSeeded;
    group.updatedAt = kSeeded;
    return group;
}

// The delta of 999 acts as a tracer: no expected price contains it, so a query that started to add
// it would fail the comparison at once.
ProductPromptOptionEntry promptOption(const QString& id, const QString& groupId, const QString& name,
                                      qint64 sortOrder, const QString& priceMode) {
    ProductPromptOptionEntry option;
    option.id = id;
    option.tenantId = kSalesTenant;
    option.promptGroupId = groupId;
    option.name = name;
    option.priceDeltaCents = 999; // never used
    option.priceMode = priceMode;
    option.sortOrder = sortOrder;
    option.isActive = true;
    option.createdAt = kSeeded;
    return option;
}

// The entry is filled by position, so the order of its fields matters here. Without a channel set
// the link applies to every channel tested, as g-saus shows; with a set the group appears just on
// the channels named in it.
ProductPromptLinkEntry promptLink(const QString& id, const QString& groupId, qint64 sortOrder,
                                  std::optional<SalesChannelSet> channels = std::nullopt) {
    return {id, kSalesTenant, QStringLiteral("burger"), groupId, sortOrder, kSeeded, std::move(channels)};
}

void seedCatalogue(AppDatabase& d) {
    seedTaxRate(d, sampleTaxRate("tax-21"));
    seedProduct(d, sampleProduct("burger", "Burger"));
    ProductEntry bacon = condiment("bacon", "Bacon", "both");
    // Bacon has two price sources: 250 for the webshop and the price row of 120 for the other
    // channels. That makes it visible which source was used.
    bacon.onlinePriceCents = 250;
    bacon.imageUrl = QStringLiteral("bacon.png");
    bacon.accentColorArgb = 0xFFAA0000;
    seedProduct(d, bacon);
    seedPrice(d, samplePrice("price-bacon", "bacon", "default", 120, true));
    seedProduct(d, condiment("ketchup", "Ketchup", "hidden"));
    seedProduct(d, condiment("mayo", "Mayo"));
    seedProduct(d, condiment("appelmoes", "appelmoes"));
    ProductEntry noPrice = condiment("nopr", "Zonder prijs");
    // There is no price row for this product, just a kiosk price. With mode "product_price" it is
    // therefore left out on pos and webshop, and listed at 90 on the kiosk.
    noPrice.kioskPriceCents = 90;
    seedProduct(d, noPrice);
    seedProduct(d, condiment("friet", "Friet", "normal"));
    ProductEntry inactive = condiment("oud", "Oud");
    inactive.isActive = false;
    seedProduct(d, inactive);

    ProductModifierLinkRepository links(d);
    links.create(modifierLink("m-ketchup", "ketchup", 1, "override_price", 75));
    // The spaces around the mode are deliberate: the link must still be read as "free" and give
    // mayo a price of 0.
    links.create(modifierLink("m-mayo", "mayo", 2, " free "));
    // Shares sort order 2 with mayo but is created later and is expected first. A case-sensitive
    // name order would put "Mayo" before "appelmoes", so that would fail too.
    links.create(modifierLink("m-appelmoes", "appelmoes", 2, "free"));
    links.create(modifierLink("m-bacon", "bacon", 3, "product_price"));
    links.create(modifierLink("m-nopr", "nopr", 4, "product_price"));
    // From here on the links have sort order 0 and would lead the list if they were kept. They
    // fall away because of a "normal" role, an inactive product, an unknown price mode and a
    // product that does not exist.
    links.create(modifierLink("m-friet", "friet", 0, "free"));
    links.create(modifierLink("m-oud", "oud", 0, "free"));
    links.create(modifierLink("m-half", "mayo", 0, "half"));
    links.create(modifierLink("m-missing", "nobody", 0, "free"));

    ProductPromptGroupRepository groups(d);
    groups.create(promptGroup("g-saus", "Saus"));
    groups.create(promptGroup("g-bak", "Bakwijze"));
    groups.create(promptGroup("g-uit", "Uit", false));
    ProductPromptOptionRepository options(d);
    ProductPromptOptionEntry extra = promptOption("o-extra", "g-saus", "Extra", 1, "free");
    // A channel price wins over the "free" mode: this option costs 100 on the kiosk and 0 on pos
    // and webshop.
    extra.kioskPriceCents = 100;
    options.create(extra);
    // The blank name makes the label fall back to the linked product's name, so the result reads
    // "Bacon".
    ProductPromptOptionEntry linked = promptOption("o-bacon", "g-saus", "  ", 2, "product_price");
    linked.linkedModifierProductId = QStringLiteral("bacon");
    options.create(linked);
    // Mode "product_price" needs a linked product to take the price from. This option has none and
    // is dropped.
    options.create(promptOption("o-noprod", "g-saus", "Los", 3, "product_price"));
    ProductPromptOptionEntry normal = promptOption("o-friet", "g-saus", "Friet", 3, "free");
    normal.linkedModifierProductId = QStringLiteral("friet");
    options.create(normal);
    ProductPromptOptionEntry off = promptOption("o-uit", "g-saus", "Uit", 3, "free");
    off.isActive = false;
    options.create(off);
    // An empty price mode is not treated as free; the option is left out.
    options.create(promptOption("o-raar", "g-saus", "Raar", 3, ""));
    // Created before A-optie with the same sort order, yet expected after it, so insertion order
    // does not settle a tie.
    options.create(promptOption("o-b", "g-saus", "b-optie", 5, "free"));
    ProductPromptOptionEntry a = promptOption("o-a", "g-saus", "A-optie", 5, "override_price");
    a.overridePriceCents = 30;
    options.create(a);
    options.create(promptOption("o-rare", "g-bak", " Rare ", 1, "free"));

    ProductPromptLinkRepository promptLinks(d);
    promptLinks.create(promptLink("l-saus", "g-saus", 2));
    promptLinks.create(promptLink("l-bak", "g-bak", 1, SalesChannelSet{SalesChannel::pos}));
    promptLinks.create(promptLink("l-uit", "g-uit", 0));
    // Points to a group that was not created. The query must skip such a link without failing.
    promptLinks.create(promptLink("l-weg", "g-weg", 0));
}

// Writes cents, price type and price id, with "-" for an absent value. An overridden price of 75
// becomes "75/-/-", bacon from its price row "120/default/price-bacon".
std::string priceText(qint64 cents, const std::optional<QString>& type, const std::optional<QString>& id) {
    return std::to_string(cents) + "/" + type.value_or("-").toStdString() + "/" +
           id.value_or("-").toStdString();
}

// Modifiers come before the bar and groups after it, in the order returned, so one string
// comparison covers filtering, order and prices. Each item ends in a space, which the expected
// texts must repeat.
std::string describe(const ProductCustomizationDto& dto) {
    std::string text;
    for (const auto& m : dto.modifiers)
        text += m.productId.toStdString() + "=" +
                priceText(m.priceCents, m.appliedPriceType, m.appliedProductPriceId) + " ";
    text += "|";
    for (const auto& g : dto.promptGroups) {
        text += " " + g.id.toStdString() + "(";
        for (const auto& o : g.options)
            text += o.label.toStdString() + "=" +
                    priceText(o.priceCents, o.appliedPriceType, o.appliedProductPriceId) + " ";
        text += ")";
    }
    return text;
}

} // namespace

TEST(ProductCustomizationQueryTest, PricesAndFiltersPerChannel) {
    struct Case {
        SalesChannel channel;
        std::string expected;
    };
    const std::vector<Case> cases{
        {SalesChannel::pos, "ketchup=75/-/- appelmoes=0/-/- mayo=0/-/- bacon=120/default/price-bacon "
                            "| g-bak(Rare=0/-/- ) g-saus(Extra=0/-/- Bacon=120/default/price-bacon "
                            "A-optie=30/-/- b-optie=0/-/- )"},
        {SalesChannel::webshop, "ketchup=75/-/- appelmoes=0/-/- mayo=0/-/- bacon=250/webshop/- "
                                "| g-saus(Extra=0/-/- Bacon=250/webshop/- A-optie=30/-/- b-optie=0/-/- )"},
        {SalesChannel::kiosk, "ketchup=75/-/- appelmoes=0/-/- mayo=0/-/- bacon=120/default/price-bacon "
                              "nopr=90/kiosk/- "
                              "| g-saus(Extra=100/kiosk/- Bacon=120/default/price-bacon A-optie=30/-/- "
                              "b-optie=0/-/- )"},
    };
    // The channels share one seeded database, so a difference between the cases comes from the
    // channel alone.
    TempAppDatabase db;
    db.run([](AppDatabase& d) { seedCatalogue(d); });
    FixedClock clock(salesCommandTime());
    for (const Case& c : cases) {
        const ProductCustomizationDto dto = db.run([&](AppDatabase& d) {
            return ProductCustomizationQuery(d, clock).getByProduct("burger", c.channel, "default");
        });
        EXPECT_EQ(describe(dto), c.expected) << toString(c.channel).toStdString();
    }
}

TEST(ProductCustomizationQueryTest, RecordsCarryTheGroupLinkAndLinkedProductFields) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) { seedCatalogue(d); });
    FixedClock clock(salesCommandTime());
    const ProductCustomizationDto dto = db.run([&](AppDatabase& d) {
        return ProductCustomizationQuery(d, clock).getByProduct("burger", SalesChannel::pos, "default");
    });
    // Bacon is last on pos because the product without a price, which has a higher sort order, is
    // dropped there. The tax rate and "rg-1" come from the product, the 3 from the link.
    EXPECT_EQ(dto.modifiers.back(),
              (ProductCustomizationModifierDto{"bacon", "Bacon", "tax-21", "rg-1", 120,
                                               QStringLiteral("price-bacon"), QStringLiteral("default"), 3}));
    ASSERT_EQ(dto.promptGroups.size(), 2u);
    // Index 1, since g-bak has link order 1 and g-saus 2. The sort order checked below is that of
    // the link too; the group was seeded without one.
    const ProductCustomizationPromptGroupDto& saus = dto.promptGroups[1];
    EXPECT_EQ(saus.name, "Saus");
    EXPECT_EQ(saus.promptType, "multi_choice");
    EXPECT_EQ(saus.maxChoices, 3);
    EXPECT_EQ(saus.sortOrder, 2);
    ProductCustomizationPromptOptionDto bacon{"o-bacon",
                                              "Bacon",
                                              2,
                                              QStringLiteral("bacon"),
                                              120,
                                              QStringLiteral("price-bacon"),
                                              QStringLiteral("default"),
                                              QStringLiteral("tax-21"),
                                              QStringLiteral("rg-1"),
                                              QStringLiteral("bacon.png"),
                                              qint64(0xFFAA0000)};
    // The image, colour, tax rate and price come from the linked product, while the id and sort
    // order remain the option's own.
    EXPECT_EQ(saus.options.at(1), bacon);
    // "Extra" has no linked product to take a tax rate from, so the field stays empty instead of
    // getting a default.
    EXPECT_FALSE(saus.options.at(0).taxRateId.has_value());
}

// An unknown product id is not an error: the result equals a default-constructed one. Nothing is
// seeded, and the query is built without a clock.
TEST(ProductCustomizationQueryTest, ProductWithoutCustomisationGivesEmptyLists) {
    TempAppDatabase db;
    const ProductCustomizationDto dto = db.run([](AppDatabase& d) {
        return ProductCustomizationQuery(d).getByProduct("unknown", SalesChannel::pos, "default");
    });
    EXPECT_EQ(dto, ProductCustomizationDto{});
}

} // namespace product_customization_query_test
