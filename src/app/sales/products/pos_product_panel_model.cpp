/*
 * Prepares what the product panel shows: the category buttons as lists of maps and the grid places
 * as rows of a cell model. Page, theme and size changes as well as watched state changes end in
 * recompute(), which runs the category half and the grid half and then signals the groups of
 * values that differ. Both halves keep a snapshot of their sources and stop early while it is
 * equal, so unrelated changes build no buttons or tiles. `_places` runs parallel to the rows of
 * the cell model, and a tap on a row is resolved through it.
 */
#include "app/sales/products/pos_product_panel_model.h"

#include "app/branding/venquil_app_theme.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/products/pos_categorie_tabs.h"
#include "app/sales/products/pos_product_grid_manual_surface.h"
#include "app/sales/products/pos_product_tile_style.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

#include <algorithm>
#include <tuple>

namespace venquil {

namespace pos_product_panel_model_detail {

VenquilThemeData themeFor(bool dark) {
    return venquilAppTheme(dark ? VenquilBrightness::dark : VenquilBrightness::light);
}

// The callers in recomputeCategories() fill this by position, so adding or moving a field means
// going through their brace lists.
struct KnopInvoer {
    // Empty for the "Alle" button; selectCategory() reads an empty id as no category.
    QString id;
    QString label;
    QString objectName;
    bool selected = false;
    double width = 0;
    double height = 0;
    double fontSize = 0;
    int maxLines = 2;
    std::optional<qint64> tabColorArgb;
};

QVariantMap knopMap(const KnopInvoer& knop, const VenquilThemeData& theme) {
    // The style has to come first, because its weight is an input for fitting the label. The map
    // then carries the text and font size that the fitting returned, not the ones asked for.
    const PosCategorieKnopStijl style = posCategorieKnopStijl(knop.selected, knop.tabColorArgb, theme);
    const PosCategorieKnopTekst tekst =
        posCategorieKnopTekst(knop.label, knop.fontSize, knop.width, style.gewicht, knop.maxLines);
    return {{QStringLiteral("id"), knop.id},
            {QStringLiteral("label"), tekst.tekst},
            {QStringLiteral("objectName"), knop.objectName},
            {QStringLiteral("selected"), knop.selected},
            {QStringLiteral("width"), knop.width},
            {QStringLiteral("height"), knop.height},
            {QStringLiteral("fontSize"), tekst.grootte},
            {QStringLiteral("maxLines"), knop.maxLines},
            {QStringLiteral("border"), style.rand},
            {QStringLiteral("borderWidth"), style.randBreedte},
            {QStringLiteral("fill"), style.vulling},
            {QStringLiteral("text"), style.tekst},
            {QStringLiteral("weight"), style.gewicht}};
}

using TegelInvoer = PosProductPanelModel::TileInput;

QVariantMap tegelMap(const TegelInvoer& tegel, const VenquilThemeData& theme) {
    const PosProductView& product = tegel.product;
    const TegelMaten maten =
        TegelMaten::voor(tegel.width, tegel.height, posTegelLettertype(), tegel.isModifierTile, product.name);
    const bool heeftBeeld = posTegelHeeftBeeld(product, tegel.visualMode, true);
    const PosTegelKleuren kleuren =
        posTegelKleuren(tegel.visualMode, heeftBeeld, tegel.slotColorArgb, product.accentColorArgb, theme);
    // A sold-out tile shows no price, not even when the cell has a price override.
    const bool soldOut = tegel.voorraad && tegel.voorraad->uitverkocht;
    const std::optional<qint64> prijs =
        soldOut ? std::nullopt : posTegelPrijs(product, tegel.priceOverrideCents);
    QVariantList verloop;
    for (const double opacity : kleuren.verloop)
        verloop.append(QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)));
    // Padded with transparent to at least four colours, so indexes 0 to 3 exist whatever the mode
    // gives: two opacities become two shades of black and two transparent entries.
    while (verloop.size() < 4)
        verloop.append(QColor(Qt::transparent));
    // The keys are looked up by name by whoever reads the `tile` role, so the compiler does not
    // notice when one is renamed on one side only.
    QVariantMap map{
        {QStringLiteral("kind"), QStringLiteral("tile")},
        {QStringLiteral("productId"), product.id},
        {QStringLiteral("objectName"), QStringLiteral("add-product-") + product.id},
        {QStringLiteral("name"), product.name},
        {QStringLiteral("nameSize"), maten.naamGrootte},
        {QStringLiteral("nameLines"), maten.naamRegels},
        {QStringLiteral("isModifier"), tegel.isModifierTile},
        {QStringLiteral("modifierText"), QStringLiteral("Modifier")},
        {QStringLiteral("modifierSize"), maten.kleinGrootte},
        {QStringLiteral("padding"), maten.rand},
        {QStringLiteral("pillPaddingH"), maten.pilRandH},
        {QStringLiteral("pillPaddingV"), maten.pilRandV},
        {QStringLiteral("pillFontSize"), maten.tekstGrootte.value_or(TegelMaten::standaardTekstGrootte)},
        {QStringLiteral("hasPrice"), prijs.has_value()},
        {QStringLiteral("priceText"), prijs ? formatEuroNl(*prijs) : QString()},
        {QStringLiteral("background"), kleuren.achtergrond},
        {QStringLiteral("border"), kleuren.rand},
        {QStringLiteral("borderWidth"), kleuren.randBreedte},
        {QStringLiteral("nameColor"), kleuren.naam},
        {QStringLiteral("modifierColor"), kleuren.modifier},
        {QStringLiteral("pillColor"), kleuren.prijsPil},
        {QStringLiteral("pillTextColor"), kleuren.prijsTekst},
        {QStringLiteral("shadow"), kleuren.schaduw},
        {QStringLiteral("hasImage"), heeftBeeld},
        {QStringLiteral("imageSource"), heeftBeeld ? posTegelBeeldAdres(product.imageUrl) : QString()},
        {QStringLiteral("imageContain"), maten.beeldPassing == PosBeeldPassing::contain},
        {QStringLiteral("imageRadius"), kleuren.beeldRadius},
        {QStringLiteral("imageFallback"), QColor::fromRgba(theme.colorScheme.surfaceContainerHighest)},
        {QStringLiteral("gradient"), verloop},
        {QStringLiteral("hasStock"), tegel.voorraad.has_value()},
        {QStringLiteral("soldOut"), soldOut},
        {QStringLiteral("stockObjectName"), QStringLiteral("voorraad-") + product.id},
        {QStringLiteral("dimObjectName"), QStringLiteral("voorraad-gedimd-") + product.id},
        {QStringLiteral("dimFill"), posMetDekking(QColor::fromRgba(theme.colorScheme.surface), 0.55)}};
    // These three keys exist only on a tile with a stock state. `hasStock` tells a reader whether
    // they are there.
    if (tegel.voorraad) {
        const PosVoorraadPilKleuren pil = posVoorraadPilKleuren(*tegel.voorraad, theme);
        map.insert(QStringLiteral("stockLabel"), tegel.voorraad->label());
        map.insert(QStringLiteral("stockFill"), pil.vulling);
        map.insert(QStringLiteral("stockText"), pil.tekst);
    }
    return map;
}

