/*
 * Carries out what must wait until a command has committed. Print documents are requested by id
 * through the publisher, and a parked order is read back from the database, turned into a snapshot
 * and handed to one receiver. The parked-order path logs its errors and ends normally, while the
 * print path lets an exception from the publisher through to its caller.
 */
#include "core/use_cases/sales/finalize/post_commit_hooks.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"

#include <exception>
#include <utility>

namespace venquil {

void publishPrintRequests(PrintRequestPublisher& publisher, const QStringList& documentIds) {
    for (const QString& documentId : documentIds)
        publisher.emitPrintRequested(documentId, false);
}

void PendingSalePrintDocuments::publishAndClear(PrintRequestPublisher& publisher) {
    // Both ids are moved out before the first request, so when the publisher throws halfway, the
    // remaining documents are not requested by a later call either.
    const QStringList orderTickets = std::exchange(orderTicketDocumentIds, {});
    const std::optional<QString> orderNumberTicket = std::exchange(orderNumberTicketDocumentId, std::nullopt);
    publishPrintRequests(publisher, orderTickets);
    if (orderNumberTicket)
        publisher.emitPrintRequested(*orderNumberTicket, false);
}

std::optional<Json> parkedOrderSnapshot(AppDatabase& database, const ParkOrderCommand& command) {
    const std::optional<OrderFoundationEntry> order =
        OrderFoundationRepository(database).findById(command.orderId);
    if (!order)
        return std::nullopt;
    return ParkedOrdersQuery(database).parkPushPayload(
        *order, command.metadata.sourceDeviceId, command.isSessionTransfer, command.metadata.actorUserId);
}

void publishParkedOrder(AppDatabase& database, const ParkOrderCommand& command,
                        ParkedOrderHubClient* hubClient, const HandOffParkedOrder& handOffParkedOrder) {
    // The snapshot is built inside the try as well, so a failing database read is also logged
    // instead of reaching the caller.
    try {
        const std::optional<Json> snapshot = parkedOrderSnapshot(database, command);
        if (!snapshot)
            return;
        // The hub client takes precedence when both receivers are given; with neither, the
        // snapshot is dropped without a log line.
        if (hubClient)
            hubClient->pushParkedOrder(*snapshot);
        else if (handOffParkedOrder)
            handOffParkedOrder(command.orderId, *snapshot);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[park] publiceren geparkeerde bon mislukt voor %1: %2")
                 .arg(command.orderId, QString::fromUtf8(error.what())));
    }
}

} // namespace venquil
