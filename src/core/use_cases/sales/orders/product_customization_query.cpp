/*
 * Builds the choices offered with a product on one sales channel: its modifiers and its prompt
 * groups with their options, each priced and sorted. The links of the product lead to modifier
 * products and groups, and a group leads to its options; entries that are inactive, deleted, of an
 * unknown price mode or without a price are left out silently instead of failing the query. One
 * Pricing object runs through the whole build, so the channel, price type and moment are the same
 * for each price. Modifiers and options treat channel prices differently: an option's own channel
 * price goes before its mode, while a modifier gets one only through its product.
 */
#include "core/use_cases/sales/orders/product_customization_query.h"

#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/product_prompt_entries.h"
#include "core/domain/enum_names.h"
#include "core/domain/validation/product_role_validator.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/use_cases/sales/orders/product_price_resolver.h"

#include <algorithm>

namespace venquil {

namespace {

// Texts of the price modes that links and options carry. Each is a function-local static, built on
// first use, so it does not depend on the order in which static objects are initialised.
const QString& kProductPrice() {
    static const QString value = QStringLiteral("product_price");
    return value;
}
const QString& kOverridePrice() {
    static const QString value = QStringLiteral("override_price");
    return value;
}
const QString& kFree() {
    static const QString value = QStringLiteral("free");
    return value;
}

// The trimmed mode when it is one of the three, else none.
std::optional<QString> knownPriceMode(const QString& mode) {
    // Outer spaces are forgiven but case is not: " free " is accepted, while "Free" gives none and
    // the link or option is dropped.
    const QString trimmed = mode.trimmed();
    if (trimmed == kProductPrice() || trimmed == kOverridePrice() || trimmed == kFree())
        return trimmed;
    return std::nullopt;
}

// An amount with its origin. priceType holds the channel name or the resolved price-list type, and
// priceId is filled from the price list alone. Free and override prices leave both empty.
struct Price {
    qint64 cents = 0;
    std::optional<QString> priceType;
    std::optional<QString> priceId;
};

// The channel price of the channel when it has one and it is set.
std::optional<Price> channelPrice(SalesChannel channel, const std::optional<qint64>& onlinePriceCents,
                                  const std::optional<qint64>& kioskPriceCents) {
    // Channels other than webshop and kiosk leave the pointer null and so have no channel price. A
    // price of 0 is still a set price: it gives 0 cents and does not fall through to the price
    // list.
    const std::optional<qint64>* price = nullptr;
    if (channel == SalesChannel::webshop)
        price = &onlinePriceCents;
    else if (channel == SalesChannel::kiosk)
        price = &kioskPriceCents;
    if (!price || !price->has_value())
        return std::nullopt;
    // The first star follows the pointer, the second reads the optional; both were tested just
    // above.
    return Price{**price, toString(channel), std::nullopt};
}

// Sort order decides first and text, ignoring case, only breaks ties: (1, "b") comes before (2,
// "a"), and with equal orders "apple" comes before "Bread". Texts that differ only in case count
// as equal, which is why the callers use a stable sort.
bool lessByOrderThenText(qint64 leftOrder, const QString& leftText, qint64 rightOrder,
                         const QString& rightText) {
    if (leftOrder != rightOrder)
        return leftOrder < rightOrder;
    return leftText.toLower() < rightText.toLower();
}

// Holds what pricing needs for one query. The moment is fixed at construction, so a price that
// starts or ends while the query runs cannot apply to one entry and not to another.
class Pricing {
public:
    Pricing(AppDatabase& database, SalesChannel channel, const QString& priceType, const QDateTime& now)
        : _products(database), _prices(database), _channel(channel), _priceType(priceType), _now(now) {}

    // The product when it exists, is active, is not deleted and may act as a modifier.
    std::optional<ProductEntry> usableProduct(const QString& productId) {
        std::optional<ProductEntry> product = _products.findById(productId);
        if (!product || !product->isActive || product->deletedAt ||
            !ProductRoleValidator::canActAsModifierProduct(product->productRole))
            return std::nullopt;
        return product;
    }

    // The product's channel price, else the resolved price of the price list; none without an active price.
    std::optional<Price> productPrice(const ProductEntry& product) {
        // The channel price wins outright; the price list is not consulted when there is one.
        if (auto price = channelPrice(_channel, product.onlinePriceCents, product.kioskPriceCents))
            return price;
        try {
            const ResolvedProductPrice resolved =
                ProductPriceResolver().resolveProductPrice(_priceType, _prices, product.id, _now);
            return Price{resolved.unitPriceCents, resolved.resolvedPriceType, resolved.productPriceId};
        } catch (const ProductPriceStateError&) {
            // A product without a usable price is an expected case here and makes the caller skip
            // the entry. Other exceptions pass through and end the query.
            return std::nullopt;
        }
    }

