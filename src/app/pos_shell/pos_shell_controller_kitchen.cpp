// Kitchen lines from the register: the new lines of a table order as order tickets, quantity changes and
// removals of lines the kitchen already has as addition and cancellation tickets, and the stamping of
// lines as sent. Nothing here ever fails its caller: a sale is never held up by the kitchen.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/receipts/pos_shell_number_sources.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/order_printer_roles_query.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

namespace venquil {

namespace pos_shell_controller_kitchen_detail {

void kitchenLog(const QString& what, const QString& why) {
    vlog(QStringLiteral("[PosShellController] keuken: ") + what + QStringLiteral(": ") + why);
}

std::optional<QString> kitchenNonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QString> kitchenNumberText(const std::optional<qint64>& number) {
    return number ? std::optional<QString>(QString::number(*number)) : std::nullopt;
}

// The product lines a send takes: not announced yet, no option line, not deleted, a quantity above 0 (a
// return line never goes as a new line). Their option lines go along with them.
QStringList kitchenNewLineIds(const std::vector<OrderLineEntry>& lines) {
    QStringList ids;
    for (const OrderLineEntry& line : lines)
        if (!line.kitchenAnnouncedAt && !line.parentOrderLineId && !line.deletedAt && line.quantity > 0)
            ids.append(line.id);
    return ids;
}

bool kitchenAnySent(const std::vector<OrderLineEntry>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const OrderLineEntry& line) { return line.kitchenAnnouncedAt.has_value(); });
}

// The lines among `lines` that a send of `sentLineIds` stamps: the sent lines and the lines under them,
// in order, passing over those already stamped.
QStringList kitchenLinesToStamp(const std::vector<OrderLineEntry>& lines, const QStringList& sentLineIds) {
    const QSet<QString> sent(sentLineIds.begin(), sentLineIds.end());
    QStringList ids;
    for (const OrderLineEntry& line : lines) {
        if (line.kitchenAnnouncedAt)
            continue;
        if (sent.contains(line.id) || (line.parentOrderLineId && sent.contains(*line.parentOrderLineId)))
            ids.append(line.id);
    }
    return ids;
}

// Stamps the lines as they are stored now, so an edit made while the send was under way is kept; a line
// gone or stamped meanwhile is left alone. The count of lines stamped.
int kitchenStamp(AppDatabase& database, const QStringList& lineIds, const QDateTime& at) {
    OrderLineRepository lines(database);
    int stamped = 0;
    database.connection().transaction([&] {
        for (const QString& id : lineIds) {
            std::optional<OrderLineEntry> line = lines.findById(id);
            if (!line || line->deletedAt || line->kitchenAnnouncedAt)
                continue;
            line->kitchenAnnouncedAt = at;
            line->updatedAt = at;
            line->version += 1;
            lines.update(*line);
            ++stamped;
        }
    });
    return stamped;
}

// "12" for a table with one bill, "12-2" for bill 2 of a table with several; none without a table name.
std::optional<QString> kitchenTableLabel(AppDatabase& database, const OrderFoundationEntry& order) {
    if (!order.tableId || order.tableId->isEmpty())
        return std::nullopt;
    const std::optional<TableFoundationEntry> table = TableRepository(database).findById(*order.tableId);
    if (!table || table->name.trimmed().isEmpty())
        return std::nullopt;
    const qint64 ownBill = order.tableBillNumber.value_or(1);
    std::set<qint64> bills{ownBill};
    if (const auto state = OpenTableStateRepository(database).findByTableId(*order.tableId)) {
        OrderFoundationRepository orders(database);
        for (const QString& orderId : state->activeOrderIds)
            if (const auto other = orders.findById(orderId))
                bills.insert(other->tableBillNumber.value_or(1));
    }
    if (bills.size() > 1)
        return table->name + QStringLiteral("-") + QString::number(ownBill);
    return table->name;
}

