#pragma once

// Tells the cloud portal about each local change of the location's floor tables (made by the back-office
// tables page) and fetches the portal's list of tables. Its own requests with only the tenant and
// location headers and 5 seconds per exchange; no failure reaches the caller, the local change is made
// already. A push the portal does not accept puts "tables" into the portal sync's pending set, so the next
// cycle sends the whole section. Runs on the event loop.

#include "core/domain/sales/order_entries.h"
#include "services/portal_sync/portal_direct_requests.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class TablePortalSyncService {
public:
    static constexpr const char* kTablesPath = "/customer/v1/tables";
    static constexpr int kCanvasWidth = 1200;
    static constexpr int kCanvasHeight = 800;
    static constexpr int kDefaultTableSize = 120;

    // With the configured customer API address.
    TablePortalSyncService(QString tenantId, QString locationId, PendingSectionMark markPending = {});
    TablePortalSyncService(const std::optional<QString>& baseUrl, QString tenantId, QString locationId,
                           PendingSectionMark markPending = {});

    // The objects of the portal's "tables" list; empty on any failure or without a cloud tenant.
    QCoro::Task<std::vector<Json>> fetchFromPortal();
    QCoro::Task<void> pushCreate(TableFoundationEntry table);
    QCoro::Task<void> pushUpdate(TableFoundationEntry table);
    QCoro::Task<void> pushDelete(QString tableId);
    // Sort orders 0, 1, 2, … in list order.
    QCoro::Task<void> pushReorder(std::vector<TableFoundationEntry> tables);
    // The tables that have a position, on a canvas of 1200 by 800.
    QCoro::Task<void> pushPlan(std::vector<TableFoundationEntry> tables);

    // The bodies sent.
    static Json createBody(const TableFoundationEntry& table);
    static Json updateBody(const TableFoundationEntry& table);
    static Json reorderBody(const std::vector<TableFoundationEntry>& tables);
    static Json planBody(const std::vector<TableFoundationEntry>& tables);

private:
    PortalDirectRequests _requests;
};

} // namespace venquil