    SalesChannel channel() const { return _channel; }

private:
    ProductRepository _products;
    ProductPriceRepository _prices;
    SalesChannel _channel;
    QString _priceType;
    QDateTime _now;
};

// Turns the product's modifier links into priced entries. A link is skipped when its mode is
// unknown, its product is not usable or no price can be found, so the result may be shorter than
// the list of links, or empty.
std::vector<ProductCustomizationModifierDto> modifiersOf(AppDatabase& database, Pricing& pricing,
                                                         const QString& productId) {
    std::vector<ProductCustomizationModifierDto> modifiers;
    for (const ProductModifierLinkEntry& link :
         ProductModifierLinkRepository(database).listByParentProduct(productId)) {
        const std::optional<QString> mode = knownPriceMode(link.priceMode);
        if (!mode)
            continue;
        const std::optional<ProductEntry> product = pricing.usableProduct(link.modifierProductId);
        if (!product)
            continue;
        std::optional<Price> price;
        // Price{} is a present price of 0 cents, unlike the empty optional tested below, so free
        // modifiers stay in the list. An override without an amount also counts as 0.
        if (*mode == kFree())
            price = Price{};
        else if (*mode == kOverridePrice())
            price = Price{link.overridePriceCents.value_or(0), std::nullopt, std::nullopt};
        else
            price = pricing.productPrice(*product);
        if (!price)
            continue;
        modifiers.push_back(ProductCustomizationModifierDto{
            product->id, product->name, product->taxRateId, product->revenueGroupId, price->cents,
            price->priceId, price->priceType, link.sortOrder});
    }
    std::stable_sort(modifiers.begin(), modifiers.end(), [](const auto& a, const auto& b) {
        return lessByOrderThenText(a.sortOrder, a.name, b.sortOrder, b.name);
    });
    return modifiers;
}

// Builds one option, or none when it cannot be offered. A linked product supplies the tax rate,
// revenue group, image and colour; an option without a link leaves those at their defaults.
std::optional<ProductCustomizationPromptOptionDto> optionOf(const ProductPromptOptionEntry& option,
                                                            Pricing& pricing) {
    if (!option.isActive || option.deletedAt)
        return std::nullopt;
    // Tested before any price is looked up, so an unknown mode drops the option even when it has a
    // channel price.
    const std::optional<QString> mode = knownPriceMode(option.priceMode);
    if (!mode)
        return std::nullopt;

    ProductCustomizationPromptOptionDto dto;
    dto.id = option.id;
    dto.label = option.name.trimmed();
    dto.sortOrder = option.sortOrder;
    std::optional<ProductEntry> linked;
    // A blank id counts as no link. An id whose product is not usable drops the whole option; it
    // is not offered as an unlinked one.
    if (option.linkedModifierProductId && !option.linkedModifierProductId->trimmed().isEmpty()) {
        linked = pricing.usableProduct(*option.linkedModifierProductId);
        if (!linked)
            return std::nullopt;
        dto.linkedModifierProductId = linked->id;
        dto.taxRateId = linked->taxRateId;
        dto.revenueGroupId = linked->revenueGroupId;
        dto.imageUrl = linked->imageUrl;
        dto.accentColorArgb = linked->accentColorArgb;
        // The option's own label wins; the product name only fills in when that label is blank.
        if (dto.label.isEmpty())
            dto.label = linked->name;
    }

    // The option's channel price goes before its mode. An option in free mode with a kiosk price
    // of 50 costs 50 cents on the kiosk, and 0 on a channel for which it has no price.
    std::optional<Price> price =
        channelPrice(pricing.channel(), option.onlinePriceCents, option.kioskPriceCents);
    if (!price) {
        if (*mode == kFree())
            price = Price{};
        else if (*mode == kOverridePrice())
            price = Price{option.overridePriceCents.value_or(0), std::nullopt, std::nullopt};
        else if (linked)
            price = pricing.productPrice(*linked);
    }
    if (!price)
        return std::nullopt;
    dto.priceCents = price->cents;
    dto.appliedPriceType = price->priceType;
    dto.appliedProductPriceId = price->priceId;
    return dto;
}

std::vector<ProductCustomizationPromptGroupDto> promptGroupsOf(AppDatabase& database, Pricing& pricing,
                                                               const QString& productId) {
    ProductPromptGroupRepository groups(database);
    ProductPromptOptionRepository options(database);
    std::vector<ProductCustomizationPromptGroupDto> result;
    for (const ProductPromptLinkEntry& link :
         ProductPromptLinkRepository(database).listByProduct(productId)) {
        // A link without a channel list applies to every channel; a list that is present must
        // contain the current one.
        if (link.channels && !link.channels->contains(pricing.channel()))
            continue;
        const std::optional<ProductPromptGroupEntry> group = groups.findById(link.promptGroupId);
        if (!group || !group->isActive || group->deletedAt)
            continue;
        // The position comes from the link and not from the group, so the same group can stand at
        // a different place for another product.
        ProductCustomizationPromptGroupDto dto{
            group->id,         group->name,       group->promptType, group->minChoices,
            group->maxChoices, group->isRequired, link.sortOrder,    {}};
        // Options that cannot be offered are left out one by one; the group itself stays, even if
        // its option list ends up empty.
        for (const ProductPromptOptionEntry& option : options.listByPromptGroup(group->id)) {
            if (auto built = optionOf(option, pricing))
                dto.options.push_back(std::move(*built));
        }
        std::stable_sort(dto.options.begin(), dto.options.end(), [](const auto& a, const auto& b) {
            return lessByOrderThenText(a.sortOrder, a.label, b.sortOrder, b.label);
        });
        result.push_back(std::move(dto));
    }
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return lessByOrderThenText(a.sortOrder, a.name, b.sortOrder, b.name);
    });
    return result;
}

} // namespace

ProductCustomizationDto ProductCustomizationQuery::getByProduct(const QString& productId,
                                                                SalesChannel channel,
                                                                const QString& priceType) {
    // The clock is read once, and both calls below share this object and thus its moment. The
    // product itself is not loaded here; a product without links gives two empty lists.
    Pricing pricing(_database, channel, priceType, _clock.nowUtc());
    ProductCustomizationDto dto;
    dto.modifiers = modifiersOf(_database, pricing, productId);
    dto.promptGroups = promptGroupsOf(_database, pricing, productId);
    return dto;
}

} // namespace venquil
