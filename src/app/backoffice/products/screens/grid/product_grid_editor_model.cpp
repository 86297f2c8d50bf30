/*
 * Edits one product grid as a list of cells held in memory. start() picks a format, after which
 * reloadLayout() and loadPickerData() fill the state from the database. Drops, taps and long
 * presses work out a new cell list, put it in `_cells` and call persistSnapshot(), which writes
 * the whole grid and reads it back. The grid's owner is the scope plus its id, and both can change
 * during a wait, so the load and the save copy them first and compare through stillFor()
 * afterwards. While `_saving` is set, new drops, taps and long presses are ignored.
 */
#include "app/backoffice/products/screens/grid/product_grid_editor_model.h"
#include "core/runtime/owner_guard.h"

// The master-data wiring names the parity snapshot in its options.
#include "core/masterdata/parity/masterdata_parity_snapshot.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/grid/product_grid_dialog_models.h"
#include "app/backoffice/products/screens/grid/product_grid_editor_rules.h"
#include "app/backoffice/shared/venquil_color_palette.h"
#include "app/controls/venquil_dialog_host.h"
#include "app/network/masterdata_wiring.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_views.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/catalogue/pos_product_grid_layout_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "services/backoffice/article_management_service.h"
#include "services/backoffice/pos_product_grid_layout_command_runner.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QColor>
#include <QCoroFuture>
#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace venquil {

namespace product_grid_editor_model_detail {

// An empty `layout` means that the owner has no active grid in the requested format, and `slots`
// is then empty too. `switchedTo` is set just when the grid comes from another format than the one
// asked for, and a layout always comes with it.
struct LoadedGrid {
    std::optional<PosProductGridLayoutEntry> layout;
    std::vector<PosProductGridSlotEntry> slots;
    std::optional<PosProductGridViewportProfile> switchedTo;
};

// Steps 4 and 5 of a load in one database job: the owner's layout for the format, and, unless the format
// was picked, the first other format whose grid holds a product.
LoadedGrid loadGrid(AppDatabase& database, const QString& tenantId, const QString& locationId,
                    PosProductGridLayoutScope scope, const QString& key,
                    PosProductGridViewportProfile profile, bool chosenByUser) {
    PosProductGridLayoutRepository layouts(database);
    // Exactly one of the two filters is filled for either scope, which keeps a category and a
    // revenue group with the same id apart.
    const std::optional<QString> category =
        scope == PosProductGridLayoutScope::screenCategory ? std::optional<QString>(key) : std::nullopt;
    const std::optional<QString> group =
        scope == PosProductGridLayoutScope::revenueGroup ? std::optional<QString>(key) : std::nullopt;
    LoadedGrid loaded;
    loaded.layout = layouts.findActiveLayout(tenantId, locationId, valueName(profile), category, group);
    if (loaded.layout)
        loaded.slots = layouts.listSlotsForLayout(loaded.layout->id);
    // A saved grid without products counts as nothing to show, just like a missing one. With an
    // empty grid in the requested format and a filled one in another, the filled one is returned;
    // if the user picked the format, the empty one stays.
    if (chosenByUser || posGridSlotsHoldProduct(loaded.slots))
        return loaded;
    // The order of this list decides which format wins when several hold a product, as the first
    // match returns.
    for (PosProductGridViewportProfile other : posGridFallbackProfiles(profile)) {
        const auto layout = layouts.findActiveLayout(tenantId, locationId, valueName(other), category, group);
        if (!layout)
            continue;
        std::vector<PosProductGridSlotEntry> slots = layouts.listSlotsForLayout(layout->id);
        if (!posGridSlotsHoldProduct(slots))
            continue;
        return LoadedGrid{layout, std::move(slots), other};
    }
    // No other format helped, so the requested one is returned as found: with its empty layout if
    // there is one, otherwise with none.
    return loaded;
}

PosLayoutMode layoutModeFor(QObject* owner, double width, double height) {
    // The sales screen's own resolver, reached through its QML singleton (the sales module sits above
    // the back office).
    QQmlEngine* engine = qmlEngine(owner);
    // qmlTypeId() gives -1 when the type is not registered, which is why the result is tested
    // before the singleton is asked for.
    const int type = qmlTypeId("Venquil.Sales", 1, 0, "PosLayout");
    if (engine && type >= 0) {
        if (QObject* resolver = engine->singletonInstance<QObject*>(type)) {
            QString mode;
            QMetaObject::invokeMethod(resolver, "resolve", Q_RETURN_ARG(QString, mode), Q_ARG(double, width),
                                      Q_ARG(double, height));
            for (PosLayoutMode value : allValues<PosLayoutMode>())
                if (valueName(value) == mode)
                    return value;
        }
    }
    // Reached without an engine, without the registered type or its instance, and when the
    // returned name matches no mode, so start() gets a usable mode in each of these cases.
    return PosLayoutMode::wide;
}

} // namespace product_grid_editor_model_detail

