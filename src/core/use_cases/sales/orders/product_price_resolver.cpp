/*
 * Picks one price row for a product from the rows handed in. Rows outside their validity window
 * are dropped first, and when none remain the call ends in an exception. The rest are matched on
 * price type or price list id, depending on the shape of the key, and pickDefaultFallback takes
 * over when nothing matches. A choice between several candidates goes through sortedRows, so it
 * rests on comparePriceRows and, for equal rows, on the order of the input.
 */
#include "core/use_cases/sales/orders/product_price_resolver.h"

#include "core/repositories/catalogue/product_price_repository.h"

#include <algorithm>

namespace venquil {

namespace {

bool isDefaultLikeType(const QString& type) {
    return type == QLatin1String("default") || type == QLatin1String("fixed");
}

std::vector<ProductPriceEntry> sortedRows(std::vector<ProductPriceEntry> rows) {
    // The stable sort matters for rows that compare equal: the one that came first in the input
    // stays in front and wins.
    std::stable_sort(rows.begin(), rows.end(), [](const ProductPriceEntry& a, const ProductPriceEntry& b) {
        return ProductPriceRules::comparePriceRows(a, b) < 0;
    });
    return rows;
}

ResolvedProductPrice resolvedFrom(const ProductPriceEntry& row, bool fallbackUsed, const QString& key) {
    return ResolvedProductPrice{row.priceCents, row.priceType, row.id, fallbackUsed, key};
}

} // namespace

bool ProductPriceRules::isUuidKey(const QString& key) {
    // A 36-character UUID passes; a short key such as "take-away" has 9 characters and stays a
    // price type despite its hyphen.
    return key.size() > 20 && key.contains(QLatin1Char('-'));
}

bool ProductPriceRules::isPriceActiveOnDate(const ProductPriceEntry& entry, const QDateTime& date) {
    if (entry.validFrom && date < *entry.validFrom)
        return false;
    if (entry.validTo && date > *entry.validTo)
        return false;
    return true;
}

int ProductPriceRules::comparePriceRows(const ProductPriceEntry& a, const ProductPriceEntry& b) {
    if (a.isDefault != b.isDefault)
        return a.isDefault ? -1 : 1;
    return a.priceType.compare(b.priceType);
}

std::optional<ProductPriceEntry>
ProductPriceRules::pickDefaultFallback(const std::vector<ProductPriceEntry>& rows) {
    if (rows.empty())
        return std::nullopt;
    std::vector<ProductPriceEntry> defaults;
    std::vector<ProductPriceEntry> defaultLike;
    for (const auto& row : rows) {
        // A row can land in both lists. A default row of some other type still beats a non-default
        // row of type "default" or "fixed".
        if (row.isDefault)
            defaults.push_back(row);
        if (isDefaultLikeType(row.priceType))
            defaultLike.push_back(row);
    }
    if (!defaults.empty())
        return sortedRows(std::move(defaults)).front();
    if (!defaultLike.empty())
        return sortedRows(std::move(defaultLike)).front();
    return sortedRows(rows).front();
}

ResolvedProductPrice ProductPriceResolver::resolveProductPrice(const QString& priceKey,
                                                               ProductPriceRepository& prices,
                                                               const QString& productId,
                                                               const QDateTime& onDate) const {
    return resolveFromEntries(priceKey, prices.listActive(productId), onDate);
}

ResolvedProductPrice ProductPriceResolver::resolveFromEntries(const QString& priceKey,
                                                              const std::vector<ProductPriceEntry>& entries,
                                                              const QDateTime& onDate) const {
    std::vector<ProductPriceEntry> valid;
    for (const auto& entry : entries) {
        if (ProductPriceRules::isPriceActiveOnDate(entry, onDate))
            valid.push_back(entry);
    }
    if (valid.empty())
        throw ProductPriceStateError(kNoActivePriceError);

    QString key = priceKey.trimmed();
    if (key.isEmpty())
        key = QStringLiteral("default");

    // The keys "default" and "fixed" skip the matching: with a default row at 250 and a
    // non-default "fixed" row at 300, asking for "fixed" gives 250 with fallbackUsed false.
    if (!isDefaultLikeType(key)) {
        const bool byPriceList = ProductPriceRules::isUuidKey(key);
        std::vector<ProductPriceEntry> matching;
        for (const auto& row : valid) {
            if (byPriceList ? row.priceListId == key : row.priceType == key)
                matching.push_back(row);
        }
        if (!matching.empty())
            return resolvedFrom(sortedRows(std::move(matching)).front(), false, key);
        // valid is not empty here, so the fallback has a value to dereference. fallbackUsed tells
        // the caller that the key itself found nothing.
        return resolvedFrom(*ProductPriceRules::pickDefaultFallback(valid), true, key);
    }
    return resolvedFrom(*ProductPriceRules::pickDefaultFallback(valid), false, key);
}

} // namespace venquil
