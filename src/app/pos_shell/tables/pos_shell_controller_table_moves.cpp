// Moving parts of a table order elsewhere: split lines off to another table, a direct sale or a new bill,
// move the bill to another table, and hand a table over to another register.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "app/pos_shell/receipts/pos_shell_number_sources.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/network_operator_messages.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"
#include "core/use_cases/sales/tables/open_table_commands.h"
#include "core/use_cases/sales/tables/split_order_lines_command.h"
#include "core/use_cases/sales/tables/table_command_support.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace venquil {

namespace pos_shell_controller_table_moves_detail {

// These texts are UTF-8 bytes, one of them with a long dash, so they go through QString::fromUtf8
// wherever they are shown.
constexpr const char* kDeelVerhuisd = "Deel verhuisd naar de andere tafel.";
constexpr const char* kDeelAfgesplitst = "Deel afgesplitst — nu afrekenen.";
constexpr const char* kGeenTafelorder = "Geen actieve tafelorder om te verhuizen.";
constexpr const char* kZelfdeTafel = "Doeltafel is dezelfde als de huidige tafel.";

// How long a received hand-over may wait for its operator.
constexpr qint64 kOverdrachtWachtMs = 120'000;

// The selections per source order, in the order in which the sources first appear.
using KeuzesPerBron = std::vector<std::pair<QString, std::vector<SplitLineSelection>>>;

// Groups the selections by the order of their line; a line that is not found counts for the fallback.
KeuzesPerBron keuzesPerBron(AppDatabase& database, const QList<SplitLineSelection>& selections,
                            const QString& fallbackOrderId) {
    OrderLineRepository lines(database);
    KeuzesPerBron groups;
    // Lines of orders A, B and A give the groups A with the first and third line and B with the
    // second. A plain search through the vector keeps this order of first appearance, which is
    // also the order in which _splitsNaar runs its commands.
    for (const SplitLineSelection& selection : selections) {
        const std::optional<OrderLineEntry> line = lines.findById(selection.orderLineId);
        const QString source = line ? line->orderId : fallbackOrderId;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&source](const auto& entry) { return entry.first == source; });
        // Inserting may move the vector's storage, so the iterator is replaced by the one that
        // insert returns before it is used.
        if (group == groups.end())
            group = groups.insert(groups.end(), {source, {}});
        group->second.push_back(selection);
    }
    return groups;
}

// A table's open-table state as the moves read it: its active orders, none without a state.
QStringList activeOrdersOfTable(AppDatabase& database, const QString& tableId) {
    const std::optional<OpenTableStateEntry> state =
        OpenTableStateRepository(database).findByTableId(tableId);
    // A table without a state and a table with an empty list look the same to the callers: both
    // count as free.
    return state ? state->activeOrderIds : QStringList();
}

// Whether the table is stored here for the tenant and location.
bool isTableOf(AppDatabase& database, const QString& tableId, const QString& tenantId,
               const QString& locationId) {
    // An unknown table gives false, just like one of another tenant or location.
    const std::optional<TableFoundationEntry> table = TableRepository(database).findById(tableId);
    return table && table->tenantId == tenantId && table->locationId == locationId;
}

// The feedback of a split onto a new bill: the table's name (empty when not found) and the new order's bill
// number (1 when it has none, empty when the order cannot be read).
QString nieuweRekeningTekst(AppDatabase& database, const QString& tableId, const QString& orderId) {
    // For a table named "Terras 3" and an order on bill 2 the text reads "Deel naar nieuwe
    // rekening Terras 3-2 gezet."
    const std::optional<TableFoundationEntry> table = TableRepository(database).findById(tableId);
    const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(database).findById(orderId);
    return QStringLiteral("Deel naar nieuwe rekening ") + (table ? table->name : QString()) +
           QLatin1Char('-') + (order ? QString::number(tableBillNumberOf(*order)) : QString()) +
           QStringLiteral(" gezet.");
}

// The bill number an order received at its table; none when it cannot be read.
std::optional<qint64> billNumberOf(AppDatabase& database, const QString& orderId) {
    const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(database).findById(orderId);
    // Keeps "cannot be read" apart from a real number, so that the transfer loop does not take a
    // default for the bill the order landed on.
    return order ? std::optional<qint64>(tableBillNumberOf(*order)) : std::nullopt;
}

// Gives up the main register's claim on the table; a failure is logged only.
void releaseTableQuietly(const std::shared_ptr<HubResourceLockGate>& gate, const QString& tableId) {
    // A null gate means there is no claim to give up, so callers can pass on whatever the reader
    // gave them.
    if (gate)
        releaseTableClaimQuietly(*gate, tableId);
}