using namespace product_grid_editor_model_detail;

PosProductGridEditorModel::PosProductGridEditorModel(QObject* parent) : QObject(parent) {
    _noticeTimer.setSingleShot(true);
    connect(&_noticeTimer, &QTimer::timeout, this, [this] {
        _notice.clear();
        Q_EMIT changed();
    });
}

// Starts no load. Set the context before start(): that call happens once, and without a session
// both of its loads return without reading anything.
void PosProductGridEditorModel::setContext(VenquilBackofficeContext* context) {
    if (context == _context)
        return;
    _context = context;
    Q_EMIT configChanged();
    emitGrid();
}

void PosProductGridEditorModel::setDialogHost(QQuickItem* host) {
    if (host == _host)
        return;
    _host = host;
    Q_EMIT configChanged();
}

QString PosProductGridEditorModel::scope() const {
    return _scope == PosProductGridLayoutScope::screenCategory ? QStringLiteral("screenCategory")
                                                               : QStringLiteral("revenueGroup");
}

// Any text other than "revenueGroup", the empty one included, selects the screen category.
void PosProductGridEditorModel::setScope(const QString& scope) {
    const PosProductGridLayoutScope next = scope == QLatin1String("revenueGroup")
                                               ? PosProductGridLayoutScope::revenueGroup
                                               : PosProductGridLayoutScope::screenCategory;
    if (next == _scope)
        return;
    _scope = next;
    Q_EMIT configChanged();
    ownerChanged();
}

void PosProductGridEditorModel::setScopeId(const QString& scopeId) {
    if (scopeId == _scopeId)
        return;
    _scopeId = scopeId;
    Q_EMIT configChanged();
    ownerChanged();
}

void PosProductGridEditorModel::ownerChanged() {
    // Before start() there is no format to load for; start() does the first load itself with
    // whatever owner is set by then.
    if (!_started)
        return;
    // A format picked for one owner says nothing about the next, so the search for a filled format
    // is allowed again.
    _profileChosenByUser = false;
    // The zero timer puts the load off until control is back in the event loop. When scope and id
    // change one after the other, the load then sees both new values instead of the new scope with
    // the old id. With `this` as context, the call lapses if the editor is destroyed first.
    QTimer::singleShot(0, this, [this] { reloadLayout(); });
}

void PosProductGridEditorModel::setCompact(bool compact) {
    if (compact == _compact)
        return;
    _compact = compact;
    Q_EMIT configChanged();
}

void PosProductGridEditorModel::setTileColorsEnabled(bool enabled) {
    if (enabled == _tileColorsEnabled)
        return;
    _tileColorsEnabled = enabled;
    Q_EMIT configChanged();
}

PosShellSession* PosProductGridEditorModel::session() const {
    return _context ? _context->session() : nullptr;
}

bool PosProductGridEditorModel::available() const {
    return session() != nullptr;
}

// Tells a coroutine after a wait whether its owner is still the one on screen. Pass the copies
// taken before the wait; comparing the members with themselves would always succeed. The parameter
// hides the method of the same name, hence `this->key()`.
bool PosProductGridEditorModel::stillFor(PosProductGridLayoutScope scope, const QString& key) const {
    return _scope == scope && this->key() == key;
}

// The pointer leads into `_productsById`, where a later insert may move or overwrite the entry.
// Use it at once, or copy the product before a co_await, as onDropped() does. The id is trimmed
// first, so " p1 " finds "p1".
const ProductEntry* PosProductGridEditorModel::productOf(const QString& productId) const {
    const auto found = _productsById.constFind(productId.trimmed());
    return found == _productsById.constEnd() ? nullptr : &found.value();
}

bool PosProductGridEditorModel::refusedHere() {
    PosShellSession* shell = session();
    const auto* guard = shell ? shell->dependencies().masterdataGuard.get() : nullptr;
    // Refuses unless a guard is there and allows writing: a missing session or a missing guard
    // counts as a refusal as well. Each refusal also puts up a notice, so call this after the
    // checks that should fail silently and before the first change to the cells.
    if (guard && guard->canWrite())
        return false;
    showNotice(QString::fromLatin1(ArticleManagementService::kAuthorityMessage));
    return true;
}

// A snapshot of the current pointers, built anew for each dialog. Without a session the controller
// in it is null.
ArticleDialogEnvironment PosProductGridEditorModel::environment() const {
    PosShellSession* shell = session();
    return ArticleDialogEnvironment{shell ? &shell->articleManagementController() : nullptr, _context, _host};
}

