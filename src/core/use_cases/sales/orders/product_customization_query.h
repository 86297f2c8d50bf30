#pragma once

// The customisation overlay of one product for the sales screen: the condiment products linked to it and its
// prompt groups with their choices, each with the price it adds, resolved the way order lines are priced.
// Bad configuration never fails the query: links, groups and options with an unknown price mode, an
// unusable product or no resolvable price are left out. Only reads; call inside a database job.

#include "core/domain/sales/foundation_enums.h"
#include "core/runtime/clock.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

struct ProductCustomizationModifierDto {
    QString productId;
    QString name;
    QString taxRateId;
    QString revenueGroupId;
    qint64 priceCents = 0;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;
    qint64 sortOrder = 0; // the link's

    bool operator==(const ProductCustomizationModifierDto&) const = default;
};

struct ProductCustomizationPromptOptionDto {
    QString id;
    QString label;
    qint64 sortOrder = 0;
    std::optional<QString> linkedModifierProductId;
    qint64 priceCents = 0;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;
    // From the linked product, when there is one.
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    std::optional<QString> imageUrl;
    std::optional<qint64> accentColorArgb;

    bool operator==(const ProductCustomizationPromptOptionDto&) const = default;
};

struct ProductCustomizationPromptGroupDto {
    QString id;
    QString name;
    QString promptType;
    qint64 minChoices = 0;
    qint64 maxChoices = 0;
    bool isRequired = false;
    qint64 sortOrder = 0; // the product's link to the group
    std::vector<ProductCustomizationPromptOptionDto> options;

    bool operator==(const ProductCustomizationPromptGroupDto&) const = default;
};

struct ProductCustomizationDto {
    std::vector<ProductCustomizationModifierDto> modifiers;
    std::vector<ProductCustomizationPromptGroupDto> promptGroups;

    bool operator==(const ProductCustomizationDto&) const = default;
};

class ProductCustomizationQuery {
public:
    explicit ProductCustomizationQuery(AppDatabase& database, const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // `priceType` is the price key of the active price list, handed to the price resolver. Only the webshop
    // and kiosk channels have channel prices. Store errors propagate.
    ProductCustomizationDto getByProduct(const QString& productId, SalesChannel channel,
                                         const QString& priceType);

private:
    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
