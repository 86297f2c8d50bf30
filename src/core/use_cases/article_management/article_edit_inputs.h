#pragma once

// What a dialog of the article management page, or the product import, hands over for one save.

#include "core/domain/catalogue/kanaal_prijs.h"
#include "core/use_cases/article_management/save_product_command.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

struct ChannelPricesInput {
    std::optional<qint64> kioskPriceCents;
    std::optional<qint64> onlinePriceCents;
};

struct ShelfLabelContentInput {
    std::optional<qint64> contentAmount;
    std::optional<QString> contentUnit;
    std::optional<bool> shelfLabel;
};

// One product save. An EditableField keeps the stored value when none, clears it when it holds none and
// sets it otherwise; a plain optional keeps (none) or sets. For a new product "keep" means the default.
struct ProductEditInput {
    std::optional<QString> id;
    QString name;
    qint64 priceCents = 0;
    std::optional<ChannelPricesInput> channelPrices;
    EditableField<qint64> memberPriceCents;
    std::optional<std::vector<std::pair<QString, std::optional<qint64>>>> extraPrices;
    EditableField<QString> barcode; // the sku and the primary barcode
    QString revenueGroupId;
    QString taxRateId;
    bool isActive = true;
    EditableField<qint64> accentColorArgb;
    std::optional<QString> productRole;
    std::optional<QString> forceProductType;
    std::optional<bool> showOnMainGrid;
    std::optional<bool> allowOpenPrice;
    std::optional<bool> noDiscount;
    std::optional<bool> isWeightBased;
    std::optional<ShelfLabelContentInput> shelfLabelContent;
    std::optional<ProductPrintRoutingWrite> printRouting;
    std::optional<QStringList> allergenCodes;
    std::vector<QString> pendingPromptGroupIds;            // new products only
    std::vector<PendingModifierLink> pendingModifierLinks; // new products only
    // The line of the source file the record came from (the import), for its failure text.
    std::optional<int> sourceLine;
    // The record number the source file gives the article (the import): stored when the article has none
    // and no other article holds it, so a later import of the same file finds the article again.
    std::optional<qint64> recordNr;
};

struct GroupEditInput {
    std::optional<QString> id;
    QString name;
    bool isActive = true;
    std::optional<qint64> tabColorArgb;
};

struct TaxEditInput {
    std::optional<QString> id;
    QString name;
    qint64 rateBps = 0;
    bool priceIncludesTax = true;
    bool isActive = true;
};

struct ModifierEditInput {
    std::optional<QString> id;
    QString name;
    qint64 priceCents = 0;
    QString revenueGroupId;
    QString taxRateId;
    std::optional<QString> productRole;
    std::optional<bool> showOnMainGrid;
    bool isActive = true;
};

struct PromptGroupEditInput {
    std::optional<QString> id;
    QString name;
    QString promptType;
    qint64 minChoices = 0;
    qint64 maxChoices = 0;
    bool isRequired = false;
    bool isActive = true;
};

struct PromptOptionEditInput {
    std::optional<QString> id;
    QString fixedPromptGroupId;
    QString name;
    std::optional<QString> priceMode;
    std::optional<qint64> priceCents;
    qint64 sortOrder = 0;
    bool isActive = true;
    std::optional<QString> linkedModifierProductId;
    ChannelPricesInput channelPrices;
};

} // namespace venquil