void PosProductGridEditorModel::showNotice(const QString& text) {
    _notice = text;
    // start() on a running timer begins again, so a second notice gets its full time and is not
    // wiped when the first one's time is up.
    _noticeTimer.start(kNoticeMs);
    Q_EMIT changed();
}

QString PosProductGridEditorModel::profile() const {
    return valueName(_profile);
}

QVariantList PosProductGridEditorModel::profiles() const {
    QVariantList out;
    for (PosProductGridViewportProfile value : allValues<PosProductGridViewportProfile>())
        out.append(QVariantMap{{QStringLiteral("value"), valueName(value)},
                               {QStringLiteral("label"), valueName(value)},
                               {QStringLiteral("current"), value == _profile}});
    return out;
}

int PosProductGridEditorModel::effectiveRows() const {
    return int(posGridEffectiveRows(_cells, _rows));
}

QVariantList PosProductGridEditorModel::cells() const {
    QVariantList out;
    const std::vector<PosProductGridCellSnapshot> shown = posGridDisplayCells(_cells, _rows, _columns);
    for (const PosProductGridCellSnapshot& cell : shown) {
        const QString id = cell.productId.value_or(QString()).trimmed();
        // Null for an empty cell and also for an id whose product has not been read or no longer
        // exists. Such a cell still gets a label from its id, but cannot be dragged.
        const ProductEntry* product = id.isEmpty() ? nullptr : productOf(id);
        out.append(QVariantMap{
            {QStringLiteral("row"), int(cell.rowIndex)},
            {QStringLiteral("column"), int(cell.columnIndex)},
            {QStringLiteral("productId"), id},
            {QStringLiteral("label"), id.isEmpty() ? QString() : posGridCellLabel(id, product)},
            {QStringLiteral("modifier"), cell.tileKind == QLatin1String("modifier_product") && !id.isEmpty()},
            {QStringLiteral("empty"), id.isEmpty()},
            {QStringLiteral("background"), posGridCellBackground(cell, product)},
            {QStringLiteral("draggable"), product != nullptr}});
    }
    return out;
}

QString PosProductGridEditorModel::headerLabel() const {
    if (_hasLayout)
        return QStringLiteral("Leegmaken");
    // Columns come first: 8 columns and 5 rows give "Maak raster (8×5)".
    return QStringLiteral("Maak raster (") + QString::number(_columns) + QStringLiteral("\u00D7") +
           QString::number(_rows) + QLatin1Char(')');
}

QVariantList PosProductGridEditorModel::pickerItems() const {
    QVariantList out;
    // Filters on each read and leaves the loaded list untouched, so a change of search text, group
    // or mode needs a pickerChanged() signal but no new database read.
    for (const ProductEntry& product : _pickerProducts) {
        if (!posGridPickerKeeps(product, _modifierMode, _groupFilter, _searchQuery))
            continue;
        out.append(
            QVariantMap{{QStringLiteral("id"), product.id},
                        {QStringLiteral("name"), product.name},
                        {QStringLiteral("accent"),
                         product.accentColorArgb
                             ? QColor::fromRgba(quint32(*product.accentColorArgb)).name(QColor::HexArgb)
                             : QString()}});
    }
    return out;
}

QVariantList PosProductGridEditorModel::groupChoices() const {
    // The empty id stands for all groups; setGroupFilter() turns it back into "no filter".
    std::vector<std::pair<QString, QString>> choices{{QString(), QStringLiteral("Alle groepen")}};
    choices.insert(choices.end(), _revenueGroups.begin(), _revenueGroups.end());
    return articleChoiceList(choices);
}

void PosProductGridEditorModel::start(double windowWidth, double windowHeight) {
    if (_started)
        return;
    _started = true;
    // The window size counts at this one moment. A later resize does not come back here, since
    // start() runs once.
    _profile = posGridProfileForLayoutMode(layoutModeFor(this, windowWidth, windowHeight));
    // Gives the grid a size to draw before the first load has answered. That load may replace it
    // with the size of a saved layout.
    const PosGridSize size = defaultPosGridSize(_profile);
    _columns = size.columns;
    _rows = size.rows;
    emitGrid();
    // Neither load is awaited, so they run side by side and either can finish first. Both
    // therefore add to `_productsById` and redraw, and neither relies on the other's result.
    reloadLayout();
    loadPickerData();
}

// A name that matches no format changes nothing.
void PosProductGridEditorModel::chooseProfile(const QString& name) {
    for (PosProductGridViewportProfile value : allValues<PosProductGridViewportProfile>())
        if (valueName(value) == name) {
            _profile = value;
            // Set before the reload, which reads it: otherwise picking a format with an empty grid
            // could jump straight to another format that has products.
            _profileChosenByUser = true;
            const PosGridSize size = defaultPosGridSize(value);
            _columns = size.columns;
            _rows = size.rows;
            emitGrid();
            reloadLayout();
            return;
        }
}

