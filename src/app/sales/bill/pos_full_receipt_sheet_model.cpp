/*
 * Mirrors the whole bill for the receipt sheet and runs the actions of its rows. begin() fixes the
 * form and the starting line count for one opening, rebuild() then derives the rows from the sales
 * state, and end() drops the expanded row. Every row action first obtains its page from
 * actionPage(), then looks the row up by key in the current receipt lines, so a key whose line has
 * gone changes nothing on the bill. The controller calls are not awaited; their outcome shows
 * through a later rebuild().
 */
#include "app/sales/bill/pos_full_receipt_sheet_model.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/bill/pos_bill_views.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/navigation/venquil_navigation_guard.h"

#include <QCoroTask>

namespace venquil {

namespace pos_full_receipt_sheet_detail {

// Runs the chip's action and collapses the sheet's row once it finished.
QCoro::Task<void> runSheetQuickAction(QPointer<PosFullReceiptSheetModel> model,
                                      QPointer<PosShellPageState> page, QString action,
                                      PosReceiptLineView line, QPointer<QObject> context) {
    // The model is held through a QPointer and the line as a copy, because the sheet may be
    // destroyed and the bill may change while the action is suspended. The page is used only
    // before the suspension.
    const QPointer<PosFullReceiptSheetModel> sheet = model;
    const QString chosen = action;
    const PosReceiptLineView view = line;
    auto running = page->_runReceiptQuickAction(chosen, view, context);
    co_await running;
    if (sheet)
        sheet->collapse();
}

} // namespace pos_full_receipt_sheet_detail

PosFullReceiptSheetModel::PosFullReceiptSheetModel(QObject* parent) : PosBillViewModel(parent) {}

void PosFullReceiptSheetModel::begin(double screenWidth) {
    _narrow = posFullReceiptIsNarrow(screenWidth);
    _expandedKey.reset();
    // Counts the present lines before rebuild() runs, so that opening a sheet on an existing bill
    // is not taken for growth and does not ask for a scroll.
    _knownLineCount = _page && _page->session() ? _page->shellState().receiptLines().size() : 0;
    _lines.clear();
    rebuild();
    // Signals regardless of what rebuild() found, since its comparison does not cover _narrow or
    // _expandedKey, which were both just set.
    Q_EMIT changed();
}

void PosFullReceiptSheetModel::end() {
    collapse();
}

void PosFullReceiptSheetModel::collapse() {
    // Without an expanded row there is nothing to release, so repeated calls, such as end() after
    // a finished quick action, cost no rebuild.
    if (!_expandedKey)
        return;
    _expandedKey.reset();
    rebuild();
}

void PosFullReceiptSheetModel::rebuild() {
    bool busy = false;
    QString countText = posFullReceiptLineCountText(0);
    QString totalText = formatEuroNl(0);
    QVariantList lines;
    bool grew = false;
    if (_page && _page->session()) {
        const PosShellState& state = _page->shellState();
        busy = state.isBusy();
        const qsizetype count = state.receiptLines().size();
        countText = posFullReceiptLineCountText(count);
        totalText = formatEuroNl(state.totalCents());
        // Only a higher number of lines counts as growth: going from 3 to 4 scrolls, while a
        // higher quantity on an existing line does not. The known count also follows removals, so
        // 4 to 3 and back to 4 scrolls again.
        grew = count > _knownLineCount;
        _knownLineCount = count;
        const PosShellPageState& page = *_page;
        const auto canAccess = [&page](VenquilPermission permission) {
            return posBillPermission(page, permission);
        };
        for (const PosReceiptLineView& line : state.receiptLines()) {
            // An unset _expandedKey equals no id, so at most the one chosen line is expanded, and
            // in the wide form none is. Chips are worked out for the expanded line alone.
            const bool expanded = _narrow && _expandedKey == line.id;
            lines.append(QVariantMap{
                {QStringLiteral("key"), line.id},
                {QStringLiteral("mutationLineId"), line.mutationLineId()},
                {QStringLiteral("label"), line.name},
                {QStringLiteral("quantityCaption"), posFullReceiptQuantityCaption(line).value_or(QString())},
                {QStringLiteral("narrowQuantity"), posFullReceiptNarrowQuantity(line)},
                {QStringLiteral("totalText"), formatEuroNl(line.totalCents)},
                {QStringLiteral("children"), posReceiptChildCaptions(line)},
                {QStringLiteral("expanded"), expanded},
                {QStringLiteral("chips"),
                 expanded ? posReceiptQuickChipsForQml(posReceiptQuickChips(line, canAccess))
                          : QVariantList()},
            });
        }
    }
    const bool same =
        busy == _busy && countText == _lineCountText && totalText == _totalText && lines == _lines;
    _busy = busy;
    _lineCountText = countText;
    _totalText = totalText;
    _lines = lines;
    if (!same)
        Q_EMIT changed();
    // Asked for after changed(), so that the list already has the new rows when it is told to
    // scroll.
    if (grew)
        Q_EMIT scrollToEndRequested();
}

// Gate for the row actions. It reads the busy flag from the live state, not from the _busy copy,
// and calls the operator check last, so that check runs only when the action could otherwise go
// ahead.
PosShellPageState* PosFullReceiptSheetModel::actionPage() {
    if (!_page || !_page->isAlive() || _page->shellState().isBusy())
        return nullptr;
    return _page->_requirePosOperatorSession() ? _page.data() : nullptr;
}

void PosFullReceiptSheetModel::longPress(const QString& key) {
    PosShellPageState* page = actionPage();
    if (!page)
        return;
    std::optional<PosReceiptLineView> view;
    for (const PosReceiptLineView& line : page->shellState().receiptLines()) {
        if (line.id == key)
            view = line;
    }
    // The row's key identifies the displayed line; the line type is known only to the order line
    // behind it, which is found through mutationLineId().
    const std::optional<PosOrderLineView> orderLine =
        view ? page->_lineById(view->mutationLineId()) : std::nullopt;
    // A key that is no longer on the bill ends here too, with the same notice.
    if (!orderLine || orderLine->lineType != QLatin1String("product")) {
        page->_toonMelding(PosPageNotice{QStringLiteral("Alleen op productregels mogelijk."), 4000,
                                         QStringLiteral("default"), 112, QString(), false});
        return;
    }
    // Holds one key, so expanding a row collapses the one that was open before.
    if (_expandedKey == key)
        _expandedKey.reset();
    else
        _expandedKey = key;
    rebuild();
}

void PosFullReceiptSheetModel::adjustBy(const QString& key, double delta) {
    PosShellPageState* page = actionPage();
    if (!page)
        return;
    for (const PosReceiptLineView& line : page->shellState().receiptLines()) {
        if (line.id != key)
            continue;
        // The new quantity is absolute and starts from the order line, not from the displayed one:
        // an order line at 3 with delta -1 asks for 2.
        const std::optional<PosOrderLineView> orderLine = page->_lineById(line.mutationLineId());
        if (!orderLine)
            return;
        // Not awaited: the sheet follows the new state.
        [[maybe_unused]] auto adjusting =
            page->controller().adjustConsolidatedLineQuantity(orderLine->id, orderLine->quantity + delta);
        // Leaves the loop at once, because the call may already have changed the list being
        // walked.
        return;
    }
}

void PosFullReceiptSheetModel::increment(const QString& key) {
    adjustBy(key, 1);
}

void PosFullReceiptSheetModel::decrement(const QString& key) {
    adjustBy(key, -1);
}

void PosFullReceiptSheetModel::remove(const QString& key) {
    PosShellPageState* page = actionPage();
    if (!page)
        return;
    for (const PosReceiptLineView& line : page->shellState().receiptLines()) {
        if (line.id == key) {
            [[maybe_unused]] auto removing = page->controller().removeConsolidatedReceiptLine(line);
            return;
        }
    }
}

void PosFullReceiptSheetModel::quickAction(const QString& action, const QString& key, QObject* context) {
    PosShellPageState* page = actionPage();
    if (!page)
        return;
    for (const PosReceiptLineView& line : page->shellState().receiptLines()) {
        if (line.id == key) {
            // The coroutine takes the line by value, so it does not depend on the receipt list
            // after this loop ends.
            [[maybe_unused]] auto running = pos_full_receipt_sheet_detail::runSheetQuickAction(
                this, page, action, line, QPointer<QObject>(context));
            return;
        }
    }
}

} // namespace venquil
