/*
 * Places cards of varying height in columns and works out which column is shown first and which
 * cards get built. Changes to the rows, their heights or the area's height only queue one
 * `plaats()`, which swaps in a new placement when it differs from the old. New measures or a new
 * placement go through `meldMaat()`, which returns the view to the anchor card, sets the window of
 * built rows and reports the view. Scrolling runs the other way: `bijScroll()` derives the first
 * column from the offset and picks a new anchor. Until a queued placement has run, `_plaatsing`
 * and `_aantal` can disagree in length.
 */
#include "app/kds/kds_kolom_scherm_state.h"

#include <QMetaObject>
#include <QModelIndex>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace venquil {

namespace {
// Offsets closer than this are the same place.
constexpr double kOffsetSpeling = 0.01;
} // namespace

KdsKaartVenster::KdsKaartVenster(QObject* parent) : QSortFilterProxyModel(parent) {
    // Only the window decides which rows are built; a change of a row's data never re-filters.
    setDynamicSortFilter(false);
}

void KdsKaartVenster::setSourceModel(QAbstractItemModel* source) {
    // The former source's connections go first; otherwise its later row changes would still
    // re-filter this window, and setting the same source again would run the handlers twice.
    for (const QMetaObject::Connection& connection : _bron)
        disconnect(connection);
    _bron.clear();
    QSortFilterProxyModel::setSourceModel(source);
    if (!source)
        return;
    // After the proxy's own handling of the same signals, which keeps the rows it had and filters only the
    // new ones: the rows that moved into or out of the window by a removal, an insertion or a move ahead of
    // them are filtered again.
    _bron.push_back(connect(source, &QAbstractItemModel::rowsInserted, this, [this] { rijenVerschoven(); }));
    _bron.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { rijenVerschoven(); }));
    _bron.push_back(connect(source, &QAbstractItemModel::rowsMoved, this, [this] { rijenVerschoven(); }));
    _bron.push_back(connect(source, &QAbstractItemModel::layoutChanged, this, [this] { rijenVerschoven(); }));
}

// The window is fixed by index, not by row. With window 2..4, a row inserted at 0 brings the
// former row 1 in and pushes the former row 4 out, while the former rows 2 and 3 stay and now have
// to tell 3 and 4.
void KdsKaartVenster::rijenVerschoven() {
    invalidateFilter();
    indexenVerschoven();
}

// Both bounds are inclusive, and `laatste` below `eerste` is an empty window. An unchanged window
// returns early, so nothing is filtered again.
void KdsKaartVenster::setVenster(int eerste, int laatste) {
    if (eerste == _eerste && laatste == _laatste)
        return;
    _eerste = eerste;
    _laatste = laatste;
    // The bounds are stored before this call because filterAcceptsRow() reads them while
    // re-filtering.
    invalidateFilter();
    indexenVerschoven();
}

// A row's place in the source can change while its own data does not, so the role derived from
// that place is announced here for all rows held. An empty window has no index to announce.
void KdsKaartVenster::indexenVerschoven() {
    const int rows = rowCount();
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, 0), {kaartIndexRole});
}

// The source row is looked up at each read instead of being stored, so it cannot lag behind the
// mapping. An invalid index gives -1.
QVariant KdsKaartVenster::data(const QModelIndex& index, int role) const {
    if (role == kaartIndexRole)
        return index.isValid() ? mapToSource(index).row() : -1;
    return QSortFilterProxyModel::data(index, role);
}

QHash<int, QByteArray> KdsKaartVenster::roleNames() const {
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(kaartIndexRole, QByteArrayLiteral("kaartIndex"));
    return names;
}

// Only top-level rows pass. The initial bounds 0 and -1 let no row through until the first
// setVenster().
bool KdsKaartVenster::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return !sourceParent.isValid() && sourceRow >= _eerste && sourceRow <= _laatste;
}