void PosProductGridEditorModel::headerAction() {
    if (!headerEnabled())
        return;
    saveEmptyGrid();
}

void PosProductGridEditorModel::setSearch(const QString& text) {
    _searchQuery = text;
    Q_EMIT pickerChanged();
}

void PosProductGridEditorModel::setGroupFilter(const QString& groupId) {
    _groupFilter = groupId.isEmpty() ? std::nullopt : std::optional<QString>(groupId);
    Q_EMIT changed();
    Q_EMIT pickerChanged();
}

void PosProductGridEditorModel::setModifierMode(bool on) {
    // Works in two places: it changes which products the picker offers, and it decides the tile
    // kind of the next drop from the picker.
    _modifierMode = on;
    Q_EMIT changed();
    Q_EMIT pickerChanged();
}

void PosProductGridEditorModel::setHovered(int row, int column) {
    // A negative row means that the pointer is over no cell.
    const std::optional<std::pair<int, int>> next =
        row < 0 ? std::nullopt : std::optional<std::pair<int, int>>({row, column});
    // Pointer moves within one cell end here, so hoverChanged() fires on a change of cell and not
    // on each move.
    if (next == _hoveredCell)
        return;
    _hoveredCell = next;
    Q_EMIT hoverChanged();
}

bool PosProductGridEditorModel::accepts(bool fromPicker, int fromRow, int fromColumn, int row,
                                        int column) const {
    if (_saving || row < 0 || column < 0)
        return false;
    // A cell dropped on itself is no change: from row 1, column 2 to the same place is refused, to
    // row 1, column 3 accepted. A picker product has no source cell, so that test is skipped.
    // There is no upper limit on the row, because onDropped() adds rows when needed.
    return fromPicker || fromRow != row || fromColumn != column;
}

void PosProductGridEditorModel::dropFromPicker(const QString& productId, int row, int column) {
    // The -1 values fill the place of a source cell and are not looked at when `fromPicker` is
    // true.
    onDropped(true, productId, -1, -1, row, column);
}

void PosProductGridEditorModel::dropFromCell(int fromRow, int fromColumn, int row, int column) {
    onDropped(false, QString(), fromRow, fromColumn, row, column);
}

void PosProductGridEditorModel::tapCell(int row, int column) {
    // Edits are dropped, not queued, during a save, because the reload that follows it replaces
    // the cells.
    if (!_saving)
        onCellTap(row, column);
}

void PosProductGridEditorModel::longPressCell(int row, int column) {
    if (!_saving)
        clearCell(row, column);
}

QCoro::Task<void> PosProductGridEditorModel::loadPickerData() {
    // The editor can be destroyed while the coroutine waits. This pointer then turns null, and
    // testing it before touching a member avoids using a dead object.
    const QPointer<PosProductGridEditorModel> self(this);
    PosShellSession* shell = session();
    if (!shell)
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    const QString tenantId = deps.tenantId;
    const QString locationId = deps.locationId;
    struct PickerData {
        std::vector<ProductEntry> products;
        std::vector<std::pair<QString, QString>> groups;
    };
    auto reading = deps.database.run([tenantId, locationId](AppDatabase& database) {
        PickerData data;
        data.products = ProductRepository(database).listActive(tenantId, locationId, kPickerLimit);
        // The list is not narrowed to a tenant by its call, so that is done here. A group without
        // a location, or with an empty one, is valid in all locations of its tenant; a group with
        // another location is left out.
        for (const MasterdataEntry& group : RevenueGroupRepository(database).listActive())
            if (group.tenantId == tenantId &&
                (!group.locationId || group.locationId->isEmpty() || *group.locationId == locationId))
                data.groups.emplace_back(group.id, group.name);
        return data;
    });
    PickerData data = co_await guard(this, reading);
    if (!self)
        co_return;
    _pickerProducts = std::move(data.products);
    _revenueGroups = std::move(data.groups);
    _pickerLoading = false;
    // Adds to the map without clearing it, because reloadLayout() may already have stored products
    // there that this list does not hold.
    for (const ProductEntry& product : _pickerProducts)
        _productsById.insert(product.id, product);
    // The grid is redrawn too: cells that had just an id until now get their product's label and
    // become draggable.
    emitGrid();
    Q_EMIT pickerChanged();
}

