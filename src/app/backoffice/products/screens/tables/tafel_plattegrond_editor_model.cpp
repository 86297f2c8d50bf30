/*
 * Holds the floor plan while it is edited: the placements, the tables they belong to, the
 * selection and the start of a drag. Tables come in through setTables(); dragging, resizing, shape
 * and rotation all end in change(), while place() and takeOff() alter the list of placements
 * themselves, and each of these marks the plan dirty and signals. placed() gives the screen scaled
 * positions, selection() the unscaled sizes and choices for one table. Edits stay in memory until
 * saveNow() hands a copy of the placements to the save callback.
 */
#include "app/backoffice/products/screens/tables/tafel_plattegrond_editor_model.h"
#include "core/runtime/owner_guard.h"

#include "core/runtime/task_outcome.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <algorithm>

namespace venquil {

namespace tafel_plattegrond_editor_detail {

// The first text of each pair is the value stored in vorm, the second the label. The order fixes
// shapeIndex in selection(): rect is 0, round is 1.
const std::vector<std::pair<QString, QString>>& shapes() {
    static const std::vector<std::pair<QString, QString>> value = {
        {QStringLiteral("rect"), QStringLiteral("Rechthoek")},
        {QStringLiteral("round"), QStringLiteral("Rond")}};
    return value;
}

} // namespace tafel_plattegrond_editor_detail

namespace tped = tafel_plattegrond_editor_detail;

TafelPlattegrondEditorModel::TafelPlattegrondEditorModel(QObject* parent) : QObject(parent) {}

void TafelPlattegrondEditorModel::setTables(std::vector<TableFoundationEntry> tables) {
    // With unsaved edits the new tables are merged into the current placements; a clean plan is
    // rebuilt from the tables. The merge needs the old list as well, so _tables may only be
    // replaced after this line.
    _plekken = _dirty ? neemTafelsOver(_plekken, _tables, tables) : vulPlekken(tables);
    _tables = std::move(tables);
    Q_EMIT changed();
}

// The size in plan units; the scale, the drag calculation and new placements all use it.
void TafelPlattegrondEditorModel::setCanvas(qint64 width, qint64 height) {
    _canvasWidth = width;
    _canvasHeight = height;
    Q_EMIT changed();
}

void TafelPlattegrondEditorModel::setReadOnly(bool readOnly, std::optional<QString> reason) {
    // The reason is compared too, so going from one read-only reason to another still refreshes
    // the text.
    if (readOnly == _readOnly && reason == _readOnlyReason)
        return;
    _readOnly = readOnly;
    _readOnlyReason = std::move(reason);
    Q_EMIT changed();
}

// Computed on each call and not stored, so a new view or canvas width counts at once.
double TafelPlattegrondEditorModel::scale() const {
    return plattegrondEditorSchaal(_viewWidth, _canvasWidth);
}

void TafelPlattegrondEditorModel::setViewWidth(double width) {
    // Setting the same width again stays silent, which keeps a layout that repeats its width from
    // refreshing the whole plan.
    if (width == _viewWidth)
        return;
    _viewWidth = width;
    Q_EMIT changed();
}

QString TafelPlattegrondEditorModel::readOnlyText() const {
    if (!_readOnly)
        return QString();
    return _readOnlyReason.value_or(QString::fromUtf8(kDefaultReadOnly));
}

QString TafelPlattegrondEditorModel::saveLabel() const {
    return _busy ? QStringLiteral("Opslaan\u2026") : QStringLiteral("Plattegrond opslaan");
}

// Counted against the placements in memory, so a table that was just placed drops out before the
// plan is saved.
QString TafelPlattegrondEditorModel::unplacedText() const {
    const std::size_t count = nietOpPlattegrond(_tables, _plekken).size();
    if (count == 0)
        return QString();
    return QStringLiteral(
               "Nog niet op de plattegrond (%1). Deze tafels staan op de kassa op nummer in een raster.")
        .arg(count);
}

QVariantList TafelPlattegrondEditorModel::unplaced() const {
    QVariantList out;
    for (const TableFoundationEntry& table : nietOpPlattegrond(_tables, _plekken))
        out.append(QVariantMap{{QStringLiteral("id"), table.id},
                               {QStringLiteral("label"), QStringLiteral("+ ") + table.name}});
    return out;
}

// The number on screen is the table's name field; an unknown id gives an empty text.
QString TafelPlattegrondEditorModel::numberOf(const QString& tableId) const {
    for (const TableFoundationEntry& table : _tables)
        if (table.id == tableId)
            return table.name;
    return QString();
}

// Converts plan units to view units: at a scale of 0.5, x 200 and width 80 become 100 and 40.
QVariantList TafelPlattegrondEditorModel::placed() const {
    const double s = scale();
    QVariantList out;
    for (const TafelPlekBewerking& plek : _plekken) {
        // Checked apart from numberOf(), because an empty text could also be a table with an empty
        // name; only a placement without a table shows the question mark.
        const bool known = std::any_of(_tables.begin(), _tables.end(),
                                       [&](const TableFoundationEntry& t) { return t.id == plek.tableId; });
        out.append(
            QVariantMap{{QStringLiteral("id"), plek.tableId},
                        {QStringLiteral("x"), double(plek.x) * s},
                        {QStringLiteral("y"), double(plek.y) * s},
                        {QStringLiteral("width"), double(plek.breedte) * s},
                        {QStringLiteral("height"), double(plek.hoogte) * s},
                        {QStringLiteral("round"), plek.vorm == QLatin1String("round")},
                        {QStringLiteral("selected"), _selected == plek.tableId},
                        {QStringLiteral("number"), known ? numberOf(plek.tableId) : QStringLiteral("?")},
                        {QStringLiteral("fontSize"), tafelNummerGrootte(plek.breedte, s)}});
    }
    return out;
}

QVariantMap TafelPlattegrondEditorModel::selection() const {
    if (!_selected)
        return {};
    // The selected id can lack a placement, since select() accepts any id and setTables() may drop
    // placements without touching the selection. The result is then an empty map, as with no
    // selection.
    const TafelPlekBewerking* plek = placementOf(*_selected);
    if (!plek)
        return {};
    QVariantList shapes;
    // Stays -1 when the stored shape is not one of the choices, so no option is marked.
    int shapeIndex = -1;
    for (const auto& [value, label] : tped::shapes()) {
        if (value == plek->vorm)
            shapeIndex = int(shapes.size());
        shapes.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}});
    }
    QVariantList rotations;
    int rotationIndex = -1;
    for (const qint64 degrees : rotatieKeuzes(plek->rotatie)) {
        // The size is read before the option is appended, so a match on the third angle gives
        // index 2.
        if (degrees == plek->rotatie)
            rotationIndex = int(rotations.size());
        rotations.append(
            QVariantMap{{QStringLiteral("value"), degrees},
                        {QStringLiteral("label"), QString::number(degrees) + QStringLiteral("\u00B0")}});
    }
    // Read-only switches off all four step buttons; otherwise they follow the same limit tests
    // that stepWidth() and stepHeight() apply.
    const bool editable = !_readOnly;
    return QVariantMap{{QStringLiteral("title"), QStringLiteral("Tafel ") + numberOf(plek->tableId)},
                       {QStringLiteral("width"), plek->breedte},
                       {QStringLiteral("height"), plek->hoogte},
                       {QStringLiteral("widthLess"), editable && maatKanKleiner(plek->breedte)},
                       {QStringLiteral("widthMore"), editable && maatKanGroter(plek->breedte)},
                       {QStringLiteral("heightLess"), editable && maatKanKleiner(plek->hoogte)},
                       {QStringLiteral("heightMore"), editable && maatKanGroter(plek->hoogte)},
                       {QStringLiteral("shapes"), shapes},
                       {QStringLiteral("shapeIndex"), shapeIndex},
                       {QStringLiteral("rotations"), rotations},
                       {QStringLiteral("rotationIndex"), rotationIndex},
                       {QStringLiteral("editable"), editable}};
}