// An empty place has no key but `kind`, so a reader has to check that one before asking for
// anything else.
QVariantMap legeCelMap() {
    return {{QStringLiteral("kind"), QStringLiteral("empty")}};
}

} // namespace pos_product_panel_model_detail

PosProductPanelModel::PosProductPanelModel(QObject* parent) : QObject(parent) {
    // Without a page this already fills in the standard row heights and the colours of empty
    // cells, so the properties have usable values before setPage().
    recompute();
}

PosProductPanelModel::~PosProductPanelModel() = default;

void PosProductPanelModel::setPage(PosShellPageState* page) {
    if (_page == page)
        return;
    // Set before connectSources(), which reads it. A null page is allowed and makes recompute()
    // clear the buttons and places.
    _page = page;
    connectSources();
    Q_EMIT pageChanged();
    recompute();
}

QObject* PosProductPanelModel::pageObject() const {
    return _page.data();
}

void PosProductPanelModel::setPageObject(QObject* page) {
    // An object of another type is cast to null and so leaves the panel without a page.
    setPage(qobject_cast<PosShellPageState*>(page));
}

void PosProductPanelModel::setDark(bool dark) {
    if (_dark == dark)
        return;
    _dark = dark;
    recompute();
    // recompute() does not compare the dark flag itself, so the signal is sent here even when none
    // of the compared values changed.
    Q_EMIT changed();
}

