#pragma once

// Which unit price of a product applies for the sales screen's price key on a date. The key is a price
// type's storage value ("default" when none is chosen) or the id of a price list.

#include "core/domain/catalogue/product_price_entry.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class ProductPriceRepository;

// The resolver's one refusal: no price row of the product is valid on the date.
class ProductPriceStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct ResolvedProductPrice {
    qint64 unitPriceCents = 0;
    QString resolvedPriceType;
    QString productPriceId;
    bool fallbackUsed = false;
    QString requestedPriceType; // the key used for the lookup, trimmed and defaulted

    bool operator==(const ResolvedProductPrice&) const = default;
};

class ProductPriceRules {
public:
    // Price-list ids are UUIDs: longer than 20 characters and containing "-".
    static bool isUuidKey(const QString& key);
    // Both bounds inclusive; a missing bound is open.
    static bool isPriceActiveOnDate(const ProductPriceEntry& entry, const QDateTime& date);
    // Default rows first, then by price type ascending: negative, zero or positive like a comparator.
    static int comparePriceRows(const ProductPriceEntry& a, const ProductPriceEntry& b);
    // The first default row, else the first row of type "default" or "fixed", else the first row.
    static std::optional<ProductPriceEntry> pickDefaultFallback(const std::vector<ProductPriceEntry>& rows);
};

class ProductPriceResolver {
public:
    static constexpr const char* kNoActivePriceError =
        "validation.related_record_not_found: No active product price found.";

    // Reads the product's active rows and resolves among them; repository errors propagate.
    ResolvedProductPrice resolveProductPrice(const QString& priceKey, ProductPriceRepository& prices,
                                             const QString& productId, const QDateTime& onDate) const;

    // Throws ProductPriceStateError when no row is valid on the date.
    ResolvedProductPrice resolveFromEntries(const QString& priceKey,
                                            const std::vector<ProductPriceEntry>& entries,
                                            const QDateTime& onDate) const;
};

} // namespace venquil