// Keeps the first appearance of each id and leaves out empty ones: [A, B, A, ""] becomes [A, B].
// The callers join overlapping lists, and this keeps an order from being pushed or released twice.
QStringList withoutDuplicates(const QStringList& ids) {
    QStringList unique;
    for (const QString& id : ids)
        if (!id.isEmpty() && !unique.contains(id))
            unique.append(id);
    return unique;
}

} // namespace pos_shell_controller_table_moves_detail

// ---- splitting lines off ----

QCoro::Task<PosShellController::SplitsUitkomst>
PosShellController::_splitsNaar(QString activeOrderIdArgument, QString targetOrderIdArgument,
                                QList<SplitLineSelection> selectionsArgument, QString modeArgument) {
    using namespace pos_shell_controller_table_moves_detail;
    const QString activeOrderId = activeOrderIdArgument;
    const QString targetOrderId = targetOrderIdArgument;
    const QList<SplitLineSelection> selections = selectionsArgument;
    const QString mode = modeArgument;
    // Read before the first wait, so all commands of one split name the table that was on the
    // screen at the start.
    const std::optional<QString> tableId = _state.activeTableId();

    // A bill on the screen can consist of several orders, while a split command takes lines from
    // one source order. The selection is therefore divided per source first.
    auto grouping = _deps.database.run(
        [selections, activeOrderId](AppDatabase& d) { return keuzesPerBron(d, selections, activeOrderId); });
    const KeuzesPerBron groups = co_await guard(this, grouping);

    SplitsUitkomst uitkomst;
    PosShellDependencies& deps = _deps;
    // Runs one command per source, one after the other, and stops at the first failure without
    // undoing the earlier ones. With sources A, B and C and a failure at B, the result lists A as
    // moved and holds the error, and C is not tried.
    for (const auto& group : groups) {
        const QString sourceOrderId = group.first;
        SplitOrderLinesCommand command{_metadata(),  sourceOrderId, targetOrderId,
                                       group.second, mode,          tableId};
        auto splitting =
            asOutcome(pos_shell_commands::runCommand(_deps, std::move(command), [&deps](AppDatabase& d) {
                return SplitOrderLinesCommandExecutor(d, *deps.fiscalJournal, *deps.voorraadBoeking);
            }));
        const TaskOutcome<QString> split = co_await guard(this, splitting);
        if (!split) {
            uitkomst.fout = split.errorMessage();
            break;
        }
        // Added only after the command succeeded, so an empty list tells the callers that nothing
        // has moved.
        uitkomst.verplaatsteBronnen.append(sourceOrderId);
    }
    co_return uitkomst;
}

// Finds or makes the order that receives the lines. A free table is opened, an occupied one gets
// an extra order when a new bill is asked for, and otherwise the lines join an existing bill. On a
// free table the request for a new bill makes no difference.
QCoro::Task<QString> PosShellController::_splitsDoelOrder(QString tableIdArgument,
                                                          std::optional<qint64> bijArgument, bool nieuw) {
    using namespace pos_shell_controller_table_moves_detail;
    const QString tableId = tableIdArgument;
    const std::optional<qint64> bij = bijArgument;
    auto reading = _deps.database.run([tableId](AppDatabase& d) { return activeOrdersOfTable(d, tableId); });
    const QStringList activeOrders = co_await guard(this, reading);
    const std::optional<QString> actor = _actorUserId();
    const QString actorName = _readers.actorDisplayName ? _readers.actorDisplayName() : QString();

    if (!activeOrders.isEmpty() && nieuw) {
        // A further bill, without booking tickets: the lines were booked where they came from.
        AddOrderToTableCommand command{
            _metadata(), tableId, _deps.deviceId, actor.value_or(QString()), QString(), actorName, true};
        auto adding = pos_shell_commands::runCommand(
            _deps, std::move(command), [](AppDatabase& d) { return AddOrderToTableCommandExecutor(d); });
        const QString orderId = co_await adding;
        co_return orderId;
    }
    if (activeOrders.isEmpty()) {
        const std::shared_ptr<HubResourceLockGate> gate =
            _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
        const TableOrderOperationContext context =
            _readers.tableOperationContext ? _readers.tableOperationContext() : TableOrderOperationContext{};
        // An absent or empty device label is replaced by one derived from the device id, so the
        // open command always gets the result of one of the two.
        const QString deviceLabel = _deps.deviceLabel && !_deps.deviceLabel->isEmpty()
                                        ? *_deps.deviceLabel
                                        : NetworkOperatorMessages::deviceLabelForId(_deps.deviceId);
        const std::shared_ptr<PosShellNumberSources> sources = _numberSources();
        OpenTableCommand command{_metadata(), tableId,     _deps.deviceId, actor.value_or(QString()),
                                 context,     deviceLabel, actorName};
        PosShellDependencies& deps = _deps;
        auto opening =
            pos_shell_commands::runCommand(_deps, std::move(command), [&deps, gate, sources](AppDatabase& d) {
                return OpenTableCommandExecutor(d, *deps.fiscalJournal, gate.get(),
                                                TableOrderNumberSources{sources.get(), sources.get()});
            });
        const QString orderId = co_await opening;
        co_return orderId;
    }
    auto choosing = _kiesRekening(activeOrders, bij);
    const PosRekeningKeuze choice = co_await guard(this, choosing);
    // The table has orders here, since the free table was handled above, so first() is valid on
    // the active list. When the chosen bill has several orders, its first one receives the lines.
    co_return choice.orderIds.isEmpty() ? activeOrders.first() : choice.orderIds.first();
}

