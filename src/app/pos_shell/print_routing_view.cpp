/*
 * Loads the stored print routing into a view, turns that view into the policy order tickets are
 * routed by, and builds the Dutch notices and printer names the operator reads. Routing data moves
 * in one direction: the stored row and the active print categories fill the view, and the policy
 * is filled from the view alone. The targets of the printer roles have to be known before those of
 * the categories, which are looked up in them. A reprint works in two stages, a database job that
 * commits the command and then a direct print awaited outside that job.
 */
#include "app/pos_shell/print_routing_view.h"

#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/order_ticket_service.h"
#include "core/printing/print_document_types.h"
#include "core/printing/print_targets.h"
#include "core/printing/printer_role_keys.h"
#include "core/printing/printer_routing_mode.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/use_cases/printing/print_management_query.h"
#include "core/use_cases/printing/reprint_document_command.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "services/runtime/task_outcome.h"

#include <algorithm>
#include <memory>

namespace venquil {

namespace print_routing_view_detail {

// Entries with a value other than text are dropped one by one: {"a":"x","b":3} gives only a with
// x.
QMap<QString, QString> routingTextEntriesOf(const Json& object) {
    QMap<QString, QString> entries;
    // Keys exist only on objects; asking an array iterator for its key would throw.
    if (!object.is_object())
        return entries;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().is_string())
            entries.insert(QString::fromStdString(it.key()), it.value().get<QString>());
    return entries;
}

// The order targets of a category's printer roles in role order, without empty targets and repeats.
QStringList categoryOrderTargets(const PrintCategoryEntry& category,
                                 const QMap<QString, QString>& orderTargetIdByRole) {
    // Keys without an index are left out here, which is what allows the sort and the lookup below
    // to dereference indexFor without a check.
    QStringList roles;
    for (const QString& key : category.printerRoleKeys)
        if (PrinterRoleKeys::indexFor(key))
            roles.append(key);
    // The role index decides the order, not the order in which the category stores its keys. Keys
    // with the same index keep their stored order because the sort is stable.
    std::stable_sort(roles.begin(), roles.end(), [](const QString& a, const QString& b) {
        return *PrinterRoleKeys::indexFor(a) < *PrinterRoleKeys::indexFor(b);
    });
    QStringList targets;
    for (const QString& role : roles) {
        // The key is rebuilt from its index, so the lookup uses the form PrinterRoleKeys itself
        // produces and not the text stored with the category.
        const QString target =
            orderTargetIdByRole.value(PrinterRoleKeys::forIndex(*PrinterRoleKeys::indexFor(role)));
        // Roles leading to "A", nothing, "B" and again "A" give the list A, B, so one ticket is
        // not sent twice to a target two roles share.
        if (!target.isEmpty() && !targets.contains(target))
            targets.append(target);
    }
    return targets;
}

} // namespace print_routing_view_detail

PosPrintRoutingSettingsView loadPosPrintRoutingSettingsView(AppDatabase& database,
                                                            PrintManagementQuery& query,
                                                            const OrderTicketPrintPolicy& defaults) {
    using namespace print_routing_view_detail;
    PosPrintRoutingSettingsView view;
    const std::optional<PrintRoutingSettingEntry> row = query.loadRoutingSettings();
    // Leaves before any category is read: without a row there are no role targets a category could
    // be matched with.
    if (!row) {
        view.printOrderTicketsOnTableBooking = defaults.printOrderTicketsOnTableBooking;
        for (const auto& [group, target] : defaults.revenueGroupTargets)
            view.revenueGroupTargets.insert(group, target);
        return view;
    }
    // A configuration that cannot be decoded leaves the role targets empty, which also skips the
    // categories below; the other columns of the row are still taken over.
    if (const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(row->extendedRoutingJson)) {
        QStringList printerIds;
        for (const NetworkPrinterSlotV1& printer : routing->printers)
            printerIds.append(printer.id);
        view.orderTargetIdByRole = PrinterRoleKeys::orderTargetIdByRole(printerIds);
    }
    // Every category target comes out of this map, so with an empty map the category query could
    // add nothing.
    if (!view.orderTargetIdByRole.isEmpty()) {
        for (const PrintCategoryEntry& category : PrintCategoryRepository(database).listActive()) {
            const QStringList targets = categoryOrderTargets(category, view.orderTargetIdByRole);
            // A category without a target gets no entry at all, so in the view and the policy it
            // is recognised by a missing key and not by an empty list.
            if (!targets.isEmpty())
                view.printCategoryOrderTargets.insert(category.id, targets);
        }
    }
    if (row->revenueGroupPrintCategoryJson && !row->revenueGroupPrintCategoryJson->trimmed().isEmpty()) {
        // The last argument switches parse exceptions off: broken text comes back as a discarded
        // value and costs only this map, not the whole load.
        const Json decoded = Json::parse(row->revenueGroupPrintCategoryJson->toStdString(), nullptr, false);
        if (!decoded.is_discarded())
            view.revenueGroupPrintCategories = routingTextEntriesOf(decoded);
    }
    view.printOrderTicketsOnTableBooking = row->printOrderTicketsOnTableBooking;
    view.werkbonToonPrijzen = row->werkbonToonPrijzen;
    view.revenueGroupTargets = routingTextEntriesOf(row->revenueGroupTargetMapping);
    view.printerRoutingMode = printerRoutingModeOrDefault(row->printerRoutingMode);
    view.kpTopMarginLines = row->kpTopMarginLines;
    view.orderTicketArticleStyle = row->orderTicketArticleStyle;
    view.orderTicketHighlightStyle = row->orderTicketHighlightStyle;
    return view;
}

