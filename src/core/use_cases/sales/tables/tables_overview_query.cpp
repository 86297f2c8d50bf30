/*
 * Builds one row per active table through a chain of lookups: the table gives its plan data, its
 * open state gives the status and order ids, and each order id leads to a bill print time, lines
 * and completed payments. Sums and latest times grow over the orders of one table and start afresh
 * for the next. The number of lookups rises with the tables and their open orders.
 */
#include "core/use_cases/sales/tables/tables_overview_query.h"

#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

namespace venquil {

namespace {

// An empty value takes the first candidate; after that only a strictly later one replaces it, so
// the order in which orders and lines are visited does not matter.
void keepLater(std::optional<QDateTime>& kept, const QDateTime& candidate) {
    if (!kept || candidate > *kept)
        kept = candidate;
}

} // namespace

std::vector<TableOverviewDto> TablesOverviewQuery::list(const QString& locationId, const QString& tenantId) {
    TableRepository tables(_database);
    OpenTableStateRepository states(_database);
    OrderFoundationRepository orders(_database);
    OrderLineRepository lines(_database);
    PaymentAttemptRepository attempts(_database);

    std::vector<TableOverviewDto> rows;
    for (const TableFoundationEntry& table : tables.listActive(tenantId, locationId)) {
        TableOverviewDto row;
        row.tableId = table.id;
        row.name = table.name;
        row.capacity = table.capacity;
        row.planX = table.planX;
        row.planY = table.planY;
        row.planWidth = table.planWidth;
        row.planHeight = table.planHeight;
        row.planRotation = table.planRotation;
        row.planShape = table.planShape;
        row.sectionId = table.sectionId;

        // Without a state orderIds stays empty, so the loop over orders is skipped and the row
        // goes out with zero amounts and no times.
        const std::optional<OpenTableStateEntry> state = states.findByTableId(table.id);
        row.status = state ? state->status : QStringLiteral("free");
        if (state) {
            row.orderIds = state->activeOrderIds;
            row.openedAt = state->openedAt;
        }

        std::optional<QDateTime> latestLineChange;
        for (const QString& orderId : row.orderIds) {
            // A missing order still counts: its lines and attempts are looked up by the id.
            if (std::optional<OrderFoundationEntry> order = orders.findById(orderId)) {
                if (order->billPrintedAt)
                    keepLater(row.billPrintedAt, *order->billPrintedAt);
            }
            const std::vector<OrderLineEntry> orderLines = lines.listAllByOrder(orderId);
            // Cents add up over the orders of the table: two bills of 1250 and 800 give 2050.
            row.totalCents += OrderTotalsCalculator::instance().calculate(orderLines).totalCents;
            for (const PaymentAttemptEntry& attempt :
                 attempts.listByOrderIdAndStatus(orderId, QStringLiteral("completed")))
                row.paidCents += attempt.amountCents;
            for (const OrderLineEntry& line : orderLines) {
                // A deleted line does not count as activity here.
                if (!line.deletedAt)
                    keepLater(latestLineChange, line.updatedAt);
            }
        }

        if (state)
            row.lastActivityAt = state->updatedAt;
        // Activity starts at the state's own time and only moves forward: a state of 12:00 with a
        // line changed at 12:05 gives 12:05, with one changed at 11:50 it stays 12:00.
        if (latestLineChange)
            keepLater(row.lastActivityAt, *latestLineChange);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace venquil
