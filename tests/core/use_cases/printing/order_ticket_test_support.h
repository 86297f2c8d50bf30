/*
 * Builds order lines, categories and routing in memory, writes them through the repositories and
 * reads back the tickets a test produced. The builders share one fixed time, and the lines belong
 * to order-1, the default id of ticketOrder(), which seedLines() stores before the lines. Once the
 * code under test has run, storedTickets() turns document ids into parsed payloads, and
 * lineIdsOf() and keysOf() reduce those to lists that are easy to compare.
 */
#pragma once

// Lines, categories and product routing for the order-ticket tests, and a read of the stored tickets.

#include "core/database/app_database.h"
#include "core/domain/print_entries.h"
#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/product_print_routing_repository.h"
#include "support/sales_fixtures.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace venquil::testing {

// Fixed and in UTC, so results do not depend on the clock or zone of the machine. The 5 seconds
// and 250 milliseconds let a comparison notice a lost fraction.
inline QDateTime ticketTime() {
    return QDateTime(QDate(2026, 3, 14), QTime(11, 30, 5, 250), QTimeZone::utc());
}

inline CommandMetadata ticketMetadata() {
    return CommandMetadata{QStringLiteral("cmd-1"), QStringLiteral("dev-1"), ticketTime(), std::nullopt,
                           false};
}

inline OrderFoundationEntry ticketOrder(const QString& id = QStringLiteral("order-1")) {
    return sampleOrder(id, std::nullopt, std::nullopt);
}

// A product line of product "p-<id>" in revenue group "rg-food", 1 x 350.
inline OrderLineEntry productLine(const QString& id, const QString& name, double quantity = 1.0) {
    OrderLineEntry line;
    line.id = id;
    line.tenantId = kSalesTenant;
    line.locationId = kSalesLocation;
    line.orderId = QStringLiteral("order-1");
    // Routing is stored per product, so line "l1" is routed by seeding product "p-l1".
    line.productId = QStringLiteral("p-") + id;
    line.lineType = QStringLiteral("product");
    line.name = name;
    line.quantity = quantity;
    line.unitPriceCents = 350;
    // The cast drops the fraction: a quantity of 0.35 gives 122 cents, and -1 gives -350.
    line.totalCents = static_cast<qint64>(350 * quantity);
    line.revenueGroupId = QStringLiteral("rg-food");
    line.createdAt = ticketTime();
    line.updatedAt = ticketTime();
    return line;
}

inline OrderLineEntry childLine(const QString& id, const QString& parentId, const QString& name,
                                const QString& lineType = QStringLiteral("option")) {
    // Starts from a product line, so a child also has its own product "p-<id>", quantity 1 and the
    // same revenue group until a test changes them.
    OrderLineEntry line = productLine(id, name);
    line.parentOrderLineId = parentId;
    line.lineType = lineType;
    line.unitPriceCents = 50;
    line.totalCents = 50;
    return line;
}

// Takes the line by value, so it can wrap a builder call and leaves the caller's line alone;
// std::nullopt gives a line without a revenue group.
inline OrderLineEntry withRevenueGroup(OrderLineEntry line, std::optional<QString> revenueGroupId) {
    line.revenueGroupId = std::move(revenueGroupId);
    return line;
}

inline PrintCategoryEntry printCategory(const QString& id, const QString& name, qint64 sortOrder,
                                        bool printEnabled = true,
                                        const QString& withinSort = QStringLiteral("tap_order"),
                                        const QStringList& kdsScreenKeys = {}) {
    PrintCategoryEntry entry;
    entry.id = id;
    entry.tenantId = kSalesTenant;
    entry.name = name;
    entry.sortOrder = sortOrder;
    entry.printEnabled = printEnabled;
    entry.withinCategorySort = withinSort;
    entry.createdAt = ticketTime();
    entry.updatedAt = ticketTime();
    entry.kdsScreenKeys = kdsScreenKeys;
    return entry;
}

inline void seedCategories(AppDatabase& database, const std::vector<PrintCategoryEntry>& categories) {
    // Rows go in as given, so a list that is out of sortOrder can show that the code under test
    // sorts.
    for (const auto& category : categories)
        PrintCategoryRepository(database).upsert(category);
}

inline void seedProductRouting(AppDatabase& database, const QString& productId,
                               const std::optional<QString>& categoryId, const QStringList& roles) {
    ProductPrintRoutingRepository(database).upsert({productId, categoryId, ticketTime(), roles});
}

inline void seedLines(AppDatabase& database, const std::vector<OrderLineEntry>& lines) {
    seedOrder(database, ticketOrder());
    for (const auto& line : lines)
        OrderLineRepository(database).create(line);
}

struct StoredTicket {
    PrintDocumentEntry document;
    PrintJournalEntry journal;
    Json payload;
};

inline std::vector<StoredTicket> storedTickets(AppDatabase& database, const QStringList& ids) {
    std::vector<StoredTicket> tickets;
    for (const QString& id : ids) {
        StoredTicket ticket;
        // value() throws when the document or its journal row is absent, so a ticket that was only
        // half stored ends the test here. Tickets come back in the order of ids.
        ticket.document = PrintDocumentRepository(database).findById(id).value();
        ticket.journal = PrintJournalRepository(database).findByDocumentId(id).value();
        ticket.payload = Json::parse(ticket.document.payloadJson.toStdString());
        tickets.push_back(std::move(ticket));
    }
    return tickets;
}

inline QStringList lineIdsOf(const Json& payload) {
    // Keeps the payload's order, so a test can check sorting. at() throws when a key is absent
    // instead of giving an empty list.
    QStringList ids;
    for (const auto& line : payload.at("lines"))
        ids << line.at("id").get<QString>();
    return ids;
}

// Comparing the whole key list also reveals fields that should not be there.
inline QStringList keysOf(const Json& object) {
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace venquil::testing