// Claims the target if needed, finds the receiving order, splits, and releases the claim before it
// reports any error. Errors on the way are therefore held as outcomes and thrown only after the
// cleanup and the refresh.
QCoro::Task<void> PosShellController::splitsEnVerhuizen(QList<SplitLineSelection> selectionsArgument,
                                                        QString tableIdArgument,
                                                        std::optional<qint64> bijArgument, bool nieuw) {
    using namespace pos_shell_controller_table_moves_detail;
    const QList<SplitLineSelection> selections = selectionsArgument;
    const std::optional<qint64> bij = bijArgument;
    const QString targetTableId = tableIdArgument;
    // Without an active order or a selection there is nothing to split, and the call ends without
    // feedback.
    if (!_state.activeOrderId() || selections.isEmpty())
        co_return;
    const QString activeOrderId = *_state.activeOrderId();
    const QString activeTableId = _state.activeTableId().value_or(QString());

    auto running = _withBusy([this, selections, targetTableId, bij, nieuw, activeOrderId,
                              activeTableId]() -> QCoro::Task<void> {
        const std::shared_ptr<HubResourceLockGate> gate =
            _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
        const TableOrderOperationContext context =
            _readers.tableOperationContext ? _readers.tableOperationContext() : TableOrderOperationContext{};
        const std::optional<QString> actor = _actorUserId();
        // Another table is claimed at the main register while lines go onto it (the active one is held
        // already); refused, nothing changes.
        const bool claimTarget = claimsAtMainRegister(gate.get(), context) && targetTableId != activeTableId;
        if (claimTarget) {
            // The gate returns an issue when it refuses and nothing when the claim is granted. The
            // job does not use the local database itself.
            auto claiming = _deps.database.run([gate, actor, targetTableId](AppDatabase&) {
                return gate->acquireTable(actor, targetTableId);
            });
            const std::optional<ValidationIssue> refused = co_await guard(this, claiming);
            if (refused) {
                _setFeedback(refused->message, true);
                co_return;
            }
        }

        // A failure is kept as an outcome here, because throwing at once would skip the release of
        // the target's claim below.
        auto finding = asOutcome(_splitsDoelOrder(targetTableId, bij, nieuw));
        const TaskOutcome<QString> target = co_await guard(this, finding);
        // Stays empty when no target order was found; the split is then not attempted, and the
        // rethrow below reports the cause.
        SplitsUitkomst uitkomst;
        if (target) {
            auto splitting = asOutcome(
                _splitsNaar(activeOrderId, target.value(), selections, QStringLiteral("verhuizen")));
            const TaskOutcome<SplitsUitkomst> split = co_await guard(this, splitting);
            if (split)
                uitkomst = split.value();
            else
                uitkomst.fout = split.errorMessage();
        }
        // The table is not taken up here: its claim goes again (the snapshots show it to the others).
        if (claimTarget) {
            auto releasing = _deps.database.run(
                [gate, targetTableId](AppDatabase&) { releaseTableQuietly(gate, targetTableId); });
            co_await guard(this, releasing);
        }
        // Must come after the release and before the loop below, which reads target.value() and
        // needs it to exist.
        target.rethrow();

        // The target order is pushed even if no line reached it, since it may have just been
        // created for this split.
        for (const QString& orderId :
             withoutDuplicates(uitkomst.verplaatsteBronnen + QStringList{target.value()})) {
            // Nobody waits for the push; it never throws.
            [[maybe_unused]] auto pushing = _pushOrderSnapshot(orderId);
        }
        // Runs after a partly failed split too: some sources may already have lost lines, and the
        // screen must show that before the error is thrown.
        auto refreshing = _refreshLinesAfterLineMutation(activeOrderId);
        co_await guard(this, refreshing);
        auto invalidating = ingestExternalSurfaceInvalidation({InvalidationTopic::tables});
        co_await guard(this, invalidating);
        // Last on purpose: the pushes, the reload of the lines and the table refresh have been
        // dealt with by now, and the success text below is skipped.
        if (uitkomst.fout)
            throw std::runtime_error(uitkomst.fout->toStdString());
        _setFeedback(QString::fromUtf8(kDeelVerhuisd), false);
    });
    co_await running;
}

