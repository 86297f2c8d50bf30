/*
 * Runs the table side of the sales page: opening and closing the tables sheet, opening, booking,
 * moving, splitting and printing bills, and saving how the sheet shows its tables. The flows are
 * coroutines that ask through dialogs and hand the answers to the controller through tafelStap,
 * which turns an escaping failure into a log line and false. The page can go away during a
 * co_await, so a flow that needs it afterwards holds a QPointer and tests that before isAlive().
 * _tablesSheet is the shared state: it is set while a sheet is open, and setting and clearing it
 * goes with one pushModal and one popModal.
 */
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/tables/pos_split_bill_sheet.h"
#include "app/sales/tables/pos_tables_sheet_model.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroSignal>
#include <QLoggingCategory>

// The tables sheet, the floor plan and the table operations of the page. The controller reports the
// outcome of every table operation itself (feedback in the sales state); these flows only ask and hand on.

namespace venquil {

namespace pos_shell_page_tables_detail {
Q_LOGGING_CATEGORY(tablesLog, "venquil.sales.tables")

std::optional<PosTableView> tafelInState(const PosShellState& state, const QString& tableId) {
    // Gives back a copy, so a caller can still use the table's name and order ids after a later
    // co_await, even when the state's list has changed by then.
    for (const PosTableView& table : state.tables())
        if (table.id == tableId)
            return table;
    return std::nullopt;
}

void logFailure(const char* step, const QString& message) {
    qCWarning(tablesLog).noquote() << step << message;
}

// Awaits a controller operation (which reports its own outcome in the sales state); a failure that still
// escapes it is logged. True when it completed.
QCoro::Task<bool> tafelStap(const char* step, QCoro::Task<void> taskArgument) {
    // A QCoro::Task can be moved but not copied, so the operation is handed on by move.
    QCoro::Task<void> task = std::move(taskArgument);
    auto running = asOutcome<std::exception>(std::move(task));
    const TaskOutcome<void> ran = co_await running;
    if (!ran)
        logFailure(step, ran.errorMessage());
    // True means that no failure escaped the operation. One that the controller reports in the
    // sales state before returning normally also counts as completed.
    co_return bool(ran);
}

// Closes the sheet, then asks on which bill of the target table the order lands; none when cancelled or
// when the page went meanwhile.
QCoro::Task<std::optional<PosShellPageState::DoelRekening>> sluitEnKiesDoelRekening(PosShellPageState& page,
                                                                                    QString tableIdArgument) {
    const QString tableId = tableIdArgument;
    // The page comes in as a reference, which cannot show that its object is gone. The QPointer
    // turns null when the page is destroyed during the choice, so it has to be tested before
    // isAlive() is called on it.
    QPointer<PosShellPageState> self(&page);
    page._closeTablesSheet();
    if (!page.isAlive())
        co_return std::nullopt;
    auto choosing = page._kiesDoelRekening(tableId);
    const std::optional<PosShellPageState::DoelRekening> doel = co_await choosing;
    if (!self || !self->isAlive())
        co_return std::nullopt;
    co_return doel;
}
} // namespace pos_shell_page_tables_detail

QObject* PosShellPageState::tablesSheetObject() const {
    return _tablesSheet.data();
}

PosTablesSheetModel* PosShellPageState::tablesSheet() const {
    // The cast of a null pointer is null, so callers get null while no sheet is open.
    return qobject_cast<PosTablesSheetModel*>(_tablesSheet.data());
}

void PosShellPageState::_guardedOpenTables() {
    if (_requirePosOperatorSession())
        _openTables(false);
}

void PosShellPageState::_openTables(bool startInTransfer) {
    // A QCoro coroutine starts at once and runs on after its Task object is destroyed, so dropping
    // the task here does not cancel the flow.
    [[maybe_unused]] auto opening = _openTablesFlow(startInTransfer);
}

QCoro::Task<void> PosShellPageState::_openTablesFlow(bool startInTransfer) {
    QPointer<PosShellPageState> self(this);
    if (!isAlive() || _tablesSheet)
        co_return;
    auto refreshing = pos_shell_page_tables_detail::tafelStap("refreshTables", controller().refreshTables());
    // The result is not looked at: after a failed refresh, which is logged, the sheet still opens
    // with the tables the state holds.
    co_await guard(this, refreshing);
    // The sheet is tested again because two calls can both pass the first test while their
    // refreshes run. The first to resume creates the sheet and the second stops here, so there is
    // one sheet and one pushModal.
    if (!self || !isAlive() || _tablesSheet)
        co_return;
    auto* sheet = new PosTablesSheetModel(*this, startInTransfer, this);
    _tablesSheet = sheet;
    pushModal();
    // The flow ends with the sheet open; the sheet closes itself. (Its `destroyed` cannot be awaited: the
    // queued resumption would go to the object being destroyed and never run.)
    Q_EMIT tablesSheetChanged();
}

void PosShellPageState::_closeTablesSheet() {
    // Makes a repeated close harmless to the modal count: without an open sheet there is no
    // popModal and no signal.
    if (!_tablesSheet)
        return;
    QObject* sheet = _tablesSheet.data();
    // Cleared before the signal goes out, so that handlers asking for the sheet find none. The
    // local pointer keeps the object reachable for its deletion.
    _tablesSheet = nullptr;
    popModal();
    Q_EMIT tablesSheetChanged();
    // Deletion waits for the event loop, because the close can be started from the sheet's own
    // code, which must still be able to return.
    sheet->deleteLater();
}

QCoro::Task<void> PosShellPageState::_onOpenTable(QString tableIdArgument, bool occupied) {
    using namespace pos_shell_page_tables_detail;
    const QString tableId = tableIdArgument;
    QPointer<PosShellPageState> self(this);
    _closeTablesSheet();
    if (!isAlive())
        co_return;
    PosShellController& shell = controller();
    // A free table is opened and may lead to the name prompt. An occupied one is activated, after
    // a choice of bill when it has several.
    if (!occupied) {
        auto opening = tafelStap("openTable", shell.openTable(tableId));
        const bool opened = co_await guard(this, opening);
        if (!self || !isAlive() || !opened)
            co_return;
        // The prompt appears only with the setting on and no name on the order yet. A name of only
        // spaces counts as none because of trimmed().
        if (session()->settings().tafelNaamVragen() &&
            shellState().activeOrderCustomerName().value_or(QString()).trimmed().isEmpty())
            _promptNaamInvoeren();
        co_return;
    }
    const std::optional<PosTableView> table = tafelInState(shellState(), tableId);
    // A table that is no longer in the state is treated like one with a single bill: it is
    // activated by id and the controller deals with the outcome.
    if (!table || !table->heeftMeerdereRekeningen()) {
        auto activating = tafelStap("activateTable", shell.activateTable(tableId));
        co_await activating;
        co_return;
    }
    const QString title = QStringLiteral("Welke rekening van ") + table->name + QStringLiteral(" openen?");
    auto choosing = _kiesRekeningDialog(tableId, table->name, title);
    const std::optional<qint64> keuze = co_await guard(this, choosing);
    if (!self || !isAlive() || !keuze)
        co_return;
    // The dialog's answer is a bill number, 0 for a new bill, or nothing when no choice was made.
    // For example, 3 activates the table on bill 3, while 0 goes on to the two steps below.
    if (*keuze != 0) {
        auto activating = tafelStap("activateTable", shell.activateTable(tableId, *keuze));
        co_await activating;
        co_return;
    }
    // nieuweRekeningOpTafel takes no table id, so the chosen table has to be the active one first.
    // If activating fails, no bill is added, as it could land on another table.
    auto activating = tafelStap("activateTable", shell.activateTable(tableId));
    const bool activated = co_await guard(this, activating);
    if (!self || !isAlive() || !activated)
        co_return;
    auto adding = tafelStap("nieuweRekeningOpTafel", shell.nieuweRekeningOpTafel());
    co_await adding;
}

QCoro::Task<void> PosShellPageState::_onBookToTable(QString tableIdArgument) {
    const QString tableId = tableIdArgument;
    QPointer<PosShellPageState> self(this);
    auto choosing = pos_shell_page_tables_detail::sluitEnKiesDoelRekening(*this, tableId);
    const std::optional<DoelRekening> doel = co_await guard(this, choosing);
    if (!self || !doel)
        co_return;
    auto asking = _vraagPagernummerIndienNodig(true);
    const std::optional<QString> pager = co_await guard(this, asking);
    // Unlike a missing bill choice, a missing pager number does not end the flow; the empty
    // optional is passed on with the booking.
    if (!self || !isAlive())
        co_return;
    auto booking = pos_shell_page_tables_detail::tafelStap(
        "bookCurrentOrderToTable",
        controller().bookCurrentOrderToTable(tableId, doel->nieuw, pager, doel->bij));
    co_await booking;
}

QCoro::Task<void> PosShellPageState::_onTransferToTable(QString tableIdArgument) {
    const QString tableId = tableIdArgument;
    QPointer<PosShellPageState> self(this);
    auto choosing = pos_shell_page_tables_detail::sluitEnKiesDoelRekening(*this, tableId);
    const std::optional<DoelRekening> doel = co_await guard(this, choosing);
    if (!self || !doel)
        co_return;
    // The argument order differs from bookCurrentOrderToTable: here doel->bij comes before
    // doel->nieuw.
    auto moving = pos_shell_page_tables_detail::tafelStap(
        "transferActiveTableTo", controller().transferActiveTableTo(tableId, doel->bij, doel->nieuw));
    co_await moving;
}

QCoro::Task<std::optional<QString>> PosShellPageState::_onAskTableNumber(QPointer<QObject> contextArgument) {
    const QPointer<QObject> context = contextArgument;
    // The numeric dialog with its defaults, on the page's own window rather than the root one.
    auto asking = _askBillInput(
        QStringLiteral("numeric"),
        {{QStringLiteral("useRootNavigator"), false}, {QStringLiteral("maxLength"), 6}}, context);
    const QVariant answer = co_await guard(this, asking);
    // An invalid QVariant means there was no answer. An empty string is still a valid one and is
    // returned as such.
    if (!answer.isValid())
        co_return std::nullopt;
    const QString digits = answer.toString();
    co_return digits;
}

QCoro::Task<void> PosShellPageState::_onPrintBill() {
    using namespace pos_shell_page_tables_detail;
    _closeTablesSheet();
    if (!isAlive())
        co_return;
    const PosShellState& state = shellState();
    if (!state.activeTableId())
        co_return;
    // Copied out of the state, as the id is still needed while the print operation runs.
    const QString tableId = *state.activeTableId();
    QString label = tableId;
    QStringList orderIds;
    // A table found in the state prints under its name with all its order ids. Otherwise only the
    // active order is printed, with the table id as label, and without an active order nothing is.
    if (const std::optional<PosTableView> table = tafelInState(state, tableId)) {
        label = table->name;
        orderIds = table->orderIds;
    } else if (state.activeOrderId()) {
        orderIds = {*state.activeOrderId()};
    } else {
        co_return;
    }
    auto printing = pos_shell_page_tables_detail::tafelStap(
        "printTableBill", controller().printTableBill(orderIds, tableId, label));
    co_await printing;
}

QCoro::Task<void> PosShellPageState::_bewaarTafelWeergave(bool plattegrond) {
    QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return;
    const VenquilPosTableViewMode mode =
        plattegrond ? VenquilPosTableViewMode::plattegrond : VenquilPosTableViewMode::tegels;
    PosShellDependencies& deps = dependencies();
    LocalPosPresentationPrefsRepository* prefs = deps.presentationPrefs.get();
    const QString locationId = deps.locationId;
    // The lambda captures copies and the repository pointer instead of the page, so the write does
    // not touch the page. The repository is only borrowed and must outlive the write.
    auto storing = asOutcome<std::exception>(deps.database.run(
        [prefs, locationId, mode](AppDatabase&) { prefs->upsertTableViewMode(locationId, mode); }));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!self || !isAlive())
        co_return;
    // The sheet switched either way; the next one opens in this view for as long as the program runs.
    if (!stored)
        pos_shell_page_tables_detail::logFailure("upsertTableViewMode", stored.errorMessage());
    VenquilSettingsProviders& settings = session()->settings();
    // The current settings are read, changed in one field and written back, so the other fields
    // keep their values.
    SystemLocationSettingsPatch location = settings.localSystemSettings();
    location.posTableViewMode = mode;
    settings.setLocalSystemSettings(location);
}

