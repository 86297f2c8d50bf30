/*
 * Builds a complete save command from one edit and the product as stored, without touching the
 * database. planProductSave first settles and checks the role and the shelf-label content, then
 * fills a fresh ProductEntry in which an optional part of the edit either replaces the stored
 * value or leaves it standing. Prices, routing and allergens travel beside the product in the same
 * command. Whether the command creates or updates depends on `stored`, not on an id in the input.
 */
#include "core/use_cases/article_management/product_save_plan.h"

#include "core/domain/catalogue/artikel_inhoud.h"
#include "core/domain/validation/product_role_validator.h"

namespace venquil {

namespace {

// Three cases: an untouched field keeps the stored value, a field set to none clears it, a field
// set to a value replaces it. With sku "123" stored, no barcode edit gives "123" and an edit to
// none gives none.
template <typename T>
std::optional<T> resolved(const EditableField<T>& field, const std::optional<T>& stored) {
    return field ? *field : stored;
}

} // namespace

SaveProductCommand planProductSave(const ProductEditInput& input, const std::optional<ProductEntry>& stored,
                                   const ProductSaveContext& context) {
    // A role taken from the stored product is validated too, so an edit that leaves the role alone
    // is still refused when the rules do not accept it.
    const QString role =
        input.productRole ? *input.productRole : (stored ? stored->productRole : QStringLiteral("normal"));
    if (auto issue = ProductRoleValidator::validateProductRole(role))
        throw ArticleEditError(issue->message);
    if (input.shelfLabelContent &&
        !isGeldigeArtikelInhoud(input.shelfLabelContent->contentAmount, input.shelfLabelContent->contentUnit))
        throw ArticleEditError(QStringLiteral("Ongeldige inhoud voor het schaplabel."));

    ProductEntry p;
    p.id = input.id ? *input.id : context.newProductId;
    // An update keeps the stored tenant and location: a shared product stays shared.
    if (stored) {
        p.tenantId = stored->tenantId;
        p.locationId = stored->locationId;
    } else {
        p.tenantId = context.tenantId;
        if (!context.locationId.isEmpty())
            p.locationId = context.locationId;
    }
    p.name = input.name;
    p.revenueGroupId = input.revenueGroupId;
    p.taxRateId = input.taxRateId;
    p.sku = resolved(input.barcode, stored ? stored->sku : std::nullopt);
    p.productType = input.forceProductType ? *input.forceProductType
                                           : (stored ? stored->productType : QStringLiteral("normal"));
    // The entry starts blank, so what the edit cannot carry has to be copied here or an update
    // would reset it.
    if (stored) {
        p.imageUrl = stored->imageUrl;
        p.descriptionShort = stored->descriptionShort;
        p.descriptionLong = stored->descriptionLong;
        p.isAvailableOnline = stored->isAvailableOnline;
        p.giftCardLinkedProductId = stored->giftCardLinkedProductId;
    }
    // The two channel prices are one edit: both are replaced or both are kept.
    if (input.channelPrices) {
        p.onlinePriceCents = input.channelPrices->onlinePriceCents;
        p.kioskPriceCents = input.channelPrices->kioskPriceCents;
    } else if (stored) {
        p.onlinePriceCents = stored->onlinePriceCents;
        p.kioskPriceCents = stored->kioskPriceCents;
    }
    p.accentColorArgb = resolved(input.accentColorArgb, stored ? stored->accentColorArgb : std::nullopt);
    p.productRole = role;
    p.showOnMainGrid = input.showOnMainGrid.value_or(stored ? stored->showOnMainGrid : true);
    p.allowOpenPrice = input.allowOpenPrice.value_or(stored && stored->allowOpenPrice);
    p.noDiscount = input.noDiscount.value_or(stored && stored->noDiscount);
    p.isWeightBased = input.isWeightBased.value_or(stored && stored->isWeightBased);
    if (input.shelfLabelContent) {
        p.shelfLabel = input.shelfLabelContent->shelfLabel;
        p.contentAmount = input.shelfLabelContent->contentAmount;
        p.contentUnit = input.shelfLabelContent->contentUnit;
    } else if (stored) {
        p.shelfLabel = stored->shelfLabel;
        p.contentAmount = stored->contentAmount;
        p.contentUnit = stored->contentUnit;
    }
    p.isActive = input.isActive;
    // An active save leaves the deletion time unset, so saving a soft-deleted product as active
    // brings it back.
    if (!input.isActive)
        p.deletedAt = context.now;
    // The plan passes no record number; the batch executor hands the input's number to the
    // repository after the save.
    p.recordNr = 0;
    p.version = stored ? stored->version + 1 : 1;
    p.source = MasterdataSource::local;
    p.createdAt = stored ? stored->createdAt : context.now;
    p.updatedAt = context.now;

    SaveProductCommand command;
    command.metadata.commandId = context.commandId;
    command.metadata.sourceDeviceId = context.deviceId;
    command.metadata.createdAt = context.now;
    command.product = std::move(p);
    command.isNew = !stored;
    ProductPriceWrites prices;
    prices.defaultPriceCents = input.priceCents;
    // A new product has no member price to keep.
    prices.memberPriceCents = input.memberPriceCents;
    prices.extraPrices = input.extraPrices;
    if (input.barcode && *input.barcode)
        prices.barcode = **input.barcode;
    command.prices = std::move(prices);
    command.printRouting = input.printRouting;
    command.allergenCodes = input.allergenCodes;
    // An update ignores pending links even when the input holds some.
    if (!stored) {
        command.pendingPromptGroupIds = input.pendingPromptGroupIds;
        command.pendingModifierLinks = input.pendingModifierLinks;
    }
    return command;
}

} // namespace venquil