// Moves the selected lines to a fresh order and then makes that order a direct sale on the screen,
// so it can be paid at once. The rest of the bill stays stored on its table, which this register
// lets go.
QCoro::Task<void> PosShellController::splitsEnAfrekenen(QList<SplitLineSelection> selectionsArgument) {
    using namespace pos_shell_controller_table_moves_detail;
    const QList<SplitLineSelection> selections = selectionsArgument;
    if (!_state.activeOrderId() || selections.isEmpty())
        co_return;
    const QString activeOrderId = *_state.activeOrderId();

    const std::optional<QString> activeTableId = _state.activeTableId();
    auto running = _withBusy([this, selections, activeOrderId, activeTableId]() -> QCoro::Task<void> {
        auto reading = _deps.database.run(
            [activeOrderId](AppDatabase& d) { return OrderFoundationRepository(d).findById(activeOrderId); });
        const std::optional<OrderFoundationEntry> source = co_await guard(this, reading);
        // Taken from the source order before the split and before the screen leaves the table. It
        // stays empty when that order cannot be read.
        std::optional<QString> tableLabel;
        if (source) {
            auto labelling = _tafelLabelVoorOrder(*source);
            tableLabel = co_await guard(this, labelling);
        }
        // The new order must exist before the split, because the split commands need its id as
        // their target.
        auto creating = _createOrder();
        const QString newOrderId = co_await guard(this, creating);
        auto splitting = _splitsNaar(activeOrderId, newOrderId, selections, QStringLiteral("afrekenen"));
        const SplitsUitkomst uitkomst = co_await guard(this, splitting);
        for (const QString& orderId : uitkomst.verplaatsteBronnen) {
            // The table the lines left shows its new total everywhere; nobody waits for it.
            [[maybe_unused]] auto pushing = _pushOrderSnapshot(orderId);
        }
        // Nothing moved: the bill stays on the screen.
        if (uitkomst.verplaatsteBronnen.isEmpty() && uitkomst.fout)
            throw std::runtime_error(uitkomst.fout->toStdString());
        // Ties the table's label to the new order's id. Without a label the old value is cleared,
        // so that a part split off earlier does not lend its table to this sale.
        if (tableLabel)
            _deelVanTafel = DeelVanTafel{newOrderId, *tableLabel};
        else
            _deelVanTafel.reset();
        // The screen leaves the table for the part: the rest of it is let go here and at the main register.
        if (activeTableId && !activeTableId->isEmpty()) {
            // The active order is let go even when none of the selected lines came from it,
            // because it is the one the screen had open. The moved sources are added, each order
            // once.
            auto leaving = _laatTafelbonLos(
                *activeTableId, withoutDuplicates(QStringList{activeOrderId} + uitkomst.verplaatsteBronnen));
            co_await guard(this, leaving);
        }

        // Loaded after the split, so the lines and the total are those of the new order with the
        // moved lines on it.
        auto loading = _loadOrderShellSnapshot(newOrderId);
        const PosTafelBonWeergave shown = co_await guard(this, loading);
        PosShellStateUpdate next;
        // The new order, its type, its lines and the cleared table fields go into one update, so
        // the state does not pass through a direct sale that still carries a table.
        next.activeOrderId = newOrderId;
        next.activeOrderType = QStringLiteral("direct_sale");
        next.lines = shown.lines;
        next.receiptLines = consolidatePosReceiptLines(shown.lines);
        next.totalCents = shown.grossPayableCents;
        // Selects the first line of the new sale. The old selection belonged to the table's bill,
        // so with no lines it has to be cleared explicitly.
        if (shown.lines.isEmpty())
            next.clearSelectedLine = true;
        else
            next.selectedLineId = shown.lines.first().id;
        next.clearActiveTableId = next.clearActiveTableName = true;
        next.clearActiveTableOrderIndex = next.clearActiveTableOrderCount = true;
        next.clearError = true;
        update(next);
        auto syncing = _syncActiveOrderContext(_state.tables());
        co_await guard(this, syncing);
        // Some lines moved: the new sale shows them, with the error of the rest.
        if (uitkomst.fout)
            throw std::runtime_error(uitkomst.fout->toStdString());
        _setFeedback(QString::fromUtf8(kDeelAfgesplitst), false);
    });
    co_await running;
}