// A fresh order number from the main register, else from this device's own counter; none when neither
// gives one.
std::optional<qint64> kitchenDrawOrderNumber(PosShellNumberSources& sources, const QString& locationId) {
    if (const std::optional<qint64> fromHub = sources.hubOrderSequence(locationId))
        return fromHub;
    return sources.lokaalOrderSequence(locationId);
}

void kitchenPublish(PrintEventPublisher& events, const QStringList& documentIds) {
    for (const QString& documentId : documentIds)
        events.emitPrintRequested(documentId);
}

// The cancellation and addition lines of an order's notes, product lines in the order they were rung up.
struct KitchenChangeLines {
    std::vector<OrderLineEntry> annuleringen;
    std::vector<OrderLineEntry> bijboekingen;
};

KitchenChangeLines kitchenChangeLines(const QHash<QString, PosKeukenwijziging>& notes) {
    std::vector<std::pair<QString, const PosKeukenwijziging*>> ordered;
    for (auto it = notes.begin(); it != notes.end(); ++it)
        ordered.emplace_back(it.key(), &it.value());
    const auto createdAt = [](const PosKeukenwijziging& note) {
        return note.lines.empty() ? QDateTime() : note.lines.front().createdAt;
    };
    std::sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) {
        const QDateTime ta = createdAt(*a.second);
        const QDateTime tb = createdAt(*b.second);
        return ta != tb ? ta < tb : a.first < b.first;
    });
    KitchenChangeLines result;
    for (const auto& [lineId, note] : ordered) {
        std::vector<OrderLineEntry> lines;
        if (note->delta < 0)
            lines = OrderTicketPrintDocumentService::annuleringsRegels(note->lines, {{lineId, -note->delta}});
        else if (note->delta > 0)
            lines = OrderTicketPrintDocumentService::regelsMetAantal(note->lines, {{lineId, note->delta}}, 1);
        auto& target = note->delta < 0 ? result.annuleringen : result.bijboekingen;
        target.insert(target.end(), lines.begin(), lines.end());
    }
    return result;
}

// The operator's notice of lines that went to no printer, kitchen screen or buffer.
QString kitchenNotSentNotice(const std::vector<OrderLineEntry>& lines, const QStringList& unsentLineIds) {
    QStringList names;
    for (const OrderLineEntry& line : lines)
        if (unsentLineIds.contains(line.id) && !names.contains(line.name))
            names.append(line.name);
    return QStringLiteral("Keukenbon niet verstuurd: geen printer of keukenscherm voor %1. "
                          "Controleer de printcategorie en de orderbon routing.")
        .arg(names.join(QStringLiteral(", ")));
}

// The operator's notice of lines that went to printers only because this register has no kitchen screen.
QString kitchenPrinterOnlyNotice() {
    return QStringLiteral("Bestelling naar de printer gestuurd, niet naar een keukenscherm: op deze kassa is "
                          "geen keukenscherm ingesteld (Instellingen).");
}

// Whether the kitchen tickets' prints have all ended, and whether one of them failed (in a database job).
std::pair<bool, bool> kitchenPrintsEnded(AppDatabase& database, const QStringList& documentIds) {
    bool ended = true;
    bool failed = false;
    PrintJournalRepository journal(database);
    for (const QString& id : documentIds) {
        const std::optional<PrintJournalEntry> row = journal.findByDocumentId(id);
        if (!row || row->status == PrintJournalStatuses::pending() ||
            row->status == PrintJournalStatuses::printing())
            ended = false;
        else if (row->status == PrintJournalStatuses::failed())
            failed = true;
    }
    return {ended, failed};
}

// What a send of new lines reads of its order.
struct KitchenSendRead {
    std::optional<OrderFoundationEntry> order;
    std::vector<OrderLineEntry> lines;
};

} // namespace pos_shell_controller_kitchen_detail

using namespace pos_shell_controller_kitchen_detail;

