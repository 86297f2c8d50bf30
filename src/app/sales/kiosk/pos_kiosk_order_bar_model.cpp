/*
 * Turns the session's receipt lines into the kiosk order bar: recompute() rebuilds the row maps,
 * the count text and the thumbnail, and emits signals only for what differs from before. Whether
 * there is an order follows from those cached rows, and titles, sizes, colours and most actions
 * depend on it. Button presses do not touch the rows; they go to the page or its controller, and
 * the rows follow at the next recompute.
 */
#include "app/sales/kiosk/pos_kiosk_order_bar_model.h"

#include "app/branding/venquil_app_theme.h"
#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/kiosk/pos_kiosk_browsing.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/products/pos_product_tile_style.h"

#include <QPointer>
#include <QTimer>

#include <tuple>
#include <utility>

namespace venquil {

namespace pos_kiosk_order_bar_model_detail {

VenquilColorScheme kioskBalkSchema(bool dark) {
    return venquilAppTheme(dark ? VenquilBrightness::dark : VenquilBrightness::light).colorScheme;
}

} // namespace pos_kiosk_order_bar_model_detail

PosKioskOrderBarModel::PosKioskOrderBarModel(QObject* parent) : QObject(parent) {
    recompute();
}

PosKioskOrderBarModel::~PosKioskOrderBarModel() = default;

void PosKioskOrderBarModel::setPage(PosShellPageState* page) {
    setPageObject(page);
}

QObject* PosKioskOrderBarModel::pageObject() const {
    return _page.data();
}

void PosKioskOrderBarModel::setPageObject(QObject* page) {
    // The callback runs recompute() rather than just emitting, because the rows, count and
    // thumbnail are cached here.
    if (!posAttachViewModelPage(this, _page, _watch, page, [this] { recompute(); }))
        return;
    // Drops the link to the previous page's display first; otherwise that display would go on
    // triggering recomputes for a page no longer shown.
    QObject::disconnect(_displayConnection);
    // The kiosk products' pictures also show on the order's lines.
    _displayConnection = connect(&_page->kioskDisplay(), &KioskDisplayNotifier::stateChanged, this,
                                 &PosKioskOrderBarModel::recompute);
    Q_EMIT pageChanged();
    recompute();
}

void PosKioskOrderBarModel::setDark(bool dark) {
    // std::exchange stores the new value and returns the old one, so setting the same value again
    // emits nothing.
    if (std::exchange(_dark, dark) != dark)
        Q_EMIT changed();
}

void PosKioskOrderBarModel::setScreenWidth(double width) {
    if (std::exchange(_screenWidth, width) != width)
        Q_EMIT changed();
}

void PosKioskOrderBarModel::setExpanded(bool expanded) {
    // A request to open is refused while there are no rows; a request to close always passes.
    const bool next = expanded && hasOrder();
    if (_expanded == next)
        return;
    _expanded = next;
    Q_EMIT changed();
}

QString PosKioskOrderBarModel::titleText() const {
    return hasOrder() ? QStringLiteral("Je bestelling · ") + _countText
                      : QStringLiteral("Je bestelling is nog leeg");
}

QString PosKioskOrderBarModel::subText() const {
    // The rows are those of the last recompute and may outlast the session, so page and session
    // are tested again before the total is read.
    if (!hasOrder() || !_page || !_page->session())
        return QStringLiteral("Tik op een artikel om te beginnen");
    return formatEuroNl(_page->shellState().totalCents());
}

QString PosKioskOrderBarModel::toggleText() const {
    return _expanded ? QStringLiteral("Verberg") : QStringLiteral("Bekijk bestelling");
}

QString PosKioskOrderBarModel::cancelText() {
    return QStringLiteral("Annuleren");
}

QString PosKioskOrderBarModel::checkoutText() {
    return QStringLiteral("Afrekenen");
}

// Built anew at each read from the dark flag, the screen width and hasOrder(). The option indent
// is the picture edge plus a gap: 96 + 20 = 116 when wide, 68 + 14 = 82 otherwise. Without an
// order the checkout button fades to 12 % fill and 40 % text.
QVariantMap PosKioskOrderBarModel::look() const {
    const VenquilColorScheme scheme = pos_kiosk_order_bar_model_detail::kioskBalkSchema(_dark);
    const bool wide = _screenWidth >= kKioskWideWidth;
    const double pictureEdge = wide ? 96 : 68;
    const QColor accent = posArgbKleur(kKioskAccentArgb);
    // The bar is drawn inverse: the text colour as background, the surface as text.
    const QColor barText = QColor::fromRgba(scheme.surface);
    return {
        {QStringLiteral("wide"), wide},
        {QStringLiteral("thumbEdge"), wide ? 56.0 : 44.0},
        {QStringLiteral("buttonHeight"), wide ? 76.0 : 60.0},
        {QStringLiteral("checkoutMinWidth"), wide ? 260.0 : 200.0},
        {QStringLiteral("rowPadding"), wide ? 14.0 : 10.0},
        {QStringLiteral("rowPictureEdge"), pictureEdge},
        {QStringLiteral("rowLetterSize"), wide ? 32.0 : 24.0},
        {QStringLiteral("qtyButtonEdge"), wide ? 56.0 : 46.0},
        {QStringLiteral("optionIndent"), pictureEdge + (wide ? 20 : 14)},
        {QStringLiteral("totalSize"), hasOrder() ? (wide ? 30.0 : 24.0) : (wide ? 20.0 : 17.0)},
        {QStringLiteral("checkoutFontSize"), wide ? 24.0 : 20.0},
        {QStringLiteral("accent"), accent},
        {QStringLiteral("barFill"), QColor::fromRgba(scheme.onSurface)},
        {QStringLiteral("barText"), barText},
        {QStringLiteral("outlineColour"), posMetDekking(barText, 0.5)},
        {QStringLiteral("checkoutFill"), hasOrder() ? accent : posMetDekking(barText, 0.12)},
        {QStringLiteral("checkoutTextColour"), hasOrder() ? QColor(Qt::white) : posMetDekking(barText, 0.4)}};
}

void PosKioskOrderBarModel::recompute() {
    // Taken before the clearing below, because hasOrder() reads _lines and would otherwise report
    // an empty order.
    const auto before = std::make_tuple(_countText, _thumbnail, hasOrder(), subText());
    const QVariantList linesBefore = _lines;
    _lines.clear();
    _thumbnail.clear();
    _countText.clear();
    if (_page && _page->session()) {
        const PosShellState& state = _page->shellState();
        QList<KioskProductDisplayView> kioskProducts;
        // The kiosk display is read only from a live page; otherwise the pictures come from the
        // session's products alone.
        if (_page->isAlive())
            kioskProducts = _page->kioskDisplay().state().products;
        const QMap<QString, QString> images = kioskBeeldKaart(state.products(), kioskProducts);
        double count = 0;
        for (const PosReceiptLineView& line : state.receiptLines()) {
            _lines.append(kioskBonRegelMap(line, beeldVoorRegel(line, state.lines(), images)));
            // Adds up quantities, not rows: rows of 2 and 1 give 3.
            count += line.quantity;
        }
        // With no receipt lines, count text and thumbnail stay cleared, and last() is never called
        // on an empty list.
        if (!state.receiptLines().isEmpty()) {
            _countText = kioskArtikelTekst(count);
            const PosReceiptLineView& last = state.receiptLines().last();
            _thumbnail =
                kioskBeeldVelden(beeldVoorRegel(last, state.lines(), images), last.name, std::nullopt);
        }
    }
    // An emptied order closes the list after the current event.
    if (_lines.isEmpty() && _expanded && !_closeQueued) {
        // The flag keeps further recomputes in the same event from queueing a second close.
        _closeQueued = true;
        // With this as context object, the call is dropped if the model is destroyed first. The
        // order is tested again on arrival, so a list that was refilled in the meantime stays
        // open.
        QTimer::singleShot(0, this, [this] {
            _closeQueued = false;
            if (!hasOrder() && _expanded) {
                _expanded = false;
                Q_EMIT changed();
            }
        });
    }
    if (before != std::make_tuple(_countText, _thumbnail, hasOrder(), subText()))
        Q_EMIT changed();
    // The rows have their own signal, so a change in the bar alone does not make QML rebuild the
    // list.
    if (linesBefore != _lines)
        Q_EMIT linesChanged();
}

void PosKioskOrderBarModel::toggle() {
    if (!hasOrder())
        return;
    _expanded = !_expanded;
    Q_EMIT changed();
}

// The key names a receipt row, which can combine several order lines; the change goes to the one
// order line that mutationLineId() picks. An unknown key, a row without order lines or a line that
// cannot be found ends the call without effect.
void PosKioskOrderBarModel::adjust(const QString& key, double delta, bool toZero) {
    if (!_page || !_page->isAlive())
        return;
    const QList<PosReceiptLineView>& rows = _page->shellState().receiptLines();
    const auto row = std::find_if(rows.begin(), rows.end(), [&key](const auto& r) { return r.id == key; });
    if (row == rows.end() || row->lineIds.isEmpty())
        return;
    const std::optional<PosOrderLineView> line = _page->_lineById(row->mutationLineId());
    if (!line)
        return;
    // The new quantity is absolute and starts from the order line, not the row's total: in a row
    // showing 5 whose picked line holds 2, plus sends 3 and minus sends 1. The returned object is
    // held only to the end of the call.
    [[maybe_unused]] auto adjusting =
        _page->controller().adjustConsolidatedLineQuantity(line->id, toZero ? 0.0 : line->quantity + delta);
}

void PosKioskOrderBarModel::plus(const QString& key) {
    adjust(key, 1, false);
}

void PosKioskOrderBarModel::minus(const QString& key) {
    adjust(key, -1, false);
}

void PosKioskOrderBarModel::remove(const QString& key) {
    // The delta is ignored here, as toZero sends 0 whatever the line holds.
    adjust(key, 0, true);
}

// Takes the id of an order line directly, not a receipt row's key, so no lookup is needed.
void PosKioskOrderBarModel::removeOption(const QString& optionLineId) {
    if (!_page || !_page->isAlive() || optionLineId.isEmpty())
        return;
    [[maybe_unused]] auto removing = _page->controller().removeLine(optionLineId);
}

void PosKioskOrderBarModel::checkout() {
    if (!_page || !_page->isAlive() || !hasOrder())
        return;
    _page->_openKioskCheckout();
}

void PosKioskOrderBarModel::cancel() {
    // Voids nothing here: the page asks for confirmation first, and an empty order does not bring
    // up the question.
    if (!_page || !_page->isAlive() || !hasOrder())
        return;
    _page->_confirmAndVoidSaleOrder();
}

} // namespace venquil