QCoro::Task<void> PosProductGridEditorModel::reloadLayout() {
    const QPointer<PosProductGridEditorModel> self(this);
    PosShellSession* shell = session();
    if (!shell) {
        _loading = false;
        emitGrid();
        co_return;
    }
    const QString key = this->key();
    const PosProductGridLayoutScope scope = _scope;
    // Without an owner there is nothing to read, so the previous owner's cells are removed instead
    // of staying on screen under no name.
    if (key.isEmpty()) {
        _loading = false;
        _cells.clear();
        _hasLayout = false;
        emitGrid();
        co_return;
    }
    // Numbers the loads so that an older one cannot end the loading state of a newer one. If load
    // 1 still runs when load 2 starts, the counter stands at 2; load 1 then ends with its own 1,
    // sees the difference and leaves `_loading` on.
    const quint64 generation = ++_loadGeneration;
    _loading = true;
    emitGrid();

    PosShellDependencies& deps = shell->dependencies();
    const QString tenantId = deps.tenantId;
    const QString locationId = deps.locationId;
    const PosProductGridViewportProfile profile = _profile;
    const bool chosen = _profileChosenByUser;
    // The capture copies the locals above. No member is named inside, so `this` is not captured
    // and the job does not depend on the editor staying alive.
    auto loading = asOutcome(deps.database.run([=](AppDatabase& database) {
        return loadGrid(database, tenantId, locationId, scope, key, profile, chosen);
    }));
    const TaskOutcome<LoadedGrid> outcome = co_await guard(this, loading);
    if (!outcome) {
        // A failed read must not leave the editor waiting for ever.
        vlog(QStringLiteral("[raster] laden mislukt: ") + outcome.errorMessage());
        if (self && generation == self->_loadGeneration) {
            self->_loading = false;
            self->emitGrid();
        }
        co_return;
    }
    const LoadedGrid loaded = outcome.value();
    // An answer for an owner that is no longer shown is thrown away here; the change of owner has
    // queued a load of its own.
    if (self && stillFor(scope, key)) {
        // The format has to follow the grid that was found, because persistSnapshot() writes under
        // `_profile`. Keeping the old value would store the other format's grid under the format
        // first asked for.
        if (loaded.switchedTo)
            _profile = *loaded.switchedTo;
        // Nothing is stored yet: the cells are a preview in the format's default size, with a
        // layout id ready for the first save. As long as `_hasLayout` is false, a tap asks for a
        // grid to be made first.
        if (!loaded.layout) {
            const PosGridSize size = defaultPosGridSize(_profile);
            _columns = size.columns;
            _rows = size.rows;
            _layoutId = posGridComputedLayoutId(tenantId, locationId, scope, key, _profile);
            _cells = posGridEmptyCells(_rows, _columns);
            _hasLayout = false;
        } else {
            // The saved size wins over the format's default, so a grid that was extended earlier
            // keeps its extra rows.
            _columns = loaded.layout->columns;
            _rows = loaded.layout->rows;
            _layoutId = loaded.layout->id;
            _cells = posGridCellsFromSlots(loaded.slots, _rows, _columns);
            _hasLayout = true;
        }
        // Shows the grid before the second read, so missing names do not hold it up.
        emitGrid();
        // Products the picker list does not hold, read by id.
        QStringList missing;
        // If the cells hold a, a and b and b is already known, just a is read, and once. When the
        // picker list is still on its way, this can be each product on the grid.
        for (const PosProductGridCellSnapshot& cell : _cells) {
            const QString id = cell.productId.value_or(QString()).trimmed();
            if (!id.isEmpty() && !_productsById.contains(id) && !missing.contains(id))
                missing.append(id);
        }
        if (!missing.isEmpty()) {
            auto fetching = deps.database.run([missing](AppDatabase& database) {
                std::vector<ProductEntry> found;
                ProductRepository products(database);
                // A product that no longer exists is skipped; its cell goes on showing a label
                // made from the id.
                for (const QString& id : missing)
                    if (auto product = products.findById(id))
                        found.push_back(*product);
                return found;
            });
            const std::vector<ProductEntry> found = co_await guard(this, fetching);
            // Tested again because this was a second wait, during which the editor may have closed
            // or the owner changed.
            if (self && stillFor(scope, key)) {
                for (const ProductEntry& product : found)
                    _productsById.insert(product.id, product);
                emitGrid();
            }
        }
    }
    if (self && generation == _loadGeneration) {
        _loading = false;
        emitGrid();
    }
}