QCoro::Task<void> PosShellController::_followKitchenPrints(QStringList documentIdsArgument) {
    const QStringList documentIds = documentIdsArgument;
    if (documentIds.isEmpty())
        co_return;
    // Every print ends within its transport's bound; a minute covers the slowest with its back-up printer.
    for (int round = 0; round < 240; ++round) {
        co_await guard(this, OwnedPause(this, std::chrono::milliseconds(250)));
        auto reading = asOutcome(
            _deps.database.run([documentIds](AppDatabase& d) { return kitchenPrintsEnded(d, documentIds); }));
        const TaskOutcome<std::pair<bool, bool>> read = co_await guard(this, reading);
        if (!read || !read.value().first)
            continue;
        if (read.value().second)
            _setFeedback(QStringLiteral("Keukenbon niet afgedrukt: de printer gaf een fout. De bon staat in "
                                        "Printbeheer voor een nieuwe poging."),
                         true);
        co_return;
    }
}

// ---- change notes ----

PosKitchenQuantityChanges PosShellController::pendingKitchenChanges(const QString& orderId) const {
    PosKitchenQuantityChanges changes;
    const auto notes = _keukenwijzigingen.value(orderId);
    for (auto it = notes.begin(); it != notes.end(); ++it)
        if (it.value().delta != 0)
            changes.insert(it.key(), it.value().delta);
    return changes;
}

void PosShellController::_noteerKeukenwijziging(const QString& orderId,
                                                const std::vector<OrderLineEntry>& linesBefore,
                                                const PosKitchenQuantityChanges& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == 0)
            continue;
        const auto found = std::find_if(linesBefore.begin(), linesBefore.end(),
                                        [&](const OrderLineEntry& line) { return line.id == it.key(); });
        // Option lines go with their product line; a line not sent yet simply goes with the next send.
        if (found == linesBefore.end() || found->parentOrderLineId || !found->kitchenAnnouncedAt)
            continue;
        QHash<QString, PosKeukenwijziging>& notes = _keukenwijzigingen[orderId];
        auto note = notes.find(found->id);
        if (note == notes.end()) {
            PosKeukenwijziging fresh;
            fresh.lines.push_back(*found);
            for (const OrderLineEntry& line : linesBefore)
                if (line.parentOrderLineId == found->id)
                    fresh.lines.push_back(line);
            note = notes.insert(found->id, fresh);
        }
        note->delta += it.value();
    }
}

QCoro::Task<void> PosShellController::_verstuurKeukenwijzigingen(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    // Gone from here on, whatever happens next: notes that failed to go are not retried.
    const QHash<QString, PosKeukenwijziging> notes = _keukenwijzigingen.take(orderId);
    if (notes.isEmpty())
        co_return;
    const KitchenChangeLines changes = kitchenChangeLines(notes);
    if (changes.annuleringen.empty() && changes.bijboekingen.empty())
        co_return;

    auto reading = asOutcome(_deps.database.run(
        [orderId](AppDatabase& d) { return OrderFoundationRepository(d).findById(orderId); }));
    const TaskOutcome<std::optional<OrderFoundationEntry>> read = co_await guard(this, reading);
    if (!read) {
        kitchenLog(QStringLiteral("wijzigingen niet verstuurd"), read.errorMessage());
        co_return;
    }
    if (!read.value())
        co_return;
    const OrderFoundationEntry order = *read.value();

    auto resolving = asOutcome(_resolveOrderTicketPrintPolicy());
    const TaskOutcome<OrderTicketPrintPolicy> policy = co_await guard(this, resolving);
    if (!policy) {
        kitchenLog(QStringLiteral("wijzigingen niet verstuurd"), policy.errorMessage());
        co_return;
    }
    std::optional<QString> tableLabel;
    if (order.tableId && !order.tableId->isEmpty()) {
        auto labelling = _tafelLabelVoorOrder(order);
        tableLabel = co_await guard(this, labelling);
    }

    const std::optional<QString> deviceLabel = _deps.deviceLabel;
    const CommandMetadata annuleringMetadata = _metadata();
    const CommandMetadata bijboekingMetadata = _metadata();
    const std::optional<QString> operatorName =
        kitchenNonEmpty(_readers.actorDisplayName ? _readers.actorDisplayName() : QString());
    const std::optional<QString> orderNumber = kitchenNumberText(order.orderNumber);
    const OrderTicketPrintPolicy ticketPolicy = policy.value();
    KdsForwardingOrderTicketService* service = _deps.orderTicketService.get();
    auto making = asOutcome(_deps.database.run([=](AppDatabase& d) {
        return d.connection().transaction([&] {
            QStringList documents;
            if (!changes.annuleringen.empty())
                documents << service->createAnnuleringTickets(deviceLabel, annuleringMetadata, operatorName,
                                                              order, orderNumber, ticketPolicy,
                                                              changes.annuleringen, std::nullopt, tableLabel);
            if (!changes.bijboekingen.empty())
                documents << service->createBijboekingTickets(deviceLabel, bijboekingMetadata, operatorName,
                                                              order, orderNumber, ticketPolicy,
                                                              changes.bijboekingen, tableLabel);
            return documents;
        });
    }));
    const TaskOutcome<QStringList> made = co_await guard(this, making);
    if (!made) {
        kitchenLog(QStringLiteral("wijzigingen niet verstuurd"), made.errorMessage());
        co_return;
    }
    kitchenPublish(_deps.printEvents, made.value());
}

