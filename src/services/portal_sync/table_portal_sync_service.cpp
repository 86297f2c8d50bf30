/*
 * Builds the JSON bodies for floor tables and their plan, and passes them to the shared request
 * object under the "tables" section. Create, update and delete concern one table, while reorder
 * and plan each send a whole list to their own subpath. The body builders are static and depend on
 * their arguments and the class constants alone. The pushes return the request object's task
 * without awaiting it.
 */
#include "services/portal_sync/table_portal_sync_service.h"

#include "core/environment/venquil_environment.h"

#include <nlohmann/json.hpp>

namespace venquil {

TablePortalSyncService::TablePortalSyncService(QString tenantId, QString locationId,
                                               PendingSectionMark markPending)
    : TablePortalSyncService(VenquilEnvironment::tryResolveCustomerApiBaseUrl(), std::move(tenantId),
                             std::move(locationId), std::move(markPending)) {}

TablePortalSyncService::TablePortalSyncService(const std::optional<QString>& baseUrl, QString tenantId,
                                               QString locationId, PendingSectionMark markPending)
    : _requests(baseUrl, std::move(tenantId), std::move(locationId), QStringLiteral("tables"),
                QString::fromLatin1(kTablesPath), std::move(markPending)) {}

// Field names shift here: the entry's name becomes the portal's "number" and its label becomes
// "name". A table named "12" without a label gives number "12" and name null. Missing label or
// capacity is sent as null, so the key stays in the body.
Json TablePortalSyncService::updateBody(const TableFoundationEntry& table) {
    Json body = Json::object();
    body["number"] = table.name;
    body["name"] = jsonOrNull(table.label);
    body["seats"] = jsonOrNull(table.capacity);
    body["sortOrder"] = table.sortOrder;
    body["isActive"] = table.isActive;
    return body;
}

Json TablePortalSyncService::createBody(const TableFoundationEntry& table) {
    Json body = Json::object();
    body["id"] = table.id;
    // A named local, since items() refers to the Json it walks and must not outlive it.
    const Json fields = updateBody(table);
    for (const auto& [key, value] : fields.items())
        body[key] = value;
    // Taken from the table itself, not from the service's location, which is why this method can
    // be static.
    body["locationId"] = table.locationId;
    return body;
}

// The ids go out in list order; the tables' own sortOrder values play no part.
Json TablePortalSyncService::reorderBody(const std::vector<TableFoundationEntry>& tables) {
    QStringList ids;
    for (const TableFoundationEntry& item : tables)
        ids << item.id;
    return PortalDirectRequests::reorderBody(ids);
}

Json TablePortalSyncService::planBody(const std::vector<TableFoundationEntry>& tables) {
    Json placed = Json::array();
    for (const TableFoundationEntry& table : tables) {
        // Both coordinates must be present; a table with just one is left out. The test is for
        // presence, not value, so a table at 0, 0 stays in the plan.
        if (!table.planX || !table.planY)
            continue;
        Json item = Json::object();
        item["id"] = table.id;
        item["x"] = *table.planX;
        item["y"] = *table.planY;
        // Each side falls back on its own: no width and a height of 80 gives 120 by 80.
        item["width"] = table.planWidth.value_or(kDefaultTableSize);
        item["height"] = table.planHeight.value_or(kDefaultTableSize);
        item["rotation"] = table.planRotation;
        item["shape"] = table.planShape;
        placed.push_back(item);
    }
    // The canvas size is fixed and positions are neither scaled nor clamped to it, so an x of 1300
    // is sent as 1300. Without placed tables the body still has the canvas size and an empty
    // "tables" array.
    Json body = Json::object();
    body["canvasWidth"] = kCanvasWidth;
    body["canvasHeight"] = kCanvasHeight;
    body["tables"] = placed;
    return body;
}

QCoro::Task<std::vector<Json>> TablePortalSyncService::fetchFromPortal() {
    return _requests.fetch(QStringLiteral("tables"));
}

QCoro::Task<void> TablePortalSyncService::pushCreate(TableFoundationEntry table) {
    return _requests.create(createBody(table));
}

QCoro::Task<void> TablePortalSyncService::pushUpdate(TableFoundationEntry table) {
    return _requests.update(table.id, updateBody(table));
}

QCoro::Task<void> TablePortalSyncService::pushDelete(QString tableId) {
    return _requests.remove(tableId);
}

QCoro::Task<void> TablePortalSyncService::pushReorder(std::vector<TableFoundationEntry> tables) {
    return _requests.put(QStringLiteral("reorder"), reorderBody(tables));
}

// Pass the full list of tables; planBody filters out the unplaced ones.
QCoro::Task<void> TablePortalSyncService::pushPlan(std::vector<TableFoundationEntry> tables) {
    return _requests.put(QStringLiteral("plan"), planBody(tables));
}

} // namespace venquil