// The pointer goes into _plekken and is valid only until a placement is added or removed or the
// list is replaced.
const TafelPlekBewerking* TafelPlattegrondEditorModel::placementOf(const QString& tableId) const {
    const auto found = std::find_if(_plekken.begin(), _plekken.end(),
                                    [&](const TafelPlekBewerking& p) { return p.tableId == tableId; });
    return found == _plekken.end() ? nullptr : &*found;
}

// Keeps at most one placement per table: a second call for the same table does nothing.
void TafelPlattegrondEditorModel::place(const QString& tableId) {
    if (_readOnly || placementOf(tableId))
        return;
    // The size is taken before the new entry is added, so the first placement gets 0 and the
    // fourth gets 3.
    _plekken.push_back(nieuwePlek(tableId, _plekken.size(), _canvasWidth, _canvasHeight));
    _selected = tableId;
    _dirty = true;
    Q_EMIT changed();
}

// Allowed in read-only mode too, so the details of a table can still be viewed.
void TafelPlattegrondEditorModel::select(const QString& tableId) {
    _selected = tableId;
    Q_EMIT changed();
}

void TafelPlattegrondEditorModel::beginDrag(const QString& tableId) {
    const TafelPlekBewerking* plek = placementOf(tableId);
    // A copy of the whole placement, because dragBy() changes the original during the drag. An
    // unknown table or a read-only plan clears an earlier start, so later moves are ignored.
    _dragStart = plek && !_readOnly ? std::optional<TafelPlekBewerking>(*plek) : std::nullopt;
}

// dx and dy count from the start of the drag, not from the previous call. With a start at x 100,
// calls with 10 and then 25 are both worked out from 100; adding to the current position would
// count the first 10 twice.
void TafelPlattegrondEditorModel::dragBy(const QString& tableId, double dx, double dy) {
    if (_readOnly || !_dragStart || _dragStart->tableId != tableId)
        return;
    const auto [x, y] = versleeptePlek(*_dragStart, dx, dy, scale(), _canvasWidth, _canvasHeight);
    const TafelPlekBewerking* plek = placementOf(tableId);
    // When the outcome equals the current position nothing is changed, so such a move neither
    // marks the plan dirty nor signals.
    if (plek && (plek->x != x || plek->y != y))
        change(tableId, Change{.x = x, .y = y});
}