QList<PosPrintJournalView> loadPosPrintJournalViews(PrintManagementQuery& query) {
    QList<PosPrintJournalView> journal;
    // The braces fill PosPrintJournalView by position, so this list and the order of its fields
    // have to change together.
    for (const PrintJournalView& row : query.listJournalWithoutPayloads())
        journal.append(
            {row.documentId, row.documentType, row.referenceId, row.status, row.attempts, row.lastError});
    return journal;
}

// Works on the view alone and reads no database, so it needs no job of its own.
OrderTicketPrintPolicy orderTicketPrintPolicyFrom(const PosPrintRoutingSettingsView& view) {
    OrderTicketPrintPolicy policy;
    policy.printOrderTicketsOnTableBooking = view.printOrderTicketsOnTableBooking;
    policy.werkbonToonPrijzen = view.werkbonToonPrijzen;
    for (auto it = view.revenueGroupTargets.begin(); it != view.revenueGroupTargets.end(); ++it)
        policy.revenueGroupTargets.emplace(it.key(), it.value());
    // The value is a list here, unlike the single target of a revenue group, so one category can
    // carry several targets.
    for (auto it = view.printCategoryOrderTargets.begin(); it != view.printCategoryOrderTargets.end(); ++it)
        policy.printCategoryTargets.emplace(it.key(), it.value());
    for (auto it = view.revenueGroupPrintCategories.begin(); it != view.revenueGroupPrintCategories.end();
         ++it)
        policy.revenueGroupPrintCategories.emplace(it.key(), it.value());
    for (auto it = view.orderTargetIdByRole.begin(); it != view.orderTargetIdByRole.end(); ++it)
        policy.printerRoleTargets.emplace(it.key(), it.value());
    policy.printerRoutingMode = view.printerRoutingMode;
    // With "rev-food" mapped to "bar", both the catch-all target and the default station become
    // "bar". Without that entry no catch-all is assigned here and the station falls back to
    // "kitchen".
    const auto food = view.revenueGroupTargets.constFind(QStringLiteral("rev-food"));
    if (food != view.revenueGroupTargets.constEnd())
        policy.catchAllTargetId = food.value();
    // Has to follow the catch-all assignment, since it reads the result.
    policy.defaultStation = policy.catchAllTargetId.value_or(QStringLiteral("kitchen"));
    policy.kpTopMarginLines = view.kpTopMarginLines;
    policy.orderTicketArticleStyle = view.orderTicketArticleStyle;
    policy.orderTicketHighlightStyle = view.orderTicketHighlightStyle;
    return policy;
}

// A negative count reads as an already empty buffer too. The plural is made by a suffix: 1 gives
// "1 bon", 3 gives "3 bonnen".
QString printBufferClearedNotice(qint64 removedRows) {
    if (removedRows <= 0)
        return QStringLiteral("Afdrukbuffer was al leeg.");
    return QStringLiteral("Afdrukbuffer geleegd (%1 bon%2).")
        .arg(removedRows)
        .arg(removedRows == 1 ? QString() : QStringLiteral("nen"));
}

QList<PosPrintTargetView> loadPosPrintTargetViews(PrintManagementQuery& query) {
    std::optional<NetworkPrinterRoutingConfigV2> routing;
    // Without a row or a decodable configuration the targets are still listed, only without
    // printer names.
    if (const std::optional<PrintRoutingSettingEntry> row = query.loadRoutingSettings())
        routing = NetworkPrinterRoutingConfigV2::decodeAny(row->extendedRoutingJson);
    QList<PosPrintTargetView> views;
    for (const PrintTargetEntry& target : query.listTargets()) {
        // The name starts empty and is filled in below when a printer matches. The spooler name is
        // trimmed here because printTargetLabel tests it for emptiness as it stands.
        PosPrintTargetView view{target.targetId, target.documentType, target.host, QString(),
                                target.windowsPrinterName.value_or(QString()).trimmed()};
        // Holds a value only for target ids generated from a printer; the others skip the search
        // and keep their empty name.
        const std::optional<QString> slot =
            NetworkPrinterMaterializer::parseSlotFromMaterializedTargetId(target.targetId);
        if (slot && routing) {
            // Counts by index because the position serves as the fallback name: the third printer
            // with a blank label becomes "Printer 3".
            for (std::size_t i = 0; i < routing->printers.size(); ++i) {
                const NetworkPrinterSlotV1& printer = routing->printers[i];
                // The slot taken from the target id is compared with the slug of the printer id,
                // not with the raw id, which may be written differently.
                if (NetworkPrinterMaterializer::slug(printer.id) != *slot)
                    continue;
                const QString label = printer.label.trimmed();
                view.name = label.isEmpty() ? QStringLiteral("Printer ") + QString::number(i + 1) : label;
                break;
            }
        }
        views.append(view);
    }
    return views;
}

