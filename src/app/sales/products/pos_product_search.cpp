/*
 * Turns the search results held in the page's shell state into what the dropdown draws, and hands
 * a tapped row's product id back to the page. The model keeps no copy of the results: visibility,
 * height and rows are worked out from the page on each read. One signal, changed, covers them all,
 * so a change makes QML read them again together. Without a live page the dropdown is hidden, has
 * no rows and reports its minimum height.
 */
#include "app/sales/products/pos_product_search.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

#include <algorithm>

namespace venquil {

double posSearchDropdownHeight(qsizetype resultCount) {
    using M = PosSearchResultsMeasures;
    const auto n = static_cast<double>(std::max<qsizetype>(resultCount, 0));
    // The max keeps an empty list from counting -1 dividers. One row gives 52, raised to 56; three
    // give 156 + 2 = 158; six give 317, cut to 264.
    const double content = n * M::rowHeight + std::max(0.0, n - 1) * M::dividerHeight;
    return std::clamp(content, M::minHeight, M::maxHeight);
}

double PosSearchResultsMeasures::nameWidth(double rowInnerWidth) {
    // The gap counts twice, for three columns: an inner width of 300 leaves 300 - 34 - 82 - 20 =
    // 164. Below 136 the result stays 0.
    return std::max(0.0, rowInnerWidth - thumbnailSize - priceWidth - 2 * columnGap);
}

QString posSearchResultCode(const PosProductView& product) {
    // Trimming only decides whether the code counts as blank; the text is returned with its
    // spaces.
    if (product.barcode && !product.barcode->trimmed().isEmpty())
        return *product.barcode;
    if (product.sku && !product.sku->trimmed().isEmpty())
        return *product.sku;
    return QStringLiteral("-");
}

bool posSearchDropdownShown(const PosShellState& state, const QString& deviceType) {
    return deviceType != QLatin1String("kiosk") && state.isSearchOpen() && !state.searchResults().isEmpty();
}

PosSearchResultsModel::PosSearchResultsModel(QObject* parent) : QObject(parent) {}

QObject* PosSearchResultsModel::pageObject() const {
    return _page;
}

void PosSearchResultsModel::setPageObject(QObject* page) {
    if (posAttachViewModelPage(this, _page, _watch, page, [this] { Q_EMIT changed(); }))
        Q_EMIT changed();
}

bool PosSearchResultsModel::shown() const {
    // Checked before the state or session is touched, as the page can go away while QML still
    // holds this model.
    if (!_page || !_page->isAlive())
        return false;
    return posSearchDropdownShown(_page->shellState(),
                                  _page->session()->settings().settings().device.deviceType);
}

double PosSearchResultsModel::dropdownHeight() const {
    return _page && _page->isAlive() ? posSearchDropdownHeight(_page->shellState().searchResults().size())
                                     : PosSearchResultsMeasures::minHeight;
}

QVariantList PosSearchResultsModel::rows() const {
    QVariantList rows;
    if (!_page || !_page->isAlive())
        return rows;
    for (const PosProductView& product : _page->shellState().searchResults()) {
        rows.append(
            QVariantMap{{QStringLiteral("productId"), product.id},
                        {QStringLiteral("name"), product.name},
                        {QStringLiteral("code"), posSearchResultCode(product)},
                        {QStringLiteral("price"), formatEuroNl(product.priceCents)},
                        {QStringLiteral("imageUrl"), product.imageUrl.value_or(QString()).trimmed()},
                        {QStringLiteral("objectName"), QStringLiteral("search-result-") + product.id}});
    }
    return rows;
}

void PosSearchResultsModel::select(const QString& productId) {
    if (_page)
        _page->_onSearchResultTap(productId);
}

} // namespace venquil
