/*
 * Writes a fixed catalogue whose varying values follow from the product's index, so each run
 * measures the same rows. One job on the database's worker creates each product, then its prices,
 * then its barcode, and the caller is held until that job is done. Prices and barcodes refer to
 * their product through the id that catalogueProductId builds, which callers can use as well to
 * find a product by index.
 */
#include "support/catalogue_fixture.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"

namespace venquil::bench {

const QString kCatalogueTenant = QStringLiteral("tenant");
// Set at program start, so static initialisers in other source files must not rely on it.
const QDateTime kCatalogueSeedTime = QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC);

QString catalogueProductId(int i) {
    return QStringLiteral("prod-%1").arg(i, 5, 10, QLatin1Char('0'));
}

void seedCatalogue(AppDatabase& database) {
    database
        .run([](AppDatabase& d) {
            // Covers 20 000 products with 3 prices and 1 barcode each, 100 000 rows, which would
            // otherwise each be committed separately.
            d.connection().transaction([&] {
                ProductRepository products(d);
                ProductPriceRepository prices(d);
                ProductBarcodeRepository barcodes(d);
                static const char* types[kCataloguePricesPerProduct] = {"default", "member", "custom"};
                for (int i = 0; i < kCatalogueProducts; ++i) {
                    ProductEntry product;
                    product.id = catalogueProductId(i);
                    product.tenantId = kCatalogueTenant;
                    product.name = QStringLiteral("Artikel %1").arg(i);
                    product.sku = QStringLiteral("SKU-%1").arg(i);
                    product.taxRateId = QStringLiteral("tax-21");
                    product.revenueGroupId = QStringLiteral("rg-%1").arg(i % 20);
                    product.productType = QStringLiteral("simple");
                    product.productRole = QStringLiteral("normal");
                    // 20 000 / 200 gives a step of 100, so products 7, 107, 207 up to 19 907 are
                    // shown, spread over the whole catalogue.
                    product.showOnMainGrid = i % (kCatalogueProducts / kCatalogueShownProducts) == 7;
                    product.isActive = true;
                    product.version = 1;
                    product.createdAt = kCatalogueSeedTime;
                    // One second apart, so sorting on the update time gives a single definite
                    // order.
                    product.updatedAt = kCatalogueSeedTime.addSecs(i);
                    products.create(product);
                    for (int k = 0; k < kCataloguePricesPerProduct; ++k) {
                        ProductPriceEntry e;
                        e.id = catalogueProductId(i) + QStringLiteral("-price-%1").arg(k);
                        e.tenantId = kCatalogueTenant;
                        e.productId = catalogueProductId(i);
                        e.priceType = QString::fromLatin1(types[k]);
                        e.priceListId = k == 2
                                            ? std::optional<QString>(QStringLiteral("list-happy-hour-2024"))
                                            : std::nullopt;
                        // Product 950 gets 150, 160 and 170 cents: 950 % 900 is 50, and each
                        // further price adds 10.
                        e.priceCents = 100 + i % 900 + k * 10;
                        e.currencyCode = QStringLiteral("EUR");
                        e.isDefault = k == 0;
                        e.isActive = true;
                        e.version = 1;
                        e.createdAt = kCatalogueSeedTime;
                        e.updatedAt = kCatalogueSeedTime;
                        prices.create(e);
                    }
                    ProductBarcodeEntry barcode;
                    barcode.id = catalogueProductId(i) + QStringLiteral("-ean");
                    barcode.productId = catalogueProductId(i);
                    barcode.tenantId = kCatalogueTenant;
                    // Padding the index to 11 digits behind the prefix gives 13 characters;
                    // product 42 gets 8700000000042.
                    barcode.barcode = QStringLiteral("87%1").arg(i, 11, 10, QLatin1Char('0'));
                    barcode.barcodeType = QStringLiteral("ean13");
                    barcode.isPrimary = true;
                    barcode.createdAt = kCatalogueSeedTime;
                    barcode.updatedAt = kCatalogueSeedTime;
                    barcodes.create(barcode);
                }
            });
        })
        .waitForFinished();
}

} // namespace venquil::bench