// Writes the complete grid, not a single cell, so a caller first puts its finished cell list in
// `_cells`. The message is shown after a successful save; an empty one keeps success silent, while
// a refusal or failure still gives a notice.
QCoro::Task<void> PosProductGridEditorModel::persistSnapshot(QString successMessageArgument) {
    const QString successMessage = successMessageArgument;
    const QPointer<PosProductGridEditorModel> self(this);
    // The session can end during the save as well, so it is watched separately from the editor.
    // `deps` is a reference into it and is used after the wait just where `shell` has been tested.
    const QPointer<PosShellSession> shell(session());
    const QString key = this->key();
    const PosProductGridLayoutScope scope = _scope;
    if (key.isEmpty() || !shell)
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    if (refusedHere())
        co_return;
    // A loaded layout is saved under its own id, so the save replaces it. The computed id steps in
    // when no load has set one.
    const QString layoutId =
        _layoutId.value_or(posGridComputedLayoutId(deps.tenantId, deps.locationId, scope, key, _profile));
    // Checked before `_saving` is set, so this way out has nothing to undo.
    if (const std::optional<QString> problem = posGridSnapshotProblem(_cells, _rows, _columns)) {
        showNotice(*problem);
        co_return;
    }
    // From here on there must be no early return: the flag is cleared at the very end, and leaving
    // sooner would block drops and taps from then on.
    _saving = true;
    emitGrid();

    ReplacePosProductGridLayoutSnapshotCommand command;
    command.metadata = CommandMetadata::fresh(shell->clock(), shell->ids(), deps.deviceId,
                                              shell->settings().userContext().userId, false);
    command.layoutId = layoutId;
    command.tenantId = deps.tenantId;
    command.locationId = deps.locationId;
    command.viewportProfile = valueName(_profile);
    command.columns = _columns;
    command.rows = _rows;
    // Fills one of the two owner ids and leaves the other as it is, matching the filters by which
    // loadGrid() finds the layout again.
    if (scope == PosProductGridLayoutScope::screenCategory)
        command.screenCategoryId = key;
    else
        command.revenueGroupId = key;
    command.cells = _cells;
    // A named local, so the runner lives in the coroutine's frame until the save it started has
    // finished.
    PosProductGridLayoutCommandRunner runner(deps.database, deps.masterdataGuard.get(),
                                             deps.masterdata ? &deps.masterdata->distribution() : nullptr,
                                             shell->clock(), shell->ids());
    auto saving = asOutcome(runner.replaceLayoutSnapshot(command));
    const TaskOutcome<CommandResult<QString>> outcome = co_await guard(this, saving);
    // Decides about notices alone: a message about a former owner's grid would be confusing next
    // to the new one.
    const bool current = self && stillFor(scope, key);
    // Two kinds of failure meet here: a task that ended with an error, and a command that ran but
    // was refused. Just the second brings a message of its own; the first falls back to the
    // general text.
    if (!outcome || outcome.value().isFailure()) {
        if (current) {
            const QString message = outcome ? outcome.value().error().message : QString();
            showNotice(message.isEmpty() ? QStringLiteral("Opslaan mislukt.") : message);
        }
    } else if (shell) {
        // A committed grid is always announced, also when the owner changed or the editor closed.
        if (current && !successMessage.isEmpty())
            showNotice(successMessage);
        if (PortalSyncService* portal = deps.portalSync.get())
            portal->pushSectionForEntity(QStringLiteral("screen_category"));
        // The sales screen is refreshed before the editor reloads, and also when the editor has
        // closed in the meantime, as the stored grid has changed either way.
        auto refreshing = shell->controller().refreshProductGrid();
        co_await guard(this, refreshing);
        if (self && stillFor(scope, key)) {
            // Reads back what was stored. After a first save this is also what sets `_hasLayout`,
            // so that cells can be tapped from then on.
            auto reloading = reloadLayout();
            co_await guard(this, reloading);
        }
    }
    // Not tied to the owner, unlike the notices: `_saving` belongs to the editor, so it is cleared
    // even if another owner is shown by now.
    if (self) {
        _saving = false;
        emitGrid();
    }
}

QCoro::Task<void> PosProductGridEditorModel::saveEmptyGrid() {
    const QPointer<PosProductGridEditorModel> self(this);
    if (refusedHere())
        co_return;
    // Asks for confirmation just when a stored grid would be overwritten; a first grid is made at
    // once.
    if (_hasLayout) {
        QPointer<QObject> dialog =
            venquilOpenDialog(_host.data(), QString::fromLatin1(kBackofficeDialogModule),
                              QStringLiteral("PosGridReplaceDialog.qml"));
        // A dialog that could not be opened counts as a no, so nothing is erased without an
        // answer.
        if (!dialog)
            co_return;
        auto closing = venquilDialogClosed(dialog);
        const QVariant answer = co_await guard(this, closing);
        // 1 is the confirming answer. A dialog closed without a value gives an invalid QVariant,
        // which converts to 0 and so leaves the grid alone.
        if (!self || answer.toInt() != 1)
            co_return;
    }
    // Keeps the current number of rows and columns; just the contents go.
    _cells = posGridEmptyCells(_rows, _columns);
    emitGrid();
    auto saving = persistSnapshot(QStringLiteral("Leeg raster opgeslagen."));
    co_await saving;
}