void PosProductPanelModel::setGridWidth(double width) {
    // qFuzzyCompare() compares relative to the size of the numbers and does not work against 0.
    // Adding 1 to both sides makes a width of 0 comparable.
    if (qFuzzyCompare(_gridWidth + 1, width + 1))
        return;
    _gridWidth = width;
    recompute();
    // The width is not among the values that recompute() compares, so it is reported here, also
    // when columns and cell sizes came out the same.
    Q_EMIT gridChanged();
}

void PosProductPanelModel::setGridHeight(double height) {
    if (qFuzzyCompare(_gridHeight + 1, height + 1))
        return;
    _gridHeight = height;
    recompute();
    Q_EMIT gridChanged();
}

double PosProductPanelModel::rowSpacing() {
    return PosCategorieMaten::rijKnopAfstand;
}
double PosProductPanelModel::subRowGap() {
    return PosCategorieMaten::subRijAfstand;
}
double PosProductPanelModel::gridGap() {
    return PosCategorieMaten::rasterAfstand;
}
double PosProductPanelModel::railWidth() {
    return PosCategorieMaten::railBreedte;
}
double PosProductPanelModel::railSpacing() {
    return PosCategorieMaten::railAfstand;
}
double PosProductPanelModel::buttonLineHeight() {
    return PosCategorieMaten::regelHoogte;
}
double PosProductPanelModel::buttonRadius() {
    return PosCategorieMaten::knopRadius;
}
double PosProductPanelModel::buttonPadding() {
    return PosCategorieMaten::knopBinnenRand;
}
// The same gap that posProductRasterMaten() subtracts when it sizes the cells. A view with another
// gap would no longer fit the computed columns and rows into its area.
double PosProductPanelModel::gridSpacing() {
    return PosProductRasterMaten::afstand;
}

// Separates a register that has no products at all from a filter that happens to match none.
QString PosProductPanelModel::emptyTextFor(bool noProductsAtAll) {
    if (noProductsAtAll)
        return QStringLiteral("Nog geen artikelen op deze kassa. Voeg ze toe in het beheer onder "
                              "“Artikel beheer”.");
    return QStringLiteral("Geen producten voor deze filter.");
}

void PosProductPanelModel::connectSources() {
    _watch.start(this, _page,
                 [this](PosPageChange change) {
                     // The stock states belong to the session, so after a change of session they
                     // have to be followed again, before recompute() reads them.
                     if (change == PosPageChange::session)
                         connectSources();
                     recompute();
                 },
                 {.network = false, .stock = true});
    // The stock states are loaded when the panel first shows and then follow the store.
    if (_page && _page->session())
        _page->session()->voorraadStanden().volg();
}

void PosProductPanelModel::recompute() {
    // Takes copies of the old values, lets both halves overwrite the members and compares
    // afterwards. One pass so sends each of these three signals at most once, and only after all
    // members are up to date. The cells are left out here, because recomputeGrid() signals them
    // itself.
    const auto general = std::make_tuple(_compact, _busy, _mainRowHeight, _subRowHeight, _manualForm,
                                         _showEmptyText, _emptyCellFill, _emptyCellBorder);
    const auto grid = std::make_tuple(_columns, _rowHeight, _cellWidth, _scrolls);
    const QVariantList mainTabs = _mainTabs;
    const QVariantList subTabs = _subTabs;
    const QVariantList railEntries = _railEntries;
    recomputeCategories();
    recomputeGrid();
    if (general != std::make_tuple(_compact, _busy, _mainRowHeight, _subRowHeight, _manualForm,
                                   _showEmptyText, _emptyCellFill, _emptyCellBorder))
        Q_EMIT changed();
    if (grid != std::make_tuple(_columns, _rowHeight, _cellWidth, _scrolls))
        Q_EMIT gridChanged();
    if (mainTabs != _mainTabs || subTabs != _subTabs || railEntries != _railEntries)
        Q_EMIT tabsChanged();
}

