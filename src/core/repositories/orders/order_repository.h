#pragma once

#include "core/domain/sales/order_entries.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The order headers of `orders`. Synchronous; call inside a database job (inside a command's transaction
// the statements belong to it). The store writes what it is given: it makes no ids, stamps no times and
// neither raises nor compares versions.
class OrderFoundationRepository {
public:
    explicit OrderFoundationRepository(AppDatabase& database) : _database(database) {}

    // Any tenant, location, status, deleted or not.
    std::optional<OrderFoundationEntry> findById(const QString& id);
    // Plain insert; a taken id throws the constraint error. service_mode stays null.
    void create(const OrderFoundationEntry& entry);
    // Overwrites the row with the entry's id (last writer wins). created_at and service_mode stay as stored;
    // table_bill_number stays when the entry has none; every other nullable column takes the entry's value,
    // null included. An unknown id changes nothing.
    void update(const OrderFoundationEntry& entry);
    // Live rows of the tenant, location and status (exact text), most recently updated first.
    std::vector<OrderFoundationEntry> listByStatus(const QString& tenantId, const QString& locationId,
                                                   const QString& status, qint64 limit);
    // Rows of the tenant and location of every status, deleted ones included, most recently updated first.
    std::vector<OrderFoundationEntry> listLatest(const QString& tenantId, const QString& locationId,
                                                 qint64 limit = 50);

private:
    AppDatabase& _database;
};

} // namespace venquil
