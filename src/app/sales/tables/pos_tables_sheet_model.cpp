/*
 * Keeps the tables sheet in step with the page's shell state and passes the operator's actions
 * back to the page. readInputs copies the shell state and settings into _inputs, while _state
 * holds the sheet's own choices: view mode, transfer mode and section. rebuild derives the section
 * tabs, tiles and floor plan from those two and then emits changed; page changes, the timer and
 * the setters here all lead to it. Taps and number searches run as coroutines that ask the rules
 * in pos_tables_sheet what to do and then call the page. The page is not owned and can disappear,
 * so its pointer is tested before use after construction.
 */
#include "app/sales/tables/pos_tables_sheet_model.h"
#include "core/runtime/owner_guard.h"

#include "app/branding/venquil_app_theme.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/tables/pos_floor_plan.h"
#include "services/settings/venquil_settings_providers.h"

#include <QColor>
#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace venquil {

namespace pos_tables_sheet_model_detail {

// fromRgba keeps the alpha, which the plain QColor(QRgb) constructor drops; the faded colours of
// disabled tables depend on it. 0xFFF1F8E9 becomes "#fff1f8e9", alpha first.
QString argbText(QRgb kleur) {
    return QColor::fromRgba(kleur).name(QColor::HexArgb);
}

// What a tile and a floor-plan table share.
struct TafelWeergave {
    // The field order matters: rebuild fills this struct by position when it turns a floor-plan
    // table back into it.
    bool bezet = false;
    bool actief = false;
    bool uitgeschakeld = false;
    std::optional<QString> klantnaam;
    std::optional<QString> inGebruikLabel;
    QStringList regels;
};

TafelWeergave tafelWeergave(const PosTableView& table, const PosTablesSheetInputs& inputs,
                            const PosTablesSheetViewState& state, const QDateTime& now) {
    TafelWeergave w;
    w.bezet = posTafelBezet(table);
    w.actief = inputs.activeTableId == table.id;
    w.uitgeschakeld = posTafelUitgeschakeld(table, inputs.activeTableId, state.transferMode);
    w.inGebruikLabel = posTafelInGebruikLabel(table);
    // A disabled table shows no customer name or info lines. The in-use label is set outside this
    // test, because a table held elsewhere is disabled and still has to say who holds it.
    if (!w.uitgeschakeld) {
        w.klantnaam = posTafelKlantnaam(table, inputs.tileFields);
        w.regels = posTafelRegels(table, inputs.tileFields, now);
    }
    return w;
}

// Builds the map shared by tiles and floor-plan tables, so both views get the same colours and
// texts. Absent optionals become empty strings, so a reader tests for empty text and not for a
// missing key.
QVariantMap tafelMap(const QString& id, const QString& key, const QString& naam, const TafelWeergave& w,
                     const VenquilColorScheme& scheme) {
    // For a disabled table this foreground is already faded, and the badge colour below fades it
    // again: an opaque on-surface colour goes from alpha 255 to 89 and then to 36.
    const PosTafelKleuren kleuren = bepaalTafelKleuren(w.bezet, scheme, w.actief, w.uitgeschakeld);
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("key"), key},
        {QStringLiteral("naam"), naam},
        {QStringLiteral("bezet"), w.bezet},
        {QStringLiteral("actief"), w.actief},
        {QStringLiteral("uitgeschakeld"), w.uitgeschakeld},
        {QStringLiteral("klantnaam"), w.klantnaam.value_or(QString())},
        {QStringLiteral("inGebruikLabel"), w.inGebruikLabel.value_or(QString())},
        {QStringLiteral("regels"), w.regels},
        {QStringLiteral("background"), argbText(kleuren.background)},
        {QStringLiteral("foreground"), argbText(kleuren.foreground)},
        {QStringLiteral("badgeText"), w.bezet ? QStringLiteral("Bezet") : QStringLiteral("Vrij")},
        {QStringLiteral("badgeColor"),
         argbText(posTafelBadgeKleur(w.bezet, w.uitgeschakeld, kleuren.foreground))},
    };
}

} // namespace pos_tables_sheet_model_detail

PosTablesSheetModel::PosTablesSheetModel(PosShellPageState& page, bool startInTransfer, QObject* parent)
    : QObject(parent), _page(&page), _clock(std::make_unique<QTimer>()) {
    // The inputs have to be read before posTablesSheetStart, which takes the order type and the
    // sections from them. The first rebuild then fills the lists before the watch and the timer
    // can trigger another.
    readInputs();
    _state = posTablesSheetStart(_inputs, page.session()->settings().posTableViewMode(), startInTransfer);
    rebuild();
    _watch.start(this, &page, [this](PosPageChange) { rebuild(); }, {.network = false});
    // The time lines ("12m", "1u 5m") move on while the sheet is open.
    _clock->setInterval(30000);
    connect(_clock.get(), &QTimer::timeout, this, [this] { rebuild(); });
    _clock->start();
}

