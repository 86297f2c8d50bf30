/*
 * Feeds the bill panel from the sales state and forwards its buttons to the page. rebuild() fills
 * two stores, a map with the header, card and badge values and a list with one map per bill line,
 * and each has its own signal. The getters look their value up in the map by name, so a key
 * written in rebuild() must be spelled as the getter in the header reads it. The action methods
 * change neither store; an effect becomes visible when rebuild() runs again.
 */
#include "app/sales/bill/pos_order_panel_model.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/bill/pos_bill_views.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/navigation/venquil_navigation_guard.h"

namespace venquil {

PosOrderPanelModel::PosOrderPanelModel(QObject* parent) : PosBillViewModel(parent) {}

QObject* PosOrderPanelModel::controllerObject() const {
    // Null while there is no session, so what binds to the controller must accept null.
    return _page && _page->session() ? &_page->controller() : nullptr;
}

double PosOrderPanelModel::keypadHeight(double availableHeight) const {
    return posOrderPanelKeypadHeight(availableHeight);
}

void PosOrderPanelModel::rebuild() {
    // Both stay empty without a page or session. The getters then give false and empty strings,
    // because a missing key yields an invalid QVariant.
    QVariantMap values;
    QVariantList lines;
    if (_page && _page->session()) {
        const PosShellState& state = _page->shellState();
        const bool busy = state.isBusy();
        values = {
            {QStringLiteral("isTableOrder"), state.activeOrderType() == QStringLiteral("table")},
            {QStringLiteral("contextTitle"), posOrderContextTitle(state)},
            {QStringLiteral("billsText"), posOrderContextBillsText(state)},
            {QStringLiteral("customerName"), state.activeOrderCustomerName().value_or(QString())},
            {QStringLiteral("openItemsText"), posOrderContextOpenItemsText(state)},
            {QStringLiteral("errorText"), state.errorMessage().value_or(QString())},
            {QStringLiteral("busy"), busy},
            {QStringLiteral("totalText"), formatEuroNl(state.totalCents())},
            {QStringLiteral("artikelenText"), posOrderPanelArtikelenText(state)},
            {QStringLiteral("invoerText"), orderPanelInvoerDisplay(state)},
            {QStringLiteral("multiplyMode"), state.isMultiplyMode()},
            {QStringLiteral("pendingReturn"), state.pendingReturnSale()},
        };
        // The open row is kept by the page, not here, so toggleLineActions() only passes the key
        // on and the next rebuild() picks up the result.
        const QString openRow = _page->lineActionsLineIdText();
        const PosShellPageState& page = *_page;
        const auto canAccess = [&page](VenquilPermission permission) {
            return posBillPermission(page, permission);
        };
        for (const PosReceiptLineView& line : state.receiptLines()) {
            // The empty check keeps a line with an empty id from counting as open when no row is.
            // The open row is matched on the line's id, whereas the selection below is matched on
            // mutationLineId().
            const bool actionsOpen = !openRow.isEmpty() && line.id == openRow;
            lines.append(QVariantMap{
                {QStringLiteral("key"), line.id},
                {QStringLiteral("mutationLineId"), line.mutationLineId()},
                {QStringLiteral("label"), line.name},
                {QStringLiteral("aantalText"), posOrderPanelAantalText(line.quantity)},
                {QStringLiteral("totalText"), formatEuroNl(line.totalCents)},
                {QStringLiteral("unitPriceText"),
                 QStringLiteral("Prijs p/st ") + formatEuroNl(line.unitPriceCents)},
                {QStringLiteral("children"), posReceiptChildCaptions(line)},
                {QStringLiteral("selected"), state.selectedLineId() == line.mutationLineId()},
                {QStringLiteral("actionsOpen"), actionsOpen},
                {QStringLiteral("chips"),
                 actionsOpen ? posReceiptQuickChipsForQml(posReceiptQuickChips(line, canAccess))
                             : QVariantList()},
            });
        }
    }
    // Compared by content and signalled apart from the lines, so a change in typed input alone
    // does not make the view rebuild its rows, and a changed selection alone leaves the header
    // bindings untouched.
    if (values != _values) {
        _values = values;
        Q_EMIT changed();
    }
    if (lines != _lines) {
        _lines = lines;
        Q_EMIT linesChanged();
    }
}

// Takes the mutationLineId, unlike the other line actions, which take the row's key. It also works
// while the state is busy.
void PosOrderPanelModel::selectLine(const QString& mutationLineId) {
    if (_page)
        _page->onSelectLine(mutationLineId);
}

void PosOrderPanelModel::toggleLineActions(const QString& key) {
    // busy() is the value stored by the last rebuild(), not a fresh read of the state.
    if (_page && !busy())
        _page->onToggleLineActions(key);
}

void PosOrderPanelModel::quickAction(const QString& action, const QString& key) {
    if (_page && !busy())
        _page->onQuickAction(action, key);
}

void PosOrderPanelModel::increment(const QString& key) {
    if (_page && !busy())
        _page->onIncrement(key);
}

void PosOrderPanelModel::decrement(const QString& key) {
    if (_page && !busy())
        _page->onDecrement(key);
}

void PosOrderPanelModel::remove(const QString& key) {
    if (_page && !busy())
        _page->onRemove(key);
}

void PosOrderPanelModel::tableNote() {
    if (_page)
        _page->_promptNaamInvoeren();
}

void PosOrderPanelModel::moveTable() {
    if (_page)
        _page->_openTables(true);
}

void PosOrderPanelModel::newBill() {
    // This action reaches the controller directly instead of through a page operation, so it
    // checks here that the page is still alive.
    if (!_page || !_page->isAlive())
        return;
    // Not awaited: the controller reports through its state and feedback.
    [[maybe_unused]] auto adding = _page->controller().nieuweRekeningOpTafel();
}

void PosOrderPanelModel::switchBill() {
    if (_page)
        _page->_wisselRekening();
}

} // namespace venquil
