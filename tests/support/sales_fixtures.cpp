/*
 * Builds catalogue and order rows with fixed values, stores them through the repositories, and
 * reads back what commands leave in the database. The sample functions only fill in an entry,
 * which a test may alter before handing it to the matching seed function. Every sample shares one
 * tenant and one creation time, so results don't depend on the clock.
 */
#include "support/sales_fixtures.h"

#include "core/database/schema/audit_tables.h"
#include "core/database/schema/orders_tables.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/orders/order_repository.h"

namespace venquil::testing {

namespace {
QDateTime seededAt() {
    return QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
}
} // namespace

// Later than seededAt(), so a time written by a command can be told from one that came with the
// seeded row.
QDateTime salesCommandTime() {
    return QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);
}

// The rate is in hundredths of a percent: 2100 is 21 %. The name stays the same whatever rate is
// passed.
TaxRateEntry sampleTaxRate(const QString& id, qint64 rateBps, bool priceIncludesTax) {
    TaxRateEntry e;
    e.id = id;
    e.tenantId = kSalesTenant;
    e.name = QStringLiteral("Hoog");
    e.rateBps = rateBps;
    e.priceIncludesTax = priceIncludesTax;
    e.isActive = true;
    e.version = 1;
    e.createdAt = seededAt();
    e.updatedAt = seededAt();
    return e;
}

// The tax rate and revenue group are named by id only and nothing here creates them. A test that
// needs the rate seeds sampleTaxRate("tax-21") itself.
ProductEntry sampleProduct(const QString& id, const QString& name) {
    ProductEntry e;
    e.id = id;
    e.tenantId = kSalesTenant;
    e.locationId = kSalesLocation;
    e.name = name;
    e.taxRateId = QStringLiteral("tax-21");
    e.revenueGroupId = QStringLiteral("rg-1");
    e.productType = QStringLiteral("normal");
    e.productRole = QStringLiteral("normal");
    e.isActive = true;
    e.version = 1;
    e.createdAt = seededAt();
    e.updatedAt = seededAt();
    return e;
}

// The price is in cents, so 250 means EUR 2.50. Whether a product gets one default price, several
// or none is up to the caller.
ProductPriceEntry samplePrice(const QString& id, const QString& productId, const QString& priceType,
                              qint64 priceCents, bool isDefault) {
    ProductPriceEntry e;
    e.id = id;
    e.tenantId = kSalesTenant;
    e.productId = productId;
    e.priceType = priceType;
    e.priceCents = priceCents;
    e.currencyCode = QStringLiteral("EUR");
    e.isDefault = isDefault;
    e.isActive = true;
    e.version = 1;
    e.createdAt = seededAt();
    e.updatedAt = seededAt();
    return e;
}

// Passing std::nullopt leaves the order without an owner or a creator.
OrderFoundationEntry sampleOrder(const QString& id, const std::optional<QString>& ownerUserId,
                                 const std::optional<QString>& createdByUserId) {
    OrderFoundationEntry e;
    e.id = id;
    e.tenantId = kSalesTenant;
    e.locationId = kSalesLocation;
    e.orderType = QStringLiteral("direct_sale");
    e.salesChannel = QStringLiteral("pos");
    e.status = QStringLiteral("open");
    e.ownerUserId = ownerUserId;
    e.createdByUserId = createdByUserId;
    e.version = 1;
    e.createdAt = seededAt();
    e.updatedAt = seededAt();
    return e;
}

void seedTaxRate(AppDatabase& database, const TaxRateEntry& rate) {
    TaxRateRepository(database).create(rate);
}
void seedProduct(AppDatabase& database, const ProductEntry& product) {
    ProductRepository(database).create(product);
}
void seedPrice(AppDatabase& database, const ProductPriceEntry& price) {
    ProductPriceRepository(database).create(price);
}
void seedOrder(AppDatabase& database, const OrderFoundationEntry& order) {
    OrderFoundationRepository(database).create(order);
}

std::vector<StoredAuditEvent> auditEventsOf(AppDatabase& database) {
    std::vector<StoredAuditEvent> out;
    // Sorted by rowid because events of one command can carry the same time, which would leave
    // their order open.
    for (const auto& row : schema::auditEventsTable().select(database.connection(), "ORDER BY rowid"))
        out.push_back({row.type, row.actorId, row.occurredAt, Json::parse(row.payloadJson.toStdString())});
    return out;
}

// The fixed sort orders matter: SQL promises no order without them, so unchanged rows could give a
// different text. Compare two texts taken from the same database, one before and one after the
// command.
QString orderTablesFingerprint(AppDatabase& database) {
    QString text;
    auto& c = database.connection();
    for (const auto& row : schema::ordersFoundationTable().select(c, "ORDER BY id"))
        text += schema::ordersFoundationTable().toText(row) + QLatin1Char('\n');
    for (const auto& row : schema::orderLinesTable().select(c, "ORDER BY id"))
        text += schema::orderLinesTable().toText(row) + QLatin1Char('\n');
    for (const auto& row : schema::auditEventsTable().select(c, "ORDER BY rowid"))
        text += schema::auditEventsTable().toText(row) + QLatin1Char('\n');
    return text;
}

} // namespace venquil::testing
