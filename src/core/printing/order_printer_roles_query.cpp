/*
 * Turns the lines of an order into one list of printer roles, from stored routing per product or
 * per print category. The mode picks the branch; each branch skips lines without a usable id,
 * looks an id up once however many lines share it, and hands the stored keys to addValidRoles.
 * That helper filters and merges, so the list stays free of repeats across lines.
 */
#include "core/printing/order_printer_roles_query.h"

#include "core/database/app_database.h"
#include "core/printing/printer_role_keys.h"
#include "core/repositories/printing/product_print_routing_repository.h"

#include <QSet>

namespace venquil {

namespace {

void addValidRoles(QStringList& roles, const QStringList& keys) {
    for (const QString& key : keys) {
        const QString trimmed = key.trimmed();
        // indexFor returns an optional, so "p1" passes although its position is 0, while "p9" is
        // dropped. Stored keys p2, p1 followed by p1, p3 give p2, p1, p3.
        if (PrinterRoleKeys::indexFor(trimmed) && !roles.contains(trimmed))
            roles.push_back(trimmed);
    }
}

} // namespace

QStringList
OrderPrinterRolesQuery::rollenVoor(const QString& routingMode, const std::vector<OrderPrinterRoleLine>& lines,
                                   const std::map<QString, QString>& revenueGroupPrintCategories) {
    QStringList roles;
    QSet<QString> seen;
    if (routingMode == QLatin1String("per_artikel")) {
        ProductPrintRoutingRepository routing(_database);
        for (const auto& line : lines) {
            if (!line.productId || line.productId->isEmpty() || seen.contains(*line.productId))
                continue;
            // Marked before the lookup, so a product without a routing row is not queried again
            // either.
            seen.insert(*line.productId);
            if (const auto row = routing.findByProductId(*line.productId))
                addValidRoles(roles, row->printerRoleKeys);
        }
    } else if (routingMode == QLatin1String("per_groep")) {
        auto& connection = _database.connection();
        for (const auto& line : lines) {
            if (!line.revenueGroupId || line.revenueGroupId->isEmpty())
                continue;
            // In this branch seen holds category ids, so two revenue groups mapped to one category
            // cost one query.
            const auto mapped = revenueGroupPrintCategories.find(*line.revenueGroupId);
            if (mapped == revenueGroupPrintCategories.end() || mapped->second.isEmpty() ||
                seen.contains(mapped->second))
                continue;
            seen.insert(mapped->second);
            // Print-enabled flag and deletion mark do not matter here: a category routes while it exists.
            addValidRoles(roles, coercePrinterRoleKeys(connection.queryScalar<QString>(
                                     "SELECT printer_role_keys_json FROM print_categories WHERE id = ?",
                                     mapped->second)));
        }
    }
    return roles;
}

} // namespace venquil