// The window is a child of this object, which therefore deletes it.
KdsKolomSchermState::KdsKolomSchermState(QObject* parent)
    : QObject(parent), _venster(new KdsKaartVenster(this)) {}

void KdsKolomSchermState::setAantal(int aantal) {
    // With rows, their count is the number of cards.
    if (_kaarten)
        return;
    aantal = std::max(0, aantal);
    if (aantal == _aantal)
        return;
    _aantal = aantal;
    // Growing gives new cards height 0, marked as not measured, and keeps what is known. A height
    // told for index 3 while the count was 3 is still there after setAantal(4).
    _hoogtes.resize(static_cast<std::size_t>(aantal), 0.0);
    _gemeten.resize(static_cast<std::size_t>(aantal), false);
    planPlaatsing();
    Q_EMIT invoerChanged();
    // The strip's counts read `_aantal` through geplaatst(), so the view is reported now and not
    // only after the queued placement.
    meldZicht();
}

// Null is accepted and leaves zero cards, after which setAantal() works again.
void KdsKolomSchermState::setKaarten(QAbstractItemModel* kaarten) {
    if (kaarten == _kaarten)
        return;
    for (const QMetaObject::Connection& connection : _kaartVerbindingen)
        disconnect(connection);
    _kaartVerbindingen.clear();
    _kaarten = kaarten;
    _schattingRol = -1;
    if (kaarten) {
        // The role is looked up by name once per source. It is -1 when the source has no such
        // role, and the estimates are then 0.
        _schattingRol = kaarten->roleNames().key(QByteArrayLiteral("hoogteSchatting"), -1);
        // Before the window's own connections: the heights have moved with their rows by the time a card
        // of a new row tells its height.
        _kaartVerbindingen.push_back(connect(
            kaarten, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int eerste, int laatste) { rijenIngevoegd(eerste, laatste); }));
        _kaartVerbindingen.push_back(connect(
            kaarten, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int eerste, int laatste) { rijenVerwijderd(eerste, laatste); }));
        _kaartVerbindingen.push_back(
            connect(kaarten, &QAbstractItemModel::modelReset, this, [this] { rijenOpnieuw(); }));
        _kaartVerbindingen.push_back(
            connect(kaarten, &QAbstractItemModel::rowsMoved, this, [this] { rijenOpnieuw(); }));
        _kaartVerbindingen.push_back(
            connect(kaarten, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& van, const QModelIndex& tot, const QList<int>& rollen) {
                        // In Qt an empty role list means that any role may have changed, so it
                        // counts as a change of the estimate too.
                        if (rollen.isEmpty() || rollen.contains(_schattingRol))
                            schattingenGewijzigd(van.row(), tot.row());
                    }));
    }
    _venster->setSourceModel(kaarten);
    // The rows already in the new source send no insertion signal, so their estimates are read
    // here in one go.
    rijenOpnieuw();
    Q_EMIT kaartenChanged();
}

double KdsKolomSchermState::schattingVan(int rij) const {
    if (!_kaarten || _schattingRol < 0)
        return 0;
    return _kaarten->data(_kaarten->index(rij, 0), _schattingRol).toDouble();
}

void KdsKolomSchermState::rijenIngevoegd(int eerste, int laatste) {
    // `_hoogtes` and `_gemeten` take the new rows at the same place: index i must mean the same
    // card in both.
    const auto at = static_cast<std::ptrdiff_t>(std::clamp(eerste, 0, static_cast<int>(_hoogtes.size())));
    std::vector<double> nieuw;
    for (int rij = eerste; rij <= laatste; ++rij)
        nieuw.push_back(schattingVan(rij));
    _hoogtes.insert(_hoogtes.begin() + at, nieuw.begin(), nieuw.end());
    _gemeten.insert(_gemeten.begin() + at, nieuw.size(), false);
    _aantal = static_cast<int>(_hoogtes.size());
    // Cards before the anchor push it on; a card at its place becomes the first one in view.
    if (at < _anker)
        _anker += static_cast<int>(nieuw.size());
    planPlaatsing();
    Q_EMIT invoerChanged();
    meldZicht();
}