// A spooler name wins over a host when both are set. Name "Bar" with spooler "BarPrinter" gives
// "Bar (BarPrinter)"; with neither spooler nor host it is just "Bar".
QString printTargetLabel(const PosPrintTargetView& target) {
    const QString name = target.name.isEmpty() ? target.targetId : target.name;
    // Where it prints: the address, or the system printer of a spooler target; nothing when neither is set.
    const QString where = !target.spoolerName.isEmpty() ? target.spoolerName : target.host.trimmed();
    return where.isEmpty() ? name : name + QStringLiteral(" (") + where + QStringLiteral(")");
}

std::optional<QString> failedPrinterLabelAmong(const QList<PosPrintTargetView>& targets,
                                               const QString& documentType) {
    // The order of the list decides which target is named; loadPosPrintTargetViews keeps the order
    // of the query.
    for (const PosPrintTargetView& target : targets)
        if (target.documentType == documentType)
            return printTargetLabel(target);
    return std::nullopt;
}

std::optional<QString> printerLabelOfTarget(const QList<PosPrintTargetView>& targets, const QString& targetId,
                                            const QString& documentType) {
    // The id alone is not enough: an entry with the same id but another document type is passed
    // over.
    for (const PosPrintTargetView& target : targets)
        if (target.targetId == targetId && target.documentType == documentType)
            return printTargetLabel(target);
    return std::nullopt;
}

std::optional<PosDocumentRoute> loadPosDocumentRoute(AppDatabase& database, const QString& documentId) {
    const std::optional<PrintDocumentEntry> document = PrintDocumentRepository(database).findById(documentId);
    if (!document)
        return std::nullopt;
    // The type is set before routing is tried, so the caller still learns it when no target can be
    // resolved.
    PosDocumentRoute route{PrintDocumentTypes::doelTypeVoor(document->type), std::nullopt};
    // Only PrintStateError counts as "no target"; any other exception reaches the caller.
    try {
        route.targetId = RepositoryPrintTargetResolver(database).resolveTarget(*document).targetId;
    } catch (const PrintStateError&) {
        // Not routable (no or several targets): no printer to name.
    }
    return route;
}

QCoro::Task<std::optional<QString>>
reprintStoredDocument(PosShellDependencies& deps, CommandMetadata metadata, QString documentIdArgument) {
    // The dependencies are held by reference, so they have to outlive every suspension of this
    // coroutine.
    PosShellDependencies& holder = deps;
    const ReprintDocumentCommand command{metadata, documentIdArgument, false};
    // Kept beyond the job: its direct print is awaited on the event loop once the job has finished.
    const auto executor = std::make_shared<ReprintDocumentCommandExecutor>(
        holder.database, holder.printEvents, holder.printOrchestrator.get());
    // The command is copied into the job, while the executor is shared with it so that the print
    // it starts can be fetched afterwards.
    auto committing = holder.database.run([&holder, executor, command](AppDatabase&) {
        const CommandResult<QString> result = holder.commandHandler->run(
            command, *executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
        // Thrown inside the job and raised again at the await below, so a refused command never
        // gets as far as the print step.
        if (result.isFailure())
            throw PosShellStateError(posShellCommandErrorText(&result.error()));
        return result.value();
    });
    // Finishes the transaction first; the executor is asked for its print only after this.
    co_await committing;
    const std::optional<QFuture<QString>> print = executor->directPrint();
    if (!print)
        co_return std::nullopt;
    // Wrapping the future turns a failed print into an outcome without a value. The command has
    // been committed by then, so the caller gets no status instead of an exception.
    auto printing = asOutcome(*print);
    const TaskOutcome<QString> printed = co_await printing;
    if (!printed)
        co_return std::nullopt;
    co_return printed.value();
}

QString reprintUnderWayFeedback() {
    return QStringLiteral("Bon wordt al afgedrukt.");
}

QString receiptPrintingFeedback() {
    return QStringLiteral("Bon wordt afgedrukt\u2026");
}

QString receiptHeldInQueueFeedback() {
    return QStringLiteral("Bon staat in de wachtrij van de printer: de printer drukt hem af zodra zijn "
                          "wachtrij weer loopt.");
}

} // namespace venquil