// ---- new lines ----

QCoro::Task<void> PosShellController::stuurNieuweKeukenregels(QString orderIdArgument,
                                                              std::optional<QString> pagerNumberArgument) {
    const QString orderId = orderIdArgument;
    const std::optional<QString> pagerNumber = pagerNumberArgument;
    auto sendingChanges = _verstuurKeukenwijzigingen(orderId);
    co_await guard(this, sendingChanges);

    auto reading = asOutcome(_deps.database.run([orderId](AppDatabase& d) {
        KitchenSendRead read;
        read.order = OrderFoundationRepository(d).findById(orderId);
        if (read.order && read.order->tableId && !read.order->tableId->isEmpty())
            // Every line: the kitchen must never miss the lines of a long order.
            read.lines = OrderLineRepository(d).listAllByOrder(orderId);
        return read;
    }));
    const TaskOutcome<KitchenSendRead> read = co_await guard(this, reading);
    if (!read) {
        kitchenLog(QStringLiteral("nieuwe regels niet verstuurd"), read.errorMessage());
        co_return;
    }
    if (!read->order || !read->order->tableId || read->order->tableId->isEmpty())
        co_return;
    const std::vector<OrderLineEntry> lines = read->lines;
    const QStringList newLineIds = kitchenNewLineIds(lines);
    if (newLineIds.isEmpty())
        co_return;

    OrderFoundationEntry order = *read->order;
    std::optional<qint64> orderNumber;
    if (kitchenAnySent(lines)) {
        // A later send: a fresh number for these tickets only; the order keeps its own.
        const std::shared_ptr<PosShellNumberSources> sources = _numberSources();
        const QString locationId = order.locationId;
        auto drawing = asOutcome(_deps.database.run(
            [sources, locationId](AppDatabase&) { return kitchenDrawOrderNumber(*sources, locationId); }));
        const TaskOutcome<std::optional<qint64>> drawn = co_await guard(this, drawing);
        if (drawn && drawn.value())
            orderNumber = drawn.value();
        else
            orderNumber = order.orderNumber;
    } else {
        auto ensuring = _ensureOrderNumber(order);
        order = co_await guard(this, ensuring);
        orderNumber = order.orderNumber;
    }

    auto labelling = _tafelLabelVoorOrder(order);
    const std::optional<QString> tableLabel = co_await guard(this, labelling);
    auto resolving = asOutcome(_resolveOrderTicketPrintPolicy());
    const TaskOutcome<OrderTicketPrintPolicy> policy = co_await guard(this, resolving);
    if (!policy) {
        kitchenLog(QStringLiteral("nieuwe regels niet verstuurd"), policy.errorMessage());
        co_return;
    }

    OrderTicketRequest request;
    request.deviceLabel = _deps.deviceLabel;
    request.metadata = _metadata();
    request.operatorDisplayName =
        kitchenNonEmpty(_readers.actorDisplayName ? _readers.actorDisplayName() : QString());
    request.order = order;
    request.orderNumber = kitchenNumberText(orderNumber);
    request.policy = policy.value();
    request.trigger = QStringLiteral("table_reorder");
    request.skipUntargetedLines = true;
    request.tableNumber = tableLabel;
    request.pagerNumber = pagerNumber;
    request.alleenRegelIds = QSet<QString>(newLineIds.begin(), newLineIds.end());
    KdsForwardingOrderTicketService* service = _deps.orderTicketService.get();
    auto making = asOutcome(_deps.database.run([service, request](AppDatabase& d) {
        return d.connection().transaction([&] { return service->handOffOrderTickets(request); });
    }));
    const TaskOutcome<OrderTicketHandOff> made = co_await guard(this, making);
    if (!made) {
        kitchenLog(QStringLiteral("nieuwe regels niet verstuurd"), made.errorMessage());
        _setFeedback(kitchenNotSentNotice(lines, newLineIds), true);
        co_return;
    }
    kitchenPublish(_deps.printEvents, made->documentIds);

    // Only what reached a printer's ticket, a kitchen screen or the relay counts as sent; the rest (a
    // drink no kitchen serves) waits for a later send. A line with a print category that reached nobody
    // tells the operator; a line without one is meant to go nowhere.
    QStringList sentLineIds;
    QStringList missedLineIds;
    for (const QString& id : newLineIds) {
        if (made->lineIds.contains(id))
            sentLineIds.append(id);
        else if (made->destinedLineIds.contains(id))
            missedLineIds.append(id);
    }
    if (!missedLineIds.isEmpty())
        _setFeedback(kitchenNotSentNotice(lines, missedLineIds), true);
    else if (made->withoutKitchenScreen &&
             std::any_of(sentLineIds.cbegin(), sentLineIds.cend(),
                         [&made](const QString& id) { return made->destinedLineIds.contains(id); })) {
        _setFeedback(kitchenPrinterOnlyNotice(), false);
        // The notice says the printer has it: a ticket that then fails to print says so instead.
        [[maybe_unused]] auto following = _followKitchenPrints(made->documentIds);
    }
    if (sentLineIds.isEmpty())
        co_return;
    auto stamping = _stempelKeukenregels(lines, sentLineIds);
    co_await guard(this, stamping);

    auto aligning = asOutcome(_deps.database.run([stock = _deps.voorraadBoeking.get(), orderId](
                                                     AppDatabase&) { stock->stemAf(QStringList{orderId}); }));
    const TaskOutcome<void> aligned = co_await guard(this, aligning);
    if (!aligned)
        kitchenLog(QStringLiteral("voorraad niet afgestemd"), aligned.errorMessage());
}

