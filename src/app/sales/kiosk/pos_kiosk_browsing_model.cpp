/*
 * Builds what the kiosk's ordering page shows: the category rail, the heading with its count, and
 * the product cards. `recompute` is the centre: each change of page, theme, width, stock or kiosk
 * display ends there, rebuilds everything from the current state and emits a signal for just the
 * parts that differ. Taps come back through `selectCategory` and `tapCard`, which rely on the
 * layout flag and lists of the last rebuild. Kiosk categories give the photo layout; without them
 * the rail falls back to the sales categories.
 */
#include "app/sales/kiosk/pos_kiosk_browsing_model.h"

#include "app/branding/venquil_app_theme.h"
#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/kiosk/pos_kiosk_browsing.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/products/pos_categorie_tabs.h"
#include "app/sales/products/pos_product_tile_style.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

#include <tuple>
#include <utility>

namespace venquil {

namespace pos_kiosk_browsing_model_detail {

// One rail tile.
struct KioskTegel {
    // Used in the tile's `objectName`; it is never empty, whereas `selectId` is empty for "Alles".
    QString id;
    // What a tap selects: the category id, "" for none ("Alles").
    QString selectId;
    QString label;
    bool selected = false;
    // Photo layout tiles carry an image and no colour, fallback tiles a colour and no image. With
    // neither, the tile shows initials in the kiosk accent.
    std::optional<QString> imageUrl;
    std::optional<qint64> colorArgb;
};

QVariantMap kioskTegelMap(const KioskTegel& tegel, const VenquilThemeData& theme) {
    const QColor accent = posArgbKleur(kKioskAccentArgb);
    // The picture keys come first and the tile's own keys are merged in. The tile colour reaches
    // the picture only; border and label of a selected tile use the accent.
    QVariantMap map = kioskBeeldVelden(tegel.imageUrl, tegel.label, tegel.colorArgb);
    map.insert(
        {{QStringLiteral("id"), tegel.id},
         {QStringLiteral("selectId"), tegel.selectId},
         {QStringLiteral("label"), tegel.label},
         {QStringLiteral("objectName"), QStringLiteral("kiosk-category-") + tegel.id},
         {QStringLiteral("selected"), tegel.selected},
         {QStringLiteral("fill"),
          tegel.selected ? posMetDekking(accent, 0.08) : QColor::fromRgba(theme.scaffoldBackground)},
         {QStringLiteral("border"),
          tegel.selected ? accent : posMetDekking(QColor::fromRgba(theme.colorScheme.outlineVariant), 0.6)},
         {QStringLiteral("borderWidth"), tegel.selected ? 2.5 : 1.0},
         {QStringLiteral("labelColour"),
          tegel.selected ? accent : QColor::fromRgba(theme.colorScheme.onSurface)}});
    return map;
}

// The measures of the rail and the grid, and the colours of the layout.
QVariantMap kioskBrowsingLook(double screenWidth, double gridWidth, const VenquilThemeData& theme) {
    // Two separate widths are at work: the screen decides the rail, tile and heading sizes, the
    // grid decides the cards. A 1280 wide screen with a 980 wide grid has the wide 200 rail but
    // small cards in 3 columns with gaps of 14.
    const bool wide = screenWidth >= kKioskWideWidth;
    const KioskGridMaten grid = kioskGridMaten(gridWidth);
    return {{QStringLiteral("railWidth"), wide ? 200.0 : 150.0},
            {QStringLiteral("tilePictureSize"), wide ? 104.0 : 72.0},
            {QStringLiteral("tileLetterSize"), wide ? 40.0 : 28.0},
            {QStringLiteral("headingSize"), wide ? 30.0 : 24.0},
            {QStringLiteral("columns"), grid.kolommen},
            {QStringLiteral("large"), grid.groot},
            {QStringLiteral("spacing"), grid.afstand},
            {QStringLiteral("cellWidth"), grid.celBreedte},
            {QStringLiteral("cellHeight"), grid.celHoogte},
            {QStringLiteral("plusSize"), grid.groot ? 52.0 : 40.0},
            {QStringLiteral("badgeFontSize"), grid.groot ? 19.0 : 15.0},
            {QStringLiteral("cardLetterSize"), grid.groot ? 64.0 : 48.0},
            {QStringLiteral("accent"), posArgbKleur(kKioskAccentArgb)},
            {QStringLiteral("railFill"), QColor::fromRgba(theme.colorScheme.surfaceContainerLow)},
            {QStringLiteral("noticeFill"), QColor::fromRgba(theme.colorScheme.tertiaryContainer)},
            {QStringLiteral("noticeTextColour"), QColor::fromRgba(theme.colorScheme.onTertiaryContainer)}};
}

} // namespace pos_kiosk_browsing_model_detail

PosKioskBrowsingModel::PosKioskBrowsingModel(QObject* parent) : QObject(parent) {
    // Runs without a page, so the measures and colours in `_look` are there from the first binding
    // on, with an empty rail and no cards.
    recompute();
}

PosKioskBrowsingModel::~PosKioskBrowsingModel() = default;

void PosKioskBrowsingModel::setPage(PosShellPageState* page) {
    setPageObject(page);
}

QObject* PosKioskBrowsingModel::pageObject() const {
    return _page.data();
}

void PosKioskBrowsingModel::setPageObject(QObject* page) {
    // The lambda handed over here makes the page watch lead to the same rebuild as the connections
    // below. On a false result nothing further is connected or announced.
    if (!posAttachViewModelPage(this, _page, _watch, page, [this] { recompute(); }))
        return;
    connectSources();
    Q_EMIT pageChanged();
    recompute();
}

void PosKioskBrowsingModel::setDark(bool dark) {
    // `exchange` stores the new value and returns the old one, so writing the same value again
    // costs no rebuild.
    if (std::exchange(_dark, dark) != dark)
        recompute();
}

void PosKioskBrowsingModel::setScreenWidth(double width) {
    if (std::exchange(_screenWidth, width) != width)
        recompute();
}

void PosKioskBrowsingModel::setGridWidth(double width) {
    if (std::exchange(_gridWidth, width) != width)
        recompute();
}

QString PosKioskBrowsingModel::noticeText() {
    return QStringLiteral("Nog geen kiosk-categorieën ingericht — voeg ze toe in de portal (Beheer → "
                          "Kiosk-categorieën) voor de foto-indeling.");
}

QString PosKioskBrowsingModel::emptyText() {
    return QStringLiteral("Nog niets in deze categorie.");
}

// Besides what the page watch follows: the stock states (loaded once the kiosk shows) and the kiosk display.
void PosKioskBrowsingModel::connectSources() {
    // The old connections must go first; otherwise a former page's stock and display would keep
    // triggering rebuilds, and attaching again would add a second rebuild per change.
    QObject::disconnect(_stockConnection);
    QObject::disconnect(_displayConnection);
    VoorraadStanden& standen = _page->session()->voorraadStanden();
    standen.volg();
    _stockConnection = connect(&standen, &VoorraadStanden::changed, this, &PosKioskBrowsingModel::recompute);
    _displayConnection = connect(&_page->kioskDisplay(), &KioskDisplayNotifier::stateChanged, this,
                                 &PosKioskBrowsingModel::recompute);
}

void PosKioskBrowsingModel::recompute() {
    using namespace pos_kiosk_browsing_model_detail;
    // `make_tuple` copies the values, so the comparison at the end sees the state from before the
    // reset below. A field that is published through `changed` has to be in both tuples, or a
    // change of it alone would go unannounced.
    const auto before = std::make_tuple(_photoLayout, _showNoticeStrip, _look, _hasHeading, _heading,
                                        _countText, _showEmpty, _busy);
    const QVariantList railBefore = _railEntries;
    const QVariantList cardsBefore = _cards;
    const VenquilThemeData theme =
        venquilAppTheme(_dark ? VenquilBrightness::dark : VenquilBrightness::light);
    _look = kioskBrowsingLook(_screenWidth, _gridWidth, theme);
    // Everything starts empty, so that a missing page or session leaves no tiles or cards of an
    // earlier page behind.
    _railEntries.clear();
    _cards.clear();
    _products.clear();
    _soldOut.clear();
    _photoLayout = false;
    _showNoticeStrip = false;
    _hasHeading = false;
    _heading.clear();
    _countText.clear();
    _busy = false;

    if (_page && _page->session()) {
        PosShellSession& session = *_page->session();
        const PosShellState& state = session.controller().state();
        const KioskDisplayState& display = _page->kioskDisplay().state();
        _busy = state.isBusy();
        _photoLayout = kioskFotoIndeling(display);
        // While the display is still loading, the fallback layout shows without this strip; the
        // strip appears once loading has finished with no categories.
        _showNoticeStrip = display.isLoaded && display.categories.isEmpty();
        std::optional<QString> heading;
        if (_photoLayout) {
            for (const KioskCatDisplayView& category : display.categories) {
                // Without a selection no tile is marked and `heading` stays empty, so the photo
                // layout then has neither heading nor count.
                const bool selected =
                    display.selectedCategoryId && *display.selectedCategoryId == category.id;
                _railEntries.append(kioskTegelMap(
                    {category.id, category.id, category.name, selected, category.imageUrl, std::nullopt},
                    theme));
                if (selected)
                    heading = category.name;
            }
            for (const KioskProductDisplayView& product : display.products)
                _products.append(kioskProductAlsView(product, display.selectedCategoryId));
        } else {
            const QList<PosProductCategoryView>& all = state.productCategories();
            QList<PosProductCategoryView> leaves;
            // Just the categories without subcategories get a tile. With "Dranken" above "Fris"
            // and "Bier", the rail shows the last two.
            for (const PosProductCategoryView& category : all)
                if (subcategorieenVan(category.id, all).isEmpty())
                    leaves.append(category);
            const std::optional<QString>& selectedId = state.selectedProductCategoryId();
            // The "Alles" tile exists in this category mode alone. Its empty `selectId` is what
            // `selectCategory` turns into no selection, and it is marked while nothing is
            // selected.
            if (session.settings().posProductScreenCategoryMode() ==
                VenquilPosProductScreenCategoryMode::omzetgroepen)
                _railEntries.append(kioskTegelMap({QStringLiteral("alle"), QString(), QStringLiteral("Alles"),
                                                   !selectedId, std::nullopt, std::nullopt},
                                                  theme));
            for (const PosProductCategoryView& category : leaves)
                _railEntries.append(kioskTegelMap({category.id, category.id, category.name,
                                                   selectedId && *selectedId == category.id, std::nullopt,
                                                   category.tabColorArgb},
                                                  theme));
            // Searched in the tiles' own list, so a selected category that has subcategories gives
            // no heading, just as it has no tile.
            heading = kioskTerugvalKop(leaves, selectedId);
            _products = state.visibleProducts();
        }
        _hasHeading = heading.has_value();
        _heading = heading.value_or(QString());
        // The count covers the products shown, not the quantities on the order: 12 cards give "12
        // artikelen", even with 3 of one product ordered.
        if (_hasHeading && !_products.isEmpty())
            _countText = kioskArtikelTekst(static_cast<double>(_products.size()));

        const QMap<QString, double> quantities = kioskHoeveelheden(state.lines());
        const QSet<QString> soldOut = _page->_uitverkochtOpKiosk();
        const QColor error = QColor::fromRgba(theme.colorScheme.error);
        // `_cards`, `_soldOut` and `_products` are filled in the same order, one entry per
        // product. `tapCard` uses a card's index in the other two lists, so a product skipped in
        // this loop would shift the taps to its neighbours.
        for (const PosProductView& product : _products) {
            const double quantity = quantities.value(product.id, 0.0);
            const bool isSoldOut = soldOut.contains(product.id);
            QVariantMap card = kioskBeeldVelden(product.imageUrl, product.name, product.accentColorArgb);
            // For a sold-out product the price gives way to "Uitverkocht" in the error colour at
            // half opacity. A busy register also disables the cards but leaves price and opacity
            // alone. With 2 on the order the badge reads "2×"; at 0 `hasBadge` is false, although
            // `badgeText` still holds "0×".
            card.insert({{QStringLiteral("productId"), product.id},
                         {QStringLiteral("objectName"), QStringLiteral("kiosk-product-") + product.id},
                         {QStringLiteral("name"), product.name},
                         {QStringLiteral("priceText"),
                          isSoldOut ? QStringLiteral("Uitverkocht") : formatEuroNl(product.priceCents)},
                         {QStringLiteral("priceColour"),
                          isSoldOut ? error : QColor::fromRgba(theme.colorScheme.onSurface)},
                         {QStringLiteral("soldOut"), isSoldOut},
                         {QStringLiteral("enabled"), !isSoldOut && !_busy},
                         {QStringLiteral("opacity"), isSoldOut ? 0.5 : 1.0},
                         {QStringLiteral("quantity"), quantity},
                         {QStringLiteral("hasBadge"), quantity > 0},
                         {QStringLiteral("badgeText"), kioskQtyString(quantity) + QStringLiteral("×")}});
            _cards.append(card);
            _soldOut.append(isSoldOut);
        }
    }
    // Stands outside the page check, so it is true without a page too.
    _showEmpty = _products.isEmpty();

    // Three separate signals keep the views apart: adding a product to the order changes a badge
    // and so the cards, without making the rail rebuild its tiles. All fields are final before the
    // first signal, so a handler never reads a half-built state.
    if (before != std::make_tuple(_photoLayout, _showNoticeStrip, _look, _hasHeading, _heading, _countText,
                                  _showEmpty, _busy))
        Q_EMIT changed();
    if (railBefore != _railEntries)
        Q_EMIT railChanged();
    if (cardsBefore != _cards)
        Q_EMIT cardsChanged();
}

void PosKioskBrowsingModel::selectCategory(const QString& categoryId) {
    if (!_page || !_page->isAlive())
        return;
    // The layout of the last rebuild decides who gets the choice: the kiosk display's category
    // here, the sales category below. The ids come from different lists, so they must not be
    // mixed. An empty id is ignored because the photo rail has no "Alles" tile.
    if (_photoLayout) {
        if (categoryId.isEmpty())
            return;
        _page->_kiesKioskCategorie(categoryId);
        return;
    }
    const std::optional<QString> id =
        categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId);
    // Nothing here waits for the result, so code added after this call must not assume that the
    // selection has already changed.
    [[maybe_unused]] auto selecting = _page->controller().setSelectedProductCategory(id);
}

void PosKioskBrowsingModel::tapCard(int index) {
    // The upper bound also covers `_soldOut`, which has the same length. An index from a card list
    // that has since become shorter is dropped here.
    if (!_page || !_page->isAlive() || _busy || index < 0 || index >= _products.size())
        return;
    // A copy, not a reference: handling the tap may lead to `recompute`, which clears `_products`
    // while the product is still in use.
    const PosProductView product = _products[index];
    if (_soldOut[index]) {
        // A sold-out product is reported by name and does not reach the normal tap handling, so it
        // is not ordered from here.
        _page->_meldKioskOp(product.name);
        return;
    }
    [[maybe_unused]] auto tapping = _page->_handleProductTap(product);
}

} // namespace venquil
