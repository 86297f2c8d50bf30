/*
 * Turns the sales state into the few values the compact bill strip shows, and passes its two
 * actions on to the page. rebuild() computes a full new set in locals, compares it with the stored
 * set and signals once if anything differs, so the getters read only stored values. save() relies
 * on the _canSave left by the last rebuild() and starts a coroutine that can outlive the call.
 */
#include "app/sales/bill/pos_compact_bill_model.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/bill/pos_bill_views.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_shell_page_state.h"

#include <QCoroTask>

#include <algorithm>

namespace venquil {

namespace pos_compact_bill_detail {

QCoro::Task<void> saveTableOrder(QPointer<PosShellPageState> page) {
    const QPointer<PosShellPageState> shown = page;
    auto asking = shown->_vraagPagernummerIndienNodig();
    const std::optional<QString> pagerNumber = co_await asking;
    // The page can go away while the pager question is open. The QPointer is then null or the page
    // no longer alive, and the controller must not be reached through it.
    if (!shown || !shown->isAlive())
        co_return;
    auto suspending = shown->controller().suspendActiveTableOrder(pagerNumber);
    co_await suspending;
}

} // namespace pos_compact_bill_detail

PosCompactBillModel::PosCompactBillModel(QObject* parent) : PosBillViewModel(parent) {}

void PosCompactBillModel::rebuild() {
    QVariantList lastLines;
    QString summaryLabel = QStringLiteral("Totaal");
    QString totalText = formatEuroNl(0);
    bool isTableOrder = false;
    QString tableBarText;
    bool canSave = false;
    if (_page && _page->session()) {
        const PosShellState& state = _page->shellState();
        const QList<PosReceiptLineView>& lines = state.receiptLines();
        // Starts at the second to last line: 5 lines give indexes 3 and 4, while a single line
        // gives max(0, -1) = 0 and is shown alone.
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 2); i < lines.size(); ++i)
            lastLines.append(QVariantMap{{QStringLiteral("text"), posCompactBonStrookLineText(lines[i])},
                                         {QStringLiteral("totalText"), formatEuroNl(lines[i].totalCents)}});
        summaryLabel = posCompactBonStrookLabel(state);
        totalText = formatEuroNl(state.totalCents());
        isTableOrder = state.activeOrderType() == QStringLiteral("table");
        tableBarText = posCompactTableBarText(state);
        canSave = !state.isBusy();
    }
    if (lastLines == _lastLines && summaryLabel == _summaryLabel && totalText == _totalText &&
        isTableOrder == _isTableOrder && tableBarText == _tableBarText && canSave == _canSave)
        return;
    _lastLines = lastLines;
    _summaryLabel = summaryLabel;
    _totalText = totalText;
    _isTableOrder = isTableOrder;
    _tableBarText = tableBarText;
    _canSave = canSave;
    Q_EMIT changed();
}

void PosCompactBillModel::openReceipt() {
    if (_page && !isEmpty())
        _page->_toonVolledigeBon();
}

void PosCompactBillModel::save() {
    // The operator check stands last, so it runs only when there is a live page and saving is
    // possible.
    if (!_page || !_page->isAlive() || !_canSave || !_page->_requirePosOperatorSession())
        return;
    [[maybe_unused]] auto saving = pos_compact_bill_detail::saveTableOrder(_page);
}

} // namespace venquil
