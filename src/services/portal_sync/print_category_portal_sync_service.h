#pragma once

// Tells the cloud portal about each local change of the location's print categories (made by the
// back-office print categories page) and fetches the portal's list. Built like the table service: its own
// requests with the tenant and location headers, 5 seconds, no failure for the caller; a push the portal
// does not accept puts "print_categories" into the portal sync's pending set. Runs on the event loop.

#include "core/domain/print_entries.h"
#include "services/portal_sync/portal_direct_requests.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class PrintCategoryPortalSyncService {
public:
    static constexpr const char* kPrintCategoriesPath = "/customer/v1/print-categories";

    // With the configured customer API address.
    PrintCategoryPortalSyncService(QString tenantId, QString locationId, PendingSectionMark markPending = {});
    PrintCategoryPortalSyncService(const std::optional<QString>& baseUrl, QString tenantId,
                                   QString locationId, PendingSectionMark markPending = {});

    // The objects of the portal's "categories" list; empty on any failure or without a cloud tenant.
    QCoro::Task<std::vector<Json>> fetchFromPortal();
    QCoro::Task<void> pushCreate(PrintCategoryEntry category);
    QCoro::Task<void> pushUpdate(PrintCategoryEntry category);
    QCoro::Task<void> pushDelete(QString categoryId);
    // Sort orders 0, 1, 2, … in list order.
    QCoro::Task<void> pushReorder(std::vector<PrintCategoryEntry> categories);

    // The bodies sent; the location is that of this service (the category's own when it has one).
    Json createBody(const PrintCategoryEntry& category) const;
    static Json updateBody(const PrintCategoryEntry& category);
    static Json reorderBody(const std::vector<PrintCategoryEntry>& categories);

private:
    PortalDirectRequests _requests;
};

} // namespace venquil
