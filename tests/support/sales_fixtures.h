#pragma once

// Catalogue and order rows for tests of the sale and order commands, written through the real stores, and
// a read of what those commands write.

#include "core/database/app_database.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace venquil::testing {

inline const QString kSalesTenant = QStringLiteral("tenant-1");
inline const QString kSalesLocation = QStringLiteral("loc-1");

// The time of metadataFor's commands.
QDateTime salesCommandTime();

// Active 21 % VAT rate, prices including VAT unless told otherwise.
TaxRateEntry sampleTaxRate(const QString& id, qint64 rateBps = 2100, bool priceIncludesTax = true);
// Active "normal" product with tax rate "tax-21" and revenue group "rg-1".
ProductEntry sampleProduct(const QString& id, const QString& name = QStringLiteral("Cola"));
// Active price row of the product.
ProductPriceEntry samplePrice(const QString& id, const QString& productId, const QString& priceType,
                              qint64 priceCents, bool isDefault);
// Open direct sale on the pos channel, version 1, created by and owned by the given users.
OrderFoundationEntry sampleOrder(const QString& id, const std::optional<QString>& ownerUserId,
                                 const std::optional<QString>& createdByUserId);

void seedTaxRate(AppDatabase& database, const TaxRateEntry& rate);
void seedProduct(AppDatabase& database, const ProductEntry& product);
void seedPrice(AppDatabase& database, const ProductPriceEntry& price);
void seedOrder(AppDatabase& database, const OrderFoundationEntry& order);

struct StoredAuditEvent {
    QString type;
    std::optional<QString> actorId;
    QDateTime occurredAt;
    Json payload;
};
// The audit trail in the order written.
std::vector<StoredAuditEvent> auditEventsOf(AppDatabase& database);

// The text of every row of orders, order_lines and audit_events: equal before and after a command means it
// wrote nothing there.
QString orderTablesFingerprint(AppDatabase& database);

} // namespace venquil::testing

#include "core/runtime/id_source.h"
#include "support/command_fixtures.h"

namespace venquil::testing {

// Runs one command through the bus in its own transaction, as the sales session does, with predictable ids.
template <typename Executor, typename Command>
auto runOrderCommand(AppDatabase& database, const Command& command) {
    Bus bus(database);
    SequenceIdSource ids(QStringLiteral("event"));
    Executor executor(database, ids);
    return bus.handler.run(command, executor, {.runInTransaction = true});
}

} // namespace venquil::testing