QCoro::Task<std::optional<PosProductGridEditorModel::PriceRule>>
PosProductGridEditorModel::promptModifierPriceMode() {
    // The coroutine owns the model for as long as the dialog runs, while the dialog side gets a
    // QPointer that does not keep it alive. The result is read from this local, so no editor
    // member is needed after the wait.
    auto model = std::make_unique<PosGridPriceDialogModel>(environment());
    auto running = runArticleDialog(_host, QStringLiteral("PosGridPriceDialog.qml"),
                                    QPointer<ArticleDialogModel>(model.get()));
    co_await guard(this, running);
    if (!model->result())
        co_return std::nullopt;
    co_return PriceRule{model->result()->mode, model->result()->overrideCents};
}

// Has three outcomes that callers must keep apart: no value means cancelled, kVenquilColorCleared
// means that the colour is to be removed, and anything else is the chosen colour.
QCoro::Task<std::optional<qint64>> PosProductGridEditorModel::promptTileColor(std::optional<qint64> current) {
    auto asking = showVenquilColorPalettePickerDialog(
        _host,
        QStringLiteral(
            "Kies een vaste kleur voor de achtergrond van deze rastercel op de kassa. Donkere tinten "
            "lezen het prettigst met lichte tekst. Annuleren laat de huidige celkleur staan."),
        current, QStringLiteral("Tegelkleur (optioneel)"));
    const std::optional<qint64> answer = co_await asking;
    co_return answer;
}

QCoro::Task<void> PosProductGridEditorModel::onDropped(bool fromPicker, QString productIdArgument,
                                                       int fromRow, int fromColumn, int row, int column) {
    const QString productId = productIdArgument;
    const QPointer<PosProductGridEditorModel> self(this);
    // The refusal test stands last because it puts up a notice; a drop that does not count should
    // not cause one.
    if (_saving || !accepts(fromPicker, fromRow, fromColumn, row, column) || refusedHere())
        co_return;
    // A drop below the last row extends the grid: with 5 rows the indexes run from 0 to 4, so row
    // 5 is the first to do so. This comes before the placing, because the functions below get the
    // cells and the column count but no number of rows.
    if (row >= _rows) {
        PosGridShape grown = posGridGrownTo(_cells, _rows, _columns, row);
        _cells = std::move(grown.cells);
        _rows = grown.rows;
        emitGrid();
    }
    std::optional<std::vector<PosProductGridCellSnapshot>> next;
    if (fromPicker) {
        const ProductEntry* product = productOf(productId);
        if (!product)
            co_return;
        // Copied because the dialogs below wait, and `product` points into a map that may change
        // meanwhile.
        const ProductEntry dropped = *product;
        // Settled before the questions, so switching the mode while a dialog is open does not
        // alter this drop.
        const QString kind =
            _modifierMode ? QStringLiteral("modifier_product") : QStringLiteral("sale_product");
        PosProductGridCellSnapshot cell{row,  column,       dropped.id,  std::nullopt,
                                        kind, std::nullopt, std::nullopt};
        if (kind == QLatin1String("modifier_product")) {
            auto asking = promptModifierPriceMode();
            const std::optional<PriceRule> price = co_await guard(this, asking);
            // Without a price rule a modifier tile is incomplete, so cancelling gives up the whole
            // drop. Cancelling the colour below just leaves the tile without one.
            if (!self || !price)
                co_return;
            cell.modifierPriceMode = price->mode;
            cell.modifierOverridePriceCents = price->overrideCents;
        }
        if (_tileColorsEnabled) {
            auto asking = promptTileColor(std::nullopt);
            const std::optional<qint64> color = co_await guard(this, asking);
            if (!self)
                co_return;
            if (color && *color != kVenquilColorCleared)
                cell.tileColorArgb = *color;
        }
        next = posGridPlaced(_cells, _columns, cell);
        _productsById.insert(dropped.id, dropped);
    } else {
        // Moving a tile asks nothing, since it works on two cells that are already on the grid.
        next = posGridSwapped(_cells, _columns, fromRow, fromColumn, row, column);
    }
    if (!next)
        co_return;
    _cells = std::move(*next);
    emitGrid();
    auto saving = persistSnapshot(QString());
    co_await saving;
}