// Releases the locks of the orders and then, if claims are in use, the table's claim, all in one
// job. A failure is logged and not thrown, so splitsEnAfrekenen can still go on to show the new
// sale.
QCoro::Task<void> PosShellController::_laatTafelbonLos(QString tableIdArgument,
                                                       QStringList orderIdsArgument) {
    using namespace pos_shell_controller_table_moves_detail;
    const QString tableId = tableIdArgument;
    const QStringList orderIds = orderIdsArgument;
    const QString deviceId = _deps.deviceId;
    const std::optional<QString> userId = _actorUserId();
    const QDateTime now = _now().toUTC();
    const std::shared_ptr<HubResourceLockGate> gate =
        _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
    const TableOrderOperationContext context =
        _readers.tableOperationContext ? _readers.tableOperationContext() : TableOrderOperationContext{};
    // Decided before the job from the current gate and context, so the job needs nothing from the
    // controller.
    const bool releaseClaim = claimsAtMainRegister(gate.get(), context);
    // All captures are copies, the shared pointer to the gate among them, which keeps the gate
    // alive until the job is done.
    auto releasing = asOutcome(_deps.database.run([=](AppDatabase& d) {
        OrderLockRepository locks(d);
        for (const QString& orderId : orderIds)
            locks.release(orderId, deviceId, userId, now);
        if (releaseClaim)
            releaseTableQuietly(gate, tableId);
    }));
    const TaskOutcome<void> released = co_await guard(this, releasing);
    if (!released)
        vlog(QStringLiteral("[PosShellController] tafel %1 niet losgelaten: %2")
                 .arg(tableId, released.errorMessage()));
}

// Puts the lines on a new order at the same table while the screen stays on the bill they came
// from. The active order and table are left as they are; only the shown lines, total and selection
// are renewed.
QCoro::Task<void> PosShellController::splitsNaarNieuweRekening(QList<SplitLineSelection> selectionsArgument) {
    using namespace pos_shell_controller_table_moves_detail;
    const QList<SplitLineSelection> selections = selectionsArgument;
    const std::optional<QString> activeTable = _state.activeTableId();
    // Unlike the other splits this one also needs an active table, because the new bill is added
    // to it.
    if (!_state.activeOrderId() || !activeTable || activeTable->isEmpty() || selections.isEmpty())
        co_return;
    const QString activeOrderId = *_state.activeOrderId();
    const QString tableId = *activeTable;
    // Unreadable, the bill is the active order alone.
    auto listing = asOutcome(_ordersVanActieveRekening());
    const TaskOutcome<QStringList> listed = co_await guard(this, listing);
    // Read before the new order joins the table, so the list holds the orders of the bill on the
    // screen and not the new one.
    const QStringList billOrders = listed ? listed.value() : QStringList();

    auto running = _withBusy([this, selections, activeOrderId, tableId, billOrders]() -> QCoro::Task<void> {
        const std::optional<QString> actor = _actorUserId();
        const QString actorName = _readers.actorDisplayName ? _readers.actorDisplayName() : QString();
        AddOrderToTableCommand command{
            _metadata(), tableId, _deps.deviceId, actor.value_or(QString()), QString(), actorName, true};
        auto adding = pos_shell_commands::runCommand(
            _deps, std::move(command), [](AppDatabase& d) { return AddOrderToTableCommandExecutor(d); });
        const QString newOrderId = co_await guard(this, adding);
        // A split that stops halfway is returned in the result and not thrown, so the screen can
        // be reloaded first.
        auto splitting =
            _splitsNaar(activeOrderId, newOrderId, selections, QStringLiteral("nieuwe_rekening"));
        const SplitsUitkomst uitkomst = co_await guard(this, splitting);

        // Loads the whole bill, not just the active order, because the selected lines can come
        // from more than one of its orders.
        auto loading =
            _loadTableOrdersShellSnapshot(billOrders.isEmpty() ? QStringList{activeOrderId} : billOrders);
        const PosTafelBonWeergave shown = co_await guard(this, loading);
        // No order or table id is set here, which is what keeps the original bill active.
        PosShellStateUpdate next;
        next.lines = shown.lines;
        next.receiptLines = consolidatePosReceiptLines(shown.lines);
        next.totalCents = shown.grossPayableCents;
        if (shown.lines.isEmpty())
            next.clearSelectedLine = true;
        else
            next.selectedLineId = shown.lines.first().id;
        update(next);

        // Both sides changed: the orders that lost lines and the new one. The active order is in
        // front even if it lost none, and each id is pushed once.
        for (const QString& orderId : withoutDuplicates(
                 QStringList{activeOrderId} + uitkomst.verplaatsteBronnen + QStringList{newOrderId})) {
            // Nobody waits for the push; it never throws.
            [[maybe_unused]] auto pushing = _pushOrderSnapshot(orderId);
        }
        auto invalidating = ingestExternalSurfaceInvalidation({InvalidationTopic::tables});
        co_await guard(this, invalidating);
        // Thrown only after the screen and the tables were brought up to date, since lines of
        // earlier sources may already be on the new bill.
        if (uitkomst.fout)
            throw std::runtime_error(uitkomst.fout->toStdString());
        // The table name and the bill number are read from storage, as the number was given to the
        // order when it was added and is not known here.
        auto naming = _deps.database.run(
            [tableId, newOrderId](AppDatabase& d) { return nieuweRekeningTekst(d, tableId, newOrderId); });
        const QString text = co_await guard(this, naming);
        _setFeedback(text, false);
    });
    co_await running;
}

