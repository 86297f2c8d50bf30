#pragma once

#include "core/domain/sales/customer_entry.h"
#include "core/json/qt_json.h"

#include <QByteArray>
#include <QHash>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The customers of `customers`. Synchronous; call inside a database job. Validates nothing: callers
// pass finished records and compare versions themselves.
class CustomerRepository {
public:
    explicit CustomerRepository(AppDatabase& database) : _database(database) {}

    // Not scoped by tenant; deleted and inactive customers are found too. A row whose source names
    // no MasterdataSource value fails.
    std::optional<CustomerEntry> findById(const QString& id);
    // The stored version of every customer findById gives without failing, by the id's UTF-8 bytes as
    // stored. One read of the whole table.
    QHash<QByteArray, qint64> readableVersions();
    // Active, undeleted customers of the tenant by name (plain text order), at most `limit`; when
    // `locationId` is given only those without a location or of that location. A row that cannot be
    // read is logged and left out.
    std::vector<CustomerEntry> listActive(int limit, const QString& tenantId,
                                          const std::optional<QString>& locationId = std::nullopt);
    // Every customer of the tenant, deleted and inactive ones and those of any location included, by name
    // (plain text order). A row that cannot be read is logged and left out.
    std::vector<CustomerEntry> listAllOfTenant(const QString& tenantId);
    // The highest record number among all rows of the tenant (deleted rows and any location included);
    // 0 when the tenant has none.
    qint64 maxRecordNr(const QString& tenantId);
    // Plain insert of every column; an existing id fails with the constraint error.
    void create(const CustomerEntry& customer);
    // Every column but id, tenant_id and created_at, as the record holds them; an unknown id changes nothing.
    void update(const CustomerEntry& customer);
    // is_active 0 plus version, source, updated_at and deleted_at from the record; nothing else.
    void softDelete(const CustomerEntry& customer);
    // Inserts or wholly overwrites the customer of one master-data snapshot; absent keys take their
    // fallbacks. A type or date format error writes nothing.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