void KdsKolomSchermState::rijenVerwijderd(int eerste, int laatste) {
    const int n = static_cast<int>(_hoogtes.size());
    eerste = std::clamp(eerste, 0, n);
    // From here `laatste` is one past the last removed row. With the anchor at 5, removing 1..2
    // gives 1 and 3, so the anchor drops by 2 to 3; removing 4..6 gives 4 and 7, so the anchor
    // becomes 4. When the last card goes, the anchor may point past the end; kdsKolomAnker()
    // clamps it.
    laatste = std::clamp(laatste + 1, eerste, n);
    _hoogtes.erase(_hoogtes.begin() + eerste, _hoogtes.begin() + laatste);
    _gemeten.erase(_gemeten.begin() + eerste, _gemeten.begin() + laatste);
    _hoogtes.shrink_to_fit();
    _gemeten.shrink_to_fit();
    _aantal = static_cast<int>(_hoogtes.size());
    // Cards before the anchor pull it back; when it goes itself, the card after it takes its place.
    if (laatste <= _anker)
        _anker -= laatste - eerste;
    else if (eerste < _anker)
        _anker = eerste;
    planPlaatsing();
    Q_EMIT invoerChanged();
    meldZicht();
}

// Drops all heights, measured ones included, and starts again from the estimates. The anchor keeps
// its index, since there is no telling here which row went where.
void KdsKolomSchermState::rijenOpnieuw() {
    const int rows = _kaarten ? _kaarten->rowCount() : 0;
    _hoogtes.assign(static_cast<std::size_t>(rows), 0.0);
    _gemeten.assign(static_cast<std::size_t>(rows), false);
    for (int rij = 0; rij < rows; ++rij)
        _hoogtes[static_cast<std::size_t>(rij)] = schattingVan(rij);
    _aantal = rows;
    planPlaatsing();
    Q_EMIT invoerChanged();
    meldZicht();
}

void KdsKolomSchermState::schattingenGewijzigd(int eerste, int laatste) {
    bool anders = false;
    for (int rij = std::max(0, eerste); rij <= laatste && rij < static_cast<int>(_hoogtes.size()); ++rij) {
        const auto i = static_cast<std::size_t>(rij);
        // A height told by the card itself outranks the estimate, so a later estimate must not
        // overwrite it.
        if (_gemeten[i])
            continue;
        const double schatting = schattingVan(rij);
        if (schatting != _hoogtes[i]) {
            _hoogtes[i] = schatting;
            anders = true;
        }
    }
    if (anders)
        planPlaatsing();
}

// Column numbers never decrease from one card to the next, which is what allows the binary
// searches. With columns {0,0,1,2,2,3,4}, first visible column 2 and one column on screen, `van`
// is 1 and `tot` is 3, so cards 2..5 are built.
void KdsKolomSchermState::werkVensterBij() {
    const std::vector<int>& kolom = _plaatsing.kolom;
    // The placement may still hold more cards than there are now; the window must not reach past
    // the count.
    const int n = std::min(_aantal, static_cast<int>(kolom.size()));
    const int van = _eersteZichtbaar - 1;
    const int tot = _eersteZichtbaar + opScherm();
    const auto begin = kolom.begin();
    const auto end = kolom.begin() + n;
    const int eerste = static_cast<int>(std::lower_bound(begin, end, van) - begin);
    const int laatste = static_cast<int>(std::upper_bound(begin, end, tot) - begin) - 1;
    // Empty ranges are all passed as 0..-1, so that setVenster() recognises a repeated one as
    // unchanged.
    if (laatste < eerste)
        _venster->setVenster(0, -1);
    else
        _venster->setVenster(eerste, laatste);
}