// ---- moving the bill to another table ----

QCoro::Task<void> PosShellController::transferActiveTableTo(QString tableIdArgument,
                                                            std::optional<qint64> bijArgument, bool nieuw) {
    using namespace pos_shell_controller_table_moves_detail;
    const std::optional<qint64> bij = bijArgument;
    const QString targetTableId = tableIdArgument;
    const std::optional<QString> activeOrder = _state.activeOrderId();
    const std::optional<QString> activeTable = _state.activeTableId();
    // Moving needs an active order of type "table" with a table id. A direct sale ends here with
    // feedback and nothing changed.
    if (!activeOrder || !activeTable || activeTable->isEmpty() ||
        _state.activeOrderType() != QStringLiteral("table")) {
        _setFeedback(QString::fromUtf8(kGeenTafelorder), true);
        co_return;
    }
    // Checked before any claim is made, because on success the source's claim is given up, and
    // here that would be the claim on the target itself.
    if (targetTableId == *activeTable) {
        _setFeedback(QString::fromUtf8(kZelfdeTafel), true);
        co_return;
    }
    const QString activeOrderId = *activeOrder;
    const QString sourceTableId = *activeTable;

    auto running = _withBusy([this, targetTableId, bij, nieuw, activeOrderId,
                              sourceTableId]() -> QCoro::Task<void> {
        const std::shared_ptr<HubResourceLockGate> gate =
            _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
        const TableOrderOperationContext context =
            _readers.tableOperationContext ? _readers.tableOperationContext() : TableOrderOperationContext{};
        // Worked out once, so that claiming the target and releasing either table later on follow
        // the same decision.
        const bool hubValidated = claimsAtMainRegister(gate.get(), context);
        if (hubValidated) {
            auto reading = _deps.database.run(
                [targetTableId](AppDatabase& d) { return activeOrdersOfTable(d, targetTableId); });
            const QStringList targetOrders = co_await guard(this, reading);
            // Taking over is only tried when this register has no orders on the target. It happens
            // before the claim, so when it returns a message there is no claim to give back.
            if (targetOrders.isEmpty()) {
                // Bills another register keeps on the target come here first.
                auto takingOver = _neemTafelbonnenOver(targetTableId);
                const PosTafelOvername overname = co_await guard(this, takingOver);
                if (overname.melding) {
                    _setFeedback(*overname.melding, true);
                    co_return;
                }
            }
            const std::optional<QString> actor = _actorUserId();
            // A refusal ends the move with the gate's message before any order is transferred.
            auto claiming = _deps.database.run([gate, actor, targetTableId](AppDatabase&) {
                return gate->acquireTable(actor, targetTableId);
            });
            const std::optional<ValidationIssue> refused = co_await guard(this, claiming);
            if (refused) {
                _setFeedback(refused->message, true);
                co_return;
            }
        }

        auto listing = asOutcome(_ordersVanActieveRekening());
        const TaskOutcome<QStringList> listed = co_await guard(this, listing);
        // If the bill could not be read, the list holds only the active order, but the failure set
        // below keeps the loop from moving even that one. A bill is not moved on a guess of its
        // orders.
        QStringList orderIds = listed ? listed.value() : QStringList();
        // Makes sure the active order is part of the move when the list was read but does not
        // contain it.
        if (!orderIds.contains(activeOrderId))
            orderIds.prepend(activeOrderId);

        // The whole bill lands on one bill of the target: the orders after the first follow its number.
        QStringList moved;
        std::optional<QString> failure =
            listed ? std::nullopt : std::optional<QString>(listed.errorMessage());
        // These steer each command and change after the first order. With orders A and B and a new
        // bill requested, A goes with "new" and receives, say, bill 3; B then goes without "new"
        // and with bill 3 as its target. Asking for a new bill twice would tear the bill apart.
        bool nieuwNu = nieuw;
        std::optional<qint64> bijNu = bij;
        PosShellDependencies& deps = _deps;
        for (const QString& orderId : orderIds) {
            if (failure)
                break;
            TransferTableCommand command{_metadata(), sourceTableId, targetTableId, orderId, nieuwNu, bijNu};
            auto transferring =
                asOutcome(pos_shell_commands::runCommand(_deps, std::move(command), [&deps](AppDatabase& d) {
                    return TransferTableCommandExecutor(d, *deps.fiscalJournal);
                }));
            const TaskOutcome<QString> transferred = co_await guard(this, transferring);
            if (!transferred) {
                failure = transferred.errorMessage();
                break;
            }
            // Noted before the bill number is read, so an order that moved is pushed even if that
            // read fails.
            moved.append(orderId);
            auto reading =
                asOutcome(_deps.database.run([orderId](AppDatabase& d) { return billNumberOf(d, orderId); }));
            const TaskOutcome<std::optional<qint64>> bill = co_await guard(this, reading);
            nieuwNu = false;
            // If the number cannot be read, the previous target stays in force and the next order
            // still goes without asking for a new bill.
            if (bill && bill.value())
                bijNu = bill.value();
        }

        for (const QString& orderId : moved) {
            // Nobody waits for the push; it never throws.
            [[maybe_unused]] auto pushing = _pushOrderSnapshot(orderId);
        }
        if (failure) {
            // After a failure the screen remains on the source table, so the target's claim is
            // given up and the source's claim stays.
            if (hubValidated) {
                auto releasing = _deps.database.run(
                    [gate, targetTableId](AppDatabase&) { releaseTableQuietly(gate, targetTableId); });
                co_await guard(this, releasing);
            }
            // Orders moved before the failure stay moved; the screen follows the stored tables.
            if (!moved.isEmpty()) {
                auto invalidating = ingestExternalSurfaceInvalidation(
                    {InvalidationTopic::tables, InvalidationTopic::parkedOrders});
                co_await guard(this, invalidating);
            }
            throw std::runtime_error(failure->toStdString());
        }
        // The reverse of the failure case: the bill now lives on the target, so the source is
        // released and the target's claim is kept.
        if (hubValidated) {
            auto releasing = _deps.database.run(
                [gate, sourceTableId](AppDatabase&) { releaseTableQuietly(gate, sourceTableId); });
            co_await guard(this, releasing);
        }
        // Only the table changes; the orders moved under their own ids, so the active order stays
        // as it is. The refresh that follows runs with the new table already active.
        update({.activeTableId = targetTableId});
        auto invalidating =
            ingestExternalSurfaceInvalidation({InvalidationTopic::tables, InvalidationTopic::parkedOrders});
        co_await guard(this, invalidating);
        // The id serves as the name when the table is not in the list on the screen.
        QString targetName = targetTableId;
        for (const PosTableView& table : _state.tables())
            if (table.id == targetTableId) {
                targetName = table.name;
                break;
            }
        _setFeedback(QStringLiteral("Tafel verhuisd naar ") + targetName + QLatin1Char('.'), false);
    });
    co_await running;
}

