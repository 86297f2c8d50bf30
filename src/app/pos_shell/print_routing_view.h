#pragma once

// Print management of the sales session: the routing settings as shown and as the order-ticket policy, the
// notice of an emptied print buffer, the label of the printer that should have printed a document, and the
// reprint of a stored document that reports what the print pipeline did.

#include "app/pos_shell/pos_shell_views.h"
#include "core/commands/command_metadata.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
class PrintManagementQuery;
struct OrderTicketPrintPolicy;
struct PosShellDependencies;

// The routing view (inside a database job): without a stored row the table-booking flag and revenue-group
// targets of `defaults` with every other field at its default; with one, the row with the order targets of
// the printer roles and of the active print categories. Undecodable JSON only empties its map.
PosPrintRoutingSettingsView loadPosPrintRoutingSettingsView(AppDatabase& database,
                                                            PrintManagementQuery& query,
                                                            const OrderTicketPrintPolicy& defaults);

// Every journal row the print management query gives (unfiltered), as the state shows it (inside a job).
QList<PosPrintJournalView> loadPosPrintJournalViews(PrintManagementQuery& query);

// The view field by field; the catch-all target is the "rev-food" target when there is one, and the kitchen
// station that target or "kitchen".
OrderTicketPrintPolicy orderTicketPrintPolicyFrom(const PosPrintRoutingSettingsView& view);

// "Afdrukbuffer was al leeg." for 0, else "Afdrukbuffer geleegd (<n> bon)." or "(<n> bonnen).".
QString printBufferClearedNotice(qint64 removedRows);

// The print targets (inside a job), each named after its printer: the printer's trimmed label, else
// "Printer <position>"; targets that are not generated from a printer keep an empty name.
QList<PosPrintTargetView> loadPosPrintTargetViews(PrintManagementQuery& query);

// "<name> (<host>)", the target id standing in for a missing name.
QString printTargetLabel(const PosPrintTargetView& target);

// `printTargetLabel` of the first target serving `documentType`; none when there is none.
std::optional<QString> failedPrinterLabelAmong(const QList<PosPrintTargetView>& targets,
                                               const QString& documentType);

// `printTargetLabel` of the target `targetId` serving `documentType`; none when it is not among `targets`.
std::optional<QString> printerLabelOfTarget(const QList<PosPrintTargetView>& targets, const QString& targetId,
                                            const QString& documentType);

// The type a stored document prints as and the target it is routed to (inside a job), as the print
// pipeline resolves it; no target when the document names none that is configured or several could serve
// it. None when the document does not exist.
struct PosDocumentRoute {
    QString targetType;
    std::optional<QString> targetId;
};
std::optional<PosDocumentRoute> loadPosDocumentRoute(AppDatabase& database, const QString& documentId);

// Reprints a stored document (not as a journal copy) through the holder's command bus, printing it directly
// through the print pipeline after the commit. Answers the pipeline's status ("printed", "failed",
// "printing"), or none when the print ended with an error. A refused command (unknown document, changed
// payload) throws PosShellStateError with its text.
QCoro::Task<std::optional<QString>> reprintStoredDocument(PosShellDependencies& deps,
                                                          CommandMetadata metadata, QString documentId);

// What the operator is told when a reprint found the same document already on its way to the printer.
QString reprintUnderWayFeedback();
// While a receipt is on its way to the printer: "Bon wordt afgedrukt…".
QString receiptPrintingFeedback();
// A receipt the printer's queue accepted but holds (a paused queue).
QString receiptHeldInQueueFeedback();

} // namespace venquil
