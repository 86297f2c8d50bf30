/*
 * Works out what the selling surface shows from the page and its session, and tells QML to read
 * again when either changes. setPage stores the page and starts the watch; a watched change ends
 * in refresh, which notes the open slide-in panel and then emits changed. Only that noted panel is
 * remembered here: the other values are computed from the page at each read. The page is held
 * weakly, so the getters answer with a standard layout, closed bars and an empty list once it is
 * gone.
 */
#include "app/sales/frame/pos_sales_layout.h"

#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_shell_page_state.h"

#include <QVariantMap>

#include <utility>

namespace venquil {

// Zero and negative counts share the text that mentions no deviation; 1 gets the singular, and 2
// gives "2 artikelen wijken af".
QString voorraadMeldBalkOndertitel(int deviating) {
    if (deviating <= 0)
        return QStringLiteral("Tik een artikel aan · sauzen en keuzes onder Lijst");
    if (deviating == 1)
        return QStringLiteral("Tik een artikel aan · 1 artikel wijkt af");
    return QStringLiteral("Tik een artikel aan · %1 artikelen wijken af").arg(deviating);
}

PosParkedOrderTile posParkedOrderTile(const PosParkedOrderView& order) {
    PosParkedOrderTile tile;
    tile.orderId = order.orderId;
    const QString customer = order.customerName.value_or(QString()).trimmed();
    tile.title = customer.isEmpty() ? QStringLiteral("Geparkeerde bon") : customer;
    const QString units = formatAantalNl(order.articleUnits);
    tile.detail =
        order.articleUnits == 1.0 ? QStringLiteral("1 artikel") : units + QStringLiteral(" artikelen");
    // An absent time and an invalid one both leave the detail at the units alone, without a loose
    // dot at the end.
    if (order.updatedAt && order.updatedAt->isValid())
        tile.detail +=
            QStringLiteral(" · ") + order.updatedAt->toLocalTime().toString(QStringLiteral("HH:mm"));
    tile.total = formatEuroNl(order.totalCents);
    return tile;
}

// Both flags can be on at once: the parked orders flow sets its own flag first and clears the
// actions flag after it. The order of the tests then decides, so (true, true) gives parkedOrders.
PosSlidePanel posSlidePanel(bool actionsPanelOpen, bool parkedOrdersPanelOpen) {
    if (parkedOrdersPanelOpen)
        return PosSlidePanel::parkedOrders;
    if (actionsPanelOpen)
        return PosSlidePanel::actions;
    return PosSlidePanel::none;
}

PosSalesLayoutModel::PosSalesLayoutModel(QObject* parent) : QObject(parent) {}

void PosSalesLayoutModel::refresh() {
    // Noted before anyone hears the change, so the panel sliding shut is still known.
    const PosSlidePanel open = slidePanel();
    // A closed state is not stored. After the actions panel closes, slidePanel reads "none" while
    // shownSlidePanel still reads "actions", so the area keeps its content during the slide.
    if (open != PosSlidePanel::none)
        _shownSlidePanel = open;
    Q_EMIT changed();
}

QObject* PosSalesLayoutModel::pageObject() const {
    return _page.data();
}

// An object of another type comes out of the cast as null and is handled as no page.
void PosSalesLayoutModel::setPageObject(QObject* page) {
    setPage(qobject_cast<PosShellPageState*>(page));
}

// The pointer is stored before the watch starts and before the signals go out, because both the
// watch and the listeners read it. Setting the same page again returns early and leaves the
// running watch alone.
void PosSalesLayoutModel::setPage(PosShellPageState* page) {
    if (_page == page)
        return;
    _page = page;
    watchPage();
    Q_EMIT pageChanged();
    refresh();
}

// The options ask for stock changes, which the subtitle counts, and leave out network changes,
// which nothing here reads.
void PosSalesLayoutModel::watchPage() {
    // The session arrives after the page when QML sets both: the watch starts again then.
    _watch.start(this, _page,
                 [this](PosPageChange change) {
                     if (change == PosPageChange::session)
                         watchPage();
                     refresh();
                 },
                 {.network = false, .stock = true});
}

QString PosSalesLayoutModel::layoutMode() const {
    if (!_page || !_page->session())
        return valueName(PosLayoutMode::standard);
    return valueName(_page->shellState().layoutMode());
}

bool PosSalesLayoutModel::compact() const {
    return _page && _page->session() && _page->shellState().layoutMode() == PosLayoutMode::compact;
}

// compact() has already tested the page and the session, so the state can be read after the &&
// without a second test. With the operands swapped, a missing page would be dereferenced.
bool PosSalesLayoutModel::showTableBar() const {
    return compact() && _page->shellState().activeOrderType() == QStringLiteral("table");
}

bool PosSalesLayoutModel::showStockBar() const {
    return _page && _page->voorraadMeldModus();
}

// Without a session the count is 0, which gives the same line as a session in which nothing
// deviates.
QString PosSalesLayoutModel::stockBarSubtitle() const {
    const int deviating = _page && _page->session()
                              ? static_cast<int>(_page->session()->voorraadStanden().standen().size())
                              : 0;
    return voorraadMeldBalkOndertitel(deviating);
}

bool PosSalesLayoutModel::showDismissLayer() const {
    return slidePanel() != PosSlidePanel::none;
}

PosSlidePanel PosSalesLayoutModel::slidePanel() const {
    if (!_page)
        return PosSlidePanel::none;
    return posSlidePanel(_page->actionsPanelOpen(), _page->parkedOrdersPanelOpen());
}

QVariantMap PosSalesLayoutModel::texts() {
    return {{QStringLiteral("stockBarTitle"), QStringLiteral("Voorraad melden")},
            {QStringLiteral("stockBarListLabel"), QStringLiteral("Lijst")},
            {QStringLiteral("stockBarDoneLabel"), QStringLiteral("Klaar")},
            {QStringLiteral("parkedOrdersTitle"), QStringLiteral("Geparkeerde bonnen")},
            {QStringLiteral("parkedOrdersEmptyText"), QStringLiteral("Geen geparkeerde bonnen.")},
            {QStringLiteral("closeLabel"), QStringLiteral("Sluiten")},
            {QStringLiteral("stockBarIcon"), QStringLiteral("\u25A6")},
            {QStringLiteral("listIcon"), QStringLiteral("\u2261")},
            {QStringLiteral("closeIcon"), QStringLiteral("\u2715")}};
}

QVariantMap PosSalesLayoutModel::measures() {
    return {{QStringLiteral("dividerWidth"), 1},      {QStringLiteral("gap"), 8},
            {QStringLiteral("compactGap"), 6},        {QStringLiteral("slideDurationMs"), 200},
            {QStringLiteral("stockBarHeight"), 64},   {QStringLiteral("parkedPanelHeaderHeight"), 52},
            {QStringLiteral("parkedTileWidth"), 200}, {QStringLiteral("parkedTileHeight"), 96}};
}

// The list is built anew at each read and keeps the order of the session state. The tiles go out
// as maps because QML cannot read the fields of a plain struct; it finds the values by these keys,
// so a renamed key must change there too.
QVariantList PosSalesLayoutModel::parkedOrders() const {
    QVariantList tiles;
    if (!_page || !_page->session())
        return tiles;
    for (const PosParkedOrderView& order : _page->shellState().parkedOrders()) {
        const PosParkedOrderTile tile = posParkedOrderTile(order);
        tiles.append(QVariantMap{{QStringLiteral("orderId"), tile.orderId},
                                 {QStringLiteral("title"), tile.title},
                                 {QStringLiteral("detail"), tile.detail},
                                 {QStringLiteral("total"), tile.total}});
    }
    return tiles;
}

} // namespace venquil