QCoro::Task<void> PosShellPageState::_openSplitsScherm() {
    QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return;
    if (shellState().receiptLines().isEmpty()) {
        _toonMelding(PosPageNotice{.text = QStringLiteral("Er staat niets op de rekening om te splitsen."),
                                   .durationMs = 4000});
        co_return;
    }
    auto showing = _showPosSplitBillSheet();
    const std::optional<PosSplitResult> result = co_await guard(this, showing);
    // No result and a result without selections both end the flow before the order is touched.
    if (!self || !isAlive() || !result || result->selections.isEmpty())
        co_return;
    const QList<SplitLineSelection> selections = result->selections;
    PosShellController& shell = controller();
    // These strings must match what the sheet puts in PosSplitResult::mode. Any value other than
    // the two tested here is handled as a move to a table.
    if (result->mode == QLatin1String("nieuwe_rekening")) {
        auto splitting = pos_shell_page_tables_detail::tafelStap("splitsNaarNieuweRekening",
                                                                 shell.splitsNaarNieuweRekening(selections));
        co_await splitting;
        co_return;
    }
    if (result->mode == QLatin1String("afrekenen")) {
        auto splitting =
            pos_shell_page_tables_detail::tafelStap("splitsEnAfrekenen", shell.splitsEnAfrekenen(selections));
        const bool split = co_await guard(this, splitting);
        // Checkout opens only after a completed split; otherwise it would start on the unsplit
        // bill.
        if (!self || !isAlive() || !split)
            co_return;
        auto checkingOut = _openCheckout();
        co_await checkingOut;
        co_return;
    }
    // Table and bill are both asked before the split itself, so cancelling either dialog leaves
    // the order as it was.
    auto choosingTable = _kiesDoelTafel();
    const std::optional<QString> tableId = co_await guard(this, choosingTable);
    if (!self || !isAlive() || !tableId)
        co_return;
    auto choosingBill = _kiesDoelRekening(*tableId);
    const std::optional<DoelRekening> doel = co_await guard(this, choosingBill);
    if (!self || !isAlive() || !doel)
        co_return;
    auto moving = pos_shell_page_tables_detail::tafelStap(
        "splitsEnVerhuizen", shell.splitsEnVerhuizen(selections, *tableId, doel->bij, doel->nieuw));
    co_await moving;
}

void PosShellPageState::_wisselRekening() {
    [[maybe_unused]] auto switching = _wisselRekeningFlow();
}

QCoro::Task<void> PosShellPageState::_wisselRekeningFlow() {
    QPointer<PosShellPageState> self(this);
    if (!isAlive() || !shellState().activeTableId())
        co_return;
    const QString tableId = *shellState().activeTableId();
    const QString storedName = shellState().activeTableName().value_or(QString());
    // An absent name and an empty one both fall back to the table id, so the dialog has something
    // to show.
    const QString tableName = storedName.isEmpty() ? tableId : storedName;
    auto choosing = _kiesRekeningDialog(tableId, tableName, QStringLiteral("Welke rekening?"));
    const std::optional<qint64> keuze = co_await guard(this, choosing);
    if (!self || !isAlive() || !keuze)
        co_return;
    PosShellController& shell = controller();
    // Only the chosen side of the conditional is evaluated, so one operation starts: a new bill
    // for 0, otherwise the bill with that number.
    auto switching = pos_shell_page_tables_detail::tafelStap(
        "openRekening", *keuze == 0 ? shell.nieuweRekeningOpTafel() : shell.openRekening(*keuze));
    co_await switching;
}

} // namespace venquil