// ---- stamping ----

QCoro::Task<void> PosShellController::_stempelKeukenregels(std::vector<OrderLineEntry> linesArgument,
                                                           QStringList sentLineIdsArgument) {
    const QStringList ids = kitchenLinesToStamp(linesArgument, sentLineIdsArgument);
    if (ids.isEmpty())
        co_return;
    QStringList orderIds;
    for (const OrderLineEntry& line : linesArgument)
        if (ids.contains(line.id) && !orderIds.contains(line.orderId))
            orderIds.append(line.orderId);
    const QDateTime at = _now().toUTC();
    auto stamping =
        asOutcome(_deps.database.run([ids, at](AppDatabase& d) { return kitchenStamp(d, ids, at); }));
    const TaskOutcome<int> stamped = co_await guard(this, stamping);
    if (!stamped) {
        kitchenLog(QStringLiteral("regels niet als verstuurd gemarkeerd"), stamped.errorMessage());
        co_return;
    }
    if (stamped.value() == 0)
        co_return;
    // The marks travel with the table's snapshot, so a register that takes the table over later never
    // sends these lines again.
    for (const QString& orderId : orderIds) {
        // Nobody waits for the push; it never throws.
        [[maybe_unused]] auto pushing = _pushOrderSnapshot(orderId);
    }
}

