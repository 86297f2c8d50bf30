/*
 * Keeps the list of one scope as items, turns it into display rows and sends every edit to the
 * service as a complete new list. Loading, choosing a scope and storing are coroutines, so the
 * model may be closed, deleted or moved to another scope while one waits; each checks this again
 * before it touches the state. `_laadNummer` marks which load still counts, `_bewaarScope` which
 * scope is being stored, and `_busy` holds back a second edit. Whatever changes the state ends in
 * `toon`, which rebuilds the rows and signals the view.
 */
#include "app/kds/settings/kds_volgorde_kleuren_model.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_ask_input_dialog.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/kds/kds_service.h"
#include "services/runtime/task_outcome.h"

#include <algorithm>
#include <cmath>

namespace venquil {

namespace kds_volgorde_kleuren_model {

const QString& scopeCourse() {
    static const QString value = QStringLiteral("course");
    return value;
}

const QString& scopeCategory() {
    static const QString value = QStringLiteral("category");
    return value;
}

const QString& icrtouch() {
    static const QString value = QStringLiteral("icrtouch");
    return value;
}

// The own name when it has more than spaces, trimmed.
std::optional<QString> eigenNaam(const KdsIndelingItem& item) {
    if (!item.displayName)
        return std::nullopt;
    const QString trimmed = item.displayName->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace kds_volgorde_kleuren_model

namespace kvm = kds_volgorde_kleuren_model;

KdsIndelingItem kdsMetEigenNaam(const KdsIndelingItem& item, const std::optional<QString>& name) {
    KdsIndelingItem copy = item;
    copy.displayName = name;
    return copy;
}

KdsIndelingItem kdsMetKleur(const KdsIndelingItem& item, const KdsKleur& colour) {
    KdsIndelingItem copy = item;
    copy.colorArgb = colour;
    return copy;
}

QString kdsVolgordeBeginScope(const QString& posSystem, const QString& scope) {
    return posSystem == kvm::icrtouch() ? scope : kvm::scopeCategory();
}

// The identity of a row, independent of its place: scope "category" with value " Drinks " gives
// "category|drinks". Edits that wait for a dialog use it to find their item again.
QString kdsVolgordeRijId(const KdsIndelingItem& item) {
    return item.scope + QLatin1Char('|') + item.value.trimmed().toLower();
}

// A course is labelled with its number first: value "3" with own name "Mains" gives "3 · Mains";
// without an own name the `kpNaam` follows the number, and without that the general text for 3 is
// used. A value that is no number counts as 0. Outside the course scope the own name simply
// replaces the value.
QString kdsVolgordeLabel(const KdsIndelingItem& item, const KdsStrings& strings) {
    const std::optional<QString> own = kvm::eigenNaam(item);
    if (item.scope != kvm::scopeCourse())
        return own.value_or(item.value);
    bool ok = false;
    int number = item.value.toInt(&ok);
    if (!ok)
        number = 0;
    const QString separator = QStringLiteral(" · ");
    if (own)
        return QString::number(number) + separator + *own;
    if (item.kpNaam)
        return QString::number(number) + separator + *item.kpNaam;
    return strings.kpCategory(number);
}

// Empty for an ICRTouch till whose groups were never fetched, since there is no time to show then.
std::optional<QString> kdsVolgordeBron(const KdsSettingsView& settings, const QString& posSystem,
                                       const KdsStrings& strings) {
    if (posSystem != kvm::icrtouch())
        return strings.orderColoursSourceVenquil();
    if (!settings.icrGroupsFetchedAt)
        return std::nullopt;
    return strings.orderColoursSourceIcr(
        settings.icrGroupsFetchedAt->toLocalTime().toString(QStringLiteral("dd-MM HH:mm")));
}

// `to` is the place the item has after the move, because it is inserted once the item has been
// taken out. With A, B, C, D, moving 0 to 2 leaves B, C, D and then gives B, C, A, D. Nothing is
// returned for a place outside the list or for a move onto itself, so the caller has nothing to
// store.
std::optional<std::vector<KdsIndelingItem>> kdsVolgordeVerplaatst(const std::vector<KdsIndelingItem>& items,
                                                                  int from, int to) {
    const int count = static_cast<int>(items.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return std::nullopt;
    std::vector<KdsIndelingItem> moved = items;
    KdsIndelingItem taken = moved[static_cast<std::size_t>(from)];
    moved.erase(moved.begin() + from);
    moved.insert(moved.begin() + to, std::move(taken));
    return moved;
}

// The drag distance in whole rows, rounded to the nearest, then kept within the list. With rows of
// 50, a drag of 80 from row 1 is 1.6, so 2 steps to row 3; in a list of three it stops at row 2.
// Exactly half a row counts as a full step in either direction. The empty list is handled first
// because `std::clamp` needs a lower bound that is not above the upper one.
int kdsVolgordeDoelPlek(int from, double dy, double rowHeight, int count) {
    if (count <= 0)
        return 0;
    const int steps = rowHeight > 0 ? static_cast<int>(std::lround(dy / rowHeight)) : 0;
    return std::clamp(from + steps, 0, count - 1);
}

KdsVolgordeRij kdsVolgordeRij(const KdsIndelingItem& item, const KdsRoutingConfig& config,
                              const KdsStrings& strings) {
    KdsVolgordeRij rij;
    rij.id = kdsVolgordeRijId(item);
    // A station the configuration no longer knows counts as none: no subtitle, and no colour to
    // fall back on.
    const std::optional<KdsStationView> station =
        item.stationId ? config.stationById(item.stationId) : std::nullopt;
    KdsKleur colour = item.colorArgb;
    // The item's own colour wins; the station's colour only fills in for display and is not
    // written into the item.
    if (!colour && station)
        colour = station->colorArgb;
    rij.colour = kdsArgbTekst(colour);
    rij.title = kdsVolgordeLabel(item, strings);
    if (station)
        rij.subtitle = QStringLiteral("→ ") + station->name;
    rij.showClearName = kvm::eigenNaam(item).has_value();
    return rij;
}

// ---- rows ----------------------------------------------------------------------------------------------

KdsVolgordeRijenModel::KdsVolgordeRijenModel(QObject* parent) : QAbstractListModel(parent) {}

// A flat list: a row has no children, which Qt asks about by passing a valid parent.
int KdsVolgordeRijenModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rijen.size());
}

QVariant KdsVolgordeRijenModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const KdsVolgordeRij& rij = _rijen[static_cast<std::size_t>(index.row())];
    switch (role) {
    case idRole:
        return rij.id;
    case colourRole:
        return rij.colour;
    case titleRole:
        return rij.title;
    case subtitleRole:
        return rij.subtitle;
    case showClearNameRole:
        return rij.showClearName;
    default:
        return {};
    }
}

// The QML delegates read the rows by these names, so a change here has to be made there too.
QHash<int, QByteArray> KdsVolgordeRijenModel::roleNames() const {
    return {{idRole, "rowId"},
            {colourRole, "colour"},
            {titleRole, "title"},
            {subtitleRole, "subtitle"},
            {showClearNameRole, "showClearName"}};
}

void KdsVolgordeRijenModel::zet(std::vector<KdsVolgordeRij> rijen) {
    if (rijen == _rijen)
        return;
    // The same number of rows is redrawn in place (a move, a colour, a name); another number anew.
    if (rijen.size() == _rijen.size()) {
        // Two empty lists are equal and have returned above, so there is at least one row here and
        // the last index is valid.
        _rijen = std::move(rijen);
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    _rijen = std::move(rijen);
    endResetModel();
}

// ---- the dialog's state --------------------------------------------------------------------------------

KdsVolgordeKleurenModel::KdsVolgordeKleurenModel(KdsService& service, KdsStrings texts, QString posSystem,
                                                 QString scope, QPointer<QQuickItem> context, QObject* parent)
    : QObject(parent), _service(&service), _t(std::move(texts)), _posSystem(std::move(posSystem)),
      _icr(_posSystem == kvm::icrtouch()), _scope(kdsVolgordeBeginScope(_posSystem, scope)),
      _context(std::move(context)) {
    // The edits reach the colour picker, the name dialog and the portal question only through
    // these three callables. They capture `this`, so they must not be called after the model is
    // gone.
    _kleurKiezer = [this](KdsKleur current) { return kiesKdsKleur(_context, _t, current); };
    _naamInvoer = [this](QString title, QString hint, QString initial) {
        QVariantMap options;
        options.insert(QStringLiteral("title"), title);
        options.insert(QStringLiteral("hint"), hint);
        options.insert(QStringLiteral("initialValue"), initial);
        return askPosInputDialog(PosInputDialogs::Kind::text, options, _context);
    };
    _portalBeheer = [this] { return _service && _service->portalConfigured(); };
}

bool KdsVolgordeKleurenModel::alleenLezen() const {
    return _portalBeheer && _portalBeheer();
}

QString KdsVolgordeKleurenModel::hint() const {
    return alleenLezen() ? _t.orderColoursPortal() : _t.orderColoursHint();
}

// Empty while nothing has been loaded, so the text appears only for a list that was read and has
// no items.
QString KdsVolgordeKleurenModel::emptyText() const {
    if (!_items || !_items->empty())
        return QString();
    return _icr ? _t.orderColoursEmptyIcr() : _t.orderColoursEmptyVenquil();
}

// Asked before an edit opens its dialog and again after it, as the model can be closed or a store
// can start in between. One store at a time is needed because `bewaar` keeps a single
// `_bewaarScope` and a single list to go back to.
bool KdsVolgordeKleurenModel::kanWijzigen() const {
    return _open && _items && !_busy && !alleenLezen();
}

std::optional<int> KdsVolgordeKleurenModel::plekVan(const QString& rijId) const {
    if (!_items)
        return std::nullopt;
    for (std::size_t i = 0; i < _items->size(); ++i) {
        if (kdsVolgordeRijId((*_items)[i]) == rijId)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// Reads the routing configuration anew each time, so station names and colours are those of this
// moment. `changed` is sent even when the rows stay the same, since the error, the source text or
// the busy state may differ.
void KdsVolgordeKleurenModel::toon() {
    std::vector<KdsVolgordeRij> rijen;
    if (_items) {
        const KdsRoutingConfig config = _service ? _service->routingConfig() : KdsRoutingConfig();
        rijen.reserve(_items->size());
        for (const KdsIndelingItem& item : *_items)
            rijen.push_back(kdsVolgordeRij(item, config, _t));
    }
    _rijen.zet(std::move(rijen));
    Q_EMIT changed();
}

// Reads the settings and then the items, and shows them together. A failure leaves `_items` as it
// was and sets the error text.
QCoro::Task<void> KdsVolgordeKleurenModel::laad() {
    QPointer<KdsVolgordeKleurenModel> self(this);
    QPointer<KdsService> service = _service;
    const QString scope = _scope;
    const QString posSystem = _posSystem;
    // Each load takes the next number and gives up when it is no longer the latest. If load 1
    // still waits for the courses when a scope choice starts load 2, load 1 finds 2 in
    // `_laadNummer` and drops its answer.
    const int nummer = ++_laadNummer;
    if (!service)
        co_return;
    auto settingsLoading = asOutcome(service->loadSettings());
    const TaskOutcome<KdsSettingsView> settings = co_await guard(this, settingsLoading);
    // `self` has to be tested first: the other conditions read members, which are gone if the
    // model was deleted during the wait.
    if (!self || !_open || nummer != _laadNummer)
        co_return;
    if (!settings || !service) {
        vlog(QStringLiteral("[KdsVolgorde] Instellingen niet geladen: ") + settings.errorMessage());
        _fout = _t.t(QStringLiteral("De lijst kon niet worden geladen."),
                     QStringLiteral("The list could not be loaded."));
        _laadMislukt = true;
        toon();
        co_return;
    }
    auto itemsLoading = asOutcome(service->indelingItems(posSystem, scope));
    const TaskOutcome<std::vector<KdsIndelingItem>> items = co_await guard(this, itemsLoading);
    if (!self || !_open || nummer != _laadNummer || scope != _scope)
        co_return;
    // A store of this scope is running: its answer is newer than this read.
    if (_bewaarScope == scope)
        co_return;
    if (!items) {
        vlog(QStringLiteral("[KdsVolgorde] Indeling niet geladen: ") + items.errorMessage());
        _fout = _t.t(QStringLiteral("De lijst kon niet worden geladen."),
                     QStringLiteral("The list could not be loaded."));
        _laadMislukt = true;
        toon();
        co_return;
    }
    _bron = kdsVolgordeBron(settings.value(), posSystem, _t);
    _items = items.value();
    _laadMislukt = false;
    toon();
}

// Only an ICRTouch till has two scopes to choose from; an unknown scope or the current one is
// ignored. Choosing is allowed during a store, which keeps its own copy of the scope it writes to.
QCoro::Task<void> KdsVolgordeKleurenModel::kiesScope(QString scopeArgument) {
    const QString scope = scopeArgument;
    if (!_open || !_icr || scope == _scope || (scope != kvm::scopeCourse() && scope != kvm::scopeCategory()))
        co_return;
    _scope = scope;
    // The old list goes at once. Until the new one is loaded `kanWijzigen` is false, so items of
    // the old scope can't be stored under the new one.
    _items.reset();
    _fout.clear();
    _laadMislukt = false;
    toon();
    auto loading = laad();
    co_await loading;
}

QCoro::Task<void> KdsVolgordeKleurenModel::kiesKleur(int index) {
    if (!kanWijzigen() || index < 0 || index >= static_cast<int>(_items->size()))
        co_return;
    QPointer<KdsVolgordeKleurenModel> self(this);
    const KdsIndelingItem item = (*_items)[static_cast<std::size_t>(index)];
    const QString rijId = kdsVolgordeRijId(item);
    auto picking = _kleurKiezer(item.colorArgb);
    const std::optional<KdsKleurKeuze> keuze = co_await guard(this, picking);
    // No choice leaves the item alone. A choice whose colour is empty is still stored, and the row
    // then shows its station's colour.
    if (!self || !keuze || !kanWijzigen())
        co_return;
    // The index from before the dialog may point at another item by now, so the place is looked up
    // again by row id; an item that has disappeared ends the edit.
    const std::optional<int> plek = plekVan(rijId);
    if (!plek)
        co_return;
    // The change is made on a copy, because `bewaar` takes the untouched `_items` as the list to
    // return to when storing fails.
    std::vector<KdsIndelingItem> list = *_items;
    list[static_cast<std::size_t>(*plek)] =
        kdsMetKleur(list[static_cast<std::size_t>(*plek)], keuze->colorArgb);
    auto storing = bewaar(std::move(list));
    co_await storing;
}

QCoro::Task<void> KdsVolgordeKleurenModel::bewerkNaam(int index) {
    if (!kanWijzigen() || index < 0 || index >= static_cast<int>(_items->size()))
        co_return;
    QPointer<KdsVolgordeKleurenModel> self(this);
    const KdsIndelingItem item = (*_items)[static_cast<std::size_t>(index)];
    const QString rijId = kdsVolgordeRijId(item);
    auto asking = _naamInvoer(_t.orderColoursNameTitle(), _t.orderColoursNameHint(),
                              item.displayName.value_or(QString()));
    const QVariant answer = co_await guard(this, asking);
    // An invalid answer means no name was given and changes nothing. An empty text is an answer:
    // it is stored as the name, and `kdsVolgordeLabel` then treats the item as having no own name.
    if (!self || !answer.isValid() || !kanWijzigen())
        co_return;
    const std::optional<int> plek = plekVan(rijId);
    if (!plek)
        co_return;
    std::vector<KdsIndelingItem> list = *_items;
    list[static_cast<std::size_t>(*plek)] =
        kdsMetEigenNaam(list[static_cast<std::size_t>(*plek)], answer.toString());
    auto storing = bewaar(std::move(list));
    co_await storing;
}

// Nothing is awaited between the check and the edit, so the index can be used directly here.
QCoro::Task<void> KdsVolgordeKleurenModel::wisNaam(int index) {
    if (!kanWijzigen() || index < 0 || index >= static_cast<int>(_items->size()))
        co_return;
    std::vector<KdsIndelingItem> list = *_items;
    list[static_cast<std::size_t>(index)] =
        kdsMetEigenNaam(list[static_cast<std::size_t>(index)], std::nullopt);
    auto storing = bewaar(std::move(list));
    co_await storing;
}

QCoro::Task<void> KdsVolgordeKleurenModel::verplaats(int from, int to) {
    if (!kanWijzigen())
        co_return;
    std::optional<std::vector<KdsIndelingItem>> moved = kdsVolgordeVerplaatst(*_items, from, to);
    if (!moved)
        co_return;
    auto storing = bewaar(std::move(*moved));
    co_await storing;
}

// Shows the changed list straight away and replaces it with the service's answer once stored. On
// failure the previous list returns with an error text, followed by a fresh read.
QCoro::Task<void> KdsVolgordeKleurenModel::bewaar(std::vector<KdsIndelingItem> listArgument) {
    const std::vector<KdsIndelingItem> list = listArgument;
    QPointer<KdsVolgordeKleurenModel> self(this);
    QPointer<KdsService> service = _service;
    if (!service)
        co_return;
    const QString scope = _scope;
    const QString posSystem = _posSystem;
    const std::optional<std::vector<KdsIndelingItem>> stored = _items;
    _items = list;
    _busy = true;
    _bewaarScope = scope;
    _fout.clear();
    toon();

    auto storing = asOutcome(service->bewaarIndeling(list, posSystem, scope));
    const TaskOutcome<std::vector<KdsIndelingItem>> answer = co_await guard(this, storing);
    if (!self)
        co_return;
    // The user may have chosen the other scope or closed the dialog during the store; `_items`
    // then no longer belongs to this answer and is left alone.
    const bool shown = _open && _scope == scope;
    if (answer) {
        if (shown) {
            // A load that is still waiting may have read the list before this store, so raising
            // the number makes it drop its answer.
            ++_laadNummer;
            _items = answer.value();
        }
        _busy = false;
        _bewaarScope.reset();
        toon();
        co_return;
    }

    // Not stored: back to what was stored before the change, then read it again.
    vlog(QStringLiteral("[KdsVolgorde] Indeling niet bewaard: ") + answer.errorMessage());
    _fout = _t.t(QStringLiteral("De wijziging is niet opgeslagen. De lijst toont weer wat bewaard is."),
                 QStringLiteral("The change was not saved. The list shows what is stored again."));
    if (shown) {
        ++_laadNummer;
        _items = stored;
    }
    toon();
    // `_busy` stays set during this read, so no edit can start on a list that is about to be
    // replaced. If the read fails too, the list from before the change remains.
    if (service) {
        auto reading = asOutcome(service->indelingItems(posSystem, scope));
        const TaskOutcome<std::vector<KdsIndelingItem>> fresh = co_await guard(this, reading);
        if (!self)
            co_return;
        if (fresh && _open && _scope == scope)
            _items = fresh.value();
    }
    _busy = false;
    _bewaarScope.reset();
    toon();
}

// The calls from here on return at once, without waiting for the result. Letting go of the task
// does not stop the coroutine, and it takes its arguments by value, so the caller's string may
// disappear meanwhile.
void KdsVolgordeKleurenModel::chooseScope(const QString& scope) {
    [[maybe_unused]] auto running = kiesScope(scope);
}

void KdsVolgordeKleurenModel::tapRow(int index) {
    [[maybe_unused]] auto running = kiesKleur(index);
}

void KdsVolgordeKleurenModel::editName(int index) {
    [[maybe_unused]] auto running = bewerkNaam(index);
}

void KdsVolgordeKleurenModel::clearName(int index) {
    [[maybe_unused]] auto running = wisNaam(index);
}

void KdsVolgordeKleurenModel::move(int from, int to) {
    [[maybe_unused]] auto running = verplaats(from, to);
}

// Gives the row a drag would land on, to be passed as `to` to `move`. The rows on screen must be
// `kRowHeight` high for it to match what the user sees.
int KdsVolgordeKleurenModel::dropIndex(int from, double dy) const {
    return kdsVolgordeDoelPlek(from, dy, kRowHeight, _items ? static_cast<int>(_items->size()) : 0);
}

// Cancels nothing: a store already sent runs on, but its answer no longer enters the list, a
// waiting load drops its result and new edits are refused.
void KdsVolgordeKleurenModel::close() {
    _open = false;
}

} // namespace venquil