// ---- hand-over between registers ----

QCoro::Task<void> PosShellController::geefTafelDoorAanAndereKassa(QString deviceIdArgument) {
    using namespace pos_shell_controller_table_moves_detail;
    const QString deviceId = deviceIdArgument.trimmed();
    // The active order and table are noted before suspendActiveTableOrder runs, because they are
    // needed afterwards and suspending can take them off the screen.
    const std::optional<QString> orderId = _state.activeOrderId();
    const std::optional<QString> tableId = _state.activeTableId();
    // The waits below return failures as outcomes, so each one is followed by a check that the
    // controller still exists before its members are used.
    const QPointer<PosShellController> self(this);

    // Kept without new kitchen lines: the register that takes over sends them.
    auto keeping = asOutcome(suspendActiveTableOrder(std::nullopt, false));
    const TaskOutcome<void> kept = co_await guard(this, keeping);
    if (self && !kept)
        vlog(QStringLiteral("[PosShellController] tafel bewaren voor overdracht mislukt: ") +
             kept.errorMessage());
    // The pointer check comes first, so the device id is only read while the controller exists. An
    // empty device id, or this register's own, ends the hand-over here; the table has been
    // suspended by then.
    if (!self || !orderId || !tableId || tableId->isEmpty() || deviceId.isEmpty() ||
        deviceId == _deps.deviceId)
        co_return;
    const QString table = *tableId;
    const QString tenantId = _effectiveTenantId();
    const QString locationId = _effectiveLocationId();
    // The suspended table is passed on only if it is stored for the tenant and location in effect
    // here.
    auto checking = asOutcome(_deps.database.run(
        [table, tenantId, locationId](AppDatabase& d) { return isTableOf(d, table, tenantId, locationId); }));
    const TaskOutcome<bool> own = co_await guard(this, checking);
    if (!self)
        co_return;
    // A check that failed to run counts the same as a table from elsewhere: log it and pass
    // nothing on.
    if (!own || !own.value()) {
        vlog(QStringLiteral("[PosShellController] tafel %1 niet doorgegeven: geen tafel van deze locatie")
                 .arg(table));
        co_return;
    }
    // The snapshot goes out with the receiving register's id. This push is waited for, unlike the
    // ones after a split or a move, because it is the hand-over itself.
    auto pushing = _pushOrderSnapshot(*orderId, deviceId);
    co_await pushing;
}