// Fields left unset in the Change keep their value, so a drag passes only x and y. Read-only is
// not tested here; callers must do that first.
void TafelPlattegrondEditorModel::change(const QString& tableId, const Change& c) {
    const auto found = std::find_if(_plekken.begin(), _plekken.end(),
                                    [&](const TafelPlekBewerking& p) { return p.tableId == tableId; });
    if (found == _plekken.end())
        return;
    TafelPlekBewerking next = *found;
    next.x = c.x.value_or(next.x);
    next.y = c.y.value_or(next.y);
    next.breedte = c.breedte.value_or(next.breedte);
    next.hoogte = c.hoogte.value_or(next.hoogte);
    next.rotatie = c.rotatie.value_or(next.rotatie);
    next.vorm = c.vorm.value_or(next.vorm);
    *found = next;
    // From here on setTables() merges new tables instead of rebuilding the plan, which would
    // discard this edit.
    _dirty = true;
    Q_EMIT changed();
}

// Only the sign of direction counts: -3 and -1 both take off one kMaatStap, and 0 does nothing. A
// step past the limit is ignored.
void TafelPlattegrondEditorModel::stepWidth(int direction) {
    const TafelPlekBewerking* plek = _selected ? placementOf(*_selected) : nullptr;
    if (_readOnly || !plek)
        return;
    if (direction < 0 && maatKanKleiner(plek->breedte))
        change(plek->tableId, Change{.breedte = plek->breedte - tafel_plattegrond::kMaatStap});
    else if (direction > 0 && maatKanGroter(plek->breedte))
        change(plek->tableId, Change{.breedte = plek->breedte + tafel_plattegrond::kMaatStap});
}

// Works like stepWidth() but leaves the width alone, for round tables too, so the two sizes can
// differ.
void TafelPlattegrondEditorModel::stepHeight(int direction) {
    const TafelPlekBewerking* plek = _selected ? placementOf(*_selected) : nullptr;
    if (_readOnly || !plek)
        return;
    if (direction < 0 && maatKanKleiner(plek->hoogte))
        change(plek->tableId, Change{.hoogte = plek->hoogte - tafel_plattegrond::kMaatStap});
    else if (direction > 0 && maatKanGroter(plek->hoogte))
        change(plek->tableId, Change{.hoogte = plek->hoogte + tafel_plattegrond::kMaatStap});
}

void TafelPlattegrondEditorModel::setShape(const QString& shape) {
    if (_readOnly || !_selected)
        return;
    // Any value other than round is stored as rect, so this method can set no third shape.
    change(*_selected, Change{.vorm = shape == QLatin1String("round") ? shape : QStringLiteral("rect")});
}

void TafelPlattegrondEditorModel::setRotation(int degrees) {
    if (_readOnly || !_selected)
        return;
    // Only the angle changes; width and height are not swapped for a quarter turn.
    change(*_selected, Change{.rotatie = degrees});
}

void TafelPlattegrondEditorModel::takeOff(const QString& tableId) {
    const auto before = _plekken.size();
    std::erase_if(_plekken, [&](const TafelPlekBewerking& p) { return p.tableId == tableId; });
    // An unchanged size means the table had no placement, and then the plan is not marked dirty.
    if (_plekken.size() == before)
        return;
    // removeSelected() passes the text inside _selected itself, so tableId must not be read after
    // this reset.
    if (_selected == tableId)
        _selected.reset();
    _dirty = true;
    Q_EMIT changed();
}

void TafelPlattegrondEditorModel::removeSelected() {
    if (_readOnly || !_selected)
        return;
    takeOff(*_selected);
}

// While one save runs, _busy makes further calls return at once, so two saves never overlap.
// Without a callback nothing happens and no notice is set.
QCoro::Task<void> TafelPlattegrondEditorModel::saveNow() {
    if (_readOnly || _busy || !_onSave)
        co_return;
    const QPointer<TafelPlattegrondEditorModel> self(this);
    _busy = true;
    _notice.reset();
    Q_EMIT changed();
    // Callback and placements are copied, so edits made or a callback set during the wait do not
    // affect the save that is running.
    const SaveCallback callback = _onSave;
    const std::vector<TafelPlekBewerking> plekken = _plekken;
    auto saving = asOutcome([&] { return callback(plekken); });
    const TaskOutcome<void> saved = co_await guard(this, saving);
    if (!self)
        co_return;
    // On failure the placements stay as edited and can be saved again. The dirty flag is not
    // touched here; marking the plan as saved is left to the callback.
    _notice = saved ? QString::fromUtf8(kSaved) : QStringLiteral("Opslaan mislukt: ") + saved.errorMessage();
    _busy = false;
    Q_EMIT changed();
}

} // namespace venquil
