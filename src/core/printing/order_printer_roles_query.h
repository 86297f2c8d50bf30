#pragma once

// Which printer roles ("p1" to "p8") the lines of an order go to, by the location's routing mode: per
// product ("per_artikel", the product's print routing) or per revenue group ("per_groep", the print
// category of the line's revenue group). Synchronous; call inside a database job.

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

struct OrderPrinterRoleLine {
    std::optional<QString> productId;
    std::optional<QString> revenueGroupId;
};

class OrderPrinterRolesQuery {
public:
    explicit OrderPrinterRolesQuery(AppDatabase& database) : _database(database) {}

    // The valid role keys in first-seen order, each once; any other mode gives none. Store errors pass on.
    QStringList rollenVoor(const QString& routingMode, const std::vector<OrderPrinterRoleLine>& lines,
                           const std::map<QString, QString>& revenueGroupPrintCategories);

private:
    AppDatabase& _database;
};

} // namespace venquil