QCoro::Task<void> PosProductGridEditorModel::onCellTap(int row, int column) {
    const QPointer<PosProductGridEditorModel> self(this);
    // Tested first, so an owner without a grid gets the hint about making one and no sheet opens.
    if (!_hasLayout) {
        showNotice(QStringLiteral("Maak eerst een raster met de groene knop."));
        co_return;
    }
    if (refusedHere())
        co_return;
    // Cells lie row after row: with 8 columns, row 2, column 3 is index 2 × 8 + 3 = 19. The column
    // needs its own limit below, because column 8 in row 0 would give index 8, which is row 1,
    // column 0. The 64-bit sum cannot overflow on a large row number.
    const qint64 index = qint64(row) * _columns + column;
    if (row < 0 || column < 0 || column >= _columns || index >= qint64(_cells.size()))
        co_return;
    // Counts from 1 for the reader: row 0, column 2 is shown as "Cel rij 1, kolom 3".
    const QString title = QStringLiteral("Cel rij ") + QString::number(row + 1) + QStringLiteral(", kolom ") +
                          QString::number(column + 1);
    QPointer<QObject> sheet =
        venquilOpenDialog(_host.data(), QString::fromLatin1(kBackofficeDialogModule),
                          QStringLiteral("PosGridLinkKindSheet.qml"), {{QStringLiteral("title"), title}});
    if (!sheet)
        co_return;
    auto choosing = venquilDialogClosed(sheet);
    const QVariant chosenKind = co_await guard(this, choosing);
    const QString kind = chosenKind.toString();
    // Closing the sheet in another way gives neither word and ends the tap without a change.
    if (!self || (kind != QLatin1String("sale") && kind != QLatin1String("modifier")))
        co_return;
    const bool modifier = kind == QLatin1String("modifier");

    // Collects what the other cells already hold, so the picker can keep a product from being
    // placed twice. The tapped cell is left out of this, so its own product can be chosen again,
    // for example to change its colour.
    QSet<QString> excluded;
    for (const PosProductGridCellSnapshot& cell : _cells) {
        const QString id = cell.productId.value_or(QString()).trimmed();
        if (!id.isEmpty() && !(cell.rowIndex == row && cell.columnIndex == column))
            excluded.insert(id);
    }
    auto picker = std::make_unique<PosGridSlotPickerModel>(environment(), title, excluded, modifier);
    auto loadingPicker = picker->load();
    // Awaited before the sheet opens, so the list does not have to fill in under the operator's
    // eyes.
    co_await guard(this, loadingPicker);
    if (!self)
        co_return;
    auto picking = runArticleDialog(_host, QStringLiteral("PosGridSlotPickerSheet.qml"),
                                    QPointer<ArticleDialogModel>(picker.get()));
    co_await guard(this, picking);
    if (!self)
        co_return;
    // Must be asked before chosen(): after a clear no product is chosen, and the next test would
    // take that for a cancel.
    if (picker->clearChosen()) {
        auto clearing = clearCell(row, column);
        co_await clearing;
        co_return;
    }
    if (!picker->chosen())
        co_return;
    const ProductEntry product = *picker->chosen();

    const PosProductGridCellSnapshot before = _cells[std::size_t(index)];
    // The new product takes over the cell's colour. It stays when tile colours are switched off or
    // the question is cancelled; an answer replaces it, and the cleared value removes it.
    std::optional<qint64> color = before.tileColorArgb;
    if (_tileColorsEnabled) {
        auto asking = promptTileColor(color);
        const std::optional<qint64> answer = co_await guard(this, asking);
        if (!self)
            co_return;
        if (answer)
            color = *answer == kVenquilColorCleared ? std::nullopt : answer;
    }
    PosProductGridCellSnapshot cell{
        row, column, product.id, color, QStringLiteral("sale_product"), std::nullopt, std::nullopt};
    // The kind comes from the sheet the operator just answered, not from the picker's mode switch.
    // A sale tile carries no price rule, so both price fields stay empty for it.
    if (modifier) {
        auto asking = promptModifierPriceMode();
        const std::optional<PriceRule> price = co_await guard(this, asking);
        if (!self || !price)
            co_return;
        cell.tileKind = QStringLiteral("modifier_product");
        cell.modifierPriceMode = price->mode;
        cell.modifierOverridePriceCents = price->overrideCents;
    }
    std::optional<std::vector<PosProductGridCellSnapshot>> next = posGridReplaced(_cells, _columns, cell);
    if (!next)
        co_return;
    _cells = std::move(*next);
    _productsById.insert(product.id, product);
    emitGrid();
    auto saving = persistSnapshot(QStringLiteral("Cel opgeslagen."));
    co_await saving;
}

QCoro::Task<void> PosProductGridEditorModel::clearCell(int row, int column) {
    // Without a stored grid there is nothing to clear, and a long press then passes without a
    // notice.
    if (!_hasLayout || refusedHere())
        co_return;
    // The empty cell is built from its position alone, so the colour and the price rule go
    // together with the product.
    std::optional<std::vector<PosProductGridCellSnapshot>> next =
        posGridReplaced(_cells, _columns, posGridEmptyCell(row, column));
    if (!next)
        co_return;
    _cells = std::move(*next);
    emitGrid();
    auto saving = persistSnapshot(QStringLiteral("Cel geleegd."));
    co_await saving;
}

} // namespace venquil