void KdsKolomSchermState::setKolommen(int kolommen) {
    if (kolommen == _kolommen)
        return;
    _kolommen = kolommen;
    Q_EMIT invoerChanged();
    // The card width does not decide which cards share a column, only their x, which positie()
    // derives when read. Raising the version makes the cards read it again without waiting for a
    // new placement.
    plaatsingGewijzigd();
    meldMaat();
}

void KdsKolomSchermState::setKolomBreedte(double breedte) {
    if (breedte == _kolomBreedte)
        return;
    _kolomBreedte = breedte;
    Q_EMIT invoerChanged();
    plaatsingGewijzigd();
    meldMaat();
}

void KdsKolomSchermState::setBreedte(double breedte) {
    if (breedte == _breedte)
        return;
    _breedte = breedte;
    Q_EMIT invoerChanged();
    plaatsingGewijzigd();
    meldMaat();
}

void KdsKolomSchermState::setHoogte(double hoogte) {
    if (hoogte == _hoogte)
        return;
    _hoogte = hoogte;
    // The height does decide where columns break, so this one queues a placement. The measures are
    // still reported at once, because the card height limit follows `_hoogte` directly.
    planPlaatsing();
    Q_EMIT invoerChanged();
    meldMaat();
}

double KdsKolomSchermState::kaartHoogteLimiet() const {
    return kdsKaartHoogteLimiet(_hoogte, strookZichtbaar());
}

bool KdsKolomSchermState::strookZichtbaar() const {
    return kdsKolomStrookZichtbaar(opScherm(), kdsKolommenInGebruik(_plaatsing.kolom));
}

double KdsKolomSchermState::inhoudBreedte() const {
    const int kolommen = _plaatsing.kolommen;
    // n columns have n - 1 gaps between them; without the test for 0 an empty layout would get a
    // negative width. The width comes from the current measures, not from `_plaatsing.breedte`,
    // which dates from the last placement.
    return kolommen == 0 ? 0 : kolommen * kaartBreedte() + (kolommen - 1) * kKdsKolomTussenruimte;
}

double KdsKolomSchermState::maxOffset() const {
    return kdsKolomMaxOffset(inhoudBreedte(), _breedte);
}

QVariantList KdsKolomSchermState::posities() const {
    QVariantList list;
    const double kolomBreedte = kaartBreedte();
    for (std::size_t i = 0; i < _plaatsing.positie.size(); ++i) {
        const QPointF& p = _plaatsing.positie[i];
        // The layout places by the width it was given; a width change moves the columns at once.
        const double x = _plaatsing.kolom[i] * (kolomBreedte + kKdsKolomTussenruimte);
        list.push_back(QVariantMap{{QStringLiteral("x"), x}, {QStringLiteral("y"), p.y()}});
    }
    return list;
}

// Uses the same x as posities(): column number times the current stride, with only y taken from
// the placement.
QPointF KdsKolomSchermState::positie(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _plaatsing.positie.size())
        return {};
    const auto i = static_cast<std::size_t>(index);
    return {_plaatsing.kolom[i] * (kaartBreedte() + kKdsKolomTussenruimte), _plaatsing.positie[i].y()};
}

void KdsKolomSchermState::plaatsingGewijzigd() {
    ++_plaatsingVersie;
    Q_EMIT plaatsingChanged();
}

void KdsKolomSchermState::meldMaat() {
    // The region's content width follows the measures and may keep its offset to its new range at once;
    // such an offset is not the cook's choice, the anchor decides below.
    _eigenVerschuiving = true;
    Q_EMIT maatChanged();
    _eigenVerschuiving = false;
    // The order matters: this may change the first visible column, which the window is computed
    // from and which the view then reports.
    houdAnkerInBeeld();
    werkVensterBij();
    meldZicht();
}

void KdsKolomSchermState::meldZicht() {
    Q_EMIT zichtChanged();
    Q_EMIT changed();
}

