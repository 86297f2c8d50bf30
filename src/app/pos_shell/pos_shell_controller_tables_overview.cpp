// The tables overview: every table of the location as one view, from this register's own orders, the
// snapshots other registers published to the main register and the main register's table sessions.

#include "app/pos_shell/pos_shell_controller.h"

#include "app/pos_shell/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/repositories/order_repository.h"
#include "core/use_cases/sales/tables_overview_query.h"

#include <algorithm>

namespace venquil {

QCoro::Task<QList<PosTableView>> PosShellController::_loadTables() {
    // Tenant and location are read before the job is queued and captured by value, so the database
    // worker does not touch the controller.
    const QString tenant = _effectiveTenantId();
    const QString location = _effectiveLocationId();
    auto job = _deps.database.run([=](AppDatabase& d) {
        OrderFoundationRepository orders(d);
        QList<PosTableView> views;
        for (const TableOverviewDto& row : TablesOverviewQuery(d).list(location, tenant)) {
            PosTableView view;
            view.id = row.tableId;
            view.name = row.name;
            view.capacity = row.capacity;
            view.status = row.status;
            view.totalCents = row.totalCents;
            view.paidCents = row.paidCents;
            view.orderIds = row.orderIds;
            // A set, because several orders can share a bill number: orders with bills 2, none and
            // 2 give {1, 2}, as an order without a number counts as bill 1. An order id that is
            // not found adds nothing, so `billNumbers` can be shorter than `orderIds` and the two
            // lists do not match by position.
            QSet<qint64> bills;
            for (const QString& orderId : row.orderIds)
                if (const auto order = orders.findById(orderId))
                    bills.insert(order->tableBillNumber.value_or(1));
            view.billNumbers = QList<qint64>(bills.begin(), bills.end());
            // QSet has no fixed order; without the sort the bills could change places between two
            // loads.
            std::sort(view.billNumbers.begin(), view.billNumbers.end());
            // Missing plan values become 0, so a reader of the view cannot tell a table without a
            // place on the plan from one stored at 0.
            view.planX = row.planX.value_or(0);
            view.planY = row.planY.value_or(0);
            view.planWidth = row.planWidth.value_or(0);
            view.planHeight = row.planHeight.value_or(0);
            view.planRotation = row.planRotation;
            view.planShape = row.planShape;
            view.sectionId = row.sectionId;
            view.openedAt = row.openedAt;
            view.lastActivityAt = row.lastActivityAt;
            view.billPrintedAt = row.billPrintedAt;
            views.append(view);
        }
        return views;
    });
    const QList<PosTableView> views = co_await job;
    co_return views;
}

} // namespace venquil