PosTablesSheetModel::~PosTablesSheetModel() {
    // The watch callback captures this, so it is stopped before the members it would use are
    // destroyed.
    _watch.stop();
}

void PosTablesSheetModel::readInputs() {
    // With the page gone the previous inputs stay as they were, so the sheet keeps its last known
    // tables.
    if (!_page || !_page->isAlive())
        return;
    const PosShellState& shell = _page->shellState();
    _inputs.tables = shell.tables();
    _inputs.sections = shell.tableSections();
    _inputs.activeTableId = shell.activeTableId();
    _inputs.hasActiveLines = !shell.lines().isEmpty();
    _inputs.isTableOrder = shell.activeOrderType() == QLatin1String("table");
    _inputs.tileFields = _page->session()->settings().posTableTileFields();
}

// Recomputes everything, whatever the change was. The order is fixed: fresh inputs, then the
// section they allow, then the visible tables of that section, and from those the tiles and the
// floor plan.
void PosTablesSheetModel::rebuild() {
    using namespace pos_tables_sheet_model_detail;
    if (!_page || !_page->isAlive())
        return;
    readInputs();
    // If the chosen section was removed, the fallback is stored as the new choice; the old one
    // does not return when its section reappears.
    _state.selectedSectionId = posTablesSheetSection(_inputs.sections, _state.selectedSectionId);
    _visible = posTablesSheetVisible(_inputs.tables, _state.selectedSectionId);
    const bool dark = _page->session()->settings().isDarkTheme();
    const VenquilColorScheme scheme =
        venquilAppTheme(dark ? VenquilBrightness::dark : VenquilBrightness::light).colorScheme;
    // One moment serves all tables in both views, so the same table cannot show two different
    // times within one rebuild.
    const QDateTime now = QDateTime::currentDateTime();

    _sections.clear();
    for (const PosTableSectionView& section : _inputs.sections)
        _sections.append(QVariantMap{{QStringLiteral("id"), section.id},
                                     {QStringLiteral("key"), QStringLiteral("section-tab-") + section.id},
                                     {QStringLiteral("name"), section.name},
                                     {QStringLiteral("selected"), section.id == _state.selectedSectionId}});

    _tiles.clear();
    for (const PosTableView& table : _visible)
        _tiles.append(tafelMap(table.id, QStringLiteral("tables-tile-") + table.id, table.name,
                               tafelWeergave(table, _inputs, _state, now), scheme));

    // Both sizes stay unset when no section is selected, since an empty optional equals no section
    // id. The plan is then built without a configured size.
    std::optional<double> sectieBreedte;
    std::optional<double> sectieHoogte;
    for (const PosTableSectionView& section : _inputs.sections)
        if (section.id == _state.selectedSectionId) {
            sectieBreedte = double(section.planWidth);
            sectieHoogte = double(section.planHeight);
        }
    // The plan takes the same visible tables and the same tafelWeergave as the tiles, so switching
    // views does not change a table's state or texts.
    const PosPlattegrond plan = bouwPlattegrond(
        _visible, sectieBreedte, sectieHoogte, _floorPlanAvailableWidth, [&](const PosTableView& table) {
            const TafelWeergave w = tafelWeergave(table, _inputs, _state, now);
            PosPlattegrondTafel tafel;
            tafel.naam = table.name;
            tafel.bezet = w.bezet;
            tafel.actief = w.actief;
            tafel.uitgeschakeld = w.uitgeschakeld;
            tafel.klantnaam = w.klantnaam;
            tafel.inGebruikLabel = w.inGebruikLabel;
            tafel.regels = w.regels;
            return tafel;
        });
    const PosFloorPlanViewLayout layout =
        posFloorPlanViewLayout(plan.tafels, plan.vlakBreedte, plan.minimumHoogte, _floorPlanAvailableWidth);
    _floorPlanScale = layout.schaal;
    _floorPlanWidth = layout.breedte;
    _floorPlanHeight = layout.hoogte;
    _floorPlanTables.clear();
    // Layout items and plan tables are paired by index: item i must describe plan table i. Sorting
    // or filtering one list without the other would put names and states on the wrong positions.
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        const PosPlattegrondTafel& tafel = plan.tafels[i];
        const PosFloorPlanViewItem& item = layout.items[i];
        TafelWeergave w{tafel.bezet,     tafel.actief,         tafel.uitgeschakeld,
                        tafel.klantnaam, tafel.inGebruikLabel, tafel.regels};
        QVariantMap map =
            tafelMap(item.tableId, QStringLiteral("floor-plan-table-") + item.tableId, tafel.naam, w, scheme);
        // Adds the geometry under keys that tafelMap does not use, so nothing from the shared map
        // is overwritten.
        map.insert({{QStringLiteral("x"), item.x},
                    {QStringLiteral("y"), item.y},
                    {QStringLiteral("breedte"), item.breedte},
                    {QStringLiteral("hoogte"), item.hoogte},
                    {QStringLiteral("rotatie"), item.rotatie},
                    {QStringLiteral("rond"), item.rond},
                    {QStringLiteral("hoekRadius"), item.hoekRadius},
                    {QStringLiteral("naamGrootte"), item.naamGrootte},
                    {QStringLiteral("klantnaamGrootte"), item.klantnaamGrootte},
                    {QStringLiteral("regelGrootte"), item.regelGrootte}});
        _floorPlanTables.append(map);
    }
    // Emitted last, once the tabs, tiles and plan all belong to the same inputs; a directly
    // connected reader would otherwise see a mix of old and new.
    Q_EMIT changed();
}