// `_anker` itself is not changed here. If a smaller range forces the view from column 4 to column
// 2, the anchor card still lies in column 4, and the view returns there once the range allows it,
// unless the user has scrolled to another column meanwhile.
void KdsKolomSchermState::houdAnkerInBeeld() {
    const double s = stap();
    if (s <= 0)
        return;
    const double bereik = maxOffset();
    const std::vector<int> kolom(_plaatsing.kolom.begin(), _plaatsing.kolom.begin() + geplaatst());
    const KdsKolomAnker doel = kdsKolomAnker(kolom, _anker, s, bereik);
    const bool buitenBereik = _offset < -kOffsetSpeling || _offset > bereik + kOffsetSpeling;
    // The column can be right while the offset is not: column 2 lies at 600 with stride 300 but at
    // 800 with stride 400. With an unchanged stride and range, an offset halfway a column is left
    // alone.
    const bool andereStap = std::abs(_stapVanOffset - s) > kOffsetSpeling;
    if (!buitenBereik && !andereStap && doel.eersteKolom == _eersteZichtbaar)
        return;
    // The fields are updated before the signal so that its receivers read the new state. The flag
    // makes bijScroll() ignore the report that the move itself causes.
    _offset = doel.offset;
    _stapVanOffset = s;
    _eersteZichtbaar = doel.eersteKolom;
    _eigenVerschuiving = true;
    Q_EMIT verschuif(_offset);
    _eigenVerschuiving = false;
}

QVariantList KdsKolomSchermState::kolomIndeling() const {
    QVariantList list;
    for (int kolom : _plaatsing.kolom)
        list.push_back(kolom);
    return list;
}

KdsKolomStrook KdsKolomSchermState::strook() const {
    return kdsKolomStrook(_plaatsing.kolom, _aantal, _eersteZichtbaar, opScherm());
}

QVariantList KdsKolomSchermState::links() const {
    QVariantList list;
    for (int index : strook().links)
        list.push_back(index);
    return list;
}

// Because columns ascend, the cards left of the view form a prefix and its length is a binary
// search, with no list built.
int KdsKolomSchermState::linksAantal() const {
    const auto begin = _plaatsing.kolom.begin();
    return static_cast<int>(std::lower_bound(begin, begin + geplaatst(), _eersteZichtbaar) - begin);
}

// Equals geplaatst() when no card lies right of the view, which makes rechtsAantal() 0.
int KdsKolomSchermState::rechtsEerste() const {
    const auto begin = _plaatsing.kolom.begin();
    return static_cast<int>(std::upper_bound(begin, begin + geplaatst(), _eersteZichtbaar + opScherm() - 1) -
                            begin);
}

QVariantList KdsKolomSchermState::rechts() const {
    QVariantList list;
    for (int index : strook().rechts)
        list.push_back(index);
    return list;
}

void KdsKolomSchermState::setKaartHoogte(int index, double hoogte) {
    if (index < 0 || !std::isfinite(hoogte))
        return;
    // A card of a row just inserted may tell its height before the count follows: keep it for then.
    if (static_cast<std::size_t>(index) >= _hoogtes.size()) {
        // With a model, the rows alone decide how many heights there are, so an index outside them
        // is dropped.
        if (_kaarten)
            return;
        _hoogtes.resize(static_cast<std::size_t>(index) + 1, 0.0);
        _gemeten.resize(static_cast<std::size_t>(index) + 1, false);
    }
    // Marked even if the height equals the estimate, otherwise a later change of the estimate
    // would replace it.
    _gemeten[static_cast<std::size_t>(index)] = true;
    double& stored = _hoogtes[static_cast<std::size_t>(index)];
    if (stored == hoogte)
        return;
    stored = hoogte;
    planPlaatsing();
}

// However many heights change in one round, one placement is queued. With `this` as context, Qt
// drops the call if the object is destroyed first.
void KdsKolomSchermState::planPlaatsing() {
    if (_plaatsingGepland)
        return;
    _plaatsingGepland = true;
    QMetaObject::invokeMethod(
        this, [this] { plaats(); }, Qt::QueuedConnection);
}