// Stores the hand-over first and then tries to open it, so that one which cannot be opened yet
// stays waiting. Blank ids are ignored.
QCoro::Task<void> PosShellController::ontvangTafelOverdracht(QString ownerUserIdArgument,
                                                             QString tableIdArgument) {
    using namespace pos_shell_controller_table_moves_detail;
    const QString ownerUserId = ownerUserIdArgument.trimmed();
    const QString tableId = tableIdArgument.trimmed();
    // Taken before the table check, so the waiting time counts from the arrival and not from the
    // end of that check.
    const QDateTime receivedAt = _now();
    if (ownerUserId.isEmpty() || tableId.isEmpty())
        co_return;
    const QPointer<PosShellController> self(this);
    const QString tenantId = _effectiveTenantId();
    const QString locationId = _effectiveLocationId();
    // Only a table of this register's own tenant and location is taken.
    auto checking = asOutcome(_deps.database.run([tableId, tenantId, locationId](AppDatabase& d) {
        return isTableOf(d, tableId, tenantId, locationId);
    }));
    const TaskOutcome<bool> own = co_await guard(this, checking);
    if (!self)
        co_return;
    if (!own || !own.value()) {
        vlog(QStringLiteral(
                 "[PosShellController] overdracht van tafel %1 genegeerd: geen tafel van deze locatie")
                 .arg(tableId));
        co_return;
    }
    // There is room for one waiting hand-over; a newer one replaces it.
    _ontvangenOverdracht = OntvangenOverdracht{ownerUserId, receivedAt, tableId};
    // While the screen is loading the hand-over only stays stored; opening it is left to a later
    // call of _openDoorgegevenTafel.
    if (_state.isLoading())
        co_return;
    auto opening = _openDoorgegevenTafel();
    co_await opening;
}

// Opens the waiting table when the operator it is meant for is active, keeps it waiting for
// another operator while it is fresh, and drops it otherwise.
QCoro::Task<void> PosShellController::_openDoorgegevenTafel() {
    using namespace pos_shell_controller_table_moves_detail;
    if (!_ontvangenOverdracht)
        co_return;
    // A copy, because the stored hand-over is cleared below while its table id is still needed.
    const OntvangenOverdracht pending = *_ontvangenOverdracht;
    // Exactly 120,000 ms after arrival still counts as fresh; one millisecond more does not.
    const bool fresh = pending.receivedAtUtc.msecsTo(_now()) <= kOverdrachtWachtMs;
    const std::optional<QString> actor = _actorUserId();
    if (!actor || actor->isEmpty() || *actor != pending.ownerUserId) {
        // Waits for its operator, but not longer than the hand-over may wait.
        if (!fresh)
            _ontvangenOverdracht.reset();
        co_return;
    }
    // Cleared before anything is opened, so a hand-over is used at most once. It is also gone when
    // the right operator is there but it has expired, an order is already active or shared
    // resources are blocked; it is not tried again later.
    _ontvangenOverdracht.reset();
    if (!fresh || _state.activeOrderId() || _hubBlocksSharedResources())
        co_return;
    auto activating = activateTable(pending.tableId);
    co_await activating;
}

} // namespace venquil
