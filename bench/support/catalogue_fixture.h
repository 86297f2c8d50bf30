#pragma once

// A catalogue for the benchmarks: 20 000 active products of tenant "tenant" (shared by every location),
// each with 3 prices (default, member, a price-list one) and a primary barcode, 200 of them on the sales
// screen's grid.

#include <QDateTime>
#include <QString>

namespace venquil {
class AppDatabase;
}

namespace venquil::bench {

inline constexpr int kCatalogueProducts = 20000;
inline constexpr int kCataloguePricesPerProduct = 3;
inline constexpr int kCatalogueShownProducts = 200;
extern const QString kCatalogueTenant;
extern const QDateTime kCatalogueSeedTime;

// "prod-<n>" with five digits.
QString catalogueProductId(int i);

// Writes the catalogue through the stores in one transaction.
void seedCatalogue(AppDatabase& database);

} // namespace venquil::bench
