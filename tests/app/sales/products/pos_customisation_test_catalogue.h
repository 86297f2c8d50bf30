/*
 * Writes one new product and the rows that attach prompts and a modifier to two others. It all
 * happens in one call, in the order product, groups, options, links, so an id is stored before a
 * later row names it. The sandwich and the chips are not created here; only their ids are used.
 * The ids are fixed, so a second call on the same database would write the same ids again.
 */
#pragma once

// Options for the example shop's products, written through the real stores, for the tests of the product
// tap and the customisation overlay: the toasted sandwich ("prod-tosti") gets a required bread choice, up to
// two extras (one of them the sauce product "prod-saus-mayo") and a note; chips ("prod-friet") get the same
// sauce as a fixed modifier.

#include "core/database/app_database.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"
#include "support/sales_fixtures.h"

namespace venquil::pos_customisation_test_catalogue {

inline const QString kSandwich = QStringLiteral("prod-tosti");
inline const QString kChips = QStringLiteral("prod-friet");
inline const QString kSauce = QStringLiteral("prod-saus-mayo");
inline const QString kBreadGroup = QStringLiteral("g-brood");
inline const QString kExtrasGroup = QStringLiteral("g-extra");
inline const QString kNoteGroup = QStringLiteral("g-opm");

// The two lambdas each fill one entry with the shared tenant and time and write it through a
// repository made for that one call.
inline void addSandwichOptions(AppDatabase& d) {
    const QDateTime at(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    const QString tenant = venquil::testing::kSalesTenant;
    ProductEntry sauce = venquil::testing::sampleProduct(kSauce, QStringLiteral("Mayonaise"));
    sauce.productRole = QStringLiteral("condiment");
    sauce.taxRateId = QStringLiteral("tax-low");
    sauce.revenueGroupId = QStringLiteral("rev-food");
    sauce.tenantId = tenant;
    venquil::testing::seedProduct(d, sauce);

    const auto group = [&](const QString& id, const QString& name, const QString& type, qint64 max,
                           bool required) {
        ProductPromptGroupEntry entry;
        entry.id = id;
        entry.tenantId = tenant;
        entry.name = name;
        entry.promptType = type;
        // Passed as 2 for the extras; the bread and note groups pass 0.
        entry.maxChoices = max;
        entry.isRequired = required;
        entry.isActive = true;
        entry.version = 1;
        entry.createdAt = at;
        entry.updatedAt = at;
        ProductPromptGroupRepository(d).create(entry);
    };
    group(kBreadGroup, QStringLiteral("Brood"), QStringLiteral("single_choice"), 0, true);
    // Three options follow for this group against a maximum of 2, so picking all of them goes past
    // the limit.
    group(kExtrasGroup, QStringLiteral("Extra's"), QStringLiteral("multi_choice"), 2, false);
    group(kNoteGroup, QStringLiteral("Opmerking"), QStringLiteral("text_note"), 0, false);

    const auto option = [&](const QString& id, const QString& groupId, const QString& name, qint64 sort,
                            std::optional<qint64> cents, std::optional<QString> linked = std::nullopt) {
        ProductPromptOptionEntry entry;
        entry.id = id;
        entry.tenantId = tenant;
        entry.promptGroupId = groupId;
        entry.name = name;
        // The mode follows from the price: 25 gives override_price with 25 cents, while nullopt
        // gives free and leaves the override price empty. A price of 0 would still give
        // override_price, because the optional then holds a value.
        entry.priceMode = cents ? QStringLiteral("override_price") : QStringLiteral("free");
        entry.overridePriceCents = cents;
        entry.sortOrder = sort;
        entry.isActive = true;
        entry.createdAt = at;
        entry.linkedModifierProductId = std::move(linked);
        ProductPromptOptionRepository(d).create(entry);
    };
    option(QStringLiteral("o-wit"), kBreadGroup, QStringLiteral("Wit"), 1, std::nullopt);
    option(QStringLiteral("o-bruin"), kBreadGroup, QStringLiteral("Bruin"), 2, 25);
    option(QStringLiteral("o-kaas"), kExtrasGroup, QStringLiteral("Extra kaas"), 1, 50);
    option(QStringLiteral("o-tomaat"), kExtrasGroup, QStringLiteral("Tomaat"), 2, std::nullopt);
    // The sauce costs 40 cents as an extra here and 60 as the modifier on chips, so the amount
    // shows which of the two routes priced it.
    option(QStringLiteral("o-mayo"), kExtrasGroup, QStringLiteral("Mayonaise"), 3, 40, kSauce);

    ProductPromptLinkRepository links(d);
    // The sort orders 1, 2 and 3 put the bread first, then the extras, then the note.
    links.create({QStringLiteral("l-brood"), tenant, kSandwich, kBreadGroup, 1, at, std::nullopt});
    links.create({QStringLiteral("l-extra"), tenant, kSandwich, kExtrasGroup, 2, at, std::nullopt});
    links.create({QStringLiteral("l-opm"), tenant, kSandwich, kNoteGroup, 3, at, std::nullopt});

    // This link ties the sauce to the chips directly, without a prompt group or option between
    // them.
    ProductModifierLinkEntry fixed;
    fixed.id = QStringLiteral("m-friet-mayo");
    fixed.tenantId = tenant;
    fixed.parentProductId = kChips;
    fixed.modifierProductId = kSauce;
    fixed.sortOrder = 1;
    fixed.priceMode = QStringLiteral("override_price");
    fixed.overridePriceCents = 60;
    fixed.createdAt = at;
    ProductModifierLinkRepository(d).create(fixed);
}

} // namespace venquil::pos_customisation_test_catalogue