QString PosTablesSheetModel::hint() const {
    return posTablesSheetHint(_state.transferMode, _inputs.isTableOrder, _inputs.hasActiveLines);
}

QString PosTablesSheetModel::emptyText() const {
    // Looks at the visible tables, not at all of them: an empty section shows its text even when
    // other sections have tables.
    if (!_visible.isEmpty())
        return QString();
    return posTablesSheetEmptyText(!_inputs.sections.isEmpty());
}

void PosTablesSheetModel::setFloorPlanAvailableWidth(double width) {
    // qFuzzyCompare does not work against 0, so both sides are shifted by 1: widths 0 and 0
    // compare as 1 and 1. An unchanged width stops here, which avoids a rebuild and another
    // changed signal each time the same width is reported.
    if (qFuzzyCompare(width + 1, _floorPlanAvailableWidth + 1))
        return;
    _floorPlanAvailableWidth = width;
    rebuild();
}

double PosTablesSheetModel::maxTileWidth(double screenWidth) const {
    return posTablesSheetMaxTileWidth(screenWidth);
}

QVariantList PosTablesSheetModel::actions() const {
    QVariantList list;
    for (const PosTablesSheetAction& action : posTablesSheetActions())
        list.append(QVariantMap{{QStringLiteral("key"), action.key},
                                {QStringLiteral("label"), action.label},
                                {QStringLiteral("glyph"), action.glyph},
                                {QStringLiteral("filled"), action.filled}});
    return list;
}

QVariantMap PosTablesSheetModel::texts() {
    return {{QStringLiteral("titel"), QStringLiteral("Tafels")},
            {QStringLiteral("nummer"), QStringLiteral("Nummer")},
            {QStringLiteral("annuleren"), QStringLiteral("Annuleren")}};
}

double PosTablesSheetModel::tileWidth(double areaWidth, double screenWidth) const {
    return posTablesSheetTileWidth(areaWidth, screenWidth);
}

double PosTablesSheetModel::tileHeight(double screenWidth) const {
    // Counts the configured fields, customer name included, and not the lines a given table fills,
    // so all tiles in the grid get the same height.
    return posTablesSheetTileHeight(screenWidth, _inputs.tileFields.size());
}

double PosTablesSheetModel::areaMaxHeight(double screenWidth, double screenHeight) const {
    return posTablesSheetAreaMaxHeight(screenWidth, screenHeight);
}

bool PosTablesSheetModel::actionsStacked(double rowWidth) const {
    return posTablesSheetActionsStacked(rowWidth);
}

void PosTablesSheetModel::tapTable(const QString& tableId) {
    // The flow is started and not awaited; dropping the task handle does not cancel it, and it
    // runs on after this method returns.
    [[maybe_unused]] auto tapping = tapTableFlow(tableId);
}

// The id comes in by value because the coroutine can outlive the caller's string; a reference
// could dangle after the first suspension.
QCoro::Task<void> PosTablesSheetModel::tapTableFlow(QString tableIdArgument) {
    const QString tableId = tableIdArgument;
    QPointer<PosShellPageState> page = _page;
    if (!page || !page->isAlive())
        co_return;
    // Looks the table up by id in the latest inputs. A tile whose table has since vanished finds
    // nothing, and the tap is ignored.
    const auto table = std::find_if(_inputs.tables.begin(), _inputs.tables.end(),
                                    [&tableId](const PosTableView& t) { return t.id == tableId; });
    if (table == _inputs.tables.end())
        co_return;
    // Taken before any co_await, because the iterator points into _inputs.tables and a rebuild
    // during the wait replaces that list.
    const bool bezet = posTafelBezet(*table);
    switch (posTafelTik(*table, _inputs.activeTableId, _state.transferMode, _inputs.isTableOrder,
                        _inputs.hasActiveLines)) {
    case PosTafelTik::niets:
        co_return;
    // Here and in the two cases below, nothing after the co_await touches a member, so the flow
    // does not depend on the model still existing by then. Keep it that way, or check a QPointer
    // to the model first.
    case PosTafelTik::verhuizen: {
        auto moving = page->_onTransferToTable(tableId);
        co_await moving;
        co_return;
    }
    case PosTafelTik::openen: {
        auto opening = page->_onOpenTable(tableId, bezet);
        co_await opening;
        co_return;
    }
    case PosTafelTik::boeken: {
        auto booking = page->_onBookToTable(tableId);
        co_await booking;
        co_return;
    }
    }
}

