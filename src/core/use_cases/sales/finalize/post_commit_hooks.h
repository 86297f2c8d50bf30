#pragma once

// What commands publish after their transaction has committed: print requests for the documents they
// stored, and a parked order handed to the main register. Nothing here can undo the command; a failure of a
// publication is the publication's own.

#include "core/json/qt_json.h"
#include "core/use_cases/sales/parked/park_resume_cancel_commands.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

class AppDatabase;
class ParkedOrderHubClient;
class PrintRequestPublisher;

// One print request per document, in the given order, never as a journal copy.
void publishPrintRequests(PrintRequestPublisher& publisher, const QStringList& documentIds);

// The documents a finalization stored for printing after its commit.
struct PendingSalePrintDocuments {
    QStringList orderTicketDocumentIds;
    std::optional<QString> orderNumberTicketDocumentId;

    // Requests the order tickets, then the order-number ticket, and empties the holder first, so a second
    // call publishes nothing.
    void publishAndClear(PrintRequestPublisher& publisher);
};

// The snapshot of a parked order as the other registers of the location receive it: the order's totals,
// units and customer name (the order's, else the customer record's), its times, no lock holder, the
// command's device, the order and its live lines as maps, and for a session transfer "isSessionTransfer"
// and the acting user as "ownerUserId". None when the order no longer exists.
std::optional<Json> parkedOrderSnapshot(AppDatabase& database, const ParkOrderCommand& command);

// Hands the parked order's snapshot over: pushed to the main register with a hub client (a satellite),
// else to the callback (the main register's own hub state). A failing push or callback is logged and
// dropped.
void publishParkedOrder(AppDatabase& database, const ParkOrderCommand& command,
                        ParkedOrderHubClient* hubClient, const HandOffParkedOrder& handOffParkedOrder);

} // namespace venquil