void KdsKolomSchermState::plaats() {
    // Cleared before anything else, so that a change made by a receiver of the signals below can
    // queue the next placement.
    _plaatsingGepland = false;
    // The strip takes height from the columns and the columns decide whether the strip shows: settle in
    // at most two passes so that a layout on the edge cannot flip back and forth.
    const bool strookVoor = strookZichtbaar();
    // The cards counted; a height told ahead of the count waits for it.
    const std::vector<double> hoogtes(
        _hoogtes.begin(), _hoogtes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                 _hoogtes.size(), static_cast<std::size_t>(_aantal))));
    KdsKolomPlaatsing plaatsing =
        kdsPlaatsKaarten(hoogtes, kaartBreedte(), kdsKolomLayoutHoogte(_hoogte, strookVoor));
    const bool strookNa = kdsKolomStrookZichtbaar(opScherm(), kdsKolommenInGebruik(plaatsing.kolom));
    // Only a strip that appears needs the second pass. With two columns on screen and no strip, a
    // first pass that yields three columns brings the strip up, and the cards are placed again in
    // the height left. When the strip disappears, the first result stands.
    if (strookNa != strookVoor && strookNa)
        plaatsing = kdsPlaatsKaarten(hoogtes, kaartBreedte(), kdsKolomLayoutHoogte(_hoogte, strookNa));
    if (plaatsing == _plaatsing) {
        // The window can be out of date even so: it may have been capped while the count was lower
        // for a moment.
        werkVensterBij();
        return;
    }
    _plaatsing = std::move(plaatsing);
    plaatsingGewijzigd();
    meldMaat();
}

void KdsKolomSchermState::bijScroll(double offset) {
    const double s = stap();
    // Offsets caused by the state's own moves are skipped; taking them would replace the anchor by
    // whatever card the limited range happens to show.
    if (s <= 0 || _eigenVerschuiving)
        return;
    _offset = offset;
    _stapVanOffset = s;
    const int kolom = kdsEersteZichtbareKolom(offset, s);
    // Within the same column the anchor stays as it is, even if that is not the column's first
    // card.
    if (kolom == _eersteZichtbaar)
        return;
    _eersteZichtbaar = kolom;
    const std::vector<int> kolommen(_plaatsing.kolom.begin(), _plaatsing.kolom.begin() + geplaatst());
    // A region dragged beyond its ends can give column -1 or one past the last; the anchor is then
    // the first or the last card.
    _anker = kdsEersteKaartVanKolom(kolommen, kolom);
    werkVensterBij();
    meldZicht();
}

double KdsKolomSchermState::kolomOffset(int kolom, double maxOffset) const {
    return kdsKolomOffset(kolom, stap(), maxOffset);
}

int KdsKolomSchermState::wielKolom(double angleDeltaX, double angleDeltaY) const {
    // The stand-alone value is needed because -1 is a possible answer: scrolling back from column
    // 0 gives it.
    return kdsWielKolom(_eersteZichtbaar, angleDeltaX, angleDeltaY).value_or(-1'000'000);
}

QVariantMap KdsKolomSchermState::snap(double positie, double snelheid, double vertraging,
                                      double maxOffset) const {
    const KdsKolomSnap result =
        kdsKolomSnap(positie, snelheid, stap(), kdsFlingLanding(positie, snelheid, vertraging), 0, maxOffset);
    QString soort = QStringLiteral("vrij");
    if (result.soort == KdsKolomSnap::Soort::stil)
        soort = QStringLiteral("stil");
    else if (result.soort == KdsKolomSnap::Soort::veer)
        soort = QStringLiteral("veer");
    // For "vrij" and "stil" the goal is `positie` itself; only "veer" carries another offset.
    return {{QStringLiteral("soort"), soort}, {QStringLiteral("doel"), result.doel}};
}

} // namespace venquil