void PosTablesSheetModel::selectSection(const QString& sectionId) {
    // An unknown id is refused here; if it were stored, rebuild would replace it with the default
    // or first section and the current choice would be lost.
    if (!std::any_of(_inputs.sections.begin(), _inputs.sections.end(),
                     [&sectionId](const PosTableSectionView& s) { return s.id == sectionId; }))
        return;
    _state.selectedSectionId = sectionId;
    rebuild();
}

void PosTablesSheetModel::toggleViewMode() {
    // Without a live page the mode still flips, but rebuild returns before emitting changed and
    // nothing is passed on for storing.
    _state.viewMode = plattegrond() ? VenquilPosTableViewMode::tegels : VenquilPosTableViewMode::plattegrond;
    rebuild();
    if (_page && _page->isAlive()) {
        [[maybe_unused]] auto storing = _page->_bewaarTafelWeergave(plattegrond());
    }
}

void PosTablesSheetModel::enterTransfer() {
    if (!actionsEnabled())
        return;
    // Only sets the mode; nothing moves yet. From here posTafelTik turns a tap on another table
    // into verhuizen, and the rebuild shows the active table as disabled.
    _state.transferMode = true;
    rebuild();
}

void PosTablesSheetModel::cancelTransfer() {
    // Leaves early when there is nothing to cancel, which spares a rebuild and a changed signal.
    if (!_state.transferMode)
        return;
    _state.transferMode = false;
    rebuild();
}

void PosTablesSheetModel::openByNumber(QObject* context) {
    [[maybe_unused]] auto asking = openByNumberFlow(QPointer<QObject>(context));
}

QCoro::Task<void> PosTablesSheetModel::openByNumberFlow(QPointer<QObject> contextArgument) {
    const QPointer<QObject> context = contextArgument;
    // The model can be destroyed while the number is being asked, so the flow holds a QPointer to
    // itself as well as to the page.
    QPointer<PosTablesSheetModel> self(this);
    QPointer<PosShellPageState> page = _page;
    if (!page || !page->isAlive())
        co_return;
    auto asking = page->_onAskTableNumber(context);
    const std::optional<QString> nummer = co_await guard(this, asking);
    // self has to be tested before _inputs is read below. An absent or empty number ends the flow
    // without a message.
    if (!self || !page || !page->isAlive() || !nummer || nummer->isEmpty())
        co_return;
    // Searches the inputs as they are after the answer, across all sections and not just the
    // visible one. The result is a copy, so it stays valid when a rebuild replaces the list during
    // the awaits below.
    const std::optional<PosTableView> table = posTafelMetNummer(_inputs.tables, *nummer);
    if (!table) {
        page->_toonMelding(PosPageNotice{.text = posTafelNietGevondenText(*nummer)});
        co_return;
    }
    if (posTafelNummerActie(_inputs.isTableOrder, _inputs.hasActiveLines) == PosTafelTik::boeken) {
        auto booking = page->_onBookToTable(table->id);
        co_await booking;
        co_return;
    }
    auto opening = page->_onOpenTable(table->id, posTafelBezet(*table));
    co_await opening;
}

void PosTablesSheetModel::name() {
    if (!actionsEnabled() || !_page)
        return;
    // After the sheet is closed only this local pointer is read and no member, so the prompt still
    // opens if closing destroys the model. The page is tested again because the close runs other
    // code first.
    QPointer<PosShellPageState> page = _page;
    page->_closeTablesSheet();
    if (page && page->isAlive())
        page->_promptNaamInvoeren();
}

void PosTablesSheetModel::printBill() {
    if (!actionsEnabled() || !_page)
        return;
    // Unlike name and split, this does not close the sheet itself before calling the page.
    [[maybe_unused]] auto printing = _page->_onPrintBill();
}

void PosTablesSheetModel::split() {
    if (!actionsEnabled() || !_page)
        return;
    // Follows the same order as name: close the sheet first, then open the next screen through the
    // local pointer, without touching members in between.
    QPointer<PosShellPageState> page = _page;
    page->_closeTablesSheet();
    if (page && page->isAlive()) {
        [[maybe_unused]] auto splitting = page->_openSplitsScherm();
    }
}

void PosTablesSheetModel::close() {
    if (_page)
        _page->_closeTablesSheet();
}

} // namespace venquil