QCoro::Task<void> PosShellController::_stempelHeleBonAlsVerstuurd(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    auto reading = asOutcome(_deps.database.run(
        [orderId](AppDatabase& d) { return OrderLineRepository(d).listAllByOrder(orderId); }));
    const TaskOutcome<std::vector<OrderLineEntry>> lines = co_await guard(this, reading);
    if (!lines) {
        kitchenLog(QStringLiteral("bon niet als verstuurd gemarkeerd"), lines.errorMessage());
        co_return;
    }
    QStringList productLineIds;
    for (const OrderLineEntry& line : lines.value())
        if (!line.parentOrderLineId)
            productLineIds.append(line.id);
    auto stamping = _stempelKeukenregels(lines.value(), productLineIds);
    co_await stamping;
}

// ---- order number and table label ----

QCoro::Task<OrderFoundationEntry> PosShellController::_ensureOrderNumber(OrderFoundationEntry orderArgument) {
    const OrderFoundationEntry order = orderArgument;
    if (order.orderNumber)
        co_return order;
    const std::shared_ptr<PosShellNumberSources> sources = _numberSources();
    const QDateTime now = _now().toUTC();
    auto numbering = asOutcome(_deps.database.run([sources, order, now](AppDatabase& d) {
        const std::optional<qint64> number = kitchenDrawOrderNumber(*sources, order.locationId);
        if (!number)
            return order;
        // The number goes on the order as stored now, so nothing changed meanwhile is lost; an order
        // that got its number meanwhile keeps it.
        OrderFoundationRepository orders(d);
        std::optional<OrderFoundationEntry> stored = orders.findById(order.id);
        if (!stored)
            return order;
        if (stored->orderNumber)
            return *stored;
        stored->orderNumber = number;
        stored->version += 1;
        stored->updatedAt = now;
        orders.update(*stored);
        return *stored;
    }));
    const TaskOutcome<OrderFoundationEntry> numbered = co_await guard(this, numbering);
    if (!numbered) {
        kitchenLog(QStringLiteral("geen ordernummer vastgelegd"), numbered.errorMessage());
        co_return order;
    }
    co_return numbered.value();
}

QCoro::Task<std::optional<QString>>
PosShellController::_tafelLabelVoorOrder(OrderFoundationEntry orderArgument) {
    const OrderFoundationEntry order = orderArgument;
    if (!order.tableId || order.tableId->isEmpty())
        co_return std::nullopt;
    auto reading =
        asOutcome(_deps.database.run([order](AppDatabase& d) { return kitchenTableLabel(d, order); }));
    const TaskOutcome<std::optional<QString>> label = co_await guard(this, reading);
    if (!label) {
        kitchenLog(QStringLiteral("geen tafellabel"), label.errorMessage());
        co_return std::nullopt;
    }
    co_return label.value();
}

// ---- printer roles ----

QCoro::Task<QSet<QString>> PosShellController::printerRollenVanHuidigeBon() {
    std::vector<OrderPrinterRoleLine> lines;
    for (const PosOrderLineView& line : _state.lines())
        lines.push_back(OrderPrinterRoleLine{line.productId, line.revenueGroupId});
    if (lines.empty())
        co_return QSet<QString>{};
    auto loading = _loadPrintRoutingSettings();
    const PosPrintRoutingSettingsView view = co_await guard(this, loading);
    const QString mode = view.printerRoutingMode;
    const std::map<QString, QString> groups(view.revenueGroupPrintCategories.toStdMap());
    auto asking = _deps.database.run([mode, lines, groups](AppDatabase& d) {
        return OrderPrinterRolesQuery(d).rollenVoor(mode, lines, groups);
    });
    const QStringList roles = co_await guard(this, asking);
    co_return QSet<QString>(roles.begin(), roles.end());
}

} // namespace venquil