void PosProductPanelModel::recomputeCategories() {
    using namespace pos_product_panel_model_detail;
    const bool live = _page && _page->session();
    // Without a session the standard mode supplies the row heights, so the panel keeps its
    // measures while it has no buttons.
    const PosLayoutMode mode = live ? _page->shellState().layoutMode() : PosLayoutMode::standard;
    const PosCategorieRijMaten rij = posCategorieRijMaten(mode);
    _compact = mode == PosLayoutMode::compact;
    _mainRowHeight = rij.hoofdRijHoogte;
    _subRowHeight = rij.subRijHoogte;
    if (!live) {
        // The snapshot has to go together with the lists. If it stayed, a later session with equal
        // sources would return early and leave the rows empty.
        _categorySources.reset();
        _mainTabs.clear();
        _subTabs.clear();
        _railEntries.clear();
        return;
    }
    const PosShellState& state = _page->shellState();
    const bool showAll = _page->session()->settings().posProductScreenCategoryMode() ==
                         VenquilPosProductScreenCategoryMode::omzetgroepen;
    // Everything a button depends on belongs in this snapshot: the dark flag because the maps hold
    // colours, the mode because they hold sizes. A dependency that is missing here would leave old
    // buttons standing after it changes.
    CategorySources sources{
        _dark, mode, state.productCategories(), state.products(), showAll, state.selectedProductCategoryId()};
    // The rows show nothing else: unchanged sources, unchanged rows.
    if (_categorySources == sources)
        return;
    _categorySources = std::move(sources);
    _mainTabs.clear();
    _subTabs.clear();
    _railEntries.clear();
    const VenquilThemeData theme = themeFor(_dark);
    const QList<PosProductCategoryView>& categories = state.productCategories();
    const QList<PosProductView>& products = state.products();
    // Holds `products` by reference and searches the whole list at each question, so it is meant
    // for use within this call only.
    const PosHeeftEigenProducten heeftEigenProducten = [&products](const QString& id) {
        return std::any_of(products.begin(), products.end(),
                           [&](const PosProductView& p) { return p.categoryId == id; });
    };
    const std::optional<QString>& selectedId = state.selectedProductCategoryId();
    // The selection can be a main category or one below it; this is the main tab it falls under.
    // Without one there is no sub row, and the "Alle" button, where shown, is the selected one.
    const std::optional<PosProductCategoryView> hoofdtab = hoofdtabVoor(selectedId, categories);
    const QList<PosProductCategoryView> subRow =
        hoofdtab ? subtabbladen(categories, heeftEigenProducten, *hoofdtab) : QList<PosProductCategoryView>();
    const QList<PosProductCategoryView> mains = hoofdtabbladen(categories);
    const auto isSelected = [](const std::optional<QString>& selected, const QString& id) {
        return selected && *selected == id;
    };
    const QString alle = QStringLiteral("Alle");
    const QString allKey = QStringLiteral("category-chip-all");
    const QString chip = QStringLiteral("category-chip-");
    const QString subChip = QStringLiteral("category-subchip-");

    // The compact layout has a single rail in place of two rows, so `_mainTabs` and `_subTabs`
    // stay empty here.
    if (_compact) {
        constexpr double w = PosCategorieMaten::railBreedte;
        constexpr int lines = PosCategorieMaten::railMaxRegels;
        if (showAll)
            _railEntries.append(
                knopMap({QString(), alle, allKey, !hoofdtab, w, PosCategorieMaten::railHoofdHoogte,
                         PosCategorieMaten::railHoofdTekstGrootte, lines, std::nullopt},
                        theme));
        for (const PosProductCategoryView& main : mains) {
            // Compared with the main tab and not with the selected id, so a main button stays
            // selected while one of its sub categories is the choice.
            const bool isMain = hoofdtab && hoofdtab->id == main.id;
            _railEntries.append(
                knopMap({main.id, main.name, chip + main.id, isMain, w, PosCategorieMaten::railHoofdHoogte,
                         PosCategorieMaten::railHoofdTekstGrootte, lines, main.tabColorArgb},
                        theme));
            if (!isMain)
                continue;
            // The sub categories come directly after their main button and only under the selected
            // one: with B chosen out of A, B and C, the rail reads A, B, the subs of B, C.
            for (const PosProductCategoryView& sub : subRow)
                _railEntries.append(
                    knopMap({sub.id, QStringLiteral("\u203A ") + sub.name, subChip + sub.id,
                             isSelected(selectedId, sub.id), w, PosCategorieMaten::railSubHoogte,
                             PosCategorieMaten::railSubTekstGrootte, lines, sub.tabColorArgb},
                            theme));
        }
        return;
    }

    constexpr double size = PosCategorieMaten::rijTekstGrootte;
    constexpr int lines = PosCategorieMaten::rijMaxRegels;
    const std::optional<QString> mainSelected =
        hoofdtab ? std::optional<QString>(hoofdtab->id) : std::nullopt;
    if (showAll)
        _mainTabs.append(knopMap({QString(), alle, allKey, !mainSelected, rij.knopBreedte, rij.hoofdRijHoogte,
                                  size, lines, std::nullopt},
                                 theme));
    for (const PosProductCategoryView& main : mains)
        _mainTabs.append(knopMap({main.id, main.name, chip + main.id, isSelected(mainSelected, main.id),
                                  rij.knopBreedte, rij.hoofdRijHoogte, size, lines, main.tabColorArgb},
                                 theme));
    // Sub buttons compare with the selected id itself. A chosen sub category therefore marks two
    // buttons, its own and that of its main tab.
    for (const PosProductCategoryView& sub : subRow)
        _subTabs.append(knopMap({sub.id, sub.name, subChip + sub.id, isSelected(selectedId, sub.id),
                                 rij.knopBreedte, rij.subRijHoogte, size, lines, sub.tabColorArgb},
                                theme));
}

