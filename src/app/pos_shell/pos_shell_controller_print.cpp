// Print management from the sales screen: targets, routing, journal and printers in the state, reprints,
// journal entries and the print buffer, test pages, and the order-ticket policy of the routing settings.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/print_routing_view.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/order_ticket_service.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/use_cases/printing/print_management_query.h"
#include "core/use_cases/printing/test_print_command.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

namespace venquil {

// Reads the print targets, journal, Windows printers and routing settings into the shell state,
// and carries out the print actions of the sales screen. The actions follow one path: do the work
// in the database or through a command, reload the print state, then set the message, so the
// operator reads it beside an up-to-date list. A finished print takes a shorter way that renews
// the journal alone. The order-ticket policy is read from the stored settings, not from the state.
QCoro::Task<void> PosShellController::refreshPrintManagement() {
    auto loading = _loadPrintState();
    const PosShellPrintState print = co_await guard(this, loading);
    update({.printTargets = print.targets,
            .printJournalEntries = print.journal,
            .windowsPrinters = print.windowsPrintersKnown(),
            .windowsPrintersAnswered = print.windowsPrintersAnswered,
            .printRoutingSettings = print.routingSettings});
}

// Never throws, so a print-completed event may start it without waiting: a journal that cannot be read
// keeps the one shown, and a controller gone in the meantime is left alone. Read on the list reader: the
// rows it lists were committed before the print ended, and the sale's next steps do not wait behind it.
QCoro::Task<void> PosShellController::_refreshPrintJournalOnly() {
    QPointer<PosShellController> self(this);
    // Without a separate list reader the main database does the reading.
    AppDatabase& lists = _deps.listReader ? *_deps.listReader : _deps.database;
    auto loading = asOutcome(lists.run([](AppDatabase& d) {
        PrintManagementQuery query(d);
        return loadPosPrintJournalViews(query);
    }));
    const TaskOutcome<QList<PosPrintJournalView>> journal = co_await guard(this, loading);
    if (!self)
        co_return;
    if (!journal) {
        vlog(QStringLiteral("[PosShellController] printjournaal niet geladen: ") + journal.errorMessage());
        co_return;
    }
    update({.printJournalEntries = journal.value()});
}

// Reads the routing settings with the configured policy as defaults. The defaults are copied
// first, so the database task does not reach into the controller, and no member is used after the
// wait.
QCoro::Task<PosPrintRoutingSettingsView> PosShellController::_loadPrintRoutingSettings() {
    const OrderTicketPrintPolicy defaults = _deps.defaultOrderTicketPrintPolicy;
    auto loading = _deps.database.run([defaults](AppDatabase& d) {
        PrintManagementQuery query(d);
        return loadPosPrintRoutingSettingsView(d, query, defaults);
    });
    const PosPrintRoutingSettingsView view = co_await loading;
    co_return view;
}

// Reads the settings anew on each call, so a changed setting counts for the next ticket even if
// the state was not refreshed.
QCoro::Task<OrderTicketPrintPolicy> PosShellController::_resolveOrderTicketPrintPolicy() {
    auto loading = _loadPrintRoutingSettings();
    const PosPrintRoutingSettingsView view = co_await guard(this, loading);
    co_return orderTicketPrintPolicyFrom(view);
}

// Prints a stored document again and reports one of three endings: printed, still under way, or
// failed. The caller gets true for the first two; only a failure also carries the label of the
// printer concerned.
QCoro::Task<ReceiptPrintOutcome> PosShellController::retryOrReprintDocument(QString documentIdArgument) {
    const QString documentId = documentIdArgument;
    bool printed = false;
    auto running = _withBusy([this, documentId, &printed]() -> QCoro::Task<void> {
        auto reprinting = reprintStoredDocument(_deps, _metadata(), documentId);
        const std::optional<QString> status = co_await guard(this, reprinting);
        // A missing status equals neither value, so it counts as a failed print.
        printed = status == PrintJournalStatuses::printed();
        // The same document still on its way to the printer: that print goes on and reports its own end.
        const bool underWay = status == PrintJournalStatuses::printing();
        auto refreshing = refreshPrintManagement();
        co_await guard(this, refreshing);
        QString feedback =
            underWay ? reprintUnderWayFeedback() : QStringLiteral("Bon kon niet worden afgedrukt.");
        if (printed) {
            auto describing = _printedFeedbackFor(documentId);
            feedback = co_await guard(this, describing);
        }
        // A receipt held in the queue has the status printed, yet the operator has to notice it,
        // so it becomes a warning instead of ordinary feedback.
        if (feedback == receiptHeldInQueueFeedback())
            _setWarning(feedback);
        else
            _setFeedback(feedback, !printed && !underWay);
        // Joined only now, because the message above needs the two apart: under way is not
        // printed, but it is no error either.
        printed = printed || underWay;
    });
    co_await guard(this, running);
    ReceiptPrintOutcome outcome{printed, std::nullopt};
    // Also true when the work above broke off early, since printed then kept its starting value.
    if (!printed) {
        auto labelling = _failedPrinterLabelForDocumentId(documentId);
        outcome.failedPrinterLabel = co_await guard(this, labelling);
    }
    co_return outcome;
}

// Removes one document from the journal and reloads the print state. If the delete fails, the
// error goes to the caller and the list on screen stays.
QCoro::Task<void> PosShellController::deletePrintJournalEntry(QString documentIdArgument) {
    const QString documentId = documentIdArgument;
    auto deleting = _deps.database.run(
        [documentId](AppDatabase& d) { PrintJournalRepository(d).deleteByDocumentId(documentId); });
    co_await guard(this, deleting);
    auto refreshing = refreshPrintManagement();
    co_await refreshing;
}

// Deletes the journal entries that were not printed; the number removed goes into the notice, also
// when it is zero.
QCoro::Task<void> PosShellController::clearPrintBuffer() {
    auto clearing =
        _deps.database.run([](AppDatabase& d) { return PrintJournalRepository(d).deleteUnprinted(); });
    const int removed = co_await guard(this, clearing);
    auto refreshing = refreshPrintManagement();
    co_await guard(this, refreshing);
    _setFeedback(printBufferClearedNotice(removed), false);
}

// Sends a test page to one target through the command bus. The message says requested, not
// printed, because success of the command is all that is known here.
QCoro::Task<void> PosShellController::runTestPrint(QString targetIdArgument) {
    const QString targetId = targetIdArgument;
    auto running = _withBusy([this, targetId]() -> QCoro::Task<void> {
        PosShellDependencies& deps = _deps;
        auto printing = pos_shell_commands::runCommand(
            deps, TestPrintCommand{_metadata(), targetId, QStringLiteral("Test print OK")},
            [&deps](AppDatabase& d) { return TestPrintCommandExecutor(d, deps.printEvents); });
        co_await guard(this, printing);
        // The journal is reloaded before the message, so it is already up to date when the
        // operator looks for the test page.
        auto refreshing = refreshPrintManagement();
        co_await guard(this, refreshing);
        _setFeedback(QStringLiteral("Test print aangevraagd."), false);
    });
    co_await running;
}

} // namespace venquil