void PosProductPanelModel::recomputeGrid() {
    using namespace pos_product_panel_model_detail;
    const VenquilThemeData theme = themeFor(_dark);
    // Set before the check for a session, so empty cells have their colours without one too.
    _emptyCellFill = posMetDekking(QColor::fromRgba(theme.colorScheme.surfaceContainerHighest), 0.45);
    _emptyCellBorder = QColor::fromRgba(theme.colorScheme.outline);
    if (!_page || !_page->session()) {
        _busy = false;
        _manualForm = false;
        _showEmptyText = false;
        _noProductsAtAll = false;
        // Snapshot, tile inputs and places are dropped together with the rows. A tile input left
        // behind would later be taken for a row that the model no longer has.
        _gridSources.reset();
        _tileInputs.clear();
        _places.clear();
        if (!_cellModel.entries().isEmpty()) {
            _cellModel.replace({}, {});
            Q_EMIT cellsChanged();
        }
        return;
    }
    PosShellSession& session = *_page->session();
    const PosShellState& state = session.controller().state();
    // Read before the early return below, because the busy flag is not part of the snapshot and
    // would otherwise lag behind.
    _busy = state.isBusy();
    // A manual grid that is switched on but has no cells falls back to the free form, which lists
    // the visible products.
    const bool manualForm = state.useManualProductGrid() && !state.productGridCells().isEmpty();
    GridSources sources{_dark,
                        state.layoutMode(),
                        manualForm,
                        state.manualProductGridColumns(),
                        state.productGridCells(),
                        state.visibleProducts(),
                        state.products().isEmpty(),
                        session.voorraadStanden().standen(),
                        session.settings().posProductTileVisualMode(),
                        _gridWidth,
                        _gridHeight};
    // A change of anything else (a line added, the register busy) leaves every place as it is.
    if (_gridSources == sources)
        return;
    // A tile input does not contain the theme, so after a switch between light and dark the tiles
    // would compare as unchanged and keep maps with the old colours. Clearing the inputs forces
    // each place to be built again. This has to happen before the new sources are moved into the
    // member.
    if (_gridSources && _gridSources->dark != sources.dark)
        _tileInputs.clear();
    _gridSources = std::move(sources);

    const PosGridSize standaard = posStandaardRaster(state.layoutMode());
    _manualForm = manualForm;
    const QList<PosProductGridCellView>& gridCells = state.productGridCells();
    const QList<PosProductView>& products = state.visibleProducts();
    _showEmptyText = !_manualForm && products.isEmpty();
    _noProductsAtAll = _showEmptyText && state.products().isEmpty();

    // A manual grid without a column count of its own uses the columns of the default grid for the
    // layout mode.
    const int columns = static_cast<int>(_manualForm && state.manualProductGridColumns()
                                             ? posClampManualGridDimension(*state.manualProductGridColumns())
                                             : standaard.columns);
    const int items = static_cast<int>(_manualForm ? gridCells.size() : products.size());
    // Rounded up, so 20 cells in 6 columns need 4 rows. The manual form takes this as its row
    // target and scrolls only when the height is too small for it. The free form aims at the
    // default rows instead and scrolls when its products need more than are visible.
    const int needed = (items + std::max(1, columns) - 1) / std::max(1, columns);
    const PosProductRasterMaten maten = posProductRasterMaten(
        _gridWidth, _gridHeight, columns, items, _manualForm ? needed : static_cast<int>(standaard.rows));
    _columns = maten.kolommen;
    _rowHeight = maten.rijHoogte;
    _cellWidth = maten.celBreedte;
    _scrolls = maten.scrollt;

    // No badges while no product deviates.
    const QMap<QString, ProductAvailabilityEntry>& standen = session.voorraadStanden().standen();
    const auto voorraadVan = [&standen](const QString& productId) -> std::optional<PosTegelVoorraad> {
        if (standen.isEmpty())
            return std::nullopt;
        // While some product has an entry, one without is handed on as nullopt and
        // PosTegelVoorraad::van() decides what its tile shows.
        const auto found = standen.constFind(productId);
        return PosTegelVoorraad::van(
            found == standen.constEnd() ? std::nullopt : std::optional<ProductAvailabilityEntry>(*found));
    };
    const VenquilPosProductTileVisualMode visualMode = session.settings().posProductTileVisualMode();
    // No places at all while the empty text shows, so that the text does not share the area with
    // empty cells.
    const int placeCount = _showEmptyText ? 0 : maten.plaatsen;
    // A reference to the rows the model still holds. It gives the old maps during the loop and
    // must not be read as the old state once replace() has run.
    const QVariantList& before = _cellModel.entries();
    QVariantList cells;
    cells.reserve(placeCount);
    QList<std::optional<TileInput>> inputs;
    inputs.reserve(placeCount);
    QList<int> changedRows;
    // Filled anew on each pass that gets this far, even for places whose tile stays the same, so
    // that a tap gets the current cell including fields the tile does not show.
    _places.clear();
    _places.reserve(placeCount);
    for (int i = 0; i < placeCount; ++i) {
        std::optional<TileInput> tegel;
        Place place;
        if (_manualForm) {
            // A cell without a product, or one marked empty, leaves `tegel` unset and becomes an
            // empty place.
            if (i < gridCells.size() && !gridCells[i].isEmpty && gridCells[i].product) {
                const PosProductGridCellView& cell = gridCells[i];
                tegel = TileInput{
                    *cell.product,          visualMode,   cell.tileColorArgb, cell.isModifierGridTile(),
                    cell.displayPriceCents, std::nullopt, _cellWidth,         _rowHeight};
                place = {cell.product, cell};
            }
        } else if (i < products.size()) {
            tegel = TileInput{products[i],  visualMode,   std::nullopt, false,
                              std::nullopt, std::nullopt, _cellWidth,   _rowHeight};
            place = {products[i], std::nullopt};
        }
        // Filled in here for both forms, which leave the stock state unset in their brace lists.
        // It has to be there before the comparison below, or a product selling out would not count
        // as a change.
        if (tegel)
            tegel->voorraad = voorraadVan(tegel->product.id);
        _places.append(place);
        // A place that shows what it showed keeps its map.
        const bool same = i < _tileInputs.size() && _tileInputs[i] == tegel;
        if (same) {
            cells.append(before[i]);
        } else {
            if (tegel) {
                cells.append(tegelMap(*tegel, theme));
                ++_tilesBuilt;
            } else {
                cells.append(legeCelMap());
            }
            // Rows past the old count are left out, because replace() inserts those itself. The
            // loop adds the indexes in ascending order, as replace() needs them.
            if (i < before.size())
                changedRows.append(i);
        }
        inputs.append(std::move(tegel));
    }
    // The count is compared as well, because a grid that only shrinks, say from 24 places to 18,
    // has no changed rows.
    const bool placesChanged = !changedRows.isEmpty() || placeCount != before.size();
    _tileInputs = std::move(inputs);
    if (!placesChanged)
        return;
    // By now `_places` and `_tileInputs` describe the new rows, so whoever reacts to the signals
    // finds them in step with the model.
    _cellModel.replace(cells, changedRows);
    Q_EMIT cellsChanged();
}

void PosProductPanelModel::selectCategory(const QString& categoryId) {
    if (!_page || !_page->isAlive())
        return;
    // The "Alle" button sends an empty id, which becomes "no category selected".
    const std::optional<QString> id =
        categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId);
    _page->controller().setSelectedProductCategory(id);
}

void PosProductPanelModel::tapCell(int index) {
    // Taps are dropped while the register is busy. The index is checked against the current
    // places, as a tap may still carry a row from before the grid shrank.
    if (!_page || !_page->isAlive() || _busy || index < 0 || index >= _places.size())
        return;
    // A copy and not a reference: handling the tap can change the state and lead to recompute(),
    // which clears `_places` while the product is still in use.
    const Place place = _places[index];
    if (!place.product)
        return;
    // The cell is set only in the manual form; from the free form the page gets the product alone.
    _page->_handleProductTap(*place.product, place.cell);
}

} // namespace venquil
